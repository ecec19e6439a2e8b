#pragma once
// Per-view preparation on the CPU: world bounds, frustum culling, render-layer filtering,
// the opaque list (front to back) and the transparent list (sorted, with sort hooks).
// No GL here, so it can be measured and tested alone.

#include <cstdint>
#include <span>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include "engine/render/render_world.hpp"

namespace vornhall::render {

/// Six inward-facing planes (xyz normal, w distance): inside when dot(n, p) + w >= 0.
struct Frustum {
    glm::vec4 planes[6];
};

/// The frustum of a view-projection matrix (OpenGL clip space).
[[nodiscard]] Frustum frustum_from_matrix(const glm::mat4& view_projection);

/// False only when the box lies wholly outside one plane.
[[nodiscard]] bool intersects(const Frustum& frustum, const Aabb& box);

/// World bounds of every item, and whether it can be drawn at all (live mesh and material,
/// consistent mesh). Indexed like `RenderWorld::items`.
struct PreparedItems {
    std::vector<Aabb> world_bounds;
    std::vector<std::uint8_t> drawable;
    /// Items whose mesh has no bounds are never culled.
    std::vector<std::uint8_t> has_bounds;
};

/// One camera's lists for this frame.
struct PreparedView {
    std::uint32_t camera = 0;
    glm::ivec2 target_size{0};
    Viewport viewport;
    glm::mat4 view{1.0f};
    glm::mat4 projection{1.0f};
    glm::mat4 view_projection{1.0f};
    glm::vec3 position{0.0f};
    /// Items drawn in the opaque pass, nearest first.
    std::vector<std::uint32_t> opaque;
    /// Items drawn in the transparent pass (transparent alpha modes and the `Greater` depth
    /// test), in drawing order (ascending sort value).
    std::vector<TransparentItem> transparent;
};

/// Fills `out` for every item of `world` (reusing its memory).
void prepare_items(const RenderWorld& world, PreparedItems& out);

/// Fills `view` for camera `camera_index` drawing into a target of `target_size`, runs the
/// world's transparent sort hooks and sorts; marks drawn items in `visible` (sized like items).
void prepare_view(const RenderWorld& world, const PreparedItems& items, std::uint32_t camera_index,
                  glm::ivec2 target_size, PreparedView& view, std::span<std::uint8_t> visible);

}  // namespace vornhall::render
