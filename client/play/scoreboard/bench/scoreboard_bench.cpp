// The scoreboard's per-frame cost with a 5v5 result of 10 rows held: `fill_scoreboard` on an
// idle frame (the friends-list comparison only) and on a rebuild of the 10 rows (a tab switch:
// every row despawned and spawned again through commands); a whole frame of the scoreboard's
// chain in the middle of the reveal, while the bars grow and the rating counts; and an idle
// frame once the reveal has settled.

#include <string>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "client/play/scoreboard/scoreboard_internal.hpp"
#include "client/play/scoreboard/tests/scoreboard_fixture.hpp"

namespace vornhall::play::scoreboard {
namespace {

using namespace test;

/// A 5v5 rated result held by the scoreboard, with a friends list of 50 names.
struct HeldResult {
    HeldResult() {
        s.enter_world();
        std::vector<protocol::RosterEntry> units;
        std::vector<protocol::UnitStatsEntry> stats;
        protocol::MatchResult result;
        for (std::uint16_t unit = 1; unit <= 10; ++unit) {
            units.push_back(hero(unit, unit <= 5 ? 0 : 1, fmt::format("Player{}", unit),
                                 static_cast<std::uint8_t>(unit % 8)));
            stats.push_back(
                totals(unit, 20'000u * unit, 5'000u * unit, 9'000u * unit, unit % 3, unit % 2));
            result.ratings.push_back(protocol::RatingChange{unit, 1500, 1512});
        }
        s.seat(1, std::move(units));
        std::vector<std::string> friends;
        for (int i = 0; i < 50; ++i) {
            friends.push_back(fmt::format("Friend{}", i));
        }
        s.befriend(std::move(friends));
        protocol::MatchResult made = result_of(std::move(stats), 0);
        made.ratings = std::move(result.ratings);
        s.send(final_score(std::move(made)));
        s.frame();
    }

    ScoreboardApp s;
};

void BM_FillScoreboardIdle(benchmark::State& state) {
    HeldResult held;
    ecs::World& world = held.s.world();
    const auto fill = world.register_system(fill_scoreboard);
    (void)world.run_system(fill);
    for (auto _ : state) {
        (void)world.run_system(fill);
    }
}
BENCHMARK(BM_FillScoreboardIdle);

void BM_FillScoreboardRebuildTenRows(benchmark::State& state) {
    HeldResult held;
    ecs::World& world = held.s.world();
    const auto fill = world.register_system(fill_scoreboard);
    (void)world.run_system(fill);
    std::uint8_t view = 0;
    for (auto _ : state) {
        view = view == 0 ? 1 : 0;
        world.resource_mut<Shown>()->view = view;
        (void)world.run_system(fill);
    }
}
BENCHMARK(BM_FillScoreboardRebuildTenRows);

void BM_RevealFrame(benchmark::State& state) {
    HeldResult held;
    ScoreboardApp& s = held.s;
    s.run_for(1.0f);
    int step = 0;
    for (auto _ : state) {
        // NOTE: the reveal is held between 1.75 s and 3.6 s: the bars grow and the count runs.
        const float now = static_cast<float>(s.world().resource<ecs::RealTime>().elapsed_secs());
        s.world().resource<Reveal>().run->started =
            now - (1.75f + 0.01f * static_cast<float>(step));
        step = (step + 1) % 185;
        s.frame(1);
    }
}
BENCHMARK(BM_RevealFrame);

void BM_SettledFrame(benchmark::State& state) {
    HeldResult held;
    held.s.run_for(5.0f);
    for (auto _ : state) {
        held.s.frame(1);
    }
}
BENCHMARK(BM_SettledFrame);

}  // namespace
}  // namespace vornhall::play::scoreboard
