/*
 * Pins the exact outputs of the FNV-1a hash and the SplitMix64 generator, so that a change to
 * either shows up as a changed number. Further tests cover streaming, a custom starting state and
 * the range of the fractions.
 */
#include "engine/core/hash.hpp"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vornhall {
namespace {

TEST(Fnv1a64, MatchesPublishedValues) {
    // No byte is mixed in, so the result is the offset basis itself.
    EXPECT_EQ(fnv1a64(std::string_view{}), 0xcbf29ce484222325ULL);
    EXPECT_EQ(fnv1a64("a"), 0xaf63dc4c8601ec8cULL);
    EXPECT_EQ(fnv1a64("foobar"), 0x85944171f73967e8ULL);
    const std::vector<std::uint8_t> zero_byte = {0};
    // XOR with 0 changes nothing, but the multiplication still runs, so a zero byte counts.
    EXPECT_EQ(fnv1a64(zero_byte), 0xaf63bd4c8601b7dfULL);
}

TEST(Fnv1a64, StreamingInPiecesEqualsOneShotAndIsConstexpr) {
    Fnv1a64 hasher;
    hasher.update("foo");
    hasher.update(std::string_view{});
    hasher.update("bar");
    EXPECT_EQ(hasher.value(), fnv1a64("foobar"));
    // Evaluated by the compiler, so losing `constexpr` breaks the build.
    static_assert(fnv1a64("a") == 0xaf63dc4c8601ec8cULL);
}

TEST(Fnv1a64, StartsFromAGivenState) {
    // A caller may mix another fingerprint into the starting value.
    Fnv1a64 hasher{fnv1a64_constants::offset_basis ^ 0x1234};
    hasher.update("x");
    EXPECT_EQ(hasher.value(),
              ((fnv1a64_constants::offset_basis ^ 0x1234) ^ 'x') * fnv1a64_constants::prime);
}

TEST(SplitMix64, MatchesTheReferenceSequence) {
    // First outputs of the published generator for seed 0 and seed 1234567.
    SplitMix64 zero{0};
    EXPECT_EQ(zero.next(), 0xe220a8397b1dcdafULL);
    EXPECT_EQ(zero.next(), 0x6e789e6aa1b965f4ULL);
    EXPECT_EQ(zero.next(), 0x06c45d188009454fULL);
    SplitMix64 seeded{1234567};
    EXPECT_EQ(seeded.next(), 6457827717110365317ULL);
    EXPECT_EQ(seeded.next(), 3203168211198807973ULL);
    // Each output adds one `step` to the state.
    EXPECT_EQ(seeded.state, 1234567 + 2 * SplitMix64::step);
}

TEST(SplitMix64, FractionsLieInTheUnitInterval) {
    // Equal seeds keep the two in step, so `b` shows the raw output behind each fraction of `a`.
    SplitMix64 a{42};
    SplitMix64 b{42};
    for (int i = 0; i < 1000; ++i) {
        const std::uint64_t raw = b.next();
        const float f = a.next_f32();
        EXPECT_GE(f, 0.0f);
        EXPECT_LT(f, 1.0f);
        // The shift leaves 24 bits, which a float holds exactly. The largest result is 16777215 /
        // 16777216, so rounding never reaches 1.
        EXPECT_EQ(f, static_cast<float>(raw >> 40) / 16777216.0f);
    }
    SplitMix64 c{7};
    for (int i = 0; i < 1000; ++i) {
        const double d = c.next_f64();
        EXPECT_GE(d, 0.0);
        EXPECT_LT(d, 1.0);
    }
    // The first output for seed 0 is 0xe220a839..., whose fraction is about 0.883.
    SplitMix64 zero{0};
    EXPECT_NEAR(zero.next_f64(), 0.883, 0.001);
}

}  // namespace
}  // namespace vornhall
