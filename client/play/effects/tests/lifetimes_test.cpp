// Effect lives: birth, stand and death played and the effect despawned, the age limits,
// ending on request, the effects whose model never comes, and the aura effects kept in step
// with the snapshot.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client/play/effects/tests/effects_fixture.hpp"
#include "client/wc3/sound/sound.hpp"

namespace vornhall::play::fx {
namespace {
namespace lifetimes_test {

using namespace ecs;
using play::test::units::enemy;
using play::test::units::me;
namespace event = protocol::event;

constexpr std::string_view puff = "puff.mdx";
using test::glow;
constexpr std::string_view long_stand = "long.mdx";
constexpr std::string_view missing = "missing.mdx";
constexpr std::string_view ring = "ring.mdx";
constexpr std::string_view shine = "shine.mdx";
constexpr std::string_view fade = "fade.mdx";

// Models with known birth, stand and death lengths in milliseconds, so the tests can predict when
// each phase starts and when the effect is gone. Launch effects serve as the ones that play out
// once, casting effects as the held ones, and the shield aura has a different model for each of
// its three moments so they can be told apart.
class EffectLives : public ::testing::Test {
protected:
    void SetUp() override {
        f.add_unit(me, {0.0f, 0.0f, 0.0f});
        f.add_unit(enemy, {12.0f, 0.0f, 0.0f});
        f.model(std::string(puff), test::effect_model(2000, 1000, 500));
        f.model(std::string(glow), test::effect_model(400, 1000, 500));
        f.model(std::string(long_stand), test::effect_model(0, 10000, 500));
        for (const std::string_view path : {ring, shine, fade}) {
            f.model(std::string(path), test::effect_model(200, 1000, 200));
        }
        burst = f.add_spell(f.spell("burst"));
        content::visuals::Effect quick = f.effect(std::string(puff));
        // Speeds up the birth alone: the 2 s birth takes 1 s, while the stand and death keep their
        // own lengths.
        quick.birth_speed = 2.0f;
        f.looks(burst).launch = {quick};
        slow = f.add_spell(f.spell("slow"));
        // Two effects that would outlast the age limit, one through a 10 s stand and one because
        // its model is never registered and so never arrives.
        f.looks(slow).launch = {f.effect(std::string(long_stand)), f.effect(std::string(missing))};
        channel = f.add_spell(f.spell("channel"));
        f.looks(channel).casting = {f.effect(std::string(glow))};

        shield = f.add_aura();
        content::visuals::AuraVisuals shielded;
        shielded.applied = {f.effect(std::string(shine))};
        shielded.lasting = {f.effect(std::string(ring))};
        shielded.removed = {f.effect(std::string(fade))};
        f.visuals.auras[shield] = shielded;
        // A finer step than the 0.1 s the other effect tests rely on. The tolerance of 0.11 s used
        // below is about two of these frames.
        f.step(std::chrono::milliseconds(50));
        f.start();
    }
    /// Runs frames of 50 ms until `entity` is gone; the seconds it took (at most `limit`).
    float seconds_until_gone(Entity entity, float limit = 10.0f) {
        float seconds = 0.0f;
        // The limit keeps a test from hanging when an effect never goes; the returned time then
        // misses the expected one and the test fails.
        while (f.alive(entity) && seconds < limit) {
            f.frame();
            seconds += 0.05f;
        }
        return seconds;
    }
    // The aura is added beside those already there and the snapshot published again. Effects
    // appear only with the next frame, when the snapshot is compared with the recorded auras.
    void give_aura(std::uint16_t unit, content::AuraId aura, std::uint16_t source) {
        f.match.unit(unit).auras.push_back(protocol::UnitAura{.aura = aura, .source = source});
        f.publish();
    }
    void clear_auras(std::uint16_t unit) {
        f.match.unit(unit).auras.clear();
        f.publish();
    }

