/*
 * Checks conversions between text and floating-point numbers, and from floats to unsigned
 * integers. Parsing gives no value for malformed text, while a well-formed number out of range
 * becomes infinity or zero. Formatting writes plain digits without an exponent, and its result
 * must parse back to the same value. The integer conversions cut off the fraction and clamp to the
 * range of the type.
 */
#include "engine/core/number.hpp"

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace vornhall {
namespace {

struct ParseCase {
    std::string text;
    // Empty means that the text must be refused. Overflow is no refusal and is listed as infinity.
    std::optional<float> expected;
};

TEST(ParseF32, AcceptsOnlyStrictDecimalLiterals) {
    const float inf = std::numeric_limits<float>::infinity();
    // 1e39 is above the largest float, about 3.4e38, but would fit a double; 1e400 fits neither,
    // and both must give infinity. The exponent of 1e99999999999 doesn't even fit 32 bits. 0e99999
    // stays 0, since its digits are zero whatever the exponent.
    const ParseCase cases[] = {
        {"0", 0.0f},
        {"+1.5", 1.5f},
        {"-2", -2.0f},
        {"1.", 1.0f},
        {".5", 0.5f},
        {"1e3", 1000.0f},
        {"1E+3", 1000.0f},
        {"25e-1", 2.5f},
        {"0.1", 0.1f},
        {"inf", inf},
        {"-INF", -inf},
        {"Infinity", inf},
        {"+infinity", inf},
        {"1e39", inf},
        {"-1e39", -inf},
        {"1e400", inf},
        {"1e99999999999", inf},
        {"1e-50", 0.0f},
        {"1e-400", 0.0f},
        {"0e99999", 0.0f},
        {"", std::nullopt},
        {".", std::nullopt},
        {"+", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"1e", std::nullopt},
        {"1e+", std::nullopt},
        {"0x10", std::nullopt},
        {"1,5", std::nullopt},
        {"--1", std::nullopt},
        {"infin", std::nullopt},
        {"abc", std::nullopt},
    };
    for (const ParseCase& c : cases) {
        std::optional<float> got = parse_f32(c.text);
        // Ends the test on a mismatch, so below this line either both sides hold a value or
        // neither does.
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << "'" << c.text << "'";
        if (got) {
            // Exact comparison works because the expected literals are rounded to the nearest
            // float as well. NaN has a test of its own, as it equals nothing, not even itself.
            EXPECT_EQ(*got, *c.expected) << "'" << c.text << "'";
        }
    }
}

TEST(ParseF32, ReadsNanInAnyCaseAndTheNearestFloat) {
    ASSERT_TRUE(parse_f32("nan"));
    EXPECT_TRUE(std::isnan(*parse_f32("NaN")));
    EXPECT_TRUE(std::isnan(*parse_f32("-nAn")));
    // 16777217 is not representable; the nearest float (ties to even) is 16777216.
    EXPECT_EQ(*parse_f32("16777217"), 16777216.0f);
    // Must round to the largest finite float and not spill over into infinity.
    EXPECT_EQ(*parse_f32("3.4028235e38"), std::numeric_limits<float>::max());
    // -0 and 0 compare equal, so only the sign bit can show that the sign was kept.
    EXPECT_TRUE(std::signbit(*parse_f32("-0")));
}

TEST(ParseF64, ReadsTheNearestDouble) {
    EXPECT_EQ(*parse_f64("0.1"), 0.1);
    // The largest double is about 1.8e308, so this overflows, yet it is still a number and not a
    // refusal.
    EXPECT_EQ(*parse_f64("1e309"), std::numeric_limits<double>::infinity());
    EXPECT_FALSE(parse_f64("1e"));
}

TEST(FormatF32, PrintsShortestPlainText) {
    struct Case {
        float value;
        FloatStyle style;
        std::string expected;
    };
    // WithPoint adds .0 to a whole number, turning -3 into -3.0, but leaves inf and NaN as they
    // are. A third prints as 0.33333334, the fewest digits that still lead back to the same float.
    const Case cases[] = {
        {0.05f, FloatStyle::Shortest, "0.05"},
        {-3.0f, FloatStyle::Shortest, "-3"},
        {-3.0f, FloatStyle::WithPoint, "-3.0"},
        {1e20f, FloatStyle::WithPoint, "100000000000000000000.0"},
        {0.1f, FloatStyle::Shortest, "0.1"},
        {1.0f / 3.0f, FloatStyle::Shortest, "0.33333334"},
        {-0.0f, FloatStyle::WithPoint, "-0.0"},
        {std::numeric_limits<float>::infinity(), FloatStyle::WithPoint, "inf"},
        {-std::numeric_limits<float>::infinity(), FloatStyle::Shortest, "-inf"},
        {std::numeric_limits<float>::quiet_NaN(), FloatStyle::WithPoint, "NaN"},
        {1e-7f, FloatStyle::Shortest, "0.0000001"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(format_f32(c.value, c.style), c.expected);
    }
}

TEST(FormatF32, RoundTripsThroughParse) {
    // Takes in the edges of the range: 1e-38f and 1e-45f are subnormal, and 3.4028235e38f is the
    // largest float. The two doubles below are the smallest and largest of their type.
    const float values[] = {0.05f, 123.456f, 1e-38f, 1e-45f, 3.4028235e38f, 7.0f, -0.3f};
    for (float v : values) {
        EXPECT_EQ(*parse_f32(format_f32(v)), v) << format_f32(v);
    }
    EXPECT_EQ(*parse_f64(format_f64(5e-324)), 5e-324);
    EXPECT_EQ(*parse_f64(format_f64(1.7976931348623157e308)), 1.7976931348623157e308);
}

TEST(SaturatingConversion, TruncatesAndClampsToTheType) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float value;
        std::uint32_t u32;
        std::uint64_t u64;
    };
    // Just below 2^32 floats are 256 apart, so the largest one there is 4294967296 - 256 =
    // 4294967040. 2^32 itself clamps to the 32-bit maximum but fits 64 bits unchanged, and 1e30 is
    // too large for both. Negative values and NaN give 0.
    const Case cases[] = {
        {0.0f, 0, 0},
        {-0.0f, 0, 0},
        {2.99f, 2, 2},
        {-1.5f, 0, 0},
        {-inf, 0, 0},
        {nan, 0, 0},
        // The largest float below 2^32 still fits; 2^32 itself does not.
        {4294967040.0f, 4294967040u, 4294967040u},
        {4294967296.0f, std::numeric_limits<std::uint32_t>::max(), 4294967296u},
        {1e30f, std::numeric_limits<std::uint32_t>::max(),
         std::numeric_limits<std::uint64_t>::max()},
        {inf, std::numeric_limits<std::uint32_t>::max(), std::numeric_limits<std::uint64_t>::max()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(saturating_u32(c.value), c.u32) << c.value;
        EXPECT_EQ(saturating_u64(c.value), c.u64) << c.value;
    }
    // The largest float below 2^64.
    EXPECT_EQ(saturating_u64(18446742974197923840.0f), 18446742974197923840u);
}

}  // namespace
}  // namespace vornhall
