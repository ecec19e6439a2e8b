// Costs of the arena queries other features call every frame (sight lines, fit tests,
// movement resolution, floor heights) in an arena of about fifty shapes.

#include <cmath>
#include <cstdint>

#include <benchmark/benchmark.h>

#include "sim/geometry.hpp"
#include "sim/movement.hpp"

namespace vornhall::sim {
namespace {

// Corners run counter-clockwise from the minimum one, provided that each minimum is below its
// maximum.
Shape box(float min_x, float min_y, float max_x, float max_y) {
    return PolygonShape{{{min_x, min_y}, {max_x, min_y}, {max_x, max_y}, {min_x, max_y}}};
}

// Adds up to 28 obstacles, 2 gates, 18 floors and 2 rooms, 50 shapes besides the area itself.
ZizorShapes busy_arena() {
    ZizorMap map;
    map.area = CircleShape{{0, 0}, 30};
    map.rooms = {{box(-40, -3, -28, 3), std::nullopt}, {box(28, -3, 40, 3), std::nullopt}};
    for (int i = 0; i < 20; ++i) {
        // The step is a twentieth of a full turn, so the pillars form an even ring.
        const float a = static_cast<float>(i) * 0.314159f;
        map.obstacles.push_back(
            Obstacle{CircleShape{{18.0f * std::cos(a), 18.0f * std::sin(a)}, 1.2f}, true, 0, {}});
    }
    for (int i = 0; i < 8; ++i) {
        const float x = -14.0f + 4.0f * static_cast<float>(i);
        map.obstacles.push_back(Obstacle{box(x, 8, x + 1.5f, 9.5f), true, 0.0f, 3.0f});
    }
    map.gates = {{box(-29, -3, -28, 3), true, 0, {}}, {box(28, -3, 29, 3), true, 0, {}}};
    for (int i = 0; i < 18; ++i) {
        // Strips are 1.8 wide at a spacing of 2, leaving gaps of 0.2. Flat heights cycle through
        // 0, 0.3, 0.6 and 0.9, and every fifth strip becomes a ramp.
        const float x = -18.0f + 2.0f * static_cast<float>(i);
        Floor floor{box(x, -6, x + 1.8f, -2), FlatHeight{0.3f * static_cast<float>(i % 4)},
                    SolidUnderside{}, std::nullopt};
        if (i % 5 == 0) {
            floor.height = RampHeight{{x, -6}, {x, -2}, 0.0f, 1.0f};
        }
        map.floors.push_back(floor);
    }
    return build_zizor_shapes(map);
}

void BM_LineOfSight(benchmark::State& state) {
    const ZizorShapes shapes = busy_arena();
    float angle = 0.0f;
    for (auto _ : state) {
        angle += 0.1f;
        // Both ends lie at radius 20, just outside the pillar ring, which reaches 18 + 1.2 = 19.2.
        // The different angle rates keep changing the line between them.
        const Vec3 from{20.0f * std::cos(angle), 20.0f * std::sin(angle), 1.7f};
        const Vec3 to{-20.0f * std::cos(angle * 0.7f), -20.0f * std::sin(angle * 0.7f), 1.7f};
        benchmark::DoNotOptimize(line_of_sight_clear(shapes, from, to, false));
    }
}
BENCHMARK(BM_LineOfSight);

void BM_ResolvePosition(benchmark::State& state) {
    const ZizorShapes shapes = busy_arena();
    Vec2 p{17.0f, 0.0f};
    for (auto _ : state) {
        const Vec2 to{p.x + 0.2f, p.y + 0.1f};
        // The result is the next start, so each query depends on the one before.
        p = resolve_position(shapes, p, to, 0.5f, 0.0f, false);
        if (std::fabs(p.x) > 25.0f || std::fabs(p.y) > 25.0f) {
            p = {17.0f, 0.0f};
        }
        benchmark::DoNotOptimize(p);
    }
}
BENCHMARK(BM_ResolvePosition);

void BM_PositionIsClear(benchmark::State& state) {
    const ZizorShapes shapes = busy_arena();
    float x = -20.0f;
    for (auto _ : state) {
        x = x > 20.0f ? -20.0f : x + 0.37f;
        benchmark::DoNotOptimize(position_is_clear(shapes, {x, -4.0f}, 0.5f, 0.01f, 0.0f, false));
    }
}
BENCHMARK(BM_PositionIsClear);

void BM_WalkingTick(benchmark::State& state) {
    const ZizorShapes shapes = busy_arena();
    MoveState unit;
    unit.position = {-17.0f, -5.0f};
    std::uint64_t tick = 0;
    for (auto _ : state) {
        ++tick;
        // The direction has length 1 and switches its sideways part every 20 ticks.
        const Vec2 move{0.8f, tick % 40 < 20 ? 0.6f : -0.6f};
        const Vec2 walked = step_movement(unit, shapes, true, MoveControl::Free, 7.0f, {move, {}});
        const Vec2 flush = ride_flush(unit, shapes, true);
        // Removes only the part of the step that goes against flush. With flush {-1, 0} and walked
        // {0.2, 0.1} the dot product is -0.2, which leaves {0, 0.1}; a positive product changes
        // nothing.
        vertical_step(unit, shapes, tick, walked - flush * std::min(dot(walked, flush), 0.0f));
        // Turns back before the last strip ends at 17.8, so the walk stays over the floors.
        if (unit.position.x > 17.0f) {
            unit.position = {-17.0f, -5.0f};
        }
    }
}
BENCHMARK(BM_WalkingTick);

}  // namespace
}  // namespace vornhall::sim
