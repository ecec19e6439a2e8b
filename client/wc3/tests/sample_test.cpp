/*
 * Checks how animation tracks turn a time into a scalar, vector or rotation. A sample looks at the
 * keys inside the window of the current sequence, or inside a looping global sequence when the
 * track names one, then holds or blends the neighbouring keys by the track's interpolation. The
 * small builders below supply tracks and times, so each case states only what differs. The last
 * test also requires that sampling makes no heap allocation.
 */
#include "client/wc3/animation/sample.hpp"

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "client/wc3/tests/allocations.hpp"

namespace vornhall::wc3 {
namespace {

// No key or expected blend in the scalar table is negative, so a result of -1 can only mean that
// the sampler found no key to use.
constexpr float fallback = -1.0F;
constexpr std::uint32_t forever = std::numeric_limits<std::uint32_t>::max();

// Leaves the global durations empty and the global clock at 0, so these times suit tracks that
// follow the current sequence. The window runs from `start` to `end`, and a key at either end
// belongs to it.
SampleTime sample_at(std::uint32_t time, std::uint32_t start, std::uint32_t end) {
    return SampleTime{{}, 0, time, start, end};
}

/// Keys 100 → 1, 200 → 3, 300 → 7; the first two carry tangents (in, out) when asked.
Track<float> three_keys(Interpolation kind, bool tangents_on_first, bool tangents_on_second) {
    Track<float> track{kind, std::nullopt, {{100, 1.0F, {}}, {200, 3.0F, {}}, {300, 7.0F, {}}}};
    if (tangents_on_first) {
        // Each pair holds the incoming tangent, then the outgoing one. The segment from 100 to 200
        // uses the outgoing 2 here and the incoming 4 of the next key; the zeros are the unused
        // sides.
        track.keys[0].tangents = std::array<float, 2>{0.0F, 2.0F};
    }
    if (tangents_on_second) {
        track.keys[1].tangents = std::array<float, 2>{4.0F, 0.0F};
    }
    return track;
}

struct ScalarCase {
    const char* name;
    Track<float> track;
    SampleTime now;
    float expected;
};

TEST(TrackSampling, ScalarTable) {
    const Track<float> linear = three_keys(Interpolation::Linear, false, false);
    // The second field is an index into the durations below, not a time. Index 0 lasts 1000, so
    // the clock at 2250 wraps to 250, a quarter of the way from 0 to 10, giving 2.5.
    Track<float> global{Interpolation::Linear, 0, {{0, 0.0F, {}}, {1000, 10.0F, {}}}};
    Track<float> global_past_end = global;
    // Index 5 lies past the two durations, and must be handled like a duration of 0 instead of
    // being read.
    global_past_end.global_sequence = 5;
    static const std::vector<std::uint32_t> durations{1000, 0};
    Track<float> global_zero = global;
    global_zero.global_sequence = 1;
    // Halfway between 1 and 3, the Hermite weights are 0.5 for each value and 0.125 and -0.125 for
    // the tangents: 0.5 + 0.25 + 1.5 - 0.5 = 1.75. Bezier takes the tangents as control points:
    // 0.125 + 0.75 + 1.5 + 0.375 = 2.75. If either side of the segment lacks tangents, both kinds
    // give the linear 2.
    const std::vector<ScalarCase> cases{
        {"before the window's first key", linear, sample_at(50, 50, 300), 1.0F},
        {"exactly at a key", linear, sample_at(200, 100, 300), 3.0F},
        {"between two keys", linear, sample_at(150, 100, 300), 2.0F},
        {"after the last key", linear, sample_at(350, 100, 400), 7.0F},
        {"a sequence without keys", linear, sample_at(450, 400, 500), fallback},
        {"one key in the window, early", linear, sample_at(160, 150, 250), 3.0F},
        {"one key in the window, late", linear, sample_at(240, 150, 250), 3.0F},
        {"only key outside the window",
         Track<float>{Interpolation::Linear, std::nullopt, {{50, 9.0F, {}}}},
         sample_at(150, 100, 300), fallback},
        {"no keys", Track<float>{Interpolation::Linear, std::nullopt, {}}, sample_at(150, 100, 300),
         fallback},
        {"none holds the earlier key", three_keys(Interpolation::None, false, false),
         sample_at(199, 100, 300), 1.0F},
        {"hermite without tangents is linear", three_keys(Interpolation::Hermite, false, false),
         sample_at(150, 100, 300), 2.0F},
        {"hermite with one side's tangents is linear",
         three_keys(Interpolation::Hermite, true, false), sample_at(150, 100, 300), 2.0F},
        {"hermite", three_keys(Interpolation::Hermite, true, true), sample_at(150, 100, 300),
         1.75F},
        {"bezier without tangents is linear", three_keys(Interpolation::Bezier, false, true),
         sample_at(150, 100, 300), 2.0F},
        {"bezier", three_keys(Interpolation::Bezier, true, true), sample_at(150, 100, 300), 2.75F},
        {"global sequence", global, SampleTime{durations, 2250, 0, 0, 0}, 2.5F},
        {"global sequence ignores the sequence", global, SampleTime{durations, 2250, 777, 700, 800},
         2.5F},
        {"global sequence of duration 0", global_zero, SampleTime{durations, 2250, 500, 0, 1000},
         0.0F},
        {"global sequence past the end", global_past_end, SampleTime{durations, 2250, 500, 0, 1000},
         0.0F},
    };
    for (const ScalarCase& c : cases) {
        EXPECT_FLOAT_EQ(sample_scalar_track(c.track, c.now, fallback), c.expected) << c.name;
    }
    // A zero-duration or missing global sequence runs on the window [0, 2^32 - 1] at time 0.
    Track<float> late_first{Interpolation::Linear, 1, {{5000, 4.0F, {}}, {forever, 8.0F, {}}}};
    // The first key at 5000 lies inside the wide window but after time 0, so its value 4 is held.
    // A window of [0, 0] would contain no key and give the fallback instead.
    EXPECT_FLOAT_EQ(sample_scalar_track(late_first, SampleTime{durations, 99, 0, 0, 0}, fallback),
                    4.0F);
}

TEST(TrackSampling, VectorTracksInterpolatePerComponent) {
    const Track<Vec3> track{
        Interpolation::Linear, std::nullopt, {{0, {0, 10, -4}, {}}, {100, {1, 20, 4}, {}}}};
    // A quarter of the way along, the second component is 10 + 0.25 × 10 = 12.5 and the third is
    // -4 + 0.25 × 8 = -2.
    const Vec3 mid = sample_vec3_track(track, sample_at(25, 0, 100), {9, 9, 9});
    EXPECT_FLOAT_EQ(mid[0], 0.25F);
    EXPECT_FLOAT_EQ(mid[1], 12.5F);
    EXPECT_FLOAT_EQ(mid[2], -2.0F);
    // The window from 200 to 300 holds no key, so the caller's fallback comes back. Its three
    // different numbers would expose swapped components.
    const Vec3 none = sample_vec3_track(track, sample_at(250, 200, 300), {9, 8, 7});
    EXPECT_EQ(none, (Vec3{9, 8, 7}));
}

// Compares component by component, so a quaternion and its negation count as different here
// although they describe the same rotation. Expected values must therefore have the right sign.
void expect_quat_near(const Quat& actual, const Quat& expected, const char* what) {
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(actual[i], expected[i], 1e-5F) << what << " component " << i;
    }
}

TEST(TrackSampling, RotationTracks) {
    // Quaternions are stored x, y, z, w and hold the sine and cosine of half the angle, so a
    // quarter turn uses 45 degrees and half of that turn uses 22.5.
    const float s45 = std::sin(0.25F * std::numbers::pi_v<float>);
    const float s22 = std::sin(0.125F * std::numbers::pi_v<float>);
    const float c22 = std::cos(0.125F * std::numbers::pi_v<float>);
    // Key 2 is a quarter turn about z on the far hemisphere, and not unit length.
    const Track<Quat> track{Interpolation::Linear,
                            std::nullopt,
                            {{0, {0, 0, 0, 2}, {}}, {100, {0, 0, -2 * s45, -2 * s45}, {}}}};
    expect_quat_near(sample_quat_track(track, sample_at(0, 0, 100)), {0, 0, 0, 1},
                     "held key is normalised");
    // The dot product of the two keys is negative, so one must be negated before blending. Without
    // that the blend would take the long way round instead of stopping at an eighth of a turn
    // about z.
    expect_quat_near(sample_quat_track(track, sample_at(50, 0, 100)), {0, 0, s22, c22},
                     "shorter arc");
    expect_quat_near(sample_quat_track(track, sample_at(150, 200, 300)), identity_quat,
                     "no key: identity");
    Track<Quat> held = track;
    held.interpolation = Interpolation::None;
    expect_quat_near(sample_quat_track(held, sample_at(99, 0, 100)), {0, 0, 0, 1},
                     "none holds the earlier key");
    Track<Quat> hermite = track;
    hermite.interpolation = Interpolation::Hermite;
    expect_quat_near(sample_quat_track(hermite, sample_at(50, 0, 100)), {0, 0, s22, c22},
                     "no tangents: slerp");

    // Rotations closer than the threshold fall back to normalised linear interpolation.
    const Quat near{0, 0, 1e-4F, 1};
    // In float the dot product of these two is exactly 1, so the angle between them comes out as 0
    // and the usual division by its sine would give not-a-number.
    const Quat blended = slerp({0, 0, 0, 1}, near, 0.5F);
    EXPECT_TRUE(std::isfinite(blended[3]));
    EXPECT_NEAR(blended[2], 0.5e-4F, 1e-6F);
    EXPECT_NEAR(std::hypot(blended[2], blended[3]), 1.0F, 1e-6F);

    // A zero-length key gives the identity rather than not-a-number.
    const Track<Quat> zero{Interpolation::Linear, std::nullopt, {{0, {0, 0, 0, 0}, {}}}};
    expect_quat_near(sample_quat_track(zero, sample_at(0, 0, 100)), identity_quat, "zero key");
}

TEST(TrackSampling, SquadEndsAtItsKeysAndUsesTangents) {
    const float s45 = std::sin(0.25F * std::numbers::pi_v<float>);
    const Quat q1{0, 0, 0, 1};
    const Quat q2{0, 0, s45, s45};
    // These controls turn about x and y while the keys turn about z, so a blend that ignored them
    // would give a visibly different result.
    const Quat a{s45, 0, 0, s45};
    const Quat b{0, s45, 0, s45};
    expect_quat_near(squad(q1, a, b, q2, 0.0F), q1, "t = 0");
    expect_quat_near(squad(q1, a, b, q2, 1.0F), q2, "t = 1");
    // Squad blends the two inner slerps with weight 2t(1 - t), which is 0.5 at the midpoint and 0
    // at both ends. That zero is why the ends above return the keys themselves.
    const Quat expected = slerp(slerp(q1, q2, 0.5F), slerp(a, b, 0.5F), 0.5F);
    // The segment reads the first key's outgoing `a` and the second key's incoming `b`. The other
    // slots repeat the key values, so picking the wrong side would miss the expected rotation.
    Track<Quat> track{Interpolation::Bezier,
                      std::nullopt,
                      {{0, q1, std::array<Quat, 2>{q1, a}}, {100, q2, std::array<Quat, 2>{b, q2}}}};
    expect_quat_near(sample_quat_track(track, sample_at(50, 0, 100)), expected,
                     "bezier rotation uses squad");
}

TEST(TrackSampling, SamplersAllocateNothing) {
    const Track<float> scalar = three_keys(Interpolation::Hermite, true, true);
    const Track<Vec3> vector{
        Interpolation::Bezier,
        std::nullopt,
        {{0, {0, 0, 0}, std::array<Vec3, 2>{}}, {100, {1, 1, 1}, std::array<Vec3, 2>{}}}};
    const Track<Quat> rotation{
        Interpolation::Hermite,
        std::nullopt,
        {{0, {0, 0, 0, 1}, std::array<Quat, 2>{}}, {100, {0, 0, 1, 1}, std::array<Quat, 2>{}}}};
    // The count is taken after the tracks are built, because their key lists allocate.
    const std::size_t before = testing::allocations();
    float sum = 0.0F;
    // Steps of 7 up to 399 cover times before, between and after the scalar keys, so the holding
    // and blending paths both run.
    for (std::uint32_t t = 0; t < 400; t += 7) {
        sum += sample_scalar_track(scalar, sample_at(t, 0, 400), 0.0F);
        sum += sample_vec3_track(vector, sample_at(t, 0, 400), {})[1];
        sum += sample_quat_track(rotation, sample_at(t, 0, 400))[2];
    }
    EXPECT_EQ(testing::allocations(), before);
    // Using the sum also keeps the sampling calls from being discarded as unused work.
    EXPECT_TRUE(std::isfinite(sum));
}

}  // namespace
}  // namespace vornhall::wc3
