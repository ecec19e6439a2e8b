/*
 * Runs tables of edge-case floats through `fmt_number`, `check_positive`, `check_non_negative` and
 * `seconds_to_ticks`, and compares the printed text, the error or the tick count with what each
 * row expects. Error texts are compared whole, so rewording a message in the checks breaks a row
 * here. The check tables also use `fmt_number` for their traces, and their expected messages
 * contain printed numbers, so a change in number printing shows up in those tests too.
 */
#include "content/pack/values.hpp"

#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

namespace vornhall::content {
namespace {

constexpr float inf = std::numeric_limits<float>::infinity();
const float nan = std::numeric_limits<float>::quiet_NaN();

TEST(ContentNumbers, PrintShortestPlainRoundTrip) {
    const struct {
        float value;
        const char* text;
    } cases[] = {
        {0.05f, "0.05"},
        {-3.0f, "-3"},
        {1.5f, "1.5"},
        {0.0f, "0"},
        {-0.0f, "-0"},
        {1e20f, "100000000000000000000"},
        {inf, "inf"},
        {-inf, "-inf"},
        {nan, "NaN"},
        // Shortest round trip: the next floats are 16 apart here.
        {143165568.0f, "143165570"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fmt_number(c.value), c.text);
    }
}

TEST(ValueChecks, PositiveAndNonNegative) {
    // The smallest float above zero must count as positive, so a check against a small tolerance
    // instead of zero would fail this row.
    const float subnormal = std::numeric_limits<float>::denorm_min();
    const struct {
        float value;
        const char* positive;      // "" passes
        const char* non_negative;  // "" passes
    } cases[] = {
        {1.0f, "", ""},
        {subnormal, "", ""},
        {0.0f, "0 must be positive", ""},
        {-0.0f, "-0 must be positive", ""},
        {-1.0f, "-1 must be positive", "-1 must be non-negative"},
        {inf, "inf must be positive", "inf must be non-negative"},
        {-inf, "-inf must be positive", "-inf must be non-negative"},
        {nan, "NaN must be positive", "NaN must be non-negative"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(fmt_number(c.value));
        const Checked<float> positive = check_positive(c.value);
        EXPECT_EQ(positive ? std::string() : positive.error(), c.positive);
        const Checked<float> non_negative = check_non_negative(c.value);
        EXPECT_EQ(non_negative ? std::string() : non_negative.error(), c.non_negative);
    }
    // The value that passes comes back unchanged, sign of zero included.
    EXPECT_TRUE(std::signbit(*check_non_negative(-0.0f)));
}

TEST(ValueChecks, SecondsToTicks) {
    // Rows follow 30 ticks to the second: 0.02 s is 0.6 ticks and gives 1, 0.01 s is 0.3 and gives
    // 0. 143165568 s makes 4294967040 ticks, still within 32 bits; the next float, 143165584,
    // would make 4294967520, above the limit of 4294967295.
    const struct {
        float seconds;
        Ticks ticks;          // when `message` is empty
        const char* message;  // "" passes
    } cases[] = {
        {0.0f, 0, ""},
        {0.01f, 0, ""},
        {0.05f, 2, ""},  // 1.5 ticks, halves away from zero
        {1.0f / 60.0f, 1, ""},
        {0.02f, 1, ""},
        {1.0f, 30, ""},
        {143165568.0f, 4294967040u, ""},
        {143165584.0f, 0, "143165580 s is too long"},
        {200000000.0f, 0, "200000000 s is too long"},
        {-1.0f, 0, "-1 must be non-negative"},
        {-0.0f, 0, ""},
        {inf, 0, "inf must be non-negative"},
        {nan, 0, "NaN must be non-negative"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(fmt_number(c.seconds));
        const Checked<Ticks> ticks = seconds_to_ticks(c.seconds);
        if (*c.message == '\0') {
            // A failed ASSERT ends the test at once, so `*ticks` is not read when there is no
            // value.
            ASSERT_TRUE(ticks.has_value()) << ticks.error();
            EXPECT_EQ(*ticks, c.ticks);
        } else {
            ASSERT_FALSE(ticks.has_value());
            EXPECT_EQ(ticks.error(), c.message);
        }
    }
}

}  // namespace
}  // namespace vornhall::content
