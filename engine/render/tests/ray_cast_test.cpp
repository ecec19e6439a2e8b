/*
 * Checks ray casting at two levels: ray_mesh_distance against a single mesh with a transform, and
 * cast_ray from a system inside a running app. The first is a table of rays with distances worked
 * out by hand, followed by meshes that can't be hit. The second stacks four cubes under one
 * downward ray and expects the nearest that is both marked and visible. There the system leaves
 * its result in a resource, which the test reads after updating the app.
 */
#include "engine/render/ray_cast.hpp"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "engine/app/testing.hpp"

namespace vornhall::render {
namespace {

using transform::Transform;

TEST(RayMeshDistance, NearestFaceOfATransformedMesh) {
    // Sides of 2 put the faces at -1 and 1 on each axis, so the downward ray from y = 10 meets the
    // top after 9.
    const Mesh cube = make_cuboid(glm::vec3(2.0f));
    const Ray down{{0.0f, 10.0f, 0.0f}, {0.0f, -1.0f, 0.0f}};
    struct Case {
        const char* what;
        glm::mat4 transform;
        Ray ray;
        float max_distance;
        // Empty when the ray must miss.
        std::optional<float> expected;
    };
    const glm::mat4 identity(1.0f);
    // Moving the cube by 3 lifts its top to 4, giving 10 - 4 = 6. Scaling by 2 puts the top at 2,
    // giving 8, though in the mesh's own space the ray covers only 4. The limit of 8.5 falls just
    // short of the untransformed 9.
    const Case cases[] = {
        {"straight down onto the top", identity, down, 100.0f, 9.0f},
        {"moved up by 3", glm::translate(identity, {0, 3, 0}), down, 100.0f, 6.0f},
        {"scaled by 2 (world distance)", glm::scale(identity, glm::vec3(2.0f)), down, 100.0f,
         8.0f},
        {"a direction of length 5 still measures in world units", identity,
         Ray{{0, 10, 0}, {0, -5, 0}}, 100.0f, 9.0f},
        {"beyond the limit", identity, down, 8.5f, std::nullopt},
        {"beside the cube", identity, Ray{{3, 10, 0}, {0, -1, 0}}, 100.0f, std::nullopt},
        {"pointing away", identity, Ray{{0, 10, 0}, {0, 1, 0}}, 100.0f, std::nullopt},
        {"from inside hits the far face", identity, Ray{{0, 0, 0}, {1, 0, 0}}, 100.0f, 1.0f},
        {"a zero direction", identity, Ray{{0, 10, 0}, {0, 0, 0}}, 100.0f, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<float> hit =
            ray_mesh_distance(cube, c.transform, c.ray, c.max_distance);
        ASSERT_EQ(hit.has_value(), c.expected.has_value()) << c.what;
        if (hit) {
            EXPECT_NEAR(*hit, *c.expected, 1e-4f) << c.what;
        }
    }
    EXPECT_FALSE(ray_mesh_distance(Mesh{}, identity, down).has_value()) << "no positions";
    Mesh broken = cube;
    // The first two indices are valid and only the third is past the positions, so the triangle
    // has to be rejected as a whole.
    broken.indices = std::vector<std::uint16_t>{0, 1, 999};
    EXPECT_FALSE(ray_mesh_distance(broken, identity, down).has_value()) << "bad index";
}

struct Blocker {};

/// What the ray-cast system found.
struct Found {
    std::optional<RayHit> hit;
};

void cast_down(RayCastTargets<Blocker> blockers, ecs::Res<RenderWorld> world,
               ecs::ResMut<Found> found) {
    // Assigned on every run, so a miss clears the hit of an earlier update.
    found->hit = cast_ray(*world, blockers, Ray{{0.0f, 20.0f, 0.0f}, {0.0f, -1.0f, 0.0f}});
}

TEST(RayCast, NearestVisibleMarkedMeshWins) {
    ecs::App app;
    app.add_plugins(transform::TransformPlugin{}, RenderPlugin{});
    app.init_resource<Found>();
    app.add_systems(ecs::Update, cast_down);
    RenderWorld& world = app.world().resource<RenderWorld>();
    // Half a unit reaches above each centre, so a cube at height h is hit at h + 0.5, a distance
    // of 19.5 - h from the ray's start at 20.
    const Handle<Mesh> cube = world.meshes.add(make_cuboid(glm::vec3(1.0f)));
    const Handle<StandardMaterial> material = world.materials.add(StandardMaterial{});
    ecs::World& w = app.world();
    const ecs::Entity low = w.spawn(Mesh3d{cube}, MeshMaterial3d{material},
                                    Transform::from_xyz(0, 0, 0), Blocker{});
    // The nearest cube to the ray's start, at distance 9.5; it would win if the Blocker filter
    // were ignored.
    const ecs::Entity unmarked =
        w.spawn(Mesh3d{cube}, MeshMaterial3d{material}, Transform::from_xyz(0, 10, 0));
    // Marked, and at distance 11.5 nearer than the expected hit, so only its hidden state rules it
    // out.
    const ecs::Entity hidden = w.spawn(Mesh3d{cube}, MeshMaterial3d{material},
                                       Transform::from_xyz(0, 8, 0), Blocker{});
    w.insert(hidden, transform::Visibility{transform::Visibility::Mode::Hidden});
    const ecs::Entity high = w.spawn(Mesh3d{cube}, MeshMaterial3d{material},
                                     Transform::from_xyz(0, 5, 0), Blocker{});
    (void)unmarked;
    app.update();
    // The cast runs once in each update, so the checks below see the second result, taken after a
    // full update has processed the new entities.
    app.update();
    const Found& found = app.world().resource<Found>();
    ASSERT_TRUE(found.hit.has_value());
    EXPECT_EQ(found.hit->entity, high);
    EXPECT_NEAR(found.hit->distance, 14.5f, 1e-4f);
    EXPECT_NEAR(found.hit->point.y, 5.5f, 1e-4f);

    // With this cube gone the ray must pass the unmarked and hidden ones again and go on to the
    // lowest, at 19.5.
    w.despawn(high);
    app.update();
    ASSERT_TRUE(app.world().resource<Found>().hit.has_value());
    EXPECT_EQ(app.world().resource<Found>().hit->entity, low);
}

}  // namespace
}  // namespace vornhall::render
