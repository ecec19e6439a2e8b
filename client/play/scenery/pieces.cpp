/*
 * Turns the checked tubes, decals, ledges, railings and pools of a scenery into meshes and spawns
 * them as entities. The mesh builders work in plan coordinates and go through `world_point` to
 * reach world space; apart from the pool's, they give their facets a reference point to face away
 * from, so the order of the corners does not decide the facing. The spawners then add mesh and
 * material through the `PieceContext`, which keeps the handles, and mark the entity. Pools alone
 * change afterwards: `animate_water` swaps the texture of their stored material as time passes.
 */
#include "client/play/scenery/pieces.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <glm/geometric.hpp>

#include "engine/core/log.hpp"

#include "client/play/scenery/obstacles.hpp"
#include "content/scenery/queries.hpp"

namespace vornhall::play::scenery {

using namespace vornhall::ecs;
using content::Vec2;

namespace {

constexpr float two_pi = 6.2831855f;
/// A tube's lower half: angle steps 12 to 23 of 24.
constexpr std::uint32_t first_step = 12;
constexpr std::uint32_t end_step = 24;
constexpr float rail_half = 0.03f;
constexpr float post_half = 0.035f;
constexpr float cap_rise = 0.16f;
constexpr float closed_ring_tolerance = 1e-4f;

// Plan y runs along world -z and height is world y: the plan point (2, 3) at height 1 becomes (2,
// 1, -3). The minus keeps a counter-clockwise outline counter-clockwise when seen from above,
// which `pool_mesh` relies on for its winding.
[[nodiscard]] glm::vec3 world_point(Vec2 p, float height) noexcept { return {p.x, height, -p.y}; }

// Step 12 is pi, step 18 three halves of pi and step 24 the full turn, so over a tube's steps the
// sine goes from 0 to -1 and back to 0.
[[nodiscard]] float step_angle(std::uint32_t l) noexcept {
    return static_cast<float>(l) / static_cast<float>(end_step) * two_pi;
}

/// A tube's frame: its start, unit direction, right-hand perpendicular and length.
struct TubeFrame {
    Vec2 from;
    Vec2 d;
    Vec2 p;
    float length = 0.0f;
    float elevation = 0.0f;

