#pragma once
// Software frame pacing for windows whose driver won't wait for the display's refresh.
// Implements: a steady cadence at one frame per period, kept through small delays and started
// again after a long stall (no burst of frames to catch up).
// Does not implement: sleeping itself (the caller sleeps until the returned time).

#include <chrono>
#include <optional>

#include "engine/core/clock.hpp"

namespace vornhall::platform {

/// Spaces frames one period apart.
class FramePacer {
public:
    using Clock = MonotonicClock;

    /// The display refresh period for a rate in Hz; 60 Hz when the rate is unknown (0 or less).
    [[nodiscard]] static Clock::duration period_for(int refresh_hz);

    /// When the frame finished at `now` may end: `now` itself for the first frame and for a late
    /// one, else one period after the previous frame's end.
    [[nodiscard]] Clock::time_point frame_end(Clock::time_point now, Clock::duration period);

    /// Forgets the cadence (the next frame starts a new one).
    void reset() { last_end_.reset(); }

private:
    std::optional<Clock::time_point> last_end_;
};

}  // namespace vornhall::platform
