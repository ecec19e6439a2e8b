/*
 * Turns the walls, ceilings and placed models of a checked scenery into meshes and entities. The
 * mesh builders work on plain content data and return LitMesh values without touching the world;
 * the spawn functions fetch tiles and materials through the PieceContext, finish the meshes and
 * queue the entities on Commands. Faces are wound counter-clockwise as seen from the side their
 * normal points to, so a change in corner order needs a matching change in the normal.
 */
#include "client/play/scenery/walls.hpp"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <limits>
#include <numbers>
#include <utility>
#include <vector>

#include <glm/geometric.hpp>

#include "engine/ecs/hierarchy.hpp"

#include "client/play/shared/cell_clip.hpp"
#include "client/play/scenery/markers.hpp"
#include "client/play/scenery/obstacles.hpp"
#include "client/play/scenery/placed_models.hpp"
#include "content/scenery/queries.hpp"

namespace vornhall::play::scenery {

using namespace vornhall::ecs;
using content::Vec2;
using content::scenery::CheckedScenery;
using content::scenery::LightmapPiece;
using content::scenery::LightmapPieceKind;

namespace {

constexpr glm::vec3 up{0.0f, 1.0f, 0.0f};

// Content y points north and the world's z points south, hence the minus sign: (3, 4) at height 2
// becomes (3, 2, −4). The swapped signs in the normals below come from this.
[[nodiscard]] glm::vec3 world_point(Vec2 p, float height) noexcept { return {p.x, height, -p.y}; }

[[nodiscard]] Vec2 mix(Vec2 a, Vec2 b, float t) noexcept {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

/// Adds a quad whose corners are listed foot-start, foot-end, top-end, top-start going
/// clockwise as seen from its front: the triangles are wound the other way so the quad faces
/// its normal.
void add_lit_quad_facing(LitMesh& lit, const std::array<LitVertex, 4>& corners, glm::vec3 normal) {
    add_lit_quad(lit, {corners[0], corners[3], corners[2], corners[1]}, normal);
}

// When finish_lit_mesh yields no mesh, an empty one takes its place, so the caller still spawns
// its entity under the usual name, with nothing to draw.
[[nodiscard]] render::Mesh finished(LitMesh&& lit) {
    return finish_lit_mesh(std::move(lit)).value_or(render::Mesh{});
}

}  // namespace

// Decides by the segment's middle alone, so openings cut whole segments: one of 16° at 90° removes
// segments 44 to 51, a gap from 82.5° to 97.5°. Openings may overlap, and one of width 0 opens
// nothing.
bool is_segment_open(std::size_t segment,
                     std::span<const content::scenery::Opening> openings) noexcept {
    const float step = 2.0f * std::numbers::pi_v<float> / static_cast<float>(edge_wall_segments);
    const float a0 = step * static_cast<float>(segment);
    const float a1 = step * static_cast<float>(segment + 1);
    const auto middle =
        static_cast<float>((static_cast<double>(a0) + static_cast<double>(a1)) / 2.0);
    const float degrees = middle * 57.29578f;
    for (const content::scenery::Opening& opening : openings) {
        // fmod keeps the sign of its first operand, so a negative difference is lifted by a full
        // turn. Segment 0 against an opening at 359°: 0.9375 − 359 = −358.0625, which becomes
        // 1.9375. The smaller of d and 360 − d is then the distance the shorter way round.
        float d = std::fmod(degrees - opening.angle_degrees, 360.0f);
        if (d < 0.0f) {
            d += 360.0f;
        }
        if (opening.width_degrees * 0.5f > std::min(d, 360.0f - d)) {
            return true;
        }
    }
    return false;
}

// Builds one flat quad per closed segment and face. The thickness is laid outside the radius, so
// the inner corners lie on wall.radius, and an open segment is left out of all three meshes.
EdgeWallMeshes edge_wall_meshes(const content::scenery::Wall& wall,
                                std::span<const content::scenery::Opening> openings) {
    EdgeWallMeshes meshes;
    const float r_in = wall.radius;
    const float r_out = wall.radius + wall.thickness;
    const float h = wall.height;
    const float rx = wall.surface.side_repeat.x;
    const float ry = wall.surface.side_repeat.y;
    const float step = 2.0f * std::numbers::pi_v<float> / static_cast<float>(edge_wall_segments);
    const auto at = [](float radius, float angle, float height) {
        return glm::vec3(radius * std::cos(angle), height, -radius * std::sin(angle));
    };
    for (std::size_t i = 0; i < edge_wall_segments; ++i) {
        if (is_segment_open(i, openings)) {
            continue;
        }
        const float a0 = step * static_cast<float>(i);
        const float a1 = step * static_cast<float>(i + 1);
        const auto m =
            static_cast<float>((static_cast<double>(a0) + static_cast<double>(a1)) / 2.0);
        // c is the place on the full circle, not among the segments drawn, so openings do not
        // shift the texture or lightmap of the others. The last c1 is 192 / 192 = 1, not 0, or its
        // quad would run the texture backwards.
        const float c = static_cast<float>(i) / static_cast<float>(edge_wall_segments);
        const float c1 = static_cast<float>(i + 1) / static_cast<float>(edge_wall_segments);
        const glm::vec3 outward(std::cos(m), 0.0f, -std::sin(m));
        add_lit_quad(meshes.inside,
                     {LitVertex{{rx * c1, ry}, at(r_in, a1, 0.0f), {c1, 1.0f}},
                      LitVertex{{rx * c, ry}, at(r_in, a0, 0.0f), {c, 1.0f}},
                      LitVertex{{rx * c, 0.0f}, at(r_in, a0, h), {c, 0.0f}},
                      LitVertex{{rx * c1, 0.0f}, at(r_in, a1, h), {c1, 0.0f}}},
                     -outward);
        add_lit_quad(meshes.outside,
                     {LitVertex{{rx * c, ry}, at(r_out, a0, 0.0f), {c, 1.0f}},
                      LitVertex{{rx * c1, ry}, at(r_out, a1, 0.0f), {c1, 1.0f}},
                      LitVertex{{rx * c1, 0.0f}, at(r_out, a1, h), {c1, 0.0f}},
                      LitVertex{{rx * c, 0.0f}, at(r_out, a0, h), {c, 0.0f}}},
                     outward);
        add_lit_quad(meshes.top,
                     {LitVertex{{rx * c, 1.0f}, at(r_out, a0, h), {c, 1.0f}},
                      LitVertex{{rx * c1, 1.0f}, at(r_out, a1, h), {c1, 1.0f}},
                      LitVertex{{rx * c1, 0.0f}, at(r_in, a1, h), {c1, 0.0f}},
                      LitVertex{{rx * c, 0.0f}, at(r_in, a0, h), {c, 0.0f}}},
                     up);
    }
    return meshes;
}

// Builds the long faces and the top segment by segment from the offset outlines, then closes both
// ends. Neighbouring segments use the same outline points, so they meet at corners. Without a
// tile, the sides repeat by side_repeat and the top by world position.
WallRunMeshes wall_run_meshes(const content::scenery::WallRun& run, std::optional<TileRect> side,
                              std::optional<TileRect> top) {
    WallRunMeshes meshes;
    const std::vector<Vec2>& p = run.points;
    const std::size_t n = p.size();
    // One point has no direction, and the caps below read p[1] and p[n - 2], so shorter runs
    // return three empty meshes.
    if (n < 2) {
        return meshes;
    }
    const content::scenery::SideOutlines outlines =
        content::scenery::outline_points(p, run.thickness);
    const std::vector<Vec2>& l = outlines.left;
    const std::vector<Vec2>& r = outlines.right;
    const std::vector<float> f = content::scenery::polyline_fractions(p);
    const float rx = run.surface.side_repeat.x;
    const float ry = run.surface.side_repeat.y;
    float run_length = 0.0f;
    for (std::size_t k = 0; k + 1 < n; ++k) {
        const Vec2 d = content::unit_or_zero(p[k + 1] - p[k]);
        run_length += std::hypot(p[k + 1].x - p[k].x, p[k + 1].y - p[k].y);
        // The left face is laid from the segment's end to its start, because that is left to right
        // for someone looking at it from outside. For a run going east, d = (1, 0) and the normal
        // is (0, 0, −1), north.
        add_lit_wall_strip(meshes.left, world_point(l[k + 1], 0.0f), world_point(l[k], 0.0f),
                           f[k + 1], f[k], run.height, glm::vec3(-d.y, 0.0f, -d.x),
                           {.u_start = rx * f[k + 1], .u_end = rx * f[k], .v_foot = ry}, side);
        add_lit_wall_strip(meshes.right, world_point(r[k], 0.0f), world_point(r[k + 1], 0.0f),
                           f[k], f[k + 1], run.height, glm::vec3(d.y, 0.0f, d.x),
                           {.u_start = rx * f[k], .u_end = rx * f[k + 1], .v_foot = ry}, side);
        const float segment = std::hypot(p[k + 1].x - p[k].x, p[k + 1].y - p[k].y);
        // A tile cannot repeat without leaving its rectangle, so a tiled top is cut into cells of
        // about 2 m that each take the whole tile. Cells stretch to fit: a 4.1 m segment gives 2
        // cells of 2.05 m.
        const std::uint32_t along =
            top ? saturating_u32(std::max(1.0f, std::round(segment * 0.5f))) : 1;
        const std::uint32_t across =
            top ? saturating_u32(std::max(1.0f, std::round(run.thickness * 0.5f))) : 1;
        const auto point = [&](float a, float b) {
            return mix(mix(l[k], l[k + 1], a), mix(r[k], r[k + 1], a), b);
        };
        for (std::uint32_t i = 0; i < along; ++i) {
            for (std::uint32_t j = 0; j < across; ++j) {
                const float a0 = static_cast<float>(i) / static_cast<float>(along);
                const float a1 = static_cast<float>(i + 1) / static_cast<float>(along);
                const float b0 = static_cast<float>(j) / static_cast<float>(across);
                const float b1 = static_cast<float>(j + 1) / static_cast<float>(across);
                const std::array<std::pair<float, float>, 4> corners = {
                    {{a0, b0}, {a1, b0}, {a1, b1}, {a0, b1}}};
                const std::array<glm::vec2, 4> tiled =
                    top ? std::array<glm::vec2, 4>{glm::vec2(top->min_u, top->max_v),
                                                   glm::vec2(top->min_u, top->min_v),
                                                   glm::vec2(top->max_u, top->min_v),
                                                   glm::vec2(top->max_u, top->max_v)}
                        : std::array<glm::vec2, 4>{};
                std::array<LitVertex, 4> quad;
                for (std::size_t c = 0; c < 4; ++c) {
                    const auto [a, b] = corners[c];
                    const Vec2 q = point(a, b);
                    // Without a tile the texture lies on the world, one repeat per 4 m, so it goes
                    // on across segments. The lightmap follows the run's own length instead, with
                    // v = 1 at the left edge.
                    quad[c] = LitVertex{top ? tiled[c] : glm::vec2(q.x * 0.25f, -q.y * 0.25f),
                                        world_point(q, run.height),
                                        {f[k] + a * (f[k + 1] - f[k]), 1.0f - b}};
                }
                // NOTE: left to right across a run is clockwise seen from above.
                add_lit_quad_facing(meshes.top, quad, up);
            }
        }
    }
    // Keeps the caps at the side texture's scale: a repeat of 3 over a 10 m run of thickness 1
    // gives 3 × 1 / 10 = 0.3. A run of length 0 takes 0.1, which avoids the division.
    const float cap_u = run_length > 0.0f ? rx * run.thickness / run_length : 0.1f;
    // Caps go into the left mesh, behind its strips, and so share that face's material and
    // lightmap piece. Their lightmap u is fixed to the end they close, 0 or 1, while v changes
    // with height.
    const auto cap = [&](Vec2 from, Vec2 to, Vec2 outward, float lightmap_u) {
        const Vec2 d = content::unit_or_zero(outward);
        const glm::vec3 normal(d.x, 0.0f, -d.y);
        const glm::vec3 h(0.0f, run.height, 0.0f);
        const glm::vec3 a = world_point(from, 0.0f);
        const glm::vec3 b = world_point(to, 0.0f);
        const std::array<glm::vec2, 4> uv =
            side ? std::array<glm::vec2, 4>{glm::vec2(side->min_u, side->max_v),
                                            glm::vec2(side->max_u, side->max_v),
                                            glm::vec2(side->max_u, side->min_v),
                                            glm::vec2(side->min_u, side->min_v)}
                 : std::array<glm::vec2, 4>{glm::vec2(0.0f, ry), glm::vec2(cap_u, ry),
                                            glm::vec2(cap_u, 0.0f), glm::vec2(0.0f, 0.0f)};
        // NOTE: from right to left at the start (and left to right at the end) runs
        // clockwise seen from outside.
        add_lit_quad_facing(meshes.left,
                            {LitVertex{uv[0], a, {lightmap_u, 1.0f}},
                             LitVertex{uv[1], b, {lightmap_u, 1.0f}},
                             LitVertex{uv[2], b + h, {lightmap_u, 0.0f}},
                             LitVertex{uv[3], a + h, {lightmap_u, 0.0f}}},
                            normal);
    };
    cap(r[0], l[0], p[0] - p[1], 0.0f);
    cap(l[n - 1], r[n - 1], p[n - 1] - p[n - 2], 1.0f);
    return meshes;
}

// Makes a closed slab: underside at ceiling.height, top ceiling_thickness above it, and one side
// per outline edge. The outline must run counter-clockwise as seen from above, since the winding
// and the side normals rest on it, and the fans from its first corner suit convex shapes. An empty
// outline gives an empty mesh.
LitMesh ceiling_slab(const content::scenery::Ceiling& ceiling, std::optional<TileRect> tile) {
    const std::vector<Vec2>& outline = ceiling.outline;
    // The cap pieces: the whole outline, or its parts in the world's 2 m cells.
    struct CapPiece {
        std::vector<Vec2> points;
        std::vector<glm::vec2> uvs;
    };
    std::vector<CapPiece> pieces;
    if (!tile) {
        CapPiece whole{outline, {}};
        for (const Vec2 q : outline) {
            whole.uvs.emplace_back(q.x / 4.0f, -q.y / 4.0f);
        }
        pieces.push_back(std::move(whole));
    } else if (!outline.empty()) {
        Vec2 low = outline.front();
        Vec2 high = outline.front();
        for (const Vec2 q : outline) {
            low = {std::min(low.x, q.x), std::min(low.y, q.y)};
            high = {std::max(high.x, q.x), std::max(high.y, q.y)};
        }
        // Floor and ceil widen the bounds to whole cells, also below zero. With 2 m cells an
        // outline from x = 19.5 to 24.5 covers columns 9 to 12, and y = −0.5 falls in row −1.
        const auto first_column = static_cast<long long>(std::floor(low.x / ground_cell_size));
        const auto end_column = static_cast<long long>(std::ceil(high.x / ground_cell_size));
        const auto first_row = static_cast<long long>(std::floor(low.y / ground_cell_size));
        const auto end_row = static_cast<long long>(std::ceil(high.y / ground_cell_size));
        for (long long j = first_row; j < end_row; ++j) {
            for (long long i = first_column; i < end_column; ++i) {
                const float x0 = static_cast<float>(i) * ground_cell_size;
                const float y0 = static_cast<float>(j) * ground_cell_size;
                CapPiece part{clip_polygon_to_cell(outline, x0, y0), {}};
                if (part.points.size() < 3) {
                    continue;
                }
                for (const Vec2 q : part.points) {
                    // The tile starts anew in each cell: between x = 18 and 20, x = 19.5 lies at
                    // 0.75 of the tile's width. The divisor 2 is the cell size and has to agree
                    // with ground_cell_size.
                    part.uvs.emplace_back(
                        tile->min_u + (q.x - x0) / 2.0f * (tile->max_u - tile->min_u),
                        tile->max_v + (q.y - y0) / 2.0f * (tile->min_v - tile->max_v));
                }
                pieces.push_back(std::move(part));
            }
        }
    }
    LitMesh lit;
    const float bottom = ceiling.height;
    const float top = ceiling.height + ceiling_thickness;
    // Each call adds its own vertices, since underside and top need opposite normals at the same
    // outline points.
    const auto fan = [&](const CapPiece& piece, float height, glm::vec3 normal, bool downward) {
        std::vector<std::uint32_t> at;
        for (std::size_t k = 0; k < piece.points.size(); ++k) {
            at.push_back(add_lit_vertex(
                lit, LitVertex{piece.uvs[k], world_point(piece.points[k], height), {0.0f, 0.0f}},
                normal));
        }
        for (std::size_t k = 1; k + 1 < at.size(); ++k) {
            if (downward) {
                lit.indices.insert(lit.indices.end(), {at[0], at[k + 1], at[k]});
            } else {
                lit.indices.insert(lit.indices.end(), {at[0], at[k], at[k + 1]});
            }
        }
    };
    for (const CapPiece& piece : pieces) {
        fan(piece, bottom, -up, true);
    }
    for (const CapPiece& piece : pieces) {
        fan(piece, top, up, false);
    }
    // The sides come from the outline itself, not from the cut pieces, so no faces stand between
    // cells inside the slab. The modulo joins the last corner to the first.
    const std::size_t n = outline.size();
    for (std::size_t k = 0; k < n; ++k) {
        const Vec2 a = outline[k];
        const Vec2 b = outline[(k + 1) % n];
        const float length = std::hypot(b.x - a.x, b.y - a.y);
        // For a counter-clockwise outline this points outward: the edge from (0, 0) to (6, 0) gets
        // (0, 0, 1), south. An edge of zero or non-finite length gets a zero normal instead of a
        // bad quotient.
        const glm::vec3 normal = length > 0.0f && std::isfinite(length)
                                     ? glm::vec3((b.y - a.y) / length, 0.0f, (b.x - a.x) / length)
                                     : glm::vec3(0.0f);
        // With a tile each side shows it once, stretched to the edge's length. Without one, u and
        // v both go by 4 m per repeat, and 0.1 is the 0.4 m thickness at that scale.
        const std::array<glm::vec2, 4> uv =
            tile ? std::array<glm::vec2, 4>{glm::vec2(tile->min_u, tile->max_v),
                                            glm::vec2(tile->max_u, tile->max_v),
                                            glm::vec2(tile->max_u, tile->min_v),
                                            glm::vec2(tile->min_u, tile->min_v)}
                 : std::array<glm::vec2, 4>{glm::vec2(0.0f, 0.1f), glm::vec2(length / 4.0f, 0.1f),
                                            glm::vec2(length / 4.0f, 0.0f), glm::vec2(0.0f, 0.0f)};
        add_lit_quad(lit,
                     {LitVertex{uv[0], world_point(a, bottom), {}},
                      LitVertex{uv[1], world_point(b, bottom), {}},
                      LitVertex{uv[2], world_point(b, top), {}},
                      LitVertex{uv[3], world_point(a, top), {}}},
                     normal);
    }
    return lit;
}

// Each mesh is moved out once and is spent afterwards. The lightmap index is 0 because a scenery
// has at most one edge wall.
void spawn_edge_wall(const CheckedScenery& scenery, PieceContext& context, Commands& cmds) {
    if (!scenery.edge_wall) {
        return;
    }
    const content::scenery::Wall& wall = *scenery.edge_wall;
    EdgeWallMeshes meshes = edge_wall_meshes(wall, scenery.openings);
    spawn_lit_piece(context, cmds, "edge wall, inside",
                    add_mesh(context, finished(std::move(meshes.inside))),
                    surface_material(context, wall.surface, SurfaceFace::Side),
                    LightmapPiece{LightmapPieceKind::WallInner, 0});
    spawn_lit_piece(context, cmds, "edge wall, outside",
                    add_mesh(context, finished(std::move(meshes.outside))),
                    surface_material(context, wall.surface, SurfaceFace::Side),
                    LightmapPiece{LightmapPieceKind::WallOuter, 0});
    spawn_lit_piece(context, cmds, "edge wall top",
                    add_mesh(context, finished(std::move(meshes.top))),
                    surface_material(context, wall.surface, SurfaceFace::Top),
                    LightmapPiece{LightmapPieceKind::WallTop, 0});
}

// The run's place in scenery.walls is both the number in the names and the lightmap index, so
// reordering the list changes both. A run with fewer than two points still spawns its three
// pieces.
void spawn_wall_runs(const CheckedScenery& scenery, PieceContext& context, Commands& cmds) {
    for (std::size_t n = 0; n < scenery.walls.size(); ++n) {
        const content::scenery::WallRun& run = scenery.walls[n];
        WallRunMeshes meshes =
            wall_run_meshes(run, plain_tile_of(context, run.surface.side_texture),
                            plain_tile_of(context, run.surface.top_texture));
        const auto index = static_cast<std::uint32_t>(n);
        spawn_lit_piece(context, cmds, fmt::format("wall run {}, left", n),
                        add_mesh(context, finished(std::move(meshes.left))),
                        surface_material(context, run.surface, SurfaceFace::Side),
                        LightmapPiece{LightmapPieceKind::RunLeft, index});
        spawn_lit_piece(context, cmds, fmt::format("wall run {}, right", n),
                        add_mesh(context, finished(std::move(meshes.right))),
                        surface_material(context, run.surface, SurfaceFace::Side),
                        LightmapPiece{LightmapPieceKind::RunRight, index});
        spawn_lit_piece(context, cmds, fmt::format("wall run {}, top", n),
                        add_mesh(context, finished(std::move(meshes.top))),
                        surface_material(context, run.surface, SurfaceFace::Top),
                        LightmapPiece{LightmapPieceKind::RunTop, index});
    }
}

// Unlike the wall pieces, a ceiling is spawned directly, with a material of its own and no
// LightmapPiece; BlocksCamera, Roof and the purpose mark are therefore added here.
void spawn_ceilings(const CheckedScenery& scenery, PieceContext& context, Commands& cmds) {
    for (std::size_t n = 0; n < scenery.ceilings.size(); ++n) {
        const content::scenery::Ceiling& ceiling = scenery.ceilings[n];
        render::StandardMaterial material;
        material.base_color = glm::vec4(1.0f);
        if (ceiling.texture) {
            if (const wc3::ManifestFile* file = find_texture(context, *ceiling.texture)) {
                material.base_color_texture = load_image(context, file->path);
            }
        }
        material.perceptual_roughness = 0.95f;
        material.reflectance = 0.1f;
        material.metallic = 0.0f;
        const render::Handle<render::Mesh> mesh = add_mesh(
            context, finished(ceiling_slab(ceiling, plain_tile_of(context, ceiling.texture))));
        const Entity entity =
            cmds.spawn(Name{fmt::format("ceiling {}", n)}, render::Mesh3d{mesh},
                       render::MeshMaterial3d{add_material(context, std::move(material))},
                       BlocksCamera{}, Roof{})
                .id();
        mark_piece(context.purpose, entity, cmds);
    }
}

// Spawns gates, then ready buttons, then props, an order the tests check by entity index. Gates
// and buttons pass false where props pass true, and the tests find Wc3Animation::repeat set
// accordingly. Of the three, props are given BlocksCamera.
void spawn_placed_models(const CheckedScenery& scenery, PieceContext& context, Commands& cmds) {
    const glm::vec4 team = team_color_of(scenery);
    for (const content::scenery::CheckedGate& gate : scenery.gates) {
        const Entity model = spawn_placement(cmds, gate.model, team, false, context.purpose);
        cmds.entity(model).insert(GateModel{.open_sequence = gate.open_sequence, .opened = false});
    }
    for (const content::scenery::CheckedReadyButton& button : scenery.ready_buttons) {
        const Entity model = spawn_placement(cmds, button.model, team, false, context.purpose);
        // The team is capped before the cast to eight bits: 300 becomes 255, where a bare cast
        // would wrap it to 44.
        cmds.entity(model).insert(ReadyButton{
            .press_sequence = button.press_sequence,
            .point = button.point,
            .elevation = button.model.elevation,
            .team = static_cast<std::uint8_t>(std::min<std::size_t>(button.team, 255))});
    }
    for (const content::scenery::Placement& placed : scenery.props) {
        const Entity model = spawn_placement(cmds, placed, team, true, context.purpose);
        cmds.entity(model).insert(BlocksCamera{});
        spawn_town_npc(cmds, model, placed, context.purpose);
    }
}

}  // namespace vornhall::play::scenery
