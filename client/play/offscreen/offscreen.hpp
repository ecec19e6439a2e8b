#pragma once
// Off-screen pointers: during a match every living enemy the camera does not show gets a red
// arrowhead at the screen's edge, on the line from the centre towards it, turned to point at
// it and larger the nearer it is; the current target gets instead a pulsing ring with a
// pointer (red for an enemy, green otherwise) that shows whenever the target is alive and out
// of view. Both images are drawn by the program at start-up (`OffscreenArt`).

#include <array>
#include <cstdint>
#include <optional>
#include <utility>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/app/app.hpp"
#include "engine/app/time.hpp"
#include "engine/render/image.hpp"
#include "engine/render/render_world.hpp"
#include "engine/transform/transform.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "client/play/shared/floating_labels.hpp"
#include "client/play/shared/prelude.hpp"
#include "client/play/shared/shared.hpp"
#include "client/play/shared/world_camera.hpp"
#include "client/play/shared/world_to_screen.hpp"
#include "client/settings/settings.hpp"
#include "client/toolkit/appear.hpp"

namespace vornhall::online {
struct NetState;
}  // namespace vornhall::online

namespace vornhall::play {

/// Adds `make_offscreen_art` (start-up), `spawn_target_marker` (entering `InWorld`) and the
/// chain `sync_offscreen_arrows`, `update_offscreen_arrows`, `update_target_marker` in
/// `PlaySet::Present`.
struct OffscreenPlugin {
    void build(ecs::App& app) const;
};

// --- Components and resources ---

/// An off-screen arrow standing for a unit; the id never changes.
struct OffscreenArrow {
    std::uint16_t unit = 0;
    bool operator==(const OffscreenArrow&) const = default;
};

/// The root of the target marker.
struct TargetMarker {
    bool operator==(const TargetMarker&) const = default;
};

/// The marker's two images, tinted by the target's side.
struct MarkerPart {
    bool operator==(const MarkerPart&) const = default;
};

/// The arrow and the ring image, drawn once at start-up (resource, never replaced).
struct OffscreenArt {
    render::Handle<render::Image> arrow;
    render::Handle<render::Image> ring;
};

namespace offscreen_look {
inline constexpr float arrow_side = 22.0f;
inline constexpr float arrow_margin = 26.0f;
inline constexpr float marker_side = 92.0f;
inline constexpr float marker_margin = 96.0f;
inline constexpr ui::Color arrow_tint = ui::srgba(0.95f, 0.28f, 0.22f, 0.72f);
inline constexpr ui::Color enemy_tint = ui::srgba(1.0f, 0.16f, 0.10f);
inline constexpr ui::Color friendly_tint = ui::srgba(0.25f, 1.0f, 0.32f);
}  // namespace offscreen_look

/// A pointer's root node: absolute at (0, 0), `side` logical pixels square.
[[nodiscard]] ui::Node pointer_node(float side);

/// The transform of a pointer not placed yet: parked at (−1000 px, −1000 px), unscaled.
[[nodiscard]] ui::UiTransform parked_pointer();

// --- Art ---

/// One texel of the arrow image (64 × 64, row 0 at the top): grey and alpha, 0 to 255.
[[nodiscard]] std::array<std::uint8_t, 2> arrow_texel(std::uint32_t column, std::uint32_t row);

/// The 64 × 64 arrow image: a white dart pointing to +x with a dark rim and a soft edge.
[[nodiscard]] render::Image make_arrow_image();

/// The 128 × 128 ring image drawn with `target_ring_texel`.
[[nodiscard]] render::Image make_marker_ring_image();

/// Draws both images into the render world and inserts `OffscreenArt` (start-up); without a
/// render world nothing is drawn and no arrow or marker is ever spawned.
void make_offscreen_art(ecs::OptResMut<render::RenderWorld> stores, ecs::Commands cmds);

// --- Geometry ---

/// Where a unit out of view is pointed at.
struct EdgePoint {
    /// Logical UI pixels from the top-left corner.
    glm::vec2 position{0.0f};
    /// Towards the unit on screen, x right, y down; not normalised.
    glm::vec2 direction{0.0f};
};

/// The point on the viewport inset by `margin` (logical pixels) where the ray from the screen
/// centre towards `point` leaves it; none when the point shows on screen (its border
/// included) or lies straight ahead of or behind the camera.
[[nodiscard]] std::optional<EdgePoint> offscreen_edge_point(const ScreenCamera& camera,
                                                            glm::vec3 point, float ui_scale,
                                                            float margin);

/// The point an arrow or the marker aims at: 1 m over the translation of the world transform
/// of `unit`'s entity; none without an entity or a transform.
[[nodiscard]] std::optional<glm::vec3> unit_point(
    const UnitEntities& units, const ecs::Query<const transform::GlobalTransform&>& bodies,
    std::uint16_t unit);

/// The size of an arrow for a unit `distance` metres from the camera: 1.2 up to 9 m, 0.7 from
/// 39 m on, linear between.
[[nodiscard]] float arrow_scale(float distance) noexcept;

/// The marker's pulse at `seconds`: 1 + 0.09 × sin(2π × 1.4 × seconds).
[[nodiscard]] float marker_pulse(float seconds) noexcept;

// --- Systems ---

/// Keeps one arrow per key of `UnitEntities` (in frames where the map was written).
void sync_offscreen_arrows(ecs::Res<UnitEntities> units, ecs::OptRes<OffscreenArt> art,
                           ecs::Query<ecs::Entity, const OffscreenArrow&> arrows,
                           ecs::Commands cmds);

/// Where a point of the world lands on the screen: the interface's scale and surface, the
/// cameras and the bodies.
struct WorldScreen : ecs::ParamGroup {
    ecs::OptRes<ui::UiScale> scale;
    ecs::OptRes<ui::UiSurface> surface;
    ecs::OptRes<render::RenderWorld> stores;
    ecs::Query<const render::Camera&, const transform::GlobalTransform&, ecs::With<WorldCamera>>
        cameras;
    ecs::Query<const transform::GlobalTransform&> bodies;
};

/// Shows, places, turns, sizes and tints the arrows of living enemies out of view, each a
/// floating label apart from the others that hides where it meets a kept-clear text or panel.
void update_offscreen_arrows(
    ecs::NonSend<online::NetState> net, ecs::Res<UnitEntities> units, ecs::Res<Target> target,
    ecs::OptRes<Settings> settings, WorldScreen display,
    ecs::Query<const OffscreenArrow&, const ui::ComputedNode&, ui::UiTransform&, ui::ImageNode&,
               transform::Visibility&, const Appear*, ecs::Has<Faded>, FloatingLabel&>
        arrows);

/// Spawns the hidden target marker (entering `InWorld`) when `OffscreenArt` exists.
void spawn_target_marker(ecs::OptRes<OffscreenArt> art, ecs::Commands cmds);

/// The marker and its parts.
struct MarkerWidgets : ecs::ParamGroup {
    ecs::Query<ui::ImageNode&, ecs::With<MarkerPart>> parts;
    ecs::Query<const ui::ComputedNode&, ui::UiTransform&, transform::Visibility&, FloatingLabel&,
               ecs::With<TargetMarker>>
        markers;
};

/// Shows the marker at the screen's edge towards a living target out of view, pulsing and
/// tinted by the target's side, as a floating label that hides where it meets a kept-clear
/// text or panel; hides it otherwise.
void update_target_marker(ecs::NonSend<online::NetState> net, ecs::Res<UnitEntities> units,
                          ecs::Res<Target> target, ecs::Res<ecs::Time> time, WorldScreen display,
                          MarkerWidgets widgets);

}  // namespace vornhall::play
