// The client's layers: every library source includes only its own layer's headers and those of
// the layers below it, as client/CMakeLists.txt links them, and inside the game layer only the
// shell reaches the root plugin and the shared headers reach no feature. Every layer's include
// root is the project root, so the compiler alone would accept an upward include; this check is
// what fails on one. Tests, benchmarks and fuzz targets may include any layer.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "engine/tests/support/reference_image.hpp"
#include "engine/tests/support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

/// Each layer (a folder of client/) and the layers below it that it links, all the way down:
/// the closure of the nearest links client/CMakeLists.txt gives each layer.
const std::map<std::string, std::set<std::string>>& layers_below() {
    static const std::map<std::string, std::set<std::string>> below = [] {
        // Listed bottom to top, so each layer's links are complete before a higher one reads them.
        const std::vector<std::pair<std::string, std::vector<std::string>>> links = {
            {"wc3", {}},
            {"base", {"wc3"}},
            {"settings", {"base"}},
            {"account", {"base"}},
            {"online", {"account"}},
            {"toolkit", {"settings"}},
            {"viewer", {"wc3"}},
            {"play", {"toolkit", "online"}},
            {"shell", {"play", "viewer"}},
            {"art", {"play", "viewer"}},
        };
        std::map<std::string, std::set<std::string>> closure;
        for (const auto& [layer, nearest] : links) {
            std::set<std::string>& reach = closure[layer];
            for (const std::string& link : nearest) {
                reach.insert(link);
                reach.insert(closure.at(link).begin(), closure.at(link).end());
            }
        }
        return closure;
    }();
    return below;
}

/// The parts of a path below client/ ("play/lobby/queue.cpp" → play, lobby, queue.cpp).
std::vector<std::string> parts_of(const std::string& below_client) {
    std::vector<std::string> parts;
    for (const auto& part : fs::path(below_client)) {
        parts.push_back(part.string());
    }
    return parts;
}

/// The part of the game layer a path below client/ lies in: "<root>" for the files directly in
/// play/ (the root plugin), else its first folder ("shared", "lobby", ...); empty outside play.
std::string play_part(const std::vector<std::string>& parts) {
    if (parts.empty() || parts.front() != "play") {
        return {};
    }
    return parts.size() == 2 ? "<root>" : parts[1];
}

bool is_test_code(const std::vector<std::string>& parts) {
    return std::ranges::any_of(parts, [](const std::string& part) {
        return part == "tests" || part == "bench" || part == "fuzz";
    });
}

/// Every include of a client header that breaks the layers, as "file:line: what", for the
/// source tree at `root`.
std::vector<std::string> layer_violations(const fs::path& root) {
    static const std::regex include(R"re(^\s*#\s*include\s*"client/([^"]+)")re");
    std::vector<std::string> found;
    const fs::path client = root / "client";
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(client)) {
        const std::string extension = entry.path().extension().string();
        if (entry.is_regular_file() && (extension == ".cpp" || extension == ".hpp")) {
            files.push_back(entry.path());
        }
    }
    std::ranges::sort(files);
    for (const fs::path& file : files) {
        const std::string name = fs::relative(file, client).generic_string();
        const std::vector<std::string> parts = parts_of(name);
        if (is_test_code(parts)) {
            continue;
        }
        // Files directly in client/ (the precompiled header list) belong to no layer and may
        // include no layer's header.
        const std::string layer = parts.size() > 1 ? parts.front() : std::string();
        const auto below = layers_below().find(layer);
        if (!layer.empty() && below == layers_below().end()) {
            found.push_back(fmt::format("client/{}: the folder {} is no layer", name, layer));
            continue;
        }
        std::ifstream in(file);
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            std::smatch match;
            if (!std::regex_search(line, match, include)) {
                continue;
            }
            const std::string target = match[1].str();
            const std::vector<std::string> target_parts = parts_of(target);
            const std::string target_layer = target_parts.size() > 1 ? target_parts.front() : "";
            const std::string where = fmt::format("client/{}:{}", name, number);
            // The lists directly in client/ hold no client header, so every layer may use them.
            if (target_layer != layer && !target_layer.empty() &&
                (layer.empty() || !below->second.contains(target_layer))) {
                found.push_back(fmt::format("{}: {} includes {} (client/{})", where,
                                            layer.empty() ? "client" : layer, target_layer,
                                            target));
                continue;
            }
            const std::string from_part = play_part(parts);
            const std::string to_part = play_part(target_parts);
            if (layer == "play" && target_layer == "play" && from_part != to_part) {
                if (to_part == "<root>" && from_part != "<root>") {
                    found.push_back(fmt::format("{}: play/{} includes the root plugin (client/{})",
                                                where, from_part, target));
                } else if (from_part == "shared") {
                    found.push_back(fmt::format("{}: play/shared includes the feature {} (client/{})",
                                                where, to_part, target));
                }
            }
        }
    }
    return found;
}

TEST(ClientLayers, NoLayerIncludesAHigherOneAndNoFeatureTheRootPlugin) {
    const std::vector<std::string> found = layer_violations(vornhall::test::source_path(""));
    EXPECT_TRUE(found.empty()) << found.size() << " includes break the layers:\n  "
                               << fmt::format("{}", fmt::join(found, "\n  "));
}

TEST(ClientLayers, TheCheckFindsEachKindOfBreak) {
    struct Case {
        const char* file;
        const char* include;
        bool is_break;
    };
    const Case cases[] = {
        {"base/config_files.cpp", "client/wc3/model.hpp", false},
        {"base/config_files.cpp", "client/base/log_file.hpp", false},
        {"wc3/model.cpp", "client/base/log_file.hpp", true},
        {"toolkit/ui.cpp", "client/play/shared/clock.hpp", true},
        {"viewer/roster.cpp", "client/toolkit/ui.hpp", true},
        {"art/pack.cpp", "client/shell/app.hpp", true},
        {"online/net_plugin.cpp", "client/account/session.hpp", false},
        {"play/lobby/queue.cpp", "client/play/play_plugin.hpp", true},
        {"play/lobby/queue.cpp", "client/play/chat/chat.hpp", false},
        {"play/shared/clock.cpp", "client/play/lobby/queue.hpp", true},
        {"play/play_plugin.cpp", "client/play/lobby/queue.hpp", false},
        {"shell/app.cpp", "client/play/play_plugin.hpp", false},
        {"precompiled.hpp", "client/wc3/model.hpp", true},
        {"play/precompiled.hpp", "client/precompiled.hpp", false},
        {"tools/odd.cpp", "client/wc3/model.hpp", true},
        {"wc3/tests/model_test.cpp", "client/play/play_plugin.hpp", false},
        {"play/lobby/bench/queue_bench.cpp", "client/shell/app.hpp", false},
    };
    for (const Case& c : cases) {
        vornhall::test::TempDir tree;
        const fs::path file = tree / "client" / c.file;
        fs::create_directories(file.parent_path());
        vornhall::test::write_file(file, fmt::format("#pragma once\n\n#include \"{}\"\n", c.include));
        EXPECT_EQ(layer_violations(tree.path()).size(), c.is_break ? 1u : 0u)
            << c.file << " including " << c.include;
    }
}

}  // namespace
