#pragma once
// Keyframe track sampling: evaluates one track of a model at one moment. The samplers are pure,
// allocate nothing and read the keys in place with three binary searches.

#include <cstdint>
#include <span>

#include "client/wc3/format/model.hpp"

namespace vornhall::wc3 {

/// What the caller says about "now" for one model instance.
struct SampleTime {
    std::span<const std::uint32_t>
        global_sequences;           ///< the model's global sequence durations (ms)
    std::uint64_t global_time = 0;  ///< ms on the instance's global clock (0 without one)
    std::uint32_t time = 0;         ///< ms on the model timeline, inside the sequence
    std::uint32_t start = 0;        ///< the playing sequence's start
    std::uint32_t end = 0;          ///< the playing sequence's end
};

/// The identity rotation (0, 0, 0, 1).
inline constexpr Quat identity_quat{0.0F, 0.0F, 0.0F, 1.0F};

/// Value of a float track now; `fallback` where the track has no key for the moment.
[[nodiscard]] float sample_scalar_track(const Track<float>& track, const SampleTime& now,
                                        float fallback) noexcept;

/// Value of a vector track now; `fallback` where the track has no key for the moment.
[[nodiscard]] Vec3 sample_vec3_track(const Track<Vec3>& track, const SampleTime& now,
                                     const Vec3& fallback) noexcept;

/// Unit rotation of a rotation track now; the identity where the track has no key for the moment.
[[nodiscard]] Quat sample_quat_track(const Track<Quat>& track, const SampleTime& now) noexcept;

/// Value of an index track now, never interpolated: the last key at or before the moment (the
/// first key before it); `fallback` where the track has no key for the moment.
[[nodiscard]] std::uint32_t sample_index_track(const Track<std::uint32_t>& track,
                                               const SampleTime& now,
                                               std::uint32_t fallback) noexcept;

/// Spherical linear interpolation along the shorter arc.
[[nodiscard]] Quat slerp(const Quat& a, const Quat& b, float t) noexcept;

/// Spherical cubic interpolation from q1 to q2 with inner control rotations a and b.
[[nodiscard]] Quat squad(const Quat& q1, const Quat& a, const Quat& b, const Quat& q2,
                         float t) noexcept;

/// `q` scaled to unit length; the identity for a zero-length (or non-finite length) rotation.
[[nodiscard]] Quat normalize_quat(const Quat& q) noexcept;

}  // namespace vornhall::wc3
