#include "engine/render/render_world.hpp"

namespace vornhall::render {

void begin_render_frame(RenderWorld& world) {
    world.cameras.clear();
    world.items.clear();
    world.joint_matrices.clear();
    world.directional_light.reset();
    world.point_lights.clear();
    world.gizmos.clear();
}

}  // namespace vornhall::render
