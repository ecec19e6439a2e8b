// Replays committed fuzz corpora without libFuzzer: `<program> <target> <file or folder>...`
// runs the target's entry once on every file given or found in a given folder (sorted), and
// prints what it ran. A fault in the target ends the program as it would end the fuzzer; a
// missing target or an unreadable file is exit code 2.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>
#include <vector>

#include "engine/tests/replay/corpus_replay.hpp"

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> inputs_of(const fs::path& given) {
    std::vector<fs::path> files;
    if (!fs::is_directory(given)) {
        files.push_back(given);
        return files;
    }
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(given)) {
        if (entry.is_regular_file()) {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

int main(int argc, char** argv) {
    using vornhall::test::FuzzEntry;
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <target> <file or folder>...\n", argv[0]);
        return 2;
    }
    const std::string_view name = argv[1];
    const auto entries = vornhall::test::fuzz_entries();
    const auto entry = std::find_if(entries.begin(), entries.end(),
                                    [&](const FuzzEntry& e) { return e.name == name; });
    if (entry == entries.end()) {
        std::fprintf(stderr, "no fuzz target %s in this program\n", argv[1]);
        return 2;
    }
    std::size_t count = 0;
    for (int i = 2; i < argc; ++i) {
        for (const fs::path& file : inputs_of(argv[i])) {
            std::ifstream in(file, std::ios::binary);
            if (!in) {
                std::fprintf(stderr, "couldn't read %s\n", file.c_str());
                return 2;
            }
            const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                                  std::istreambuf_iterator<char>()};
            std::printf("%s\n", file.c_str());
            std::fflush(stdout);
            entry->run(bytes.data(), bytes.size());
            ++count;
        }
    }
    std::printf("replayed %zu inputs through %s\n", count, argv[1]);
    return count == 0 ? 2 : 0;
}
