/*
 * Turns a read scenery into a checked one, or into the first error met. The result starts as what
 * the ground check returns, and the later steps check their parts of the scenery against limits or
 * the map and add them to it. Looks name obstacles, floors, rooms and gates; here a name becomes
 * an index into the map's list or a place taken from it. Models from edge rings, written props and
 * scatter groups all end up in one list of props, which is complete by the time the town NPC check
 * is given the result.
 */
#include "content/scenery/check.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "content/scenery/check_ground.hpp"
#include "content/scenery/check_items.hpp"
#include "content/scenery/check_lighting.hpp"
#include "content/scenery/check_npcs.hpp"
#include "content/scenery/check_spread.hpp"
#include "content/scenery/check_support.hpp"

namespace vornhall::content::scenery {

using detail::invalid;
using detail::is_non_negative;
using detail::is_positive;

namespace {

using Check = std::expected<void, ContentError>;

constexpr float highest_enclosure = 100.0f;
// Neighbouring points of a wall run must be further apart than this, which also keeps
// `room_under_wall` from dividing by a length of zero.
constexpr float closest_wall_points = 0.01f;
/// How far into a room a wall run's face may reach, metres: touching its edge is no fault.
constexpr float room_wall_slack = 0.05f;
/// The spacing of the points a wall run's faces are tried at, metres.
constexpr float wall_face_step = 0.1f;
// 48 points stand 7.5° apart. The straight sides between them dip a little inside the true circle,
// about 1.3 cm at a radius of 6 m.
constexpr int round_room_points = 48;

// Declared ahead because `check_scenery` comes first in the file and the bodies follow where the
// unnamed namespace is opened again.
Check check_obstacle_looks(Scenery& scenery, const ZizorGeometry& map, CheckedScenery& out);
Check check_floor_looks(Scenery& scenery, const ZizorGeometry& map, CheckedScenery& out);
Check check_edge(Scenery& scenery, CheckedScenery& out);
Check check_wall_runs(Scenery& scenery, const ZizorGeometry& map, CheckedScenery& out);
Check check_enclosures(Scenery& scenery, const ZizorGeometry& map, CheckedScenery& out);
Check check_gate_looks(Scenery& scenery, const ZizorGeometry& map, CheckedScenery& out);
Check check_ready_buttons(Scenery& scenery, const ZizorGeometry& map, CheckedScenery& out);
Check check_props(Scenery& scenery, CheckedScenery& out);
Check check_pieces(Scenery& scenery, CheckedScenery& out);
Check check_scatter_groups(const Scenery& scenery, const ZizorGeometry& map, CheckedScenery& out);
Check check_sky(const Scenery& scenery, CheckedScenery& out);

}  // namespace

std::expected<CheckedScenery, ContentError> check_scenery(Scenery scenery,
                                                          const ZizorGeometry& map) {
    // Checked first but stored only after the ground check, since `out` does not exist before
    // then.
    auto lighting = check_lighting(scenery.lighting);
    if (!lighting) {
        return std::unexpected(std::move(lighting.error()));
    }
    // NOTE: the ground check also checks the outskirts against the painted square and the
    // tiles; nothing later changes either, so they are not checked a second time.
    auto ground = check_ground(scenery);
    if (!ground) {
        return std::unexpected(std::move(ground.error()));
    }
    // Everything below adds to the ground's result, so this has to stay ahead of the steps:
    // `check_scatter_groups` passes `out` on to `check_scatter` as a scenery whose ground is
    // already checked.
    CheckedScenery out = std::move(*ground);
    out.lighting = *lighting;
    // The array's order is the order of the run. It also sets the order of the lists: ring models,
    // then written props, then scattered models in `out.props`, and written wall runs before
    // enclosure walls in `out.walls`. When several parts of a scenery fail, it decides which is
    // reported.
    const std::function<Check()> steps[] = {
        [&] { return check_obstacle_looks(scenery, map, out); },
        [&] { return check_floor_looks(scenery, map, out); },
        [&] { return check_edge(scenery, out); },
        [&] { return check_wall_runs(scenery, map, out); },
        [&] { return check_enclosures(scenery, map, out); },
        [&] { return check_gate_looks(scenery, map, out); },
        [&] { return check_ready_buttons(scenery, map, out); },
        [&] { return check_props(scenery, out); },
        [&] { return check_pieces(scenery, out); },
        [&] { return check_scatter_groups(scenery, map, out); },
    };
    for (const std::function<Check()>& step : steps) {
        if (Check c = step(); !c) {
            return std::unexpected(std::move(c.error()));
        }
    }
    if (scenery.grade) {
        auto grade = check_grade(*scenery.grade);
        if (!grade) {
            return std::unexpected(std::move(grade.error()));
        }
        out.grade = *grade;
    }
    if (Check c = check_sky(scenery, out); !c) {
        return std::unexpected(std::move(c.error()));
    }
    // Runs on `out` alone, so it has to come after every step that adds placements.
    if (Check c = check_town_npcs(out); !c) {
        return std::unexpected(std::move(c.error()));
    }
    return out;
}

std::expected<Placement, ContentError> check_placement(Placement placement, Vec2 offset,
                                                       std::string_view context) {
    const std::string what = fmt::format("{} {}", context, placement.model);
    if (!is_finite(placement.position) || !std::isfinite(placement.elevation) ||
        !std::isfinite(placement.facing_degrees) || !is_positive(placement.scale)) {
        return invalid(what, "non-finite values or a non-positive scale");
    }
    if (placement.model.empty()) {
        return invalid(context, "empty model");
    }
    auto light = check_light(std::move(placement.light), what);
    if (!light) {
        return std::unexpected(std::move(light.error()));
    }
    placement.light = std::move(*light);
    if (placement.npc) {
        if (auto npc = check_placed_npc(*placement.npc, what); !npc) {
            return std::unexpected(std::move(npc.error()));
        }
    }
    // The offset is a plain shift, with no turn or scaling: (1, 0) in a look anchored at (10, 5)
    // becomes (11, 5). It is added here, so a checked placement must not be passed through again
    // with its anchor.
    placement.position = placement.position + offset;
    return placement;
}

namespace {

// The index of the first item of `items` named `name`, or "no such {kind} in the map".
template <typename Item>
std::expected<std::size_t, ContentError> find_named(const std::vector<Item>& items,
                                                    std::string_view name, std::string_view what,
                                                    std::string_view kind) {
    const auto found = std::ranges::find(items, name, &Item::name);
    if (found == items.end()) {
        return invalid(what, fmt::format("no such {} in the map", kind));
    }
    return static_cast<std::size_t>(found - items.begin());
}

// Checks a look's models, moving each from the look's anchor into the arena, then its surface;
// both are checked in place.
Check check_dressing(std::vector<Placement>& models, Surface& surface, Vec2 anchor,
                     std::string_view what) {
    for (Placement& model : models) {
        auto checked = check_placement(std::move(model), anchor, what);
        if (!checked) {
            return std::unexpected(std::move(checked.error()));
        }
        model = std::move(*checked);
    }
    auto checked = check_surface(std::move(surface), what);
    if (!checked) {
        return std::unexpected(std::move(checked.error()));
    }
    surface = std::move(*checked);
    return {};
}

Check check_obstacle_looks(Scenery& scenery, const ZizorGeometry& map, CheckedScenery& out) {
    for (ObstacleLook& look : scenery.obstacles) {
        const std::string what = fmt::format("scenery for {}", look.obstacle);
        auto obstacle = find_named(map.obstacles, look.obstacle, what, "obstacle");
        if (!obstacle) {
            return std::unexpected(std::move(obstacle.error()));
        }
        if (!is_non_negative(look.height)) {
            return invalid(what, fmt::format("height {}", fmt_number(look.height)));
        }
        // A look's models are written relative to the shape they dress, so moving the obstacle in
        // the map moves them along.
        const Vec2 anchor = shape_anchor(map.obstacles[*obstacle].shape);
        if (Check c = check_dressing(look.models, look.surface, anchor, what); !c) {
            return c;
        }
        // Entries follow the text's order, not the map's, so the stored index is the link back to
        // the obstacle.
        out.obstacles.push_back(CheckedObstacleLook{*obstacle, look.height, std::move(look.surface),
                                                    std::move(look.models)});
    }
    return {};
}

Check check_floor_looks(Scenery& scenery, const ZizorGeometry& map, CheckedScenery& out) {
    for (FloorLook& look : scenery.floors) {
        const std::string what = fmt::format("scenery for floor {}", look.floor);
        auto floor = find_named(map.floors, look.floor, what, "floor");
        if (!floor) {
            return std::unexpected(std::move(floor.error()));
        }
        const Vec2 anchor = shape_anchor(map.floors[*floor].shape);
        if (Check c = check_dressing(look.models, look.surface, anchor, what); !c) {
            return c;
        }
        out.floors.push_back(
            CheckedFloorLook{*floor, std::move(look.surface), std::move(look.models)});
    }
    return {};
}

Check check_edge(Scenery& scenery, CheckedScenery& out) {
    if (!scenery.edge) {
        return {};
    }
    Edge& edge = *scenery.edge;
    for (const Opening& opening : edge.openings) {
        // An opening must be narrower than the full circle: 16 passes, 360 does not. Writing the
        // test as a negated `<` refuses a NaN too, since NaN is not less than anything. The angle
        // may be any finite number, such as -90 or 450.
        if (!std::isfinite(opening.angle_degrees) || !is_positive(opening.width_degrees) ||
            !(opening.width_degrees < 360.0f)) {
            return invalid("scenery opening",
                           fmt::format("{}°", fmt_number(opening.width_degrees)));
        }
        // Openings are gathered before the rings, because `check_ring` is given the finished list.
        out.openings.push_back(opening);
    }
    if (edge.wall) {
        constexpr std::string_view what = "scenery edge wall";
        Wall& wall = *edge.wall;
        if (!is_positive(wall.radius) || !is_positive(wall.thickness) ||
            !is_positive(wall.height)) {
            return invalid(what, "radius, thickness, and height must be positive");
        }
        auto surface = check_surface(std::move(wall.surface), what);
        if (!surface) {
            return std::unexpected(std::move(surface.error()));
        }
        wall.surface = std::move(*surface);
        out.edge_wall = std::move(wall);
    }
    for (const Ring& ring : edge.rings) {
        auto models = check_ring(ring, out.openings);
        if (!models) {
            return std::unexpected(std::move(models.error()));
        }
        std::ranges::move(*models, std::back_inserter(out.props));
    }
    return {};
}

bool is_wall_line(std::span<const Vec2> points) noexcept {
    if (points.size() < 2 || !std::ranges::all_of(points, [](Vec2 p) { return is_finite(p); })) {
        return false;
    }
    for (std::size_t i = 1; i < points.size(); ++i) {
        // Only neighbours are compared, so a run may come back to its first point and close.
        // Points (0, 0) and (0.005, 0) are refused, being half a centimetre apart.
        if (!(length(points[i] - points[i - 1]) > closest_wall_points)) {
            return false;
        }
    }
    return true;
}

/// The first room of `map` that a wall of `thickness` along `points` stands in: a point of its
/// middle line or of one of its faces lies more than `room_wall_slack` inside it. A hero can
/// walk anywhere in a room, so such a wall would stand round the hero (and the camera).
const CheckedRoom* room_under_wall(std::span<const Vec2> points, float thickness,
                                   const ZizorGeometry& map) {
    for (std::size_t i = 1; i < points.size(); ++i) {
        const Vec2 a = points[i - 1];
        const Vec2 along = points[i] - a;
        const float run = length(along);
        // `along` turned a quarter left and cut to half the thickness: for `along` (4, 0) and
        // thickness 1 it is (0, 4) * 0.125 = (0, 0.5). Dividing by `run` needs points that
        // `is_wall_line` has passed.
        const Vec2 side = Vec2{-along.y, along.x} * (thickness * 0.5f / run);
        // Rounding up keeps the tried points no more than 0.1 m apart: a run of 0.25 m gets three
        // steps of about 0.083 m.
        const int steps = std::max(1, static_cast<int>(std::ceil(run / wall_face_step)));
        // `<=` takes in both ends of the segment. A point shared by two segments is tried twice,
        // each time with that segment's own faces.
        for (int k = 0; k <= steps; ++k) {
            const Vec2 middle = a + along * (static_cast<float>(k) / static_cast<float>(steps));
            // The middle is needed as well as the faces: a wall 2 m thick along the centre of a
            // room 1 m wide has both faces outside the room.
            for (const Vec2 p : {middle - side, middle, middle + side}) {
                for (const CheckedRoom& room : map.rooms) {
                    // The distance is negative inside a shape, so a point 0.03 m in passes and one
                    // 0.06 m in does not.
                    if (shape_distance(room.shape, p) < -room_wall_slack) {
                        return &room;
                    }
                }
            }
        }
    }
    return nullptr;
}

Check check_wall_runs(Scenery& scenery, const ZizorGeometry& map, CheckedScenery& out) {
    constexpr std::string_view what = "scenery wall run";
    for (WallRun& run : scenery.walls) {
        // This test must stay ahead of the room test, which divides by the distance between
        // neighbouring points.
        if (!is_wall_line(run.points) || !is_positive(run.thickness) || !is_positive(run.height)) {
            return invalid(what, "at least two distinct points, and positive thickness and height");
        }
        if (const CheckedRoom* room = room_under_wall(run.points, run.thickness, map)) {
            return invalid(what, fmt::format("to stand out of the rooms, not in {}", room->name));
        }
        auto surface = check_surface(std::move(run.surface), what);
        if (!surface) {
            return std::unexpected(std::move(surface.error()));
        }
        run.surface = std::move(*surface);
        out.walls.push_back(std::move(run));
    }
    return {};
}

// A room's outline: a circle as 48 points from east, counter-clockwise; a polygon's points.
std::vector<Vec2> room_outline(const ConvexShape& shape) {
    if (const auto* polygon = std::get_if<convex::Polygon>(&shape)) {
        return polygon->points;
    }
    const auto& circle = std::get<convex::Circle>(shape);
    std::vector<Vec2> outline;
    outline.reserve(round_room_points);
    for (int i = 0; i < round_room_points; ++i) {
        // Point 12 of 48 sits at 12 * 2π / 48 = π/2, straight north. The last is 7.5° short of
        // east, so the first point is not repeated.
        const float angle = static_cast<float>(i) * 2.0f * std::numbers::pi_v<float> /
                            static_cast<float>(round_room_points);
        outline.push_back(circle.center + Vec2{std::cos(angle), std::sin(angle)} * circle.radius);
    }
    return outline;
}

Check check_enclosures(Scenery& scenery, const ZizorGeometry& map, CheckedScenery& out) {
    for (Enclosure& enclosure : scenery.enclosures) {
        const std::string what = fmt::format("enclosure of room {}", enclosure.room);
        auto room = find_named(map.rooms, enclosure.room, what, "room");
        if (!room) {
            return std::unexpected(std::move(room.error()));
        }
        // 100 m itself passes. The negated `<=` also refuses NaN.
        if (!is_positive(enclosure.height) || !(enclosure.height <= highest_enclosure) ||
            !is_positive(enclosure.thickness)) {
            return invalid(what, "a height up to 100 m and a positive thickness");
        }
        const std::vector<Vec2> outline = room_outline(map.rooms[*room].shape);
        // NOTE: the wall's inner face lies on the room's outline, so its centre line runs
        // half a thickness outside; repeating the first point closes the run.
        std::vector<Vec2> line = offset_outline(outline, enclosure.thickness * 0.5f);
        // Calling `front()` on an empty vector is undefined, so an outline that comes back empty
        // is left as it is.
        if (!line.empty()) {
            line.push_back(line.front());
        }
        auto surface = check_surface(std::move(enclosure.walls), what);
        if (!surface) {
            return std::unexpected(std::move(surface.error()));
        }
        out.walls.push_back(
            WallRun{std::move(line), enclosure.thickness, enclosure.height, std::move(*surface)});
        if (enclosure.ceiling) {
            // An empty texture name counts as none given. The name is read only when there is a
            // ceiling, so without one it is ignored.
            std::optional<std::string> texture = std::move(enclosure.ceiling_texture);
            if (texture && texture->empty()) {
                texture.reset();
            }
            // The ceiling reaches to the wall's outer face: at a thickness of 0.5 the wall's
            // centre line lies 0.25 outside the room and the ceiling's edge 0.5, so it covers the
            // top of the wall. Unlike the wall's line, its first point is not repeated at the end.
            out.ceilings.push_back(Ceiling{offset_outline(outline, enclosure.thickness),
                                           enclosure.height, std::move(texture)});
        }
    }
    return {};
}

Check check_gate_looks(Scenery& scenery, const ZizorGeometry& map, CheckedScenery& out) {
    for (GateLook& look : scenery.gates) {
        const std::string what = fmt::format("scenery for gate {}", look.gate);
        auto gate = find_named(map.gates, look.gate, what, "gate");
        if (!gate) {
            return std::unexpected(std::move(gate.error()));
        }
        if (look.open_sequence.empty()) {
            return invalid(what, "empty open sequence");
        }
        // A gate's model never carries a light or an NPC, so both are set to none. `look.model` is
        // emptied by the move and must not be read after this.
        Placement model{.model = std::move(look.model),
                        .position = look.position,
                        .elevation = look.elevation,
                        .facing_degrees = look.facing_degrees,
                        .scale = look.scale,
                        .light = std::nullopt,
                        .npc = std::nullopt,
                        .bakes = true};
        auto placed = check_placement(std::move(model), shape_anchor(map.gates[*gate].shape), what);
        if (!placed) {
            return std::unexpected(std::move(placed.error()));
        }
        out.gates.push_back(CheckedGate{std::move(*placed), std::move(look.open_sequence), *gate});
    }
    return {};
}

// The height of the floor a ready button stands on: the highest solid floor holding the
// point, a ramp's height clamped at its ends; 0 with no floor.
float button_floor_height(const ZizorGeometry& map, Vec2 point) noexcept {
    const CheckedFloor* floor = floor_at(map, point);
    return floor ? floor_height_at(*floor, point) : 0.0f;
}

Check check_ready_buttons(Scenery& scenery, const ZizorGeometry& map, CheckedScenery& out) {
    for (ReadyButtonLook& look : scenery.ready_buttons) {
        const std::string what = fmt::format("scenery for team {}'s ready button", look.team);
        // The team number is the index into the map's buttons, so with two buttons only 0 and 1
        // pass. This has to come before `point` is read below.
        if (look.team >= map.ready_buttons.size()) {
            return invalid(what, "the team has no ready button in the map");
        }
        if (look.press_sequence.empty()) {
            return invalid(what, "empty press sequence");
        }
        const auto team = static_cast<std::size_t>(look.team);
        const Vec2 point = map.ready_buttons[team];
        // The elevation comes from the map's floor under the button, not from the text and not
        // from under the model's shifted position.
        Placement model{.model = std::move(look.model),
                        .position = look.position,
                        .elevation = button_floor_height(map, point),
                        .facing_degrees = look.facing_degrees,
                        .scale = look.scale,
                        .light = std::nullopt,
                        .npc = std::nullopt,
                        .bakes = true};
        auto placed = check_placement(std::move(model), point, what);
        if (!placed) {
            return std::unexpected(std::move(placed.error()));
        }
        // Both places are kept: with the button at (10, 4) and a written position of (0, 1) the
        // model stands at (10, 5), while `point` stays (10, 4).
        out.ready_buttons.push_back(
            CheckedReadyButton{std::move(*placed), std::move(look.press_sequence), team, point});
    }
    return {};
}

Check check_props(Scenery& scenery, CheckedScenery& out) {
    for (Placement& prop : scenery.props) {
        auto placed = check_placement(std::move(prop), Vec2{}, "prop");
        if (!placed) {
            return std::unexpected(std::move(placed.error()));
        }
        out.props.push_back(std::move(*placed));
    }
    return {};
}

// Checks each item of `items` with `check` and appends the checked forms to `out`.
template <typename Item, typename Checked, typename CheckItem>
Check check_each(std::vector<Item>& items, std::vector<Checked>& out, CheckItem check) {
    // Items are moved into `check`, so the input list is spent afterwards; a failure leaves the
    // items before it in `out`.
    for (Item& item : items) {
        auto checked = check(std::move(item));
        if (!checked) {
            return std::unexpected(std::move(checked.error()));
        }
        out.push_back(std::move(*checked));
    }
    return {};
}

Check check_pieces(Scenery& scenery, CheckedScenery& out) {
    // The lists hold different types, so each call is wrapped to give them one signature and a
    // shared loop. Their order decides which error is reported first.
    const std::function<Check()> kinds[] = {
        [&] { return check_each(scenery.spikes, out.spikes, check_spike); },
        [&] { return check_each(scenery.tubes, out.tubes, check_tube); },
        [&] { return check_each(scenery.decals, out.decals, check_decal); },
        [&] { return check_each(scenery.railings, out.railings, check_railing); },
        [&] { return check_each(scenery.ledges, out.ledges, check_ledge); },
        [&] { return check_each(scenery.shafts, out.shafts, check_shaft); },
    };
    for (const std::function<Check()>& kind : kinds) {
        if (Check c = kind(); !c) {
            return c;
        }
    }
    return {};
}

Check check_scatter_groups(const Scenery& scenery, const ZizorGeometry& map, CheckedScenery& out) {
    for (const Scatter& scatter : scenery.scatter) {
        // `check_scatter` returns a whole group's models or an error, so `out.props` grows only
        // once the call that is given `out` is over.
        auto models = check_scatter(scatter, out, map);
        if (!models) {
            return std::unexpected(std::move(models.error()));
        }
        std::ranges::move(*models, std::back_inserter(out.props));
    }
    return {};
}

Check check_sky(const Scenery& scenery, CheckedScenery& out) {
    if (!scenery.sky) {
        return {};
    }
    const Sky& sky = *scenery.sky;
    const Color tint = sky.tint;
    // The tint has a lower limit of zero on each channel but no upper one, so a value such as 1.5
    // passes.
    if (sky.texture.empty() || !is_non_negative(tint.r) || !is_non_negative(tint.g) ||
        !is_non_negative(tint.b)) {
        return invalid("scenery sky", "a texture and a tint of colors");
    }
    out.sky = sky;
    return {};
}

}  // namespace

}  // namespace vornhall::content::scenery
