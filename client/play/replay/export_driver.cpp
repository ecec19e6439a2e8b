// The export driver: one video frame per application frame, read-backs put back in frame
// order, each frame's sound, the progress panel and the export's endings.

#include <algorithm>
#include <cmath>
#include <expected>
#include <iterator>
#include <limits>
#include <string>

#include <fmt/format.h>

#include "engine/app/time.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/log.hpp"

#include "client/play/replay/export.hpp"
#include "client/toolkit/toast.hpp"

namespace vornhall::play::replay {

using namespace ecs;

namespace {

constexpr std::string_view log_module = "replay";

// Decides what `drive_export` does after a run. `Continue` applies the time step and leaves the
// export running, `Finished` ends it without cancelling, and `Failed` ends it with cancelling,
// which drops the unfinished video.
enum class Outcome : std::uint8_t { Continue, Finished, Failed };

/// How one run of the driver ends.
struct RunEnd {
    Outcome outcome = Outcome::Continue;
    // The toast and log text of an ending; it stays empty while the export continues.
    std::string text;
    ToastKind kind = ToastKind::Bad;
    // Game time to advance after this run. `drive_export` reads it only for `Continue`, and zero
    // holds the replay where it is.
    Duration step{0};
};

RunEnd finished(std::string text, ToastKind kind) {
    return RunEnd{Outcome::Finished, std::move(text), kind, Duration{0}};
}

RunEnd failed(std::string text) {
    return RunEnd{Outcome::Failed, std::move(text), ToastKind::Bad, Duration{0}};
}

std::uint32_t clamp_to_u32(double value) {
    // Converting a double outside the integer's range is undefined, so the value is brought into
    // range first. NaN needs its own test because `std::clamp` would pass it through: NaN and
    // negative values become 0, and huge ones the largest 32-bit value.
    const double clamped =
        std::clamp(std::isnan(value) ? 0.0 : value, 0.0,
                   static_cast<double>(std::numeric_limits<std::uint32_t>::max()));
    return static_cast<std::uint32_t>(clamped);
}

/// Joins a finished worker: the saved notice or the failure.
RunEnd join_worker(ExportWriter& writer) {
    // Starts as "stopped", so that a call without a worker still gives an error to report.
    std::expected<video::SavedVideo, video::VideoError> result =
        std::unexpected(video::VideoError::stopped());
    if (writer.worker) {
        result = std::move(*writer.worker).join();
        writer.worker.reset();
    }
    if (result) {
        return finished(saved_text(*result), ToastKind::Good);
    }
    // A failure here still counts as `Finished`: the recorder was closed earlier, so nothing is
    // left to cancel. Only the toast's kind and text tell it from a success.
    return finished(fmt::format("The video couldn't be saved: {}", result.error().message()),
                    ToastKind::Bad);
}

/// Starts the writer from the export's request, or gives the failure's text.
std::expected<void, std::string> start_writer(Exporting& exporting, ExportWriter& writer) {
    auto [settings, path] = std::move(*exporting.request);
    // An empty request is what keeps later runs from starting a second writer.
    exporting.request.reset();
    std::optional<ReplayMixer> mixer;
    if (settings.sound) {
        mixer.emplace(settings.fps);
    }
    if (std::expected<void, video::VideoError> checked = video::check_settings(settings);
        !checked) {
        return std::unexpected(
            fmt::format("Couldn't start the video: {}", checked.error().message()));
    }
    std::expected<video::VideoRecorder, video::VideoError> recorder =
        video::VideoRecorder::start(settings, path);
    if (!recorder) {
        return std::unexpected(
            fmt::format("Couldn't start the video: {}", recorder.error().message()));
    }
    // Recorder and mixer are stored only after every check has passed, so a failed start leaves
    // `writer` as it was.
    writer.recorder.emplace(std::move(*recorder));
    writer.mixer = std::move(mixer);
    return {};
}

/// Moves the read-back pictures into their pending frames; the map's nodes are kept for the
/// next pictures.
void collect_taken(World& world, Exporting& exporting) {
    Taken* taken = world.get_resource<Taken>();
    if (taken == nullptr || taken->frames.empty()) {
        return;
    }
    for (PendingFrame& frame : exporting.pending) {
        if (frame.image) {
            continue;
        }
        // Extracting the node moves the picture out without copying its bytes and without freeing
        // the node, which goes to `spare_nodes` for reuse. An empty node means that this frame's
        // picture has not arrived yet, and the frame is tried again on a later run.
        Taken::Frames::node_type node = taken->frames.extract(frame.index);
        if (node) {
            frame.image = std::move(node.mapped());
            taken->spare_nodes.push_back(std::move(node));
        }
    }
    // What remains belongs to no frame still waiting for a picture, so it is dropped. A frame
    // enters `pending` in the same call that requests its picture, so a picture cannot come before
    // its entry.
    taken->frames.clear();
}

/// Lends the renderer's read-back inbox the frame buffers the writer gave back, up to
/// `export_spare_pictures`.
void lend_frame_buffers(World& world, ExportWriter& writer) {
    auto* inbox = world.get_resource<render::ReadbackInbox>();
    if (inbox == nullptr || !writer.recorder) {
        return;
    }
    while (inbox->spare.size() < export_spare_pictures) {
        std::vector<std::uint8_t> buffer = writer.recorder->take_frame_buffer();
        // A buffer without capacity means that the writer has none to give back at the moment;
        // lending it would save no allocation.
        if (buffer.capacity() == 0) {
            return;
        }
        inbox->spare.push_back(std::move(buffer));
    }
}

/// Hands the frames at the head of the queue to the writer while it takes them, or gives the
/// failure's text.
std::expected<void, std::string> hand_over(Exporting& exporting, ExportWriter& writer) {
    // Only the head of the queue is looked at, which keeps the video in frame order: if frame 7
    // has its picture but frame 6 does not, both wait. The loop also stops when the writer already
    // holds `max_frames_ahead` frames; the rest stay queued for a later run.
    while (writer.recorder && writer.recorder->frames_in_flight() < max_frames_ahead &&
           !exporting.pending.empty() && exporting.pending.front().image) {
        PendingFrame frame = std::move(exporting.pending.front());
        exporting.pending.pop_front();
        std::vector<std::uint8_t> bytes = std::move(*frame.image);
        const std::size_t stride = readback_stride(bytes.size(), exporting.width, exporting.height);
        std::vector<std::uint8_t> picture =
            tight_rows(std::move(bytes), exporting.width, exporting.height, stride);
        // NOTE: the picture is handed over, not copied: a 1080p frame is 8 MB.
        if (auto pushed = writer.recorder->push_frame(std::move(picture)); !pushed) {
            return std::unexpected(
                fmt::format("The video couldn't be saved: {}", pushed.error().message()));
        }
        if (auto pushed = writer.recorder->push_sound(frame.sound); !pushed) {
            return std::unexpected(fmt::format("The video's sound couldn't be saved: {}",
                                               pushed.error().message()));
        }
        // The sound buffer goes back for `capture` to reuse. `done` rises only once both picture
        // and sound were accepted, so it never counts a frame that failed halfway.
        writer.spare_sounds.push_back(std::move(frame.sound));
        exporting.done += 1;
    }
    return {};
}

/// Asks for the picture of the next frame and mixes its sound; the step to advance by.
Duration capture(World& world, Exporting& exporting, ExportWriter& writer) {
    // `done` never exceeds `issued`, so the unsigned difference cannot wrap. With 5 frames issued
    // and 2 handed over the difference is 3, so nothing is requested and the step is zero. Time
    // must not advance here, or the video would skip that moment of the replay.
    if (exporting.issued >= exporting.total ||
        exporting.issued - exporting.done >= max_frames_ahead) {
        return Duration{0};
    }
    // The request's entity carries the frame number, and its bits travel with the request.
    // `store_readback` uses them to file the picture under the right frame, whatever order the
    // results come in.
    const Entity request = world.spawn(FrameReadback{exporting.issued});
    exporting.readback = request;
    if (auto* requests = world.get_resource<Messages<render::RequestReadback>>()) {
        requests->write(render::RequestReadback{exporting.image, request.to_bits(), true});
    }
    PendingFrame frame;
    frame.index = exporting.issued;
    if (!writer.spare_sounds.empty()) {
        frame.sound = std::move(writer.spare_sounds.back());
        writer.spare_sounds.pop_back();
    }
    if (writer.mixer) {
        mix_replay_audio(*writer.mixer, world, exporting.issued, frame.sound);
    } else {
        // A reused buffer may still hold an earlier frame's samples, so it is emptied when there
        // is no mixer to refill it.
        frame.sound.clear();
    }
    exporting.pending.push_back(std::move(frame));
    exporting.issued += 1;
    // The step leads to the next frame's moment, so the last frame takes none: a video of 3 frames
    // advances time twice. At 60 fps a step is 1/60 s, however long the application frame really
    // took.
    if (exporting.issued < exporting.total) {
        return std::chrono::duration_cast<Duration>(
            std::chrono::duration<double>(1.0 / std::max<std::uint32_t>(exporting.fps, 1)));
    }
    return Duration{0};
}

/// Writes the status text and the bar's fill where they differ.
void show_progress(World& world, Exporting& exporting, ExportWriter& writer, bool finishing) {
    const auto now = MonotonicClock::now();
    // The clock starts after the first capture, which keeps the warm-up out of the time-left
    // estimate.
    if (!exporting.started_at && exporting.issued != 0) {
        exporting.started_at = now;
    }
    std::optional<double> since;
    if (exporting.started_at) {
        since = std::chrono::duration<double>(now - *exporting.started_at).count();
    }
    std::string& text = writer.progress;
    write_progress_text(text, exporting.done, exporting.total, exporting.fps, finishing, since);
    for (Mut<ui::Text> shown : world.query<ui::Text&, With<Progress>>()) {
        if (shown.get().value != text) {
            shown->value = text;
        }
    }
    // The product is formed in 64 bits because `done` × 100 would overflow 32 bits from about 43
    // million frames. The division drops the fraction, as in the status text, so bar and text
    // agree: 1 of 3 frames gives 33.
    const auto percent = static_cast<float>(static_cast<std::uint64_t>(exporting.done) * 100 /
                                            std::max<std::uint32_t>(exporting.total, 1));
    for (Mut<ui::Node> fill : world.query<ui::Node&, With<ProgressFill>>()) {
        if (fill.get().width != ui::percent(percent)) {
            fill->width = ui::percent(percent);
        }
    }
}

/// Everything of one run but putting the state back and ending.
RunEnd run(World& world, Exporting& exporting, ExportWriter& writer) {
    // An export passes through these stages over many runs: start the writer, warm up, take and
    // hand over frames, close the recorder, then wait for the worker. Waiting is done by polling
    // once a run, so that the application keeps drawing while the file is finished.
    if (writer.finishing != 0) {
        if (writer.worker && !writer.worker->is_finished()) {
            return RunEnd{};
        }
        return join_worker(writer);
    }
    if (exporting.request) {
        if (std::expected<void, std::string> started = start_writer(exporting, writer);
            !started) {
            return failed(std::move(started.error()));
        }
    }
    if (!exporting.ready) {
        // With `warm_up` at 6, six runs count down, the seventh sets `ready` and the eighth
        // requests the first picture. Each of these runs returns a zero step, so the replay does
        // not move meanwhile.
        if (exporting.warm_up == 0) {
            exporting.ready = true;
        } else {
            exporting.warm_up -= 1;
        }
        return RunEnd{};
    }
    // The order matters: pictures must be in their pending frames before `hand_over` looks for
    // them, and handing over before `capture` raises `done`, which can make room for a new request
    // in the same run.
    collect_taken(world, exporting);
    lend_frame_buffers(world, writer);
    if (std::expected<void, std::string> handed = hand_over(exporting, writer); !handed) {
        return failed(std::move(handed.error()));
    }
    // Checked right after the hand-over, so the run that delivers the last frame also closes the
    // recorder. From then on `finishing` sends every run to the worker check at the top.
    if (exporting.done >= exporting.total && writer.recorder) {
        video::VideoWorker worker = std::move(*writer.recorder).close();
        writer.recorder.reset();
        writer.worker.reset();
        writer.worker.emplace(std::move(worker));
        writer.finishing = 1;
        return RunEnd{};
    }
    exporting.readback.reset();
    return RunEnd{Outcome::Continue, {}, ToastKind::Bad, capture(world, exporting, writer)};
}

}  // namespace

std::size_t readback_stride(std::size_t size, std::uint32_t width, std::uint32_t height) {
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    // The size is trusted only if it divides evenly into rows that can hold the pixels. A 1080 ×
    // 1920 picture of 8,355,840 bytes gives 4352 bytes a row, 32 more than the 4320 of its pixels.
    // Otherwise the width is rounded up to a multiple of 64 pixels, which is 256 bytes: (1080 +
    // 63) / 64 = 17, and 17 × 256 = 4352 again.
    if (height != 0 && size / height >= row && size % height == 0) {
        return size / height;
    }
    return (static_cast<std::size_t>(width) + 63) / 64 * 256;
}

std::vector<std::uint8_t> tight_rows(std::vector<std::uint8_t> bytes, std::uint32_t width,
                                     std::uint32_t height, std::size_t stride) {
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    // Rows that are already tight need no copy: the same buffer is returned, cut to the picture's
    // size. `std::min` keeps `resize` from growing a short buffer with zeros.
    if (stride == row || stride == 0) {
        bytes.resize(std::min(bytes.size(), row * height));
        return bytes;
    }
    std::vector<std::uint8_t> tight;
    tight.reserve(row * height);
    for (std::size_t y = 0, at = 0; y < height && at < bytes.size(); ++y, at += stride) {
        // The last row may be cut short when the buffer ends early. Only the bytes present are
        // copied, so the result can be smaller than a full picture.
        const std::size_t take = std::min(row, bytes.size() - at);
        tight.insert(tight.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at),
                     bytes.begin() + static_cast<std::ptrdiff_t>(at + take));
    }
    return tight;
}

