// vornhall-convert-assets: writes the development asset pack (placeholder models, textures,
// sounds and "manifest.bin") into a folder, by default "dist/assets". The same inputs always
// give the same bytes.
//
//     vornhall-convert-assets --out build/release/client/dist/assets

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "engine/core/clock.hpp"

#include "client/art/development.hpp"

// Exits with 0 once the pack is written, 1 when building or writing it fails, and 2 on a bad
// command line.
int main(int argc, char** argv) {
    using namespace vornhall;
    std::filesystem::path out = "dist/assets";
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // An --out with nothing after it fails the second test and ends in the usage text. Given
        // twice, the last folder wins.
        if (arg == "--out" && i + 1 < argc) {
            out = argv[++i];
        } else {
            fmt::print(stderr, "usage: vornhall-convert-assets [--out FOLDER]\n");
            return 2;
        }
    }
    const auto started = vornhall::MonotonicClock::now();
    const auto pack = art::build_development_pack();
    if (!pack) {
        fmt::print(stderr, "the development asset pack can't be made:\n");
        for (const std::string& failure : pack.error()) {
            fmt::print(stderr, "  {}\n", failure);
        }
        return 1;
    }
    if (auto written = art::write_pack(*pack, out); !written) {
        fmt::print(stderr, "couldn't write the asset pack to {}: {}\n", out.string(),
                   written.error());
        return 1;
    }
    // Sums the whole pack in memory, so files that write_pack left alone because their bytes
    // already matched are counted too.
    std::uint64_t bytes = 0;
    for (const auto& [name, file] : pack->files) {
        bytes += file.size();
    }
    // The clock started before the build, so the time covers building, comparing and writing. The
    // arguments are parsed before it starts.
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
        vornhall::MonotonicClock::now() - started);
    fmt::print("wrote {} files ({} bytes, {} manifest entries) to {} in {} ms\n",
               pack->files.size(), bytes, pack->manifest.files.size(), out.string(), took.count());
    return 0;
}
