// The match history's costs with a full history of 20 3v3 matches: reading and parsing the
// account's file, storing it (the check of the old file and the atomic write included), and
// rebuilding the rows of an open Recent Matches window.

#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "client/base/config_files.hpp"
#include "client/play/scoreboard/history_internal.hpp"
#include "client/play/scoreboard/tests/history_fixture.hpp"
#include "client/play/scoreboard/tests/scoreboard_fixture.hpp"

namespace vornhall::play::scoreboard {
namespace {

using namespace test;

/// Twenty rated 3v3 matches with spectators, newest first.
std::vector<MatchRecord> full_history() {
    const char* classes[] = {"warrior", "mage", "priest", "rogue", "paladin", "hunter"};
    std::vector<MatchRecord> matches;
    // The index counts away from the newest match: each step takes 600 off the time handed to
    // kept_match, so match 0 gets 1,767,225,600 and match 1 gets 1,767,225,000, and the list is
    // already in newest-first order.
    for (std::uint64_t i = 0; i < kept_matches; ++i) {
        std::vector<HeroRecord> heroes;
        for (std::uint8_t h = 0; h < 6; ++h) {
            HeroRecord hero = kept_hero(fmt::format("Player{}", h), std::string(classes[h]),
                                        h < 3 ? 0 : 1, 100'000u + h * 7'919u, 20'000u * h,
                                        h == 0);
            hero.killing_blows = h % 3;
            hero.rating = std::pair<std::uint16_t, std::uint16_t>{1500, 1512};
            heroes.push_back(std::move(hero));
        }
        MatchRecord match = kept_match(1'767'225'600 - i * 600, std::uint8_t{0}, heroes);
        match.rated = true;
        match.spectators = {"Ivo", "Mara"};
        matches.push_back(std::move(match));
    }
    return matches;
}

void BM_ReadHistoryFile(benchmark::State& state) {
    // The folder has to exist before put_history writes the file that each pass of the loop reads
    // back.
    ConfigFolder folder;
    const std::string text = write_kept_history(Kept{"a@x", full_history()});
    folder.put_history("a@x", text);
    for (auto _ : state) {
        // A new History in each pass makes every load start from an empty one, so no pass can
        // profit from what the last one left behind.
        History history;
        load_match_history(history, "a@x");
        benchmark::DoNotOptimize(history);
    }
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_ReadHistoryFile);

void BM_StoreHistoryFile(benchmark::State& state) {
    ConfigFolder folder;
    const History history{full_history(), std::string("a@x")};
    for (auto _ : state) {
        // From the second pass on, a store meets the file that the pass before it wrote, so the
        // check of the old file works on a full history.
        benchmark::DoNotOptimize(store_match_history(history));
    }
}
BENCHMARK(BM_StoreHistoryFile);

void BM_RebuildHistoryRows(benchmark::State& state) {
    ConfigFolder folder;
    folder.put_history("a@x", write_kept_history(Kept{"a@x", full_history()}));
    ScoreboardApp s;
    s.world().insert_resource(signed_in("a@x"));
    s.enter_world();
    ecs::World& world = s.world();
    (void)world.run_system(world.register_system_cached(history::open));
    // One frame runs after the window is opened and before timing starts, which keeps the opening
    // itself out of the measured loop.
    s.frame();
    const auto fill = world.register_system(fill_history_rows);
    for (auto _ : state) {
        // The account keeps its value. The mutable access marks History as changed, so that the
        // system has a reason to rebuild its rows instead of idling.
        world.resource_mut<History>()->account = "a@x";
        (void)world.run_system(fill);
    }
}
BENCHMARK(BM_RebuildHistoryRows);

}  // namespace
}  // namespace vornhall::play::scoreboard
