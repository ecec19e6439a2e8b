/*
 * Builds triangle geometry in growing buffers and turns each buffer into a render mesh.
 * Flat-shaded triangles all pass through add_facet, which drops slivers and picks the outward
 * side; the planar and polygon builders only work out corners and UVs before calling it. Lit quads
 * get no such check, so there the caller's corner order decides which way a face points. Indices
 * are places in the vertex lists, so the lists of one buffer must grow together. The finishers
 * move the lists out and come last.
 */
#include "client/play/scenery/mesh_helpers.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <utility>

#include <glm/geometric.hpp>

#include "client/play/shared/cell_clip.hpp"

namespace vornhall::play::scenery {

namespace {

// With y negated, an outline running counter-clockwise in the arena plane still does so seen from
// above, so a fan over it faces up.
[[nodiscard]] glm::vec3 world_point(content::Vec2 p, float height) noexcept {
    return {p.x, height, -p.y};
}

[[nodiscard]] glm::vec3 centroid(const std::array<glm::vec3, 3>& c) noexcept {
    return (c[0] + c[1] + c[2]) / 3.0f;
}

}  // namespace

// --- Flat-shaded triangles ---

void add_facet(FacetMesh& facets, std::array<glm::vec3, 3> corners,
               std::array<glm::vec2, 3> uvs, glm::vec3 inside) {
    glm::vec3 normal = glm::cross(corners[1] - corners[0], corners[2] - corners[0]);
    const float length_squared = glm::dot(normal, normal);
    // NOTE: `!(x >= y)` also drops a triangle whose area is not a number.
    if (!(length_squared >= 1e-10f)) {
        return;
    }
    // A negative product means the normal points back towards inside. Swapping two corners
    // reverses the winding to match the negated normal, and the UVs move with their corners. If
    // inside lies in the triangle's plane, the given order stands.
    if (glm::dot(centroid(corners) - inside, normal) < 0.0f) {
        normal = -normal;
        std::swap(corners[1], corners[2]);
        std::swap(uvs[1], uvs[2]);
    }
    const glm::vec3 unit = normal / std::sqrt(length_squared);
    for (std::size_t i = 0; i < 3; ++i) {
        facets.positions.push_back(corners[i]);
        facets.normals.push_back(unit);
        facets.uvs.push_back(uvs[i]);
    }
}

void add_planar_facet(FacetMesh& facets, std::array<glm::vec3, 3> corners, glm::vec3 inside) {
    glm::vec3 normal = glm::cross(corners[1] - corners[0], corners[2] - corners[0]);
    const float length = glm::length(normal);
    normal = std::isfinite(length) && length > 0.0f ? normal / length : glm::vec3(0.0f);
    std::array<glm::vec2, 3> uvs{};
    // The y of a unit normal is the cosine of the slope, so surfaces tilted less than 60 degrees
    // count as flat. The absolute value makes the test independent of corner order.
    if (std::fabs(normal.y) > 0.5f) {
        for (std::size_t i = 0; i < 3; ++i) {
            uvs[i] = glm::vec2(corners[i].x, corners[i].z) / texture_repeat;
        }
    } else {
        // Turned outward by the same test as in add_facet, so u runs the same way whatever order
        // the corners came in. A leaning wall has a shorter horizontal part, hence the second
        // normalisation.
        glm::vec2 across(normal.x, normal.z);
        if (glm::dot(centroid(corners) - inside, normal) < 0.0f) {
            across = -across;
        }
        const float across_length = glm::length(across);
        across = std::isfinite(across_length) && across_length > 0.0f ? across / across_length
                                                                       : glm::vec2(0.0f);
        for (std::size_t i = 0; i < 3; ++i) {
            const glm::vec3 p = corners[i];
            // On a wall facing east across is (1, 0), so a point at z 6 and height 2 gets (6, -2)
            // / 4 = (1.5, -0.5).
            uvs[i] = glm::vec2(across.x * p.z - across.y * p.x, -p.y) / texture_repeat;
        }
    }
    add_facet(facets, corners, uvs, inside);
}

void add_polygon_cap(FacetMesh& facets, std::span<const content::Vec2> points, float height,
                     std::optional<TileRect> tile, glm::vec3 inside) {
    add_polygon_surface(facets, points, [height](content::Vec2) { return height; }, tile, inside);
}

void add_polygon_surface(FacetMesh& facets, std::span<const content::Vec2> points,
                         const std::function<float(content::Vec2)>& height_at,
                         std::optional<TileRect> tile, glm::vec3 inside) {
    const auto at = [&](content::Vec2 p) { return world_point(p, height_at(p)); };
    if (points.size() < 3) {
        return;
    }
    if (!tile) {
        for (std::size_t i = 1; i + 1 < points.size(); ++i) {
            add_planar_facet(facets, {at(points[0]), at(points[i]), at(points[i + 1])}, inside);
        }
        return;
    }
    float min_x = std::numeric_limits<float>::infinity();
    float min_y = std::numeric_limits<float>::infinity();
    float max_x = -std::numeric_limits<float>::infinity();
    float max_y = -std::numeric_limits<float>::infinity();
    for (const content::Vec2 p : points) {
        min_x = std::min(min_x, p.x);
        min_y = std::min(min_y, p.y);
        max_x = std::max(max_x, p.x);
        max_y = std::max(max_y, p.y);
    }
    // Converting a non-finite float to an integer is undefined, so such bounds must not reach the
    // casts below.
    if (!std::isfinite(min_x) || !std::isfinite(min_y) || !std::isfinite(max_x) ||
        !std::isfinite(max_y)) {
        return;
    }
    // Cells count from the world origin, so tiles line up between neighbouring polygons. The end
    // is exclusive: x from -1 to 3 with 2 m cells gives floor(-0.5) = -1 and ceil(1.5) = 2, so
    // columns -1, 0 and 1.
    const auto first_column = static_cast<long long>(std::floor(min_x / ground_cell_size));
    const auto end_column = static_cast<long long>(std::ceil(max_x / ground_cell_size));
    const auto first_row = static_cast<long long>(std::floor(min_y / ground_cell_size));
    const auto end_row = static_cast<long long>(std::ceil(max_y / ground_cell_size));
    const float du = tile->max_u - tile->min_u;
    // Negative, because v falls from max_v at the south edge to min_v at the north. With v from
    // 0.25 to 0.5, a quarter of the way north is 0.5 - 0.0625 = 0.4375.
    const float dv = tile->min_v - tile->max_v;
    for (long long j = first_row; j < end_row; ++j) {
        for (long long i = first_column; i < end_column; ++i) {
            const float cell_x = static_cast<float>(i) * ground_cell_size;
            const float cell_y = static_cast<float>(j) * ground_cell_size;
            const std::vector<content::Vec2> part = clip_polygon_to_cell(points, cell_x, cell_y);
            if (part.size() < 3) {
                continue;
            }
            const auto uv = [&](content::Vec2 p) {
                return glm::vec2(tile->min_u + (p.x - cell_x) / ground_cell_size * du,
                                 tile->max_v + (p.y - cell_y) / ground_cell_size * dv);
            };
            for (std::size_t k = 1; k + 1 < part.size(); ++k) {
                add_facet(facets, {at(part[0]), at(part[k]), at(part[k + 1])},
                          {uv(part[0]), uv(part[k]), uv(part[k + 1])}, inside);
            }
        }
    }
}

render::Mesh finish_facets(FacetMesh&& facets) {
    render::Mesh mesh;
    const std::size_t count = facets.positions.size();
    mesh.positions = std::move(facets.positions);
    mesh.normals = std::move(facets.normals);
    mesh.uv0 = std::move(facets.uvs);
    std::vector<std::uint32_t> indices(count);
    for (std::size_t i = 0; i < count; ++i) {
        indices[i] = static_cast<std::uint32_t>(i);
    }
    mesh.indices = std::move(indices);
    mesh.aabb = render::compute_aabb(mesh.positions);
    return mesh;
}

// --- Lightmapped quads ---

std::uint32_t add_lit_vertex(LitMesh& lit, const LitVertex& vertex, glm::vec3 normal) {
    const std::size_t index = lit.positions.size();
    lit.positions.push_back(vertex.position);
    lit.normals.push_back(normal);
    lit.uv0.push_back(vertex.uv0);
    lit.uv1.push_back(vertex.uv1);
    return index >= std::numeric_limits<std::uint32_t>::max()
               ? std::numeric_limits<std::uint32_t>::max()
               : static_cast<std::uint32_t>(index);
}

// The corners must go round the quad, since both triangles share the diagonal from 0 to 2. The
// normal is stored as given, so the caller must make it agree with the winding.
void add_lit_quad(LitMesh& lit, const std::array<LitVertex, 4>& corners, glm::vec3 normal) {
    std::array<std::uint32_t, 4> at{};
    for (std::size_t i = 0; i < 4; ++i) {
        at[i] = add_lit_vertex(lit, corners[i], normal);
    }
    lit.indices.insert(lit.indices.end(), {at[0], at[1], at[2], at[0], at[2], at[3]});
}

// The corners go foot a, foot b, top b, top a, so the front is the side that sees a on the left: a
// strip from west to east faces south.
void add_lit_wall_strip(LitMesh& lit, glm::vec3 a, glm::vec3 b, float lightmap_u_start,
                        float lightmap_u_end, float height, glm::vec3 normal, StripUvs plain,
                        std::optional<TileRect> tile) {
    const glm::vec3 up(0.0f, height, 0.0f);
    if (!tile) {
        add_lit_quad(lit,
                     {LitVertex{{plain.u_start, plain.v_foot}, a, {lightmap_u_start, 1.0f}},
                      LitVertex{{plain.u_end, plain.v_foot}, b, {lightmap_u_end, 1.0f}},
                      LitVertex{{plain.u_end, 0.0f}, b + up, {lightmap_u_end, 0.0f}},
                      LitVertex{{plain.u_start, 0.0f}, a + up, {lightmap_u_start, 0.0f}}},
                     normal);
        return;
    }
    // Cells stretch to fill the wall and are not cut: 5 m by 3 m gives round(2.5) = 3 columns and
    // round(1.5) = 2 rows.
    const std::uint32_t columns =
        saturating_u32(std::max(1.0f, std::round(glm::length(b - a) / ground_cell_size)));
    const std::uint32_t rows =
        saturating_u32(std::max(1.0f, std::round(height / ground_cell_size)));
    if (columns == 0 || rows == 0) {
        return;
    }
    for (std::uint32_t c = 0; c < columns; ++c) {
        // Worked out from the counter, not summed, so one column ends exactly where the next
        // starts and no crack opens.
        const float t0 = static_cast<float>(c) / static_cast<float>(columns);
        const float t1 = static_cast<float>(c + 1) / static_cast<float>(columns);
        const glm::vec3 foot_start = a + (b - a) * t0;
        const glm::vec3 foot_end = a + (b - a) * t1;
        const float u0 = lightmap_u_start + (lightmap_u_end - lightmap_u_start) * t0;
        const float u1 = lightmap_u_start + (lightmap_u_end - lightmap_u_start) * t1;
        for (std::uint32_t r = 0; r < rows; ++r) {
            const float low = static_cast<float>(r) / static_cast<float>(rows) * height;
            const float high = static_cast<float>(r + 1) / static_cast<float>(rows) * height;
            // Lightmap v spans the whole wall while the tile restarts in each cell: with 2 rows
            // the lower one runs from 1 to 0.5. The division needs a non-zero height.
            const float v_low = 1.0f - low / height;
            const float v_high = 1.0f - high / height;
            add_lit_quad(
                lit,
                {LitVertex{
                     {tile->min_u, tile->max_v}, foot_start + glm::vec3(0, low, 0), {u0, v_low}},
                 LitVertex{
                     {tile->max_u, tile->max_v}, foot_end + glm::vec3(0, low, 0), {u1, v_low}},
                 LitVertex{
                     {tile->max_u, tile->min_v}, foot_end + glm::vec3(0, high, 0), {u1, v_high}},
                 LitVertex{
                     {tile->min_u, tile->min_v}, foot_start + glm::vec3(0, high, 0), {u0, v_high}}},
                normal);
        }
    }
}

std::optional<render::Mesh> finish_lit_mesh(LitMesh&& lit) {
    // Indices are tested because vertices can exist without a triangle, as obstacle_top leaves
    // them for a two-point outline.
    if (lit.indices.empty()) {
        return std::nullopt;
    }
    render::Mesh mesh;
    mesh.positions = std::move(lit.positions);
    mesh.normals = std::move(lit.normals);
    mesh.uv0 = std::move(lit.uv0);
    mesh.uv1 = std::move(lit.uv1);
    mesh.indices = std::move(lit.indices);
    mesh.aabb = render::compute_aabb(mesh.positions);
    return mesh;
}

// --- Paths ---

bool is_terrain_tile_atlas(std::string_view path) noexcept {
    if (path.find("/terrainart/") == std::string_view::npos) {
        return false;
    }
    // A folder with "cliff" in its name does not rule a texture out; the match is case-sensitive.
    const std::size_t slash = path.rfind('/');
    const std::string_view file = slash == std::string_view::npos ? path : path.substr(slash + 1);
    return file.find("cliff") == std::string_view::npos;
}

std::uint32_t saturating_u32(float value) noexcept {
    if (!(value > 0.0f)) {
        return 0;
    }
    // 4294967040 is the largest float below 2 to the power 32, so a greater value does not fit and
    // its cast would be undefined. The cast below drops the fraction: 2.9 gives 2.
    if (value > 4294967040.0f) {
        return std::numeric_limits<std::uint32_t>::max();
    }
    return static_cast<std::uint32_t>(value);
}

}  // namespace vornhall::play::scenery
