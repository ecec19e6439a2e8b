// The scene plugin's own parts: retiring a unit's outgoing model, acts, and the blows of one
// frame.

#include "client/play/scene/scene.hpp"

#include <gtest/gtest.h>

#include "client/play/scene/tests/scene_fixture.hpp"
#include "client/wc3/model/records.hpp"
#include "client/wc3/model/spawn.hpp"

namespace vornhall::play {
namespace {
namespace scene_test {

using namespace test;
using ecs::Entity;

class SceneParts : public ::testing::Test {
protected:
    SceneParts() {
        s.hero(1, 0, scene_classes::warrior).hero(2, 1, scene_classes::mage);
        s.sync();
        s.go(AppState::Match);
    }
    /// A stand-in old model under `unit`'s entity, named by its `Outgoing`.
    Entity give_outgoing(std::uint16_t unit) {
        const Entity old = s.world().spawn(ecs::Name{"old model"});
        s.world().insert(s.entity(unit), Outgoing{old});
        return old;
    }
    SceneApp s;
};

TEST_F(SceneParts, AShownOrFailedModelRetiresTheOutgoingOne) {
    // Without `Outgoing` an instance changes nothing.
    const Entity hero = s.entity(1);
    s.world().insert(hero, wc3::ModelInstance{});
    s.frame();
    EXPECT_TRUE(s.world().is_alive(hero));
    EXPECT_FALSE(s.world().has<Outgoing>(hero));

    // The new instance retires the old model.
    const Entity old = give_outgoing(1);
    s.world().insert(hero, wc3::ModelInstance{});
    s.world().flush();
    EXPECT_FALSE(s.world().is_alive(old));
    EXPECT_FALSE(s.world().has<Outgoing>(hero));

    // A failed model still retires it.
    const Entity mage = s.entity(2);
    const Entity old_mage = give_outgoing(2);
    s.world().insert(mage, wc3::FailedModel{});
    s.world().flush();
    EXPECT_FALSE(s.world().is_alive(old_mage));
    EXPECT_FALSE(s.world().has<Outgoing>(mage));

    // An outgoing model already gone leaves only `Outgoing` to remove.
    const Entity gone = give_outgoing(1);
    s.world().despawn(gone);
    s.world().insert(hero, wc3::ModelInstance{});
    s.world().flush();
    EXPECT_FALSE(s.world().has<Outgoing>(hero));
    EXPECT_TRUE(s.world().is_alive(hero));
}

TEST_F(SceneParts, AnActStartsAClipOnItsUnitAndAnUnknownUnitIsIgnored) {
    s.world().write_message(Act{9, 0});
    s.world().write_message(Act{2, 1});
    s.frame();
    const ZizorUnit& mage = s.get<ZizorUnit>(2);
    ASSERT_TRUE(mage.clip.has_value());
    EXPECT_EQ(mage.clip->kind, AnimKind::Spell);
    EXPECT_EQ(mage.clip->start, s.now());
    EXPECT_EQ(mage.clip->end - mage.clip->start, std::chrono::milliseconds(800));
    EXPECT_FALSE(mage.clip->sequence_name.has_value());
    EXPECT_FALSE(mage.clip->blow_lead.has_value());
    EXPECT_FALSE(s.get<ZizorUnit>(1).clip.has_value());
    // The message for the unknown unit is not kept for later.
    s.hero(9, 1, scene_classes::warrior);
    s.live().match.roster = s.roster;
    s.frame();
    ASSERT_TRUE(s.world().is_alive(s.entity(9)));
    EXPECT_FALSE(s.get<ZizorUnit>(9).clip.has_value());
}

TEST_F(SceneParts, BlowsHoldOnlyTheCurrentFramesBlows) {
    s.world().resource<Blows>().at[1] = s.now();
    s.frame();
    EXPECT_TRUE(s.world().resource<Blows>().at.empty());
}

}  // namespace scene_test
}  // namespace
}  // namespace vornhall::play
