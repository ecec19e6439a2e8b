#pragma once
// The renderer's per-pass figures for the frame profile. Not for use outside engine/render.
// Implements: each pass's CPU time, GPU time by a GL_TIME_ELAPSED query read back a few frames
// later (never waited for: a result not there by then is reported as unknown, and so is one
// longer than the time since the pass began, which some drivers give for a pass with no work),
// and its counts.
// Does not implement: nested passes (a pass ends where the next begins).

#include <chrono>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include <epoxy/gl.h>

#include "engine/app/profile.hpp"
#include "engine/core/clock.hpp"

namespace vornhall::render::detail {

/// What one pass issued so far. Counted whether or not passes are timed.
struct PassCounts {
    std::uint64_t draws = 0;
    std::uint64_t triangles = 0;
    /// Program, vertex array, texture, framebuffer and fixed-function state calls.
    std::uint64_t state_changes = 0;
    std::uint64_t uploaded_bytes = 0;
};

/// Times the passes of each frame.
class PassTimer {
public:
    PassTimer() = default;
    PassTimer(PassTimer&& other) noexcept;
    PassTimer& operator=(PassTimer&& other) noexcept;
    PassTimer(const PassTimer&) = delete;
    PassTimer& operator=(const PassTimer&) = delete;
    ~PassTimer();

    void set_enabled(bool on);
    /// Makes each timed pass wait for its work to finish before it ends (default off). A
    /// software rasteriser draws what it was given at the next flush, often in a later pass;
    /// waiting makes each pass's CPU time its whole cost, at the price of a slower frame.
    void set_finishing(bool on) noexcept { finishes_passes_ = on; }
    [[nodiscard]] bool is_enabled() const noexcept { return is_enabled_; }

    /// Starts a frame.
    void begin_frame();
    /// Ends the pass in progress and starts `name` (with ` of camera N` when `camera` >= 0).
    void begin(std::string_view name, int camera = -1);
    /// Ends the pass in progress.
    void end();
    /// The counts of the pass in progress (a sink when none is).
    [[nodiscard]] PassCounts& counts() noexcept { return current_.counts; }

    /// Passes whose timings are in, oldest first; each handed out once. A frame whose
    /// queries have not answered `frames_late` frames later is handed out without GPU times.
    /// The names stay valid while the timer lives.
    [[nodiscard]] std::vector<ecs::PassSample> take();

private:
    static constexpr std::size_t frames_late = 3;
    struct Pending {
        std::string name;
        GLuint query = 0;
        MonotonicClock::time_point started;
        std::int64_t cpu_ns = 0;
        PassCounts counts;
    };
    /// Hands out the frame's passes, with GPU times when `is_answered`.
    void collect(std::vector<Pending>& frame, bool is_answered);
    /// The kept copy of `name` (a frame's passes repeat the same few names).
    [[nodiscard]] std::string_view kept_name(const std::string& name);
    void release() noexcept;

    bool is_enabled_ = false;
    bool finishes_passes_ = false;
    bool is_open_ = false;
    Pending current_;
    /// The frames with passes not handed out yet, oldest first; the last is the newest.
    std::deque<std::vector<Pending>> frames_;
    std::vector<GLuint> spare_queries_;
    std::vector<ecs::PassSample> done_;
    /// Every pass name handed out so far; a deque, so that kept names never move.
    std::deque<std::string> names_;
};

}  // namespace vornhall::render::detail