std::string progress_text(std::uint32_t done, std::uint32_t total, std::uint32_t fps,
                          bool finishing, std::optional<double> seconds_since_start) {
    std::string text;
    write_progress_text(text, done, total, fps, finishing, seconds_since_start);
    return text;
}

void write_progress_text(std::string& text, std::uint32_t done, std::uint32_t total,
                         std::uint32_t fps, bool finishing,
                         std::optional<double> seconds_since_start) {
    text.clear();
    if (finishing) {
        text += "Finishing the file\u2026";
        return;
    }
    // Both divisors are raised to at least 1, so a total or rate of zero cannot divide by zero.
    const std::uint32_t whole = std::max<std::uint32_t>(total, 1);
    const std::uint32_t rate = std::max<std::uint32_t>(fps, 1);
    const std::uint64_t percent = static_cast<std::uint64_t>(done) * 100 / whole;
    // The iterator refers to the string itself, not to a position in it, so it stays valid when
    // the appends in between make the string reallocate.
    const auto out = std::back_inserter(text);
    fmt::format_to(out, "{}% \u00b7 {} of {}", percent, clock_text(done / rate),
                   clock_text(total / rate));
    // The estimate is the average time per finished frame times the frames left. With 900 of 1800
    // frames done after 40 s, another 40 s remain. Waiting for ten frames steadies the average and
    // also rules out dividing by zero.
    if (done >= 10 && seconds_since_start) {
        const double per_frame = *seconds_since_start / done;
        const double left =
            static_cast<double>(whole > done ? whole - done : 0) * per_frame;
        // The rounding gets coarser as the wait grows: 84 s shows as "about 80 s", 89 s as "about
        // 90 s", and 90 s as "about 2 min", because 1.5 rounds up.
        if (left < 10.0) {
            text += " \u00b7 a few seconds left";
        } else if (left < 90.0) {
            fmt::format_to(out, " \u00b7 about {} s left",
                           static_cast<std::uint64_t>(clamp_to_u32(std::round(left / 10.0))) * 10);
        } else {
            fmt::format_to(out, " \u00b7 about {} min left",
                           clamp_to_u32(std::round(left / 60.0)));
        }
    }
}

