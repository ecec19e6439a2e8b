#pragma once
// What a frame would show, as one number: two frames with the same signature draw the same
// picture, so the second need not be drawn. Not for use outside engine/render.
// Implements: the cameras, items (with their meshes', materials' and textures' revisions),
// joint matrices, lights, the interface lists, the settings, the clock (when a material that
// moves with it is drawn), the transparent sort hooks' states and the window size.
// Does not implement: gizmo lines or items sorted by a transparent sort hook without a state
// (a frame with either always counts as new).

#include <cstdint>

#include <glm/vec2.hpp>

#include "engine/render/render_world.hpp"

namespace vornhall::render::detail {

/// The signature of the frame `world` holds, drawn into a window of `window_size`; none
/// when the frame must be drawn whatever came before (gizmo lines, sort hooks with items).
[[nodiscard]] std::optional<std::uint64_t> frame_signature(const RenderWorld& world,
                                                           glm::ivec2 window_size);

/// The signature of the frame's interface alone: the window size and the interface lists (the
/// window's and those drawn into images).
[[nodiscard]] std::uint64_t interface_signature(const RenderWorld& world, glm::ivec2 window_size);

}  // namespace vornhall::render::detail
