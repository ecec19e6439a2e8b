#pragma once
// The mesh builders every scenery piece is made with. `FacetMesh` collects flat-shaded
// triangles that always face away from a point inside the piece, with planar texture
// coordinates (one repeat every 4 m, upright on walls) or one tile of a terrain atlas per
// 2 m cell; `LitMesh` collects quads that share their four corners and carry a second UV set
// for a baked lightmap. Both finish into triangle-list meshes with 32-bit indices.
//
// World axes: x east, y up, z south; the arena point (x, y) at height h is (x, h, −y).

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/render/mesh.hpp"

#include "content/zizor/vec2.hpp"

namespace vornhall::play::scenery {

/// Plain scenery textures repeat every this many metres.
inline constexpr float texture_repeat = 4.0f;

/// The part of a texture one 2 m cell shows: (min u, min v) to (max u, max v).
struct TileRect {
    float min_u = 0.0f;
    float min_v = 0.0f;
    float max_u = 1.0f;
    float max_v = 1.0f;
    bool operator==(const TileRect&) const = default;
};

// --- Flat-shaded triangles ---

/// Unindexed flat-shaded triangles: three entries per triangle in every list.
struct FacetMesh {
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec2> uvs;
};

/// Adds the triangle facing away from `inside` (its corners swapped with their UVs when
/// needed, so it runs counter-clockwise seen from its front). A triangle whose doubled area
/// squared is below 1e-10 is dropped.
void add_facet(FacetMesh& facets, std::array<glm::vec3, 3> corners,
               std::array<glm::vec2, 3> uvs, glm::vec3 inside);

/// Adds the triangle with UVs from its world position: a floor or ceiling (|normal.y| > 0.5)
/// takes (x, z) ÷ 4; a wall takes the distance along its face and minus the height, ÷ 4.
void add_planar_facet(FacetMesh& facets, std::array<glm::vec3, 3> corners, glm::vec3 inside);

/// A flat polygon of the arena plane at `height`. Without a tile rectangle: a fan from the
/// first point with planar UVs (the outline must be convex). With one: the polygon cut into
/// the world's 2 m cells, each cell's part fanned with the whole rectangle over the cell (the
/// tile's top row at the cell's north edge). Fewer than 3 points add nothing.
void add_polygon_cap(FacetMesh& facets, std::span<const content::Vec2> points, float height,
                     std::optional<TileRect> tile, glm::vec3 inside);

/// `add_polygon_cap` over a surface whose height at a point of the arena plane is `height_at`
/// (a ramp's slope): the same fan or cells, each corner at its own height.
void add_polygon_surface(FacetMesh& facets, std::span<const content::Vec2> points,
                         const std::function<float(content::Vec2)>& height_at,
                         std::optional<TileRect> tile, glm::vec3 inside);

/// The triangle list of the facets: positions, normals, UV set 0 and indices 0 to n − 1.
[[nodiscard]] render::Mesh finish_facets(FacetMesh&& facets);

// --- Lightmapped quads ---

/// One corner given to a `LitMesh`.
struct LitVertex {
    glm::vec2 uv0{0.0f};
    glm::vec3 position{0.0f};
    /// Lightmap coordinates.
    glm::vec2 uv1{0.0f};
};

/// Indexed vertices with a second UV set for a lightmap.
struct LitMesh {
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec2> uv0;
    std::vector<glm::vec2> uv1;
    std::vector<std::uint32_t> indices;
};

/// The plain texture coordinates of a wall strip: u at its first and second base point, and
/// v at its foot (v is 0 at its top).
struct StripUvs {
    float u_start = 0.0f;
    float u_end = 1.0f;
    float v_foot = 1.0f;
};

/// Appends one vertex; gives its index, saturated at 4294967295.
std::uint32_t add_lit_vertex(LitMesh& lit, const LitVertex& vertex, glm::vec3 normal);

/// Appends four vertices with one normal and the triangles (0, 1, 2) and (0, 2, 3) of them.
void add_lit_quad(LitMesh& lit, const std::array<LitVertex, 4>& corners, glm::vec3 normal);

/// A vertical face rising `height` over the line from `a` to `b` (world points at the foot);
/// the lightmap's u runs from `lightmap_u_start` to `lightmap_u_end` along it and its v from
/// 1 at the foot to 0 at the top. Without a tile rectangle one quad with `plain` UVs; with one,
/// round(length ÷ 2) columns by round(height ÷ 2) rows of cells (at least one each), each
/// showing the whole rectangle.
void add_lit_wall_strip(LitMesh& lit, glm::vec3 a, glm::vec3 b, float lightmap_u_start,
                        float lightmap_u_end, float height, glm::vec3 normal, StripUvs plain,
                        std::optional<TileRect> tile);

/// The triangle list of the quads (positions, normals, both UV sets, 32-bit indices), or none
/// when no triangle was added.
[[nodiscard]] std::optional<render::Mesh> finish_lit_mesh(LitMesh&& lit);

// --- Paths ---

/// Whether a texture is a terrain tile atlas mapped one tile per cell: its path contains
/// "/terrainart/" and its file name (after the last '/') does not contain "cliff".
[[nodiscard]] bool is_terrain_tile_atlas(std::string_view path) noexcept;

/// A count from a float: negative and NaN give 0, values above 4294967040 give 4294967295.
[[nodiscard]] std::uint32_t saturating_u32(float value) noexcept;

}  // namespace vornhall::play::scenery
