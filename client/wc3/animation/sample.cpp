/*
 * Evaluates one keyframe track at one moment. The samplers for scalar, vector, index and rotation
 * tracks share `bracket`, which picks the clock and the key window and yields either a single key
 * to return as is or two neighbours with a factor between them. Scalars and vectors then go
 * through `combine` component by component, while rotations are normalised and go through `slerp`
 * or `squad`. No state is kept between calls, but the keys must be sorted by time because they are
 * found by binary search.
 */
#include "client/wc3/animation/sample.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace vornhall::wc3 {

namespace {

/// The two neighbouring keys of a moment and the factor between them, or a key to return as is.
template <class T>
struct Bracket {
    // When this is set the other three fields stay at their defaults, so callers test it before
    // touching `from` or `to`.
    const Key<T>* held = nullptr;  ///< set when the moment resolves to one key
    const Key<T>* from = nullptr;
    const Key<T>* to = nullptr;
    float factor = 0.0F;
};

/// Steps 1 to 6 of sampling: the clock, the window, the clamp and the two keys around the moment.
/// Returns false when the track has no key for the moment (the caller returns its default).
template <class T>
bool bracket(const Track<T>& track, const SampleTime& now, Bracket<T>& out) noexcept {
    std::uint32_t local = now.time;
    std::uint32_t window_start = now.start;
    std::uint32_t window_end = now.end;
    // A track on a global sequence ignores the playing sequence: it loops on the instance's global
    // clock, so `now.time`, `now.start` and `now.end` play no part in it.
    if (track.global_sequence) {
        const std::size_t index = *track.global_sequence;
        const std::uint32_t duration =
            index < now.global_sequences.size() ? now.global_sequences[index] : 0;
        if (duration != 0) {
            // With a duration of 1000 and a global time of 2350 the local time is 350. The
            // remainder is below a 32-bit duration, so the narrowing cast loses nothing.
            local = static_cast<std::uint32_t>(now.global_time % duration);
            window_start = 0;
            window_end = duration;
        } else {
            // A zero duration or an index past the list can't drive a loop (the modulo would
            // divide by zero), so time stands at 0 with every key in the window, which resolves to
            // the track's first key.
            local = 0;
            window_start = 0;
            window_end = std::numeric_limits<std::uint32_t>::max();
        }
    }
    const std::span<const Key<T>> keys = track.keys;
    if (keys.empty()) {
        return false;
    }
    const auto by_time = [](const Key<T>& key, std::uint32_t time) { return key.time < time; };
    const auto time_before = [](std::uint32_t time, const Key<T>& key) { return time < key.time; };
    // `lo` is the first key at or after the window's start and `hi` is one past the last key at or
    // before its end. Keys at 100 and 500 with a window of 200 to 400 put both on the second key,
    // so the track has no key for the moment.
    const auto lo = std::lower_bound(keys.begin(), keys.end(), window_start, by_time);
    const auto hi = std::upper_bound(keys.begin(), keys.end(), window_end, time_before);
    if (lo >= hi) {
        return false;
    }
    // Before the first key in the window its value is held; nothing is blended in from a key
    // outside the window or from the window's other end.
    if (local <= lo->time) {
        out.held = &*lo;
        return true;
    }
    if (local >= (hi - 1)->time) {
        out.held = &*(hi - 1);
        return true;
    }
    // The moment now lies strictly between the first and last keys of the window, so both
    // neighbours exist. Among keys with equal times `from` is the last one, and `to` is later than
    // the moment, so the divisor below is never zero. Keys at 100 and 300 with a moment of 150
    // give 50 / 200 = 0.25.
    const auto after = std::upper_bound(lo, hi, local, time_before);
    out.from = &*(after - 1);
    out.to = &*after;
    out.factor = static_cast<float>(local - out.from->time) /
                 static_cast<float>(out.to->time - out.from->time);
    return true;
}

// Here the tangents are slopes added to the curve. At f = 0.5 the weights are 0.5 for each value,
// 0.125 for m0 and -0.125 for m1.
float hermite(float f, float p0, float m0, float p1, float m1) noexcept {
    const float f2 = f * f;
    const float f3 = f2 * f;
    return (2.0F * f3 - 3.0F * f2 + 1.0F) * p0 + (f3 - 2.0F * f2 + f) * m0 +
           (-2.0F * f3 + 3.0F * f2) * p1 + (f3 - f2) * m1;
}

// Here m0 and m1 are control points in the same units as the values, not slopes. At f = 0.5 the
// weights are 0.125, 0.375, 0.375 and 0.125.
float bezier(float f, float p0, float m0, float p1, float m1) noexcept {
    const float g = 1.0F - f;
    return g * g * g * p0 + 3.0F * f * g * g * m0 + 3.0F * f * f * g * m1 + f * f * f * p1;
}

/// True when the interval is interpolated with its tangents (both keys must carry them).
template <class T>
bool is_cubic(Interpolation kind, const Key<T>& k, const Key<T>& n) noexcept {
    // If either key lacks tangents the interval falls back to linear rather than failing.
    return (kind == Interpolation::Hermite || kind == Interpolation::Bezier) && k.tangents &&
           n.tangents;
}

/// One component between two keys: p0 and p1 their values, m0 the out tangent of the first and
/// m1 the in tangent of the second (used only when `cubic`).
float combine(Interpolation kind, bool cubic, float p0, float m0, float p1, float m1,
              float f) noexcept {
    if (kind == Interpolation::None) {
        return p0;
    }
    if (!cubic) {
        return p0 + (p1 - p0) * f;
    }
    return kind == Interpolation::Hermite ? hermite(f, p0, m0, p1, m1) : bezier(f, p0, m0, p1, m1);
}

float dot(const Quat& a, const Quat& b) noexcept {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
}

}  // namespace

