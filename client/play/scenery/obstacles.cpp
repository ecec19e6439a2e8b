/*
 * Turns the obstacle and floor looks of the scenery into entities. For an obstacle with height,
 * the shape becomes an outline, the outline becomes separate side and top meshes, and each mesh is
 * spawned with its material and a lightmap key. Floors take another path: the atlas tiles are
 * chosen first, because the block's UVs are built from them, and the two parts are spawned as
 * plain meshes without a lightmap key. Placed models follow in both cases, and only those of
 * obstacles are linked to their obstacle and block the camera.
 */
#include "client/play/scenery/obstacles.hpp"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <numbers>
#include <utility>
#include <variant>

#include "engine/ecs/hierarchy.hpp"

#include "client/play/scenery/floor_block.hpp"
#include "client/play/scenery/ground_layers.hpp"
#include "client/play/scenery/markers.hpp"
#include "client/play/scenery/placed_models.hpp"

namespace vornhall::play::scenery {

using namespace vornhall::ecs;
using content::scenery::CheckedScenery;
using content::scenery::LightmapPiece;
using content::scenery::LightmapPieceKind;

namespace {

[[nodiscard]] glm::vec3 world_point(content::Vec2 p, float height) noexcept {
    return {p.x, height, -p.y};
}

[[nodiscard]] float distance(content::Vec2 a, content::Vec2 b) noexcept {
    return std::hypot(b.x - a.x, b.y - a.y);
}

// An outline that gives no triangles becomes an empty mesh instead of none, so the caller still
// spawns a piece for it.
[[nodiscard]] render::Mesh finished(LitMesh&& lit) {
    return finish_lit_mesh(std::move(lit)).value_or(render::Mesh{});
}

}  // namespace

// Circle points run counter-clockwise, 7.5 degrees apart: k = 0 is due east and k = 12 due north.
// The first point is not repeated at the end; users of the outline close it themselves. A
// polygon's points are copied in their own order.
std::vector<content::Vec2> obstacle_outline(const content::ConvexShape& shape) {
    if (const auto* circle = std::get_if<content::convex::Circle>(&shape)) {
        std::vector<content::Vec2> points;
        points.reserve(obstacle_circle_points);
        for (int k = 0; k < obstacle_circle_points; ++k) {
            const float angle = 2.0f * std::numbers::pi_v<float> * static_cast<float>(k) /
                                static_cast<float>(obstacle_circle_points);
            points.push_back({circle->center.x + circle->radius * std::cos(angle),
                              circle->center.y + circle->radius * std::sin(angle)});
        }
        return points;
    }
    return std::get<content::convex::Polygon>(shape).points;
}

// Two passes, because u is a share of the whole perimeter and that must be known first. A 4 by 2
// rectangle has perimeter 12, so its corners fall at u 0, 0.333, 0.5 and 0.833, and the last edge
// ends at 1. Each edge gets its own four vertices, which keeps the normals of neighbouring sides
// apart.
LitMesh obstacle_sides(const std::vector<content::Vec2>& outline, float height,
                       content::Vec2 repeat) {
    LitMesh lit;
    const std::size_t n = outline.size();
    float perimeter = 0.0f;
    for (std::size_t k = 0; k < n; ++k) {
        perimeter += distance(outline[k], outline[(k + 1) % n]);
    }
    float before = 0.0f;
    for (std::size_t k = 0; k < n; ++k) {
        const content::Vec2 a = outline[k];
        const content::Vec2 b = outline[(k + 1) % n];
        const float length = distance(a, b);
        const float inverse = 1.0f / length;
        // The normal lies to the right of the direction of travel: an edge going east gives (0, 0,
        // 1), which is south. It therefore points outward only for a counter-clockwise outline,
        // the same order that makes the quad's winding face outward. A zero-length edge has an
        // infinite inverse and takes the zero normal.
        const glm::vec3 normal = std::isfinite(inverse) && inverse > 0.0f
                                     ? glm::vec3((b.y - a.y) * inverse, 0.0f, (b.x - a.x) * inverse)
                                     : glm::vec3(0.0f);
        const float u_a = before / perimeter;
        // Set to exactly 1 on the closing edge, since the summed lengths may miss the perimeter by
        // a rounding error.
        const float u_b = k + 1 == n ? 1.0f : (before + length) / perimeter;
        before += length;
        add_lit_quad(lit,
                     {LitVertex{{u_a * repeat.x, repeat.y}, world_point(a, 0.0f), {u_a, 1.0f}},
                      LitVertex{{u_b * repeat.x, repeat.y}, world_point(b, 0.0f), {u_b, 1.0f}},
                      LitVertex{{u_b * repeat.x, 0.0f}, world_point(b, height), {u_b, 0.0f}},
                      LitVertex{{u_a * repeat.x, 0.0f}, world_point(a, height), {u_a, 0.0f}}},
                     normal);
    }
    return lit;
}

// The lightmap covers a square as wide as the longer side of the bounds, so it is not stretched on
// a long shape. For a 4 by 2 rectangle about the origin half is 2, and the corner (2, 1) gets u =
// 4 / 4 = 1 and v = (2 - 1) / 4 = 0.25. The texture is tied to world position instead: (8, -4)
// gets (2, 1).
LitMesh obstacle_top(const std::vector<content::Vec2>& outline, const content::ConvexShape& shape,
                     float height) {
    content::Vec2 low;
    content::Vec2 high;
    if (const auto* circle = std::get_if<content::convex::Circle>(&shape)) {
        low = {circle->center.x - circle->radius, circle->center.y - circle->radius};
        high = {circle->center.x + circle->radius, circle->center.y + circle->radius};
    } else if (!outline.empty()) {
        low = high = outline.front();
        for (const content::Vec2 p : outline) {
            low = {std::min(low.x, p.x), std::min(low.y, p.y)};
            high = {std::max(high.x, p.x), std::max(high.y, p.y)};
        }
    }
    const content::Vec2 centre{(low.x + high.x) / 2.0f, (low.y + high.y) / 2.0f};
    const float half = std::max(high.x - low.x, high.y - low.y) / 2.0f;
    LitMesh lit;
    for (const content::Vec2 p : outline) {
        add_lit_vertex(lit,
                       LitVertex{{p.x * 0.25f, -p.y * 0.25f},
                                 world_point(p, height),
                                 {(p.x - (centre.x - half)) / (2.0f * half),
                                  ((centre.y + half) - p.y) / (2.0f * half)}},
                       glm::vec3(0.0f, 1.0f, 0.0f));
    }
    // Vertex k is outline point k because the mesh started empty. The fan needs a convex outline,
    // and a counter-clockwise one for its winding to agree with the upward normal. Fewer than 3
    // points leave the indices empty.
    for (std::uint32_t k = 1; k + 1 < outline.size(); ++k) {
        lit.indices.insert(lit.indices.end(), {0u, k, k + 1});
    }
    return lit;
}

// Without a tile the builders map the texture by their plain UVs, so a missing path, a path that
// is no atlas and a file not found all end the same way. The manifest entry must be of the texture
// kind, or std::get throws. The picked cell is column 3, row 3.
std::optional<TileRect> plain_tile_of(const PieceContext& context,
                                      const std::optional<std::string>& path) {
    if (!path || !is_terrain_tile_atlas(*path)) {
        return std::nullopt;
    }
    const wc3::ManifestFile* file = find_texture(context, *path);
    if (file == nullptr) {
        return std::nullopt;
    }
    const auto& size = std::get<wc3::file_kind::Texture>(file->kind);
    return atlas_tile(tile_atlas(size.width, size.height), 3, 3);
}

glm::vec4 team_color_of(const CheckedScenery& scenery) {
    return render::srgb_color(scenery.team_color.r, scenery.team_color.g, scenery.team_color.b);
}

// look.obstacle is used as an index without a check, so the scenery must belong to this map. A
// look without height spawns only its models.
void spawn_obstacle_looks(const content::ZizorGeometry& map, const CheckedScenery& scenery,
                          PieceContext& context, Commands& cmds) {
    const glm::vec4 team = team_color_of(scenery);
    for (std::size_t i = 0; i < scenery.obstacles.size(); ++i) {
        const content::scenery::CheckedObstacleLook& look = scenery.obstacles[i];
        const content::CheckedObstacle& obstacle = map.obstacles[look.obstacle];
        if (look.height > 0.0f) {
            const std::vector<content::Vec2> outline = obstacle_outline(obstacle.shape);
            // The lightmap key counts looks in scenery order, while ObstacleVisual below carries
            // the obstacle's index in the map. The two can differ, so they must not be exchanged.
            const auto index = static_cast<std::uint32_t>(i);
            spawn_lit_piece(context, cmds, fmt::format("{} sides", obstacle.name),
                            add_mesh(context, finished(obstacle_sides(outline, look.height,
                                                                      look.surface.side_repeat))),
                            surface_material(context, look.surface, SurfaceFace::Side),
                            LightmapPiece{LightmapPieceKind::ObstacleSides, index});
            spawn_lit_piece(context, cmds, fmt::format("{} top", obstacle.name),
                            add_mesh(context, finished(obstacle_top(outline, obstacle.shape,
                                                                    look.height))),
                            surface_material(context, look.surface, SurfaceFace::Top),
                            LightmapPiece{LightmapPieceKind::ObstacleTop, index});
        }
        for (const content::scenery::Placement& placed : look.models) {
            const Entity model = spawn_placement(cmds, placed, team, true, context.purpose);
            cmds.entity(model).insert(ObstacleVisual{look.obstacle}, BlocksCamera{});
            spawn_town_npc(cmds, model, placed, context.purpose);
        }
    }
}

void spawn_floor_looks(const content::ZizorGeometry& map, const CheckedScenery& scenery,
                       PieceContext& context, Commands& cmds) {
    const glm::vec4 team = team_color_of(scenery);
    for (const content::scenery::CheckedFloorLook& look : scenery.floors) {
        const content::CheckedFloor& floor = map.floors[look.floor];
        // One texture is enough to build the block, and then both parts are spawned. With neither,
        // the floor shows only its models.
        if (look.surface.side_texture || look.surface.top_texture) {
            FloorBlock block = build_floor_block(
                floor, {.top = plain_tile_of(context, look.surface.top_texture),
                        .sides = plain_tile_of(context, look.surface.side_texture)});
            const std::pair<const char*, SurfaceFace> parts[] = {{"top", SurfaceFace::Top},
                                                                 {"sides", SurfaceFace::Side}};
            for (const auto& [word, face] : parts) {
                // Each part is moved out of the block once, so the block must not be read again
                // after this loop.
                render::Mesh& mesh = face == SurfaceFace::Top ? block.top : block.sides;
                const render::Handle<render::Mesh> handle = add_mesh(context, std::move(mesh));
                const Entity piece =
                    cmds.spawn(
                            Name{fmt::format("floor {} {}", floor.name, word)},
                            render::Mesh3d{handle},
                            render::MeshMaterial3d{surface_material(context, look.surface, face)})
                        .id();
                mark_piece(context.purpose, piece, cmds);
            }
        }
        for (const content::scenery::Placement& placed : look.models) {
            spawn_placement(cmds, placed, team, true, context.purpose);
        }
    }
}

}  // namespace vornhall::play::scenery
