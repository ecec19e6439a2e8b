#pragma once
// Choosing the target and the focus: the next-target key cycles through the enemies in
// front first and nearest first; a left click on a unit (in the world or on its nameplate)
// targets it, a right click also starts an attack on an enemy; the unit keys target oneself,
// a teammate, an enemy of the arena list or the focus; the focus keys set the focus to the
// target or to the unit under the mouse. Units are picked under the cursor by an upright
// capsule drawn on the screen around each, so small distant units stay easy to hit.

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "engine/app/app.hpp"
#include "engine/asset/assets.hpp"
#include "engine/ecs/hierarchy.hpp"
#include "engine/render/camera.hpp"
#include "engine/transform/transform.hpp"

#include "client/play/frames/frame_parts.hpp"
#include "client/play/input/pointer.hpp"
#include "client/play/plates/plates.hpp"
#include "client/play/scene/zizor_unit.hpp"
#include "client/play/shared/input_links.hpp"
#include "client/play/shared/prelude.hpp"
#include "client/play/shared/stand_in.hpp"
#include "client/play/shared/town_npc.hpp"
#include "client/play/shared/world_camera.hpp"
#include "client/wc3/model/records.hpp"
#include "net/message.hpp"
#include "sim/vec2.hpp"

namespace vornhall::input {
struct InputState;
}  // namespace vornhall::input

namespace vornhall::ui {
struct HoverMap;
struct UiSurface;
}  // namespace vornhall::ui

namespace vornhall::content {
struct Pack;
}  // namespace vornhall::content

namespace vornhall::session {
struct GameSession;
}  // namespace vornhall::session

namespace vornhall::online {
struct NetState;
struct PlayerIntent;
}  // namespace vornhall::online

namespace vornhall::wc3 {
struct ModelAsset;
}  // namespace vornhall::wc3

namespace vornhall::toolkit {
namespace menu {
struct MenuState;
}  // namespace menu
}  // namespace vornhall::toolkit

namespace vornhall::settings {
struct Settings;
struct Wheel;
}  // namespace vornhall::settings

