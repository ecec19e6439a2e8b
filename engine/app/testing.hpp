#pragma once
// Test helpers for apps: count the component and resource writes of a frame, so a test
// can assert that a steady frame writes nothing.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "engine/app/app.hpp"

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
    FrameWrites writes;
    for (const auto& [name, count] : app.world().write_counts()) {
        std::uint64_t delta = count - (before.contains(name) ? before[name] : 0);
        if (delta > 0) {
            writes.by_type[name] += delta;
            writes.total += delta;
        }
    }
    return writes;
}

}  // namespace vornhall::ecs
