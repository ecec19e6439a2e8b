#pragma once
// Gizmo lines for debug views: immediate-mode lines collected during a frame and drawn
// over the scene by every camera whose layers they share.

#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/render/mesh.hpp"

namespace vornhall::render {

/// One line segment with a linear colour.
struct GizmoLine {
    glm::vec3 start{0.0f};
    glm::vec3 end{0.0f};
    glm::vec4 color{1.0f};
};

/// This frame's gizmo lines.
struct Gizmos {
    std::vector<GizmoLine> lines;
    /// Lines hidden by nearer surfaces (default true).
    bool depth_test = true;

    void line(glm::vec3 start, glm::vec3 end, glm::vec4 color) {
        lines.push_back(GizmoLine{start, end, color});
    }
    /// The twelve edges of a box, transformed by `transform`.
    void box(const Aabb& box, const glm::mat4& transform, glm::vec4 color);
    /// A circle of `radius` around `center` in the plane facing `normal`.
    void circle(glm::vec3 center, glm::vec3 normal, float radius, glm::vec4 color,
                int segments = 32);
    /// Three axis lines of `length` at the transform's origin (x red, y green, z blue).
    void axes(const glm::mat4& transform, float length);
    void clear() { lines.clear(); }
};

}  // namespace vornhall::render
