/*
 * Answers where a unit can be and stand by scanning the checked shapes with the signed
 * `shape_distance`, which is negative inside a shape and positive outside. `check_placement`
 * builds on the other queries: walkability first, then the solid floor under the point, whose
 * height decides which obstacles and neighbouring floors are in the way. The queries only read the
 * geometry and keep nothing between calls, so they may be asked in any order.
 */
#include "content/zizor/geometry.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

namespace vornhall::content {

namespace {

// Metres from the water's edge, inclusive; a point in the water has a negative distance and so
// counts too.
constexpr float fishing_reach = 3.0f;

/// The ramp's position parameter of p, not clamped.
float ramp_parameter(const height::Ramp& ramp, Vec2 p) noexcept {
    // Projects p onto the line from `from` to `to`: with from (0, 0), to (4, 0) and p (1, 3) it
    // gives 4 / 16 = 0.25. The division relies on from != to.
    const Vec2 d = ramp.to - ramp.from;
    return dot(p - ramp.from, d) / dot(d, d);
}

bool is_slab(const CheckedFloor& floor) noexcept { return floor.underside.has_value(); }

// Both height limits are open: with feet at 0 an obstacle whose bottom is 2.5 is walked under, and
// one whose top equals the feet's height is stood on, not hit.
bool blocks(const CheckedObstacle& o, Vec2 p, float height) noexcept {
    return o.bottom < height + head_room && (!o.top || *o.top > height) &&
           shape_distance(o.shape, p) < standing_clearance;
}

}  // namespace

bool is_walkable(const ZizorGeometry& geometry, Vec2 p, float tolerance) noexcept {
    // A negative tolerance asks for p to be that deep inside one single shape; the area and the
    // rooms are not merged, so a point on the seam between two of them fails.
    if (shape_distance(geometry.area, p) <= tolerance) {
        return true;
    }
    return std::any_of(geometry.rooms.begin(), geometry.rooms.end(), [&](const CheckedRoom& room) {
        return shape_distance(room.shape, p) <= tolerance;
    });
}

float floor_height_at(const CheckedFloor& floor, Vec2 p) noexcept {
    if (const auto* flat = std::get_if<height::Flat>(&floor.height)) {
        return flat->height;
    }
    const auto& ramp = std::get<height::Ramp>(floor.height);
    // The floor's shape may reach past the ramp's ends, where the height stays at `low` or `high`.
    const float t = std::clamp(ramp_parameter(ramp, p), 0.0f, 1.0f);
    return ramp.low + t * (ramp.high - ramp.low);
}

const CheckedFloor* floor_at(const ZizorGeometry& geometry, Vec2 p) noexcept {
    const CheckedFloor* best = nullptr;
    float best_height = 0.0f;
    for (const CheckedFloor& floor : geometry.floors) {
        if (is_slab(floor) || shape_distance(floor.shape, p) > 0.0f) {
            continue;
        }
        const float h = floor_height_at(floor, p);
        if (best == nullptr || h >= best_height) {
            best = &floor;
            best_height = h;
        }
    }
    return best;
}

Vec2 floor_slope_at(const ZizorGeometry& geometry, Vec2 p, float h) noexcept {
    const CheckedFloor* kept = nullptr;
    float kept_height = 0.0f;
    for (const CheckedFloor& floor : geometry.floors) {
        if (shape_distance(floor.shape, p) > 0.0f) {
            continue;
        }
        const float height = floor_height_at(floor, p);
        // Written as a negated <= so that a not-a-number height or h skips the floor instead of
        // matching it.
        if (!(std::fabs(height - h) <= floor_join_tolerance)) {
            continue;
        }
        if (kept == nullptr || height >= kept_height) {
            kept = &floor;
            kept_height = height;
        }
    }
    if (kept == nullptr) {
        return {};
    }
    const auto* ramp = std::get_if<height::Ramp>(&kept->height);
    if (ramp == nullptr) {
        return {};
    }
    // The unclamped parameter is needed here: past either end the height no longer changes, so the
    // slope must be zero there.
    const float t = ramp_parameter(*ramp, p);
    if (!(t >= 0.0f && t <= 1.0f)) {
        return {};
    }
    const Vec2 d = ramp->to - ramp->from;
    const float dd = dot(d, d);
    const float rise = ramp->high - ramp->low;
    // The gradient of low + t * rise. A ramp from (0, 0) to (4, 0) rising 2 m gives 4 * 2 / 16 =
    // 0.5 along x.
    return {d.x * rise / dd, d.y * rise / dd};
}

std::optional<std::size_t> fishing_water_at(const ZizorGeometry& geometry, Vec2 p) noexcept {
    for (std::size_t i = 0; i < geometry.fishing.size(); ++i) {
        if (shape_distance(geometry.fishing[i], p) <= fishing_reach) {
            return i;
        }
    }
    return std::nullopt;
}

std::expected<void, std::string> check_placement(const ZizorGeometry& geometry, Vec2 p) {
    if (!is_walkable(geometry, p, -standing_clearance)) {
        return std::unexpected(
            fmt::format("{} is too close to the edge of the walkable area", fmt_point(p)));
    }
    // Without a solid floor under p the unit stands on the ground at 0.
    float height = 0.0f;
    if (const CheckedFloor* floor = floor_at(geometry, p)) {
        if (std::holds_alternative<height::Ramp>(floor->height)) {
            return std::unexpected(fmt::format("{} is on a ramp, {}", fmt_point(p), floor->name));
        }
        height = std::get<height::Flat>(floor->height).height;
        if (!(shape_distance(floor->shape, p) <= -standing_clearance)) {
            return std::unexpected(
                fmt::format("{} is too close to the edge of {}", fmt_point(p), floor->name));
        }
    }
    for (const auto* list : {&geometry.obstacles, &geometry.gates}) {
        for (const CheckedObstacle& o : *list) {
            if (blocks(o, p, height)) {
                return std::unexpected(fmt::format("{} overlaps {}", fmt_point(p), o.name));
            }
        }
    }
    for (const CheckedFloor& g : geometry.floors) {
        if (is_slab(g)) {
            continue;
        }
        // The floor under p differs from itself by 0 and passes. From the ground, a floor 0.3 m
        // high nearby is a step and passes, while one 0.5 m high closer than 0.6 m is refused.
        if (std::fabs(floor_height_at(g, p) - height) > floor_join_tolerance &&
            shape_distance(g.shape, p) < standing_clearance) {
            return std::unexpected(fmt::format("{} overlaps {}", fmt_point(p), g.name));
        }
    }
    return {};
}

}  // namespace vornhall::content
