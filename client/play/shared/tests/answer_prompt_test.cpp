// The timed prompts' shared pieces: the time left, the countdown's whole seconds, the share of
// the draining bar, and two prompts open together each draining by its own window without
// spawning anything while they only drain.

#include "client/play/shared/answer_prompt.hpp"

#include <chrono>
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "client/play/lobby/tests/prompt_fixture.hpp"

namespace vornhall::play {
namespace {
namespace answer_prompt_test {

using namespace std::chrono_literals;

TEST(AnswerPromptTime, RemainingSecondsAndTheirCountdown) {
    const net::Clock::time_point now = net::Clock::time_point{} + 1000s;
    struct Case {
        net::Clock::time_point deadline;
        float remaining;
        std::uint64_t shown;
    };
    const Case cases[] = {
        {now + 30s, 30.0f, 30},   {now + 10'200ms, 10.2f, 11},
        {now + 10s, 10.0f, 10},   {now + 1ns, 0.0f, 1},  // a bar almost empty still reads 1 s
        {now + 999ms, 0.999f, 1}, {now, 0.0f, 0},
        {now - 5s, 0.0f, 0},
    };
    for (const Case& c : cases) {
        const float remaining = remaining_seconds(c.deadline, now);
        EXPECT_NEAR(remaining, c.remaining, 1e-4f);
        EXPECT_EQ(shown_seconds(remaining), c.shown) << remaining;
    }
    EXPECT_GT(remaining_seconds(net::Clock::time_point::max(), now), 9e9f)
        << "a deadline at the clock's end is far away, not wrapped around";
    EXPECT_EQ(shown_seconds(-3.0f), 0u);
    EXPECT_EQ(shown_seconds(std::nanf("")), 0u);
    EXPECT_EQ(shown_seconds(std::numeric_limits<float>::infinity()),
              std::numeric_limits<std::uint64_t>::max());
}

TEST(AnswerPromptTime, TheBarDrainsByItsWindow) {
    struct Case {
        float remaining;
        std::chrono::milliseconds window;
        float pixels;
    };
    const Case cases[] = {
        {15.0f, 30s, 130.0f}, {30.0f, 30s, 260.0f},
        {45.0f, 60s, 195.0f}, {75.0f, 60s, 260.0f},  // more left than the window: full, never wider
        {0.0f, 30s, 0.0f},    {0.004f, 0ms, 104.0f},  // a window of 0 is taken as 0.01 s
        {0.0f, 0ms, 0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(drain_fraction(c.remaining, c.window) * drain_track_width, c.pixels, 0.01f)
            << c.remaining << " s of " << c.window.count() << " ms";
    }
}

TEST(AnswerPromptBars, TwoPromptsDrainByTheirOwnWindowsAndSpawnNothingWhileDraining) {
    test::PromptRig rig;
    rig.find_match(30s, 15s);
    rig.send({test::event(session::event_kind::duel_challenge,
                          protocol::server::DuelChallenge{"Bo", 20'000})});
    rig.advance(15s);
    rig.frames(2);
    const ecs::Entity ready = rig.one<queue::Prompt>();
    ecs::Entity duel = rig.one<duel::Prompt>();
    ASSERT_FALSE(ready.is_null());
    ASSERT_FALSE(duel.is_null());
    EXPECT_NEAR(rig.bar_under(ready), 0.0f, 0.01f) << "the ready prompt's deadline has passed";
    EXPECT_NEAR(rig.bar_under(duel), 25.0f, 0.01f);

    rig.find_match(30s, 15s);
    const std::size_t entities = rig.world().entity_count();
    for (int step = 0; step < 4; ++step) {
        rig.advance(1s);
        rig.frames(1);
        EXPECT_EQ(rig.world().entity_count(), entities);
    }
    EXPECT_NEAR(rig.bar_under(ready), 11.0f / 30.0f * 100.0f, 0.01f);
    EXPECT_NEAR(rig.bar_under(duel), 1.0f / 20.0f * 100.0f, 0.01f);
}

TEST(AnswerPromptStack, ColumnsStandOneAboveTheOtherAroundTheMiddle) {
    struct Case {
        std::vector<float> heights;
        std::vector<float> offsets;
    };
    // NOTE: 12 px between columns: a lone one stays in the middle; two of 200 and 100 span 312 px.
    const Case cases[] = {
        {{}, {}},
        {{180.0f}, {0.0f}},
        {{200.0f, 100.0f}, {-56.0f, 106.0f}},
        {{100.0f, 100.0f, 100.0f}, {-112.0f, 0.0f, 112.0f}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(stacked_offsets(c.heights, prompt_stack_gap), c.offsets) << c.heights.size();
    }
}

}  // namespace answer_prompt_test
}  // namespace
}  // namespace vornhall::play