    test::EffectsFixture f;
    content::SpellId burst = 0;
    content::SpellId slow = 0;
    content::SpellId channel = 0;
    content::AuraId shield = 0;
};

TEST_F(EffectLives, AnUnheldEffectPlaysItsBirthAtItsSpeedThenStandAndDeath) {
    f.send({event::CasterEvent<2>{me, burst, std::nullopt}});
    f.frame();
    const Entity effect = f.first(puff);
    // The second frame lets the model arrive and the birth start, so the animation can be read.
    f.frame();
    EXPECT_EQ(f.life(effect).phase, 0);
    EXPECT_EQ(f.get<wc3::Wc3Animation>(effect)->rate, 2.0f) << "the birth plays at its speed";
    std::vector<std::pair<int, float>> phases;
    float seconds = 0.05f;
    while (f.alive(effect) && seconds < 5.0f) {
        const int phase = f.life(effect).phase;
        // Notes the time at which each phase is first seen, giving about 0.05 s for the birth, 1 s
        // for the stand and 2 s for the death.
        if (phases.empty() || phases.back().first != phase) {
            phases.emplace_back(phase, seconds);
        }
        f.frame();
        seconds += 0.05f;
    }
    ASSERT_EQ(phases.size(), 3u);
    EXPECT_NEAR(phases[1].second, 1.0f, 0.11f) << "a 2 s birth at speed 2 takes 1 s";
    EXPECT_NEAR(phases[2].second, 2.0f, 0.11f) << "then a 1 s stand";
    EXPECT_NEAR(seconds, 2.5f, 0.16f) << "and a 0.5 s death";
}

TEST_F(EffectLives, AHeldGlowLoopsUntilItEndsThenGoesAtItsDeathsEnd) {
    f.send({event::CastStart{me, channel, std::nullopt, 0}});
    f.frame();
    const Entity held = f.first(glow);
    // Sixty frames are 3 s, well past the 0.4 s birth and one 1 s stand, so a stand that did not
    // loop would have ended by now.
    f.frames(60);
    ASSERT_TRUE(f.alive(held));
    EXPECT_EQ(f.life(held).phase, 1);
    EXPECT_TRUE(f.get<wc3::Wc3Animation>(held)->repeat) << "a held stand loops";
    f.send({event::CasterEvent<2>{me, channel, std::nullopt}});
    f.frame();
    EXPECT_EQ(f.life(held).phase, 2);
    EXPECT_NEAR(seconds_until_gone(held), 0.5f, 0.11f);
}

// Without the limit the long stand would take 10.5 s with its death, and the effect without a
// model would wait for ever. The loop runs to 10 s so that a late end is still seen and reported
// as wrong.
TEST_F(EffectLives, AnUnheldEffectGoesAtSixSecondsWhateverItsSequencesOrItsModel) {
    f.send({event::CasterEvent<2>{me, slow, std::nullopt}});
    f.frame();
    struct Watched {
        std::string what;
        Entity effect;
        float gone_at = 0.0f;
    };
    std::vector<Watched> watched = {{"a 10 s stand", f.first(long_stand)},
                                    {"a model that never comes", f.first(missing)}};
    for (float seconds = 0.05f; seconds < 10.0f; seconds += 0.05f) {
        for (Watched& w : watched) {
            // A gone_at of 0 means not gone yet, so only the first frame without the effect is
            // recorded.
            if (w.gone_at == 0.0f && !f.alive(w.effect)) {
                w.gone_at = seconds;
            }
        }
        f.frame();
    }
    for (const Watched& w : watched) {
        EXPECT_NEAR(w.gone_at, 6.0f, 0.11f) << w.what;
    }
}

TEST_F(EffectLives, AHeldEffectEndedWhileItsModelIsAwayGoesThreeSecondsLater) {
    f.looks(channel).casting = {f.effect(std::string(missing))};
    // The fixture's visuals are a copy, so a change after the start must be handed to the running
    // app.
    f.app.world().resource<content::visuals::Visuals>() = f.visuals;
    f.send({event::CastStart{me, channel, std::nullopt, 0}});
    f.frame();
    const Entity held = f.first(missing);
    // Ten seconds, beyond the six second limit, which shows that the limit does not apply while an
    // effect is held.
    f.frames(200);
    ASSERT_TRUE(f.alive(held)) << "held, it waits for its model";
    // Once ended, it has no death sequence to play without a model, so a shorter limit of its own
    // removes it.
    f.send({event::Interrupted{me, channel, {}}});
    EXPECT_NEAR(seconds_until_gone(held), 3.0f, 0.11f);
}

// A model known to have failed is not waited for: its effect goes in the frame after it was
// spawned instead of at six seconds.
TEST_F(EffectLives, AnEffectWhoseModelFailedIsDespawned) {
    f.failing.insert(std::string(missing));
    f.send({event::CasterEvent<2>{me, slow, std::nullopt}});
    f.frame();
    const std::vector<Entity> shown = f.showing(missing);
    ASSERT_EQ(shown.size(), 1u);
    f.frame();
    EXPECT_FALSE(f.alive(shown.front()));
}

// After two frames of 50 ms the 0.4 s birth is still running, so the jump from phase 0 to 2 skips
// both its rest and the stand.
TEST_F(EffectLives, EndEffectCutsTheBirthShort) {
    f.send({event::CastStart{me, channel, std::nullopt, 0}});
    f.frame();
    const Entity held = f.first(glow);
    f.frame();
    ASSERT_EQ(f.life(held).phase, 0);
    f.app.world().insert(held, EndEffect{});
    f.frame();
    EXPECT_TRUE(f.life(held).ending);
    EXPECT_EQ(f.life(held).phase, 2) << "its death starts at once";
}

// Three effects meet in one frame: one ending, one held and one spawned by the new moment's
// events. Only the ending one may go, even though the clock stands and its death cannot run out by
// itself.
TEST_F(EffectLives, InTheFrameTheMomentIsLeftWhatWouldPlayOutGoesAtOnce) {
    f.send({event::CastStart{me, channel, std::nullopt, 0}});
    f.send({event::CasterEvent<2>{me, burst, std::nullopt}});
    f.frame();
    const Entity held = f.first(glow);
    const Entity ending = f.first(puff);
    f.frame();
    f.app.world().insert(ending, EndEffect{});
    // NOTE: the game's clock stands, as it does while a replay is paused.
    f.step(std::chrono::milliseconds(0));
    f.frame();
    ASSERT_TRUE(f.alive(ending)) << "its death stands with the clock";
    f.send({event::CastStart{enemy, channel, std::nullopt, 0}});
    f.app.insert_resource(MomentLeft{true});
    f.frame();
    EXPECT_FALSE(f.alive(ending)) << "ending";
    EXPECT_TRUE(f.alive(held)) << "held and not ended: its own system ends it or not";
    const std::vector<Entity> new_moment = f.showing(glow);
    EXPECT_EQ(new_moment.size(), 2u) << "the new moment's glow, spawned in that frame, stays";
    // With the mark taken back, the next frame must leave both glows alone.
    f.app.insert_resource(MomentLeft{false});
    f.frame();
    EXPECT_EQ(f.showing(glow).size(), 2u);
}

TEST_F(EffectLives, NamedSequencesPlayInPlaceOfTheCycle) {
    struct Case {
        std::string what;
        std::optional<std::string> sequence;
        bool held;
        bool shown;
    };
    wc3::ModelAsset named = test::effect_model(200, 1000, 200);
    // Appended after the model's birth, stand and death, which makes it index 3, with a length of
    // 5300 - 5000 = 300 ms.
    named.sequences.push_back(test::sequence("Spell Slam", 5000, 5300));
    f.model("named.mdx", named);
    const std::vector<Case> cases = {
        {"a sequence the model has, in another case", "spell slam", false, true},
        {"a sequence the model lacks", "Spell Throw", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        content::visuals::Effect effect = f.effect("named.mdx");
        effect.animation = c.sequence;
        f.looks(burst).launch = {effect};
        f.app.world().resource<content::visuals::Visuals>() = f.visuals;
        f.send({event::CasterEvent<2>{me, burst, std::nullopt}});
        f.frame();
        // The newest is taken, as the cases use the same model path.
        const Entity shown = f.showing("named.mdx").back();
        f.frame();
        ASSERT_EQ(f.alive(shown), c.shown);
        if (c.shown) {
            // A named sequence counts as the stand, with no birth before it and no death after it,
            // so the effect is gone after its 0.3 s. When the model lacks the name, the effect
            // goes at once and does not fall back to the cycle.
            EXPECT_EQ(f.life(shown).phase, 1);
            EXPECT_EQ(f.get<wc3::Wc3Animation>(shown)->sequence, 3u);
            EXPECT_NEAR(seconds_until_gone(shown), 0.3f, 0.11f) << "and goes when it has played";
        }
    }
}

TEST_F(EffectLives, AnAurasLooksFollowTheSnapshot) {
    give_aura(enemy, shield, me);
    f.frame();
    ASSERT_EQ(f.showing(shine).size(), 1u) << "the applied effect";
    const Entity lasting = f.first(ring);
    ASSERT_TRUE(f.alive(lasting));
    EXPECT_TRUE(f.life(lasting).held);
    EXPECT_FALSE(f.life(f.first(shine)).held);
    // Only the lasting effect is recorded, because it alone has to be ended later. The applied one
    // plays out by itself.
    EXPECT_EQ(f.effects().aura_effects.at({enemy, shield}).effects, std::vector<Entity>{lasting});
    f.frames(5);
    EXPECT_EQ(f.showing(ring).size(), 1u) << "nothing more while it lasts";

    clear_auras(enemy);
    f.frame();
    EXPECT_TRUE(f.life(lasting).ending);
    EXPECT_EQ(f.showing(fade).size(), 1u) << "the removed effect";
    EXPECT_TRUE(f.effects().aura_effects.empty());

    give_aura(enemy, shield, me);
    f.frame();
    const Entity before = f.effects().aura_effects.at({enemy, shield}).effects.front();
    clear_auras(enemy);
    f.frame();
    give_aura(enemy, shield, me);
    f.frame();
    const Entity after = f.effects().aura_effects.at({enemy, shield}).effects.front();
    // Its life can still be read here: two frames are 0.1 s at most, and the ring's death takes
    // 0.2 s.
    EXPECT_TRUE(f.life(before).ending) << "gone and back: ended";
    EXPECT_NE(after, before) << "and a new set spawned";
    EXPECT_FALSE(f.life(after).ending);
}

// The record is keyed by unit and aura, without the source, so the second entry only changes the
// source and spawns nothing.
TEST_F(EffectLives, AnAuraFromTwoCastersKeepsOneSetWithTheLaterSource) {
    f.match.unit(enemy).auras = {protocol::UnitAura{.aura = shield, .source = me},
                                 protocol::UnitAura{.aura = shield, .source = enemy}};
    f.publish();
    f.frame();
    EXPECT_EQ(f.showing(ring).size(), 1u);
    EXPECT_EQ(f.showing(shine).size(), 1u);
    ASSERT_EQ(f.effects().aura_effects.size(), 1u);
    EXPECT_EQ(f.effects().aura_effects.at({enemy, shield}).source, enemy);
}

// The unit is in the snapshot but has no entity to carry effects yet. Nothing may be recorded
// meanwhile, or the aura would count as already shown and the ring would never appear once the
// entity comes.
TEST_F(EffectLives, AnAuraOnAUnitWithoutAnEntityWaitsForIt) {
    f.match.add_unit(7, {0.0f, 3.0f}, 1);
    give_aura(7, shield, me);
    f.frame();
    EXPECT_TRUE(f.showing(ring).empty());
    EXPECT_TRUE(f.effects().aura_effects.empty());
    f.show(7, {0.0f, 0.0f, -3.0f});
    f.frame();
    EXPECT_EQ(f.showing(ring).size(), 1u);
}

}  // namespace lifetimes_test
}  // namespace
}  // namespace vornhall::play::fx