Quat normalize_quat(const Quat& q) noexcept {
    // The check below is written as a negated comparison so that a not-a-number length, for which
    // every comparison is false, is caught too.
    const float length = std::sqrt(dot(q, q));
    // NOTE: a zero or broken key would otherwise turn the whole pose into not-a-number.
    if (!(length > 0.0F) || !std::isfinite(length)) {
        return identity_quat;
    }
    return {q[0] / length, q[1] / length, q[2] / length, q[3] / length};
}

// Expects unit inputs, since the dot product is taken as the cosine of the angle between them.
Quat slerp(const Quat& a, const Quat& b_in, float t) noexcept {
    Quat b = b_in;
    float d = dot(a, b);
    // A quaternion and its negative are the same rotation, so flipping one end picks the shorter
    // arc.
    if (d < 0.0F) {
        b = {-b[0], -b[1], -b[2], -b[3]};
        d = -d;
    }
    // For almost equal rotations sin(theta) nears zero and rounding can push the dot product above
    // 1, where acos has no result, so a normalised linear blend is used instead.
    if (d > 1.0F - std::numeric_limits<float>::epsilon()) {
        const float s = 1.0F - t;
        return normalize_quat(
            {s * a[0] + t * b[0], s * a[1] + t * b[1], s * a[2] + t * b[2], s * a[3] + t * b[3]});
    }
    const float theta = std::acos(d);
    const float sin_theta = std::sin(theta);
    const float wa = std::sin((1.0F - t) * theta);
    const float wb = std::sin(t * theta);
    return {(a[0] * wa + b[0] * wb) / sin_theta, (a[1] * wa + b[1] * wb) / sin_theta,
            (a[2] * wa + b[2] * wb) / sin_theta, (a[3] * wa + b[3] * wb) / sin_theta};
}

Quat squad(const Quat& q1, const Quat& a, const Quat& b, const Quat& q2, float t) noexcept {
    // The outer factor is 0 at both ends, so the curve passes through q1 and q2 there, and peaks
    // at 0.5 when t = 0.5, where the control rotations pull most.
    return slerp(slerp(q1, q2, t), slerp(a, b, t), 2.0F * t * (1.0F - t));
}

float sample_scalar_track(const Track<float>& track, const SampleTime& now,
                          float fallback) noexcept {
    Bracket<float> at;
    if (!bracket(track, now, at)) {
        return fallback;
    }
    if (at.held != nullptr) {
        return at.held->value;
    }
    const Key<float>& k = *at.from;
    const Key<float>& n = *at.to;
    const bool cubic = is_cubic(track.interpolation, k, n);
    // Tangents are stored as in, then out: the curve leaves `k` by its out tangent [1] and enters
    // `n` by its in tangent [0]. They are dereferenced only when `cubic` has shown that both
    // exist.
    return combine(track.interpolation, cubic, k.value, cubic ? (*k.tangents)[1] : 0.0F, n.value,
                   cubic ? (*n.tangents)[0] : 0.0F, at.factor);
}

std::uint32_t sample_index_track(const Track<std::uint32_t>& track, const SampleTime& now,
                                 std::uint32_t fallback) noexcept {
    Bracket<std::uint32_t> at;
    if (!bracket(track, now, at)) {
        return fallback;
    }
    return at.held != nullptr ? at.held->value : at.from->value;
}

Vec3 sample_vec3_track(const Track<Vec3>& track, const SampleTime& now,
                       const Vec3& fallback) noexcept {
    Bracket<Vec3> at;
    if (!bracket(track, now, at)) {
        return fallback;
    }
    if (at.held != nullptr) {
        return at.held->value;
    }
    const Key<Vec3>& k = *at.from;
    const Key<Vec3>& n = *at.to;
    const bool cubic = is_cubic(track.interpolation, k, n);
    Vec3 result{};
    for (std::size_t c = 0; c < 3; ++c) {
        result[c] =
            combine(track.interpolation, cubic, k.value[c], cubic ? (*k.tangents)[1][c] : 0.0F,
                    n.value[c], cubic ? (*n.tangents)[0][c] : 0.0F, at.factor);
    }
    return result;
}

Quat sample_quat_track(const Track<Quat>& track, const SampleTime& now) noexcept {
    Bracket<Quat> at;
    if (!bracket(track, now, at)) {
        return identity_quat;
    }
    if (at.held != nullptr) {
        // Held keys are normalised as well, so the result is a unit rotation whichever branch is
        // taken.
        return normalize_quat(at.held->value);
    }
    const Quat from = normalize_quat(at.from->value);
    if (track.interpolation == Interpolation::None) {
        return from;
    }
    const Quat to = normalize_quat(at.to->value);
    if (!is_cubic(track.interpolation, *at.from, *at.to)) {
        return slerp(from, to, at.factor);
    }
    // Hermite and Bezier rotation tracks take the same path, with the tangents used as control
    // rotations.
    return squad(from, normalize_quat((*at.from->tangents)[1]),
                 normalize_quat((*at.to->tangents)[0]), to, at.factor);
}

}  // namespace vornhall::wc3