    /// The point at axial distance `sigma`, angle `a`, distance `rho` from the axis.
    [[nodiscard]] glm::vec3 at(float sigma, float a, float rho) const noexcept {
        // Cosine goes across and sine goes up. With `rho` 2 and `elevation` 3, step 18 gives the
        // trough's lowest point at height 1, straight below the axis.
        const Vec2 flat = from + d * sigma + p * (rho * std::cos(a));
        return world_point(flat, elevation + rho * std::sin(a));
    }
    [[nodiscard]] glm::vec3 axis(float sigma) const noexcept {
        return world_point(from + d * sigma, elevation);
    }
};

[[nodiscard]] std::optional<TubeFrame> tube_frame(const content::scenery::Tube& tube) noexcept {
    const Vec2 along = tube.to - tube.from;
    const float length = std::sqrt(along.x * along.x + along.y * along.y);
    // Written as a negation so that a NaN length is refused along with zero; the second test
    // refuses infinity, which huge coordinates reach when squared. What passes can be divided by
    // below.
    if (!(length > 0.0f) || !std::isfinite(length)) {
        return std::nullopt;
    }
    const Vec2 d = along * (1.0f / length);
    return TubeFrame{tube.from, d, Vec2{d.y, -d.x}, length, tube.elevation};
}

/// Two triangles (0, 1, 2) and (0, 2, 3) of a quad, each facing away from `inside`.
void add_quad(FacetMesh& facets, const std::array<glm::vec3, 4>& q,
              const std::array<glm::vec2, 4>& uv, glm::vec3 inside) {
    add_facet(facets, {q[0], q[1], q[2]}, {uv[0], uv[1], uv[2]}, inside);
    add_facet(facets, {q[0], q[2], q[3]}, {uv[0], uv[2], uv[3]}, inside);
}

/// The whole tile rectangle over a quad: (min u, max v), (max u, max v), (max u, min v),
/// (min u, min v).
[[nodiscard]] std::array<glm::vec2, 4> whole_tile(const TileRect& tile) noexcept {
    return {glm::vec2(tile.min_u, tile.max_v), glm::vec2(tile.max_u, tile.max_v),
            glm::vec2(tile.max_u, tile.min_v), glm::vec2(tile.min_u, tile.min_v)};
}

/// A box round the horizontal segment `p` → `q`: half thickness `a` from height `low` to
/// `high`; a zero-length segment gives a square post centred on `p`.
void add_bar(FacetMesh& facets, Vec2 p, Vec2 q, float a, float low, float high, bool bottom) {
    Vec2 along = q - p;
    const float length = std::sqrt(along.x * along.x + along.y * along.y);
    Vec2 start = p;
    Vec2 end = q;
    // `add_post` passes the same point twice. There is no direction to normalise then, so the x
    // axis stands in and the ends move out by `a` each way: a half thickness of 0.035 gives a 0.07
    // square.
    if (length > 0.0f) {
        along = along * (1.0f / length);
    } else {
        along = Vec2{1.0f, 0.0f};
        start = p - along * a;
        end = p + along * a;
    }
    const Vec2 s = Vec2{along.y, -along.x} * a;
    const std::array<Vec2, 4> corners{start + s, end + s, end - s, start - s};
    const glm::vec3 centre = world_point((p + q) * 0.5f, (low + high) * 0.5f);
    for (std::size_t i = 0; i < 4; ++i) {
        const Vec2 c0 = corners[i];
        const Vec2 c1 = corners[(i + 1) % 4];
        add_planar_facet(
            facets, {world_point(c0, low), world_point(c1, low), world_point(c1, high)}, centre);
        add_planar_facet(
            facets, {world_point(c0, low), world_point(c1, high), world_point(c0, high)}, centre);
    }
    const auto cap = [&](float h) {
        add_planar_facet(facets, {world_point(corners[0], h), world_point(corners[1], h),
                                  world_point(corners[2], h)},
                         centre);
        add_planar_facet(facets, {world_point(corners[0], h), world_point(corners[2], h),
                                  world_point(corners[3], h)},
                         centre);
    };
    cap(high);
    if (bottom) {
        cap(low);
    }
}

/// A post at `at` from `foot` to `top` with its four-sided pointed cap.
void add_post(FacetMesh& facets, Vec2 at, float foot, float top) {
    add_bar(facets, at, at, post_half, foot, top, false);
    const glm::vec3 apex = world_point(at, top + cap_rise);
    // A quarter of the way up the 0.16 cap, on its axis. It has to stay below the apex: from above
    // it the four sides would be turned inward.
    const glm::vec3 inside = world_point(at, top + 0.04f);
    const std::array<Vec2, 4> base{
        at + Vec2{post_half, post_half}, at + Vec2{-post_half, post_half},
        at + Vec2{-post_half, -post_half}, at + Vec2{post_half, -post_half}};
    for (std::size_t i = 0; i < 4; ++i) {
        add_planar_facet(
            facets, {world_point(base[i], top), world_point(base[(i + 1) % 4], top), apex}, inside);
    }
}

[[nodiscard]] float distance(Vec2 a, Vec2 b) noexcept {
    const Vec2 d = b - a;
    return std::sqrt(d.x * d.x + d.y * d.y);
}

[[nodiscard]] bool is_closed_ring(std::span<const Vec2> points) noexcept {
    // Four points are the least that can close: a triangle with its first point repeated. Three
    // points that go out and come back also end where they start, yet count as open.
    return points.size() >= 4 && distance(points.front(), points.back()) <= closed_ring_tolerance;
}

/// Adds the mesh and spawns the name, the mesh and the material, marked for the purpose.
Entity spawn_scenery_mesh(PieceContext& context, Commands& cmds, std::string name,
                          render::Mesh mesh, render::Handle<render::StandardMaterial> material) {
    // Unlike `spawn_lit_piece`, this adds no `BlocksCamera` and looks for no lightmap, so pieces
    // spawned here do not carry the marker that stops the orbit camera.
    const render::Handle<render::Mesh> handle = add_mesh(context, std::move(mesh));
    const Entity entity =
        cmds.spawn(Name{std::move(name)}, render::Mesh3d{handle}, render::MeshMaterial3d{material})
            .id();
    mark_piece(context.purpose, entity, cmds);
    return entity;
}

/// The plain surface of a tube, rim or decal: `texture` on its sides in `tint`.
[[nodiscard]] content::scenery::Surface piece_surface(const std::string& texture,
                                                      content::Color tint) {
    content::scenery::Surface surface;
    // Only the side texture is filled in, so the material has to be asked for with
    // `SurfaceFace::Side`.
    surface.side_texture = texture;
    surface.tint = tint;
    return surface;
}

void spawn_tubes(const content::scenery::CheckedScenery& scenery, PieceContext& context,
                 Commands& cmds);
void spawn_decals(const content::scenery::CheckedScenery& scenery, PieceContext& context,
                  Commands& cmds);
void spawn_ledges(const content::scenery::CheckedScenery& scenery, PieceContext& context,
                  Commands& cmds);
void spawn_railings(const content::scenery::CheckedScenery& scenery, PieceContext& context,
                    Commands& cmds);
void spawn_pools(const content::scenery::CheckedScenery& scenery, PieceContext& context,
                 Commands& cmds);

}  // namespace

// --- Meshes ---

std::optional<render::Mesh> tube_mesh(const content::scenery::Tube& tube,
                                      std::optional<TileRect> tile) {
    const std::optional<TubeFrame> frame = tube_frame(tube);
    if (!frame) {
        return std::nullopt;
    }
    const float r = tube.radius;
    // Sections are about 2 m long and together fill the length: 7 m rounds 3.5 up to 4 sections of
    // 1.75 m, and 0.8 m rounds to none, which the minimum lifts to one.
    const std::uint32_t n =
        std::max<std::uint32_t>(1, saturating_u32(std::round(frame->length * 0.5f)));
    const float s = frame->length / static_cast<float>(n);
    FacetMesh facets;
    for (std::uint32_t k = 0; k < n; ++k) {
        const float s0 = static_cast<float>(k) * s;
        const float s1 = static_cast<float>(k + 1) * s;
        const glm::vec3 axis = frame->axis((s0 + s1) * 0.5f);
        for (std::uint32_t l = first_step; l < end_step; ++l) {
            const float a0 = step_angle(l);
            const float a1 = step_angle(l + 1);
            const std::array<glm::vec3, 4> q{frame->at(s0, a0, r), frame->at(s1, a0, r),
                                             frame->at(s1, a1, r), frame->at(s0, a1, r)};
            const glm::vec3 centre = (q[0] + q[1] + q[2] + q[3]) * 0.25f;
            std::array<glm::vec2, 4> uv{};
            // A tile is stretched whole over each quad, as it cannot repeat beyond its own
            // rectangle. Otherwise the texture repeats every 2 m, with v following the arc: at
            // radius 2 a step is 0.524 m long, so step 12 sits at v 3.14 and step 13 at 3.40.
            if (tile) {
                uv = whole_tile(*tile);
            } else {
                const float v0 = static_cast<float>(l) * r * two_pi / 24.0f * 0.5f;
                const float v1 = static_cast<float>(l + 1) * r * two_pi / 24.0f * 0.5f;
                uv = {glm::vec2(s0 * 0.5f, v0), glm::vec2(s1 * 0.5f, v0), glm::vec2(s1 * 0.5f, v1),
                      glm::vec2(s0 * 0.5f, v1)};
            }
            // The axis point mirrored through the quad's centre lies outside the tube, so facing
            // away from it turns the quad toward the axis. At the bottom, with the axis at height
            // 0 and the quad's centre at -1, the reference is at -2 and the quad faces up.
            add_quad(facets, q, uv, 2.0f * centre - axis);
        }
    }
    // NOTE: the `from` end is closed by a half disc seen from inside the tube.
    const glm::vec3 centre = frame->axis(0.0f);
    // One metre behind the start, so the half disc faces along `d` toward the mouth. The `to` end
    // gets no disc; the rim, when there is one, goes round it.
    const glm::vec3 behind = world_point(frame->from - frame->d, frame->elevation);
    const auto cap_uv = [&](glm::vec3 point) {
        const float dx = r > 0.0f ? (point.x - centre.x) / (2.0f * r) : 0.0f;
        const float dh = r > 0.0f ? (point.y - centre.y) / (2.0f * r) : 0.0f;
        if (!tile) {
            return glm::vec2(dx, dh);
        }
        // `dh` runs from -0.5 at the lowest point to 0 on the axis, so the half disc uses the tile
        // from `max_v` to the middle, not its whole height.
        return glm::vec2(tile->min_u + (dx + 0.5f) * (tile->max_u - tile->min_u),
                         tile->max_v + (dh + 0.5f) * (tile->min_v - tile->max_v));
    };
    for (std::uint32_t l = first_step; l < end_step; ++l) {
        const glm::vec3 p0 = frame->at(0.0f, step_angle(l), r);
        const glm::vec3 p1 = frame->at(0.0f, step_angle(l + 1), r);
        add_facet(facets, {centre, p0, p1}, {cap_uv(centre), cap_uv(p0), cap_uv(p1)}, behind);
    }
    return finish_facets(std::move(facets));
}

std::optional<render::Mesh> rim_mesh(const content::scenery::Tube& tube,
                                     const content::scenery::Rim& rim,
                                     std::optional<TileRect> tile) {
    const std::optional<TubeFrame> frame = tube_frame(tube);
    if (!frame) {
        return std::nullopt;
    }
    const float r = tube.radius;
    const float outer = r + rim.width;
    const float mouth = frame->length;
    // The rim sits at the `to` end and reaches back along the outside: a tube 8 m long with a rim
    // depth of 0.5 has `mouth` 8 and `back` 7.5.
    const float back = mouth - rim.depth;
    FacetMesh facets;
    for (std::uint32_t l = first_step; l < end_step; ++l) {
        const float a0 = step_angle(l);
        const float a1 = step_angle(l + 1);
        const float v0 = static_cast<float>(l) * outer * two_pi / 24.0f * 0.5f;
        const float v1 = static_cast<float>(l + 1) * outer * two_pi / 24.0f * 0.5f;
        const std::array<glm::vec3, 4> face{frame->at(mouth, a0, r), frame->at(mouth, a0, outer),
                                            frame->at(mouth, a1, outer), frame->at(mouth, a1, r)};
        const std::array<glm::vec2, 4> face_uv =
            tile ? whole_tile(*tile)
                 : std::array<glm::vec2, 4>{glm::vec2(r * 0.5f, v0), glm::vec2(outer * 0.5f, v0),
                                            glm::vec2(outer * 0.5f, v1), glm::vec2(r * 0.5f, v1)};
        // Seen from a point on the axis 1 m inside the mouth, the ring faces outward along the
        // tube. The skin below takes the axis beside it as its reference and so faces away from
        // the tube.
        add_quad(facets, face, face_uv, frame->axis(mouth - 1.0f));
        const std::array<glm::vec3, 4> skin{frame->at(back, a0, outer), frame->at(mouth, a0, outer),
                                            frame->at(mouth, a1, outer),
                                            frame->at(back, a1, outer)};
        const std::array<glm::vec2, 4> skin_uv =
            tile
                ? whole_tile(*tile)
                : std::array<glm::vec2, 4>{glm::vec2(back * 0.5f, v0), glm::vec2(mouth * 0.5f, v0),
                                           glm::vec2(mouth * 0.5f, v1), glm::vec2(back * 0.5f, v1)};
        add_quad(facets, skin, skin_uv, frame->axis((back + mouth) * 0.5f));
    }
    return finish_facets(std::move(facets));
}

std::vector<Vec2> band_inset(std::span<const Vec2> outline, float band) {
    const std::size_t n = outline.size();
    std::vector<Vec2> inset;
    inset.reserve(n);
    const auto unit = [](Vec2 v) {
        const float length = std::sqrt(v.x * v.x + v.y * v.y);
        // Repeated points give an edge without direction. Returning zero avoids a division by zero
        // and leaves the other edge alone to set the offset.
        return length > 0.0f ? v * (1.0f / length) : Vec2{0.0f, 0.0f};
    };
    for (std::size_t i = 0; i < n; ++i) {
        const Vec2 previous = outline[(i + n - 1) % n];
        const Vec2 point = outline[i];
        const Vec2 next = outline[(i + 1) % n];
        const Vec2 e1 = unit(point - previous);
        const Vec2 e2 = unit(next - point);
        // The sum of both edges' left normals, which point inward on a counter-clockwise outline.
        // Divided by 1 plus the cosine of the turn, it moves both edges by `band`: at the corner
        // (4, 0) between edges along (1, 0) and (0, 1), with a band of 0.5, `w` is (-1, 1), `turn`
        // is 1 and the inner corner is (3.5, 0.5).
        const Vec2 w = Vec2{-e1.y, e1.x} + Vec2{-e2.y, e2.x};
        // The lower bound matters where the outline nearly doubles back and the divisor nears 0.
        // It limits a corner's shift to about 4.5 times `band`, since `w` is only about 0.45 long
        // at that point.
        const float turn = std::max(1.0f + e1.x * e2.x + e1.y * e2.y, 0.1f);
        inset.push_back(point + w * (band / turn));
    }
    return inset;
}

render::Mesh decal_mesh(const content::scenery::CheckedDecal& decal, std::optional<TileRect> tile) {
    const std::vector<Vec2> outline = obstacle_outline(decal.shape);
    const float h = decal.elevation + decal_lift;
    Vec2 mean{0.0f, 0.0f};
    for (const Vec2 p : outline) {
        mean = mean + p;
    }
    if (!outline.empty()) {
        mean = mean * (1.0f / static_cast<float>(outline.size()));
    }
    const glm::vec3 below = world_point(mean, h - 1.0f);
    FacetMesh facets;
    // Zero, a negative band and NaN come in here and give the filled shape; only a positive band
    // gives the strip along the outline.
    if (!(decal.band > 0.0f)) {
        add_polygon_cap(facets, outline, h, tile, below);
        return finish_facets(std::move(facets));
    }
    const std::vector<Vec2> inner = band_inset(outline, decal.band);
    const std::size_t n = outline.size();
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t j = (i + 1) % n;
        const std::array<Vec2, 4> strip{outline[i], outline[j], inner[j], inner[i]};
        add_polygon_cap(facets, strip, h, tile, below);
    }
    return finish_facets(std::move(facets));
}

