#pragma once
// The geometry of a beam: a flat ribbon between two points that turns its face to the
// camera, tapers to nothing over the last 0.35 m at each end, wobbles sideways in a
// travelling wave and carries texture coordinates that scroll along its length. Plain
// functions of their inputs; neither touches the world.

#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/render/mesh.hpp"

namespace vornhall::play::beam {

/// One cross-section of a ribbon, world coordinates.
struct RibbonPoint {
    glm::vec3 left{0.0f};
    glm::vec3 right{0.0f};
    /// (u, 0).
    glm::vec2 left_uv{0.0f};
    /// (u, 1).
    glm::vec2 right_uv{0.0f};
    bool operator==(const RibbonPoint&) const = default;
};

/// Most segments of a ribbon (so at most 49 points).
inline constexpr unsigned max_ribbon_segments = 48;

/// The ribbon from `start` to `end` seen from `camera`, `width` metres wide, its texture
/// `aspect` (width / height) repeating every width × aspect metres and sliding 1.4 repeats a
/// second towards `end` (`scroll` +1) or `start` (−1) at `age` seconds. No points for a beam
/// shorter than 1 mm; else 7 to 49 points about 0.4 m apart.
[[nodiscard]] std::vector<RibbonPoint> beam_ribbon_points(glm::vec3 start, glm::vec3 end,
                                                          glm::vec3 camera, float width,
                                                          float aspect, float scroll, float age);

/// Replaces the mesh's positions, normals (all +Y), first texture coordinates and 16-bit
/// indices with the strip of `points`; fewer than two points give a degenerate strip at the
/// origin.
void fill_beam_mesh(render::Mesh& mesh, const std::vector<RibbonPoint>& points);

}  // namespace vornhall::play::beam
