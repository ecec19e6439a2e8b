// vornhall-scenery-texts --out FOLDER: writes the eight built-in scenery texts into FOLDER
// (content/scenery/texts), one {name}.ron each.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "content/scenery/generate/scenery_texts.hpp"
#include "content/zizor/builtin_maps.hpp"

int main(int argc, char** argv) {
    if (argc != 3 || std::string_view(argv[1]) != "--out") {
        std::fprintf(stderr, "usage: vornhall-scenery-texts --out FOLDER\n");
        return 2;
    }
    const std::filesystem::path folder = argv[2];
    for (const std::string_view name : vornhall::content::builtin_map_names) {
        // Each built-in name needs an entry in the writer table, since `*text` takes the value for
        // granted.
        const auto text = vornhall::content::scenery::generate_scenery_text(name);
        const std::filesystem::path path = folder / (std::string(name) + ".ron");
        // Binary mode keeps line ends as written; the folder must exist already, because
        // `ofstream` creates none.
        std::ofstream out(path, std::ios::binary);
        out << *text;
        // Flushing here brings out open and write errors alike, which the destructor would
        // swallow.
        if (!out.flush()) {
            std::fprintf(stderr, "could not write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