LedgeMeshes ledge_meshes(const content::scenery::Ledge& ledge, std::optional<TileRect> top_tile,
                         std::optional<TileRect> side_tile) {
    const std::span<const Vec2> points = ledge.points;
    const content::scenery::SideOutlines sides =
        content::scenery::outline_points(points, ledge.width);
    const std::vector<Vec2>& a = sides.left;
    const std::vector<Vec2>& b = sides.right;
    const float top = ledge.top;
    const float bottom = ledge.bottom;
    const float mid = (top + bottom) * 0.5f;
    const float wall_v = (top - bottom) * 0.5f;
    const float across = ledge.width * 0.5f;
    FacetMesh top_facets;
    FacetMesh side_facets;
    float along = 0.0f;
    for (std::size_t k = 0; k + 1 < points.size() && k + 1 < a.size() && k + 1 < b.size(); ++k) {
        // Distance is carried on from segment to segment along the centreline so that the texture
        // does not restart at a bend: segments of 3 m and 4 m take u from 0 to 1.5 and from 1.5 to
        // 3.5. Both walls use the centreline's length.
        const float next = along + distance(points[k], points[k + 1]);
        // Halfway between the sides and halfway up, so one reference point turns the top up and
        // both walls outward. No underside is built.
        const glm::vec3 middle = world_point((points[k] + points[k + 1]) * 0.5f, mid);
        const float u0 = along * 0.5f;
        const float u1 = next * 0.5f;
        add_quad(top_facets,
                 {world_point(a[k], top), world_point(a[k + 1], top), world_point(b[k + 1], top),
                  world_point(b[k], top)},
                 top_tile ? whole_tile(*top_tile)
                          : std::array<glm::vec2, 4>{glm::vec2(u0, 0.0f), glm::vec2(u1, 0.0f),
                                                     glm::vec2(u1, across), glm::vec2(u0, across)},
                 middle);
        const std::array<glm::vec2, 4> wall_uv =
            side_tile ? whole_tile(*side_tile)
                      : std::array<glm::vec2, 4>{glm::vec2(u0, wall_v), glm::vec2(u1, wall_v),
                                                 glm::vec2(u1, 0.0f), glm::vec2(u0, 0.0f)};
        for (const std::vector<Vec2>* edge : {&a, &b}) {
            const Vec2 e0 = (*edge)[k];
            const Vec2 e1 = (*edge)[k + 1];
            add_quad(side_facets,
                     {world_point(e0, bottom), world_point(e1, bottom), world_point(e1, top),
                      world_point(e0, top)},
                     wall_uv, middle);
        }
        along = next;
    }
    // A closed ring's ends meet, so walls there would stand inside the ledge.
    if (points.size() >= 2 && !is_closed_ring(points)) {
        const std::array<glm::vec2, 4> end_uv =
            side_tile ? whole_tile(*side_tile)
                      : std::array<glm::vec2, 4>{glm::vec2(0.0f, wall_v), glm::vec2(across, wall_v),
                                                 glm::vec2(across, 0.0f), glm::vec2(0.0f, 0.0f)};
        const std::size_t last = points.size() - 1;
        // An end wall faces away from the neighbouring centreline point, which lies on the ledge's
        // side of it: the first wall looks back, the last one forward.
        for (const auto& [i, neighbour] : {std::pair{std::size_t{0}, std::size_t{1}},
                                          std::pair{last, last - 1}}) {
            add_quad(side_facets,
                     {world_point(a[i], bottom), world_point(b[i], bottom), world_point(b[i], top),
                      world_point(a[i], top)},
                     end_uv, world_point(points[neighbour], mid));
        }
    }
    return LedgeMeshes{finish_facets(std::move(top_facets)), finish_facets(std::move(side_facets))};
}

