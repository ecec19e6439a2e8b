// The effects plugin: the chain's order, a missile's first frame, and leaving the world with
// effects in every book-keeping map.

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"

#include "client/play/effects/tests/effects_fixture.hpp"

namespace vornhall::play::fx {
namespace {
namespace effects_test {

using namespace ecs;
using play::test::units::enemy;
using play::test::units::me;
namespace event = protocol::event;

// The expected names are matched as suffixes, so a qualified name in the schedule still counts.
// Systems outside the list are skipped, which means only the relative order of these six is
// checked and others may run in between. A listed system that is absent or runs twice also fails,
// since the collected list is compared whole.
TEST(EffectsPlugin, RunsItsChainInOrderInsidePresent) {
    test::EffectsFixture f;
    const std::vector<std::string> wanted = {"play_match_events", "keep_aura_effects",
                                             "keep_stand_ins",    "fly_missiles",
                                             "follow_stand_ins",  "age_effects"};
    std::vector<std::string> order;
    for (const std::string& name : f.app.schedule_order(Update)) {
        for (const std::string& system : wanted) {
            if (name.ends_with(system)) {
                order.push_back(system);
            }
        }
    }
    EXPECT_EQ(order, wanted);
}

class EffectsWorld : public ::testing::Test {
protected:
    void SetUp() override {
        f.add_unit(me, {0.0f, 0.0f, 0.0f});
        f.add_unit(enemy, {12.0f, 0.0f, 0.0f});
        frost = f.add_spell(f.spell("frost", content::School::Frost, 30.0f));
        f.looks(frost).casting = {f.effect("glow.mdx")};
        f.looks(frost).missile = f.missile("bolt.mdx");
        f.looks(frost).strike = test::beam("beam.dds");
        plain = f.add_spell(f.spell("plain", content::School::Frost));
        f.looks(plain).strike = test::beam("beam.dds");
        shield = f.add_aura();
        content::visuals::AuraVisuals shielded;
        shielded.lasting = {f.effect("ring.mdx")};
        f.visuals.auras[shield] = shielded;
        sheep = f.add_aura(std::string("sheep.mdx"));
        bare = f.add_aura();
        f.start();
    }
    test::EffectsFixture f;
    content::SpellId frost = 0;
    content::SpellId plain = 0;
    content::AuraId shield = 0;
    content::AuraId sheep = 0;
    content::AuraId bare = 0;
};

// The events are played before missiles fly and effects age within the same update, so the new
// missile has already moved 0.1 s * 30 m/s = 3 m when the frame ends. If flying ran first, it
// would still stand at 0 m.
TEST_F(EffectsWorld, AMissileIsFlownAndAgedInTheFrameItIsLaunched) {
    f.send({event::Event8{1, me, enemy, frost, std::nullopt, false}});
    f.frame();
    const Entity missile = f.first("bolt.mdx");
    ASSERT_TRUE(f.has<Missile>(missile));
    EXPECT_NEAR(f.get<Missile>(missile)->travelled, 3.0f, 1e-4f) << "one 0.1 s step at 30 m/s";
    EXPECT_GT(f.life(missile).age, 0.0f);
}

TEST_F(EffectsWorld, LeavingTheWorldTakesEveryEffectAndEntryWithIt) {
    f.match.unit(enemy).auras = {protocol::UnitAura{.aura = shield, .source = me},
                                 protocol::UnitAura{.aura = sheep, .source = me}};
    f.publish();
    // The frost launch fills the missiles map. The plain launch has no projectile speed but has a
    // strike, so it waits in the pending impacts for its hit instead.
    f.send({event::CastStart{me, frost, enemy, 30},
            event::Event8{1, me, enemy, frost, std::nullopt, false},
            event::Event8{2, me, enemy, plain, std::nullopt, false}});
    f.frame();
    const Effects& before = f.effects();
    ASSERT_EQ(before.casting.size(), 1u);
    ASSERT_EQ(before.aura_effects.size(), 2u);
    ASSERT_EQ(before.missiles.size(), 1u);
    ASSERT_EQ(before.pending_impacts.size(), 1u);
    ASSERT_EQ(before.stand_ins.size(), 1u);
    // The entities are collected while they live, since the missile's light can only be reached
    // through its Missile component.
    const std::vector<Entity> shown = {f.first("glow.mdx"), f.first("bolt.mdx"),
                                       f.first("ring.mdx"), f.first("sheep.mdx"),
                                       f.get<Missile>(f.first("bolt.mdx"))->light};

    f.app.world().resource<NextState<AppState>>().set(AppState::Lobby);
    f.frame();
    for (const Entity e : shown) {
        EXPECT_FALSE(f.alive(e));
    }
    const Effects& after = f.effects();
    EXPECT_TRUE(after.casting.empty());
    EXPECT_TRUE(after.aura_effects.empty());
    EXPECT_TRUE(after.missiles.empty());
    EXPECT_TRUE(after.pending_impacts.empty());
    EXPECT_TRUE(after.stand_ins.empty());

    // The aura is cleared before coming back, so the second visit starts with nothing but the cast
    // sent below.
    f.match.unit(enemy).auras.clear();
    f.publish();
    f.show(me, {0.0f, 0.0f, 0.0f});
    f.show(enemy, {12.0f, 0.0f, 0.0f});
    f.app.world().resource<NextState<AppState>>().set(AppState::Match);
    f.frame();
    f.send({event::CastStart{me, frost, enemy, 30}});
    f.frame();
    // A casting list left over from the first visit would make this 2, as the map is keyed by unit
    // id.
    EXPECT_EQ(f.effects().casting.at(me).size(), 1u) << "a reused unit id has no old casting list";
    EXPECT_EQ(f.showing("glow.mdx").size(), 1u);
}

// The bare aura keeps a book-keeping entry without an entity, and the hit names a projectile that
// was never launched. Two frames take both in before counting starts, so the three idle frames
// measure only the resting state.
TEST_F(EffectsWorld, AFrameWithoutEventsOrChangesWritesNothing) {
    f.match.unit(enemy).auras = {protocol::UnitAura{.aura = bare, .source = me}};
    f.publish();
    f.send({event::Event9{99, enemy}});
    f.frames(2);
    ASSERT_EQ(f.effects().aura_effects.size(), 1u) << "an aura without looks is recorded";
    const FrameWrites writes = count_idle_writes(f.app, 3);
    EXPECT_EQ(writes.total, 0u) << writes.describe();
}

TEST_F(EffectsWorld, EndEffectOnAHeldEffectEndsItAtTheNextAging) {
    f.model("glow.mdx", test::effect_model(100, 1000, 500));
    f.send({event::CastStart{me, frost, enemy, 30}});
    // Ten frames of 0.1 s are well past the 0.1 s birth, so the held glow is looping its stand
    // when the request comes.
    f.frames(10);
    const Entity held = f.first("glow.mdx");
    ASSERT_EQ(f.life(held).phase, 1);
    f.app.world().insert(held, EndEffect{});
    f.frame();
    EXPECT_TRUE(f.life(held).ending);
    EXPECT_EQ(f.life(held).phase, 2);
}

}  // namespace effects_test
}  // namespace
}  // namespace vornhall::play::fx
