#pragma once
// Two input steps that act on the client's own picture of the arena. The ground aim lets the
// player place a spell at a point of the floors: the reticle follows the cursor over the
// arena's floors (white in range, red out of it), a left click sends the spell at the point,
// Escape or a right click gives the aim up. The ghost walk moves a dead player's ghost
// through the arena on the client alone, from the movement keys, 1.5 s after the death.
//
//     if (const auto ray = cursor_ray(camera, to_world, *cursor)) {
//         const auto point = cursor_zizor_point(*ray, session.shapes, false);
//     }

#include <cstdint>
#include <optional>
#include <span>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/app/app.hpp"
#include "engine/app/time.hpp"
#include "engine/render/camera.hpp"
#include "engine/transform/transform.hpp"

#include "content/ids.hpp"
#include "sim/vec2.hpp"

namespace vornhall::input {
struct InputState;
}  // namespace vornhall::input

namespace vornhall::ui {
struct HoverMap;
struct UiSurface;
}  // namespace vornhall::ui

namespace vornhall::render {
struct MeshMaterial3d;
struct RenderWorld;
}  // namespace vornhall::render

namespace vornhall::sim {
struct ZizorShapes;
}  // namespace vornhall::sim

namespace vornhall::content {
struct Pack;
struct SpellEntry;
}  // namespace vornhall::content

namespace vornhall::protocol {
struct UnitState;
}  // namespace vornhall::protocol

namespace vornhall::online {
struct NetState;
struct PlayerIntent;
}  // namespace vornhall::online

namespace vornhall::play {

struct Aiming;
struct CastFeedback;
struct Content;
struct Kit;
struct PressedPlate;
struct Reticle;
struct Spectating;
struct UnderDeck;
struct WorldCamera;

/// The reticle's linear colour while the point is in range.
inline constexpr glm::vec4 reticle_in_range{2.5f, 2.5f, 2.2f, 1.0f};
/// The reticle's linear colour while the point is out of range.
inline constexpr glm::vec4 reticle_out_of_range{4.0f, 0.12f, 0.05f, 1.0f};
/// Share of the reticle mesh's width that its ring's outer edge spans (as a diameter).
inline constexpr float reticle_ring_share = 0.88f;
/// Seconds after a death before the ghost walks.
inline constexpr float ghost_walk_delay = 1.5f;

/// The point of the arena's floors under the ray (world axes, y up): the ray's hit with the
/// ground plane when the arena has no floors, else the first point inside a floor on a march
/// of 0.25 m steps up to that hit, refined by five bisections and put on the floor's top.
/// With `ignore_decks` floors with an underside are left out. None for a ray that runs
/// along the ground or away from it, or that meets no floor before the ground.
[[nodiscard]] std::optional<glm::vec3> cursor_zizor_point(const render::Ray& ray,
                                                          const sim::ZizorShapes& shapes,
                                                          bool ignore_decks);

/// The horizontal distance from `point` to the nearest living unit other than `excluded`
/// that stands within 2 m of `height` and 5 m of the point; none when there is none.
[[nodiscard]] std::optional<float> nearest_unit_near_point(
    std::span<const protocol::UnitState> units, std::optional<std::uint16_t> excluded,
    float height, sim::Vec2 point);

/// Of the two floor points under the cursor, the one to aim at: the one that sees decks
/// (`with_decks`) unless the hero stands under a deck; when the two lie 2 m or more apart in
/// height, the other one where only it has a unit near, or a nearer one.
[[nodiscard]] glm::vec3 choose_aim_point(glm::vec3 with_decks, glm::vec3 without_decks,
                                         bool is_under_deck,
                                         std::span<const protocol::UnitState> units,
                                         std::optional<std::uint16_t> local);

/// The radius of the ring a ground spell places: its first effect that lays a trap or an area
/// on the ground, or reaches the enemies near the spot; none without one.
[[nodiscard]] std::optional<float> reticle_radius(const content::Pack& pack,
                                                  const content::SpellEntry& spell);

/// The pointer, the interface under it and the world cameras.
struct AimPointer : ecs::ParamGroup {
    ecs::Res<input::InputState> input;
    ecs::OptRes<ui::HoverMap> hover;
    ecs::OptRes<ui::UiSurface> surface;
    ecs::Query<const transform::Transform&, const render::Camera&, ecs::With<WorldCamera>> cameras;
};

/// What aiming writes: the aim, the cast feedback, the intent and a pressed nameplate.
struct AimOrders : ecs::ParamGroup {
    ecs::ResMut<Aiming> aiming;
    ecs::ResMut<CastFeedback> feedback;
    ecs::ResMut<online::PlayerIntent> intent;
    ecs::OptResMut<PressedPlate> plate;
};

/// `InputSystems::GroundAim`: moves, tints and hides the reticle while a ground spell is
/// aimed; a left click in range writes the cast at the quantised point, out of range shows
/// "Too close" or "Out of range"; Escape, a right click or a right press on a nameplate give
/// the aim up. `Aiming::ended` holds for the one frame in which the aim ended.
void aim_at_ground(ecs::NonSend<online::NetState> net, AimPointer pointer,
                   ecs::Res<Content> content, ecs::Res<Kit> kit, ecs::OptRes<UnderDeck> under_deck,
                   AimOrders orders,
                   ecs::Query<transform::Transform&, transform::Visibility&,
                              const render::MeshMaterial3d*, ecs::With<Reticle>>
                       reticles,
                   ecs::OptResMut<render::RenderWorld> stores);

/// `InputSystems::GhostWalk`: while the local player is dead, takes the movement out of
/// `PlayerIntent` (a dead player's movement is never sent); a movement stops watching a
/// teammate, and from 1.5 s after the death walks the ghost's walker through the arena.
void walk_as_ghost(ecs::NonSend<online::NetState> net, ecs::Res<ecs::RealTime> real,
                   ecs::OptResMut<Spectating> spectating, ecs::ResMut<online::PlayerIntent> intent);

}  // namespace vornhall::play
