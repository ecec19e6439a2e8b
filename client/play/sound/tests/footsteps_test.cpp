// Footsteps and landings: only the player's hero is heard stepping, jumping and landing;
// every unit's foot plants leave footprints.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client/play/sound/tests/sound_fixture.hpp"

namespace vornhall::play::sound::test {
namespace {

using play::test::units::enemy;
using play::test::units::me;

/// The fixture with the hero step and a jump file, the hero and an enemy at the origin.
class Footsteps : public ::testing::Test {
protected:
    Footsteps() {
        f.sounds().footstep = "HeroCinematicStep";
        // The jump's cue is later expected as "sound/step.ogg", the lower-case form of this path.
        f.sounds().jump = content::sounds::FileSound{"Sound/Step.OGG", 0.8f};
        f.add_unit(me, {0.0f, 0.0f, 0.0f});
        // The enemy stands at z = 5, the line `walk` keeps it on, so its steps east are not mixed
        // with a sideways move.
        f.add_unit(enemy, {0.0f, 0.0f, 5.0f});
        // Starting here means each test begins in the match with a frame already run, after which
        // the units carry the step components that the tests read or change.
        f.start();
    }
    /// The frames (1-based) of `count` on which a step was heard while `unit` walked 0.1 m
    /// a frame east.
    std::vector<int> walk(std::uint16_t unit, int count, float from = 0.0f) {
        // Positions are absolute, `from` + 0.1 × i, so a walk that continues from elsewhere must
        // pass `from` or its first frame would carry the unit back towards x = 0.
        std::vector<int> heard;
        for (int i = 1; i <= count; ++i) {
            f.move(unit, {from + 0.1f * static_cast<float>(i), 0.0f, unit == me ? 0.0f : 5.0f});
            f.frame();
            // Reading the cues every frame ties each step to its frame and leaves the log empty
            // for the caller.
            for (const wc3::SoundCue& cue : f.cues()) {
                EXPECT_EQ(cue.name, "HeroCinematicStep");
                EXPECT_FLOAT_EQ(cue.volume, 1.4f);
                EXPECT_EQ(cue.channel, wc3::SoundChannel::Effects);
                heard.push_back(i);
            }
        }
        return heard;
    }
    SoundFixture f;
};

// At 0.1 m a frame, 0.85 m is passed on frame 9 (0.9 m), 2.55 m on frame 26, 4.25 m on frame 43
// and 5.95 m on frame 60.
TEST_F(Footsteps, TheFirstStepComesAfterAbout85CentimetresThenEvery170) {
    EXPECT_NE(f.app.world().get<Stride>(f.unit_entity(me)), nullptr);
    EXPECT_NE(f.app.world().get<wc3::PlantedFeet>(f.unit_entity(me)), nullptr);
    EXPECT_EQ(walk(me, 60), (std::vector<int>{9, 26, 43, 60}));
}

// The leap from 0.8 to 3.8 m neither counts nor clears the distance walked: the next 0.1 m makes
// 0.9 m and sounds the step at once. A reset would have put it nine frames later.
TEST_F(Footsteps, AMoveOfMoreThanTwoMetresAddsNothing) {
    EXPECT_TRUE(walk(me, 8).empty());
    f.move(me, {3.8f, 0.0f, 0.0f});
    f.frame();
    EXPECT_TRUE(f.cues().empty());
    EXPECT_EQ(walk(me, 1, 3.8f), std::vector<int>{1});
}

TEST_F(Footsteps, OtherHeroesAreNeverHeardButLeaveFootprints) {
    EXPECT_TRUE(walk(enemy, 30).empty());
    // The print keeps the plant's event and foot numbers unchanged and names the unit's entity as
    // its model.
    f.app.world().write_message(wc3::FootPlant{f.unit_entity(enemy), 3, 7});
    f.frame();
    EXPECT_TRUE(f.cues().empty());
    const std::vector<wc3::Footprint> prints = f.prints();
    ASSERT_EQ(prints.size(), 1u);
    EXPECT_EQ(prints[0].model, f.unit_entity(enemy));
    EXPECT_EQ(prints[0].event, 3u);
    EXPECT_EQ(prints[0].foot, 7u);
}

TEST_F(Footsteps, AHeroThatPlantsItsFeetIsHeardAtItsPlantsOnly) {
    // Once the clock reports plants, distance no longer makes steps; otherwise this 3 m walk would
    // sound on frames 9 and 26.
    f.app.world().get_mut<wc3::FootClock>(f.unit_entity(me))->planting = true;
    EXPECT_TRUE(walk(me, 30).empty());
    f.app.world().write_message(wc3::FootPlant{f.unit_entity(me), 1, 2});
    f.frame();
    const std::vector<wc3::SoundCue> heard = f.cues();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].position, (glm::vec3{3.0f, 0.0f, 0.0f}));
    EXPECT_EQ(f.prints().size(), 1u);
    // A plant in the air leaves nothing.
    f.move(me, {3.0f, 0.5f, 0.0f}, 0.5f);
    f.app.world().write_message(wc3::FootPlant{f.unit_entity(me), 1, 2});
    f.frame();
    EXPECT_EQ(f.prints().size(), 0u);
}

// A rise of 0.03 m is too small for either sound. Leaving the ground for 1 m gives the step and
// the jump file together, being lower in the air gives nothing, and touching down gives one louder
// step.
TEST_F(Footsteps, AHighJumpPushesOffAndLandsAudiblyALowOneIsSilent) {
    f.move(me, {0.0f, 0.03f, 0.0f}, 0.03f);
    f.frame();
    f.move(me, {0.0f, 0.0f, 0.0f}, 0.0f);
    f.frame();
    EXPECT_TRUE(f.cues().empty());
    f.move(me, {0.0f, 1.0f, 0.0f}, 1.0f);
    f.frame();
    std::vector<wc3::SoundCue> heard = f.cues();
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].name, "HeroCinematicStep");
    EXPECT_FLOAT_EQ(heard[0].volume, 0.8f);
    // The push-off is placed on the floor, although the hero is already 1 m above it in this
    // frame.
    EXPECT_EQ(heard[0].position, (glm::vec3{0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(heard[1].name, "sound/step.ogg");
    EXPECT_FLOAT_EQ(heard[1].volume, 0.8f);
    f.move(me, {0.0f, 0.5f, 0.0f}, 0.5f);
    f.frame();
    EXPECT_TRUE(f.cues().empty());
    f.move(me, {0.0f, 0.0f, 0.0f}, 0.0f);
    f.frame();
    heard = f.cues();
    ASSERT_EQ(heard.size(), 1u);
    // The landing is twice as loud as the push-off's 0.8, and louder than a walked step's 1.4.
    EXPECT_FLOAT_EQ(heard[0].volume, 1.6f);
}

TEST_F(Footsteps, WithoutAFootstepRowEvenTheJumpIsSilent) {
    // Takes effect although the match has started, as the systems read this record while they run.
    // The jump file stays set, so its silence comes from the missing row alone.
    f.sounds().footstep.reset();
    // Brings the hero to x = 3, so the jump that follows goes straight up.
    walk(me, 30);
    f.move(me, {3.0f, 1.0f, 0.0f}, 1.0f);
    f.frame();
    f.move(me, {3.0f, 0.0f, 0.0f}, 0.0f);
    f.frame();
    EXPECT_TRUE(f.cues().empty());
}

}  // namespace
}  // namespace vornhall::play::sound::test
