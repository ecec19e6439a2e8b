#pragma once
// Frame time. `Time` is the game's virtual clock: it can be paused and run at a relative
// speed, and one frame never advances it by more than `max_delta`. `RealTime` follows
// the monotonic clock and never pauses. Both advance at the start of each frame (First,
// set `TimeSystems::Update`); the first frame has a zero delta. With `TimeStep::fixed`
// set, every frame advances by exactly that much whatever the clock says (video export
// at exactly N frames a second, deterministic tests).
//
// The clocks come from the `TimeSource` resource, whose `ClockSource` tests replace with
// a `ManualClock` (`use_manual_clock`). Time resources change every frame and are
// written without change marks, so they never count as a frame's writes.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

#include "engine/app/app.hpp"
#include "engine/core/clock.hpp"

namespace vornhall::ecs {

using Duration = std::chrono::nanoseconds;
using WallTime = WallClock::time_point;

/// Set of the time update system: everything after it sees this frame's time.
enum class TimeSystems : std::uint8_t { Update };

/// Adds the time resources and their update.
struct TimePlugin {
    void build(App& app) const;
};

/// Where monotonic and wall-clock time come from.
class ClockSource {
public:
    virtual ~ClockSource() = default;
    /// Time since some fixed start; never goes back.
    [[nodiscard]] virtual Duration monotonic() = 0;
    /// The calendar time now.
    [[nodiscard]] virtual WallTime wall() = 0;
};

/// The operating system's clocks.
class SystemClock final : public ClockSource {
public:
    [[nodiscard]] Duration monotonic() override;
    [[nodiscard]] WallTime wall() override;
};

/// A clock that moves only when told to (tests).
class ManualClock final : public ClockSource {
public:
    [[nodiscard]] Duration monotonic() override { return now_; }
    [[nodiscard]] WallTime wall() override { return wall_ + now_; }
    /// Moves both clocks forward.
    void advance(Duration by) noexcept { now_ += by; }
    /// Sets the calendar time at monotonic zero.
    void set_wall(WallTime at) noexcept { wall_ = at; }

private:
    Duration now_{0};
    WallTime wall_{};
};

/// The clocks in use (resource).
struct TimeSource {
    std::unique_ptr<ClockSource> clock = std::make_unique<SystemClock>();
};

/// How far each frame advances time (resource): by the clock, or by exactly `fixed`.
struct TimeStep {
    std::optional<Duration> fixed;
};

/// Real time: never paused, never scaled (resource).
struct RealTime {
    Duration delta{0};
    Duration elapsed{0};

    [[nodiscard]] float delta_secs() const noexcept {
        return std::chrono::duration<float>(delta).count();
    }
    [[nodiscard]] double elapsed_secs() const noexcept {
        return std::chrono::duration<double>(elapsed).count();
    }
};

/// The game's virtual time (resource): what systems use for movement and timers.
class Time {
public:
    [[nodiscard]] Duration delta() const noexcept { return delta_; }
    [[nodiscard]] Duration elapsed() const noexcept { return elapsed_; }
    [[nodiscard]] float delta_secs() const noexcept {
        return std::chrono::duration<float>(delta_).count();
    }
    [[nodiscard]] double elapsed_secs() const noexcept {
        return std::chrono::duration<double>(elapsed_).count();
    }
    /// Stops virtual time from the next frame on (deltas are zero while paused).
    void pause() noexcept { paused_ = true; }
    void unpause() noexcept { paused_ = false; }
    [[nodiscard]] bool is_paused() const noexcept { return paused_; }
    /// Sets how fast virtual time runs against real time (1 = same speed); negative is 0.
    void set_relative_speed(double speed) noexcept { speed_ = speed < 0 ? 0 : speed; }
    [[nodiscard]] double relative_speed() const noexcept { return speed_; }
    /// The most one frame may advance (default 250 ms), so a stall does not jump the game.
    void set_max_delta(Duration max) noexcept { max_delta_ = max; }
    [[nodiscard]] Duration max_delta() const noexcept { return max_delta_; }

    /// Advances by one frame of `real` real time (the time update system calls it).
    void advance(Duration real) noexcept;

private:
    Duration delta_{0};
    Duration elapsed_{0};
    Duration max_delta_{std::chrono::milliseconds(250)};
    double speed_ = 1.0;
    bool paused_ = false;
};

/// Replaces the app's clocks with a manual clock and returns it (tests).
ManualClock& use_manual_clock(App& app);

}  // namespace vornhall::ecs

namespace vornhall::ecs {

/// The plugins every headless app needs (tests, tools): time.
struct MinimalPlugins {
    [[nodiscard]] PluginGroupBuilder build() const {
        PluginGroupBuilder group;
        group.add(TimePlugin{});
        return group;
    }
};

}  // namespace vornhall::ecs
