#pragma once
// Test helpers for apps: count the component and resource writes of a frame (so a test
// can assert that a steady frame writes nothing, `count_idle_writes`), find entities by
// `Name`, and capture log lines.

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

#include <fmt/format.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include "engine/app/app.hpp"
#include "engine/core/log.hpp"

namespace vornhall::ecs {

/// Writes made during some stretch of frames, per component or resource type.
struct FrameWrites {
    std::uint64_t total = 0;
    std::map<std::string_view, std::uint64_t> by_type;

    /// "Transform: 3, Score: 1" (empty when nothing was written).
    [[nodiscard]] std::string describe() const {
        std::string out;
        for (const auto& [name, count] : by_type) {
            out += fmt::format("{}{}: {}", out.empty() ? "" : ", ", name, count);
        }
        return out;
    }
};

/// Runs `frames` frames and reports the writes they made (inserts, marked changes).
[[nodiscard]] inline FrameWrites count_frame_writes(App& app, int frames = 1) {
    std::map<std::string_view, std::uint64_t> before;
    for (const auto& [name, count] : app.world().write_counts()) {
        before[name] += count;
    }
    for (int i = 0; i < frames; ++i) {
        app.update();
    }
    // NOTE: counts are kept by short type name and two types can share one, so both sides
    // are summed per name before they are compared.
    std::map<std::string_view, std::uint64_t> after;
    for (const auto& [name, count] : app.world().write_counts()) {
        after[name] += count;
    }
    FrameWrites writes;
    for (const auto& [name, count] : after) {
        const std::uint64_t delta = count - before[name];
        if (delta > 0) {
            writes.by_type[name] += delta;
            writes.total += delta;
        }
    }
    return writes;
}

/// Runs `frames` frames and reports their writes apart from those to the clocks' and the
/// input's resources, which a running app writes every frame: what an idle frame must keep
/// at nothing.
[[nodiscard]] inline FrameWrites count_idle_writes(App& app, int frames = 1) {
    FrameWrites writes = count_frame_writes(app, frames);
    std::erase_if(writes.by_type, [&](const auto& entry) {
        const bool is_frame_state = entry.first.find("Time") != std::string_view::npos ||
                                    entry.first.find("InputState") != std::string_view::npos;
        if (is_frame_state) {
            writes.total -= entry.second;
        }
        return is_frame_state;
    });
    return writes;
}

/// The first entity (in query order) whose `Name` is `name`, or null.
[[nodiscard]] inline Entity find_named(World& world, std::string_view name) {
    for (auto [e, n] : world.query<Entity, const Name&>()) {
        if (n.value == name) {
            return e;
        }
    }
    return Entity::null();
}

/// Collects every log line of every module while it lives.
class LogCapture {
public:
    LogCapture() : sink_(std::make_shared<spdlog::sinks::ostream_sink_mt>(out_)) {
        vornhall::log::add_sink(sink_);
    }
    ~LogCapture() { vornhall::log::remove_sink(sink_); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    /// Every captured line in the log's line format, one per line.
    [[nodiscard]] std::string text() const { return out_.str(); }
    /// How many times `needle` occurs in the captured text.
    [[nodiscard]] int count(std::string_view needle) const {
        std::string all = text();
        int n = 0;
        for (std::size_t at = all.find(needle); at != std::string::npos;
             at = all.find(needle, at + 1)) {
            ++n;
        }
        return n;
    }

private:
    std::ostringstream out_;
    std::shared_ptr<spdlog::sinks::ostream_sink_mt> sink_;
};

}  // namespace vornhall::ecs