namespace vornhall::play {

struct CalloutWheel;
struct Content;
struct Focus;
struct Orbit;
struct PressedFrame;
struct TabRound;
struct Target;
struct UnitEntities;

// --- Picking ---

/// A unit's pick shape: an upright capsule from its feet.
struct PickShape {
    /// The feet, world axes (y up).
    glm::vec3 base{0.0f};
    /// Half width, metres.
    float radius = 0.6f;
    /// Height, metres.
    float height = 2.0f;
    std::uint16_t unit = 0;
};

/// The pick radius of a body radius: 1.6 times it within 0.6 to 1.2 (0.6 when not finite).
[[nodiscard]] float pick_radius(float body_radius) noexcept;

/// The pick height of a model `height` metres tall (none: no loaded model): 0.85 times it
/// within 1.4 to 2.6, else 2.0.
[[nodiscard]] float pick_height(std::optional<float> height) noexcept;

/// The unit whose shape the cursor hits on the screen, preferring any unit over `local`,
/// then the nearest to the camera, then the first tested.
[[nodiscard]] std::optional<std::uint16_t> pick_among(const render::Camera& camera,
                                                      const glm::mat4& camera_to_world,
                                                      const ScreenCursor& cursor,
                                                      std::span<const PickShape> shapes,
                                                      std::optional<std::uint16_t> local);

/// The world camera (root entity, so its transform is its place).
using PickCameras =
    ecs::Query<const transform::Transform&, const render::Camera&, ecs::With<WorldCamera>>;
/// The scene's unit entities that can be picked.
using PickUnits =
    ecs::Query<const transform::GlobalTransform&, const wc3::Wc3Model&,
               const transform::InheritedVisibility*, ecs::Has<Transformed>,
               const wc3::ModelInstance*, ecs::With<ZizorUnit>>;

/// What picking a unit under the cursor reads.
struct PickScene {
    const input::InputState& input;
    const ui::UiSurface& surface;
    const PickCameras& cameras;
    const PickUnits& units;
    const UnitEntities& entities;
    const asset::Assets<wc3::ModelAsset>* models = nullptr;
    const content::Pack* pack = nullptr;
};

/// `UnitEntities` when it exists, else an empty one.
[[nodiscard]] const UnitEntities& units_or_none(const UnitEntities* entities) noexcept;

/// The unit under the cursor among the scene's shown (or transformed) units, with the body
/// radii of the session's roster; none without a cursor in the window or a world camera.
[[nodiscard]] std::optional<std::uint16_t> pick_unit_at_cursor(
    const PickScene& scene, const session::GameSession* session,
    std::optional<std::uint16_t> local);

/// The unit under the mouse through the interface first: a hovered unit frame's unit or a
/// hovered nameplate's, none over any other interface node or while the camera is dragged,
/// else the unit picked in the world.
[[nodiscard]] std::optional<std::uint16_t> unit_under_cursor(
    const PickScene& scene, const session::GameSession* session, const Orbit* orbit,
    const ui::HoverMap* hover, std::optional<std::uint16_t> target,
    std::optional<std::uint16_t> focus, const ecs::Query<const ecs::Parent&>& parents,
    const ecs::Query<const PlateBody&>& plates,
    const ecs::Query<const FrameRoot&>& frames);

// --- Cycling ---

/// The enemies the next-target key may choose, in front first (within 60° of `facing`;
/// all without one), then nearest first, ties in roster order: heroes of the other team,
/// and with `summons` their summons whose record allows it; alive in the latest snapshot and
/// placed at the render tick of `now`.
[[nodiscard]] std::vector<std::uint16_t> tab_candidates(
    const session::GameSession& session, const content::Pack& pack, std::uint16_t local,
    sim::Vec2 local_position, bool summons, std::optional<sim::Vec2> facing,
    net::Clock::time_point now);

/// The next press of the round: the first candidate not chosen in it yet, a new round
/// (excluding the current target) once all were chosen or after 2 s or a target changed
/// otherwise; none, with `picked_at` emptied, without candidates.
[[nodiscard]] std::optional<std::uint16_t> next_tab_target(
    TabRound& round, std::span<const std::uint16_t> candidates,
    std::optional<std::uint16_t> current, net::Clock::time_point now);

/// The camera's viewing direction laid flat in the arena plane (x east, y north); none when
/// it looks straight down or up.
[[nodiscard]] std::optional<sim::Vec2> camera_ground_facing(const transform::Transform& camera);

/// Whether `b` is an enemy of `a`: false when `a` is not in the roster, true when `b` is
/// not, else whether their teams differ.
[[nodiscard]] bool are_enemies(const session::GameSession& session, std::uint16_t a,
                               std::uint16_t b);

// --- Systems ---

/// The keys and their bindings, and the menu that may be holding them.
struct TargetKeys : ecs::ParamGroup {
    ecs::Res<input::InputState> input;
    ecs::Res<Wheel> wheel;
    ecs::Res<Settings> settings;
    ecs::OptRes<toolkit::menu::MenuState> menu;
};

/// What picking the unit under the cursor reads: the interface's surface, the units' models and
/// the cameras.
struct PickWorld : ecs::ParamGroup {
    ecs::OptRes<ui::UiSurface> surface;
    ecs::Res<Content> content;
    ecs::OptRes<UnitEntities> entities;
    ecs::OptRes<asset::Assets<wc3::ModelAsset>> models;
    PickCameras cameras;
    PickUnits units;
};

/// What a click on the world or on a nameplate meets: the callout wheel, the orbit's drags and
/// clicks, a pressed plate or frame, aiming, the interface under the pointer and the town's
/// NPCs (whose own feature takes a click on one).
struct TargetClicks : ecs::ParamGroup {
    ecs::OptRes<CalloutWheel> callouts;
    ecs::OptRes<Orbit> orbit;
    ecs::OptResMut<PressedPlate> plate;
    ecs::OptRes<PressedFrame> frame;
    ecs::Res<Aiming> aiming;
    ecs::OptRes<ui::HoverMap> hover;
    ecs::Query<ecs::Entity, const TownNpc&> npcs;
};

/// `InputSystems::Targeting`: the next-target key (in the stands: the watchable units,
/// backwards with Shift), left and right clicks on units and nameplates; a right click on an
/// enemy asks to attack it, a target changed away from the unit being attacked asks to stop.
/// A world click on a town NPC (`pick_town_npc`) is the NPC's and picks no unit.
void cycle_and_click_targets(TargetKeys keys, TargetClicks clicks,
                             ecs::NonSend<online::NetState> net, PickWorld world,
                             ecs::OptRes<StandsLink> stands, ecs::ResMut<Target> target,
                             ecs::ResMut<TabRound> round, ecs::ResMut<online::PlayerIntent> intent);

/// The parents, nameplate bodies and frame roots a pick under the pointer may land on.
struct TargetPickParts : ecs::ParamGroup {
    ecs::Query<const ecs::Parent&> parents;
    ecs::Query<const PlateBody&> plates;
    ecs::Query<const FrameRoot&> frames;
};

/// `InputSystems::Targeting`, after the clicks: the focus key, the target-focus key, the
/// unit keys (self, teammates, enemies) and the focus-mouseover key.
void target_from_keys(TargetKeys keys, ecs::NonSend<online::NetState> net, ecs::OptRes<Orbit> orbit,
                      ecs::OptRes<ui::HoverMap> hover, PickWorld world, TargetPickParts parts,
                      ecs::ResMut<Target> target, ecs::ResMut<Focus> focus);

}  // namespace vornhall::play
