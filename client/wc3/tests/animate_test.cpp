/*
 * Checks when model instances are posed, what the pose contains and that steady instances write
 * nothing. The fixture spawns instances into a `LayerWorld` and runs whole frames; a small system
 * ordered after the posing counts the frames in which one watched node's transform changed. Other
 * tests count component writes by type name over many frames instead. Derived fixtures swap in
 * models with less motion, down to one without bone tracks, where only a change of look can cause
 * a new pose.
 */
#include "client/wc3/animation/animate.hpp"

#include <chrono>
#include <cmath>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include "engine/app/testing.hpp"
#include "engine/app/time.hpp"

#include "client/art/fixtures.hpp"
#include "client/wc3/animation/clock.hpp"
#include "client/wc3/tests/layer_world.hpp"
#include "client/wc3/wc3_plugin.hpp"

namespace vornhall::wc3 {
namespace {

using ecs::Entity;
using transform::Transform;
using transform::Visibility;

// The table pins three bands: below 80 every frame opens whether seen or not, from 80 every second
// frame and from 120 every third, and an unseen instance at 80 or beyond gets none. The pairs
// 79.9/80 and 119.9/120 fix which side each limit belongs to.
TEST(FrameSlot, OpensByDistanceViewAndEntityIndex) {
    struct Case {
        float distance;
        bool in_view;
        int opened_of_six;
    };
    const Case cases[] = {
        {0.0f, false, 6}, {79.9f, false, 6}, {79.9f, true, 6}, {80.0f, true, 3},
        {119.9f, true, 3}, {120.0f, true, 2}, {500.0f, true, 2}, {80.0f, false, 0},
        {150.0f, false, 0},
    };
    for (const Case& c : cases) {
        for (const std::uint32_t index : {0u, 1u, 7u}) {
            int opened = 0;
            // Six consecutive frames hold whole rounds of both the two-frame and the three-frame
            // rhythm, so the count is the same whatever phase an entity index gives.
            for (std::uint32_t frame = 1000; frame < 1006; ++frame) {
                opened += is_slot_open(c.distance, c.in_view, frame, index) ? 1 : 0;
            }
            EXPECT_EQ(opened, c.opened_of_six) << c.distance << (c.in_view ? " seen" : "");
        }
    }
    // Neighbouring entities take turns.
    EXPECT_NE(is_slot_open(100.0f, true, 4, 10), is_slot_open(100.0f, true, 4, 11));
}

TEST(FadeWeight, ALengthOfZeroDividesByAThousandthOfAMillisecond) {
    Wc3Animation animation;
    animation.fade_length = 0.0f;
    // With the length floored at 0.001, the weight is 0.001 / 0.001 = 1. Without a floor the next
    // case would be 0 / 0, and the negative one shows that the weight stops at 0.
    animation.fade_left = 0.001f;
    EXPECT_EQ(fade_weight(animation), 1.0f);
    animation.fade_left = 0.0f;
    EXPECT_EQ(fade_weight(animation), 0.0f);
    animation.fade_left = -3.0f;
    EXPECT_EQ(fade_weight(animation), 0.0f);
}

/// Counts the frames in which a node entity's transform was written by the posing.
struct NodeWrites {
    Entity node;
    int count = 0;
};

void count_node_writes(ecs::Query<ecs::Ref<Transform>> transforms, ecs::ResMut<NodeWrites> seen) {
    if (auto at = transforms.get(seen.get().node); at && at->is_changed()) {
        ++seen->count;
    }
}

class Animate : public ::testing::Test {
protected:
    explicit Animate(ModelAsset model = art::animated_model()) : layers(std::move(model)) {
        layers.app.app.init_resource<NodeWrites>();
        // The two order constraints make the count run in the same frame as the posing, before
        // weapon glows are updated.
        layers.app.app.add_systems(ecs::PostUpdate, ecs::system(count_node_writes)
                                                        .after(Wc3Step::AnimateModels)
                                                        .before(Wc3Step::UpdateWeaponGlows));
    }

    ecs::World& world() { return layers.world(); }
    Entity spawn() {
        const Entity e = layers.spawn_instance(TeamColor{}.color);
        world().insert(e, Wc3Animation{});
        return e;
    }
    const ModelInstance& instance(Entity e) { return layers.instance(e); }
    Transform node(Entity e, std::size_t i) {
        return *world().get<Transform>(instance(e).nodes[i]);
    }
    /// Watches node `i` of `e` from now on.
    void watch(Entity e, std::size_t i) {
        // Replacing the whole resource also sets the count back to zero, so writes made before the
        // watch do not show up in `writes`.
        world().resource<NodeWrites>() = NodeWrites{instance(e).nodes[i], 0};
    }
    int writes() { return world().resource<NodeWrites>().count; }
    /// A camera `metres` away along z, and every layer of `e` seen (or not) by the renderer.
    void place_camera(Entity e, float metres, bool seen) {
        // Each call spawns another camera, so a test that calls this repeatedly has to despawn the
        // earlier one.
        render::Camera camera;
        world().spawn(camera, Transform::from_xyz(0.0f, 0.0f, metres));
        for (const LayerPart& part : instance(e).parts) {
            world().insert(part.entity, render::ViewVisibility{seen});
        }
    }

