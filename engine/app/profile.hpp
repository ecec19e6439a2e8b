#pragma once
// The frame profile: where a frame's time goes. While a `FrameProfiler` resource exists, the
// app times every frame, every schedule run and every system run (its run conditions are the
// schedule's, its commands its own), and the renderer adds its passes (GPU and CPU time,
// draws, triangles, state changes and uploaded bytes, each reported a few frames late).
// Figures are summed over a rolling window of `window_seconds`; at each window's end the table
// is logged (module "profile") and the window starts again.
//
//     app.insert_resource(FrameProfiler(FrameProfiler::Options{.window_seconds = 5}));
//
// Times a frame spends waiting on purpose (the software pacing's sleep, reported with
// `add_wait`) count towards none of the figures but the wait: a frame's time is its work.
// Nothing is timed while the resource is absent.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vornhall::ecs {

/// One render pass of one frame, as the renderer reports it.
struct PassSample {
    std::string_view name;
    /// Time on the GPU (timer query), or -1 when the driver gave none in time.
    std::int64_t gpu_ns = -1;
    /// Time the calling thread spent issuing the pass.
    std::int64_t cpu_ns = 0;
    std::uint64_t draws = 0;
    std::uint64_t triangles = 0;
    std::uint64_t state_changes = 0;
    std::uint64_t uploaded_bytes = 0;
};

/// One row of a profile table: a system, a schedule or a pass, summed over the window.
struct ProfileRow {
    std::string name;
    /// Milliseconds a frame on average over the window (CPU time for passes).
    double ms_per_frame = 0.0;
    /// The longest single run in the window (milliseconds).
    double max_ms = 0.0;
    /// Runs in the window.
    std::uint64_t runs = 0;
    /// Passes only: GPU milliseconds a frame over the frames whose timing arrived (-1: none).
    double gpu_ms_per_frame = -1.0;
    /// Passes only: per frame averages of the counts.
    double draws = 0.0;
    double triangles = 0.0;
    double state_changes = 0.0;
    double uploaded_bytes = 0.0;
};

/// A window's figures, the rows sorted by time, largest first.
struct ProfileReport {
    double seconds = 0.0;
    std::uint64_t frames = 0;
    /// Frame work time (waits left out): mean, median, 95th percentile and maximum, in ms.
    double frame_mean_ms = 0.0;
    double frame_median_ms = 0.0;
    double frame_p95_ms = 0.0;
    double frame_max_ms = 0.0;
    /// Time waited on purpose a frame (ms).
    double wait_ms_per_frame = 0.0;
    std::vector<ProfileRow> schedules;
    std::vector<ProfileRow> systems;
    std::vector<ProfileRow> passes;
};

/// The frame profile (resource). Its clock and its log are replaceable for tests.
class FrameProfiler {
public:
    struct Options {
        /// Length of the rolling window (default 5 s).
        double window_seconds = 5.0;
        /// Rows of each kind in a logged table (default 10).
        std::size_t top = 10;
        /// Nanoseconds of a monotonic clock (default the steady clock).
        std::function<std::int64_t()> clock{};
        /// Called with each finished window's report (default: logs the table).
        std::function<void(const ProfileReport&)> on_window{};
        /// Each render pass waits for its work before it ends (default false): a software
        /// rasteriser draws at the next flush, so without waiting a pass's CPU time holds
        /// other passes' drawing; with it each pass's CPU time is its own cost, and the frame
        /// is slower.
        bool finish_passes = false;
    };

    FrameProfiler();
    explicit FrameProfiler(Options options);

    /// A slot for a schedule's or a system's figures (stable while the profiler lives);
    /// `system` empty names the schedule itself.
    [[nodiscard]] std::uint32_t slot(std::string_view schedule, std::string_view system);
    /// The slot of the schedule or system object at `key`, taken on its first run.
    [[nodiscard]] std::uint32_t slot_for(const void* key, std::string_view schedule,
                                         std::string_view system);
    [[nodiscard]] std::int64_t now() const { return clock_(); }
    /// Time waited on purpose so far (subtract a scope's share to get its work).
    [[nodiscard]] std::int64_t waited() const noexcept { return waited_ns_; }

    void begin_frame();
    /// Ends the frame; ends the window when it has lasted `window_seconds`.
    void end_frame();
    /// Adds one run of a slot lasting `ns` of work.
    void add(std::uint32_t slot, std::int64_t ns);
    /// Adds a render pass (to the frame in progress or, between frames, to the next).
    void add_pass(const PassSample& pass);
    /// Records a wait on purpose of `ns` (the frame pacing's sleep).
    void add_wait(std::int64_t ns) noexcept { waited_ns_ += ns; }

    /// The current window's figures so far.
    [[nodiscard]] ProfileReport report() const;
    /// Ends the window now: hands its report to `on_window` (when it saw a frame) and starts
    /// the next. The app does this when its run ends.
    void flush();

    [[nodiscard]] const Options& options() const noexcept { return options_; }

private:
    struct Slot {
        std::string name;
        bool is_schedule = false;
        std::int64_t total_ns = 0;
        std::int64_t max_ns = 0;
        std::uint64_t runs = 0;
    };
    struct Pass {
        std::string name;
        std::int64_t cpu_ns = 0;
        std::int64_t max_ns = 0;
        std::int64_t gpu_ns = 0;
        std::uint64_t gpu_runs = 0;
        std::uint64_t runs = 0;
        std::uint64_t draws = 0;
        std::uint64_t triangles = 0;
        std::uint64_t state_changes = 0;
        std::uint64_t uploaded_bytes = 0;
    };
    void reset_window();

    Options options_;
    std::function<std::int64_t()> clock_;
    std::vector<Slot> slots_;
    std::unordered_map<std::string, std::uint32_t> slot_ids_;
    std::unordered_map<const void*, std::uint32_t> object_slots_;
    std::vector<Pass> passes_;
    std::vector<std::int64_t> frame_ns_;
    std::int64_t window_start_ns_ = 0;
    std::int64_t frame_start_ns_ = 0;
    std::int64_t frame_wait_start_ns_ = 0;
    std::int64_t window_wait_ns_ = 0;
    std::int64_t waited_ns_ = 0;
    bool in_frame_ = false;
    bool has_window_ = false;
};

/// The table of a report as log lines (the header first).
[[nodiscard]] std::vector<std::string> format_profile(const ProfileReport& report, std::size_t top);

}  // namespace vornhall::ecs
