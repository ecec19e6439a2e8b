/*
 * Checks the path of player input towards the server: directions squeezed into signed bytes, wire
 * frames read back into move inputs, the fingerprint of build and content, and the input buffer
 * that grows on misses and shrinks in quiet periods. The buffer tests drive one struct through
 * made-up times, so each call depends on the calls before it.
 */
#include "session/input.hpp"

#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/hash.hpp"

namespace vornhall::session {
namespace {

TEST(QuantizeDirection, Cases) {
    struct Case {
        sim::Vec2 v;
        std::int8_t x;
        std::int8_t y;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Vectors longer than 1 are scaled to unit length and shorter ones keep theirs: (3, 4) becomes
    // (0.6, 0.8), and times 127 that rounds to 76 and 102. One component that is not finite turns
    // the whole vector into zero.
    const std::vector<Case> cases = {
        {{3, 4}, 76, 102},
        {{nan, 1}, 0, 0},
        {{1, std::numeric_limits<float>::infinity()}, 0, 0},
        {{0.6f, 0.8f}, 76, 102},
        {{-1, 0}, -127, 0},
        {{0.5f / 127.0f, -0.5f / 127.0f}, 1, -1},  // half away from zero
        {{0, 0}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.v.x << ", " << c.v.y);
        const Aim q = quantize_direction(c.v);
        EXPECT_EQ(q.x, c.x);
        EXPECT_EQ(q.y, c.y);
    }
}

TEST(MoveInputOf, ReadsTheWireFrame) {
    protocol::TickInput frame;
    frame.tick = 77;
    frame.move_x = 76;
    frame.move_y = -102;
    frame.facing = protocol::Facing{0, 127};
    frame.jump = true;
    frame.unit = 5;
    const MoveInput input = move_input_of(frame);
    EXPECT_EQ(input.tick, 77u);
    EXPECT_EQ(input.move_x, 76);
    EXPECT_EQ(input.move_y, -102);
    ASSERT_TRUE(input.facing);
    EXPECT_EQ(input.facing->y, 127);
    EXPECT_TRUE(input.jump);
    frame.facing.reset();
    // A missing facing stays missing and does not become a zero direction.
    EXPECT_FALSE(move_input_of(frame).facing);
}

TEST(BuildFingerprint, ChangesWithTheContentHash) {
    const std::string_view revision = "0123456789abcdef0123456789abcdef01234567";
    EXPECT_EQ(build_fingerprint(revision, 0), fnv1a64(revision));
    EXPECT_NE(build_fingerprint(revision, 1), build_fingerprint(revision, 2));
    EXPECT_NE(build_fingerprint(revision, 1),
              build_fingerprint("1123456789abcdef0123456789abcdef01234567", 1));
    // Hashing empty text leaves the offset basis, which shows that the content hash is mixed in by
    // XOR.
    EXPECT_EQ(build_fingerprint("", 0x1234), fnv1a64_constants::offset_basis ^ 0x1234);
}

struct InputBufferTest : testing::Test {
    ClockEstimate clock;
    InputBuffer buffer;

    void SetUp() override {
        add_clock_sample(clock, 0.0, 0.05, 0, 0.0f);  // srtt 0.05: settles after 0.55 s
    }
};

TEST_F(InputBufferTest, MissesRaiseAtMostOnceASecondAndNeverAboveEight) {
    std::uint32_t misses = 0;
    adapt_input_buffer(buffer, clock, misses, 1.0, 0.0);  // first sight of the counter
    EXPECT_EQ(buffer.input_buffer, 2.0);
    for (int i = 1; i <= 100; ++i) {
        // The miss counter is a running total; the buffer reacts to its growth since the last
        // call.
        ++misses;
        adapt_input_buffer(buffer, clock, misses, 1.0 + 0.1 * i, 0.0);
    }
    // Ten seconds of misses every 0.1 s: one raise a second, capped at 8.
    EXPECT_EQ(buffer.input_buffer, 8.0);
    InputBuffer fresh;
    adapt_input_buffer(fresh, clock, 0, 1.0, 0.0);
    for (int i = 1; i <= 25; ++i) {
        adapt_input_buffer(fresh, clock, static_cast<std::uint32_t>(i), 1.0 + 0.1 * i, 0.0);
    }
    EXPECT_EQ(fresh.input_buffer, 5.0);  // raises at 1.1, 2.1 and 3.1
}

TEST_F(InputBufferTest, NoAdaptationWhileSettling) {
    adapt_input_buffer(buffer, clock, 0, 10.0, 9.8);
    // Settling that began at 9.8 lasts until 10.35, so the five misses at 10.1 raise nothing.
    adapt_input_buffer(buffer, clock, 5, 10.1, 9.8);
    EXPECT_EQ(buffer.input_buffer, 2.0);
    // The total is stored all the same, or these misses would count as new once settling ends.
    EXPECT_EQ(buffer.last_input_misses, 5u);
}

TEST_F(InputBufferTest, QuietSecondsLowerItButNotBelowTwiceTheJitter) {
    buffer.input_buffer = 4.0;
    buffer.last_buffer_raise = 0.0;
    // Lowering takes 8 s without a raise, counted from 0.0, so 7.9 is still too early.
    adapt_input_buffer(buffer, clock, 0, 7.9, 0.0);
    EXPECT_EQ(buffer.input_buffer, 4.0);
    adapt_input_buffer(buffer, clock, 0, 8.0, 0.0);
    EXPECT_EQ(buffer.input_buffer, 3.0);
    adapt_input_buffer(buffer, clock, 0, 15.9, 0.0);
    EXPECT_EQ(buffer.input_buffer, 3.0);  // another 8 s must pass
    clock.rttvar = 0.05;                  // 2 x 0.05 s is 3 ticks
    adapt_input_buffer(buffer, clock, 0, 16.0, 0.0);
    // The wait is over, but the jitter floor of 3 ticks holds the value.
    EXPECT_EQ(buffer.input_buffer, 3.0);
    clock.rttvar = 0.0;
    adapt_input_buffer(buffer, clock, 0, 16.1, 0.0);
    // The attempt held back at 16.0 did not restart the wait, so the value drops as soon as the
    // floor does.
    EXPECT_EQ(buffer.input_buffer, 2.0);
    adapt_input_buffer(buffer, clock, 0, 30.0, 0.0);
    EXPECT_EQ(buffer.input_buffer, 1.0);
    adapt_input_buffer(buffer, clock, 0, 50.0, 0.0);
    // One tick is the lowest value however long the quiet lasts.
    EXPECT_EQ(buffer.input_buffer, 1.0);
}

}  // namespace
}  // namespace vornhall::session
