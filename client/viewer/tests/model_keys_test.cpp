// The model keys through the viewer's plugin: pausing, the hero selection, sequences and
// team colours, the showcase's replays, and the bows with their stay-down and turns.

#include "client/viewer/model_keys.hpp"

#include <chrono>
#include <cmath>
#include <numbers>

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include "client/viewer/roster.hpp"
#include "client/viewer/tests/viewer_fixture.hpp"
#include "client/wc3/animation/gesture.hpp"

namespace vornhall::viewer {
namespace {
namespace model_keys_test {

using namespace std::chrono_literals;
using input::KeyCode;
using test::model_with;
using test::ViewerApp;

// The bow's lowest angle in radians, equal to 50 degrees.
constexpr float bottom = 0.87266463f;

TEST(ModelKeys, SpaceTogglesEachAnimationByItsOwnSpeed) {
    ViewerApp v;
    v.frame();
    const ecs::Entity playing = v.hero(0);
    const ecs::Entity slow = v.hero(1);
    const ecs::Entity paused = v.hero(2);
    // This entity has an animation but neither `Showcase` nor `Displayed`, which shows that Space
    // reaches animations outside the pages too.
    const ecs::Entity lone = v.world().spawn(wc3::Wc3Animation{});
    v.world().get_mut<wc3::Wc3Animation>(slow)->rate = 0.5f;
    v.world().get_mut<wc3::Wc3Animation>(paused)->rate = 0.0f;
    v.world().get_mut<wc3::Wc3Animation>(lone)->rate = 0.0f;
    v.frame({KeyCode::Space});
    const auto speeds = [&](ecs::Entity e) {
        const wc3::Wc3Animation& a = *v.world().get<wc3::Wc3Animation>(e);
        return std::pair(a.rate, a.base_rate);
    };
    // A speed other than 0 becomes 0, and 0 becomes 1. The half speed is not remembered: another
    // press would bring `slow` back at 1.
    EXPECT_EQ(speeds(playing), std::pair(0.0f, 0.0f));
    EXPECT_EQ(speeds(slow), std::pair(0.0f, 0.0f));
    // Deciding one common state for the whole page would have paused this one along with the
    // others; each animation is judged alone.
    EXPECT_EQ(speeds(paused), std::pair(1.0f, 1.0f)) << "a mix is inverted, not unified";
    EXPECT_EQ(speeds(lone), std::pair(1.0f, 1.0f));

    // On a Spell page only the page's models toggle: there are no roster heroes.
    v.frame({KeyCode::Digit2});
    const ecs::Entity missile = v.with<Orbit>().at(0);
    v.frame({KeyCode::Space});
    EXPECT_EQ(v.world().get<wc3::Wc3Animation>(missile)->rate, 0.0f);
    // The second press pauses the entity that the first one started, although the page has changed
    // in between.
    EXPECT_EQ(speeds(lone), std::pair(0.0f, 0.0f));
}

TEST(ModelKeys, TabWrapsOnTheHeroesPageAndDoesNothingOnASpellPage) {
    ViewerApp v;
    // Index 9 is the last of the ten heroes, so the next Tab has to wrap to 0. The key comes with
    // the first frame, so startup and the key handling both happen in it.
    v.res<Selection>().index = 9;
    v.frame({KeyCode::Tab});
    EXPECT_EQ(v.res<Selection>().index, 0u);
    v.frame({KeyCode::Tab});
    EXPECT_EQ(v.res<Selection>().index, 1u);
    v.frame({KeyCode::Digit3});
    v.frame({KeyCode::Tab});
    // The selection is kept while a spell page is shown, neither moved nor reset.
    EXPECT_EQ(v.res<Selection>().index, 1u);
}

TEST(ModelKeys, ArrowsStepTheSelectedHerosSequencesWithACrossFade) {
    struct Case {
        std::string what;
        std::size_t sequences;
        std::uint64_t current;
        std::vector<KeyCode> keys;
        std::uint64_t after;
        /// The sequence whose pose blends out last.
        std::uint64_t fading;
    };
    // With three sequences, right from 2 wraps to 0 and left from 0 wraps to 2. For both keys from
    // 1, right first switches to 2 and fades out 1, then left switches to 1 − 1 = 0 and fades out
    // 2. An empty model counts as having one sequence, so the wrap stays at 0.
    const std::vector<Case> cases = {
        {"right", 3, 0, {KeyCode::ArrowRight}, 1, 0},
        {"right past the last", 3, 2, {KeyCode::ArrowRight}, 0, 2},
        {"left before the first", 3, 0, {KeyCode::ArrowLeft}, 2, 0},
        // Both switches are made, each counted from the sequence the frame began with.
        {"both: left wins", 3, 1, {KeyCode::ArrowRight, KeyCode::ArrowLeft}, 0, 2},
        {"a model without sequences counts as one", 0, 0, {KeyCode::ArrowRight}, 0, 0},
        {"left on a model without sequences", 0, 0, {KeyCode::ArrowLeft}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ViewerApp v;
        // The cases use hero 4, because index 0 is where a new selection could stand anyway.
        v.res<Selection>().index = 4;
        v.frame();
        std::vector<std::string> names;
        for (std::size_t i = 0; i < c.sequences; ++i) {
            names.push_back("Sequence " + std::to_string(i));
        }
        v.load(v.hero(4), model_with("Priest", names));
        // The neighbour gets the same sequences, so if it stays at 0 that is due to the selection
        // and not to a model without anything to play.
        v.load(v.hero(5), model_with("Rogue", names));
        wc3::Wc3Animation& a = *v.world().get_mut<wc3::Wc3Animation>(v.hero(4));
        a.sequence = c.current;
        a.time = 300.0f;
        a.clock = 1000.0;
        input::InputState& input = v.res<input::InputState>();
        // The keys are put into the input state by hand because they come as a vector from the
        // case table, and are cleared again after the one update they are meant for.
        input.keys.pressed_this_frame = c.keys;
        v.app.update();
        input.keys.pressed_this_frame.clear();
        // Fetched again after the update instead of reading through `a`, whose storage the frame
        // may have moved.
        const wc3::Wc3Animation& after = *v.world().get<wc3::Wc3Animation>(v.hero(4));
        EXPECT_EQ(after.sequence, c.after);
        EXPECT_EQ(after.fade_from.sequence, c.fading) << "the old pose blends out";
        // The length is `roster_cross_fade`, set on the hero when it was spawned.
        EXPECT_EQ(after.fade_length, 150.0f);
        EXPECT_EQ(v.world().get<wc3::Wc3Animation>(v.hero(5))->sequence, 0u)
            << "only the selected hero";
    }
}

TEST(ModelKeys, ASelectedHeroWhoseModelHasNotLoadedIgnoresTheArrowsAndT) {
    ViewerApp v;
    // No model is loaded for the hero in this test, so there is no sequence count to step by, and
    // the colour key waits for the model as well.
    v.frame();
    const glm::vec4 red = v.world().get<wc3::TeamColor>(v.hero(0))->color;
    v.frame({KeyCode::ArrowRight, KeyCode::KeyT});
    EXPECT_EQ(v.world().get<wc3::Wc3Animation>(v.hero(0))->sequence, 0u);
    EXPECT_EQ(v.world().get<wc3::TeamColor>(v.hero(0))->color, red);
}

TEST(ModelKeys, TStepsThroughTheSixColoursAndGivesBlueAfterAnyOther) {
    ViewerApp v;
    v.frame();
    // The colour key acts on a loaded model only, hence the load before the first press.
    v.load(v.hero(0), model_with("Warrior", {"Stand"}));
    const auto color = [&] { return v.world().get<wc3::TeamColor>(v.hero(0))->color; };
    ASSERT_EQ(color(), team_color(0));
    // The sixth press gives 6 mod 6 = 0, the red it began with.
    for (std::size_t k = 1; k <= 6; ++k) {
        v.frame({KeyCode::KeyT});
        EXPECT_EQ(color(), team_color(k % 6)) << k;
    }
    // A colour outside the table counts like entry 0, so the next one is entry 1, blue.
    v.world().get_mut<wc3::TeamColor>(v.hero(0))->color = glm::vec4(0.2f, 0.3f, 0.4f, 1.0f);
    v.frame({KeyCode::KeyT});
    EXPECT_EQ(color(), team_color(1));
    // Equality is exact: a hair off the table's yellow is outside it.
    glm::vec4 near_yellow = team_color(4);
    // One representable step below the table's green. A comparison with a tolerance would take it
    // for yellow, entry 4, and step to orange, entry 5.
    near_yellow.g = std::nextafter(near_yellow.g, 0.0f);
    v.world().get_mut<wc3::TeamColor>(v.hero(0))->color = near_yellow;
    v.frame({KeyCode::KeyT});
    EXPECT_EQ(color(), team_color(1));
}

TEST(ReplayEffects, RestartAtTheirIntervalAtTheirOwnSpeedAndAllAtOnceOnR) {
    ViewerApp v;
    v.frame({KeyCode::Digit4});
    std::vector<ecs::Entity> replayed = v.with<Replay>();
    // Page 4 is Thunder Clap, whose caster and effect both replay. The check stops the test before
    // the indexing of `replayed` further down.
    ASSERT_EQ(replayed.size(), 2u);
    for (const ecs::Entity e : replayed) {
        // The value serves as a mark: it stays at 500 until a restart sets the time back to 0.
        v.world().get_mut<wc3::Wc3Animation>(e)->time = 500.0f;
    }
    // 2.5 s of frames: restarted once both timers reach 2.5, together.
    for (int i = 0; i < 9; ++i) {
        v.frame({}, 250ms);
    }
    for (const ecs::Entity e : replayed) {
        // Nine frames of 0.25 s make 2.25 s, one frame short of the interval; the tenth reaches
        // 2.5 s.
        EXPECT_NEAR(v.world().get<Replay>(e)->elapsed, 2.25f, 1e-5f);
        EXPECT_EQ(v.world().get<wc3::Wc3Animation>(e)->time, 500.0f);
    }
    v.frame({}, 250ms);
    for (const ecs::Entity e : replayed) {
        // The timer goes back to exactly 0.
        EXPECT_EQ(v.world().get<Replay>(e)->elapsed, 0.0f);
        EXPECT_EQ(v.world().get<wc3::Wc3Animation>(e)->time, 0.0f) << "played from its start";
    }

    // A paused model's timer stands still and the interval does not restart it.
    v.world().get_mut<wc3::Wc3Animation>(replayed[0])->rate = 0.0f;
    v.world().get_mut<wc3::Wc3Animation>(replayed[1])->rate = 2.0f;
    v.frame({}, 250ms);
    EXPECT_EQ(v.world().get<Replay>(replayed[0])->elapsed, 0.0f);
    EXPECT_NEAR(v.world().get<Replay>(replayed[1])->elapsed, 0.5f, 1e-6f);

    // R restarts every one, whatever its timer.
    for (const ecs::Entity e : replayed) {
        v.world().get_mut<wc3::Wc3Animation>(e)->time = 700.0f;
    }
    // The 10 ms of this frame are not on the timers afterwards, and the model paused above is
    // restarted too.
    v.frame({KeyCode::KeyR}, 10ms);
    for (const ecs::Entity e : replayed) {
        EXPECT_EQ(v.world().get<Replay>(e)->elapsed, 0.0f);
        EXPECT_EQ(v.world().get<wc3::Wc3Animation>(e)->time, 0.0f);
    }
}

/// The viewer with its roster spawned and the bows stepped by frames of 62.5 ms, a time that
/// adds up exactly.
class ViewerBows : public ::testing::Test {
protected:
    static constexpr std::chrono::nanoseconds step{62'500'000};
    void SetUp() override { v.frame(); }
    // The keys go with the first of the `n` frames; the others run without input, so one call is
    // one key press followed by waiting.
    void frames(int n, std::initializer_list<KeyCode> keys = {}) {
        for (int i = 0; i < n; ++i) {
            v.frame(i == 0 ? keys : std::initializer_list<KeyCode>{}, step);
        }
    }
    /// Steps until hero 0's gesture is in `phase`, at most 40 frames.
    void until_phase(std::uint8_t phase) {
        // The phases are 0 for going down, 1 for the hold and 2 for rising. The loop also ends
        // when the gesture is gone, which the check below reports.
        for (int i = 0; i < 40 && gesture() != nullptr && gesture()->phase != phase; ++i) {
            frames(1);
        }
        // A failed ASSERT in a helper leaves this helper and not the test that called it.
        ASSERT_NE(gesture(), nullptr);
        ASSERT_EQ(gesture()->phase, phase);
    }
    const wc3::Gesture* gesture(std::uint64_t hero = 0) {
        return v.world().get<wc3::Gesture>(v.hero(hero));
    }
    const wc3::Bend* bend(std::uint64_t hero = 0) {
        return v.world().get<wc3::Bend>(v.hero(hero));
    }
    ViewerApp v;
};

TEST_F(ViewerBows, ABowGoesDownHoldsRisesAndLeavesWithItsBend) {
    // The frame of the key press already moves the bow: eight frames are 0.5 s, short of the 0.55
    // s for the way down.
    frames(8, {KeyCode::KeyB});
    for (std::uint64_t i = 0; i < 10; ++i) {
        ASSERT_NE(gesture(i), nullptr) << "all heroes bow together";
        EXPECT_EQ(gesture(i)->pose, viewer_bow(Stiff{}));
        EXPECT_EQ(gesture(i)->phase, 0);
    }
    EXPECT_EQ(gesture()->pose.angle, bottom);
    EXPECT_EQ(gesture()->pose.down, 0.55f);
    EXPECT_EQ(gesture()->pose.hold, 0.7f);
    EXPECT_EQ(gesture()->pose.up, 0.6f);
    EXPECT_EQ(gesture()->pose.repeats, 1);
    frames(1);  // 0.5625 s: down in 0.55 s
    EXPECT_EQ(gesture()->phase, 1);
    // At the end of the way down the bend is exactly the target angle and carries no remainder
    // from the step of 0.5625 s.
    EXPECT_EQ(bend()->angle, bottom);
    EXPECT_EQ(bend()->rest_weight, 0.0f);
    // Eleven frames are 0.6875 s, just short of the hold's 0.7 s.
    frames(11);
    EXPECT_EQ(gesture()->phase, 1);
    frames(1);  // 0.75 s: held 0.7 s
    EXPECT_EQ(gesture()->phase, 2);
    // Nine frames are 0.5625 s of the 0.6 s for rising, so the bow is almost upright but both
    // components are still there. The tenth frame removes them together.
    frames(9);
    ASSERT_NE(gesture(), nullptr);
    EXPECT_GT(bend()->angle, 0.0f);
    frames(1);  // 0.625 s: up in 0.6 s
    EXPECT_EQ(gesture(), nullptr);
    EXPECT_EQ(bend(), nullptr);
}

TEST_F(ViewerBows, TheRestPoseKeyWeighsTheBowTowardTheRestPose) {
    // Both keys come in one frame, and the bow already takes the new setting: S has to be handled
    // before B. Nine frames bring the bow to its lowest point, where the weight is fully applied.
    frames(9, {KeyCode::KeyS, KeyCode::KeyB});
    EXPECT_TRUE(v.res<Stiff>().rest_pose);
    EXPECT_FALSE(v.res<Stiff>().stay_down) << "S does not hold the bow down";
    EXPECT_EQ(gesture()->pose.weight, 1.0f) << "after this frame's S";
    EXPECT_EQ(bend()->rest_weight, 1.0f);
    frames(1, {KeyCode::KeyS});
    EXPECT_FALSE(v.res<Stiff>().rest_pose);
    // The pose is taken over when the bow starts, so a later change of `Stiff` applies from the
    // next bow on.
    EXPECT_EQ(gesture()->pose.weight, 1.0f) << "a running bow keeps its weight";
}

TEST_F(ViewerBows, BAgainWhileGoingDownOrRisingGoesOnFromTheCurrentBend) {
    frames(3, {KeyCode::KeyB});
    ASSERT_EQ(gesture()->phase, 0);
    // Read before the second press, since the new way down has to start from exactly this bend or
    // the figure would jump.
    const float part = bend()->angle;
    frames(1, {KeyCode::KeyB});
    EXPECT_EQ(gesture()->phase, 0);
    EXPECT_NEAR(gesture()->from.x, part, 1e-6f);
    // The time shrinks with the way that is left: halfway down it would be 0.275 s and not the
    // full 0.55 s.
    EXPECT_NEAR(gesture()->duration, 0.55f * (bottom - part) / bottom, 1e-6f)
        << "the way down shortened in proportion";
    until_phase(2);
    frames(3);
    const float rising = bend()->angle;
    frames(1, {KeyCode::KeyB});
    EXPECT_EQ(gesture()->phase, 0) << "sent down again";
    EXPECT_NEAR(gesture()->from.x, rising, 1e-6f);
}

TEST_F(ViewerBows, StayDownHoldsTheBowUntilClearedThenHoldsAndRises) {
    frames(1, {KeyCode::KeyH, KeyCode::KeyB});
    // Sixty frames are 3.75 s, about twice the 1.85 s that a whole bow takes without the
    // stay-down.
    frames(60);
    ASSERT_NE(gesture(), nullptr);
    EXPECT_EQ(gesture()->phase, 1);
    EXPECT_EQ(bend()->angle, bottom);
    frames(1, {KeyCode::KeyH});
    EXPECT_FALSE(v.res<Stiff>().stay_down);
    // While the bow is held down its hold timer is reset before each frame's time is added, so the
    // last held frame already counts. With the frame of the second H and these nine that makes 11
    // · 62.5 = 687.5 ms; the next frame reaches 750 ms.
    frames(9);
    EXPECT_EQ(gesture()->phase, 1) << "the hold runs out 0.7 s after the last reset";
    frames(1);
    EXPECT_EQ(gesture()->phase, 2);
    frames(9);
    EXPECT_NE(gesture(), nullptr);
    frames(1);
    EXPECT_EQ(gesture(), nullptr);
}

TEST_F(ViewerBows, StayDownSetWhileRisingBringsTheBowBackDownAndHoldsIt) {
    frames(1, {KeyCode::KeyB});
    until_phase(2);
    frames(3);
    const float rising = bend()->angle;
    // H alone sends a rising bow down again, with no B needed, and the shortened way down follows
    // the same rule as for a repeated B.
    frames(1, {KeyCode::KeyH});
    EXPECT_EQ(gesture()->phase, 0);
    EXPECT_NEAR(gesture()->from.x, rising, 1e-6f);
    EXPECT_NEAR(gesture()->duration, 0.55f * (bottom - rising) / bottom, 1e-6f);
    // These 2.5 s would be enough for the bow to finish and vanish if it were not held.
    frames(40);
    EXPECT_EQ(gesture()->phase, 1) << "and held there";
}

TEST_F(ViewerBows, AFrameLongerThanTheHoldEndsItEvenWithStayDown) {
    frames(1, {KeyCode::KeyH, KeyCode::KeyB});
    until_phase(1);
    // Together the two frames last 0.5 s, but the reset leaves at most 0.25 s on the timer.
    v.frame({}, 250ms);
    v.frame({}, 250ms);
    EXPECT_EQ(gesture()->phase, 1) << "each frame alone is shorter than the hold";
    // The frame clock takes at most 250 ms a frame, so a shorter hold shows the rule.
    v.world().get_mut<wc3::Gesture>(v.hero(0))->duration = 0.2f;
    // The reset comes first and then 0.25 s are added, which is more than the 0.2 s now set, so
    // the hold ends although the stay-down is still on.
    v.frame({}, 250ms);
    EXPECT_EQ(gesture()->phase, 2);
}

TEST_F(ViewerBows, QAndETurnEveryHeroAboutTheVertical) {
    const glm::quat start = v.world().get<transform::Transform>(v.hero(3))->rotation;
    v.frame({KeyCode::KeyQ, KeyCode::KeyE});
    // Exact equality: the two turns cancel before any rounding can touch the rotation.
    EXPECT_EQ(v.world().get<transform::Transform>(v.hero(3))->rotation, start);
    v.frame({KeyCode::KeyQ});
    const glm::quat turned = v.world().get<transform::Transform>(v.hero(3))->rotation;
    // One press turns by π/8, or 22.5°. A quaternion and its negative are the same rotation, so
    // the absolute value of the dot product is compared with 1. The turn is multiplied on the left
    // and so goes about the world's vertical.
    EXPECT_NEAR(std::abs(glm::dot(turned, glm::angleAxis(std::numbers::pi_v<float> / 8.0f,
                                                         glm::vec3(0, 1, 0)) *
                                              start)),
                1.0f, 1e-6f);
    v.frame({KeyCode::KeyE});
    EXPECT_NEAR(std::abs(glm::dot(v.world().get<transform::Transform>(v.hero(3))->rotation, start)),
                1.0f, 1e-6f);
    for (int i = 0; i < 8; ++i) {
        v.frame({KeyCode::KeyQ});
    }
    for (std::uint64_t i = 0; i < 10; ++i) {
        const glm::quat now = v.world().get<transform::Transform>(v.hero(i))->rotation;
        const glm::vec3 facing = now * glm::vec3(1, 0, 0);
        // `start` was read from hero 3 but serves for all ten, because the roster spawns them with
        // the same rotation.
        const glm::vec3 before = start * glm::vec3(1, 0, 0);
        // Eight turns of 22.5° make 180°, so the old and the new facing point opposite ways and
        // their dot product is −1.
        EXPECT_NEAR(glm::dot(facing, before), -1.0f, 1e-5f) << "eight presses: a half turn";
    }
}

}  // namespace model_keys_test
}  // namespace
}  // namespace vornhall::viewer