std::string saved_text(const video::SavedVideo& saved) {
    // A megabyte is a million bytes here, so 12,345,678 bytes read "12.3 MB".
    return fmt::format("Saved {} ({:.1f} MB)", saved.path,
                       static_cast<double>(saved.bytes) / 1'000'000.0);
}

void drive_export(World& world) {
    // NOTE: the two resources are worked on where they are; taking them out and putting them
    // back would allocate both anew every frame. Nothing below removes them but `end_export`.
    Exporting* running = world.get_resource<Exporting>();
    if (running == nullptr) {
        return;
    }
    Exporting& exporting = *running;
    ExportWriter* found = world.get_resource<ExportWriter>();
    ExportWriter& writer = found != nullptr ? *found : world.insert_resource(ExportWriter{});
    // Repeated on every run, so that sounds which began since the last one are paused too.
    set_sinks_paused(world, true);

    const RunEnd end = run(world, exporting, writer);
    if (end.outcome == Outcome::Continue) {
        show_progress(world, exporting, writer, writer.finishing != 0);
    }
    switch (end.outcome) {
        case Outcome::Continue:
            // Written on every continuing run, zero included, so a step is never applied a second
            // time by a run that captured nothing.
            world.init_resource<TimeStep>().fixed = end.step;
            return;
        case Outcome::Finished:
            log::info(log_module, "video export: {}", end.text);
            world.write_message(Toast{end.text, 5.0f, end.kind});
            // `exporting` and `writer` must not be used after this call, since it removes what
            // they refer to.
            end_export(world, false);
            return;
        case Outcome::Failed:
            log::warn(log_module, "video export: {}", end.text);
            world.write_message(Toast{end.text, 5.0f, ToastKind::Bad});
            end_export(world, true);
            return;
    }
}

}  // namespace vornhall::play::replay
