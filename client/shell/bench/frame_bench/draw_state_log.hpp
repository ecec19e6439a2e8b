#pragma once
// The frame benchmark's draw-state log: every draw call of the process is seen, and each
// distinct draw state (the program, the textures on the units it samples with their format,
// size, levels and sampling, blending, depth, culling, the colour mask, the target's format
// and the vertex layout) is written once to a file, with the frame it first came in. Two runs'
// logs diffed show which states a run asks the driver for that another did not: a software
// renderer compiles its shading code for each such state.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>

namespace vornhall::bench {

/// Starts the log into `file` (replaced); call once the GL context exists.
[[nodiscard]] std::expected<void, std::string> start_draw_state_log(
    const std::filesystem::path& file);

/// Counts the frames named in the log.
void next_draw_state_frame();

/// Distinct states written so far.
[[nodiscard]] std::uint64_t draw_states_logged();

}  // namespace vornhall::bench