std::uint32_t post_intervals(float length, float spacing) noexcept {
    // Counts gaps, not posts, and the gaps stretch or shrink to fit: 5 m at a spacing of 2 rounds
    // 2.5 up to 3 gaps of 1.67 m. At least one gap remains, because `railing_mesh` divides by the
    // count.
    return std::max<std::uint32_t>(1, saturating_u32(std::round(length / spacing)));
}

namespace {

/// Each segment's post intervals, cut down in proportion when the railing would have more
/// than `max_railing_posts` posts (warned once, naming the railing).
std::vector<std::uint32_t> capped_post_intervals(const content::scenery::Railing& railing,
                                                 std::string_view name) {
    std::vector<std::uint32_t> intervals;
    // Starts at 1 for the post that opens the railing; a gap then brings the post at its end. The
    // 64-bit sum has room for very many 32-bit counts.
    std::uint64_t posts = 1;
    for (std::size_t k = 0; k + 1 < railing.points.size(); ++k) {
        intervals.push_back(
            post_intervals(distance(railing.points[k], railing.points[k + 1]), railing.spacing));
        posts += intervals.back();
    }
    if (posts <= max_railing_posts) {
        return intervals;
    }
    std::uint64_t capped = 1;
    for (std::uint32_t& m : intervals) {
        // The opening post is left out of the proportion. Were the cap 101, segments of 300 and
        // 100 gaps (401 posts) would get 300 * 100 / 400 = 75 and 25, which makes 101 posts. The
        // division rounds down while the minimum of 1 lifts, so the total can miss the cap on
        // either side and is counted afresh for the warning.
        m = static_cast<std::uint32_t>(
            std::max<std::uint64_t>(1, m * (max_railing_posts - 1) / (posts - 1)));
        capped += m;
    }
    log::warn("scenery", "{} would have {} posts at a spacing of {} m; it gets {}", name, posts,
              railing.spacing, capped);
    return intervals;
}

}  // namespace

