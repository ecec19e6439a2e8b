#pragma once
// Test support for the occlusion: a fixture arena (arena coordinates, x east, y north) with
//   0  a pillar, a 1 m disc at the centre, its look 1.4 m high and carrying a model (so it
//      hides up to 7.5 m); the map's own top 0.2 m and its sight flag off, which the sight
//      lines ignore;
//   1  a curb, a 0.7 × 1 m box at x 1.5..2.2, y 3.5..4.5, its look 0.5 m high, no models;
//   2  a bare rock, a 1 m disc at (−10, 10) with no look (7.5 m);
//   3  a low block, a 2 × 2 m box at x 10..12, y −1..1, its look 0.5 m high, no models;
// an edge wall from 30 to 32 m, 6 m high, with an opening 20° wide due east, and a wall run
// 1 m thick and 4 m high along x = −20 from y −10 to 10. And a headless app with the
// occlusion plugin over it: a world camera, units of the match fixture's session and the
// render world's stores. Header-only.

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat3x3.hpp>

#include "engine/app/app.hpp"
#include "engine/app/testing.hpp"
#include "engine/app/time.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/render/render_world.hpp"
#include "engine/transform/transform.hpp"

#include "client/base/play_set.hpp"
#include "client/base/states.hpp"
#include "client/online/net_state.hpp"
#include "client/play/death/death.hpp"
#include "client/play/input/tests/support/match_fixture.hpp"
#include "client/play/occlusion/occlusion.hpp"
#include "client/play/scene/zizor_unit.hpp"
#include "client/play/scenery/scenery_plugin.hpp"
#include "client/play/shared/prelude.hpp"
#include "client/play/shared/shared.hpp"
#include "client/play/shared/world_camera.hpp"

namespace vornhall::play::test {

namespace obstacles {
inline constexpr std::size_t pillar = 0;
inline constexpr std::size_t curb = 1;
inline constexpr std::size_t rock = 2;
inline constexpr std::size_t block = 3;
}  // namespace obstacles

inline content::convex::Polygon box(float x0, float y0, float x1, float y1) {
    return content::convex::Polygon{{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}};
}

/// The fixture arena's map.
inline content::ZizorGeometry occlusion_map() {
    content::ZizorGeometry map;
    map.name = "Occlusion Fixture";
    map.area = content::convex::Circle{{0.0f, 0.0f}, 40.0f};
    const auto add = [&](std::string name, content::ConvexShape shape) {
        content::CheckedObstacle obstacle;
        obstacle.name = std::move(name);
        obstacle.shape = std::move(shape);
        map.obstacles.push_back(std::move(obstacle));
    };
    add("pillar", content::convex::Circle{{0.0f, 0.0f}, 1.0f});
    map.obstacles.back().top = 0.2f;
    map.obstacles.back().blocks_sight = false;
    add("curb", box(1.5f, 3.5f, 2.2f, 4.5f));
    add("rock", content::convex::Circle{{-10.0f, 10.0f}, 1.0f});
    add("block", box(10.0f, -1.0f, 12.0f, 1.0f));
    return map;
}

/// The fixture arena's scenery.
inline content::scenery::CheckedScenery occlusion_scenery() {
    content::scenery::CheckedScenery scenery;
    const auto look = [&](std::size_t obstacle, float height, bool has_model) {
        content::scenery::CheckedObstacleLook made;
        made.obstacle = obstacle;
        made.height = height;
        if (has_model) {
            made.models.push_back(content::scenery::Placement{});
        }
        scenery.obstacles.push_back(std::move(made));
    };
    look(obstacles::pillar, 1.4f, true);
    look(obstacles::curb, 0.5f, false);
    look(obstacles::block, 0.5f, false);
    // NOTE: only the first look of an obstacle counts.
    look(obstacles::block, 9.0f, true);
    content::scenery::Wall wall;
    wall.radius = 30.0f;
    wall.thickness = 2.0f;
    wall.height = 6.0f;
    scenery.edge_wall = wall;
    scenery.openings = {content::scenery::Opening{0.0f, 20.0f}};
    content::scenery::WallRun run;
    run.points = {{-20.0f, -10.0f}, {-20.0f, 10.0f}};
    run.thickness = 1.0f;
    run.height = 4.0f;
    scenery.walls = {run};
    return scenery;
}

/// An arena point (x, y) at height h in world coordinates (x, h, −y).
inline glm::vec3 world_point(float x, float y, float h = 0.0f) { return {x, h, -y}; }

/// A headless app with the occlusion plugin in the match over the fixture arena, the match
/// fixture's session (hero 1 of team 0; the test adds more units to `match`), the world
/// camera and a frame clock of 1/60 s.
class OcclusionApp {
public:
    /// `drawing` adds the transform and render plugins, so the scene can be drawn.
    explicit OcclusionApp(bool drawing = false) {
        app.add_plugins(ecs::MinimalPlugins{});
        if (drawing) {
            app.add_plugins(transform::TransformPlugin{}, render::RenderPlugin{});
        }
        add_app_states(app);
        // NOTE: as the play plugin gates it: the Present phase runs only in the world.
        app.configure_sets(ecs::Update,
                           ecs::sets(PlaySet::Present).run_if(ecs::state_exists<InWorld>()));
        auto pack = std::make_shared<content::Pack>();
        pack->maps.push_back(occlusion_map());
        app.insert_non_send_resource(online::make_net_state(nullptr))
            .init_resource<render::RenderWorld>()
            .init_resource<Target>()
            .init_resource<Spectating>()
            .insert_resource(MatchMap{0})
            .insert_resource(Content{std::move(pack)})
            .insert_resource(scenery::WorldScenery{0, true, occlusion_scenery()})
            .insert_resource(ecs::TimeStep{std::chrono::microseconds(16667)})
            .add_plugins(occlusion::OcclusionPlugin{});
        camera = app.world().spawn(ecs::Name{"camera"}, WorldCamera{}, transform::Transform{},
                                   transform::GlobalTransform{});
        sync();
        app.world().resource<ecs::NextState<AppState>>().set(AppState::Match);
        app.update();
    }

