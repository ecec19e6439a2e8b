/*
 * Builds triangle-list meshes for simple shapes and offers the bounds, count and validity helpers
 * that go with them. Each builder appends positions, normals and first-set UVs in step, collects
 * 32-bit indices, and hands both to `finish`, which picks the index width and computes the box.
 * Triangles wind counter-clockwise seen from the side their normals point to, so index order and
 * normals have to be changed together.
 */
#include "engine/render/mesh.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string_view>

namespace vornhall::render {
namespace {

// Appends four vertices and two triangles sharing the diagonal from `origin` to `origin + u + v`.
// The normal is stored as given, so the caller has to make it agree with the direction of u × v.
void add_quad(Mesh& mesh, std::vector<std::uint32_t>& indices, glm::vec3 origin, glm::vec3 u,
              glm::vec3 v, glm::vec3 normal) {
    // Read before the corners are pushed, so the indices refer to this quad's own vertices.
    const auto base = static_cast<std::uint32_t>(mesh.positions.size());
    const glm::vec3 corners[4] = {origin, origin + u, origin + u + v, origin + v};
    // V is 1 at the origin and 0 at the far end of the `v` edge, because image rows run top to
    // bottom.
    const glm::vec2 uvs[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (int i = 0; i < 4; ++i) {
        mesh.positions.push_back(corners[i]);
        mesh.normals.push_back(normal);
        mesh.uv0.push_back(uvs[i]);
    }
    indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

// Call it last: the index width and the box both depend on the complete vertex list.
void finish(Mesh& mesh, std::vector<std::uint32_t> indices) {
    // With 65535 vertices the largest index is 65534, which fits 16 bits; one vertex more switches
    // to 32-bit indices.
    if (mesh.positions.size() <= std::numeric_limits<std::uint16_t>::max()) {
        mesh.indices = std::vector<std::uint16_t>(indices.begin(), indices.end());
    } else {
        mesh.indices = std::move(indices);
    }
    mesh.aabb = compute_aabb(mesh.positions);
}

}  // namespace

Aabb compute_aabb(const std::vector<glm::vec3>& positions) {
    // Calling `front()` on an empty vector would be undefined, so no positions give a default box.
    if (positions.empty()) {
        return Aabb{};
    }
    glm::vec3 lo = positions.front();
    glm::vec3 hi = positions.front();
    for (const glm::vec3& p : positions) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    // Corners (0, 0, 0) and (2, 4, 6) give centre (1, 2, 3) and half extents (1, 2, 3).
    return Aabb{(lo + hi) * 0.5f, (hi - lo) * 0.5f};
}

// Gives an axis-aligned box around the transformed box, which can be looser than one computed from
// transformed vertices. The matrix is taken as affine: the resulting w is ignored.
Aabb transform_aabb(const Aabb& box, const glm::mat4& transform) {
    const glm::vec3 center = glm::vec3(transform * glm::vec4(box.center, 1.0f));
    glm::vec3 extents(0.0f);
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            // Absolute values keep a rotation or mirroring from making extents negative or
            // cancelling them. A quarter turn about Y takes half extents (1, 2, 3) to (3, 2, 1).
            extents[row] += std::abs(transform[col][row]) * box.half_extents[col];
        }
    }
    return Aabb{center, extents};
}

std::size_t draw_count(const Mesh& mesh) {
    if (const auto* small = std::get_if<std::vector<std::uint16_t>>(&mesh.indices)) {
        return small->size();
    }
    if (const auto* large = std::get_if<std::vector<std::uint32_t>>(&mesh.indices)) {
        return large->size();
    }
    // Without indices, each position is drawn once, in order.
    return mesh.positions.size();
}

// Returns the first problem found, or an empty view for a mesh that passes. The messages are
// string literals, so the view stays valid.
std::string_view check_mesh(const Mesh& mesh) {
    const std::size_t n = mesh.positions.size();
    // An attribute may be absent altogether, but not partly filled.
    auto sized = [n](std::size_t count) { return count == 0 || count == n; };
    if (!sized(mesh.normals.size()) || !sized(mesh.uv0.size()) || !sized(mesh.uv1.size()) ||
        !sized(mesh.colors.size()) || !sized(mesh.joint_indices.size()) ||
        !sized(mesh.joint_weights.size())) {
        return "an attribute has a different number of entries than positions";
    }
    if (draw_count(mesh) % 3 != 0) {
        return "the triangle list's length is not a multiple of 3";
    }
    bool in_range = true;
    std::visit(
        [&](const auto& list) {
            // `std::monostate` has no list to walk, so this branch is compiled out for it and
            // `in_range` stays true.
            if constexpr (!std::is_same_v<std::decay_t<decltype(list)>, std::monostate>) {
                in_range = std::all_of(list.begin(), list.end(),
                                       [n](auto index) { return index < n; });
            }
        },
        mesh.indices);
    if (!in_range) {
        return "an index points past the last vertex";
    }
    return {};
}

// Lies in the XZ plane around the origin, facing +Y, with UVs spanning the whole plane once. Size
// 10 with one subdivision gives 2×2 cells: vertices at −5, 0 and 5 on each axis, 9 in all, and 8
// triangles.
Mesh make_plane(float size, int subdivisions) {
    Mesh mesh;
    std::vector<std::uint32_t> indices;
    // Negative subdivisions count as none, so there is at least one cell and the divisions below
    // are never by zero.
    const int cells = std::max(0, subdivisions) + 1;
    const float half = size * 0.5f;
    for (int z = 0; z <= cells; ++z) {
        for (int x = 0; x <= cells; ++x) {
            const float u = static_cast<float>(x) / cells;
            const float v = static_cast<float>(z) / cells;
            mesh.positions.emplace_back(-half + u * size, 0.0f, -half + v * size);
            mesh.normals.emplace_back(0.0f, 1.0f, 0.0f);
            mesh.uv0.emplace_back(u, v);
        }
    }
    const auto row = static_cast<std::uint32_t>(cells + 1);
    for (std::uint32_t z = 0; z < static_cast<std::uint32_t>(cells); ++z) {
        for (std::uint32_t x = 0; x < static_cast<std::uint32_t>(cells); ++x) {
            const std::uint32_t i = z * row + x;
            // With two cells a side `row` is 3, and the first cell becomes 0, 3, 1 and 1, 3, 4.
            indices.insert(indices.end(), {i, i + row, i + 1, i + 1, i + row, i + row + 1});
        }
    }
    finish(mesh, std::move(indices));
    return mesh;
}

// Uses 24 vertices, four per face, since a corner shared by three faces needs three different
// normals.
Mesh make_cuboid(glm::vec3 size) {
    Mesh mesh;
    std::vector<std::uint32_t> indices;
    const glm::vec3 h = size * 0.5f;
    // Each face: origin corner, u edge, v edge, chosen so u × v points outwards.
    add_quad(mesh, indices, {-h.x, -h.y, h.z}, {size.x, 0, 0}, {0, size.y, 0}, {0, 0, 1});
    add_quad(mesh, indices, {h.x, -h.y, -h.z}, {-size.x, 0, 0}, {0, size.y, 0}, {0, 0, -1});
    add_quad(mesh, indices, {h.x, -h.y, h.z}, {0, 0, -size.z}, {0, size.y, 0}, {1, 0, 0});
    add_quad(mesh, indices, {-h.x, -h.y, -h.z}, {0, 0, size.z}, {0, size.y, 0}, {-1, 0, 0});
    add_quad(mesh, indices, {-h.x, h.y, h.z}, {size.x, 0, 0}, {0, 0, -size.z}, {0, 1, 0});
    add_quad(mesh, indices, {-h.x, -h.y, -h.z}, {size.x, 0, 0}, {0, 0, size.z}, {0, -1, 0});
    finish(mesh, std::move(indices));
    return mesh;
}

Mesh make_uv_sphere(float radius, int sectors, int stacks) {
    Mesh mesh;
    std::vector<std::uint32_t> indices;
    // Fewer sectors or stacks would enclose no volume.
    sectors = std::max(3, sectors);
    stacks = std::max(2, stacks);
    const float pi = std::numbers::pi_v<float>;
    for (int i = 0; i <= stacks; ++i) {
        const float phi = pi * static_cast<float>(i) / stacks;
        // The last column repeats the first position with u = 1; sharing the vertex would squeeze
        // the texture backwards across the final sector.
        for (int j = 0; j <= sectors; ++j) {
            const float theta = 2.0f * pi * static_cast<float>(j) / sectors;
            const glm::vec3 n(std::sin(phi) * std::cos(theta), std::cos(phi),
                              -std::sin(phi) * std::sin(theta));
            mesh.positions.push_back(n * radius);
            mesh.normals.push_back(n);
            mesh.uv0.emplace_back(static_cast<float>(j) / sectors, static_cast<float>(i) / stacks);
        }
    }
    const auto row = static_cast<std::uint32_t>(sectors + 1);
    for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(stacks); ++i) {
        for (std::uint32_t j = 0; j < static_cast<std::uint32_t>(sectors); ++j) {
            const std::uint32_t a = i * row + j;
            const std::uint32_t b = a + row;
            // In the top row `a` and `a + 1` both sit on the pole, so this triangle would have no
            // area. The bottom row leaves out the other one for the same reason: 3 sectors and 2
            // stacks give 6 triangles, not 12.
            if (i != 0) {
                indices.insert(indices.end(), {a, b, a + 1});
            }
            if (i + 1 != static_cast<std::uint32_t>(stacks)) {
                indices.insert(indices.end(), {a + 1, b, b + 1});
            }
        }
    }
    finish(mesh, std::move(indices));
    return mesh;
}

