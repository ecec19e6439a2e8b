// Casting loops and goes-off sounds: the school's loop held by the caster while it casts,
// the spell's sound as it goes off, its impact as its missile arrives.

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"

#include "client/play/sound/tests/sound_fixture.hpp"

namespace vornhall::play::sound::test {
namespace {

using play::test::classes::mage;
using play::test::units::enemy;
using play::test::units::me;

// A cue carries its file in lower case with forward slashes, so this is the form expected of the
// mixed-case path the constructor below puts in the record.
constexpr std::string_view frost_loop = "war3.w3mod/sound/ambient/frostloop.ogg";

/// The fixture with a Frost loop at 0.7, a timed frostbolt and an enemy 4 m east.
class Casting : public ::testing::Test {
protected:
    // Every spell has to be added before `f.start()`, which moves the fixture's pack into the app;
    // tests that need further spells therefore add them first and start afterwards.
    Casting() {
        // The loop belongs to the school, not to the spell: `f.spell` makes Frost spells unless
        // told otherwise, so the channel added in a later test shares this loop.
        f.sounds().casting[content::School::Frost] =
            content::sounds::FileSound{"War3.w3mod/Sound/Ambient/FrostLoop.ogg", 0.7f};
        content::SpellEntry bolt = f.spell("frostbolt");
        bolt.cast.kind = content::SpellCast::Kind::CastTime;
        frostbolt = f.add_spell(std::move(bolt));
        f.sounds().goes_off[frostbolt] = "FrostBoltLaunch";
        f.add_unit(me, {0.0f, 0.0f, 0.0f});
        f.add_unit(enemy, {4.0f, 0.0f, 0.0f}, 1, mage);
    }
    // A `length` of 0 means a cast that goes off at once, for which no loop starts and no stop is
    // sent.
    static protocol::event::CastStart begin(std::uint16_t caster, content::SpellId spell,
                                            std::uint32_t length = 30) {
        return protocol::event::CastStart{caster, spell, std::nullopt, length};
    }
    static protocol::event::CasterEvent<2> went_off(std::uint16_t caster, content::SpellId spell,
                                                    std::optional<std::uint16_t> target = {}) {
        return protocol::event::CasterEvent<2>{caster, spell, target};
    }
    // Needs the hero to have been shown by `add_unit`, as the lookup uses `at` and throws for an
    // id without an entity.
    ecs::Entity caster() { return f.unit_entity(me); }
    content::SpellId frostbolt = 0;
    SoundFixture f;
};

// `cues()` and `stops()` empty their logs as they are read, so each check sees only what was
// written since the previous read.
TEST_F(Casting, ATimedCastLoopsItsSchoolAtTheCasterUntilItGoesOff) {
    f.start();
    f.send({begin(me, frostbolt)});
    f.frame();
    std::vector<wc3::SoundCue> heard = f.cues();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].name, frost_loop);
    EXPECT_TRUE(heard[0].looping);
    EXPECT_EQ(heard[0].held_by, caster());
    // The hero stands at the origin and the cue is placed 1 m above its feet.
    EXPECT_EQ(heard[0].position, (glm::vec3{0.0f, 1.0f, 0.0f}));
    EXPECT_FLOAT_EQ(heard[0].volume, 0.7f);
    // Beginning a cast already sends one stop for whatever the caster held before. Reading it here
    // also clears it, so the count after the cast goes off is that event's stop alone.
    EXPECT_EQ(f.stops().size(), 1u);
    f.send({went_off(me, frostbolt, enemy)});
    f.frame();
    const std::vector<wc3::StopHeld> stopped = f.stops();
    ASSERT_EQ(stopped.size(), 1u);
    EXPECT_EQ(stopped[0].holder, caster());
    heard = f.cues();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].name, "FrostBoltLaunch");
    EXPECT_FALSE(heard[0].looping);
    // The sound of going off has no holder, so the stop sent for the caster in the same frame does
    // not concern it.
    EXPECT_EQ(heard[0].held_by, std::nullopt);
}

// The loop is settled once the whole tick's events are known, while each begun cast of some length
// sends its own stop. Two begins in one frame thus give two stops but a single loop.
TEST_F(Casting, OneFrameDecidesWhichLoopStarts) {
    f.start();
    const struct {
        std::vector<protocol::SimEvent> events;
        std::size_t loops;
        std::size_t stops;
    } cases[] = {
        // Begun and interrupted in one frame: only the stop sent as it began.
        {{begin(me, frostbolt), protocol::event::Interrupted{me, frostbolt, {}}}, 0, 1},
        {{begin(me, frostbolt), protocol::event::Refused{me, frostbolt, {}}}, 0, 1},
        // A new cast over a running one: its stop and the new loop in one frame.
        {{begin(me, frostbolt), begin(me, frostbolt)}, 1, 2},
        // A cast of no length goes off at once: nothing here.
        {{begin(me, frostbolt, 0)}, 0, 0},
    };
    // The cases share one fixture and run in order, so a loop started by one is still on record
    // for the next; the logs are emptied by the reads in each pass.
    for (const auto& c : cases) {
        f.send(c.events);
        f.frame();
        std::size_t loops = 0;
        for (const wc3::SoundCue& cue : f.cues()) {
            loops += cue.looping ? 1 : 0;
        }
        EXPECT_EQ(loops, c.loops);
        EXPECT_EQ(f.stops().size(), c.stops);
    }
}

