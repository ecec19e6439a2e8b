#include "content/fishing/marker.hpp"

#include <bit>
#include <cmath>
#include <cstdint>

#include <fmt/format.h>

#include "engine/core/clock.hpp"
#include "engine/core/hash.hpp"

namespace vornhall::content::fishing {

namespace {

// WARNING: every constant and every operation below is part of the path's definition:
// the server computes the same walk. Change nothing without changing both sides.

/// Mixed into the seed before the first draw.
constexpr std::uint64_t path_seed_mix = 0x5DEECE66D1CEB00CULL;
/// A step lasts 0.2 s plus up to this much: the single-precision difference 0.6 - 0.2.
constexpr float step_span = 0.6f - 0.2f;
constexpr float step_least = 0.2f;
/// How far the speed strays from the mean at full variety.
constexpr float speed_spread = 0.7f;
/// The chance of a turn per step at full variety.
constexpr float turn_chance = 0.3f;

static_assert(std::bit_cast<std::uint32_t>(step_span) == 0x3ECCCCCEu);
static_assert(std::bit_cast<std::uint32_t>(step_least) == 0x3E4CCCCDu);
static_assert(std::bit_cast<std::uint32_t>(speed_spread) == 0x3F333333u);
static_assert(std::bit_cast<std::uint32_t>(turn_chance) == 0x3E99999Au);

/// The sweep the walk uses: a sweep from 0 up to `min_sweep_seconds` walks as that.
float bounded_sweep(float sweep_seconds) noexcept {
    // NOTE: NaN fails both comparisons and negative sweeps fail the first; both leave the
    // marker still, because the distance they give is never above 0.
    return sweep_seconds >= 0.0f && sweep_seconds < min_sweep_seconds ? min_sweep_seconds
                                                                      : sweep_seconds;
}

/// Moves `p` by `u` in direction `d`, bouncing off the ends as often as the distance asks.
void move_marker(float& p, float& d, float u) noexcept {
    while (u > 0.0f) {
        const float room = d > 0.0f ? 1.0f - p : p;
        if (room >= u) {
            p = p + u * d;
            return;
        }
        p = d > 0.0f ? 1.0f : 0.0f;
        u = u - room;
        d = -d;
    }
}

}  // namespace

float marker_position(const BarTuning& tuning, float seconds) noexcept {
    const float inv = 1.0f / bounded_sweep(tuning.sweep_seconds);
    const float v = std::fmin(1.0f, std::fmax(0.0f, tuning.vary));
    const float k = speed_spread * v;
    const float c = v * turn_chance;
    SplitMix64 stream{path_seed_mix ^ static_cast<std::uint64_t>(tuning.seed)};

    float p = 0.0f;
    float d = 1.0f;
    float sum = 0.0f;
    for (std::size_t n = 0; n < marker_max_steps && sum < seconds; ++n) {
        const float r1 = stream.next_f32();
        const float r2 = stream.next_f32();
        const float r3 = stream.next_f32();
        const float h = r1 * step_span + step_least;
        if (r3 < c) {
            d = -d;
        }
        const float dt = std::fmin(h, seconds - sum);
        const float u = ((((r2 + r2) + -1.0f) * k) + 1.0f) * inv * dt;
        if (u > 0.0f) {
            move_marker(p, d, u);
        }
        p = std::fmin(1.0f, std::fmax(0.0f, p));
        sum = sum + dt;
    }
    return p;
}

std::expected<BarTuning, std::string> check_bar_tuning(const BarTuning& tuning) {
    if (!(tuning.zone >= 0.0f && tuning.zone <= 1.0f)) {
        return std::unexpected(
            fmt::format("a gold zone of {} is not a share of the bar", tuning.zone));
    }
    if (!(tuning.sweep_seconds >= min_sweep_seconds && tuning.sweep_seconds <= max_sweep_seconds)) {
        return std::unexpected(fmt::format("a sweep of {} s is not from {} s to {} s",
                                           tuning.sweep_seconds, min_sweep_seconds,
                                           max_sweep_seconds));
    }
    if (!std::isfinite(tuning.vary)) {
        return std::unexpected(fmt::format("a variety of {} is not a number", tuning.vary));
    }
    return tuning;
}

namespace bar {

void record_flash(Flash& flash, const BarTuning& tuning, float seconds,
                  MonotonicClock::time_point now) noexcept {
    const float p = marker_position(tuning, seconds);
    flash.until = now + std::chrono::duration_cast<MonotonicClock::duration>(flash_time);
    flash.tuning = tuning;
    flash.position = p;
    flash.in_zone = in_zone(tuning.zone, p);
}

bool in_zone(float zone, float position) noexcept {
    return zone * 0.5f >= std::fabs(position - 0.5f);
}

}  // namespace bar

}  // namespace vornhall::content::fishing
