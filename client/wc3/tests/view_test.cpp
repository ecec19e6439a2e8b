/*
 * Spawns cameras and model instances in a small ECS world, runs whole frames, and checks the
 * camera view stored in ModelInstance. A test must run a frame after each change before it reads
 * the instance, because the view is worked out by systems inside the frame. The cases cover units
 * and axes, the choice of camera, and when a hidden instance is updated.
 */
#include "client/wc3/animation/view.hpp"

#include <gtest/gtest.h>

#include "client/art/fixtures.hpp"
#include "client/wc3/tests/layer_world.hpp"

namespace vornhall::wc3 {
namespace {

using ecs::Entity;
using transform::Transform;
using transform::Visibility;

class ModelView : public ::testing::Test {
protected:
    Entity camera(glm::vec3 at, int order, bool active = true) {
        render::Camera camera;
        camera.order = order;
        camera.is_active = active;
        return world().spawn(camera, Transform::from_xyz(at.x, at.y, at.z));
    }
    ecs::World& world() { return layers.world(); }
    const ModelInstance& instance(Entity e) { return layers.instance(e); }
    Entity spawn() {
        const Entity e = layers.spawn_instance(TeamColor{}.color);
        world().insert(e, Wc3Animation{});
        return e;
    }
    void set_mode(Entity e, Visibility::Mode mode) { world().get_mut<Visibility>(e)->mode = mode; }

    testing::LayerWorld layers;
};

TEST_F(ModelView, ACameraOneMetreAboveTheModelIsSixtyFourUnitsUpItsZ) {
    const Entity e = spawn();
    camera({0.0f, 1.0f, 0.0f}, 0);
    layers.app.frame();
    const ModelInstance& seen = instance(e);
    EXPECT_NEAR(seen.view.position.x, 0.0f, 1e-4f);
    EXPECT_NEAR(seen.view.position.y, 0.0f, 1e-4f);
    // One metre is 64 model units and the world's up axis is the model's Z, while view_distance
    // stays in metres.
    EXPECT_NEAR(seen.view.position.z, 64.0f, 1e-3f);
    EXPECT_NEAR(seen.view_distance, 1.0f, 1e-6f);
    // The camera looks down the world's −Z, which is the model's +Y.
    const glm::vec3 looking = seen.view.rotation * glm::vec3(0.0f, 0.0f, -1.0f);
    EXPECT_NEAR(looking.y, 1.0f, 1e-5f);
}

TEST_F(ModelView, TheActiveCameraOfLowestOrderIsUsed) {
    const Entity e = spawn();
    camera({0.0f, 0.0f, 3.0f}, 0);
    camera({0.0f, 0.0f, 2.0f}, -1);
    // This camera has the lowest order but is inactive: counting it would give 9, and ignoring
    // order could give 3, so 2 proves both rules.
    camera({0.0f, 0.0f, 9.0f}, -5, false);
    layers.app.frame();
    EXPECT_NEAR(instance(e).view_distance, 2.0f, 1e-5f);
}

TEST_F(ModelView, WithoutACameraTheViewIsNeutral) {
    const Entity e = spawn();
    // Seeded with a stale distance, so merely skipping the update when no camera exists would
    // fail.
    world().get_mut<ModelInstance>(e)->view_distance = 50.0f;
    layers.app.frame();
    EXPECT_EQ(instance(e).view, ViewPoint{});
    EXPECT_EQ(instance(e).view_distance, 0.0f);
}

TEST_F(ModelView, AHiddenInstanceKeepsItsViewOnceItHasBeenPosedUntilShownAgain) {
    const Entity e = spawn();
    set_mode(e, Visibility::Mode::Hidden);
    const Entity eye = camera({0.0f, 0.0f, 2.0f}, 0);
    layers.app.frame();
    ASSERT_FALSE(instance(e).poses.empty());
    EXPECT_NEAR(instance(e).view_distance, 2.0f, 1e-5f) << "never posed: updated even hidden";

    world().get_mut<Transform>(eye)->translation.z = 5.0f;
    layers.app.frame();
    layers.app.frame();
    EXPECT_NEAR(instance(e).view_distance, 2.0f, 1e-5f) << "hidden keeps its old view";

    // The move to z = 5 was missed while hidden, so this one frame must notice the change and
    // catch up.
    set_mode(e, Visibility::Mode::Inherited);
    layers.app.frame();
    EXPECT_NEAR(instance(e).view_distance, 5.0f, 1e-5f) << "updated in the frame it is shown";
}

TEST_F(ModelView, AnInstanceWithoutInheritedVisibilityIsUpdatedEveryFrame) {
    const Entity e = spawn();
    const Entity eye = camera({0.0f, 0.0f, 2.0f}, 0);
    layers.app.frame();
    // With both visibility components gone there is no hidden state to read, and the instance must
    // count as shown.
    world().remove<transform::InheritedVisibility>(e);
    world().remove<Visibility>(e);
    world().get_mut<Transform>(eye)->translation.z = 4.0f;
    layers.app.frame();
    EXPECT_NEAR(instance(e).view_distance, 4.0f, 1e-5f);
}

}  // namespace
}  // namespace vornhall::wc3
