/*
 * Turns the arena's collision geometry and the match's units into line segments in one gizmo
 * group. Each frame draw_collision checks that group, picks the map and the gate state, and hands
 * both to draw_zizor_shapes, which passes each shape on to the outline helpers. Shapes stay in
 * flat map coordinates until world_point lifts them into the world as the lines are added. The
 * group's enabled flag is the only state kept between frames; the lines are worked out afresh on
 * each run.
 */
#include "client/play/scenery/collision.hpp"

#include <cmath>
#include <numbers>
#include <variant>

#include "engine/render/material.hpp"

#include "client/base/play_set.hpp"
#include "client/play/scenery/gates.hpp"
#include "client/play/shared/snapshot_reading.hpp"

namespace vornhall::play {

using namespace vornhall::ecs;

namespace {

/// The view's switch never turns on by itself.
[[nodiscard]] bool never() { return false; }

}  // namespace

void CollisionPlugin::build(App& app) const {
    app.add_systems(Startup, collision::configure_collision_gizmos)
        .add_systems(Update, chain(system(collision::toggle_collision_gizmos).run_if(never),
                                   collision::draw_collision)
                                 .in_set(PlaySet::Present));
}

namespace collision {

namespace {

// Map y runs opposite to world z, so the map point (3, 4) at height 2 becomes (3, 2, -4). Code
// that goes from world back to map has to negate z again, as draw_collision does for a unit's
// feet.
[[nodiscard]] glm::vec3 world_point(content::Vec2 p, float height) noexcept {
    return {p.x, height, -p.y};
}

/// The point of a circle at `angle` radians counter-clockwise from east.
[[nodiscard]] content::Vec2 on_circle(const content::convex::Circle& circle, float angle) noexcept {
    return {circle.center.x + circle.radius * std::cos(angle),
            circle.center.y + circle.radius * std::sin(angle)};
}

// A shape that is not a circle is read as a polygon; std::get throws if the variant holds anything
// else.
void draw_outline(render::GizmoLines& lines, const content::ConvexShape& shape, float height,
                  glm::vec4 color) {
    if (const auto* circle = std::get_if<content::convex::Circle>(&shape)) {
        draw_circle(lines, circle->center.x, circle->center.y, height, circle->radius, color);
        return;
    }
    const auto& points = std::get<content::convex::Polygon>(shape).points;
    for (std::size_t i = 0; i < points.size(); ++i) {
        // The modulo closes the outline: with four points, the last pass joins point 3 to point 0.
        // An empty polygon never enters the loop, so the modulo never sees a zero size.
        lines.line(world_point(points[i], height),
                   world_point(points[(i + 1) % points.size()], height), color);
    }
}

// Unlike draw_outline, this asks the floor for its height at each corner, so a sloping floor gets
// a sloping outline. A circular floor is drawn as one level ring at the height of its centre,
// without side lines.
void draw_floor(render::GizmoLines& lines, const content::CheckedFloor& floor, glm::vec4 color) {
    if (const auto* circle = std::get_if<content::convex::Circle>(&floor.shape)) {
        const float height = content::floor_height_at(floor, circle->center) + low_line;
        draw_circle(lines, circle->center.x, circle->center.y, height, circle->radius, color);
        return;
    }
    const auto& points = std::get<content::convex::Polygon>(floor.shape).points;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const content::Vec2 next = points[(i + 1) % points.size()];
        const float top = content::floor_height_at(floor, points[i]) + low_line;
        lines.line(world_point(points[i], top),
                   world_point(next, content::floor_height_at(floor, next) + low_line), color);
        // The underside is a depth below the surface, not a height above the ground. With the
        // surface at 2 m the outline is at 2.06; an underside of 0.5 ends the side line at 1.56,
        // and no underside takes it down to 0.06.
        const float bottom = floor.underside ? top - *floor.underside : low_line;
        lines.line(world_point(points[i], top), world_point(points[i], bottom), color);
    }
}

}  // namespace

const Colors& colors() {
    static const Colors made{
        .area = glm::vec4(1.0f),
        .room = render::srgb_color(0.2f, 0.9f, 1.0f),
        .sight_blocker = render::srgb_color(1.0f, 0.2f, 0.15f),
        .see_through = render::srgb_color(1.0f, 0.9f, 0.2f),
        .gate = render::srgb_color(1.0f, 0.55f, 0.1f),
        .floor = render::srgb_color(1.0f, 0.75f, 0.2f),
        .unit = render::srgb_color(0.3f, 1.0f, 0.35f),
    };
    return made;
}

// Joins 48 points 7.5° apart, carrying the previous point along so that each one is computed once;
// i = 12 gives 90°, the north point.
void draw_circle(render::GizmoLines& lines, float x, float y, float height, float radius,
                 glm::vec4 color) {
    const content::convex::Circle circle{{x, y}, radius};
    glm::vec3 previous = world_point(on_circle(circle, 0.0f), height);
    for (int i = 1; i <= circle_segments; ++i) {
        // NOTE: the last point is the first again, not a rounded 2π away from it.
        const float angle = i == circle_segments
                                ? 0.0f
                                : 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) /
                                      static_cast<float>(circle_segments);
        const glm::vec3 next = world_point(on_circle(circle, angle), height);
        lines.line(previous, next, color);
        previous = next;
    }
}

