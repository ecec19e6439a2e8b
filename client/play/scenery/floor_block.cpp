/*
 * Turns a floor's shape into an outline in the arena plane and raises it between a bottom and a
 * top height. build_floor_block takes the outline from floor_outline and gets heights from
 * floor_top_at, so flat floors and ramps share one path. Facets collect in two separate lists, and
 * one point inside the block goes with each of them as the reference for facing outward.
 */
#include "client/play/scenery/floor_block.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <variant>

#include <glm/common.hpp>

#include "client/play/shared/cell_clip.hpp"

namespace vornhall::play::scenery {

namespace {

// Arena y runs along world -z and the height becomes world y: {3, 5} at height 2 gives (3, 2, -5).
[[nodiscard]] glm::vec3 world_point(content::Vec2 p, float height) noexcept {
    return {p.x, height, -p.y};
}

[[nodiscard]] content::Vec2 lerp(content::Vec2 a, content::Vec2 b, float t) noexcept {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

[[nodiscard]] float lerp(float a, float b, float t) noexcept { return a + (b - a) * t; }

}  // namespace

std::vector<content::Vec2> floor_outline(const content::ConvexShape& shape) {
    if (const auto* circle = std::get_if<content::convex::Circle>(&shape)) {
        std::vector<content::Vec2> points;
        points.reserve(floor_circle_points);
        for (int k = 0; k < floor_circle_points; ++k) {
            // The 15 degree step and the 24 points belong together: the last point lies at 345
            // degrees, one step short of the first, so none repeats.
            const float angle = static_cast<float>(k) * 15.0f * std::numbers::pi_v<float> / 180.0f;
            points.push_back({circle->center.x + circle->radius * std::cos(angle),
                              circle->center.y + circle->radius * std::sin(angle)});
        }
        return points;
    }
    return std::get<content::convex::Polygon>(shape).points;
}

float floor_top_at(const content::CheckedFloor& floor, content::Vec2 p) noexcept {
    if (const auto* flat = std::get_if<content::height::Flat>(&floor.height)) {
        return flat->height;
    }
    const auto& ramp = std::get<content::height::Ramp>(floor.height);
    const content::Vec2 run = ramp.to - ramp.from;
    const content::Vec2 along = p - ramp.from;
    // Projects `p` onto the ramp's run as a fraction of its length. From (0, 0) to (10, 0) rising
    // from 1 to 3, the point (5, 7) gives t = 0.5 and height 2, while (-2, 0) is clamped to t = 0
    // and height 1.
    const float t = std::clamp(
        (along.x * run.x + along.y * run.y) / (run.x * run.x + run.y * run.y), 0.0f, 1.0f);
    return ramp.low + (ramp.high - ramp.low) * t;
}

FloorBlock build_floor_block(const content::CheckedFloor& floor, const FloorTiling& tiling) {
    const std::vector<content::Vec2> points = floor_outline(floor.shape);
    const auto top = [&](content::Vec2 p) { return floor_top_at(floor, p); };
    // `underside` is a thickness below the top, so a slab's bottom follows a ramp's slope; without
    // it the block reaches down to height 0.
    const auto bottom = [&](content::Vec2 p) {
        return floor.underside ? floor_top_at(floor, p) - *floor.underside : 0.0f;
    };
    content::Vec2 centroid;
    for (const content::Vec2 p : points) {
        centroid = centroid + p;
    }
    // An empty outline divides by 1 instead of 0.
    const float count = static_cast<float>(std::max<std::size_t>(points.size(), 1));
    centroid = {centroid.x / count, centroid.y / count};
    const glm::vec3 inside = world_point(centroid, (top(centroid) + bottom(centroid)) / 2.0f);

    FacetMesh top_facets;
    add_polygon_surface(top_facets, points, top, tiling.top, inside);

    FacetMesh side_facets;
    const std::size_t n = points.size();
    for (std::size_t k = 0; k < n; ++k) {
        const content::Vec2 a = points[k];
        const content::Vec2 b = points[(k + 1) % n];
        if (!tiling.sides) {
            add_planar_facet(side_facets,
                             {world_point(a, top(a)), world_point(a, bottom(a)),
                              world_point(b, bottom(b))},
                             inside);
            add_planar_facet(side_facets,
                             {world_point(a, top(a)), world_point(b, bottom(b)),
                              world_point(b, top(b))},
                             inside);
            continue;
        }
        const TileRect& tile = *tiling.sides;
        const content::Vec2 edge = b - a;
        const float length = std::sqrt(edge.x * edge.x + edge.y * edge.y);
        // With 2 m cells a 5 m edge becomes 3 segments of about 1.67 m, each showing the whole
        // tile slightly squeezed. The lower bound of 1 keeps a face on very short edges.
        const std::uint32_t segments =
            saturating_u32(std::max(1.0f, std::ceil(length / ground_cell_size)));
        for (std::uint32_t s = 0; s < segments; ++s) {
            const content::Vec2 o =
                lerp(a, b, static_cast<float>(s) / static_cast<float>(segments));
            const content::Vec2 p =
                lerp(a, b, static_cast<float>(s + 1) / static_cast<float>(segments));
            // The taller end sets the row count for both ends, so no row is higher than a cell and
            // the rows still meet across the segment.
            const float face = std::max(top(o) - bottom(o), top(p) - bottom(p));
            const std::uint32_t rows =
                saturating_u32(std::max(1.0f, std::ceil(face / ground_cell_size)));
            for (std::uint32_t r = 0; r < rows; ++r) {
                const float t0 = static_cast<float>(r) / static_cast<float>(rows);
                const float t1 = static_cast<float>(r + 1) / static_cast<float>(rows);
                // Each end divides its own height, so rows narrow towards a ramp's low end; one
                // row's t1 is the next row's t0, which leaves no gap.
                const glm::vec3 o_low = world_point(o, lerp(bottom(o), top(o), t0));
                const glm::vec3 o_high = world_point(o, lerp(bottom(o), top(o), t1));
                const glm::vec3 p_low = world_point(p, lerp(bottom(p), top(p), t0));
                const glm::vec3 p_high = world_point(p, lerp(bottom(p), top(p), t1));
                const glm::vec2 uv_o_low(tile.min_u, tile.max_v);
                const glm::vec2 uv_p_low(tile.max_u, tile.max_v);
                const glm::vec2 uv_p_high(tile.max_u, tile.min_v);
                const glm::vec2 uv_o_high(tile.min_u, tile.min_v);
                add_facet(side_facets, {o_low, p_low, p_high}, {uv_o_low, uv_p_low, uv_p_high},
                          inside);
                add_facet(side_facets, {o_low, p_high, o_high}, {uv_o_low, uv_p_high, uv_o_high},
                          inside);
            }
        }
    }
    // Only a slab has a face below; it joins the side mesh and takes the sides' tile.
    if (floor.underside) {
        add_polygon_surface(side_facets, points, bottom, tiling.sides, inside);
    }
    FloorBlock block;
    block.top = finish_facets(std::move(top_facets));
    block.sides = finish_facets(std::move(side_facets));
    return block;
}

}  // namespace vornhall::play::scenery
