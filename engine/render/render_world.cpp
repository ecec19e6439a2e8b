/*
 * Wraps the game clock for shaders, empties the frame's lists, and finds an item's slice of the
 * shared joint matrices.
 */
#include "engine/render/render_world.hpp"

#include <cmath>

namespace vornhall::render {

float shader_clock(double seconds) noexcept {
    if (!std::isfinite(seconds)) {
        return 0.0f;
    }
    double wrapped = std::fmod(seconds, shader_clock_period);
    // `fmod` keeps the sign of its first operand: -1 s stays -1 and becomes about 627.3 here.
    if (wrapped < 0.0) {
        wrapped += shader_clock_period;
    }
    // NOTE: rounding to float may reach the period itself, which is the wrap's 0.
    const auto clock = static_cast<float>(wrapped);
    return clock < static_cast<float>(shader_clock_period) ? clock : 0.0f;
}

// `item_visible` keeps the last frame's flags until the renderer resizes it.
void begin_render_frame(RenderWorld& world) {
    world.cameras.clear();
    world.items.clear();
    world.joint_matrices.clear();
    world.directional_lights.clear();
    world.point_lights.clear();
    world.gizmos.clear();
}

std::span<const glm::mat4> item_joint_matrices(const RenderWorld& world, const MeshItem& item) {
    // Offset 10 with count 4 needs 14 matrices; a 64-bit sum can't wrap past this check.
    if (item.joint_count == 0 ||
        std::size_t{item.joint_offset} + item.joint_count > world.joint_matrices.size()) {
        return {};
    }
    return std::span<const glm::mat4>(world.joint_matrices)
        .subspan(item.joint_offset, item.joint_count);
}

}  // namespace vornhall::render
