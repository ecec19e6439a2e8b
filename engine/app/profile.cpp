/*
 * Collects timings into a window that opens with the first begin_frame after a reset and is
 * checked for its end in end_frame. Meanwhile add and add_pass sum runs into slots and passes, and
 * add_wait raises a running total that is read as the difference between two moments. Once the
 * window is long enough, flush builds the report, hands it to on_window and clears the sums. Slot
 * ids outlast the window.
 */
#include "engine/app/profile.hpp"

#include <algorithm>
#include <chrono>

#include <fmt/format.h>

#include "engine/core/clock.hpp"
#include "engine/core/log.hpp"
#include "engine/core/stable_sort.hpp"

namespace vornhall::ecs {
namespace {

std::int64_t steady_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               MonotonicClock::now().time_since_epoch())
        .count();
}

constexpr double ns_per_ms = 1e6;

/// The value at fraction `q` of the sorted values (nearest rank).
double quantile_ms(std::vector<std::int64_t> values, double q) {
    if (values.empty()) {
        return 0.0;
    }
    std::sort(values.begin(), values.end());
    // Adding 0.5 rounds to the nearest index: with 10 values and q = 0.95, 0.95 * 9 + 0.5 = 9.05
    // gives index 9, the largest. With 4 values the median is index 2, the upper of the middle
    // two.
    const auto rank = static_cast<std::size_t>(q * static_cast<double>(values.size() - 1) + 0.5);
    return static_cast<double>(values[std::min(rank, values.size() - 1)]) / ns_per_ms;
}

// format_profile cuts its systems and passes after `top` rows, so this order decides which of them
// are shown.
void sort_rows(std::vector<ProfileRow>& rows) {
    core::stable_sort(rows.begin(), rows.end(), [](const ProfileRow& a, const ProfileRow& b) {
        return a.ms_per_frame > b.ms_per_frame;
    });
}

/// Bytes as a short text (B, KiB, MiB).
std::string bytes_text(double bytes) {
    if (bytes >= 1024.0 * 1024.0) {
        return fmt::format("{:.1f} MiB", bytes / (1024.0 * 1024.0));
    }
    if (bytes >= 1024.0) {
        return fmt::format("{:.1f} KiB", bytes / 1024.0);
    }
    return fmt::format("{:.0f} B", bytes);
}

void log_report(const ProfileReport& report, std::size_t top) {
    for (const std::string& line : format_profile(report, top)) {
        log::info("profile", "{}", line);
    }
}

}  // namespace

FrameProfiler::FrameProfiler() : FrameProfiler(Options{}) {}

FrameProfiler::FrameProfiler(Options options) : options_(std::move(options)) {
    clock_ = options_.clock ? options_.clock : std::function<std::int64_t()>(steady_ns);
    // flush calls on_window without a check, so an empty one gets the logging default here. `top`
    // is captured by value, not through `this`, so the callback stays valid when the profiler is
    // copied or moved.
    if (!options_.on_window) {
        const std::size_t top = options_.top;
        options_.on_window = [top](const ProfileReport& report) { log_report(report, top); };
    }
    frame_ns_.reserve(1024);
}

// Finds or makes the slot for a name. Two system objects with the same name in one schedule give
// the same key, such as "move (Update)", and so share one slot and one row.
std::uint32_t FrameProfiler::slot(std::string_view schedule, std::string_view system) {
    std::string key =
        system.empty() ? std::string(schedule) : fmt::format("{} ({})", system, schedule);
    auto it = slot_ids_.find(key);
    if (it != slot_ids_.end()) {
        return it->second;
    }
    const auto id = static_cast<std::uint32_t>(slots_.size());
    slots_.push_back(Slot{key, system.empty(), 0, 0, 0});
    slot_ids_.emplace(std::move(key), id);
    return id;
}

// Looks the address up first, so the key string is built just on an object's first run.
std::uint32_t FrameProfiler::slot_for(const void* key, std::string_view schedule,
                                      std::string_view system) {
    // NOTE: schedules and their systems live as long as the app, so an address names one
    // object for the profile's life.
    auto it = object_slots_.find(key);
    if (it != object_slots_.end()) {
        return it->second;
    }
    const std::uint32_t id = slot(schedule, system);
    object_slots_.emplace(key, id);
    return id;
}