render::Mesh railing_mesh(const content::scenery::Railing& railing, std::string_view name) {
    const float foot = railing.elevation;
    const float top = railing.elevation + railing.height;
    const std::vector<std::uint32_t> intervals = capped_post_intervals(railing, name);
    FacetMesh facets;
    for (std::size_t k = 0; k + 1 < railing.points.size(); ++k) {
        const Vec2 p = railing.points[k];
        const Vec2 q = railing.points[k + 1];
        add_bar(facets, p, q, rail_half, top - 2.0f * rail_half, top, true);
        add_bar(facets, p, q, rail_half, foot + 0.12f, foot + 0.18f, true);
        const std::uint32_t m = intervals[k];
        // NOTE: a joint's post belongs to the segment it ends, so only the first segment has
        // a post at its start.
        for (std::uint32_t i = k == 0 ? 0 : 1;; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(m);
            add_post(facets, p + (q - p) * t, foot, top);
            if (i >= m) {
                break;
            }
        }
    }
    return finish_facets(std::move(facets));
}

render::Mesh pool_mesh(const content::ConvexShape& shape, float surface) {
    const std::vector<Vec2> outline = obstacle_outline(shape);
    const std::size_t n = outline.size();
    Vec2 mean{0.0f, 0.0f};
    float twice_area = 0.0f;
    for (std::size_t i = 0; i < n; ++i) {
        mean = mean + outline[i];
        const Vec2 next = outline[(i + 1) % n];
        // The sign of the sum tells the direction: the unit square listed as (0, 0), (1, 0), (1,
        // 1), (0, 1) adds up to 2, and listed backwards to -2.
        twice_area += outline[i].x * next.y - next.x * outline[i].y;
    }
    if (n > 0) {
        mean = mean * (1.0f / static_cast<float>(n));
    }
    render::Mesh mesh;
    const auto add_vertex = [&](Vec2 p) {
        mesh.positions.push_back(world_point(p, surface));
        mesh.normals.push_back(glm::vec3(0.0f, 1.0f, 0.0f));
        // Taken from plan coordinates, not from the pool's own corner, so the texture repeats
        // every 4 m and lines up between pools.
        mesh.uv0.push_back(glm::vec2(p.x * 0.25f, p.y * 0.25f));
    };
    // Must go in first: the fan takes index 0 as its centre and 1 to `n` as the outline. The fan
    // covers the outline because a convex shape contains the mean of its corners.
    add_vertex(mean);
    for (const Vec2 p : outline) {
        add_vertex(p);
    }
    // NOTE: a counter-clockwise outline's fan faces up as listed; a clockwise one is turned.
    const bool is_clockwise = twice_area < 0.0f;
    std::vector<std::uint32_t> indices;
    indices.reserve(3 * n);
    for (std::size_t i = 1; i <= n; ++i) {
        const auto current = static_cast<std::uint32_t>(i);
        const auto next = static_cast<std::uint32_t>(i == n ? 1 : i + 1);
        if (is_clockwise) {
            indices.insert(indices.end(), {0u, next, current});
        } else {
            indices.insert(indices.end(), {0u, current, next});
        }
    }
    mesh.indices = std::move(indices);
    mesh.aabb = render::compute_aabb(mesh.positions);
    return mesh;
}