Mesh make_cylinder(float radius, float height, int resolution) {
    Mesh mesh;
    std::vector<std::uint32_t> indices;
    resolution = std::max(3, resolution);
    const float pi = std::numbers::pi_v<float>;
    const float half = height * 0.5f;
    // Vertices go in bottom, top pairs, so column `j` starts at index `2 * j`; the closing column
    // is repeated for the UV seam.
    for (int j = 0; j <= resolution; ++j) {
        const float theta = 2.0f * pi * static_cast<float>(j) / resolution;
        const glm::vec3 n(std::cos(theta), 0.0f, -std::sin(theta));
        const float u = static_cast<float>(j) / resolution;
        mesh.positions.push_back(n * radius + glm::vec3(0, -half, 0));
        mesh.normals.push_back(n);
        mesh.uv0.emplace_back(u, 1.0f);
        mesh.positions.push_back(n * radius + glm::vec3(0, half, 0));
        mesh.normals.push_back(n);
        mesh.uv0.emplace_back(u, 0.0f);
    }
    for (std::uint32_t j = 0; j < static_cast<std::uint32_t>(resolution); ++j) {
        const std::uint32_t a = j * 2;
        indices.insert(indices.end(), {a, a + 2, a + 1, a + 1, a + 2, a + 3});
    }
    // Caps get their own rim vertices because their normals point along Y, while the side's point
    // outwards.
    for (int cap = 0; cap < 2; ++cap) {
        const float y = cap == 0 ? half : -half;
        const glm::vec3 normal(0.0f, cap == 0 ? 1.0f : -1.0f, 0.0f);
        // Taken before the centre is pushed; the rim then starts at `center + 1`.
        const auto center = static_cast<std::uint32_t>(mesh.positions.size());
        mesh.positions.emplace_back(0.0f, y, 0.0f);
        mesh.normals.push_back(normal);
        mesh.uv0.emplace_back(0.5f, 0.5f);
        for (int j = 0; j <= resolution; ++j) {
            const float theta = 2.0f * pi * static_cast<float>(j) / resolution;
            const float c = std::cos(theta);
            const float s = std::sin(theta);
            mesh.positions.emplace_back(c * radius, y, -s * radius);
            mesh.normals.push_back(normal);
            mesh.uv0.emplace_back(0.5f + 0.5f * c, 0.5f + 0.5f * s);
        }
        for (std::uint32_t j = 0; j < static_cast<std::uint32_t>(resolution); ++j) {
            const std::uint32_t a = center + 1 + j;
            if (cap == 0) {
                indices.insert(indices.end(), {center, a, a + 1});
            } else {
                // Reversed order, so the bottom cap faces down.
                indices.insert(indices.end(), {center, a + 1, a});
            }
        }
    }
    finish(mesh, std::move(indices));
    return mesh;
}

}  // namespace vornhall::render