void draw_shape(render::GizmoLines& lines, const content::ConvexShape& shape, bool tall,
                glm::vec4 color) {
    draw_outline(lines, shape, low_line, color);
    if (!tall) {
        return;
    }
    draw_outline(lines, shape, high_line, color);
    // Both ends share one map point, so the line is vertical, from 0.06 to 3 m. These are the same
    // two heights as the outlines, which is why the corners meet.
    const auto upright = [&](content::Vec2 p) {
        lines.line(world_point(p, low_line), world_point(p, high_line), color);
    };
    if (const auto* circle = std::get_if<content::convex::Circle>(&shape)) {
        for (int quarter = 0; quarter < 4; ++quarter) {
            upright(
                on_circle(*circle, std::numbers::pi_v<float> / 2.0f * static_cast<float>(quarter)));
        }
        return;
    }
    for (const content::Vec2 p : std::get<content::convex::Polygon>(shape).points) {
        upright(p);
    }
}

void draw_zizor_shapes(render::GizmoLines& lines, const content::ZizorGeometry& map,
                       bool gates_open) {
    const Colors& c = colors();
    draw_shape(lines, map.area, false, c.area);
    for (const content::CheckedRoom& room : map.rooms) {
        draw_shape(lines, room.shape, false, c.room);
    }
    for (const content::CheckedObstacle& obstacle : map.obstacles) {
        // The colour shows whether an obstacle stops sight; its height does not, since both kinds
        // are drawn tall.
        draw_shape(lines, obstacle.shape, true,
                   obstacle.blocks_sight ? c.sight_blocker : c.see_through);
    }
    // Gates are obstacles in a list of their own and take one colour whether or not they block
    // sight. Open gates are left out entirely.
    if (!gates_open) {
        for (const content::CheckedObstacle& gate : map.gates) {
            draw_shape(lines, gate.shape, true, c.gate);
        }
    }
    for (const content::CheckedFloor& floor : map.floors) {
        draw_floor(lines, floor, c.floor);
    }
}

void configure_collision_gizmos(ResMut<render::Gizmos> gizmos) {
    render::GizmoGroup& group = gizmos->group(gizmo_group);
    group.enabled = false;
    // NOTE: the lines are drawn in front of all geometry; the core profile draws them one
    // pixel wide.
    group.depth_test = false;
}

void toggle_collision_gizmos(OptRes<input::InputState> input, ResMut<render::Gizmos> gizmos) {
    // just_pressed holds for the press and not while the key stays down, so one press makes one
    // flip. Without an input resource nothing happens.
    if (!input || !input->keys.just_pressed(input::KeyCode::F2)) {
        return;
    }
    render::GizmoGroup& group = gizmos->group(gizmo_group);
    group.enabled = !group.enabled;
}

void draw_collision(Res<MatchMap> map, Res<Content> content, NonSend<online::NetState> net,
                    Res<UnitEntities> units, Query<const transform::GlobalTransform&> placed,
                    ResMut<render::Gizmos> gizmos) {
    // The group is looked up read-only first, so a missing or disabled group costs no more than
    // this test. The mutable group is fetched only once there is something to draw.
    const render::GizmoGroup* shown = gizmos.get().find_group(gizmo_group);
    if (shown == nullptr || !shown->enabled || map->index == MatchMap::none) {
        return;
    }
    const content::Pack& pack = *content->pack;
    // MatchMap::none was ruled out above, but an index can still lie past the loaded maps: with
    // three maps, index 3 draws nothing.
    if (map->index >= pack.maps.size()) {
        return;
    }
    const session::GameSession* session = net->session ? &*net->session : nullptr;
    const protocol::Snapshot* newest =
        session != nullptr ? session::newest_snapshot(*session) : nullptr;
    // Without a session or a snapshot the gates count as closed and are drawn.
    const bool gates_open = newest != nullptr && scenery::shows_gates_open(*newest);
    render::GizmoGroup& group = gizmos->group(gizmo_group);
    draw_zizor_shapes(group, pack.maps[map->index], gates_open);
    // The arena's lines are already in the group here, so a missing session, roster or unit list
    // only costs the rings.
    if (session == nullptr || !session->match.roster || units->units.empty()) {
        return;
    }
    for (const protocol::RosterEntry& entry : session->match.roster->units) {
        const auto found = units->units.find(entry.unit);
        // A roster entry may have no entity, or an entity without a global transform. Such a unit
        // is skipped and the others still get their rings.
        if (found == units->units.end()) {
            continue;
        }
        const auto at = placed.get(found->second);
        if (!at) {
            continue;
        }
        const glm::vec3 feet = at->translation();
        // draw_circle takes map coordinates, so world z is negated here and world_point negates it
        // back: feet at z = -4 become map y = 4 and are drawn at z = -4.
        draw_circle(group, feet.x, -feet.z, low_line, detail::body_radius(pack, entry),
                    colors().unit);
    }
}

}  // namespace collision
}  // namespace vornhall::play
