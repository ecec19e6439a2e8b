/*
 * Generates a disc's vertices and the index lists that join concentric or stacked rings. The two
 * layouts differ: disc rings hold 32 vertices and wrap round by modulo, while grid rings repeat
 * their first vertex and need no wrap. Whoever fills a grid's vertices must number them in the
 * order the indices assume.
 */
#include "client/play/scenery/ring_meshes.hpp"

#include <array>
#include <cmath>
#include <numbers>

namespace vornhall::play::scenery {

namespace {

/// Radius fraction and alpha of the disc's three rings.
constexpr std::array<std::array<float, 2>, 3> disc_rings{
    {{0.35f, 0.75f}, {0.7f, 0.3f}, {1.0f, 0.0f}}};
constexpr std::uint32_t disc_segments = 32;

}  // namespace

render::Mesh soft_disc_mesh(float a, float b, float c, float s) {
    render::Mesh mesh;
    mesh.positions.push_back(glm::vec3(0.0f));
    mesh.colors.push_back(glm::vec4(1.0f));
    for (const auto& [fraction, alpha] : disc_rings) {
        for (std::uint32_t j = 0; j < disc_segments; ++j) {
            const float theta = static_cast<float>(j) / static_cast<float>(disc_segments) * 2.0f *
                                std::numbers::pi_v<float>;
            const float x = a * fraction * std::cos(theta);
            const float z = b * fraction * std::sin(theta);
            // The turned point's second coordinate is negated to land on world −Z. With positive
            // radii the vertices then run counter-clockwise seen from above, which makes the
            // triangles below face up.
            mesh.positions.push_back({c * x - s * z, 0.0f, -(s * x + c * z)});
            mesh.colors.push_back({1.0f, 1.0f, 1.0f, alpha});
        }
    }
    mesh.normals.assign(mesh.positions.size(), glm::vec3(0.0f, 1.0f, 0.0f));
    std::vector<std::uint32_t> indices;
    // 32 triangles round the centre plus 2 bands × 32 segments × 2 = 160.
    indices.reserve(160 * 3);
    for (std::uint32_t j = 1; j < disc_segments; ++j) {
        indices.insert(indices.end(), {0u, j, j + 1});
    }
    // Closes the fan from the first ring's last vertex, 32, back to its first, 1.
    indices.insert(indices.end(), {0u, disc_segments, 1u});
    for (std::uint32_t ring = 0; ring < 2; ++ring) {
        // Vertex 0 is the centre, so the rings start at 1, 33 and 65. In the first band the last
        // segment (j = 31, next = 0) gives (32, 64, 33) and (32, 33, 1).
        const std::uint32_t base = disc_segments * ring + 1;
        for (std::uint32_t j = 0; j < disc_segments; ++j) {
            const std::uint32_t next = (j + 1) % disc_segments;
            indices.insert(indices.end(), {base + j, base + disc_segments + j,
                                           base + disc_segments + next});
            indices.insert(indices.end(),
                           {base + j, base + disc_segments + next, base + next});
        }
    }
    mesh.indices = std::move(indices);
    mesh.aabb = render::compute_aabb(mesh.positions);
    return mesh;
}

std::vector<std::uint32_t> grid_indices(std::uint32_t rows) {
    std::vector<std::uint32_t> indices;
    // Also keeps `rows - 1` from wrapping to a huge unsigned count when `rows` is 0.
    if (rows < 2) {
        return indices;
    }
    indices.reserve(std::size_t{6} * 64 * (rows - 1));
    for (std::uint32_t r = 0; r + 1 < rows; ++r) {
        for (std::uint32_t j = 0; j < ring_vertices - 1; ++j) {
            // For r = 1 and j = 0, i is 65 and the triangles are (65, 130, 66) and (66, 130, 131).
            const std::uint32_t i = ring_vertices * r + j;
            indices.insert(indices.end(), {i, i + ring_vertices, i + 1});
            indices.insert(indices.end(), {i + 1, i + ring_vertices, i + ring_vertices + 1});
        }
    }
    return indices;
}

}  // namespace vornhall::play::scenery
