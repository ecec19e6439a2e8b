// Where a walking town NPC stands, asked for every walking NPC every frame, on the longest
// patrol a text may write; and strewing the most models a scatter group may ask for over
// hilly outskirts, once per scatter group when an arena's scenery is checked.

#include <optional>
#include <vector>

#include <benchmark/benchmark.h>

#include "content/scenery/check_ground.hpp"
#include "content/scenery/check_spread.hpp"
#include "content/scenery/patrol.hpp"
#include "content/zizor/shape.hpp"

namespace vornhall::content::scenery {
namespace {

/// A patrol of 64 waypoints, each waited at, there and back: 256 legs, the most a plan has.
void patrol_position_of_64_waypoints(benchmark::State& state) {
    walk::Patrol patrol;
    for (int i = 0; i < 64; ++i) {
        const float x = static_cast<float>(i % 8) * 3.0f;
        const float y = static_cast<float>(i / 8) * 3.0f + static_cast<float>(i % 2);
        patrol.points.push_back(Waypoint{{x, y}, 1.5f, std::nullopt, std::nullopt});
    }
    patrol.back_and_forth = true;
    patrol.rest = 4.0f;
    const PatrolPlan plan = build_patrol_plan({-2.0f, -2.0f}, 90.0f, patrol, 0);
    double time = 0.0;
    for (auto _ : state) {
        // NOTE: the clock steps a frame at a time and runs over many loops, as a town's does.
        time += 1.0 / 60.0 * 37.0;
        benchmark::DoNotOptimize(patrol_position_at(plan, time));
    }
    state.counters["legs"] = static_cast<double>(plan.legs.size());
}
BENCHMARK(patrol_position_of_64_waypoints);

/// 2,000 models strewn over a ring from 34 to 150 m around an arena of radius 30 with two
/// rooms, three keep-outs and hilly outskirts under them.
void scatter_two_thousand_models(benchmark::State& state) {
    Scenery scenery;
    scenery.tiles = {Tile{"a", "a.dds", std::nullopt}};
    scenery.extent = 64.0f;
    scenery.paint = {paint::Fill{"a"}};
    scenery.outskirts = Outskirts{"a", 320.0f, 14.0f, 50.0f, 28.0f, 45.0f, 50.0f, std::nullopt};
    auto ground = check_ground(scenery);
    if (!ground) {
        state.SkipWithError("the ground does not pass its check");
        return;
    }
    ZizorGeometry map;
    map.area = make_circle({}, 30.0f);
    map.rooms = {
        CheckedRoom{"tunnel",
                    convex::Polygon{{{-2.0f, 29.0f}, {2.0f, 29.0f}, {2.0f, 40.0f}, {-2.0f, 40.0f}}},
                    std::nullopt},
        CheckedRoom{"vault", make_circle({0.0f, -40.0f}, 6.0f), std::nullopt},
    };
    Scatter scatter;
    scatter.models = {"rock0.mdx", "rock1.mdx", "rock2.mdx", "tuft0.mdx", "tuft1.mdx"};
    scatter.count = most_scattered;
    scatter.inner = 34.0f;
    scatter.outer = 150.0f;
    scatter.clear = 3.0f;
    scatter.keep_out = {KeepOut{{0.0f, 62.0f}, 20.0f}, KeepOut{{60.0f, 0.0f}, 12.0f},
                        KeepOut{{-70.0f, -20.0f}, 15.0f}};
    scatter.scale = {0.7f, 1.4f};
    scatter.seed = 1234;
    std::size_t placed = 0;
    for (auto _ : state) {
        auto models = check_scatter(scatter, *ground, map);
        placed = models ? models->size() : 0;
        benchmark::DoNotOptimize(models);
    }
    state.counters["models"] = static_cast<double>(placed);
}
BENCHMARK(scatter_two_thousand_models)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vornhall::content::scenery
