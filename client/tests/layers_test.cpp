// The project's layers. The top-level libraries (engine, content, protocol, net, sim, session,
// video and the client's layers) include only their own headers and those of the libraries
// their CMake targets link, as the CMakeLists.txt files give them; every library source
// includes only its own layer's client headers and those of the layers below it, as
// client/CMakeLists.txt links them; inside the game layer only the shell reaches the root
// plugin, the shared headers reach no feature and no two features include each other, however
// long the way round. Every library's include root is the project root, so the compiler alone
// would accept an include against these rules; this check is what fails on one. Tests,
// benchmarks and fuzz targets may include anything.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <string_view>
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

/// Each top-level library and the libraries outside client/ that its CMake target links, all the
/// way down: the closure of the nearest links each CMakeLists.txt gives. "content_ids" is the
/// record ids and the tick rate alone (content/ids.hpp, content/ticks.hpp: the interface target
/// the protocol and the simulation link instead of the whole content library). A client layer
/// ("client/wc3", ...) reaches the libraries it links itself and those of every layer below it; the
/// files directly in client/ (the precompiled header lists of the wc3 layer and those above) reach
/// what the wc3 layer links.
const std::map<std::string, std::set<std::string>>& libraries_below() {
    static const std::map<std::string, std::set<std::string>> below = [] {
        // Listed bottom to top, so each library's links are complete before a higher one reads
        // them; a client layer names only the libraries outside client/ that it links itself.
        const std::vector<std::pair<std::string, std::vector<std::string>>> links = {
            {"engine", {}},
            {"content_ids", {}},
            {"content", {"engine", "content_ids"}},
            {"protocol", {"engine", "content_ids"}},
            {"net", {"engine"}},
            {"sim", {"engine", "content_ids"}},
            {"session", {"engine", "protocol", "net", "content", "sim"}},
            {"video", {"engine"}},
            {"client/wc3", {"engine", "content"}},
            {"client/base", {"net", "protocol", "content", "engine"}},
            {"client/settings", {}},
            {"client/account", {"net"}},
            {"client/online", {"session", "protocol", "sim"}},
            {"client/toolkit", {}},
            {"client/viewer", {}},
            {"client/play", {"video"}},
            {"client/shell", {}},
            {"client/art", {}},
        };
        std::map<std::string, std::set<std::string>> closure;
        for (const auto& [library, nearest] : links) {
            std::set<std::string>& reach = closure[library];
            std::vector<std::string> linked = nearest;
            if (library.starts_with("client/")) {
                for (const std::string& layer : layers_below().at(library.substr(7))) {
                    linked.push_back("client/" + layer);
                }
            }
            for (const std::string& link : linked) {
                if (!link.starts_with("client/")) {
                    reach.insert(link);
                }
                reach.insert(closure.at(link).begin(), closure.at(link).end());
            }
        }
        closure["client"] = closure.at("client/wc3");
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
    if (!fs::is_directory(client)) {
        return found;
    }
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
                    found.push_back(
                        fmt::format("{}: play/shared includes the feature {} (client/{})", where,
                                    to_part, target));
                }
            }
        }
    }
    return found;
}

/// The library sources (outside tests/, bench/ and fuzz/) below `root`/`folder`, as paths below
/// `root`, in path order.
std::vector<std::string> library_sources(const fs::path& root, const std::string& folder) {
    std::vector<std::string> files;
    if (!fs::is_directory(root / folder)) {
        return files;
    }
    for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
        const std::string extension = entry.path().extension().string();
        if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".hpp")) {
            continue;
        }
        const std::string name = fs::relative(entry.path(), root).generic_string();
        if (!is_test_code(parts_of(name))) {
            files.push_back(name);
        }
    }
    std::ranges::sort(files);
    return files;
}

