// The looks auras lay on their bearers' models: skins blended in, weapon and body glows
// asked for, each faded in and out over 0.6 s and kept in step with the newest snapshot.

#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "client/play/effects/tests/effects_fixture.hpp"
#include "client/wc3/effects/body_glow.hpp"
#include "client/wc3/effects/weapon_glow.hpp"

namespace vornhall::play::fx {
namespace {
namespace looks_test {

using namespace ecs;
using play::test::units::enemy;
using play::test::units::me;

// Fixture with two units and four auras that differ in what they lay on a model: rage a skin,
// frost a skin and a weapon glow, blaze a body glow, plain nothing. A test sets a unit's auras,
// runs frames, then reads the components off the unit's entity; a null component means the look is
// gone.
class AuraLooks : public ::testing::Test {
protected:
    void SetUp() override {
        f.add_unit(me, {0.0f, 0.0f, 0.0f});
        f.add_unit(enemy, {12.0f, 0.0f, 0.0f});
        rage = f.add_aura();
        f.visuals.auras[rage].skin = "textures/rage.blp";
        frost = f.add_aura();
        f.visuals.auras[frost].skin = "textures/frost.blp";
        f.visuals.auras[frost].weapon_glow = content::visuals::Color{0.4f, 0.8f, 1.0f};
        content::visuals::BodyGlow body;
        body.color = {1.0f, 0.3f, 0.1f};
        body.horns = content::visuals::Horns::Antlers;
        body.pattern = content::visuals::GlowPattern::Smoke;
        body.strength = 1.5f;
        body.trunk = 0.3f;
        body.textured = true;
        blaze = f.add_aura();
        f.visuals.auras[blaze].body_glow = body;
        plain = f.add_aura();
        at_fps(60);
        f.start();
    }
    // Fixes how far each frame moves the clock, so the length of a fade can be counted in frames:
    // 0.6 s is 36 frames at 60 fps and 6 at 10 fps.
    void at_fps(int fps) {
        f.app.insert_resource(TimeStep{
            std::chrono::duration_cast<Duration>(std::chrono::duration<double>(1.0 / fps))});
    }
    // Replaces the unit's whole aura list and publishes the snapshot. The order of the ids is
    // kept, and it matters: it decides which of two skins is shown.
    void auras(std::uint16_t unit, std::vector<content::AuraId> ids) {
        f.match.unit(unit).auras.clear();
        for (const content::AuraId id : ids) {
            f.match.unit(unit).auras.push_back(protocol::UnitAura{.aura = id, .source = me});
        }
        f.publish();
    }
    /// Frames until `done` holds (at most 100); how many it took.
    template <class Done>
    int frames_until(Done done) {
        int frames = 0;
        // The cap makes a fade that never finishes fail on its count instead of hanging the test.
        while (!done() && frames < 100) {
            f.frame();
            ++frames;
        }
        return frames;
    }
    const wc3::SkinBlend* skin(std::uint16_t unit) {
        return f.get<wc3::SkinBlend>(f.unit_entity(unit));
    }

