#pragma once
// The program's two clock types. `MonotonicClock` never goes back: the instants of the game
// (arrivals, due times, timers, animations), frame pacing, and how long some work took.
// `WallClock` is the calendar: dates shown or kept (a match's day in the history), file names
// and stamps, seeds taken from the time of day. Name these rather than a standard clock. Code
// that shows or reacts to "now" in the game reads neither itself but the game's clock, which
// its layer provides (a replay holds it at its own instant).

#include <chrono>

namespace vornhall {

/// Instants of the game and spans of work; never goes back.
using MonotonicClock = std::chrono::steady_clock;

/// The calendar time; may jump when the system's clock is set.
using WallClock = std::chrono::system_clock;

}  // namespace vornhall