std::size_t water_frame(float elapsed, std::size_t count) noexcept {
    if (count == 0) {
        return 0;
    }
    const double ticks = std::floor(static_cast<double>(elapsed) * water_frame_rate);
    std::uint64_t k = 0;
    // The limit is the largest double below 2^64; converting 2^64 or more to 64 bits is undefined.
    // Zero, negative and NaN ticks match neither branch and give frame 0, and 17 ticks over 5
    // frames give frame 2.
    if (ticks >= 18446744073709549568.0) {
        k = std::numeric_limits<std::uint64_t>::max();
    } else if (ticks > 0.0) {
        k = static_cast<std::uint64_t>(ticks);
    }
    return static_cast<std::size_t>(k % count);
}

// --- Spawning ---

void spawn_scenery_pieces(const content::scenery::CheckedScenery& scenery, PieceContext& context,
                          Commands& cmds) {
    spawn_tubes(scenery, context, cmds);
    spawn_decals(scenery, context, cmds);
    spawn_ledges(scenery, context, cmds);
    spawn_railings(scenery, context, cmds);
    spawn_pools(scenery, context, cmds);
}

// --- Systems ---

void animate_water(Res<Time> time, Query<const Water&> waters, ResMut<render::RenderWorld> world) {
    const auto elapsed = static_cast<float>(time->elapsed_secs());
    for (const Water& water : waters) {
        // A pool whose frames were not found keeps its plain tint; going on would index an empty
        // list.
        if (water.frames.empty()) {
            continue;
        }
        const render::Handle<render::Image> wanted =
            water.frames[water_frame(elapsed, water.frames.size())];
        // Read first and write only when the picture turns, so that the material is not marked
        // changed on every run.
        const render::StandardMaterial* current = world.get().materials.get(water.material);
        if (current == nullptr || current->base_color_texture == wanted) {
            continue;
        }
        world->materials.get_mut(water.material)->base_color_texture = wanted;
    }
}

