#pragma once
// Gizmo lines for debug views: immediate-mode lines collected during a frame and drawn
// over the scene by every camera whose layers they share. Lines go into the default list or
// into a named group; each group has its own switch and depth test and keeps them from frame
// to frame, while its lines last one frame. A disabled group draws nothing.

#include <string>
#include <string_view>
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

/// Line drawing shared by the default list and the groups.
struct GizmoLines {
    std::vector<GizmoLine> lines;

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

/// A named group of gizmo lines with its own settings (kept across frames; lines are not).
struct GizmoGroup : GizmoLines {
    std::string name;
    /// Whether the group's lines are drawn (default true).
    bool enabled = true;
    /// Lines hidden by nearer surfaces (default true); off, they show over everything.
    bool depth_test = true;
};

/// This frame's gizmo lines: the default list and the named groups.
struct Gizmos : GizmoLines {
    /// The default list's lines hidden by nearer surfaces (default true).
    bool depth_test = true;
    /// The named groups, in the order they were first asked for.
    std::vector<GizmoGroup> groups;

    /// The group called `name`, made enabled and depth-tested on first use.
    GizmoGroup& group(std::string_view name);
    /// The group called `name`, or null.
    [[nodiscard]] const GizmoGroup* find_group(std::string_view name) const noexcept;
    /// Empties the default list and every group's lines; the groups' settings stay.
    void clear();
};

}  // namespace vornhall::render
