#include "engine/platform/frame_pacer.hpp"

namespace vornhall::platform {

FramePacer::Clock::duration FramePacer::period_for(int refresh_hz) {
    const int rate = refresh_hz > 0 ? refresh_hz : 60;
    return std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(1)) / rate;
}

FramePacer::Clock::time_point FramePacer::frame_end(Clock::time_point now,
                                                    Clock::duration period) {
    if (!last_end_) {
        last_end_ = now;
        return now;
    }
    const Clock::time_point target = *last_end_ + period;
    if (now < target) {
        last_end_ = target;
        return target;
    }
    // NOTE: a frame late by less than a period keeps the cadence; a longer stall starts a new
    // one, so the frames after it are not rushed out back to back.
    last_end_ = now - target < period ? target : now;
    return now;
}

}  // namespace vornhall::platform
