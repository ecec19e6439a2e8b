/*
 * Calls the two showcase spawn functions directly, without the viewer's plugin, and compares the
 * components they give an entity. Each test queues one spawn through Commands, applies the queue
 * to the world and then finds the new entity by its Showcase mark. No frame runs between the spawn
 * and the checks, so the values seen are those the functions wrote, before a system can advance an
 * orbit or a replay timer.
 */
#include "client/viewer/showcase.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"
#include "engine/ecs/command_queue.hpp"

#include "client/art/fixtures.hpp"
#include "client/wc3/model/attach.hpp"
#include "client/wc3/model/records.hpp"
#include "client/wc3/tests/model_app.hpp"

namespace vornhall::viewer {
namespace {
namespace showcase_test {

using namespace vornhall::ecs;
using wc3::testing::ModelApp;

/// The model app serving the minimal pack, and a way to apply queued spawns at once.
class ShowcaseSpawns : public ::testing::Test {
protected:
    void SetUp() override {
        model.add_plugin();
        model.serve(art::minimal_pack());
        // A fatal failure in SetUp makes the test framework skip the test body, so no test runs on
        // an unsettled manifest.
        ASSERT_TRUE(model.settle_manifest());
    }
    /// The one entity marked `Showcase`.
    [[nodiscard]] Entity the_shown() {
        std::vector<Entity> shown;
        for (auto [e, mark] : model.world().query<Entity, const Showcase&>()) {
            shown.push_back(e);
        }
        // A fatal assertion cannot be used in a function that returns a value. The count is
        // therefore only expected, and a null entity is returned when nothing was found.
        EXPECT_EQ(shown.size(), 1u);
        return shown.empty() ? Entity::null() : shown.front();
    }

    ModelApp model;
};

TEST_F(ShowcaseSpawns, TheModelSpawnIsCompleteAndRepeats) {
    World& world = model.world();
    CommandQueue queue;
    Commands cmds(world, queue);
    spawn_wc3_model(cmds, "units/critters/sheep/sheep.mdx", "Birth");
    queue.apply(world);
    const Entity e = the_shown();
    ASSERT_TRUE(world.has<wc3::Wc3Model>(e));
    EXPECT_EQ(*world.get<wc3::Wc3Model>(e),
              (wc3::Wc3Model{"units/critters/sheep/sheep.mdx", 1.0f, 1.0f}));
    EXPECT_EQ(world.get<wc3::PlaySequence>(e)->name, "Birth");
    // The expected state is a default animation with only repeat switched on, so a spawn that
    // altered another compared field would fail too.
    wc3::Wc3Animation repeating;
    repeating.repeat = true;
    EXPECT_EQ(*world.get<wc3::Wc3Animation>(e), repeating);
    EXPECT_EQ(*world.get<Orbit>(e), (Orbit{3.0f, 1.2f, 1.6f, 0.0f}));
    EXPECT_EQ(*world.get<transform::Transform>(e), transform::Transform{});
    EXPECT_EQ(world.get<transform::Visibility>(e)->mode, transform::Visibility::Mode::Inherited);
    EXPECT_EQ(*world.get<wc3::TeamColor>(e), wc3::TeamColor{});
}

TEST_F(ShowcaseSpawns, TheAttachedSpawnIsCompleteAndPlaysItsSequence) {
    World& world = model.world();
    // The target is spawned straight into the world, not queued, so its handle already names a
    // living entity when the attachment is recorded.
    const Entity target = world.spawn(transform::Transform{});
    CommandQueue queue;
    Commands cmds(world, queue);
    spawn_attached_wc3_model(cmds, "abilities/mark.mdx", target, "overhead", "Stand", 4.0f);
    queue.apply(world);
    const Entity e = the_shown();
    ASSERT_TRUE(world.has<wc3::Wc3Model>(e));
    EXPECT_EQ(*world.get<wc3::Wc3Model>(e), (wc3::Wc3Model{"abilities/mark.mdx", 1.0f, 1.0f}));
    EXPECT_EQ(*world.get<wc3::AttachedTo>(e), (wc3::AttachedTo{"overhead", target, 1.0f, 0.0f}));
    EXPECT_EQ(world.get<wc3::PlaySequence>(e)->name, "Stand");
    // The last argument of the spawn call, 4, becomes the replay period.
    EXPECT_EQ(*world.get<Replay>(e), (Replay{4.0f, 0.0f}));
    EXPECT_TRUE(world.has<wc3::Wc3Animation>(e));
}

}  // namespace showcase_test
}  // namespace
}  // namespace vornhall::viewer
