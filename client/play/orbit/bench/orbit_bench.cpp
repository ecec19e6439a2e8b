// The orbit camera's costs: one frame of the death state and the orbit camera in its worst
// case, against an arena full of blockers: a wall behind the hero that makes the wall test
// bisect for 12 rounds, 64 obstacles in the arena's shapes, and 400 blocking scenery meshes of
// a few hundred triangles each, one of them a pillar between the hero and the camera so that
// the blocker ray, the span test and the second ray all run. Also its two parts alone: the
// wall bisection and the blocker ray cast.

#include <cmath>
#include <cstdint>

#include <benchmark/benchmark.h>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/mesh.hpp"
#include "engine/render/ray_cast.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/render/render_world.hpp"

#include "client/play/orbit/camera_math.hpp"
#include "client/play/orbit/tests/camera_fixture.hpp"
#include "sim/geometry.hpp"

namespace vornhall::play {
namespace {

using test::CameraApp;

/// A 40 m arena with a wall 3 m west of the origin and 64 pillars in rings around it.
sim::ZizorShapes crowded_arena() {
    sim::ZizorMap map;
    map.area = sim::CircleShape{{0.0f, 0.0f}, 40.0f};
    sim::Obstacle wall;
    wall.shape =
        sim::PolygonShape{{{-3.5f, -20.0f}, {-3.0f, -20.0f}, {-3.0f, 20.0f}, {-3.5f, 20.0f}}};
    map.obstacles.push_back(wall);
    for (int i = 0; i < 63; ++i) {
        const float angle = static_cast<float>(i) * 0.7f;
        const float radius = 8.0f + static_cast<float>(i % 5) * 6.0f;
        sim::Obstacle pillar;
        pillar.shape = sim::CircleShape{{radius * std::cos(angle), radius * std::sin(angle)}, 0.8f};
        map.obstacles.push_back(pillar);
    }
    return sim::build_zizor_shapes(map);
}

/// 400 blocking meshes (spheres of 288 triangles, bounds set) scattered over the arena, and a
/// pillar 5 m west of the hero.
void spawn_blockers(CameraApp& c) {
    c.world().insert_resource(render::RenderWorld{});
    render::RenderWorld& stores = c.res<render::RenderWorld>();
    render::Mesh ball = render::make_uv_sphere(1.0f, 16, 9);
    ball.aabb = render::compute_aabb(ball.positions);
    const render::Handle<render::Mesh> shared = stores.meshes.add(ball);
    for (int i = 0; i < 400; ++i) {
        const float angle = static_cast<float>(i) * 2.39996f;
        const float radius = 6.0f + std::sqrt(static_cast<float>(i)) * 1.6f;
        c.world().spawn(render::Mesh3d{shared},
                        transform::GlobalTransform{glm::translate(
                            glm::mat4(1.0f),
                            glm::vec3(radius * std::cos(angle), 1.0f, -radius * std::sin(angle)))},
                        Blocker{});
    }
    render::Mesh pillar = render::make_cuboid(glm::vec3(1.0f, 10.0f, 1.0f));
    pillar.aabb = render::compute_aabb(pillar.positions);
    c.world().spawn(
        render::Mesh3d{stores.meshes.add(pillar)},
        transform::GlobalTransform{glm::translate(glm::mat4(1.0f), glm::vec3(-2.0f, 0.0f, 0.0f))},
        Blocker{});
}

/// The hero 1 at the origin facing east, in an open match of the crowded arena.
void stage(CameraApp& c) {
    c.play_as(1, {0.0f, 0.0f}, {1.0f, 0.0f});
    c.unit(1, 0, {0.0f, 0.0f});
    c.unit(2, 0, {5.0f, 5.0f});
    c.phase(protocol::phase::Open{900});
    c.push();
    c.session().shapes = crowded_arena();
    spawn_blockers(c);
    c.orbit().pitch = 0.0f;
    c.go(AppState::Match);
}

void BM_PlaceCameraWorstCase(benchmark::State& state) {
    CameraApp c;
    stage(c);
    for (auto _ : state) {
        // NOTE: the zoom is put back each frame so that the wall test bisects every time and
        // the pillar pulls the camera in again.
        c.orbit().reach = 10.0f;
        c.orbit().settle_hold = 0.2f;
        c.frame();
    }
    state.counters["reach"] = c.orbit().reach;
}
BENCHMARK(BM_PlaceCameraWorstCase)->Unit(benchmark::kMicrosecond);

void BM_WallBisection(benchmark::State& state) {
    const sim::ZizorShapes shapes = crowded_arena();
    const sim::Vec3 from{0.0f, 0.0f, 1.5f};
    for (auto _ : state) {
        const float found = orbit::free_distance(10.0f, [&](float d) {
            return sim::line_of_sight_clear(shapes, from, sim::Vec3{-(d + 0.6f), 0.0f, 1.5f}, true);
        });
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_WallBisection)->Unit(benchmark::kMicrosecond);

void BM_BlockerRay(benchmark::State& state) {
    CameraApp c;
    stage(c);
    render::RayCastTargets<Blocker> targets =
        c.world()
            .query<ecs::Entity, const render::Mesh3d&, const transform::GlobalTransform&,
                   const transform::InheritedVisibility*, ecs::With<Blocker>>();
    const render::RenderWorld& stores = c.res<render::RenderWorld>();
    const render::Ray ray{glm::vec3(0.0f, 1.8f, 0.0f), glm::vec3(-1.0f, 0.0f, 0.0f)};
    for (auto _ : state) {
        benchmark::DoNotOptimize(render::cast_ray(stores, targets, ray));
    }
}
BENCHMARK(BM_BlockerRay)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vornhall::play
