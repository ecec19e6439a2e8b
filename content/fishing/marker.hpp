#pragma once
// The catch bar's marker path and the flash of a catch attempt.
//
// The marker sweeps back and forth across the bar, changing speed and now and then
// turning back. Its position is a pure function of the bite's tuning and the time since
// the bar started, computed to the bit (single precision in a fixed order, no fused
// multiply-add, a seeded generator of its own), because an attempt goes to the server as a
// time and both sides must see the marker at the same place.
//
//     const float p = fishing::marker_position(bite.tuning, seconds_since_hook);
//
// A tuning from the network goes through `check_bar_tuning` first; `marker_position`
// bounds any tuning on its own so that no value can make it run long.

#include <chrono>
#include <cstddef>
#include <expected>
#include <optional>
#include <string>

#include "engine/core/clock.hpp"

#include "content/fishing/fish_content.hpp"

namespace vornhall::content::fishing {

/// The shortest sweep the marker path takes: a shorter positive one (or zero) walks as
/// this one, so that one step crosses the bar at most about a hundred times.
inline constexpr float min_sweep_seconds = 0.01f;
/// The longest sweep a received tuning may carry.
inline constexpr float max_sweep_seconds = 600.0f;
/// Steps of the walk, after which the marker stands still.
inline constexpr std::size_t marker_max_steps = 1000;

/// The marker's position, 0 (left end) to 1 (right end), `seconds` after the bar started.
/// Reads `sweep_seconds`, `vary` and `seed` only; 0 at or before the start. A sweep under
/// `min_sweep_seconds` walks as that; a negative or NaN sweep never moves.
[[nodiscard]] float marker_position(const BarTuning& tuning, float seconds) noexcept;

/// A tuning as received with a bite: the zone from 0 to 1, the sweep from
/// `min_sweep_seconds` to `max_sweep_seconds` and `vary` a number; else why it is refused.
[[nodiscard]] std::expected<BarTuning, std::string> check_bar_tuning(const BarTuning& tuning);

namespace bar {

/// How long the flash of an attempt lasts.
inline constexpr std::chrono::nanoseconds flash_time{450'000'000};

/// The flash of the last catch attempt (one per world). Only `until` says whether there
/// is one; the other fields mean something only while it is set.
struct Flash {
    /// When the flash ends (monotonic clock); none: no flash.
    std::optional<MonotonicClock::time_point> until;
    /// The line's tuning at the attempt.
    BarTuning tuning;
    /// The marker's position at the attempt, 0 to 1.
    float position = 0.0f;
    /// The position lay in the gold zone (its edges count as inside).
    bool in_zone = false;
};

/// Fills `flash` for an attempt `seconds` after the bar started (the attempt's whole
/// milliseconds over 1000), lasting `flash_time` from `now`. The caller marks the
/// resource changed.
void record_flash(Flash& flash, const BarTuning& tuning, float seconds,
                  MonotonicClock::time_point now) noexcept;

/// True when `position` lies in the gold zone of width `zone` centred on the bar's middle.
[[nodiscard]] bool in_zone(float zone, float position) noexcept;

}  // namespace bar

}  // namespace vornhall::content::fishing
