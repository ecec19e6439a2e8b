#pragma once
// A small fixed scene that shows every renderer feature at once: a textured ground plane,
// a cuboid and a sphere lit by a shadow-casting sun and a point light, a blended and an
// additive quad, and fog. Used by the renderer's tests, benchmarks and as an example.

#include <cstdint>

#include <glm/vec3.hpp>

#include "engine/render/render_world.hpp"

namespace vornhall::render {

/// Where the demo scene put things (indices into `RenderWorld::items`).
struct DemoScene {
    std::uint32_t ground = 0;
    std::uint32_t cuboid = 0;
    std::uint32_t sphere = 0;
    std::uint32_t blended_quad = 0;
    std::uint32_t additive_quad = 0;
    /// World centres of the two quads.
    glm::vec3 blended_center{0.0f};
    glm::vec3 additive_center{0.0f};
    /// A ground point inside the cuboid's shadow, and one far from any shadow.
    glm::vec3 shadowed_ground{0.0f};
    glm::vec3 lit_ground{0.0f};
};

/// Adds the demo scene's assets, one camera on the window and its lights to `world`.
DemoScene build_demo_scene(RenderWorld& world);

}  // namespace vornhall::render
