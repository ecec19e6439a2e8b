/*
 * Measures the time since the previous frame and feeds it to the real and the virtual clock at the
 * start of each frame. `update_time` works out one delta, adds it unaltered to `RealTime` and
 * passes it to `Time::advance`, which applies pause, limit and speed.
 */
#include "engine/app/time.hpp"

#include <algorithm>

namespace vornhall::ecs {
namespace {

void update_time(ResMut<Time> time, ResMut<RealTime> real, Res<TimeSource> source,
                 Res<TimeStep> step, Local<std::optional<Duration>> last);

}  // namespace

void TimePlugin::build(App& app) const {
    app.init_resource<TimeSource>()
        .init_resource<TimeStep>()
        .init_resource<RealTime>()
        .init_resource<Time>()
        .add_systems(First, system(update_time).in_set(TimeSystems::Update));
}

Duration SystemClock::monotonic() {
    return std::chrono::duration_cast<Duration>(MonotonicClock::now().time_since_epoch());
}

WallTime SystemClock::wall() { return WallClock::now(); }

void Time::advance(Duration real) noexcept {
    if (paused_) {
        delta_ = Duration{0};
        return;
    }
    // The limit applies before the speed: a 5 s stall at speed 2 becomes 250 ms, then 500 ms.
    Duration clamped = std::min(real, max_delta_);
    delta_ = std::chrono::duration_cast<Duration>(
        std::chrono::duration<double, std::nano>(static_cast<double>(clamped.count()) * speed_));
    elapsed_ += delta_;
}

ManualClock& use_manual_clock(App& app) {
    auto clock = std::make_unique<ManualClock>();
    // Taken before the move; the clock object itself stays where it is, so the reference holds for
    // as long as `TimeSource` keeps this clock.
    ManualClock& manual = *clock;
    app.world().init_resource<TimeSource>().clock = std::move(clock);
    return manual;
}

namespace {

void update_time(ResMut<Time> time, ResMut<RealTime> real, Res<TimeSource> source,
                 Res<TimeStep> step, Local<std::optional<Duration>> last) {
    Duration now = source->clock->monotonic();
    Duration delta{0};
    // Without an earlier reading there is no gap to measure, so the first delta is zero, even with
    // a fixed step.
    if (last->has_value()) {
        delta = step->fixed ? *step->fixed : now - **last;
    }
    *last = now;
    // NOTE: time changes every frame; unmarked writes keep steady-frame write counts at zero.
    RealTime& r = real.bypass_change_detection();
    r.delta = delta;
    r.elapsed += delta;
    time.bypass_change_detection().advance(delta);
}

}  // namespace
}  // namespace vornhall::ecs
