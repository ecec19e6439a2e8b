// The world input's costs per frame: the floor point under the cursor in its worst case (a
// ray that marches its whole 4,000 steps over 64 floors lying under its way before it meets
// the ground, then five bisections), and the unit under the cursor among 64 shown units.

#include <cstdint>
#include <optional>

#include <benchmark/benchmark.h>
#include <glm/geometric.hpp>

#include "client/play/input/ground_aim.hpp"
#include "client/play/input/targeting.hpp"
#include "client/play/input/tests/support/input_world.hpp"
#include "sim/geometry.hpp"
#include "sim/zizor_map.hpp"

namespace vornhall::play {
namespace {

/// 64 raised floors, 4 m boxes 1 to 2.5 m high, every other one a deck, in a row along the
/// first 800 m north of the arena's middle: all of them under the way of a ray looking north.
sim::ZizorShapes floor_rich_arena() {
    sim::ZizorMap map;
    map.area = sim::CircleShape{{0.0f, 0.0f}, 1200.0f};
    for (int i = 0; i < 64; ++i) {
        const float y = 10.0f + 12.5f * static_cast<float>(i);
        sim::Floor floor{sim::PolygonShape{{{-2.0f, y}, {2.0f, y}, {2.0f, y + 4}, {-2.0f, y + 4}}},
                         sim::FlatHeight{1.0f + 0.025f * static_cast<float>(i)}};
        if (i % 2 == 1) {
            floor.underside = sim::SlabUnderside{0.5f};
        }
        map.floors.push_back(floor);
    }
    return sim::build_zizor_shapes(map);
}

void cursor_zizor_point_full_march(benchmark::State& state) {
    const sim::ZizorShapes shapes = floor_rich_arena();
    // NOTE: 60 m up, looking 998 m north: the ground lies 1,000 m down the ray, the march's
    // last point; the ray passes 12 m and more over every floor, testing all of them.
    const glm::vec3 origin(0.0f, 60.0f, 0.0f);
    const render::Ray ray{origin, glm::normalize(glm::vec3(0.0f, 0.0f, -998.2f) - origin)};
    if (!cursor_zizor_point(ray, shapes, false)) {
        state.SkipWithError("the ray found no point");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(cursor_zizor_point(ray, shapes, false));
    }
}
BENCHMARK(cursor_zizor_point_full_march);

void pick_unit_at_cursor_64_units(benchmark::State& state) {
    test::InputWorld w;
    w.m.newest.tick = 1000;
    for (std::uint16_t unit = 2; unit < 66; ++unit) {
        const float x = -28.0f + 8.0f * static_cast<float>((unit - 2) % 8);
        const float y = -28.0f + 8.0f * static_cast<float>((unit - 2) / 8);
        w.m.add_unit(unit, {x, y}, static_cast<std::uint8_t>(unit % 2), test::classes::warrior);
    }
    w.start();
    w.look_from({0.0f, 30.0f, 40.0f}, {0.0f, 0.0f, 0.0f});
    for (std::uint16_t unit = 2; unit < 66; ++unit) {
        const protocol::UnitState& placed = w.m.unit(unit);
        w.show_unit(unit, {placed.position.x / 100.0f, 0.0f, -placed.position.y / 100.0f});
    }
    w.point(w.screen_of({28.0f, 1.0f, -28.0f}));
    w.frame();
    ecs::World& world = w.world();
    const PickCameras cameras =
        world.query<const transform::Transform&, const render::Camera&, ecs::With<WorldCamera>>();
    const PickUnits units =
        world.query<const transform::GlobalTransform&, const wc3::Wc3Model&,
                    const transform::InheritedVisibility*, ecs::Has<Transformed>,
                    const wc3::ModelInstance*, ecs::With<ZizorUnit>>();
    const PickScene scene{w.res<input::InputState>(), w.res<ui::UiSurface>(), cameras, units,
                          w.res<UnitEntities>(), nullptr, w.res<Content>().pack.get()};
    const session::GameSession* session = &*w.net().session;
    if (pick_unit_at_cursor(scene, session, test::units::me) != std::uint16_t{65}) {
        state.SkipWithError("the last unit is not under the cursor");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(pick_unit_at_cursor(scene, session, test::units::me));
    }
}
BENCHMARK(pick_unit_at_cursor_64_units);

}  // namespace
}  // namespace vornhall::play
