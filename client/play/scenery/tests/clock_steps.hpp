#pragma once
// Runs an app on a manual clock for a stretch of time in frames of at most a quarter second,
// the most one frame may advance the game clock.
//
//     run_clock_for(app, clock, 3.5);

#include <algorithm>
#include <chrono>

#include "engine/app/app.hpp"
#include "engine/app/time.hpp"

namespace vornhall::play::scenery::testing {

/// Advances `clock` and updates `app` until `seconds` more have passed on the frame clock.
inline void run_clock_for(ecs::App& app, ecs::ManualClock& clock, double seconds) {
    while (seconds > 1e-9) {
        const double step = std::min(seconds, 0.25);
        clock.advance(std::chrono::duration_cast<std::chrono::nanoseconds>(
            std::chrono::duration<double>(step)));
        app.update();
        seconds -= step;
    }
}

}  // namespace vornhall::play::scenery::testing