// A channel differs from a timed cast in when its own sound plays: with the begin event, ahead of
// the loop, and not again when it goes off.
TEST_F(Casting, AChannelSoundsOnceAsItBeginsAndItsWentOffOnlyEndsTheLoop) {
    content::SpellEntry drain = f.spell("drain");
    drain.cast.kind = content::SpellCast::Kind::Channel;
    const content::SpellId channel = f.add_spell(std::move(drain));
    f.sounds().goes_off[channel] = "DrainStart";
    f.start();
    f.send({begin(me, channel)});
    f.frame();
    EXPECT_EQ(f.names(), (std::vector<std::string>{"DrainStart", std::string(frost_loop)}));
    // Drops the stop sent as the channel began, which would otherwise make the last count 2.
    f.stops();
    f.send({went_off(me, channel)});
    f.frame();
    EXPECT_TRUE(f.cues().empty());
    EXPECT_EQ(f.stops().size(), 1u);
}

// The impact waits for the arrival event, matched to its launch by the number both carry (7 and 8
// here).
TEST_F(Casting, AMissileLandsAudiblyOnArrival) {
    content::SpellEntry lance = f.spell("lance");
    lance.projectile_speed = 20.0f;
    const content::SpellId ice_lance = f.add_spell(std::move(lance));
    const content::SpellId plain = f.add_spell(f.spell("plain"));
    // No `goes_off` entry exists for this spell, so its sounds come from the manifest, keyed by
    // class and spell name.
    f.manifest().spell_sounds["mage.lance"] =
        wc3::SpellSounds{std::nullopt, "LanceLaunch", "LanceImpact", std::nullopt};
    f.start();
    // Only the lance has sounds. The second missile shows that one without any is followed and
    // dropped in the same way, but silently.
    f.send({went_off(me, ice_lance, enemy),
            protocol::event::Event8{7, me, enemy, ice_lance, std::nullopt, false},
            protocol::event::Event8{8, me, enemy, plain, std::nullopt, false}});
    f.frame();
    EXPECT_EQ(f.names(), std::vector<std::string>{"LanceLaunch"});
    f.send({protocol::event::Event9{7, enemy}, protocol::event::Event9{8, enemy}});
    f.frame();
    const std::vector<wc3::SoundCue> heard = f.cues();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].name, "LanceImpact");
    // The impact is heard at the target, 1 m above the enemy's feet at x = 4, not at the caster.
    EXPECT_EQ(heard[0].position, (glm::vec3{4.0f, 1.0f, 0.0f}));
    EXPECT_TRUE(f.app.world().resource<Missiles>().flying.empty());
}

// With both a row and a file the row wins and plays at 1.0, ignoring the file's 0.5. A file alone
// plays at its own volume, with its path put into lower case and its backslashes turned round.
TEST_F(Casting, ARowIsPreferredOverAFileAndAFileIsASoundName) {
    const content::SpellId both = f.add_spell(f.spell("both"));
    const content::SpellId file = f.add_spell(f.spell("file"));
    f.sounds().goes_off[both] = "BothRow";
    f.sounds().goes_off_files[both] = content::sounds::FileSound{"a.ogg", 0.5f};
    f.sounds().goes_off_files[file] = content::sounds::FileSound{"Sound\\B.OGG", 0.5f};
    f.start();
    f.send({went_off(me, both), went_off(me, file)});
    f.frame();
    const std::vector<wc3::SoundCue> heard = f.cues();
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].name, "BothRow");
    EXPECT_FLOAT_EQ(heard[0].volume, 1.0f);
    EXPECT_EQ(heard[1].name, "sound/b.ogg");
    EXPECT_FLOAT_EQ(heard[1].volume, 0.5f);
}

TEST_F(Casting, AnotherHerosLoopInTheTownPlaysAtAThirdOfItsVolume) {
    f.start(AppState::Town);
    // Set after `start`, which publishes the session's world that this flag is written to.
    f.in_town();
    f.send({begin(enemy, frostbolt)});
    f.frame();
    const std::vector<wc3::SoundCue> heard = f.cues();
    ASSERT_EQ(heard.size(), 1u);
    // The loop's own 0.7 is scaled by 0.35, giving 0.245.
    EXPECT_FLOAT_EQ(heard[0].volume, 0.7f * 0.35f);
}

// No arrival event is sent here, so leaving the world is the only thing that can empty the list.
TEST_F(Casting, MissilesThatNeverArriveAreForgottenWhenTheWorldIsLeft) {
    f.start();
    f.send({protocol::event::Event8{7, me, enemy, frostbolt, std::nullopt, false}});
    f.frame();
    EXPECT_EQ(f.app.world().resource<Missiles>().flying.size(), 1u);
    f.go(AppState::Lobby);
    EXPECT_TRUE(f.app.world().resource<Missiles>().flying.empty());
}

TEST_F(Casting, UnknownSpellsAreWarnedOfOnceAndPlayNothing) {
    // Created before the first frame so that it catches the warning whenever it is logged.
    ecs::LogCapture log;
    f.start();
    // Three events name the same missing spell and a second frame follows, yet one line is logged:
    // the warning is given per spell, not per event or frame.
    f.send({begin(me, 900), went_off(me, 900), begin(me, 900)});
    f.frames(2);
    EXPECT_EQ(log.count("the content has no spell 900"), 1);
}

}  // namespace
}  // namespace vornhall::play::sound::test
