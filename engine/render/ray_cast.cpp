#include "engine/render/ray_cast.hpp"

#include <cmath>
#include <variant>

#include <glm/geometric.hpp>
#include <glm/matrix.hpp>

namespace vornhall::render {
namespace {

/// Ray parameter of the triangle hit (both faces), or none (Möller–Trumbore).
std::optional<float> hit_triangle(glm::vec3 origin, glm::vec3 direction, glm::vec3 a, glm::vec3 b,
                                  glm::vec3 c) {
    const glm::vec3 edge1 = b - a;
    const glm::vec3 edge2 = c - a;
    const glm::vec3 p = glm::cross(direction, edge2);
    const float determinant = glm::dot(edge1, p);
    if (std::abs(determinant) < 1e-12f) {
        return std::nullopt;
    }
    const float inverse = 1.0f / determinant;
    const glm::vec3 s = origin - a;
    const float u = glm::dot(s, p) * inverse;
    if (u < 0.0f || u > 1.0f) {
        return std::nullopt;
    }
    const glm::vec3 q = glm::cross(s, edge1);
    const float v = glm::dot(direction, q) * inverse;
    if (v < 0.0f || u + v > 1.0f) {
        return std::nullopt;
    }
    const float t = glm::dot(edge2, q) * inverse;
    if (t < 0.0f) {
        return std::nullopt;
    }
    return t;
}

/// Ray parameter range inside the box, or none.
bool meets_box(glm::vec3 origin, glm::vec3 direction, const Aabb& box, float max_t) {
    float near = 0.0f;
    float far = max_t;
    for (int axis = 0; axis < 3; ++axis) {
        const float low = box.center[axis] - box.half_extents[axis];
        const float high = box.center[axis] + box.half_extents[axis];
        if (std::abs(direction[axis]) < 1e-20f) {
            if (origin[axis] < low || origin[axis] > high) {
                return false;
            }
            continue;
        }
        float t0 = (low - origin[axis]) / direction[axis];
        float t1 = (high - origin[axis]) / direction[axis];
        if (t0 > t1) {
            std::swap(t0, t1);
        }
        near = std::max(near, t0);
        far = std::min(far, t1);
        if (near > far) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::optional<float> ray_mesh_distance(const Mesh& mesh, const glm::mat4& transform, const Ray& ray,
                                       float max_distance) {
    const std::size_t count = draw_count(mesh);
    if (mesh.positions.empty() || !check_mesh(mesh).empty() || count < 3) {
        return std::nullopt;
    }
    const float length = glm::length(ray.direction);
    if (!(length > 0.0f) || std::abs(glm::determinant(transform)) < 1e-30f) {
        return std::nullopt;
    }
    // NOTE: the ray goes into model space; its parameter t stays the same there because the
    // direction is transformed with it, so world distances are t × |direction|.
    const glm::mat4 inverse = glm::inverse(transform);
    const glm::vec3 origin = glm::vec3(inverse * glm::vec4(ray.origin, 1.0f));
    const glm::vec3 direction = glm::vec3(inverse * glm::vec4(ray.direction, 0.0f));
    const float max_t = max_distance / length;
    if (mesh.aabb && !meets_box(origin, direction, *mesh.aabb, max_t)) {
        return std::nullopt;
    }
    auto index = [&](std::size_t i) -> std::size_t {
        if (const auto* small = std::get_if<std::vector<std::uint16_t>>(&mesh.indices)) {
            return (*small)[i];
        }
        if (const auto* large = std::get_if<std::vector<std::uint32_t>>(&mesh.indices)) {
            return (*large)[i];
        }
        return i;
    };
    std::optional<float> best;
    for (std::size_t i = 0; i + 2 < count; i += 3) {
        const std::size_t a = index(i);
        const std::size_t b = index(i + 1);
        const std::size_t c = index(i + 2);
        if (a >= mesh.positions.size() || b >= mesh.positions.size() ||
            c >= mesh.positions.size()) {
            continue;
        }
        const std::optional<float> t =
            hit_triangle(origin, direction, mesh.positions[a], mesh.positions[b],
                         mesh.positions[c]);
        if (t && *t <= max_t && (!best || *t < *best)) {
            best = t;
        }
    }
    if (!best) {
        return std::nullopt;
    }
    return *best * length;
}

}  // namespace vornhall::render
