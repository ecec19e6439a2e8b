#pragma once
// A developer's view of what the simulation collides with: the current arena map's area,
// rooms, obstacles, gates (while closed) and floors, and a ring round every unit of the match
// at its body radius, drawn as lines over the world into the gizmo group "collision". The
// group starts disabled and its F2 toggle is registered under a condition that never holds,
// so as shipped nothing shows; enabling the group (a debugging session, a test) shows it all.

#include <string_view>

#include <glm/vec4.hpp>

#include "engine/app/app.hpp"
#include "engine/input/input_state.hpp"
#include "engine/render/gizmos.hpp"
#include "engine/transform/transform.hpp"

#include "client/online/net_state.hpp"
#include "client/play/shared/shared.hpp"
#include "content/zizor/geometry.hpp"

namespace vornhall::play {

/// Adds the collision view: the group's settings at start-up, then `toggle_collision_gizmos`
/// (never run) and `draw_collision` chained in `PlaySet::Present`, in every state. Needs the
/// render plugin's `Gizmos`, `Content`, `MatchMap`, `UnitEntities` and the network state.
struct CollisionPlugin {
    void build(ecs::App& app) const;
};

namespace collision {

/// The gizmo group the view draws into.
inline constexpr std::string_view gizmo_group = "collision";

/// Heights of a shape's outlines and of a unit's ring, metres.
inline constexpr float low_line = 0.06f;
inline constexpr float high_line = 3.0f;
/// Straight segments of a drawn circle.
inline constexpr int circle_segments = 48;

/// The view's colours (linear, opaque).
struct Colors {
    glm::vec4 area;
    glm::vec4 room;
    glm::vec4 sight_blocker;
    glm::vec4 see_through;
    glm::vec4 gate;
    glm::vec4 floor;
    glm::vec4 unit;
};
[[nodiscard]] const Colors& colors();

/// A horizontal circle of 48 segments round map point (`x`, `y`) at `height`.
void draw_circle(render::GizmoLines& lines, float x, float y, float height, float radius,
                 glm::vec4 color);

/// `shape`'s outline 0.06 m up; if `tall`, also 3 m up with upright lines between (one per
/// polygon point, four for a circle at its east, north, west and south points).
void draw_shape(render::GizmoLines& lines, const content::ConvexShape& shape, bool tall,
                glm::vec4 color);

/// Every outline of `map`: the area, the rooms, the obstacles, the gates unless `gates_open`,
/// then the floors 0.06 m above their surface with their sides down to the ground or to the
/// slab's underside.
void draw_zizor_shapes(render::GizmoLines& lines, const content::ZizorGeometry& map,
                       bool gates_open);

// --- Systems, in schedule order ---

/// Sets the group off, its lines in front of everything.
void configure_collision_gizmos(ecs::ResMut<render::Gizmos> gizmos);

/// F2 flips the group (registered never to run).
void toggle_collision_gizmos(ecs::OptRes<input::InputState> input,
                             ecs::ResMut<render::Gizmos> gizmos);

/// While the group is enabled: the current arena's outlines, with its gates while the newest
/// snapshot (if any) shows them closed, and a ring at every roster unit's feet; nothing is read
/// while it is disabled.
void draw_collision(ecs::Res<MatchMap> map, ecs::Res<Content> content,
                    ecs::NonSend<online::NetState> net, ecs::Res<UnitEntities> units,
                    ecs::Query<const transform::GlobalTransform&> placed,
                    ecs::ResMut<render::Gizmos> gizmos);

}  // namespace collision
}  // namespace vornhall::play
