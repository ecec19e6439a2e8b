/*
 * Keeps shader texts in a map by path and flattens one of them on request, expanding includes
 * depth first. The resolver copies plain lines to the output, recurses at include lines, and
 * records each module with its revision on first entry. Revisions come from one counter shared by
 * the whole store, so setting a path again makes its recorded revision out of date.
 */
#include "engine/render/shader_store.hpp"

#include <algorithm>

#include <fmt/format.h>

namespace vornhall::render {
namespace {

constexpr std::string_view include_directive = "#include \"";

// State of a single resolve, shared by every level of the recursion. `stack` holds the paths being
// expanded, outermost first, and serves to name the includer in an error.
struct Resolver {
    const ShaderStore& store;
    ResolvedShader out;
    std::vector<std::string> stack;

    std::expected<void, std::string> add(std::string_view path) {
        // A module is recorded below before its lines are read, so this check also ends cycles: if
        // a includes b and b includes a, the second a adds nothing.
        for (const auto& [seen, revision] : out.modules) {
            if (seen == path) {
                return {};
            }
        }
        std::optional<std::string_view> text = store.get(path);
        if (!text) {
            return std::unexpected(
                stack.empty() ? fmt::format("shader module \"{}\" is not in the store", path)
                              : fmt::format("shader module \"{}\" (included by \"{}\") is not in "
                                            "the store",
                                            path, stack.back()));
        }
        out.modules.emplace_back(std::string(path), store.revision(path));
        stack.emplace_back(path);
        std::size_t line_start = 0;
        while (line_start < text->size()) {
            std::size_t line_end = text->find('\n', line_start);
            if (line_end == std::string_view::npos) {
                line_end = text->size();
            }
            const std::string_view line = text->substr(line_start, line_end - line_start);
            // The directive has to start the line exactly; an indented include is copied through
            // as ordinary text. Whatever follows the closing quote is dropped.
            if (line.starts_with(include_directive)) {
                const std::size_t close = line.find('"', include_directive.size());
                if (close == std::string_view::npos) {
                    return std::unexpected(fmt::format("shader module \"{}\" has an unclosed "
                                                       "include: {}",
                                                       path, line));
                }
                std::expected<void, std::string> included = add(
                    line.substr(include_directive.size(), close - include_directive.size()));
                if (!included) {
                    return included;
                }
            } else {
                out.text.append(line);
                out.text.push_back('\n');
            }
            // Steps over the newline. A last line without one still ends the loop and gains a
            // newline in the output: "a\nb" becomes "a\nb\n".
            line_start = line_end + 1;
        }
        stack.pop_back();
        return {};
    }
};

}  // namespace

ShaderStore ShaderStore::with_builtin_shaders() {
    ShaderStore store;
    for (const EmbeddedFile& file : builtin_shader_files()) {
        store.set(fmt::format("render/{}", file.path), std::string(file.bytes));
    }
    return store;
}

std::optional<std::string_view> ShaderStore::get(std::string_view path) const {
    auto it = modules_.find(std::string(path));
    if (it == modules_.end()) {
        return std::nullopt;
    }
    // The view points into the stored string, so it must not be used after that path is set again.
    return std::string_view(it->second.text);
}

void ShaderStore::set(std::string path, std::string text) {
    Module& module = modules_[std::move(path)];
    module.text = std::move(text);
    // Counting starts at 1, which leaves 0 to mean absent. Setting an identical text still raises
    // the revision.
    module.revision = next_revision_++;
}

std::uint64_t ShaderStore::revision(std::string_view path) const {
    auto it = modules_.find(std::string(path));
    return it == modules_.end() ? 0 : it->second.revision;
}

std::vector<std::string> ShaderStore::paths() const {
    std::vector<std::string> out;
    out.reserve(modules_.size());
    for (const auto& [path, module] : modules_) {
        out.push_back(path);
    }
    // The map's iteration order is unspecified; sorting makes the result repeatable.
    std::sort(out.begin(), out.end());
    return out;
}

std::expected<ResolvedShader, std::string> ShaderStore::resolve(std::string_view path) const {
    Resolver resolver{*this, {}, {}};
    if (std::expected<void, std::string> done = resolver.add(path); !done) {
        return std::unexpected(done.error());
    }
    return std::move(resolver.out);
}

}  // namespace vornhall::render
