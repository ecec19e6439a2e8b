#pragma once
// The plate systems and the pure rules behind them, for the plugin and the tests.
//
// Sections: Tree · Contents · Heights · Placement

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/app/app.hpp"
#include "engine/app/time.hpp"
#include "engine/render/camera.hpp"
#include "engine/transform/transform.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "client/play/castbar/cast_bar.hpp"
#include "client/play/plates/plates.hpp"
#include "client/play/shared/control_overlay_link.hpp"
#include "client/play/shared/frame_view.hpp"
#include "client/play/shared/prelude.hpp"
#include "client/play/shared/shared.hpp"
#include "client/play/shared/stand_in.hpp"
#include "client/play/shared/world_camera.hpp"
#include "client/play/shared/world_to_screen.hpp"
#include "client/settings/settings.hpp"
#include "client/toolkit/ui.hpp"
#include "client/wc3/format/model.hpp"
#include "client/wc3/model/records.hpp"
#include "content/visuals/visuals.hpp"

namespace vornhall::online {
struct NetState;
}  // namespace vornhall::online
namespace vornhall::asset {
template <class T>
class Assets;
}  // namespace vornhall::asset

namespace vornhall::play {

// --- Tree ---

/// Keeps one plate per key of `UnitEntities`: in frames where the map changed, despawns the
/// plates of units that left and builds the whole tree for units that came.
void spawn_plates(ecs::Commands cmds, ecs::Query<ecs::Entity, const Plate&> plates,
                  ecs::Query<ecs::Entity, ecs::With<PlateLayer>> layers,
                  ecs::Res<UnitEntities> units, ecs::OptRes<ControlOverlayLink> overlays);

/// Queues one plate tree for `unit` in `layer` (off screen until placed) and returns its root.
ecs::Entity spawn_plate(ecs::Commands& cmds, ecs::Entity layer, std::uint16_t unit,
                        ControlOverlayLink::Spawn overlay);

/// A press on the body of `unit`'s plate: stops it there and, unless it is the middle
/// button, records it in `PressedPlate`.
void press_plate(std::uint16_t unit, const ecs::Trigger<ui::Pointer<ui::Press>>& press,
                 ecs::ResMut<PressedPlate>& pressed);

/// Puts `PressedPlate` back to empty (runs on leaving `InWorld`).
void reset_pressed_plate(ecs::ResMut<PressedPlate> pressed);

// --- Contents ---

/// Where a unit stands towards the player.
enum class PlateSide : std::uint8_t { Unknown, Friendly, Hostile };

/// The side of `unit`: unknown without a role; watching, by its team (0 friendly); playing,
/// by the local unit's team; unknown whenever the roster or an entry is missing.
[[nodiscard]] PlateSide plate_side(const FrameView& view, std::uint16_t unit) noexcept;

namespace plate_colors {
inline constexpr ui::Color friendly_name = ui::srgba(0.45f, 1.0f, 0.45f);
inline constexpr ui::Color hostile_name = ui::srgba(1.0f, 0.32f, 0.25f);
inline constexpr ui::Color target_border = ui::srgba(0.62f, 0.5f, 0.25f);
inline constexpr ui::Color border = ui::srgba(0.0f, 0.0f, 0.0f, 0.9f);
inline constexpr ui::Color dead_tint = ui::srgba(0.35f, 0.35f, 0.35f);
}  // namespace plate_colors

/// Where the plates' icons come from: the content, the visuals and the icon store.
struct PlateArt : ecs::ParamGroup {
    ecs::OptRes<Content> content;
    ecs::OptRes<content::visuals::Visuals> visuals;
    ecs::ResMut<Icons> icons;
    ecs::OptRes<IconSource> source;
    ecs::OptResMut<SharpImages> sharp;
    ecs::ResMut<UnknownContent> unknown;
};

/// The plates' parts: names, titles, bodies, portraits, health and resource bars.
struct PlateWidgets : ecs::ParamGroup {
    ecs::Query<const PlateName&, ui::Text&, ui::TextColor&> names;
    ecs::Query<const PlateTitle&, ui::TextSpan&, ui::TextColor&, ecs::Without<PlateName>> titles;
    ecs::Query<const PlateBody&, ui::BorderColor&, ui::Pickable&> bodies;
    ecs::Query<const PlatePortrait&, ui::ImageNode&> portraits;
    ecs::Query<const PlateHealth&, ui::Node&, ui::BackgroundColor&, ecs::Without<PlateResource>>
        healths;
    ecs::Query<const PlateResource&, ui::Node&, ui::BackgroundColor&, ecs::Without<PlateHealth>>
        resources;
};

/// Names, titles, body borders and picking, portraits, health and resource fills.
void update_plate_contents(ecs::NonSend<online::NetState> net, PlateArt art,
                           ecs::Res<Target> target, PlateWidgets widgets);

/// The doomed overlays inside each plate's health fill.
void update_plate_doomed(ecs::NonSend<online::NetState> net, ecs::OptRes<Content> content,
                         ecs::ResMut<UnknownContent> unknown,
                         ecs::Query<const PlateHealth&, const ecs::Children&> healths,
                         ecs::Query<ui::Node&, ecs::With<Doomed>> overlays);

/// The shield overlays beside each plate's health fill.
void update_plate_shields(ecs::NonSend<online::NetState> net,
                          ecs::Query<const PlateHealth&, const ecs::Parent&> healths,
                          ecs::Query<const ecs::Children&> parents,
                          ecs::Query<ui::Node&, ecs::With<Shielded>> overlays);

/// Shows the cast rows and points each plate's cast bar at its unit: hostile units while
/// playing, every unit while watching, none otherwise.
void link_plate_casts(ecs::NonSend<online::NetState> net,
                      ecs::Query<transform::Visibility&, ecs::With<PlateCast>> rows,
                      ecs::Query<const PlateCastFill&, CastOf&> bars);

// --- Heights ---

/// Whether a sequence name is a standing pose's: after trimming and lower-casing it begins
/// with "stand"; `exact` also asks that only digits, hyphens and white space follow.
[[nodiscard]] bool is_stand_sequence_name(bool exact, std::string_view name);

/// The plate height a spawned model gives, world units: the least positive finite extent top
/// among its exact standing sequences (else those matching by prefix), scaled by the request
/// and the entity's vertical scale, plus 0.25, kept within 0.8..6.0 (2.6 when not finite);
/// none before the model has loaded or without a standing sequence.
[[nodiscard]] std::optional<float> model_stand_height(
    const wc3::Wc3Model& request, const wc3::ModelInstance* instance,
    const transform::GlobalTransform& global, const asset::Assets<wc3::ModelAsset>& models);

/// Measures every unit's plate height and eases `PlateHeights` towards it.
void measure_plate_heights(
    ecs::Res<ecs::Time> time, ecs::Res<UnitEntities> units,
    ecs::OptRes<asset::Assets<wc3::ModelAsset>> models, ecs::ResMut<PlateHeights> heights,
    ecs::Query<const wc3::Wc3Model&, const wc3::ModelInstance*,
               const transform::GlobalTransform&, ecs::Has<Transformed>, ecs::Without<StandIn>>
        bodies,
    ecs::Query<const wc3::Wc3Model&, const wc3::ModelInstance*,
               const transform::GlobalTransform&, const StandIn&>
        stand_ins);

/// Empties `PlateHeights` (runs on leaving `InWorld`).
void reset_plate_heights(ecs::ResMut<PlateHeights> heights);

// --- Placement ---

/// The depth index of a plate whose head is `distance` world units from the camera:
/// −2 − clamp(distance × 10, 0, 100000), truncated.
[[nodiscard]] int plate_depth(float distance) noexcept;

/// Where a point of the world lands on the screen: plate heights, the interface's surface and
/// the cameras.
struct PlateScreen : ecs::ParamGroup {
    ecs::Res<PlateHeights> heights;
    ecs::OptRes<ui::UiSurface> surface;
    ecs::OptRes<render::RenderWorld> stores;
    ecs::Query<ecs::Entity, const render::Camera&, ecs::With<WorldCamera>> cameras;
    ecs::Query<const transform::Transform&, const ecs::Parent*> transforms;
};

/// Places, scales, orders and shows or hides every plate over its unit's head, with the
/// height of the cast bar under it; the labels' settling stacks the shown plates whose boxes
/// meet.
void place_plates(ecs::NonSend<online::NetState> net, ecs::OptRes<Settings> settings,
                  ecs::OptRes<UnitEntities> units, PlateScreen display, ecs::Res<Target> target,
                  ecs::Query<const Plate&, const ui::ComputedNode&, transform::Visibility&,
                             ui::GlobalZIndex&, ui::UiTransform&, FloatingLabel&>
                      plates,
                  ecs::Query<const PlateCastFill&, const ui::ComputedNode&> casts);

}  // namespace vornhall::play
