/*
 * Turns a map as read into the geometry that play queries, testing each part and copying it over
 * only once it passes. `check_zizor_floors` runs the steps in a fixed order over one growing
 * `ZizorGeometry`, because later steps query what earlier ones stored: outlines and exits need the
 * area and rooms, and standing points need the floors, obstacles and gates as well. The first
 * broken rule ends the work with an `Invalid` error naming the part, and the half-built geometry
 * is dropped.
 */
#include "content/zizor/floors.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <fmt/format.h>

#include "content/zizor/stands.hpp"

namespace vornhall::content {

namespace {

constexpr float outline_tolerance = 0.001f;
// Rise over run, so 1 is a slope of 45 degrees.
constexpr float steepest_ramp = 1.0f;
constexpr float fastest_flush = 20.0f;
constexpr float degrees_to_radians = 0.017453292f;

using Check = std::expected<void, ContentError>;

std::unexpected<ContentError> invalid(std::string_view subject, std::string_view message) {
    return std::unexpected(make_invalid(subject, message));
}

// A map gives its extent either as a radius, which becomes a circle about the origin, or as an
// area shape; giving both is refused. This must run first, as later steps ask `is_walkable` about
// the result.
Check check_area(const ZizorMap& map, ZizorGeometry& out, const std::string& arena) {
    if (!map.area) {
        // Written as a negated comparison so that NaN, which fails every comparison, is refused
        // too. The other range tests here use the same form; turning one round to `<= 0` would let
        // NaN through.
        if (!(map.radius > 0.0f) || !std::isfinite(map.radius)) {
            return invalid(arena, fmt::format("radius {}", fmt_number(map.radius)));
        }
        out.area = make_circle({}, map.radius);
        return {};
    }
    // NOTE: -0.0 is written on purpose, so only the bit pattern of +0.0 counts as left out.
    if (map.radius != 0.0f || std::signbit(map.radius)) {
        return invalid(arena, "both a radius and an area");
    }
    auto area = check_shape(*map.area, fmt::format("{} area", arena));
    if (!area) {
        return std::unexpected(std::move(area.error()));
    }
    out.area = std::move(*area);
    return {};
}

Check check_rooms(const ZizorMap& map, ZizorGeometry& out) {
    for (const Room& room : map.rooms) {
        const std::string subject = fmt::format("room {}", room.name);
        auto shape = check_shape(room.shape, subject);
        if (!shape) {
            return std::unexpected(std::move(shape.error()));
        }
        if (room.exit) {
            if (auto exit = check_finite_point(*room.exit, subject); !exit) {
                return std::unexpected(std::move(exit.error()));
            }
        }
        out.rooms.push_back(CheckedRoom{room.name, std::move(*shape), room.exit});
    }
    // A second pass, because an exit may lead into a room listed later: all rooms have to be
    // stored before walkability can be asked of any exit.
    for (const CheckedRoom& room : out.rooms) {
        if (room.exit && !is_walkable(out, *room.exit, 0.0f)) {
            return invalid(
                fmt::format("room {}", room.name),
                fmt::format("exit {} is outside the walkable area", fmt_point(*room.exit)));
        }
    }
    return {};
}

// Judges a shape by the points `shape_outline` gives for it. They get a small tolerance, where
// exits and ready buttons are tested with 0. The geometry must already hold the area and the
// rooms.
Check check_outline_walkable(const ConvexShape& shape, const ZizorGeometry& geometry,
                             std::string_view subject) {
    for (const Vec2 point : shape_outline(shape)) {
        if (!is_walkable(geometry, point, outline_tolerance)) {
            return invalid(subject, "extends outside the walkable area");
        }
    }
    return {};
}

// The ends and heights are proved finite before any arithmetic on them, so the run and rise below
// are not made from NaN. A ramp climbing 2 m over 4 m has slope 0.5 and passes; 3 m over 2 m gives
// 1.5 and is refused.
Check check_ramp(const height::Ramp& ramp, const Floor& floor, const std::string& subject) {
    for (const Vec2 point : {ramp.from, ramp.to}) {
        if (auto finite = check_finite_point(point, subject); !finite) {
            return std::unexpected(std::move(finite.error()));
        }
    }
    if (!std::isfinite(ramp.low) || !std::isfinite(ramp.high) || !(ramp.high > ramp.low) ||
        !(ramp.low >= 0.0f)) {
        return invalid(subject, fmt::format("ramp from {} m to {} m: it must rise from 0 m or more",
                                            fmt_number(ramp.low), fmt_number(ramp.high)));
    }
    const float run = length(ramp.to - ramp.from);
    const float rise = ramp.high - ramp.low;
    // The run is tested first, so two equal ends are refused before the division by zero could
    // happen.
    if (!(run > 0.0f) || !(rise / run <= steepest_ramp)) {
        return invalid(subject,
                       fmt::format("ramp rises {} m over {} m: steeper than {} m a meter",
                                   fmt_number(rise), fmt_number(run), fmt_number(steepest_ramp)));
    }
    // Only `check_flat` tests a slab's thickness and the room beneath it, so a slab under a ramp
    // would go in untested.
    if (std::holds_alternative<underside::Slab>(floor.underside)) {
        return invalid(subject, "a ramp must be solid underneath");
    }
    return {};
}

// A flat floor must stand above 0. With a slab, the underside is height less thickness, so 3 m up
// and 0.5 m thick leaves 2.5 m to compare with `head_room`. A solid floor has no space beneath it
// and skips that test.
Check check_flat(const height::Flat& flat, const Floor& floor, const std::string& subject) {
    const float h = flat.height;
    if (!(h > 0.0f) || !std::isfinite(h)) {
        return invalid(subject, fmt::format("height {} m", fmt_number(h)));
    }
    if (const auto* slab = std::get_if<underside::Slab>(&floor.underside)) {
        const float t = slab->thickness;
        if (!(t > 0.0f) || !std::isfinite(t)) {
            return invalid(subject, fmt::format("slab {} m thick", fmt_number(t)));
        }
        if (!(h - t >= head_room)) {
            return invalid(subject,
                           fmt::format("its underside is {} m up, less than the {} m to walk under",
                                       fmt_number(h - t), fmt_number(head_room)));
        }
    }
    return {};
}

// Stores the floor only after its shape, outline, height and flush have all passed. How it sits
// against other floors is left to `check_floor_pair`, which needs them all stored.
Check check_floor(const Floor& floor, ZizorGeometry& out) {
    const std::string subject = fmt::format("floor {}", floor.name);
    auto shape = check_shape(floor.shape, subject);
    if (!shape) {
        return std::unexpected(std::move(shape.error()));
    }
    if (Check c = check_outline_walkable(*shape, out, subject); !c) {
        return c;
    }
    // Whatever is not a ramp is taken as flat; a third kind of height would make `std::get` throw
    // here.
    const Check height = std::holds_alternative<height::Ramp>(floor.height)
                             ? check_ramp(std::get<height::Ramp>(floor.height), floor, subject)
                             : check_flat(std::get<height::Flat>(floor.height), floor, subject);
    if (!height) {
        return height;
    }
    if (floor.flush) {
        if (auto finite = check_finite_point(*floor.flush, subject); !finite) {
            return std::unexpected(std::move(finite.error()));
        }
        // The flush is a velocity and its length the speed: (12, 16) runs at 20 m/s and just
        // passes. A zero vector is refused; still ground leaves the flush out.
        const float speed = length(*floor.flush);
        if (!(speed > 0.0f) || !(speed <= fastest_flush)) {
            return invalid(subject, fmt::format("flush at {} m/s: it must run, at {} m/s at most",
                                                fmt_number(speed), fmt_number(fastest_flush)));
        }
    }
    // The kind of underside is reduced to an optional thickness, where none means solid down to 0.
    // `underside_at` relies on that reading.
    std::optional<float> thickness;
    if (const auto* slab = std::get_if<underside::Slab>(&floor.underside)) {
        thickness = slab->thickness;
    }
    out.floors.push_back(
        CheckedFloor{floor.name, std::move(*shape), thickness, floor.height, floor.flush});
    return {};
}

struct Bounds {
    Vec2 lo;
    Vec2 hi;
};

// The smallest axis-aligned box around the shape. A polygon must have at least one point, since
// the box starts from `points[0]`.
Bounds bounds_of(const ConvexShape& shape) {
    if (const auto* circle = std::get_if<convex::Circle>(&shape)) {
        const Vec2 r{circle->radius, circle->radius};
        return {circle->center - r, circle->center + r};
    }
    const std::vector<Vec2>& points = std::get<convex::Polygon>(shape).points;
    Bounds b{points[0], points[0]};
    for (const Vec2 p : points) {
        b.lo = {std::min(b.lo.x, p.x), std::min(b.lo.y, p.y)};
        b.hi = {std::max(b.hi.x, p.x), std::max(b.hi.y, p.y)};
    }
    return b;
}

/// Sample spacing and count on one axis of the overlap, e = hi - lo.
std::pair<float, std::uint32_t> sampling(float e) {
    // The spacing is 0.25 m for extents from 0.25 m to 50 m, so 10 m gives 40 steps. Beyond that
    // it grows to hold the count near 200: 100 m is sampled every 0.5 m. An extent under 0.25 m is
    // crossed in one step, which samples both ends.
    float s = std::max(e / 200.0f, std::min(e, 0.25f));
    // An extent of 0 would otherwise give a spacing of 0 and a NaN count. With this least spacing
    // the count is 0, and the caller's inclusive loop still takes one sample.
    if (!(s > 0.001f)) {
        s = 0.001f;
    }
    const float n = std::ceil(e / s);
    // Converting a NaN or negative float to an unsigned integer is undefined, so both become 0
    // first.
    return {s, n > 0.0f ? static_cast<std::uint32_t>(n) : 0u};
}

float underside_at(const CheckedFloor& floor, float height) {
    return floor.underside ? height - *floor.underside : 0.0f;
}

// Walks a grid over the overlap of the two boxes and compares the floors' heights wherever a
// sample lies in both shapes. There they must either meet within `floor_join_tolerance` or leave
// `head_room` between the lower surface and the higher floor's underside. For example, a floor at
// 4 m with a 0.5 m slab over one at 1 m leaves 2.5 m. A solid higher floor has its underside at 0,
// so it can only pass by joining.
Check check_floor_pair(const CheckedFloor& a, const CheckedFloor& b) {
    const Bounds ba = bounds_of(a.shape);
    const Bounds bb = bounds_of(b.shape);
    const Vec2 lo{std::max(ba.lo.x, bb.lo.x), std::max(ba.lo.y, bb.lo.y)};
    const Vec2 hi{std::min(ba.hi.x, bb.hi.x), std::min(ba.hi.y, bb.hi.y)};
    // Boxes that merely touch go on, with an extent of 0 on that axis, so floors meeting along an
    // edge are compared there.
    if (hi.x < lo.x || hi.y < lo.y) {
        return {};
    }
    const auto [sx, nx] = sampling(hi.x - lo.x);
    const auto [sy, ny] = sampling(hi.y - lo.y);
    for (std::uint32_t iy = 0; iy <= ny; ++iy) {
        // The last step may overshoot: an extent of 0.3 m is sampled at 0, 0.25 and 0.5, and the
        // clamp brings the last back to 0.3, on the edge.
        const float y = std::min(lo.y + static_cast<float>(iy) * sy, hi.y);
        for (std::uint32_t ix = 0; ix <= nx; ++ix) {
            const Vec2 p{std::min(lo.x + static_cast<float>(ix) * sx, hi.x), y};
            // Points at distance 0 are kept, so a border shared by both shapes is compared too.
            if (shape_distance(a.shape, p) > 0.0f || shape_distance(b.shape, p) > 0.0f) {
                continue;
            }
            const float ha = floor_height_at(a, p);
            const float hb = floor_height_at(b, p);
            const bool a_higher = hb < ha;
            const CheckedFloor& higher = a_higher ? a : b;
            const float high = a_higher ? ha : hb;
            const float low = a_higher ? hb : ha;
            if (std::fabs(ha - hb) <= floor_join_tolerance ||
                underside_at(higher, high) - low >= head_room) {
                continue;
            }
            return invalid(
                fmt::format("floors {} and {}", a.name, b.name),
                fmt::format("at {} they are {} m and {} m up: they neither join (within {} m) nor "
                            "leave {} m between them",
                            fmt_point(p), fmt_number(ha), fmt_number(hb),
                            fmt_number(floor_join_tolerance), fmt_number(head_room)));
        }
    }
    return {};
}

// Pairs are compared only once every floor has passed by itself. Starting `j` at `i + 1` takes
// each pair once, so n floors cost n(n - 1)/2 grids.
Check check_floors(const ZizorMap& map, ZizorGeometry& out) {
    for (const Floor& floor : map.floors) {
        if (Check c = check_floor(floor, out); !c) {
            return c;
        }
    }
    for (std::size_t i = 0; i < out.floors.size(); ++i) {
        for (std::size_t j = i + 1; j < out.floors.size(); ++j) {
            if (Check c = check_floor_pair(out.floors[i], out.floors[j]); !c) {
                return c;
            }
        }
    }
    return {};
}

// Obstacles get no outline test, unlike floors and gates, so they may reach past the walkable
// area. A bottom of 0 is allowed, and a top, if given, must be finite and above the bottom.
Check check_obstacles(const ZizorMap& map, ZizorGeometry& out) {
    for (const Obstacle& obstacle : map.obstacles) {
        const std::string subject = fmt::format("obstacle {}", obstacle.name);
        const float bottom = obstacle.bottom;
        if (!(bottom == 0.0f || (bottom > 0.0f && std::isfinite(bottom)))) {
            return invalid(subject, fmt::format("bottom {} m", fmt_number(bottom)));
        }
        if (obstacle.top && (!std::isfinite(*obstacle.top) || !(*obstacle.top > bottom))) {
            return invalid(subject, fmt::format("top {} m, not above its bottom {} m",
                                                fmt_number(*obstacle.top), fmt_number(bottom)));
        }
        auto shape = check_shape(obstacle.shape, subject);
        if (!shape) {
            return std::unexpected(std::move(shape.error()));
        }
        out.obstacles.push_back(CheckedObstacle{obstacle.name, std::move(*shape), obstacle.top,
                                                bottom, obstacle.blocks_sight});
    }
    return {};
}

Check check_gates(const ZizorMap& map, ZizorGeometry& out) {
    for (const Gate& gate : map.gates) {
        const std::string subject = fmt::format("gate {}", gate.name);
        auto shape = check_shape(gate.shape, subject);
        if (!shape) {
            return std::unexpected(std::move(shape.error()));
        }
        if (Check c = check_outline_walkable(*shape, out, subject); !c) {
            return c;
        }
        // A gate is kept as an obstacle from 0 up with no top that blocks sight, but in its own
        // list, apart from the permanent obstacles.
        out.gates.push_back(
            CheckedObstacle{gate.name, std::move(*shape), std::nullopt, 0.0f, true});
    }
    return {};
}

// Shared by spawns and dummies. `check_placement` judges the point against the geometry built so
// far, so this may only run after the floors, obstacles and gates are in; its message becomes the
// error's text.
Check check_standing_point(Vec2 point, const ZizorGeometry& geometry, std::string_view subject) {
    if (auto finite = check_finite_point(point, subject); !finite) {
        return std::unexpected(std::move(finite.error()));
    }
    if (std::expected<void, std::string> placed = check_placement(geometry, point); !placed) {
        return invalid(subject, placed.error());
    }
    return {};
}

Check check_spawns(const ZizorMap& map, ZizorGeometry& out, const std::string& arena) {
    if (map.spawns.size() < 2) {
        return invalid(arena, fmt::format("{} spawn teams; need at least 2", map.spawns.size()));
    }
    for (std::size_t t = 0; t < map.spawns.size(); ++t) {
        const std::vector<Vec2>& team = map.spawns[t];
        if (team.empty()) {
            return invalid(arena, fmt::format("team {} has no spawn points", t));
        }
        const std::string subject = fmt::format("{} team {} spawn", arena, t);
        for (const Vec2 point : team) {
            if (Check c = check_standing_point(point, out, subject); !c) {
                return c;
            }
        }
        // Teams keep their order, so a team's place here is the number used in the errors and by
        // the ready buttons.
        out.spawns.push_back(team);
    }
    return {};
}

Check check_dummies(const ZizorMap& map, ZizorGeometry& out, const std::string& arena) {
    const std::string subject = fmt::format("{} dummy", arena);
    for (const Dummy& dummy : map.dummies) {
        if (Check c = check_standing_point(dummy.position, out, subject); !c) {
            return c;
        }
        if (!std::isfinite(dummy.facing_degrees)) {
            return invalid(subject, "non-finite facing");
        }
        // The facing is stored as a unit vector, counted from the x axis towards y: 0 degrees
        // gives (1, 0) and 90 gives (0, 1), up to rounding.
        const float a = dummy.facing_degrees * degrees_to_radians;
        out.dummies.push_back(
            CheckedDummy{dummy.position, Vec2{std::cos(a), std::sin(a)}, dummy.friendly});
    }
    return {};
}

// Only the shape itself is tested, so fishing water may lie outside the walkable area.
Check check_fishing(const ZizorMap& map, ZizorGeometry& out, const std::string& arena) {
    const std::string subject = fmt::format("{} fishing water", arena);
    for (const Shape& water : map.fishing) {
        auto shape = check_shape(water, subject);
        if (!shape) {
            return std::unexpected(std::move(shape.error()));
        }
        out.fishing.push_back(std::move(*shape));
    }
    return {};
}

// Button i belongs to team i. There may be fewer buttons than teams, even none, but three buttons
// for two teams are refused. A button needs only walkable ground, not the placement test a spawn
// has to pass.
Check check_ready_buttons(const ZizorMap& map, ZizorGeometry& out, const std::string& arena) {
    const std::size_t buttons = map.ready_buttons.size();
    if (buttons > map.spawns.size()) {
        return invalid(arena,
                       fmt::format("{} ready buttons for {} teams", buttons, map.spawns.size()));
    }
    for (std::size_t i = 0; i < buttons; ++i) {
        const Vec2 button = map.ready_buttons[i];
        const std::string subject = fmt::format("{} team {} ready button", arena, i);
        if (auto finite = check_finite_point(button, subject); !finite) {
            return std::unexpected(std::move(finite.error()));
        }
        if (!is_walkable(out, button, 0.0f)) {
            return invalid(subject, "outside the walkable area");
        }
        out.ready_buttons.push_back(button);
    }
    return {};
}

}  // namespace

std::expected<ZizorGeometry, ContentError> check_zizor_floors(ZizorMap map) {
    const std::string arena = fmt::format("zizor {}", map.name);
    ZizorGeometry out;
    out.name = map.name;
    using Step = Check (*)(const ZizorMap&, ZizorGeometry&, const std::string&);
    // The order of this list is the order of the checks and decides which error is reported first.
    // Moving the spawns ahead of the obstacles, say, would test them against a geometry without
    // any. The lambdas only drop the arena name for steps that do not take it.
    const Step steps[] = {
        &check_area,
        [](const ZizorMap& m, ZizorGeometry& g, const std::string&) { return check_rooms(m, g); },
        [](const ZizorMap& m, ZizorGeometry& g, const std::string&) { return check_floors(m, g); },
        [](const ZizorMap& m, ZizorGeometry& g, const std::string&) {
            return check_obstacles(m, g);
        },
        [](const ZizorMap& m, ZizorGeometry& g, const std::string&) { return check_gates(m, g); },
        &check_spawns,
        &check_dummies,
        &check_fishing,
        &check_ready_buttons,
    };
    for (const Step step : steps) {
        if (Check c = step(map, out, arena); !c) {
            return std::unexpected(std::move(c.error()));
        }
    }
    // Stands come last because `check_stands` is handed the geometry with everything else in
    // place.
    if (map.stands) {
        auto stands = check_stands(*map.stands, out, arena);
        if (!stands) {
            return std::unexpected(std::move(stands.error()));
        }
        out.stands = std::move(*stands);
    }
    return out;
}

}  // namespace vornhall::content