    testing::LayerWorld layers;
};

TEST_F(Animate, AnInstanceWhoseModelIsLoadingIsLeftAlone) {
    const Entity e = spawn();
    // An empty handle stands for a model that is not loaded. The hand-set transform on node 1 must
    // survive the frame, since any posing would replace it.
    world().get_mut<ModelInstance>(e)->model = asset::Handle<ModelAsset>{};
    Transform moved = Transform::from_xyz(1.0f, 2.0f, 3.0f);
    world().insert(instance(e).nodes[1], moved);
    layers.app.frame();
    EXPECT_TRUE(instance(e).poses.empty());
    EXPECT_EQ(node(e, 1), moved);
}

TEST_F(Animate, AFreshInstanceIsPosedOnItsFirstOpenSlotEvenHiddenAndOutOfView) {
    const Entity e = spawn();
    world().get_mut<Visibility>(e)->mode = Visibility::Mode::Hidden;
    place_camera(e, 150.0f, false);
    // Three frames cover the slowest rhythm, one frame in three, so an open slot must have come up
    // by the end.
    for (int i = 0; i < 3 && instance(e).poses.empty(); ++i) {
        layers.app.frame();
    }
    EXPECT_EQ(instance(e).poses.size(), 3u);
}

TEST_F(Animate, StepsByDistanceAndViewAndHiddenOnesOnlyWhenShownAgain) {
    struct Case {
        float metres;
        bool seen;
        int steps_of_six;
    };
    for (const Case c : {Case{79.9f, false, 6}, Case{80.0f, true, 3}, Case{120.0f, true, 2},
                         Case{80.0f, false, 0}}) {
        const Entity e = spawn();
        place_camera(e, c.metres, c.seen);
        // NOTE: the slot's sum wraps once when the frame count passes the entity index, which
        // shifts a third-frame rhythm by one frame; the counts are taken past it (the counter
        // is at least the number of frames run, and the manifest took an unknown number).
        for (std::uint32_t i = 0; i <= e.index || (i < 3 && instance(e).poses.empty()); ++i) {
            layers.app.frame();
        }
        ASSERT_FALSE(instance(e).poses.empty()) << c.metres;
        // Watching starts only after the first pose, which would otherwise add to the count.
        watch(e, 1);
        // A new moment every frame, all in the stand's first half, where no two moments give
        // the same pose (a step at the mirror moment of the previous one would write nothing).
        world().get_mut<Wc3Animation>(e)->paused = true;
        // The times run 40, 110 and so on up to 390. Pausing keeps the clock from moving them, so
        // each open slot meets a new pose and writes exactly once: three writes at 80 metres in
        // view.
        for (int i = 0; i < 6; ++i) {
            world().get_mut<Wc3Animation>(e)->time = 40.0f + 70.0f * static_cast<float>(i);
            layers.app.frame(0.1);
        }
        EXPECT_EQ(writes(), c.steps_of_six) << c.metres << (c.seen ? " seen" : "");
        world().despawn(e);
        for (auto [camera_entity, camera] : world().query<Entity, const render::Camera&>()) {
            world().despawn(camera_entity);
            // `place_camera` added one camera this round, so one despawn is enough, and leaving at
            // once avoids walking on through a query whose world has just changed.
            break;
        }
    }

    const Entity e = spawn();
    layers.app.frame();
    world().get_mut<Visibility>(e)->mode = Visibility::Mode::Hidden;
    // One hidden frame passes before the watch starts, so a write from the frame of the switch is
    // not counted.
    layers.app.frame(0.1);
    watch(e, 1);
    for (int i = 0; i < 4; ++i) {
        layers.app.frame(0.1);
    }
    EXPECT_EQ(writes(), 0) << "a hidden instance is not stepped";
    world().get_mut<Visibility>(e)->mode = Visibility::Mode::Visible;
    layers.app.frame(0.1);
    EXPECT_EQ(writes(), 1) << "stepped in the frame it is shown";
}

TEST_F(Animate, AStillPoseWritesNoTransformAfterTheFirstStep) {
    world().resource<ecs::TimeStep>().fixed = std::chrono::milliseconds(16);
    const Entity e = spawn();
    world().get_mut<Wc3Animation>(e)->paused = true;
    world().get_mut<Wc3Animation>(e)->time = 250.0f;
    // Two frames let the first pose and the writes that follow from it pass before counting
    // starts.
    layers.app.frame();
    layers.app.frame();
    const ecs::FrameWrites still = ecs::count_frame_writes(layers.app.app, 60);
    EXPECT_EQ(still.by_type.count("Transform"), 0u) << still.describe();
    EXPECT_EQ(still.by_type.count("RenderWorld"), 0u) << still.describe();
    EXPECT_EQ(still.by_type.count("MeshMaterial3d"), 0u) << still.describe();
}

TEST_F(Animate, TheOverlayReachesOnlyUpperBodyNodes) {
    const Entity e = spawn();
    // One flag per node: node 0 is below the upper body, nodes 1 and 2 belong to it.
    world().get_mut<ModelInstance>(e)->upper_body = {0, 1, 1};
    Wc3Animation& animation = *world().get_mut<Wc3Animation>(e);
    animation.paused = true;
    // Walk's middle turns Bone_Mid by 40°; Stand at 0 has every bone at rest.
    animation.overlay = Overlay{3, 500.0f, 1.0f, 1.0f, OverlayMode::Loop};
    layers.app.frame();
    // Exact equality is meant: the overlay must not touch node 0 at all, while node 1 takes the
    // full 40° because the base pose adds no turn of its own.
    EXPECT_EQ(node(e, 0).rotation, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    const float angle = glm::degrees(glm::angle(node(e, 1).rotation));
    EXPECT_NEAR(angle, 40.0f, 0.01f);
}

TEST_F(Animate, BendAndTwistTurnTheTopUpperNodeAndATwistOfZeroChangesNothing) {
    const Entity plain = spawn();
    const Entity zero = spawn();
    const Entity turned = spawn();
    // All three are paused at the same moment, so any difference between their poses comes from
    // the twist alone.
    for (const Entity e : {plain, zero, turned}) {
        world().get_mut<ModelInstance>(e)->upper_body = {0, 1, 1};
        world().get_mut<Wc3Animation>(e)->paused = true;
        world().get_mut<Wc3Animation>(e)->time = 500.0f;
    }
    world().insert(zero, Twist{0.0f});
    world().insert(turned, Twist{0.5f});
    layers.app.frame();
    // Compared without tolerance, so a twist of zero has to give the very same matrices as having
    // no twist.
    EXPECT_EQ(instance(zero).poses, instance(plain).poses);
    EXPECT_EQ(node(zero, 1), node(plain, 1));
    EXPECT_EQ(instance(turned).poses[0], instance(plain).poses[0]) << "below the upper body";
    // The top node turns about the model's up axis through its posed pivot, which stays.
    const glm::vec3 pivot(0.0f, 0.0f, 32.0f);
    const glm::mat4& before = instance(plain).poses[1];
    const glm::mat4& after = instance(turned).poses[1];
    EXPECT_LT(glm::length(glm::vec3(after * glm::vec4(pivot, 1.0f)) -
                          glm::vec3(before * glm::vec4(pivot, 1.0f))),
              1e-4f);
    // The first column is where the matrix sends the x axis; `atan2` of its y and x is the heading
    // about z, and the difference between the two headings is the added turn in radians.
    const glm::vec3 forward_before = glm::vec3(before[0]);
    const glm::vec3 forward_after = glm::vec3(after[0]);
    const float turn = std::atan2(forward_after.y, forward_after.x) -
                       std::atan2(forward_before.y, forward_before.x);
    EXPECT_NEAR(turn, 0.5f, 1e-4f);

    // The twist goes first, so that only the bend acts on the pose checked below.
    world().remove<Twist>(turned);
    world().insert(turned, Bend{0.0f, 1.0f});
    layers.app.frame();
    // The rest pose has no rotation, so an angle near zero on each node means that the animation
    // at time 500 no longer shows.
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_LT(glm::angle(node(turned, i).rotation), 1e-3f)
            << "a full rest weight gives the rest pose, node " << i;
    }
}

/// The skinned fixture: its only animation is the bones' rotation over Stand.
class AnimateStill : public Animate {
protected:
    AnimateStill() : Animate(art::skinned_model()) {}
};

TEST_F(AnimateStill, SixtySteadyFramesWriteNoTransformAndNoMaterial) {
    world().resource<ecs::TimeStep>().fixed = std::chrono::milliseconds(16);
    const Entity e = spawn();
    world().get_mut<Wc3Animation>(e)->paused = true;
    world().get_mut<Wc3Animation>(e)->time = 250.0f;
    // A tint gives the layers a look that differs from the default, so the test also covers that
    // an unchanged tint is not written to the materials again.
    world().insert(e, Tint{glm::vec3(0.5f, 1.0f, 1.0f)});
    layers.app.frame();
    layers.app.frame();
    // Material changes happen inside the assets, where component write counts do not show them, so
    // each layer's revision is compared before and after.
    std::vector<std::uint64_t> revisions;
    for (const LayerPart& part : instance(e).parts) {
        revisions.push_back(layers.render().materials.revision(part.material));
    }
    const ecs::FrameWrites still = ecs::count_frame_writes(layers.app.app, 60);
    for (const std::string_view type :
         {"Transform", "RenderWorld", "MeshMaterial3d", "Visibility", "PosedWith"}) {
        EXPECT_EQ(still.by_type.count(type), 0u) << type << " in " << still.describe();
    }
    for (std::size_t i = 0; i < revisions.size(); ++i) {
        EXPECT_EQ(layers.render().materials.revision(instance(e).parts[i].material),
                  revisions[i])
            << "layer " << i;
    }
}

/// The skinned fixture without its bone tracks: nothing of it moves.
ModelAsset still_model() {
    ModelAsset model = art::skinned_model();
    for (Node& node : model.nodes) {
        // The fixture's only animation is this rotation, so clearing it leaves time without any
        // effect on the pose.
        node.rotation.reset();
    }
    return model;
}

class AnimateStatic : public Animate {
protected:
    AnimateStatic() : Animate(still_model()) {}
    // Runs `frames` frames itself, so each call moves the world on. A type that was never written
    // has no entry, which counts as 0.
    int posed_writes(int frames) {
        const ecs::FrameWrites writes = ecs::count_frame_writes(layers.app.app, frames);
        const auto found = writes.by_type.find("PosedWith");
        return found == writes.by_type.end() ? 0 : static_cast<int>(found->second);
    }
};

TEST_F(AnimateStatic, IsPosedAgainOnlyWhenALookComponentComesChangesOrGoes) {
    const Entity e = spawn();
    layers.app.frame();
    ASSERT_FALSE(instance(e).poses.empty());
    ASSERT_NE(world().get<PosedWith>(e), nullptr);
    // With no look components on the entity, the record of the last posing equals a default one.
    EXPECT_EQ(*world().get<PosedWith>(e), PosedWith{});
    EXPECT_EQ(posed_writes(5), 0) << "an unchanged look is not posed again";

    world().insert(e, Tint{glm::vec3(1.0f, 0.0f, 0.0f)});
    EXPECT_EQ(posed_writes(1), 1);
    EXPECT_EQ(world().get<PosedWith>(e)->tint, glm::vec3(1.0f, 0.0f, 0.0f));
    // Here the component changes in place, where the step above inserted it and a later one
    // removes it; each way must lead to exactly one new posing.
    world().get_mut<Tint>(e)->color = glm::vec3(0.0f, 1.0f, 0.0f);
    EXPECT_EQ(posed_writes(1), 1);
    EXPECT_EQ(world().get<PosedWith>(e)->tint, glm::vec3(0.0f, 1.0f, 0.0f));
    // Two look components arriving together still cost a single posing.
    world().insert(e, SkinBlend{"fixtures/skinned.png", 0.5f}, Twist{0.25f});
    EXPECT_EQ(posed_writes(1), 1);
    EXPECT_EQ(world().get<PosedWith>(e)->skin_blend, (SkinBlend{"fixtures/skinned.png", 0.5f}));
    EXPECT_EQ(world().get<PosedWith>(e)->twist, 0.25f);
    world().remove<Tint>(e);
    EXPECT_EQ(posed_writes(1), 1);
    // The removed tint must leave the record too; a stale colour there would no longer match the
    // entity's look.
    EXPECT_EQ(world().get<PosedWith>(e)->tint, std::nullopt);
    EXPECT_EQ(posed_writes(5), 0);

    // A hidden instance is not posed for a new look until it is shown.
    world().get_mut<Visibility>(e)->mode = Visibility::Mode::Hidden;
    layers.app.frame();
    world().insert(e, Opacity{0.5f});
    // The new opacity waits through three hidden frames without a posing, then the first shown
    // frame catches up with one write.
    EXPECT_EQ(posed_writes(3), 0);
    world().get_mut<Visibility>(e)->mode = Visibility::Mode::Inherited;
    EXPECT_EQ(posed_writes(1), 1);
    EXPECT_EQ(world().get<PosedWith>(e)->opacity, 0.5f);
}

}  // namespace
}  // namespace vornhall::wc3