    test::EffectsFixture f;
    content::AuraId rage = 0;
    content::AuraId frost = 0;
    content::AuraId blaze = 0;
    content::AuraId plain = 0;
};

TEST_F(AuraLooks, ALookFadesInAndOutOverSixTenthsOfASecond) {
    struct Case {
        int fps;
        int frames;
    };
    // Both rates use the same unit. Each pass ends with the skin gone, so the next one starts from
    // nothing again.
    for (const Case c : {Case{60, 36}, Case{10, 6}}) {
        SCOPED_TRACE(c.fps);
        at_fps(c.fps);
        // The aura without a look comes first, so a skin is found only if the search goes on past
        // it.
        auras(enemy, {plain, frost});
        f.frame();
        ASSERT_NE(skin(enemy), nullptr);
        EXPECT_NEAR(skin(enemy)->weight, 1.0f / static_cast<float>(c.frames), 1e-5f);
        // The 1 is the frame already run above. The threshold lies just under 1 because 36
        // additions of 1/36 need not sum to exactly 1 in floats.
        const int rising = 1 + frames_until([&] { return skin(enemy)->weight >= 0.9999f; });
        EXPECT_EQ(rising, c.frames);
        auras(enemy, {});
        const int falling = frames_until([&] { return skin(enemy) == nullptr; });
        // One extra frame is allowed: after the last full step a rounding remainder may still be
        // above zero, and the component goes only in the frame after.
        EXPECT_GE(falling, c.frames);
        EXPECT_LE(falling, c.frames + 1);
    }
}

TEST_F(AuraLooks, AFrameLongerThanTheFadeInsertsAtFullStrengthAndRemovesAtOnce) {
    // Raises the cap on a single frame's time, so that the 700 ms step counts in full and exceeds
    // the 0.6 s fade.
    f.app.world().resource<Time>().set_max_delta(std::chrono::seconds(1));
    f.step(std::chrono::milliseconds(700));
    auras(enemy, {blaze, frost});
    f.frame();
    const Entity unit = f.unit_entity(enemy);
    ASSERT_NE(f.get<wc3::BodyGlow>(unit), nullptr);
    EXPECT_EQ(f.get<wc3::BodyGlow>(unit)->fade, 1.0f);
    EXPECT_EQ(f.get<wc3::WeaponGlow>(unit)->fade, 1.0f);
    EXPECT_EQ(f.get<wc3::WeaponGlow>(unit)->color, glm::vec3(0.4f, 0.8f, 1.0f));
    // The body glow is the aura's record.
    const wc3::BodyGlow& glow = *f.get<wc3::BodyGlow>(unit);
    EXPECT_EQ(glow.color, glm::vec3(1.0f, 0.3f, 0.1f));
    EXPECT_EQ(glow.horns, wc3::HornKind::Antlers);
    EXPECT_EQ(glow.pattern, wc3::GlowPattern::Smoke);
    EXPECT_EQ(glow.strength, 1.5f);
    EXPECT_EQ(glow.trunk, 0.3f);
    EXPECT_TRUE(glow.textured);
    auras(enemy, {});
    f.frame();
    // Fetched anew, because the reference taken above points at a component that is now removed.
    EXPECT_EQ(f.get<wc3::BodyGlow>(unit), nullptr);
    EXPECT_EQ(f.get<wc3::WeaponGlow>(unit), nullptr);
    EXPECT_EQ(skin(enemy), nullptr);
}

TEST_F(AuraLooks, InTheFrameTheMomentIsLeftTheLooksStandAtTheNewMomentsAtOnce) {
    auras(enemy, {blaze, frost});
    f.frame();
    f.frame();
    const Entity unit = f.unit_entity(enemy);
    ASSERT_NE(f.get<wc3::BodyGlow>(unit), nullptr);
    // NOTE: the game's clock stands, as it does while a replay is paused.
    f.step(std::chrono::milliseconds(0));
    // With no time passing, the fade-out that this starts cannot advance, so whatever disappears
    // later is not the clock's doing.
    auras(enemy, {});
    f.frame();
    ASSERT_NE(f.get<wc3::BodyGlow>(unit), nullptr) << "a fade by a still clock stands";
    // Set together with a new snapshot. The enemy's half-faded looks must go and the player's must
    // stand at 1 in one frame, although the clock still adds nothing.
    f.app.insert_resource(MomentLeft{true});
    auras(me, {frost});
    f.frame();
    EXPECT_EQ(f.get<wc3::BodyGlow>(unit), nullptr);
    EXPECT_EQ(f.get<wc3::WeaponGlow>(unit), nullptr);
    EXPECT_EQ(skin(enemy), nullptr);
    ASSERT_NE(skin(me), nullptr);
    EXPECT_EQ(skin(me)->weight, 1.0f) << "the new moment's look at its full strength";
}

TEST_F(AuraLooks, TheEarlierOfTwoSkinsWinsAndTheOtherTakesOverAtTheCurrentWeight) {
    auras(enemy, {rage, frost});
    f.frames(10);
    ASSERT_NE(skin(enemy), nullptr);
    EXPECT_EQ(skin(enemy)->texture, "textures/rage.blp");
    // About 10/36 after ten frames at 60 fps. The takeover must go on from here to 11/36; a
    // restarted fade would give 1/36.
    const float weight = skin(enemy)->weight;
    auras(enemy, {frost});
    f.frame();
    EXPECT_EQ(skin(enemy)->texture, "textures/frost.blp");
    EXPECT_NEAR(skin(enemy)->weight, weight + 1.0f / 36.0f, 1e-5f);
}

TEST_F(AuraLooks, UnitsWithoutAnEntityGetNothingAndLooksStayWhenTheConnectionEnds) {
    auras(enemy, {frost});
    f.app.world().resource<UnitEntities>().units.erase(enemy);
    // Spawned and despawned to get a handle to a dead entity. Unit 77 then maps to it, so the
    // lookup meets both a missing entry and a stale one.
    const Entity gone = f.app.world().spawn();
    f.app.world().despawn(gone);
    f.app.world().resource<UnitEntities>().units[77] = gone;
    f.frames(3);
    int glowing = 0;
    for ([[maybe_unused]] const wc3::WeaponGlow& glow :
         f.app.world().query<const wc3::WeaponGlow&>()) {
        ++glowing;
    }
    EXPECT_EQ(glowing, 0);

    f.app.world().resource<UnitEntities>().units.erase(77);
    auras(me, {frost});
    f.frames(5);
    const Entity mine = f.unit_entity(me);
    // A copy, not a reference, so the comparison below can notice a change. The fade is near 5/36
    // here, and without a session it must neither rise nor fall over the next frames.
    const wc3::WeaponGlow before = *f.get<wc3::WeaponGlow>(mine);
    f.app.world().resource<online::NetState>().session.reset();
    f.frames(5);
    ASSERT_NE(f.get<wc3::WeaponGlow>(mine), nullptr);
    EXPECT_EQ(*f.get<wc3::WeaponGlow>(mine), before);
}

}  // namespace looks_test
}  // namespace
}  // namespace vornhall::play::fx