    ecs::World& world() { return app.world(); }
    /// Puts the match fixture's state into the session.
    void sync() { match.sync_into(world().resource<online::NetState>().session); }
    /// Drops the session.
    void drop_session() { world().resource<online::NetState>().session.reset(); }
    /// Places the camera at arena (x, y, h), looking at arena point `at` when given.
    void place_camera(float x, float y, float h, std::optional<glm::vec3> at = std::nullopt) {
        place(camera, world_point(x, y, h),
              at ? std::optional(world_point(at->x, at->y, at->z)) : std::nullopt);
    }
    /// A unit entity standing at arena (x, y) (its model above it is the test's).
    ecs::Entity spawn_unit(std::uint16_t id, float x, float y, float lift = 0.0f, float h = 0.0f) {
        ZizorUnit unit;
        unit.unit = id;
        unit.lift = lift;
        const ecs::Entity made = world().spawn(ecs::Name{"unit"}, unit, transform::Transform{},
                                               transform::Visibility{},
                                               transform::GlobalTransform{});
        move_unit(made, x, y, h);
        return made;
    }
    void move_unit(ecs::Entity unit, float x, float y, float h = 0.0f) {
        place(unit, world_point(x, y, h), std::nullopt);
    }
    /// Puts an entity at world point `at` (turned toward `toward` when given), in both its
    /// transform and its global transform, so the scene agrees with or without propagation.
    void place(ecs::Entity entity, glm::vec3 at, std::optional<glm::vec3> toward) {
        transform::Transform placed = transform::Transform::from_xyz(at.x, at.y, at.z);
        if (toward) {
            placed.rotation = glm::quat_cast(glm::mat3(render::look_at(at, *toward)));
        }
        *world().get_mut<transform::Transform>(entity) = placed;
        world().get_mut<transform::GlobalTransform>(entity)->matrix =
            toward ? render::look_at(at, *toward) : glm::translate(glm::mat4(1.0f), at);
    }
    void target(std::optional<std::uint16_t> unit) { world().resource<Target>().unit = unit; }
    const occlusion::Hidden& hidden() { return world().resource<occlusion::Hidden>(); }
    void frame() { app.update(); }

    MatchFixture match;
    ecs::App app;
    ecs::Entity camera;
};

}  // namespace vornhall::play::test
