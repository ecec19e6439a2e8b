/*
 * Computes the ground's height at a point afresh on each call: first the terrain, then the basins
 * that the pools cut into it. The terrain comes from one of three formulas, each 0 around the
 * centre and roughened by sine waves of position or direction, so the same ground and point give
 * the same height. Pools are applied last because their banks blend back into the finished
 * terrain.
 */
#include "content/zizor/outskirts.hpp"

#include <algorithm>
#include <cmath>

#include "engine/ron/enum.hpp"

namespace vornhall::content {

ron::Status read_value(ron::Reader& reader, CraterWalls& out) {
    return ron::read_unit_enum(reader, "CraterWalls", crater_walls_names, out);
}

namespace {

// Eases from 0 to 1 with no slope at either end, so joined pieces show no crease; t must already
// lie in 0..1.
float smooth(float t) noexcept { return t * t * (3.0f - 2.0f * t); }

float clamp01(float t) noexcept { return std::clamp(t, 0.0f, 1.0f); }

// NOTE: std::fmax/fmin keep the other value when one is not a number, as the height asks.
float hills_and_ridge(const PreparedGround& ground, const PreparedOutskirts& o, Vec2 p) noexcept {
    // The larger coordinate, not the radius, makes the contours squares that follow the painted
    // square. Five corners a side with 2 m cells give half = 4 * 2 / 2 = 4 m.
    const float v = std::fmax(std::fabs(p.x), std::fabs(p.y));
    const float half = static_cast<float>(ground.corners_per_side - 1) * ground.cell_size / 2.0f;
    const float w = v - half;
    if (w <= 0.0f) {
        return 0.0f;
    }
    const float s = o.hill_size;
    const float n = std::sin(p.x / s + 0.7f) * std::cos(p.y / (1.3f * s) - 1.1f) +
                    0.6f * std::sin((p.x + p.y) / (0.7f * s) + 2.3f) +
                    0.4f * std::cos((p.x - 0.5f * p.y) / (2.1f * s));
    // The waves sum to between -2 and 2, so k scales hills and ridge alike by 0.4 to 1.
    const float k = std::fmin(1.0f, std::fmax(0.4f, 0.7f + 0.15f * n));
    // The hills start at the square's edge, but the ridge is placed from the far end: extent 100
    // and width 20 make it climb from v = 80 to v = 100.
    return k * (o.hill_height * smooth(clamp01(w / o.hill_rise)) +
                o.ridge_height * smooth(clamp01((v - (o.extent - o.ridge_width)) / o.ridge_width)));
}

float crater_hills(const PreparedOutskirts& o, const PreparedCrater& c, Vec2 p) noexcept {
    const float rho = length(p);
    const float theta = std::atan2(p.y, p.x);
    const float s = o.hill_size;
    // The wave term lies in 0..1, so a floor of 50 m ends between 50 and 52 m. Whole multiples of
    // theta make the outline close without a step where atan2 jumps from pi to -pi.
    const float rf = c.floor * (1.0f + 0.04f * (0.5f + 0.3f * std::sin(3.0f * theta + 1.3f) +
                                                0.2f * std::sin(5.0f * theta + 0.4f)));
    if (rho <= rf) {
        return 0.0f;
    }
    // The rim is kept at least 2 m beyond the foot, which keeps the divisor of v away from zero.
    const float rr = std::fmax(c.rim * (1.0f + 0.08f * (std::sin(2.0f * theta + 2.6f) +
                                                        0.4f * std::sin(5.0f * theta + 1.1f))),
                               rf + 2.0f);
    const float m = 1.0f + 0.24f * std::sin(3.0f * theta + 0.4f) +
                    0.14f * std::sin(5.0f * theta + 2.1f) + 0.08f * std::sin(8.0f * theta + 4.0f);
    const float u = clamp01((rho - rr) / std::fmax(o.extent - rr, 1.0f));
    const float v = clamp01((rho - rf) / (rr - rf));
    const float a = std::fmin((rho - rf) / 2.0f, 1.0f);
    const float n = std::sin(p.x / (0.45f * s) + 0.7f) * std::cos(p.y / (0.4f * s) - 1.1f) +
                    0.4f * std::sin((p.x - p.y) / (0.25f * s) + 2.3f);
    const float h = c.height;
    // Climbs fast at the foot and levels at the rim: v = 0.5 already gives 0.75 of the height. The
    // variation m grows with v, and beyond the rim the wall sinks by up to 35 %.
    const float wall =
        h * (1.0f - (1.0f - v) * (1.0f - v)) * (1.0f + v * (m - 1.0f)) * (1.0f - 0.35f * smooth(u));
    // smooth(a) eases in the first 2 m, and the outer fmax stops the noise from digging below the
    // floor.
    return std::fmax(0.0f, smooth(a) * (wall + 0.06f * h * n * v * (1.0f - 0.5f * v)));
}

float crater_cliffs(const PreparedOutskirts& o, const PreparedCrater& c, Vec2 p) noexcept {
    const float rho = length(p);
    const float theta = std::atan2(p.y, p.x);
    const float s = o.hill_size;
    const float rf = c.floor * (1.0f + 0.08f * std::fmax(std::sin(4.0f * theta + 1.3f), -0.4f));
    if (rho <= rf) {
        return 0.0f;
    }
    const float rr =
        c.rim *
        (1.0f + 0.08f * (std::sin(3.0f * theta + 0.4f) + 0.5f * std::sin(7.0f * theta + 2.0f)));
    const float k = 1.0f + 0.22f * std::sin(5.0f * theta + 0.7f) +
                    0.12f * std::sin(11.0f * theta + 2.9f) + 0.06f * std::sin(23.0f * theta + 0.2f);
    const float u = clamp01((rho - rr) / std::fmax(o.extent - rr, 1.0f));
    // The rim has no minimum gap here, so the divisor is held at 1 or more; v then reaches 1
    // within a metre even if rr falls below rf.
    const float v = clamp01((rho - rf) / std::fmax(rr - rf, 1.0f));
    const float n = std::sin(p.x / (0.35f * s) + 0.7f) * std::cos(p.y / (0.3f * s) - 1.1f) +
                    0.5f * std::sin((p.x + p.y) / (0.17f * s) + 2.3f);
    const float h = c.height;
    // Steeper than the hills, about 0.78 of the height at v = 0.5, and with no easing at the foot.
    // The noise weight is 0 at the foot, peaks at v = 2/3 and is 0.5 at the rim.
    return std::fmax(0.0f, h * k * (1.0f - std::pow(1.0f - v, 2.2f)) * (1.0f - 0.45f * smooth(u)) +
                               0.06f * h * n * std::fmin(v, 1.0f - 0.5f * v));
}

float terrain_height(const PreparedGround& ground, Vec2 p) noexcept {
    if (!ground.outskirts) {
        return 0.0f;
    }
    const PreparedOutskirts& o = *ground.outskirts;
    if (!o.crater) {
        return hills_and_ridge(ground, o, p);
    }
    return o.crater->walls == CraterWalls::Hills ? crater_hills(o, *o.crater, p)
                                                 : crater_cliffs(o, *o.crater, p);
}

}  // namespace

float outskirts_height_at(const PreparedGround& ground, Vec2 p) noexcept {
    const float terrain = terrain_height(ground, p);
    float result = terrain;
    for (const PreparedPool& pool : ground.pools) {
        const float d = shape_distance(pool.shape, p);
        const float rim = pool.surface - 0.12f;
        // Each pool starts from the bare terrain, not from the running result, so the pools' order
        // does not matter and the lowest candidate wins.
        float candidate = terrain;
        if (d <= 0.0f) {
            // The bed reaches surface - depth 1.6 m in from the edge. With surface 0 and depth 1
            // it runs from -0.12 at the edge through -0.56 at 0.8 m to -1.
            const float b = std::fmin(d / -1.6f, 1.0f);
            candidate = rim - smooth(b) * (pool.depth - 0.12f);
        } else if (d < 1.0f) {
            candidate = rim + smooth(d) * (terrain - rim);
        }
        result = std::fmin(result, candidate);
    }
    return result;
}

}  // namespace vornhall::content
