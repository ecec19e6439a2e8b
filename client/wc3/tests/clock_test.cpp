/*
 * Drives the animation clock of a model instance frame by frame and checks the state it leaves in
 * Wc3Animation. A test spawns an instance of one small hand-made model, may attach a PlaySequence
 * or a OneShot, steps the app by some milliseconds and reads the component back. A request takes
 * effect within a later step, not when it is inserted, so a step has to come between the request
 * and the checks. Sequence times count from the sequence's own start in milliseconds, while the
 * clock goes on counting through sequence changes and pauses.
 */
#include "client/wc3/animation/clock.hpp"

#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"

#include "client/art/fixtures.hpp"
#include "client/wc3/tests/model_app.hpp"

namespace vornhall::wc3 {
namespace {

using ecs::Entity;

/// Sequences on the timeline: Stand (1000 ms, looping), Walk (1000, looping), Attack (800,
/// once) and Still (a looping sequence of length 0).
ModelAsset clock_model() {
    // The ranges leave 100 ms gaps on a shared timeline, but the tests expect times relative to
    // each start: Attack covers 2200 to 3000, so its last frame is 800.
    ModelAsset model;
    model.name = "clock.mdx";
    const auto add = [&](std::string name, std::uint32_t start, std::uint32_t end, bool loops) {
        Sequence sequence;
        sequence.name = std::move(name);
        sequence.start = start;
        sequence.end = end;
        sequence.looping = loops;
        model.sequences.push_back(std::move(sequence));
    };
    add("Stand", 0, 1000, true);
    add("Walk", 1100, 2100, true);
    add("Attack", 2200, 3000, false);
    add("Still", 3100, 3100, true);
    return model;
}

// These are positions in model.sequences and must follow the order of the add calls above. The
// numbers 0 to 3 are the whole list, which makes 9 a usable bad index further down.
constexpr std::uint64_t clock_stand = 0;
constexpr std::uint64_t clock_walk = 1;
constexpr std::uint64_t clock_attack = 2;
constexpr std::uint64_t clock_still = 3;

// Gives each test a fresh app with the clock model already in its asset store, so an instance can
// play from its first frame.
class Clock : public ::testing::Test {
protected:
    Clock() {
        model.add_plugin();
        model.serve(art::minimal_pack());
        // The manifest is settled before a test takes its first step. EXPECT is used because
        // GoogleTest's ASSERT macros return from the function and cannot be used in a constructor.
        EXPECT_TRUE(model.settle_manifest());
        handle = world().resource<asset::Assets<ModelAsset>>().add(clock_model());
    }

    ecs::World& world() { return model.world(); }

    /// An instance of the clock model playing as `animation` says.
    Entity spawn(Wc3Animation animation) {
        ModelInstance instance;
        instance.model = handle;
        return world().spawn(std::move(instance), animation);
    }
    // Looks the component up anew on each call, so a check after a step reads the current state.
    // The entity must be alive and carry a Wc3Animation, since the result is dereferenced
    // directly.
    const Wc3Animation& animation(Entity e) { return *world().get<Wc3Animation>(e); }
    void request(Entity e, std::string name) { world().insert(e, PlaySequence{std::move(name)}); }
    /// One frame of `ms` milliseconds.
    void step(double ms) { model.frame(ms / 1000.0); }

