/*
 * Turns a code address into a short function name by looking it up in the running program's own
 * ELF symbol table. The first lookup loads the table from /proc/self/exe and sorts it; later ones
 * share that copy and only search it. A hit is demangled and cut down to its last name component,
 * while an address that no symbol covers yields a "fn@" placeholder.
 */
#include "engine/ecs/symbol_name.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string_view>
#include <vector>

#include <cxxabi.h>
#include <elf.h>
#include <fmt/format.h>
#include <link.h>

namespace vornhall::ecs::detail {
namespace {

struct Symbol {
    std::uintptr_t address;
    std::uintptr_t size;
    std::string name;
};

struct SymbolTable {
    std::vector<Symbol> symbols;
    std::uintptr_t bias = 0;
};

int find_main_bias(dl_phdr_info* info, std::size_t, void* data) {
    // NOTE: the first object reported is the program itself.
    *static_cast<std::uintptr_t*>(data) = info->dlpi_addr;
    // A nonzero result ends dl_iterate_phdr, so later shared objects can't overwrite the bias.
    return 1;
}

template <class T>
bool read_at(std::ifstream& file, std::uint64_t offset, T* out, std::size_t count = 1) {
    file.seekg(static_cast<std::streamoff>(offset));
    file.read(reinterpret_cast<char*>(out), static_cast<std::streamsize>(sizeof(T) * count));
    return static_cast<bool>(file);
}

// Any early return leaves the table empty, so every lookup falls back to the placeholder. A
// stripped binary ends the same way, having no SHT_SYMTAB section.
SymbolTable load_symbols() {
    SymbolTable table;
    dl_iterate_phdr(find_main_bias, &table.bias);
    std::ifstream file("/proc/self/exe", std::ios::binary);
    Elf64_Ehdr header{};
    if (!read_at(file, 0, &header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != ELFCLASS64) {
        return table;
    }
    std::vector<Elf64_Shdr> sections(header.e_shnum);
    if (!read_at(file, header.e_shoff, sections.data(), sections.size())) {
        return table;
    }
    for (const Elf64_Shdr& section : sections) {
        // For a symbol table, sh_link is the section index of its string table, so it is checked
        // before indexing.
        if (section.sh_type != SHT_SYMTAB || section.sh_link >= sections.size()) {
            continue;
        }
        const Elf64_Shdr& strings = sections[section.sh_link];
        // The extra zero byte ends the last name even if the string table lacks its terminator.
        std::vector<char> names(strings.sh_size + 1, '\0');
        std::vector<Elf64_Sym> symbols(section.sh_size / sizeof(Elf64_Sym));
        if (!read_at(file, strings.sh_offset, names.data(), strings.sh_size) ||
            !read_at(file, section.sh_offset, symbols.data(), symbols.size())) {
            continue;
        }
        for (const Elf64_Sym& symbol : symbols) {
            if (ELF64_ST_TYPE(symbol.st_info) != STT_FUNC || symbol.st_value == 0 ||
                symbol.st_name >= strings.sh_size) {
                continue;
            }
            table.symbols.push_back(
                {static_cast<std::uintptr_t>(symbol.st_value),
                 static_cast<std::uintptr_t>(std::max<std::uint64_t>(symbol.st_size, 1)),
                 std::string(&names[symbol.st_name])});
        }
    }
    std::sort(table.symbols.begin(), table.symbols.end(),
              [](const Symbol& a, const Symbol& b) { return a.address < b.address; });
    return table;
}

/// "(anonymous namespace)::update_bars(vornhall::ecs::Query<...>)" -> "update_bars".
std::string simplify(std::string_view demangled) {
    std::size_t depth = 0;
    std::size_t end = demangled.size();
    for (std::size_t i = 0; i < demangled.size(); ++i) {
        char c = demangled[i];
        if (c == '<') {
            ++depth;
        } else if (c == '>' && depth > 0) {
            --depth;
        } else if (c == '(' && depth == 0) {
            if (demangled.substr(i).starts_with("(anonymous namespace)")) {
                // Skips this parenthesis, which belongs to the name and doesn't open the parameter
                // list.
                i += std::string_view("(anonymous namespace)").size() - 1;
                continue;
            }
            end = i;
            break;
        }
    }
    std::string_view head = demangled.substr(0, end);
    std::size_t last = std::string_view::npos;
    depth = 0;
    // Separators inside template arguments don't count: "a::b<c::d>::run" gives last = 12, leaving
    // "run".
    for (std::size_t i = 0; i + 1 < head.size(); ++i) {
        if (head[i] == '<') {
            ++depth;
        } else if (head[i] == '>' && depth > 0) {
            --depth;
        } else if (depth == 0 && head[i] == ':' && head[i + 1] == ':') {
            last = i + 2;
        }
    }
    return std::string(last == std::string_view::npos ? head : head.substr(last));
}

}  // namespace

std::string function_name(const void* address) {
    static const SymbolTable table = load_symbols();
    // Symbol values are link-time addresses, so the load bias comes off first.
    auto target = reinterpret_cast<std::uintptr_t>(address) - table.bias;
    // Finds the first symbol past the target; the candidate is the one before. With symbols at 100
    // and 200, target 150 lands on 200 and steps back to 100.
    auto it = std::upper_bound(table.symbols.begin(), table.symbols.end(), target,
                               [](std::uintptr_t a, const Symbol& s) { return a < s.address; });
    if (it == table.symbols.begin()) {
        return fmt::format("fn@{}", address);
    }
    --it;
    if (target >= it->address + it->size) {
        return fmt::format("fn@{}", address);
    }
    int status = 0;
    // __cxa_demangle allocates its result with malloc, hence std::free as the deleter.
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(it->name.c_str(), nullptr, nullptr, &status), std::free);
    // Names that aren't mangled, such as extern "C" functions, fail to demangle and are returned
    // as stored.
    if (status != 0 || demangled == nullptr) {
        return it->name;
    }
    return simplify(demangled.get());
}

}  // namespace vornhall::ecs::detail
