/*
 * Breaks debug shapes into line segments and looks after the named groups. The shapes all end in
 * `line`, which appends to the list they were called on, so they work alike for the default list
 * and a group.
 */
#include "engine/render/gizmos.hpp"

#include <cmath>
#include <numbers>

#include <glm/geometric.hpp>

namespace vornhall::render {

void GizmoLines::box(const Aabb& box, const glm::mat4& transform, glm::vec4 color) {
    glm::vec3 corners[8];
    for (int i = 0; i < 8; ++i) {
        // Bits 0, 1 and 2 of the index pick the side in x, y and z: corner 5 is (+, -, +).
        const glm::vec3 sign((i & 1) != 0 ? 1.0f : -1.0f, (i & 2) != 0 ? 1.0f : -1.0f,
                             (i & 4) != 0 ? 1.0f : -1.0f);
        corners[i] = glm::vec3(transform * glm::vec4(box.center + sign * box.half_extents, 1.0f));
    }
    for (int i = 0; i < 8; ++i) {
        for (int bit = 1; bit < 8; bit <<= 1) {
            // An edge joins two corners that differ in one bit. Starting only where that bit is
            // clear draws each edge once, 8 * 3 / 2 = 12 in all.
            if ((i & bit) == 0) {
                line(corners[i], corners[i | bit], color);
            }
        }
    }
}

void GizmoLines::circle(glm::vec3 center, glm::vec3 normal, float radius, glm::vec4 color,
                    int segments) {
    const glm::vec3 n = glm::normalize(normal);
    // A normal close to the Y axis would make the cross product with Y nearly zero, so X takes
    // over there. The normal itself must not be zero.
    const glm::vec3 helper = std::abs(n.y) < 0.99f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
    const glm::vec3 u = glm::normalize(glm::cross(n, helper));
    const glm::vec3 v = glm::cross(n, u);
    glm::vec3 previous = center + u * radius;
    // Running up to and including `segments` closes the loop; a count of zero or less draws
    // nothing.
    for (int i = 1; i <= segments; ++i) {
        const float angle = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / segments;
        const glm::vec3 next = center + (u * std::cos(angle) + v * std::sin(angle)) * radius;
        line(previous, next, color);
        previous = next;
    }
}

void GizmoLines::axes(const glm::mat4& transform, float length) {
    const glm::vec3 origin(transform[3]);
    // The columns are not normalised, so scale shows: a scale of 2 doubles the line.
    line(origin, origin + glm::vec3(transform[0]) * length, {1, 0, 0, 1});
    line(origin, origin + glm::vec3(transform[1]) * length, {0, 1, 0, 1});
    line(origin, origin + glm::vec3(transform[2]) * length, {0, 0, 1, 1});
}

GizmoGroup& Gizmos::group(std::string_view name) {
    for (GizmoGroup& group : groups) {
        if (group.name == name) {
            return group;
        }
    }
    // Adding a group can move the vector's storage, so references returned earlier may no longer
    // be valid afterwards.
    GizmoGroup& made = groups.emplace_back();
    made.name = std::string(name);
    return made;
}

const GizmoGroup* Gizmos::find_group(std::string_view name) const noexcept {
    for (const GizmoGroup& group : groups) {
        if (group.name == name) {
            return &group;
        }
    }
    return nullptr;
}

void Gizmos::clear() {
    lines.clear();
    for (GizmoGroup& group : groups) {
        group.clear();
    }
}

}  // namespace vornhall::render