    testing::ModelApp model;
    // Declared after the app, so it is destroyed before the app whose store it points into.
    asset::Handle<ModelAsset> handle;
};

TEST_F(Clock, ARequestAtClockZeroSwitchesAtOnceAndIsAppliedBeforeTheClockAdvance) {
    Wc3Animation start;
    start.blend = 200.0f;
    const Entity e = spawn(start);
    // Lower case on purpose: the sequence is called "Walk", so this also shows that names match
    // without regard to case.
    request(e, "walk");
    step(20.0);
    EXPECT_FALSE(world().has<PlaySequence>(e));
    EXPECT_EQ(animation(e).sequence, clock_walk);
    EXPECT_EQ(animation(e).fade, Fade::None);
    // Applying the request after the advance would leave Walk at 0 here; 20 shows that it was
    // switched first and then moved by the whole frame.
    EXPECT_NEAR(animation(e).time, 20.0f, 0.01f) << "the new sequence already moved on";
    EXPECT_NEAR(animation(e).clock, 20.0, 0.01);
}

TEST_F(Clock, AFadeAboveOnePercentIsKeptAsTheOlderFadeWithItsWeightFrozen) {
    Wc3Animation start;
    start.blend = 200.0f;
    const Entity e = spawn(start);
    step(100.0);
    request(e, "Walk");
    step(50.0);
    ASSERT_EQ(animation(e).fade, Fade::FadingOut);
    EXPECT_EQ(animation(e).fade_from.sequence, clock_stand);
    EXPECT_NEAR(animation(e).fade_from.time, 150.0f, 0.01f);
    EXPECT_NEAR(animation(e).fade_left, 150.0f, 0.01f);

    // The fade has 150 of its 200 ms left, so the weight is smoothstep(0.75) = 0.84375. That is
    // the value at the moment Attack is requested, before the next step moves anything.
    const float frozen = smoothstep(150.0f / 200.0f);
    request(e, "Attack");
    step(50.0);
    ASSERT_EQ(animation(e).fade, Fade::FadingOutOverOlder);
    EXPECT_EQ(animation(e).older_fade.sequence, clock_stand);
    EXPECT_FLOAT_EQ(animation(e).older_fade.weight, frozen);
    EXPECT_NEAR(animation(e).older_fade.time, 200.0f, 0.01f) << "moves on with the fade";
    EXPECT_EQ(animation(e).fade_from.sequence, clock_walk);
    step(50.0);
    EXPECT_FLOAT_EQ(animation(e).older_fade.weight, frozen) << "frozen while the fade runs";

    // 100 of 200 ms are left, a weight of 0.5, so the fade from Walk is kept as well. There is
    // room for one older fade, so Walk takes the place of Stand.
    request(e, "Stand");
    step(10.0);
    ASSERT_EQ(animation(e).fade, Fade::FadingOutOverOlder);
    EXPECT_EQ(animation(e).older_fade.sequence, clock_walk) << "the first source is dropped";
    EXPECT_EQ(animation(e).fade_from.sequence, clock_attack);
    EXPECT_EQ(animation(e).sequence, clock_stand);
}

TEST_F(Clock, ANearlyFinishedFadeIsNotKeptAndTheSameSequenceRestartsFromItsOwnPose) {
    Wc3Animation start;
    start.blend = 200.0f;
    const Entity e = spawn(start);
    step(100.0);
    request(e, "Walk");
    // 10 of 200 ms are left, and smoothstep(0.05) = 0.00725 lies below the threshold, so the fade
    // from Stand is dropped rather than kept as an older one.
    step(190.0);
    ASSERT_EQ(animation(e).fade, Fade::FadingOut);
    ASSERT_LT(fade_weight(animation(e)), older_fade_threshold);
    request(e, "walk");
    // A frame of no length applies the request without moving time, so the old pose reads exactly
    // 190 and the new run exactly 0.
    step(0.0);
    EXPECT_EQ(animation(e).fade, Fade::FadingOut);
    EXPECT_EQ(animation(e).fade_from.sequence, clock_walk);
    EXPECT_NEAR(animation(e).fade_from.time, 190.0f, 0.01f);
    EXPECT_EQ(animation(e).time, 0.0f);
}

TEST_F(Clock, AnUnknownNameWarnsKeepsTheSequenceAndDropsTheRequest) {
    ecs::LogCapture log;
    Wc3Animation start;
    start.sequence = clock_walk;
    const Entity e = spawn(start);
    // The line break must appear escaped in the warning, so a name cannot split a log line.
    request(e, "Dance\n");
    step(10.0);
    EXPECT_FALSE(world().has<PlaySequence>(e));
    EXPECT_EQ(animation(e).sequence, clock_walk);
    EXPECT_EQ(log.count("clock.mdx has no sequence \"Dance\\n\""), 1) << log.text();
}

TEST_F(Clock, ARequestWaitsForItsModel) {
    ModelInstance instance;
    // The instance has no model handle, so there is no sequence list to look the name up in. The
    // request stays attached instead of being dropped like an unknown name.
    const Entity e = world().spawn(std::move(instance), Wc3Animation{}, PlaySequence{"Walk"});
    step(10.0);
    EXPECT_TRUE(world().has<PlaySequence>(e));
    EXPECT_EQ(animation(e).clock, 0.0) << "no clock without the model";
}

TEST_F(Clock, WhilePausedTheFadeEndsAndTheOverlayWeighsInButNoTimeMoves) {
    Wc3Animation start;
    start.blend = 100.0f;
    start.overlay = Overlay{clock_attack, 40.0f, 0.0f, 1.0f, OverlayMode::Once};
    const Entity e = spawn(start);
    step(10.0);
    request(e, "Walk");
    // Starts the fade without using any of it, so all 100 ms are still left when the pause begins.
    step(0.0);
    world().get_mut<Wc3Animation>(e)->paused = true;
    step(50.0);
    EXPECT_EQ(animation(e).fade, Fade::FadingOut);
    // The weight moves by the frame's milliseconds over blend: 10 / 100 + 50 / 100 = 0.6.
    EXPECT_NEAR(animation(e).overlay.weight, 0.6f, 1e-5f) << "10 ms before the pause, 50 in it";
    step(50.0);
    EXPECT_EQ(animation(e).fade, Fade::None) << "the fade ends after blend ms";
    EXPECT_FLOAT_EQ(animation(e).overlay.weight, 1.0f) << "stops at the target";
    EXPECT_EQ(animation(e).time, 0.0f);
    EXPECT_NEAR(animation(e).overlay.time, 50.0f, 0.01f) << "moved only before the pause";
    EXPECT_NEAR(animation(e).clock, 110.0, 0.01);
}

TEST_F(Clock, AnOverlayFadingToNothingEnds) {
    Wc3Animation start;
    start.blend = 100.0f;
    start.overlay = Overlay{clock_walk, 990.0f, 0.5f, 0.0f, OverlayMode::Loop};
    const Entity e = spawn(start);
    // 990 + 20 passes the length of 1000 and wraps to 10, while the weight falls by 20 / 100 from
    // 0.5 to 0.3. The next 40 ms would take it below 0, where the overlay ends.
    step(20.0);
    EXPECT_NEAR(animation(e).overlay.time, 10.0f, 0.01f) << "a looping overlay wraps";
    EXPECT_NEAR(animation(e).overlay.weight, 0.3f, 1e-5f);
    step(40.0);
    EXPECT_EQ(animation(e).overlay.mode, OverlayMode::None);
}

TEST_F(Clock, SequencesWrapRestOrRestart) {
    struct Case {
        std::string_view what;
        std::uint64_t sequence;
        float time;
        float rate;
        bool repeat;
        float blend;
        float expected;
        bool restarts;
    };
    // Each case runs for one 50 ms frame. Attack at 790 reaches 840, which is 40 past its end: it
    // rests at 800 without repeat and goes on at 40 with it.
    const Case cases[] = {
        {"a looping sequence wraps", clock_stand, 990.0f, 1.0f, false, 0.0f, 40.0f, false},
        {"backwards it wraps from the end", clock_stand, 10.0f, -1.0f, false, 0.0f, 960.0f, false},
        {"once without repeat rests on its last frame", clock_attack, 790.0f, 1.0f, false, 200.0f,
         800.0f, false},
        {"backwards without repeat has no lower bound", clock_attack, 10.0f, -1.0f, false, 0.0f,
         -40.0f, false},
        {"with repeat and no blend it wraps at once", clock_attack, 790.0f, 1.0f, true, 0.0f, 40.0f,
         false},
        {"with repeat and a blend it restarts with a fade", clock_attack, 790.0f, 1.0f, true,
         200.0f, 40.0f, true},
        {"a looping sequence of length 0 holds 0", clock_still, 0.0f, 1.0f, false, 0.0f, 0.0f,
         false},
        {"an index past the list stays", 9, 123.0f, 1.0f, false, 0.0f, 123.0f, false},
    };
    for (const Case& c : cases) {
        Wc3Animation start;
        start.sequence = c.sequence;
        start.time = c.time;
        start.rate = c.rate;
        start.repeat = c.repeat;
        start.blend = c.blend;
        const Entity e = spawn(start);
        step(50.0);
        EXPECT_NEAR(animation(e).time, c.expected, 0.01f) << c.what;
        EXPECT_EQ(animation(e).fade != Fade::None, c.restarts) << c.what;
        if (c.restarts) {
            // The restart fades from the last frame, 800, and not from the overshot 840.
            EXPECT_EQ(animation(e).fade_from, (FadeFrom{clock_attack, 800.0f, 0.0f})) << c.what;
            // The length is 300 although blend is 200, and the frame that starts the fade takes
            // nothing off it.
            EXPECT_EQ(animation(e).fade_length, 300.0f) << c.what;
            EXPECT_EQ(animation(e).fade_left, 300.0f) << c.what;
        }
        // Removed so that later steps move only the entity of their own case.
        world().despawn(e);
    }
}

TEST_F(Clock, AFadeFromAOnceSequenceStaysOnItsLastFrame) {
    Wc3Animation start;
    start.sequence = clock_attack;
    start.time = 780.0f;
    start.blend = 200.0f;
    const Entity e = spawn(start);
    // Attack is at 790 when the fade starts; another 100 ms would take it to 890, but the source
    // is held at its end, 800.
    step(10.0);
    request(e, "Stand");
    step(100.0);
    EXPECT_EQ(animation(e).fade_from.sequence, clock_attack);
    EXPECT_EQ(animation(e).fade_from.time, 800.0f);
}

TEST_F(Clock, AOneShotGoesTwoSecondsAfterItsEndAndALoopingOneNever) {
    Wc3Animation once;
    once.sequence = clock_attack;
    once.time = 700.0f;
    const Entity ending = spawn(once);
    world().insert(ending, OneShot{});
    const Entity looping = spawn(Wc3Animation{});
    world().insert(looping, OneShot{});
    step(100.0);
    ASSERT_EQ(animation(ending).time, 800.0f);
    // The frame that reaches the end counts too: 100 + 18 * 100 = 1900 ms. The checks sit at 1.9
    // and 2.1 s, so rounding at exactly 2 s cannot decide the result.
    for (int i = 0; i < 18; ++i) {
        step(100.0);
    }
    ASSERT_TRUE(world().is_alive(ending)) << "1.9 s counted";
    step(100.0);
    step(100.0);
    EXPECT_FALSE(world().is_alive(ending)) << "2.1 s counted";
    for (int i = 0; i < 60; ++i) {
        step(100.0);
    }
    EXPECT_TRUE(world().is_alive(looping));
}

}  // namespace
}  // namespace vornhall::wc3
