#pragma once
// What lies under the mouse in the world: the unit under the pointer (in the 3D view or on
// its nameplate) gets a ring on the ground, red for an enemy and green for an ally, and over
// a living enemy the player fights the cursor becomes a sword. Other features use the same
// ring (a gold one at a town NPC's feet) and ask for the hand cursor over what they make
// clickable. The ring fades in and out in 0.08 s and tilts with the ramps it lies on.
//
//     // a feature that reacts to a click under the mouse, every frame it does:
//     cursor->clickable = true;
//     ring.set_if_neq(HoverRing{HoverRing::Point{feet}});

#include <cstdint>
#include <optional>
#include <variant>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/app/app.hpp"
#include "engine/app/time.hpp"
#include "engine/asset/assets.hpp"
#include "engine/platform/window.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/transform/transform.hpp"

#include "client/play/shared/ring_look.hpp"
#include "client/play/input/targeting.hpp"

namespace vornhall::platform {
struct PrimaryWindow;
}  // namespace vornhall::platform

namespace vornhall::render {
struct RenderWorld;
}  // namespace vornhall::render

namespace vornhall::content {
struct ZizorGeometry;
}  // namespace vornhall::content

namespace vornhall::play {

struct MatchMap;

/// Adds `HoverRing`, `WorldCursor` and `ShownCursor` with their resets on leaving `InWorld`;
/// `pick_world_cursor` in `PlaySet::Input` after the orbit camera's input; and, in
/// post-update before the transform propagation while in the world, `show_hover_ring` and
/// `update_cursor_icon`.
struct HoverPlugin {
    void build(ecs::App& app) const;
};

/// What the ground ring marks (resource; nothing by default and after the world is left).
struct HoverRing {
    /// A unit of the match or town; a hostile one gets a red ring.
    struct Unit {
        bool hostile = false;
        std::uint16_t unit = 0;
        bool operator==(const Unit&) const = default;
    };
    /// A place in the world (y up), with a gold ring.
    struct Point {
        glm::vec3 at{0.0f};
        bool operator==(const Point&) const = default;
    };
    struct Nothing {
        bool operator==(const Nothing&) const = default;
    };
    using Mark = std::variant<Unit, Point, Nothing>;
    Mark mark = Nothing{};
    bool operator==(const HoverRing&) const = default;
};

/// What the cursor should show (resource, both false by default).
struct WorldCursor {
    /// Something under the mouse reacts to a click: the hand. Set by the features that offer
    /// such clicks in each frame they want it; the cursor icon clears it every frame.
    bool clickable = false;
    /// The unit under the mouse is a living enemy of the player's own fight: the sword.
    /// Written every frame by `pick_world_cursor`.
    bool attackable = false;
    bool operator==(const WorldCursor&) const = default;
};

/// The cursor icons.
enum class CursorIcon : std::uint8_t { Arrow, Hand, Sword };

/// The icon the primary window's cursor shows (resource; the arrow by default). Written, and
/// the window's cursor set, only when the wanted icon changes.
struct ShownCursor {
    CursorIcon icon = CursorIcon::Arrow;
    bool operator==(const ShownCursor&) const = default;
};

/// On the one hover ring entity: its colour and how far it is faded in (0 to 1).
struct HoverRingMark {
    glm::vec4 colour{0.0f};
    float fade = 0.0f;
    bool operator==(const HoverRingMark&) const = default;
};

/// The ring's linear colours: enemy, ally or neutral, a point.
inline constexpr glm::vec3 hover_enemy_colour{1.8f, 0.1f, 0.05f};
inline constexpr glm::vec3 hover_ally_colour{0.1f, 1.4f, 0.2f};
inline constexpr glm::vec3 hover_point_colour{1.9f, 1.3f, 0.3f};
/// Seconds the ring takes to fade fully in or out.
inline constexpr float hover_fade_seconds = 0.08f;

/// The rotation that lays the ring on a floor of `slope` (height gained per metre east and
/// north): the shortest arc from up to the floor's normal, none on a flat floor.
[[nodiscard]] glm::quat floor_tilt(glm::vec2 slope) noexcept;

/// The sword cursor: 32 × 32 sRGB RGBA pixels, the blade along the diagonal with its tip at
/// the top-left corner, each pixel the average of 16 samples.
[[nodiscard]] platform::RgbaPixels attack_cursor_image();

/// The unit of the first hovered nameplate (the entity or its nearest ancestor with a
/// `PlateBody`), in hover order.
[[nodiscard]] std::optional<std::uint16_t> hovered_plate_unit(
    const ui::HoverMap& hover, const ecs::Query<const ecs::Parent&>& parents,
    const ecs::Query<const PlateBody&>& plates);

/// The pointer, the interface under it and the menu that may be holding it.
struct CursorKeys : ecs::ParamGroup {
    ecs::Res<input::InputState> input;
    ecs::OptRes<ui::HoverMap> hover;
    ecs::OptRes<ui::UiSurface> surface;
    ecs::OptRes<toolkit::menu::MenuState> menu;
};

/// What finding the unit under the cursor reads: the units' models, the cameras and the
/// nameplates.
struct CursorPick : ecs::ParamGroup {
    ecs::Res<Content> content;
    ecs::OptRes<UnitEntities> entities;
    ecs::OptRes<asset::Assets<wc3::ModelAsset>> models;
    PickCameras cameras;
    PickUnits units;
    ecs::Query<const ecs::Parent&> parents;
    ecs::Query<const PlateBody&> plates;
};

/// `PlaySet::Input`: which unit is under the mouse (`HoverRing`) and whether it can be
/// attacked (`WorldCursor::attackable`); nothing while the menu, the callout wheel, a ground
/// aim or a camera drag holds the pointer, and never the own hero.
void pick_world_cursor(ecs::NonSend<online::NetState> net, CursorKeys keys,
                       ecs::OptRes<Orbit> orbit, ecs::OptRes<Aiming> aiming,
                       ecs::OptRes<CalloutWheel> callouts, CursorPick pick,
                       ecs::ResMut<HoverRing> ring, ecs::ResMut<WorldCursor> cursor);

/// What `show_hover_ring` keeps between frames: the ring look and the ring entity.
struct HoverRingState {
    std::optional<RingAssets> look;
    render::Handle<render::StandardMaterial> material;
    std::optional<ecs::Entity> ring;
};

/// The units, the content, the map and the clock the ring is placed by.
struct HoverRingWorld : ecs::ParamGroup {
    ecs::Res<UnitEntities> entities;
    ecs::Res<Content> content;
    ecs::Res<MatchMap> map;
    ecs::Res<ecs::Time> time;
};

/// Where things stand, the ring marks and the render stores.
struct HoverRingMarks : ecs::ParamGroup {
    ecs::Query<const transform::Transform&, ecs::Without<HoverRingMark>> placed;
    ecs::Query<HoverRingMark&, transform::Transform&, transform::Visibility&,
               const render::MeshMaterial3d*>
        rings;
    ecs::OptResMut<render::RenderWorld> stores;
};

/// Post-update: spawns the ring the first time something is marked in a stay in the world,
/// then places it under the marked unit or point (never under the target, which has its own
/// circle), tilts it with the floor, fades it and tints its material.
void show_hover_ring(ecs::Res<HoverRing> ring, ecs::Res<Target> target, HoverRingWorld ground,
                     ecs::NonSend<online::NetState> net, HoverRingMarks marks, ecs::Commands cmds,
                     ecs::Local<HoverRingState> state);

/// Gives the primary window's cursor the arrow back and records it in `ShownCursor` (when
/// present); nothing without a window. Runs when a state that may have left the hand or the
/// sword behind ends (leaving a match).
void reset_cursor_icon(ecs::OptResMut<ShownCursor> shown,
                       ecs::OptResMut<platform::PrimaryWindow> window);

/// Post-update, with the ring: the cursor becomes the hand over something clickable, the
/// sword over an attackable unit, else the arrow; kept while the camera is dragged. Clears
/// `WorldCursor::clickable` every frame.
void update_cursor_icon(ecs::ResMut<WorldCursor> cursor, ecs::OptRes<Orbit> orbit,
                        ecs::ResMut<ShownCursor> shown,
                        ecs::OptResMut<platform::PrimaryWindow> window,
                        ecs::Local<std::optional<platform::RgbaPixels>> sword);

}  // namespace vornhall::play