void FrameProfiler::begin_frame() {
    const std::int64_t now = clock_();
    // The window opens with a frame, so idle time between a flush and the next frame is not
    // counted.
    if (!has_window_) {
        has_window_ = true;
        window_start_ns_ = now;
    }
    frame_start_ns_ = now;
    frame_wait_start_ns_ = waited_ns_;
    in_frame_ = true;
}

void FrameProfiler::end_frame() {
    // An end without a begin adds no frame.
    if (!in_frame_) {
        return;
    }
    // Cleared before flush can run, so report() measures the window up to now rather than to this
    // frame's start.
    in_frame_ = false;
    const std::int64_t now = clock_();
    const std::int64_t wait = waited_ns_ - frame_wait_start_ns_;
    // A frame of 16 ms with 10 ms waited is stored as 6 ms; a wait larger than the elapsed time
    // gives 0, not a negative time.
    frame_ns_.push_back(std::max<std::int64_t>(0, now - frame_start_ns_ - wait));
    window_wait_ns_ += wait;
    const auto window_ns = static_cast<std::int64_t>(options_.window_seconds * 1e9);
    if (now - window_start_ns_ >= window_ns) {
        flush();
    }
}

void FrameProfiler::add(std::uint32_t slot, std::int64_t ns) {
    // `slot` must be an id returned by slot or slot_for.
    Slot& s = slots_[slot];
    s.total_ns += ns;
    s.max_ns = std::max(s.max_ns, ns);
    ++s.runs;
}

void FrameProfiler::add_pass(const PassSample& sample) {
    auto it = std::find_if(passes_.begin(), passes_.end(),
                           [&](const Pass& p) { return p.name == sample.name; });
    if (it == passes_.end()) {
        passes_.push_back(Pass{std::string(sample.name)});
        // push_back may move the storage, so the iterator is taken anew.
        it = passes_.end() - 1;
    }
    Pass& p = *it;
    p.cpu_ns += sample.cpu_ns;
    p.max_ns = std::max(p.max_ns, sample.cpu_ns);
    ++p.runs;
    // A negative value means no GPU time came; skipping it keeps gpu_runs the right divisor for
    // the mean in report().
    if (sample.gpu_ns >= 0) {
        p.gpu_ns += sample.gpu_ns;
        ++p.gpu_runs;
    }
    p.draws += sample.draws;
    p.triangles += sample.triangles;
    p.state_changes += sample.state_changes;
    p.uploaded_bytes += sample.uploaded_bytes;
}

ProfileReport FrameProfiler::report() const {
    ProfileReport report;
    report.frames = frame_ns_.size();
    // In mid-frame the window is taken to end where the current frame began, since frame_ns_ holds
    // finished frames only.
    const std::int64_t end = in_frame_ ? frame_start_ns_ : clock_();
    report.seconds = has_window_ ? static_cast<double>(end - window_start_ns_) / 1e9 : 0.0;
    if (report.frames == 0) {
        return report;
    }
    const auto frames = static_cast<double>(report.frames);
    std::int64_t frames_ns = 0;
    for (const std::int64_t ns : frame_ns_) {
        frames_ns += ns;
    }
    report.frame_mean_ms = static_cast<double>(frames_ns) / ns_per_ms / frames;
    report.frame_median_ms = quantile_ms(frame_ns_, 0.5);
    report.frame_p95_ms = quantile_ms(frame_ns_, 0.95);
    report.frame_max_ms =
        static_cast<double>(*std::max_element(frame_ns_.begin(), frame_ns_.end())) / ns_per_ms;
    report.wait_ms_per_frame = static_cast<double>(window_wait_ns_) / ns_per_ms / frames;
    for (const Slot& s : slots_) {
        // Slots survive a reset, so one that was not used in this window has no runs and gets no
        // row.
        if (s.runs == 0) {
            continue;
        }
        ProfileRow row;
        row.name = s.name;
        row.ms_per_frame = static_cast<double>(s.total_ns) / ns_per_ms / frames;
        row.max_ms = static_cast<double>(s.max_ns) / ns_per_ms;
        row.runs = s.runs;
        (s.is_schedule ? report.schedules : report.systems).push_back(std::move(row));
    }
    for (const Pass& p : passes_) {
        if (p.runs == 0) {
            continue;
        }
        ProfileRow row;
        row.name = p.name;
        const auto runs = static_cast<double>(p.runs);
        row.ms_per_frame = static_cast<double>(p.cpu_ns) / ns_per_ms / frames;
        row.max_ms = static_cast<double>(p.max_ns) / ns_per_ms;
        row.runs = p.runs;
        // NOTE: runs without a GPU time count at the mean of those with one.
        const double gpu_ms_per_run = p.gpu_runs > 0 ? static_cast<double>(p.gpu_ns) / ns_per_ms /
                                                           static_cast<double>(p.gpu_runs)
                                                     : -1.0;
        // With 4 runs over 2 frames, of which 2 runs gave 6 ms of GPU time in all, the mean is 3
        // ms a run and the row shows 3 * 4 / 2 = 6 ms a frame.
        row.gpu_ms_per_frame = p.gpu_runs > 0 ? gpu_ms_per_run * runs / frames : -1.0;
        row.draws = static_cast<double>(p.draws) / frames;
        row.triangles = static_cast<double>(p.triangles) / frames;
        row.state_changes = static_cast<double>(p.state_changes) / frames;
        row.uploaded_bytes = static_cast<double>(p.uploaded_bytes) / frames;
        report.passes.push_back(std::move(row));
    }
    sort_rows(report.schedules);
    sort_rows(report.systems);
    sort_rows(report.passes);
    return report;
}

