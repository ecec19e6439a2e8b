// The shaders' clock: the game clock's seconds wrapped so that a 32-bit float keeps them fine
// however long the game runs, with the wrap invisible to the sines the shaders take of it.

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "engine/render/render_world.hpp"

namespace vornhall::render {
namespace {

TEST(ShaderClock, WrapsTheGameClockIntoOnePeriod) {
    const double period = shader_clock_period;
    struct Case {
        double seconds;
        double expected;
    };
    const Case cases[] = {
        {0.0, 0.0},
        {1.5, 1.5},
        {period - 0.25, period - 0.25},
        {period, 0.0},
        {period + 2.25, 2.25},
        {7.0 * period + 100.0, 100.0},
        {-1.0, period - 1.0},
        {std::numeric_limits<double>::quiet_NaN(), 0.0},
        {std::numeric_limits<double>::infinity(), 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        const float clock = shader_clock(c.seconds);
        EXPECT_NEAR(clock, c.expected, 1e-4);
        EXPECT_GE(clock, 0.0f);
        EXPECT_LT(clock, static_cast<float>(period));
    }
}

TEST(ShaderClock, KeepsAMillisecondAfterADayAndTheShadersSinesRunOnAcrossTheWrap) {
    // A day and a half in: a float of the plain seconds moves in steps of 8 ms.
    const double late = 36.0 * 3600.0;
    for (int ms = 1; ms <= 5; ++ms) {
        const double later = late + ms / 1000.0;
        const float step = shader_clock(later) - shader_clock(late);
        // The wrap may fall between the two instants.
        const float wrapped_step =
            step < 0.0f ? step + static_cast<float>(shader_clock_period) : step;
        EXPECT_NEAR(wrapped_step, ms / 1000.0, 1e-4) << ms << " ms";
    }
    // The frequencies the game's shaders use (radians a second) and finer ones.
    for (const double frequency : {0.7, 0.9, 1.1, 2.3, 2.6, 0.01, 3.17}) {
        SCOPED_TRACE(frequency);
        for (int turn = 1; turn <= 3; ++turn) {
            const double wrap = turn * shader_clock_period;
            const double before = std::sin(frequency * shader_clock(wrap - 0.002));
            const double after = std::sin(frequency * shader_clock(wrap + 0.002));
            EXPECT_NEAR(before, after, 0.02);
        }
    }
}

}  // namespace
}  // namespace vornhall::render
