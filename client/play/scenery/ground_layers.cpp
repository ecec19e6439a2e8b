#include "client/play/scenery/ground_layers.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include "engine/core/hash.hpp"
#include "engine/core/log.hpp"
#include "engine/transform/transform.hpp"

#include "client/base/underlay/underlay.hpp"
#include "content/zizor/outskirts.hpp"

namespace vornhall::play::scenery {

using namespace vornhall::ecs;
using content::scenery::CheckedScenery;

namespace {

constexpr std::string_view log_module = "scenery";
/// Half the distance between the height samples a vertex's normal is taken from, metres.
constexpr float slope_step = 0.5f;
/// A cell whose surface runs longer than this many cell sides along its slope repeats its tile.
constexpr float stretch_limit = 1.25f;
/// A point closer than this to a tile edge (in tile units) counts as lying on it, so that no
/// sliver is cut off beside a corner.
constexpr float on_edge = 1e-4f;

/// One layer of one tile before it is spawned.
struct GroundLayer {
    render::Mesh mesh;
    std::string name;
    std::optional<std::uint16_t> underlay;
    float lift = 0.0f;
    bool is_transparent = false;
    render::Handle<render::Image> texture;
};

/// The layers of one tile, in order: "full", then "transitions" (each only with a mesh).
void make_tile_layers(const CheckedScenery& scenery, std::uint8_t tile, const TileAtlas& atlas,
                      float chance, render::Handle<render::Image> texture,
                      std::vector<GroundLayer>& layers);
render::StandardMaterial layer_material(const CheckedScenery& scenery, const PieceContext& context,
                                        const GroundLayer& layer);
[[nodiscard]] bool ground_casts_shadows(const CheckedScenery& scenery) noexcept;

/// One corner of a ground cell: where it lies, how it is lit, and its place in the lightmap.
struct CellCorner {
    glm::vec3 position{0.0f};
    glm::vec3 normal{0.0f, 1.0f, 0.0f};
    glm::vec2 lightmap{0.0f};
};

/// Where a steep cell's corners (SW, SE, NE, NW) fall in tile units, one tile a cell side of
/// surface: its first triangle (SW, SE, NE) laid out true to its own surface around the cell's
/// middle, its second (SW, NE, NW) unfolded beside it across their shared edge, so that both
/// keep their lengths and angles and the tile runs on across the cell without a break.
using SurfaceLayout = std::array<glm::vec2, 4>;

/// A point of a clipped triangle: its weights on the triangle's three corners and its place in
/// tile units.
struct ClipPoint {
    glm::vec3 weights{0.0f};
    glm::vec2 st{0.0f};
};

/// A convex piece of a triangle (a triangle cut by four edges has at most seven points).
struct ClipPolygon {
    std::array<ClipPoint, 8> points{};
    std::size_t size = 0;
};

/// What a cell shows: the tile over the whole of a level cell; on a steep transition cell, the
/// piece of each tile-sized square chosen from the atlas by the corners it covers.
struct CellTiles {
    TileRect level;
    /// Transitions only.
    const TileAtlas* atlas = nullptr;
    CoveredCorners covered;
};

/// The four corners (SW, SE, NE, NW) of the cell from (x0, y0) to (x1, y1).
[[nodiscard]] std::array<CellCorner, 4> cell_corners(const CheckedScenery& scenery, float x0,
                                                     float y0, float x1, float y1,
                                                     float lightmap_half) noexcept;
/// Appends the cell of `side` metres with these corners: four vertices showing
/// the level tile once, or, when it is steep, its triangles cut into tile-sized pieces.
void add_cell(LitMesh& lit, const std::array<CellCorner, 4>& corners, float side,
              const CellTiles& tiles);
/// The atlas piece of a transition cell whose corners carry the tile as `covered` says.
[[nodiscard]] TileRect piece_of(const TileAtlas& atlas, CoveredCorners covered) noexcept;
/// The surface layout of the cell of `side` metres, or none when neither of its triangles runs
/// more than `stretch_limit` times longer than the cell along its slope.
[[nodiscard]] std::optional<SurfaceLayout> surface_layout(const std::array<CellCorner, 4>& corners,
                                                          float side) noexcept;
/// What the tile square `square` (its south-west corner in tile units) of a steep cell shows:
/// the whole tile, or the transition piece whose corners are covered as the cell's corner
/// nearest each of them on the surface is, or nothing when none of its corners is covered.
[[nodiscard]] std::optional<TileRect> square_tile(const CellTiles& tiles,
                                                  const SurfaceLayout& layout,
                                                  glm::ivec2 square) noexcept;
/// Appends triangle `at` of the cell's corners, cut along the tile squares' edges, each piece
/// showing its part of its square's tile.
void add_tiled_triangle(LitMesh& lit, const std::array<CellCorner, 4>& corners,
                        std::array<std::size_t, 3> at, const SurfaceLayout& layout,
                        const CellTiles& tiles);
/// The part of `polygon` where `sign` × (its `axis` coordinate − `edge`) is not negative.
[[nodiscard]] ClipPolygon clip_polygon(const ClipPolygon& polygon, std::size_t axis, float edge,
                                       float sign) noexcept;
/// Twice the polygon's area in tile units.
[[nodiscard]] float doubled_area(const ClipPolygon& polygon) noexcept;

}  // namespace

TileAtlas tile_atlas(std::uint32_t width, std::uint32_t height) noexcept {
    TileAtlas atlas;
    atlas.width = width;
    atlas.height = height;
    const std::uint32_t cell = height / 4;
    atlas.pad = height / 24;
    atlas.inner = (2 * cell) / 3;
    atlas.pitch = atlas.inner + 2 * atlas.pad;
    if (atlas.pitch == 0) {
        atlas.pitch = 1;
    }
    atlas.columns = width / atlas.pitch;
    return atlas;
}

TileRect atlas_tile(const TileAtlas& atlas, std::uint32_t column, std::uint32_t row) noexcept {
    const auto w = static_cast<float>(atlas.width);
    const auto h = static_cast<float>(atlas.height);
    const auto u_lo = static_cast<float>(column * atlas.pitch + atlas.pad);
    const auto v_lo = static_cast<float>(row * atlas.pitch + atlas.pad);
    const auto inner = static_cast<float>(atlas.inner);
    return TileRect{u_lo / w, v_lo / h, (u_lo + inner) / w, (v_lo + inner) / h};
}

std::uint64_t ground_row_seed(std::uint64_t row, std::uint64_t tile) noexcept {
    return (row * 0xC2B2AE3D27D4EB4FULL) ^ (tile * 0x165667B19E3779F9ULL);
}

float cell_random(std::uint64_t column, std::uint64_t row_seed) noexcept {
    const std::uint64_t z = splitmix64_mix((column * SplitMix64::step) ^ row_seed);
    // NOTE: the mix's last shift leaves the top 24 bits alone, so they are the drawn number's.
    return static_cast<float>(z >> 40) * 0x1.0p-24f;
}

AtlasCell full_cell(float q, float chance) noexcept {
    if (!(q < chance)) {
        return {};
    }
    const auto v = static_cast<std::uint32_t>(std::min(q / chance * 16.0f, 15.0f));
    return {4 + v % 4, v / 4};
}

float ground_height(const CheckedScenery& scenery, float x, float y) noexcept {
    return content::outskirts_height_at(scenery.ground, {x, y});
}

void add_ground_cell(LitMesh& lit, const CheckedScenery& scenery, float x0, float y0, float x1,
                     float y1, const TileRect& tile, float lightmap_half) {
    add_cell(lit, cell_corners(scenery, x0, y0, x1, y1, lightmap_half), x1 - x0,
             CellTiles{tile, nullptr, {}});
}

void add_transition_cell(LitMesh& lit, const CheckedScenery& scenery, float x0, float y0,
                         float x1, float y1, const TileAtlas& atlas, CoveredCorners covered,
                         float lightmap_half) {
    add_cell(lit, cell_corners(scenery, x0, y0, x1, y1, lightmap_half), x1 - x0,
             CellTiles{piece_of(atlas, covered), &atlas, covered});
}

void spawn_ground_layers(const CheckedScenery& scenery, PieceContext& context, Commands& cmds) {
    if (scenery.tile_textures.size() > decal_safe_tiles) {
        log::warn(log_module, "{} ground tiles: those past {} rise above spell decals",
                  scenery.tile_textures.size(), decal_safe_tiles);
    }
    std::vector<GroundLayer> layers;
    for (std::size_t t = 0; t < scenery.tile_textures.size() && t <= 254; ++t) {
        const std::string& path = scenery.tile_textures[t];
        const wc3::ManifestFile* file = find_texture(context, path);
        if (file == nullptr) {
            log::warn(log_module, "tile texture {} is not in the manifest", path);
            continue;
        }
        const auto& size = std::get<wc3::file_kind::Texture>(file->kind);
        const TileAtlas atlas = tile_atlas(size.width, size.height);
        const float chance = atlas.columns >= 8 ? scenery.variations : 0.0f;
        make_tile_layers(scenery, static_cast<std::uint8_t>(t), atlas, chance,
                         load_image(context, file->path), layers);
    }
    const bool casts_shadows = ground_casts_shadows(scenery);
    for (GroundLayer& layer : layers) {
        const render::Handle<render::Mesh> mesh = add_mesh(context, std::move(layer.mesh));
        const render::Handle<render::StandardMaterial> material =
            add_material(context, layer_material(scenery, context, layer));
        const Entity entity = spawn_lit_piece(context, cmds, std::move(layer.name), mesh, material,
                                              {content::scenery::LightmapPieceKind::Ground, 0});
        auto placed = cmds.entity(entity);
        placed.insert(transform::Transform::from_xyz(0.0f, layer.lift, 0.0f));
        if (layer.underlay) {
            placed.insert(base::Underlay{*layer.underlay});
        }
        if (!casts_shadows) {
            placed.insert(render::NotShadowCaster{});
        }
    }
}

namespace {

void make_tile_layers(const CheckedScenery& scenery, std::uint8_t tile, const TileAtlas& atlas,
                      float chance, render::Handle<render::Image> texture,
                      std::vector<GroundLayer>& layers) {
    const content::scenery::PaintedSquare square = content::scenery::painted_square(scenery);
    const std::uint32_t n = square.corners_per_side;
    const float c = square.cell_size;
    const float half = content::scenery::half_side(square);
    if (scenery.corners.size() != static_cast<std::size_t>(n) * n) {
        return;
    }
    LitMesh full;
    LitMesh transitions;
    const auto corner = [&](std::uint32_t line, std::uint32_t column) {
        return scenery.corners[static_cast<std::size_t>(line) * n + column];
    };
    for (std::uint32_t r = 0; r + 1 < n; ++r) {
        const std::uint64_t seed = ground_row_seed(r, tile);
        const float y0 = static_cast<float>(r) * c - half;
        for (std::uint32_t k = 0; k + 1 < n; ++k) {
            const std::uint8_t sw = corner(r, k);
            const std::uint8_t se = corner(r, k + 1);
            const std::uint8_t nw = corner(r + 1, k);
            const std::uint8_t ne = corner(r + 1, k + 1);
            const std::uint8_t lowest = std::min({sw, se, nw, ne});
            const bool covers = sw == tile || se == tile || nw == tile || ne == tile;
            if (lowest != tile && !covers) {
                continue;
            }
            const float q = cell_random(k, seed);
            const float x0 = static_cast<float>(k) * c - half;
            if (lowest == tile) {
                const AtlasCell cell = full_cell(q, chance);
                add_ground_cell(full, scenery, x0, y0, x0 + c, y0 + c,
                                atlas_tile(atlas, cell.column, cell.row), half);
            } else {
                add_transition_cell(transitions, scenery, x0, y0, x0 + c, y0 + c, atlas,
                                    {sw == tile, se == tile, nw == tile, ne == tile}, half);
            }
        }
    }
    if (std::optional<render::Mesh> mesh = finish_lit_mesh(std::move(full))) {
        layers.push_back(GroundLayer{std::move(*mesh), fmt::format("ground layer {} (full)", tile),
                                     std::nullopt, 0.0f, false, texture});
    }
    if (std::optional<render::Mesh> mesh = finish_lit_mesh(std::move(transitions))) {
        layers.push_back(GroundLayer{std::move(*mesh),
                                     fmt::format("ground layer {} (transitions)", tile),
                                     static_cast<std::uint16_t>(tile + 1),
                                     static_cast<float>(tile) * 0.001f, true, texture});
    }
}

render::StandardMaterial layer_material(const CheckedScenery& scenery, const PieceContext& context,
                                        const GroundLayer& layer) {
    render::StandardMaterial material;
    const content::Color& tint = scenery.ground_tint;
    material.base_color = render::srgb_color(tint.r, tint.g, tint.b);
    material.base_color_texture = layer.texture;
    if (context.assets->ground_occlusion) {
        material.occlusion_texture = *context.assets->ground_occlusion;
    }
    material.perceptual_roughness = 1.0f;
    material.reflectance = 0.05f;
    material.ior = wet_ior(scenery.wet);
    material.lightmap_exposure = context.lightmap_exposure;
    material.alpha_mode.kind =
        layer.is_transparent ? render::AlphaModeKind::Blend : render::AlphaModeKind::Opaque;
    return material;
}

bool ground_casts_shadows(const CheckedScenery& scenery) noexcept {
    return scenery.outskirts && scenery.outskirts->shape.crater.has_value();
}

std::array<CellCorner, 4> cell_corners(const CheckedScenery& scenery, float x0, float y0,
                                       float x1, float y1, float lightmap_half) noexcept {
    const std::array<content::Vec2, 4> plan{{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}};
    std::array<CellCorner, 4> corners{};
    for (std::size_t i = 0; i < 4; ++i) {
        const auto [x, y] = plan[i];
        const float dx = ground_height(scenery, x + slope_step, y) -
                         ground_height(scenery, x - slope_step, y);
        const float dy = ground_height(scenery, x, y + slope_step) -
                         ground_height(scenery, x, y - slope_step);
        corners[i] = CellCorner{
            {x, ground_height(scenery, x, y), -y},
            glm::vec3(-dx, 1.0f, dy) / std::sqrt(dx * dx + dy * dy + 1.0f),
            {(x + lightmap_half) / (2.0f * lightmap_half),
             (lightmap_half - y) / (2.0f * lightmap_half)}};
    }
    return corners;
}

void add_cell(LitMesh& lit, const std::array<CellCorner, 4>& corners, float side,
              const CellTiles& tiles) {
    if (const std::optional<SurfaceLayout> layout = surface_layout(corners, side)) {
        add_tiled_triangle(lit, corners, {0, 1, 2}, *layout, tiles);
        add_tiled_triangle(lit, corners, {0, 2, 3}, *layout, tiles);
        return;
    }
    const TileRect& tile = tiles.level;
    const std::array<glm::vec2, 4> uvs{{{tile.min_u, tile.max_v},
                                        {tile.max_u, tile.max_v},
                                        {tile.max_u, tile.min_v},
                                        {tile.min_u, tile.min_v}}};
    std::array<std::uint32_t, 4> at{};
    for (std::size_t i = 0; i < 4; ++i) {
        at[i] = add_lit_vertex(lit, LitVertex{uvs[i], corners[i].position, corners[i].lightmap},
                               corners[i].normal);
    }
    lit.indices.insert(lit.indices.end(), {at[0], at[1], at[2], at[0], at[2], at[3]});
}

TileRect piece_of(const TileAtlas& atlas, CoveredCorners covered) noexcept {
    const std::uint32_t column = 2 * (covered.south_west ? 1 : 0) + (covered.south_east ? 1 : 0);
    const std::uint32_t row = 2 * (covered.north_west ? 1 : 0) + (covered.north_east ? 1 : 0);
    return atlas_tile(atlas, column, row);
}

std::optional<SurfaceLayout> surface_layout(const std::array<CellCorner, 4>& corners,
                                            float side) noexcept {
    if (!(side > 0.0f)) {
        return std::nullopt;
    }
    const auto h = [&corners](std::size_t i) { return corners[i].position.y; };
    // NOTE: the slopes of the planes through (SW, SE, NE) and (SW, NE, NW), east and north.
    const glm::vec2 first((h(1) - h(0)) / side, (h(2) - h(1)) / side);
    const glm::vec2 second((h(2) - h(3)) / side, (h(3) - h(0)) / side);
    const float steepest = std::max(glm::dot(first, first), glm::dot(second, second));
    if (!(std::sqrt(1.0f + steepest) > stretch_limit)) {
        return std::nullopt;
    }
    SurfaceLayout layout{};
    const glm::vec2 middle(corners[0].position.x + side / 2.0f,
                           -corners[0].position.z + side / 2.0f);
    const float steepness = glm::dot(first, first);
    const float stretch = std::sqrt(1.0f + steepness);
    for (std::size_t i = 0; i < 3; ++i) {
        const glm::vec2 d = glm::vec2(corners[i].position.x, -corners[i].position.z) - middle;
        // NOTE: the plane's fall line runs `stretch` times longer on the surface than in the plan.
        const glm::vec2 along = steepness > 0.0f ? d + (stretch - 1.0f) * glm::dot(first, d) /
                                                           steepness * first
                                                 : d;
        layout[i] = glm::vec2(0.5f) + along / side;
    }
    // NOTE: NW lies at its surface distances from SW and NE, on the far side of their edge
    // from SE.
    const glm::vec2 edge = layout[2] - layout[0];
    const float length = glm::length(edge);
    const glm::vec2 ahead = edge / length;
    const glm::vec2 across(-ahead.y, ahead.x);
    const float to_south_west = glm::distance(corners[3].position, corners[0].position) / side;
    const float to_north_east = glm::distance(corners[3].position, corners[2].position) / side;
    const float x = (to_south_west * to_south_west - to_north_east * to_north_east +
                     length * length) / (2.0f * length);
    const float y = std::sqrt(std::max(to_south_west * to_south_west - x * x, 0.0f));
    const float side_of_south_east = glm::dot(layout[1] - layout[0], across) < 0.0f ? 1.0f : -1.0f;
    layout[3] = layout[0] + x * ahead + side_of_south_east * y * across;
    return layout;
}

std::optional<TileRect> square_tile(const CellTiles& tiles, const SurfaceLayout& layout,
                                    glm::ivec2 square) noexcept {
    if (tiles.atlas == nullptr) {
        return tiles.level;
    }
    const std::array<bool, 4> corner_covered{tiles.covered.south_west, tiles.covered.south_east,
                                             tiles.covered.north_east, tiles.covered.north_west};
    const auto is_covered = [&](int s, int t) {
        const glm::vec2 at(static_cast<float>(s), static_cast<float>(t));
        std::size_t nearest = 0;
        for (std::size_t i = 1; i < 4; ++i) {
            if (glm::distance(at, layout[i]) < glm::distance(at, layout[nearest])) {
                nearest = i;
            }
        }
        return corner_covered[nearest];
    };
    const CoveredCorners covered{is_covered(square.x, square.y), is_covered(square.x + 1, square.y),
                                 is_covered(square.x, square.y + 1),
                                 is_covered(square.x + 1, square.y + 1)};
    if (covered == CoveredCorners{}) {
        return std::nullopt;
    }
    return piece_of(*tiles.atlas, covered);
}

void add_tiled_triangle(LitMesh& lit, const std::array<CellCorner, 4>& corners,
                        std::array<std::size_t, 3> at, const SurfaceLayout& layout,
                        const CellTiles& tiles) {
    ClipPolygon triangle;
    triangle.size = 3;
    glm::vec2 low(std::numeric_limits<float>::max());
    glm::vec2 high(std::numeric_limits<float>::lowest());
    for (std::size_t i = 0; i < 3; ++i) {
        ClipPoint& point = triangle.points[i];
        point.weights[static_cast<glm::length_t>(i)] = 1.0f;
        point.st = layout[at[i]];
        low = glm::min(low, point.st);
        high = glm::max(high, point.st);
    }
    const CellCorner& a = corners[at[0]];
    const CellCorner& b = corners[at[1]];
    const CellCorner& c = corners[at[2]];
    const auto first = [](float v) { return static_cast<int>(std::floor(v + on_edge)); };
    const auto last = [](float v) { return static_cast<int>(std::ceil(v - on_edge)) - 1; };
    for (int row = first(low.y); row <= last(high.y); ++row) {
        for (int column = first(low.x); column <= last(high.x); ++column) {
            const std::optional<TileRect> tile = square_tile(tiles, layout, {column, row});
            if (!tile) {
                continue;
            }
            const glm::vec2 origin(static_cast<float>(column), static_cast<float>(row));
            ClipPolygon piece = clip_polygon(triangle, 0, origin.x, 1.0f);
            piece = clip_polygon(piece, 0, origin.x + 1.0f, -1.0f);
            piece = clip_polygon(piece, 1, origin.y, 1.0f);
            piece = clip_polygon(piece, 1, origin.y + 1.0f, -1.0f);
            if (piece.size < 3 || !(doubled_area(piece) > on_edge * on_edge)) {
                continue;
            }
            std::array<std::uint32_t, 8> index{};
            for (std::size_t k = 0; k < piece.size; ++k) {
                const glm::vec3 w = piece.points[k].weights;
                const glm::vec2 in_tile = glm::clamp(piece.points[k].st - origin, 0.0f, 1.0f);
                const glm::vec2 uv(tile->min_u + in_tile.x * (tile->max_u - tile->min_u),
                                   tile->max_v - in_tile.y * (tile->max_v - tile->min_v));
                index[k] = add_lit_vertex(
                    lit,
                    LitVertex{uv, w.x * a.position + w.y * b.position + w.z * c.position,
                              w.x * a.lightmap + w.y * b.lightmap + w.z * c.lightmap},
                    glm::normalize(w.x * a.normal + w.y * b.normal + w.z * c.normal));
            }
            for (std::size_t k = 1; k + 1 < piece.size; ++k) {
                lit.indices.insert(lit.indices.end(), {index[0], index[k], index[k + 1]});
            }
        }
    }
}

ClipPolygon clip_polygon(const ClipPolygon& polygon, std::size_t axis, float edge,
                         float sign) noexcept {
    const auto side = [axis, edge, sign](const ClipPoint& point) {
        const float d = sign * (point.st[static_cast<glm::length_t>(axis)] - edge);
        return std::fabs(d) < on_edge ? 0.0f : d;
    };
    ClipPolygon kept;
    for (std::size_t i = 0; i < polygon.size; ++i) {
        const ClipPoint& here = polygon.points[i];
        const ClipPoint& next = polygon.points[(i + 1) % polygon.size];
        const float d_here = side(here);
        const float d_next = side(next);
        if (d_here >= 0.0f && kept.size < kept.points.size()) {
            kept.points[kept.size++] = here;
        }
        if (((d_here > 0.0f && d_next < 0.0f) || (d_here < 0.0f && d_next > 0.0f)) &&
            kept.size < kept.points.size()) {
            const float f = d_here / (d_here - d_next);
            ClipPoint cut{here.weights + f * (next.weights - here.weights),
                          here.st + f * (next.st - here.st)};
            cut.st[static_cast<glm::length_t>(axis)] = edge;
            kept.points[kept.size++] = cut;
        }
    }
    return kept;
}

float doubled_area(const ClipPolygon& polygon) noexcept {
    float sum = 0.0f;
    for (std::size_t i = 0; i < polygon.size; ++i) {
        const glm::vec2 a = polygon.points[i].st;
        const glm::vec2 b = polygon.points[(i + 1) % polygon.size].st;
        sum += a.x * b.y - b.x * a.y;
    }
    return std::fabs(sum);
}

}  // namespace

}  // namespace vornhall::play::scenery
