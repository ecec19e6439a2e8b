// Blows and voices: hits land as blows when the attacker's swing lands, crits ring over them,
// the town quietens other units, and the player's hero cries out and acknowledges attacks.

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client/play/sound/tests/sound_fixture.hpp"

namespace vornhall::play::sound::test {
namespace {
namespace blows_test {

using namespace std::chrono_literals;
using play::test::classes::mage;
using play::test::units::enemy;
using play::test::units::me;
using play::test::units::pet;

/// A hit from `source` to `target` of 10, by `spell` when given.
protocol::event::Damage hit(std::uint16_t source, std::uint16_t target,
                            std::optional<content::SpellId> spell = std::nullopt,
                            bool crit = false) {
    protocol::event::Damage made;
    made.source = source;
    made.target = target;
    made.spell = spell;
    // Any amount above zero will do, since a hit of zero makes no blow. `overkill` is left alone
    // here and set by the test that needs it.
    made.amount = 10;
    made.crit = crit;
    return made;
}

/// The fixture with the mage's voice and blow, the crit row and an enemy mage 4 m east.
class Blows : public ::testing::Test {
protected:
    Blows() {
        // The voice name is a stem: the lines heard below are "Jaina" with "Warcry" or "YesAttack"
        // added. The last name is the blow of a plain hit.
        f.sounds().classes[mage] =
            content::sounds::ClassSounds{"Jaina", "Units/Human/Jaina", "MetalHeavySliceFlesh"};
        f.sounds().crit = "CriticalStrike";
        f.app.init_resource<play::Blows>();
        f.add_unit(me, {0.0f, 0.0f, 0.0f});
        // Stands away from the hero, so a cue's position shows which of the two units it was
        // placed at.
        f.add_unit(enemy, {4.0f, 0.0f, 0.0f}, 1, mage);
    }
    play::Blows& blows() { return f.app.world().resource<play::Blows>(); }
    SoundFixture f;
};

TEST_F(Blows, ABlowWaitsForTheAttackersImpactAtMostSixTenthsOfASecond) {
    const struct {
        std::optional<std::chrono::milliseconds> left;
        int silent_frames;
    } cases[] = {
        {250ms, 4},         // out on the first frame 0.25 s on (0.28 s)
        {1300ms, 9},        // capped: out on the first frame 0.6 s on (0.63 s)
        {std::nullopt, 1},  // no entry: out on the next frame
        {-100ms, 1},        // an impact already past: the same
    };
    // The step decides the frame counts in the table. The silent frames are the wait divided by 70
    // ms and rounded up: 250 / 70 gives 4 and the cap of 600 / 70 gives 9. A hit with no wait
    // still takes one.
    f.step(70ms);
    f.start();
    for (const auto& c : cases) {
        // Removes the impact time left by the previous case; the case without an entry depends on
        // it.
        blows().at.clear();
        if (c.left) {
            blows().at[me] = f.match.now + *c.left;
        }
        f.send({hit(me, enemy)});
        for (int i = 0; i < c.silent_frames; ++i) {
            f.frame();
            EXPECT_TRUE(f.cues().empty()) << "frame " << i;
        }
        f.frame();
        const std::vector<wc3::SoundCue> heard = f.cues();
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_EQ(heard[0].name, "MetalHeavySliceFlesh");
        // The blow sounds at the target, 1 above its origin, and not at the attacker.
        EXPECT_EQ(heard[0].position, (glm::vec3{4.0f, 1.0f, 0.0f}));
        EXPECT_EQ(heard[0].channel, wc3::SoundChannel::Effects);
        EXPECT_FALSE(heard[0].looping);
    }
}

TEST_F(Blows, ACriticalBlowQueuesTheBlowThenTheCritAtTheSameMoment) {
    f.start();
    blows().at[me] = f.match.now + 100ms;
    // One crit hit has to yield two cues, the blow first. Equal place and volume show that the
    // crit follows the blow and is not worked out separately.
    f.send({hit(me, enemy, std::nullopt, true)});
    f.frames(3);
    const std::vector<wc3::SoundCue> heard = f.cues();
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].name, "MetalHeavySliceFlesh");
    EXPECT_EQ(heard[1].name, "CriticalStrike");
    EXPECT_EQ(heard[0].position, heard[1].position);
    EXPECT_EQ(heard[0].volume, heard[1].volume);
}

TEST_F(Blows, AHitPastTheTargetsHealthKilledItAndMakesNoBlow) {
    f.start();
    protocol::event::Damage killing = hit(me, enemy, std::nullopt, true);
    // Damage beyond the remaining health marks a killing hit, which silences the crit as well as
    // the blow.
    killing.overkill = 4;
    f.send({killing});
    f.frames(2);
    EXPECT_TRUE(f.cues().empty()) << "neither the blow nor its crit";
    // With nothing left over, the hit counts as an ordinary one even if it takes the last health,
    // so both cues return.
    killing.overkill = 0;
    f.send({killing});
    f.frames(2);
    EXPECT_EQ(f.names(), (std::vector<std::string>{"MetalHeavySliceFlesh", "CriticalStrike"}))
        << "the same hit that only just kills";
}

TEST_F(Blows, InTheTownOtherUnitsAreQuieterThanTheHeroAndItsPets) {
    f.sounds().pets[0] = "AncestralGuardianAttack1";
    f.match.add_pet(pet, {1.0f, 0.0f});
    // The pet is added to the match, where its owner is found, and shown in the scene as well.
    f.show(pet, {1.0f, 0.0f, 0.0f});
    f.start();
    const struct {
        bool town;
        std::uint16_t source;
        std::uint16_t target;
        float volume;
    } cases[] = {
        {true, enemy, me, 0.35f}, {true, me, enemy, 1.0f},   {true, pet, enemy, 1.0f},
        {false, enemy, me, 1.0f}, {false, pet, enemy, 1.0f},
    };
    for (const auto& c : cases) {
        f.in_town(c.town);
        f.send({hit(c.source, c.target)});
        f.frames(2);
        const std::vector<wc3::SoundCue> heard = f.cues();
        ASSERT_EQ(heard.size(), 1u) << c.source << " in town " << c.town;
        EXPECT_FLOAT_EQ(heard[0].volume, c.volume) << c.source << " in town " << c.town;
    }
}

TEST_F(Blows, AStrikeWithoutARowIsSilentUnlessTheModelHasItsOwnBlow) {
    const content::SpellId frostbolt = f.add_spell(f.spell("frostbolt"));
    const content::SpellId slam = f.add_spell(f.spell("slam"));
    // An entry that holds no name silences the strike on purpose; it does not fall back to the
    // class's blow.
    f.sounds().strikes[frostbolt] = std::nullopt;
    f.sounds().strikes[slam] = "MetalHeavyBashFlesh";
    // The custom keys below take their "jaina" from this model path.
    f.match.pack.classes[mage].model = "units/human/jaina/jaina.mdx";
    f.start();
    f.send({hit(me, enemy, frostbolt), hit(me, enemy, slam)});
    f.frames(2);
    EXPECT_EQ(f.names(), std::vector<std::string>{"MetalHeavyBashFlesh"});
    // Rows for the model win over the record. The silent frostbolt now gets the model's general
    // blow, slam its own strike row, and the plain hit the model's blow in place of the class's.
    f.manifest().sounds["custom/jaina/blow"] = wc3::SoundRow{};
    f.manifest().sounds["custom/jaina/strike:mage.slam"] = wc3::SoundRow{};
    f.send({hit(me, enemy, frostbolt), hit(me, enemy, slam), hit(me, enemy)});
    f.frames(2);
    EXPECT_EQ(f.names(),
              (std::vector<std::string>{"custom/jaina/blow", "custom/jaina/strike:mage.slam",
                                        "custom/jaina/blow"}));
}

TEST_F(Blows, ASpellWhoseOwnImpactSoundsMakesNoBlow) {
    const content::SpellId bolt = f.add_spell(f.spell("bolt"));
    // The third field is the impact. With one present the blow is left out, so the hit is not
    // heard twice.
    f.manifest().spell_sounds["mage.bolt"] =
        wc3::SpellSounds{std::nullopt, std::nullopt, "BoltImpact", std::nullopt};
    f.start();
    f.send({hit(me, enemy, bolt)});
    f.frames(2);
    EXPECT_TRUE(f.cues().empty());
}

TEST_F(Blows, UnitsTheRosterLacksSwingOnlyInAFormWithSwingSounds) {
    const content::SpellId bolt = f.add_spell(f.spell("bolt"));
    const content::AuraId bear = f.match.add_aura({}, "bear_form");
    f.match.pack.auras[bear].form = content::CheckedForm{};
    f.match.put_aura(me, bear, me);
    // Without a roster entry the attacker's class blow cannot be found, so the form worn as an
    // aura is the only source of a sound.
    f.match.with_roster = false;
    f.start();
    f.send({hit(me, enemy, bolt), hit(me, enemy)});
    f.frames(2);
    // The form alone is not enough: until the manifest has swing sounds for it, spell and plain
    // hit are both silent.
    EXPECT_TRUE(f.cues().empty());
    f.manifest().swing_sounds["mage.bear_form"] = wc3::SwingSounds{"BearHit", "BearCrit"};
    // Two cues come out of two hits: the spell adds none, and the plain crit gives the form's hit
    // and its own crit sound instead of the general one.
    f.send({hit(me, enemy, bolt), hit(me, enemy, std::nullopt, true)});
    f.frames(2);
    EXPECT_EQ(f.names(), (std::vector<std::string>{"BearHit", "BearCrit"}));
}

TEST_F(Blows, NothingLandsWithoutAmountBetweenOneselfOrWhileTheSessionIsGone) {
    f.start();
    protocol::event::Damage nothing = hit(me, enemy);
    nothing.amount = 0;
    // The second hit has a real amount but the same unit on both ends, so each of the two is
    // dropped for a different reason.
    f.send({nothing, hit(enemy, enemy)});
    f.frames(2);
    EXPECT_TRUE(f.cues().empty());
    // A wait long enough for the blow to be still pending when the session goes away.
    blows().at[me] = f.match.now + 250ms;
    f.send({hit(me, enemy)});
    f.frame();
    std::optional<session::GameSession> kept = std::move(f.net().session);
    // Moving from an optional leaves it engaged, so the reset is what makes the session look gone.
    f.net().session.reset();
    f.frame();
    f.net().session = std::move(kept);
    // The session is back, but the blow that was waiting has been dropped and does not sound late.
    f.frames(6);
    EXPECT_TRUE(f.cues().empty());
}

TEST_F(Blows, TheHeroCriesOutWhenTheGatesOpenButASpectatorDoesNot) {
    f.start();
    // Both phases arrive in one frame, and the single cue belongs to the opening; the preparation
    // adds none.
    f.send({protocol::event::Phase{protocol::phase::Preparation{}},
            protocol::event::Phase{protocol::phase::Open{}}});
    f.frame();
    const std::vector<wc3::SoundCue> heard = f.cues();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].name, "JainaWarcry");
    EXPECT_EQ(heard[0].channel, wc3::SoundChannel::Voice);
    // No position: the hero's own voice is not placed in the scene, and its volume is not scaled.
    EXPECT_EQ(heard[0].position, std::nullopt);
    EXPECT_EQ(heard[0].volume, 1.0f);
    f.spectate();
    // The same event as before, so only spectating can account for the silence.
    f.send({protocol::event::Phase{protocol::phase::Open{}}});
    f.frame();
    EXPECT_TRUE(f.cues().empty());
}

