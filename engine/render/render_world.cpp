#include "engine/render/render_world.hpp"

namespace vornhall::render {

void begin_render_frame(RenderWorld& world) {
    world.cameras.clear();
    world.items.clear();
    world.joint_matrices.clear();
    world.directional_lights.clear();
    world.point_lights.clear();
    world.gizmos.clear();
}

std::span<const glm::mat4> item_joint_matrices(const RenderWorld& world, const MeshItem& item) {
    if (item.joint_count == 0 ||
        std::size_t{item.joint_offset} + item.joint_count > world.joint_matrices.size()) {
        return {};
    }
    return std::span<const glm::mat4>(world.joint_matrices)
        .subspan(item.joint_offset, item.joint_count);
}

}  // namespace vornhall::render