/// Every include of another top-level library's header that the including library's CMake
/// target does not link, as "file:line: what", for the source tree at `root`. Includes of
/// client headers are the layer check's (`layer_violations`).
std::vector<std::string> library_violations(const fs::path& root) {
    static const std::regex include(R"re(^\s*#\s*include\s*"(([a-z_]+)/[^"]+)")re");
    const std::vector<std::string> folders = {"engine", "content", "protocol", "net",
                                              "sim",    "session", "video",    "client"};
    std::vector<std::string> found;
    for (const std::string& folder : folders) {
        for (const std::string& name : library_sources(root, folder)) {
            const std::vector<std::string> parts = parts_of(name);
            // A client file belongs to its layer; the files directly in client/ to none.
            const std::string library =
                folder == "client" && parts.size() > 2 ? "client/" + parts[1] : folder;
            const auto below = libraries_below().find(library);
            if (below == libraries_below().end()) {
                continue;  // a client folder that is no layer, which the layer check reports
            }
            std::ifstream in(root / name);
            std::string line;
            for (int number = 1; std::getline(in, line); ++number) {
                std::smatch match;
                if (!std::regex_search(line, match, include)) {
                    continue;
                }
                const std::string target = match[1].str();
                const std::string top = match[2].str();
                const bool is_ids = target == "content/ids.hpp" || target == "content/ticks.hpp";
                const std::string target_library = is_ids ? "content_ids" : top;
                // NOTE: an include inside its own top folder is its own library's (a client
                // layer's includes of client headers are the layer check's).
                if (top == folder ||
                    std::ranges::find(folders, top) == folders.end() ||
                    below->second.contains(target_library)) {
                    continue;
                }
                found.push_back(fmt::format("{}:{}: {} includes {} ({}), which its CMake target "
                                            "does not link",
                                            name, number, library, target_library, target));
            }
        }
    }
    return found;
}

/// The features of the game layer and, for each, the first include that takes it to each other
/// feature it includes ("client/play/chat/chat.cpp:3 includes client/play/lobby/queue.hpp"),
/// for the source tree at `root`. The root plugin and `shared/` are no features here: the layer
/// check holds them.
std::map<std::string, std::map<std::string, std::string>> feature_uses(const fs::path& root) {
    static const std::regex include(R"re(^\s*#\s*include\s*"client/(play/[^"]+)")re");
    std::map<std::string, std::map<std::string, std::string>> uses;
    const auto feature_of = [](const std::vector<std::string>& parts) {
        const std::string part = play_part(parts);
        return part == "<root>" || part == "shared" ? std::string() : part;
    };
    for (const std::string& name : library_sources(root, "client/play")) {
        const std::string below_client = name.substr(std::string_view("client/").size());
        const std::string from = feature_of(parts_of(below_client));
        if (from.empty()) {
            continue;
        }
        uses[from];
        std::ifstream in(root / name);
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            std::smatch match;
            if (!std::regex_search(line, match, include)) {
                continue;
            }
            const std::string to = feature_of(parts_of(match[1].str()));
            if (!to.empty() && to != from && !uses[from].contains(to)) {
                uses[from][to] = fmt::format("{}:{} includes client/{}", name, number,
                                             match[1].str());
            }
        }
    }
    return uses;
}

/// Every set of the game layer's features that include each other, however long the way
/// round, as one line naming the set and a cycle through it with the include of each step
/// ("play features include each other: chat → lobby → chat (...)"), for the source tree at
/// `root`.
std::vector<std::string> feature_cycles(const fs::path& root) {
    std::map<std::string, std::map<std::string, std::string>> uses = feature_uses(root);
    // Tarjan's strongly connected sets: a feature's set holds every feature it reaches that
    // reaches it back.
    std::map<std::string, int> index;
    std::map<std::string, int> low;
    std::vector<std::string> stack;
    std::set<std::string> on_stack;
    std::vector<std::vector<std::string>> sets;
    const auto connect = [&](const auto& self, const std::string& feature) -> void {
        const int at = static_cast<int>(index.size());
        index[feature] = at;
        low[feature] = at;
        stack.push_back(feature);
        on_stack.insert(feature);
        for (const auto& [used, where] : uses[feature]) {
            if (!index.contains(used)) {
                self(self, used);
                low[feature] = std::min(low[feature], low[used]);
            } else if (on_stack.contains(used)) {
                low[feature] = std::min(low[feature], index[used]);
            }
        }
        if (low[feature] != index[feature]) {
            return;
        }
        std::vector<std::string> set;
        std::string member;
        do {
            member = stack.back();
            stack.pop_back();
            on_stack.erase(member);
            set.push_back(member);
        } while (member != feature);
        if (set.size() > 1) {
            std::ranges::sort(set);
            sets.push_back(std::move(set));
        }
    };
    std::vector<std::string> features;
    for (const auto& [feature, used] : uses) {
        features.push_back(feature);
    }
    for (const std::string& feature : features) {
        if (!index.contains(feature)) {
            connect(connect, feature);
        }
    }
    std::vector<std::string> found;
    for (const std::vector<std::string>& set : sets) {
        // The shortest way from the set's first feature back to itself, breadth first.
        const std::set<std::string> members(set.begin(), set.end());
        const std::string& start = set.front();
        std::map<std::string, std::string> came_from;
        std::vector<std::string> frontier = {start};
        while (!frontier.empty() && !came_from.contains(start)) {
            std::vector<std::string> next;
            for (const std::string& feature : frontier) {
                for (const auto& [used, where] : uses[feature]) {
                    if (members.contains(used) && !came_from.contains(used)) {
                        came_from[used] = feature;
                        next.push_back(used);
                    }
                }
            }
            frontier = std::move(next);
        }
        std::vector<std::string> cycle = {start};
        for (std::string at = came_from.at(start); at != start; at = came_from.at(at)) {
            cycle.push_back(at);
        }
        cycle.push_back(start);
        std::ranges::reverse(cycle);
        std::vector<std::string> steps;
        for (std::size_t i = 0; i + 1 < cycle.size(); ++i) {
            steps.push_back(uses[cycle[i]][cycle[i + 1]]);
        }
        found.push_back(fmt::format(
            "play features include each other: {} ({}); the set: {}", fmt::join(cycle, " → "),
            fmt::join(steps, "; "), fmt::join(set, ", ")));
    }
    return found;
}

/// One row of the table of uses: the features it names and the features they may include.
struct UsesRow {
    std::set<std::string> features;
    std::set<std::string> uses;
};

/// The table of uses in client/play/README.md (the section "Which feature uses which"), bottom
/// to top, for the source tree at `root`; empty without one.
std::vector<UsesRow> table_of_uses(const fs::path& root) {
    static const std::regex name(R"re(`([a-z_]+)/?`)re");
    const auto names_in = [](const std::string& cell) {
        std::set<std::string> names;
        for (auto it = std::sregex_iterator(cell.begin(), cell.end(), name);
             it != std::sregex_iterator(); ++it) {
            names.insert((*it)[1].str());
        }
        return names;
    };
    std::vector<UsesRow> rows;
    std::ifstream in(root / "client/play/README.md");
    std::string line;
    bool is_in_table = false;
    while (std::getline(in, line)) {
        if (line.starts_with("## ")) {
            is_in_table = line == "## Which feature uses which";
            continue;
        }
        const std::size_t split = line.find('|', 1);
        if (!is_in_table || !line.starts_with("| `") || split == std::string::npos) {
            continue;
        }
        rows.push_back({names_in(line.substr(1, split - 1)), names_in(line.substr(split + 1))});
    }
    return rows;
}

/// Every include of a feature by another that the table of uses does not name, every feature
/// without a row and every row that names a use not listed above it, as "where: what", for the
/// source tree at `root`.
std::vector<std::string> undocumented_uses(const fs::path& root) {
    const std::vector<UsesRow> rows = table_of_uses(root);
    if (rows.empty()) {
        return {"client/play/README.md: no table of uses (\"## Which feature uses which\")"};
    }
    std::map<std::string, std::size_t> row_of;
    for (std::size_t row = 0; row < rows.size(); ++row) {
        for (const std::string& feature : rows[row].features) {
            row_of[feature] = row;
        }
    }
    std::vector<std::string> found;
    for (std::size_t row = 0; row < rows.size(); ++row) {
        for (const std::string& used : rows[row].uses) {
            const auto at = row_of.find(used);
            if (at == row_of.end() || at->second >= row) {
                found.push_back(fmt::format("client/play/README.md: the row of {} names {}, "
                                            "which is not listed above it",
                                            fmt::join(rows[row].features, ", "), used));
            }
        }
    }
    for (const auto& [from, uses] : feature_uses(root)) {
        const auto row = row_of.find(from);
        if (row == row_of.end()) {
            found.push_back(fmt::format(
                "client/play/README.md: the feature {} has no row in the table of uses", from));
            continue;
        }
        for (const auto& [to, where] : uses) {
            if (!rows[row->second].uses.contains(to)) {
                found.push_back(fmt::format("{}: the row of {} in the table of uses of "
                                            "client/play/README.md does not name {}",
                                            where, from, to));
            }
        }
    }
    return found;
}

/// Every break of the three checks in the source tree at `root`.
std::vector<std::string> every_break(const fs::path& root) {
    std::vector<std::string> found = layer_violations(root);
    const std::vector<std::string> libraries = library_violations(root);
    const std::vector<std::string> cycles = feature_cycles(root);
    found.insert(found.end(), libraries.begin(), libraries.end());
    found.insert(found.end(), cycles.begin(), cycles.end());
    return found;
}

TEST(ClientLayers, NoLayerIncludesAHigherOneAndNoFeatureTheRootPlugin) {
    const std::vector<std::string> found = layer_violations(vornhall::test::source_path(""));
    EXPECT_TRUE(found.empty()) << found.size() << " includes break the layers:\n  "
                               << fmt::format("{}", fmt::join(found, "\n  "));
}

TEST(ClientLayers, NoLibraryIncludesALibraryItsTargetDoesNotLink) {
    const std::vector<std::string> found = library_violations(vornhall::test::source_path(""));
    EXPECT_TRUE(found.empty()) << found.size() << " includes reach past the CMake links:\n  "
                               << fmt::format("{}", fmt::join(found, "\n  "));
}

TEST(ClientLayers, NoTwoPlayFeaturesIncludeEachOther) {
    const std::vector<std::string> found = feature_cycles(vornhall::test::source_path(""));
    EXPECT_TRUE(found.empty()) << found.size() << " sets of features include each other:\n  "
                               << fmt::format("{}", fmt::join(found, "\n  "));
}

TEST(ClientLayers, EveryFeatureIncludesOnlyTheFeaturesItsRowOfUsesNames) {
    const std::vector<std::string> found = undocumented_uses(vornhall::test::source_path(""));
    EXPECT_TRUE(found.empty()) << found.size() << " uses the table of uses does not name:\n  "
                               << fmt::format("{}", fmt::join(found, "\n  "));
}

TEST(ClientLayers, TheCheckFindsEachKindOfBreak) {
    struct Source {
        const char* file;
        const char* include;
    };
    struct Case {
        /// One or two files below the tree's root, each with one include.
        std::vector<Source> sources;
        /// A part of the one break found, or none when the tree breaks nothing.
        const char* finding;
    };
    const Case cases[] = {
        {{{"client/base/config_files.cpp", "client/wc3/format/model.hpp"}}, nullptr},
        {{{"client/base/config_files.cpp", "client/base/log_file.hpp"}}, nullptr},
        {{{"client/wc3/format/model.cpp", "client/base/log_file.hpp"}}, "wc3 includes base"},
        {{{"client/toolkit/ui.cpp", "client/play/shared/clock.hpp"}}, "toolkit includes play"},
        {{{"client/viewer/roster.cpp", "client/toolkit/ui.hpp"}}, "viewer includes toolkit"},
        {{{"client/art/pack.cpp", "client/shell/app.hpp"}}, "art includes shell"},
        {{{"client/online/net_plugin.cpp", "client/account/session.hpp"}}, nullptr},
        {{{"client/play/lobby/queue.cpp", "client/play/play_plugin.hpp"}}, "the root plugin"},
        {{{"client/play/lobby/queue.cpp", "client/play/chat/chat.hpp"}}, nullptr},
        {{{"client/play/shared/clock.cpp", "client/play/lobby/queue.hpp"}},
         "play/shared includes the feature lobby"},
        {{{"client/play/play_plugin.cpp", "client/play/lobby/queue.hpp"}}, nullptr},
        {{{"client/shell/app.cpp", "client/play/play_plugin.hpp"}}, nullptr},
        {{{"client/precompiled.hpp", "client/wc3/format/model.hpp"}}, "client includes wc3"},
        {{{"client/play/precompiled.hpp", "client/precompiled.hpp"}}, nullptr},
        {{{"client/tools/odd.cpp", "client/wc3/format/model.hpp"}}, "no layer"},
        {{{"client/wc3/tests/model_test.cpp", "client/play/play_plugin.hpp"}}, nullptr},
        {{{"client/play/lobby/bench/queue_bench.cpp", "client/shell/app.hpp"}}, nullptr},
        // The top-level libraries, as their CMake targets link them.
        {{{"session/session.cpp", "net/http.hpp"}}, nullptr},
        {{{"net/http.cpp", "session/session.hpp"}}, "net includes session"},
        {{{"engine/app/app.cpp", "client/wc3/format/model.hpp"}}, "engine includes client"},
        {{{"protocol/records.hpp", "content/ids.hpp"}}, nullptr},
        {{{"protocol/records.hpp", "content/pack/pack.hpp"}}, "protocol includes content"},
        {{{"sim/geometry.cpp", "protocol/snapshot.hpp"}}, "sim includes protocol"},
        {{{"sim/movement.hpp", "content/ticks.hpp"}}, nullptr},
        {{{"sim/movement.hpp", "content/pack/pack.hpp"}}, "sim includes content"},
        {{{"video/encoder.cpp", "net/http.hpp"}}, "video includes net"},
        {{{"client/wc3/format/model.cpp", "net/http.hpp"}}, "client/wc3 includes net"},
        {{{"client/base/downloads.cpp", "net/http.hpp"}}, nullptr},
        {{{"client/toolkit/ui.cpp", "session/session.hpp"}}, "client/toolkit includes session"},
        {{{"client/play/scene/scene.cpp", "session/session.hpp"}}, nullptr},
        {{{"client/play/replay/export.cpp", "video/encoder.hpp"}}, nullptr},
        {{{"client/shell/app.cpp", "video/encoder.hpp"}}, nullptr},
        {{{"client/precompiled.hpp", "content/pack/pack.hpp"}}, nullptr},
        {{{"net/tests/http_test.cpp", "session/session.hpp"}}, nullptr},
        // Features of the game layer that include each other.
        {{{"client/play/chat/chat.cpp", "client/play/lobby/queue.hpp"},
          {"client/play/lobby/queue.cpp", "client/play/chat/chat.hpp"}},
         "chat → lobby → chat (client/play/chat/chat.cpp:3 includes "
         "client/play/lobby/queue.hpp; client/play/lobby/queue.cpp:3 includes "
         "client/play/chat/chat.hpp)"},
        {{{"client/play/chat/chat.cpp", "client/play/lobby/queue.hpp"},
          {"client/play/lobby/npcs/npcs.cpp", "client/play/menu/menu.hpp"}},
         nullptr},
        {{{"client/play/chat/chat.cpp", "client/play/shared/clock.hpp"},
          {"client/play/lobby/queue.cpp", "client/play/chat/chat.hpp"}},
         nullptr},
        {{{"client/play/chat/tests/chat_test.cpp", "client/play/lobby/queue.hpp"},
          {"client/play/lobby/queue.cpp", "client/play/chat/chat.hpp"}},
         nullptr},
    };
    for (const Case& c : cases) {
        vornhall::test::TempDir tree;
        std::vector<std::string> names;
        for (const Source& source : c.sources) {
            const fs::path file = tree / source.file;
            fs::create_directories(file.parent_path());
            vornhall::test::write_file(
                file, fmt::format("#pragma once\n\n#include \"{}\"\n", source.include));
            names.push_back(fmt::format("{} including {}", source.file, source.include));
        }
        const std::vector<std::string> found = every_break(tree.path());
        const std::string shown = fmt::format("{}: {}", fmt::join(names, ", "),
                                              fmt::join(found, "; "));
        if (c.finding == nullptr) {
            EXPECT_TRUE(found.empty()) << shown;
            continue;
        }
        ASSERT_EQ(found.size(), 1u) << shown;
        EXPECT_NE(found.front().find(c.finding), std::string::npos) << shown;
    }
}


TEST(ClientLayers, TheTableOfUsesCheckFindsEachGap) {
    struct Case {
        /// The table's rows below its heading.
        const char* rows;
        /// A file below client/play and the feature header it includes; none for no file.
        const char* file;
        const char* include;
        /// A part of the one gap found, or none when the tree has none.
        const char* finding;
    };
    const char* const ordered = "| `scene/` | — |\n| `chat/`, `hud/` | `scene` |\n";
    const Case cases[] = {
        {ordered, "chat/chat.cpp", "scene/scene.hpp", nullptr},
        {ordered, "hud/hud.cpp", "scene/scene.hpp", nullptr},
        {ordered, "chat/chat.cpp", "shared/clock.hpp", nullptr},
        {ordered, "scene/scene.cpp", "chat/chat.hpp",
         "client/play/scene/scene.cpp:3 includes client/play/chat/chat.hpp: the row of scene"},
        {ordered, "chat/chat.cpp", "hud/hud.hpp", "the row of chat in the table"},
        {ordered, "menu/menu.cpp", "scene/scene.hpp", "the feature menu has no row"},
        {"| `chat/` | `scene` |\n| `scene/` | — |\n", nullptr, nullptr,
         "the row of chat names scene, which is not listed above it"},
        {"", nullptr, nullptr, "no table of uses"},
    };
    for (const Case& c : cases) {
        vornhall::test::TempDir tree;
        const std::string rows = c.rows;
        fs::create_directories(tree / "client/play");
        vornhall::test::write_file(
            tree / "client/play/README.md",
            rows.empty() ? std::string("# Play\n")
                         : "# Play\n\n## Which feature uses which\n\n| Feature | Includes |\n"
                           "|---|---|\n" +
                               rows + "\n## The phases\n\n| `menu/` | `chat` |\n");
        if (c.file != nullptr) {
            const fs::path file = tree / "client/play" / c.file;
            fs::create_directories(file.parent_path());
            vornhall::test::write_file(
                file, fmt::format("#pragma once\n\n#include \"client/play/{}\"\n", c.include));
        }
        const std::vector<std::string> found = undocumented_uses(tree.path());
        const std::string shown = fmt::format("{}{}: {}", rows, c.file != nullptr ? c.file : "",
                                              fmt::join(found, "; "));
        if (c.finding == nullptr) {
            EXPECT_TRUE(found.empty()) << shown;
            continue;
        }
        ASSERT_EQ(found.size(), 1u) << shown;
        EXPECT_NE(found.front().find(c.finding), std::string::npos) << shown;
    }
}

}  // namespace