TEST_F(Blows, AttacksAreAcknowledgedOnFourInTenDrawsAndOnlyTwelveSecondsAfterALine) {
    const content::SpellId bolt = f.add_spell(f.spell("bolt"));
    content::SpellEntry heal = f.spell("heal");
    // The target kind of the spell decides what counts as an attack. `cast` aims this one at the
    // enemy as well, and it still does not count.
    heal.target = content::Targeting::Ally;
    const content::SpellId mend = f.add_spell(std::move(heal));
    f.start();
    const auto cast = [&](content::SpellId spell) {
        f.send({protocol::event::CastStart{me, spell, enemy, 30}});
        f.frame();
        return f.names();
    };
    // Not an attack: no draw at all.
    EXPECT_TRUE(cast(mend).empty());
    EXPECT_EQ(f.app.world().resource<Voice>().random, Voice::start_random);
    // The first draw (0.317) speaks.
    EXPECT_EQ(cast(bolt), std::vector<std::string>{"JainaYesAttack"});
    const std::uint32_t after_line = f.app.world().resource<Voice>().random;
    // NOTE: the frame clock caps long steps, so the wait is moved back instead.
    const auto line_at = [&](double seconds_ago) {
        // Sets the last line to be `seconds_ago` old at 0.1 s after the present frame time.
        // Changing `last` touches neither the clock nor the random state.
        const double now = f.app.world().resource<ecs::Time>().elapsed_secs() + 0.1;
        f.app.world().resource<Voice>().last = static_cast<float>(now - seconds_ago);
    };
    // Within 12 s nothing is drawn.
    line_at(11.9);
    EXPECT_TRUE(cast(bolt).empty());
    // An unchanged state proves that the wait is checked before the draw, so casts inside it do
    // not shift the later draws.
    EXPECT_EQ(f.app.world().resource<Voice>().random, after_line);
    // Then the draws 0.876 and 0.483 fail without starting a wait; 0.006 speaks.
    line_at(12.5);
    // Kept for comparison: a draw of 0.4 or more says nothing and must leave this time alone. If
    // it began a new wait, the third cast below would be refused before its draw of 0.006.
    const std::optional<float> last = f.app.world().resource<Voice>().last;
    EXPECT_TRUE(cast(bolt).empty());
    EXPECT_NE(f.app.world().resource<Voice>().random, after_line);
    EXPECT_TRUE(cast(bolt).empty());
    EXPECT_EQ(f.app.world().resource<Voice>().last, last);
    EXPECT_EQ(cast(bolt), std::vector<std::string>{"JainaYesAttack"});
}

TEST_F(Blows, AGatewayWhooshesAtTheTraveller) {
    // The name is written with backslashes and capitals, and the cue is expected as a lower-case
    // path with forward slashes.
    f.sounds().passages[3] = content::sounds::FileSound{"War3.w3mod\\Sound\\Gate.ogg", 0.5f};
    f.start();
    f.in_town();
    f.send(
        {protocol::event::PairEvent<24>{3, enemy, me}, protocol::event::PairEvent<24>{4, me, me}});
    f.frame();
    const std::vector<wc3::SoundCue> heard = f.cues();
    // Two passages are sent and one is heard, because only number 3 has a row.
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].name, "war3.w3mod/sound/gate.ogg");
    EXPECT_EQ(heard[0].position, (glm::vec3{0.0f, 1.0f, 0.0f}));
    // The row's volume and the town's scale multiply: 0.5 × 0.35 = 0.175. The place above is the
    // hero's, at the origin and raised by 1, not the enemy's at x 4.
    EXPECT_FLOAT_EQ(heard[0].volume, 0.5f * 0.35f);
}

}  // namespace blows_test
}  // namespace
}  // namespace vornhall::play::sound::test