void FrameProfiler::flush() {
    // A window without a finished frame is dropped unreported, with whatever was added to it.
    if (!frame_ns_.empty()) {
        options_.on_window(report());
    }
    reset_window();
}

void FrameProfiler::reset_window() {
    // Slots are zeroed, not erased, because slot_ids_ and object_slots_ hold indices into them.
    // Passes are found by name, so they can be cleared.
    for (Slot& s : slots_) {
        s.total_ns = 0;
        s.max_ns = 0;
        s.runs = 0;
    }
    passes_.clear();
    frame_ns_.clear();
    window_wait_ns_ = 0;
    has_window_ = false;
}

std::vector<std::string> format_profile(const ProfileReport& report, std::size_t top) {
    std::vector<std::string> lines;
    lines.push_back(fmt::format(
        "frame profile over {:.1f} s and {} frames: frame mean {:.2f} ms, median {:.2f} ms, "
        "p95 {:.2f} ms, max {:.2f} ms, waiting {:.2f} ms a frame",
        report.seconds, report.frames, report.frame_mean_ms, report.frame_median_ms,
        report.frame_p95_ms, report.frame_max_ms, report.wait_ms_per_frame));
    for (const ProfileRow& row : report.schedules) {
        lines.push_back(fmt::format("schedule {}: {:.3f} ms a frame, max {:.3f} ms", row.name,
                                    row.ms_per_frame, row.max_ms));
    }
    // `top` limits systems and passes, while the schedules above are all listed.
    const std::size_t systems = std::min(top, report.systems.size());
    for (std::size_t i = 0; i < systems; ++i) {
        const ProfileRow& row = report.systems[i];
        lines.push_back(fmt::format("system {}: {:.3f} ms a frame, max {:.3f} ms, {} runs",
                                    row.name, row.ms_per_frame, row.max_ms, row.runs));
    }
    const std::size_t passes = std::min(top, report.passes.size());
    for (std::size_t i = 0; i < passes; ++i) {
        const ProfileRow& row = report.passes[i];
        const std::string gpu = row.gpu_ms_per_frame >= 0.0
                                    ? fmt::format("{:.3f} ms", row.gpu_ms_per_frame)
                                    : std::string("unknown");
        lines.push_back(fmt::format(
            "pass {}: cpu {:.3f} ms a frame, gpu {}, {:.0f} draws, {:.0f} triangles, {:.0f} "
            "state changes, {} uploaded a frame",
            row.name, row.ms_per_frame, gpu, row.draws, row.triangles, row.state_changes,
            bytes_text(row.uploaded_bytes)));
    }
    return lines;
}

}  // namespace vornhall::ecs