namespace {

void spawn_tubes(const content::scenery::CheckedScenery& scenery, PieceContext& context,
                 Commands& cmds) {
    const content::Color white{1.0f, 1.0f, 1.0f};
    for (std::size_t i = 0; i < scenery.tubes.size(); ++i) {
        const content::scenery::Tube& tube = scenery.tubes[i];
        std::optional<render::Mesh> trough = tube_mesh(tube, plain_tile_of(context, tube.texture));
        // NOTE: a tube whose ends coincide has no direction; it is left out with its rim.
        if (!trough) {
            continue;
        }
        spawn_scenery_mesh(context, cmds, fmt::format("tube {}", i), std::move(*trough),
                           surface_material(context, piece_surface(tube.texture, white),
                                            SurfaceFace::Side));
        if (!tube.rim) {
            continue;
        }
        std::optional<render::Mesh> rim =
            rim_mesh(tube, *tube.rim, plain_tile_of(context, tube.rim->texture));
        if (rim) {
            spawn_scenery_mesh(context, cmds, fmt::format("tube {} rim", i), std::move(*rim),
                               surface_material(context, piece_surface(tube.rim->texture, white),
                                                SurfaceFace::Side));
        }
    }
}

void spawn_decals(const content::scenery::CheckedScenery& scenery, PieceContext& context,
                  Commands& cmds) {
    for (std::size_t i = 0; i < scenery.decals.size(); ++i) {
        const content::scenery::CheckedDecal& decal = scenery.decals[i];
        spawn_scenery_mesh(context, cmds, fmt::format("decal {}", i),
                           decal_mesh(decal, plain_tile_of(context, decal.texture)),
                           surface_material(context, piece_surface(decal.texture, decal.tint),
                                            SurfaceFace::Side));
    }
}

void spawn_ledges(const content::scenery::CheckedScenery& scenery, PieceContext& context,
                  Commands& cmds) {
    for (std::size_t i = 0; i < scenery.ledges.size(); ++i) {
        const content::scenery::Ledge& ledge = scenery.ledges[i];
        LedgeMeshes meshes =
            ledge_meshes(ledge, plain_tile_of(context, ledge.surface.top_texture),
                         plain_tile_of(context, ledge.surface.side_texture));
        // Top and sides are separate entities because each has its own texture and so its own
        // material.
        spawn_scenery_mesh(context, cmds, fmt::format("ledge {} top", i), std::move(meshes.top),
                           surface_material(context, ledge.surface, SurfaceFace::Top));
        spawn_scenery_mesh(context, cmds, fmt::format("ledge {} sides", i),
                           std::move(meshes.sides),
                           surface_material(context, ledge.surface, SurfaceFace::Side));
    }
}

void spawn_railings(const content::scenery::CheckedScenery& scenery, PieceContext& context,
                    Commands& cmds) {
    for (std::size_t i = 0; i < scenery.railings.size(); ++i) {
        const content::scenery::Railing& railing = scenery.railings[i];
        // Built by hand, not with `surface_material`: a railing has no texture, and neither the
        // context's lightmap exposure nor its wet flag reaches it.
        render::StandardMaterial material;
        material.base_color = render::srgb_color(railing.color.r, railing.color.g, railing.color.b);
        material.perceptual_roughness = 0.55f;
        material.metallic = 0.5f;
        material.reflectance = 0.5f;
        material.lightmap_exposure = 1.0f;
        const std::string name = fmt::format("railing {}", i);
        spawn_scenery_mesh(context, cmds, name, railing_mesh(railing, name),
                           add_material(context, std::move(material)));
    }
}

void spawn_pools(const content::scenery::CheckedScenery& scenery, PieceContext& context,
                 Commands& cmds) {
    for (std::size_t i = 0; i < scenery.pools.size(); ++i) {
        const content::scenery::CheckedPool& pool = scenery.pools[i];
        Water water;
        // A path that the manifest does not list as a texture is skipped and the rest close up in
        // order, so the cycle gets shorter. With none left the pool shows its tint alone.
        for (const std::string& path : pool.frames) {
            if (const wc3::ManifestFile* file = find_texture(context, path)) {
                water.frames.push_back(load_image(context, file->path));
            }
        }
        render::StandardMaterial material;
        material.base_color =
            render::srgb_color(pool.tint.r, pool.tint.g, pool.tint.b, pool.opacity);
        if (!water.frames.empty()) {
            material.base_color_texture = water.frames.front();
        }
        material.alpha_mode.kind = render::AlphaModeKind::Blend;
        material.perceptual_roughness = 0.1f;
        material.metallic = 0.0f;
        material.reflectance = 0.6f;
        material.lightmap_exposure = 1.0f;
        water.material = add_material(context, std::move(material));
        const render::Handle<render::Mesh> mesh =
            add_mesh(context, pool_mesh(pool.basin.shape, pool.basin.surface));
        // Copied out first: `water` is moved in the same call below, and the order in which a
        // call's arguments are evaluated is not fixed. The pool is spawned here, not through
        // `spawn_scenery_mesh`, because it also carries the `Water` that `animate_water` looks
        // for.
        const render::Handle<render::StandardMaterial> shown = water.material;
        const Entity entity = cmds.spawn(Name{fmt::format("pool {}", i)}, render::Mesh3d{mesh},
                                         render::MeshMaterial3d{shown}, std::move(water))
                                  .id();
        mark_piece(context.purpose, entity, cmds);
    }
}

}  // namespace

}  // namespace vornhall::play::scenery
