/*
 * Times render passes on the CPU and GPU and hands the figures out a few frames late, so that
 * reading a GPU result doesn't stall drawing. `begin` opens a pass with its GL query, `end` files
 * it under the newest frame, and `take` turns frames from the front of the queue into samples. A
 * query id sits in one place at a time (the spare list, the open pass or a filed pass), which lets
 * `release` delete each id once.
 */
#include "engine/render/pass_timer.hpp"

#include <utility>

#include <fmt/format.h>

#include "engine/core/clock.hpp"
#include "engine/render/gl_objects.hpp"

namespace vornhall::render::detail {

// The source gives up its query ids, or both destructors would delete them. Moving the deque
// leaves its strings where they are, so names in samples already handed out stay valid as long as
// the new timer lives.
PassTimer::PassTimer(PassTimer&& other) noexcept
    : is_enabled_(other.is_enabled_),
      is_open_(std::exchange(other.is_open_, false)),
      current_(std::move(other.current_)),
      frames_(std::move(other.frames_)),
      spare_queries_(std::move(other.spare_queries_)),
      done_(std::move(other.done_)),
      names_(std::move(other.names_)) {
    other.current_.query = 0;
    other.frames_.clear();
    other.spare_queries_.clear();
}

// Deletes this timer's own queries before taking over the other's, since overwriting the ids would
// leak them. Names this timer handed out earlier end with its old deque.
PassTimer& PassTimer::operator=(PassTimer&& other) noexcept {
    if (this != &other) {
        release();
        is_enabled_ = other.is_enabled_;
        is_open_ = std::exchange(other.is_open_, false);
        current_ = std::move(other.current_);
        other.current_.query = 0;
        frames_ = std::move(other.frames_);
        other.frames_.clear();
        spare_queries_ = std::move(other.spare_queries_);
        other.spare_queries_.clear();
        done_ = std::move(other.done_);
        names_ = std::move(other.names_);
    }
    return *this;
}

PassTimer::~PassTimer() { release(); }

void PassTimer::release() noexcept {
    // NOTE: queries die with their context; without one current there is nothing to delete.
    if (!has_current_gl_context()) {
        return;
    }
    // Ended before deletion so that no GL_TIME_ELAPSED query stays active in the context, where it
    // would make the next `glBeginQuery` on that target fail.
    if (is_open_ && current_.query != 0) {
        glEndQuery(GL_TIME_ELAPSED);
    }
    std::vector<GLuint> names = std::move(spare_queries_);
    if (current_.query != 0) {
        names.push_back(current_.query);
    }
    for (std::vector<Pending>& frame : frames_) {
        for (const Pending& pass : frame) {
            names.push_back(pass.query);
        }
        frame.clear();
    }
    if (!names.empty()) {
        glDeleteQueries(static_cast<GLsizei>(names.size()), names.data());
    }
}

void PassTimer::set_enabled(bool on) {
    // The pass under way is closed and kept, and frames already filed still come out through
    // `take`. Switching on takes effect at the next `begin`.
    if (!on) {
        end();
    }
    is_enabled_ = on;
}

void PassTimer::begin_frame() {
    end();
    if (is_enabled_) {
        frames_.emplace_back();
    }
}

void PassTimer::begin(std::string_view name, int camera) {
    // GL allows one active GL_TIME_ELAPSED query at a time, so the previous pass has to close
    // before this one opens.
    end();
    current_.counts = PassCounts{};
    if (!is_enabled_) {
        return;
    }
    current_.name = camera >= 0 ? fmt::format("{} of camera {}", name, camera) : std::string(name);
    if (spare_queries_.empty()) {
        GLuint query = 0;
        glGenQueries(1, &query);
        spare_queries_.push_back(query);
    }
    current_.query = spare_queries_.back();
    spare_queries_.pop_back();
    current_.started = MonotonicClock::now();
    glBeginQuery(GL_TIME_ELAPSED, current_.query);
    is_open_ = true;
}

void PassTimer::end() {
    // Counts made outside a timed pass are dropped here, so they can't leak into the next one.
    if (!is_open_) {
        current_.counts = PassCounts{};
        return;
    }
    is_open_ = false;
    // Waiting before the query and the CPU clock stop puts the flushed work inside this pass's own
    // times.
    if (finishes_passes_) {
        glFinish();
    }
    glEndQuery(GL_TIME_ELAPSED);
    current_.cpu_ns = std::chrono::duration_cast<std::chrono::nanoseconds>(MonotonicClock::now() -
                                                                           current_.started)
                          .count();
    // The queue is empty when a pass began without `begin_frame`, or when `take` drained it in
    // mid-frame.
    if (frames_.empty()) {
        frames_.emplace_back();
    }
    frames_.back().push_back(std::move(current_));
    // The fresh Pending has query 0, so `release` won't find the filed pass's id here a second
    // time.
    current_ = Pending{};
}

// The view has to point into `names_`, because `collect` clears the pending pass that owns `name`
// right after using it.
std::string_view PassTimer::kept_name(const std::string& name) {
    for (const std::string& kept : names_) {
        if (kept == name) {
            return kept;
        }
    }
    return names_.emplace_back(name);
}

void PassTimer::collect(std::vector<Pending>& frame, bool is_answered) {
    const auto now = MonotonicClock::now();
    for (Pending& pass : frame) {
        ecs::PassSample sample;
        sample.name = kept_name(pass.name);
        sample.cpu_ns = pass.cpu_ns;
        sample.draws = pass.counts.draws;
        sample.triangles = pass.counts.triangles;
        sample.state_changes = pass.counts.state_changes;
        sample.uploaded_bytes = pass.counts.uploaded_bytes;
        // Asking for GL_QUERY_RESULT blocks until there is one, so only answered frames are asked.
        if (is_answered) {
            GLuint64 elapsed = 0;
            glGetQueryObjectui64v(pass.query, GL_QUERY_RESULT, &elapsed);
            // NOTE: the pass's GPU work came after its start here and ended before now. Mesa's
            // software rasteriser answers a pass that drew nothing with its clock's reading
            // (hours), which would swamp every figure of the window.
            const auto since_start =
                std::chrono::duration_cast<std::chrono::nanoseconds>(now - pass.started).count();
            if (static_cast<std::int64_t>(elapsed) <= since_start) {
                sample.gpu_ns = static_cast<std::int64_t>(elapsed);
            }
        }
        // The id is reused whether or not it answered; starting the query again discards the old
        // result.
        spare_queries_.push_back(pass.query);
        done_.push_back(sample);
    }
    frame.clear();
}

std::vector<ecs::PassSample> PassTimer::take() {
    end();
    // NOTE: a frame's queries answer in order, so its last one answering means all have; a
    // frame still silent after `frames_late` newer ones goes out without GPU times, never
    // waited for.
    while (!frames_.empty()) {
        std::vector<Pending>& oldest = frames_.front();
        GLint answered = 0;
        if (!oldest.empty()) {
            glGetQueryObjectiv(oldest.back().query, GL_QUERY_RESULT_AVAILABLE, &answered);
        }
        // With `frames_late` at 3, a silent frame stays while at most 3 are queued. With 4 queued,
        // the oldest goes out without GPU times, 3 remain, and the next silent one stops the loop.
        // An empty frame has no query to ask and is dropped at once.
        if (answered == 0 && frames_.size() <= frames_late && !oldest.empty()) {
            break;
        }
        collect(oldest, answered != 0);
        frames_.pop_front();
    }
    return std::exchange(done_, {});
}

}  // namespace vornhall::render::detail
