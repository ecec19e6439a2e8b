/*
 * Samples a beam's centre line into cross-sections and packs them into a mesh as a strip of
 * triangles. beam_ribbon_points derives the sections from the end points, camera and age, and
 * fill_beam_mesh then writes that list into the mesh. A beam too short to draw travels between
 * them as an empty list and becomes a strip of zero area. No animation state is kept here, so
 * movement comes from the age and points passed in.
 */
#include "client/play/overlays/beam_ribbon.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

#include <glm/geometric.hpp>

namespace vornhall::play::beam {

namespace {

constexpr float two_pi = 2.0f * std::numbers::pi_v<float>;

/// Segments for a beam of `length` metres: about 0.4 m each, 6 to 48 of them.
unsigned segment_count(float length) noexcept {
    // The limit is tested before the cast because converting an out-of-range float to unsigned is
    // undefined. A 10 m beam gives 25 segments, a 1 m beam is raised to 6.
    const float wanted = std::ceil(length / 0.4f);
    unsigned n = wanted >= static_cast<float>(std::numeric_limits<unsigned>::max())
                     ? std::numeric_limits<unsigned>::max()
                     : static_cast<unsigned>(std::max(wanted, 0.0f));
    if (n < 7) {
        n = 6;
    }
    return std::min(n, max_ribbon_segments);
}

/// The unit side vector at `point`, or +Y when the camera lies on the beam's line.
glm::vec3 side_at(glm::vec3 dir, glm::vec3 point, glm::vec3 camera) noexcept {
    // The cross product is perpendicular to both the beam and the line of sight, which turns the
    // ribbon's flat to the camera; it vanishes when those two are parallel.
    const glm::vec3 side = glm::cross(dir, point - camera);
    const float length = glm::length(side);
    if (!(length > 0.0f) || !std::isfinite(length)) {
        return {0.0f, 1.0f, 0.0f};
    }
    return side / length;
}

}  // namespace

std::vector<RibbonPoint> beam_ribbon_points(glm::vec3 start, glm::vec3 end, glm::vec3 camera,
                                            float width, float aspect, float scroll, float age) {
    const glm::vec3 d = end - start;
    const float length = glm::length(d);
    // NOTE: also refuses a not-a-number length.
    if (!(length >= 0.001f)) {
        return {};
    }
    const glm::vec3 dir = d / length;
    const unsigned n = segment_count(length);
    std::vector<RibbonPoint> points;
    points.reserve(n + 1);
    for (unsigned i = 0; i <= n; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(n);
        const float s = t * length;
        const glm::vec3 at = start + d * t;
        const glm::vec3 side = side_at(dir, at, camera);
        // The second sine is zero at t = 0 and t = 1, so the wave never pulls the ribbon off its
        // end points. A 0.5 m wide beam strays at most 0.06 m.
        const float wobble = std::sin(two_pi * (0.35f * s - 1.2f * age)) * 0.12f * width *
                             std::sin(std::numbers::pi_v<float> * t);
        const glm::vec3 centre = at + side * wobble;
        const float nearest = std::min(s, length - s);
        // Smoothstep taper: 0.175 m from an end m is 0.5 and the ribbon has half its width. A beam
        // shorter than 0.7 m never reaches full width.
        const float m = std::clamp((std::isnan(nearest) ? s : nearest) / 0.35f, 0.0f, 1.0f);
        const float half = m * m * (3.0f - 2.0f * m) * width * 0.5f;
        const float u = s / (width * aspect) - scroll * age * 1.4f;
        points.push_back(RibbonPoint{.left = centre - side * half,
                                     .right = centre + side * half,
                                     .left_uv = {u, 0.0f},
                                     .right_uv = {u, 1.0f}});
    }
    return points;
}

void fill_beam_mesh(render::Mesh& mesh, const std::vector<RibbonPoint>& points) {
    static const std::vector<RibbonPoint> degenerate(2);
    const std::vector<RibbonPoint>& strip = points.size() < 2 ? degenerate : points;
    const std::size_t k = strip.size();
    mesh.positions.clear();
    mesh.normals.clear();
    mesh.uv0.clear();
    mesh.positions.reserve(2 * k);
    mesh.uv0.reserve(2 * k);
    for (const RibbonPoint& point : strip) {
        mesh.positions.push_back(point.left);
        mesh.positions.push_back(point.right);
        mesh.uv0.push_back(point.left_uv);
        mesh.uv0.push_back(point.right_uv);
    }
    mesh.normals.assign(2 * k, glm::vec3(0.0f, 1.0f, 0.0f));
    std::vector<std::uint16_t> indices;
    // Takes over the mesh's own 16-bit index buffer to reuse its capacity; with another index type
    // a new buffer is started.
    if (auto* kept = std::get_if<std::vector<std::uint16_t>>(&mesh.indices)) {
        indices = std::move(*kept);
    }
    indices.clear();
    indices.reserve(6 * (k - 1));
    for (std::size_t j = 0; j + 1 < k; ++j) {
        // Left vertices are even and right ones odd, so the first quad is 0, 1, 2 and 1, 3, 2. The
        // 49 points of the longest ribbon end at index 97, well within 16 bits.
        const auto a = static_cast<std::uint16_t>(2 * j);
        indices.insert(indices.end(),
                       {a, static_cast<std::uint16_t>(a + 1), static_cast<std::uint16_t>(a + 2),
                        static_cast<std::uint16_t>(a + 1), static_cast<std::uint16_t>(a + 3),
                        static_cast<std::uint16_t>(a + 2)});
    }
    mesh.indices = std::move(indices);
    mesh.aabb = render::compute_aabb(mesh.positions);
}

}  // namespace vornhall::play::beam
