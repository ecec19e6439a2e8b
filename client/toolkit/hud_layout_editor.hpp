#pragma once
// The HUD layout editor. While the game menu has it on (`menu::MenuState::editing_layout`), every
// movable HUD part is covered by a translucent blue handle with the part's name. A press on a
// handle picks its part (amber border), a right-button press puts the part back where its screen
// lays it out, and a primary-button drag moves it: the part stays inside the window, its left
// and top edges snap to an 8-pixel grid and its centre to the screen's middle within 8
// pixels, while two guide lines through the middle light up when the part is centred on
// them. Releasing stores the offset; arrow keys nudge the picked part by 1 pixel (8 with
// Shift). Every change goes straight into the `hud` map of `Settings`.
//
// Index: Components · Looks · Dragging · Systems of the layout chain

#include <optional>

#include <glm/vec2.hpp>

#include "engine/app/app.hpp"
#include "engine/input/input_state.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "client/settings/settings.hpp"
#include "client/toolkit/hud_placement.hpp"
#include "client/toolkit/menu_state.hpp"

namespace vornhall::toolkit {

// --- Components ---

/// On an edit handle: the key of the part it covers.
struct EditHandle {
    settings::HudPart part = settings::HudPart::Player;
    bool operator==(const EditHandle&) const = default;
};

/// On a guide line: true for the vertical line through the screen's middle column, false
/// for the horizontal line through its middle row.
struct Guide {
    bool is_vertical = false;
    bool operator==(const Guide&) const = default;
};

// --- Looks ---

namespace layout_look {
inline constexpr ui::Color handle_fill = ui::srgba(0.25f, 0.55f, 1.0f, 0.28f);
inline constexpr ui::Color handle_border = ui::srgba(0.0f, 0.45f, 0.75f, 0.9f);
inline constexpr ui::Color picked_border = ui::srgba(1.0f, 0.85f, 0.3f, 0.95f);
inline constexpr ui::Color guide_unlit = ui::srgba(0.0f, 0.45f, 0.75f, 0.3f);
inline constexpr ui::Color guide_lit = ui::srgba(1.0f, 0.85f, 0.3f, 0.9f);
/// Handles draw above the HUD, guide lines just below the handles.
inline constexpr int handle_z = 45;
inline constexpr int guide_z = 44;
/// The smallest handle, so that an empty or collapsed part stays grabbable (logical px).
inline constexpr float handle_min_width = 96.0f;
inline constexpr float handle_min_height = 28.0f;
}  // namespace layout_look

// --- Dragging ---

namespace layout_snap {
/// The grid the left and top edges snap to (UI pixels).
inline constexpr float grid = 8.0f;
/// A centre at most this far from the screen's middle is put on it (UI pixels).
inline constexpr float middle_distance = 8.0f;
/// A centre nearer than this to the middle counts as centred (UI pixels).
inline constexpr float centred_tolerance = 0.5f;
/// The smallest UI scale divided by.
inline constexpr float min_scale = 1.1920929e-7f;
}  // namespace layout_snap

/// The drag step: moves `part` by a pointer movement (logical window pixels) and replaces
/// `Dragged` with the new record; picks the part when another one was picked. The first step
/// of a drag starts from the stored offset. Never writes `Settings`; does nothing when the
/// part has no node or there is no window.
void snap_to_layout_grid(LayoutAccess& access, settings::HudPart part, glm::vec2 movement);

/// `snap_to_layout_grid` for a pointer drag's movement, which the picking layer reports in
/// physical pixels.
void drag_part_by_pointer(LayoutAccess& access, settings::HudPart part,
                          glm::vec2 physical_movement);

/// The drop: empties `Dragged` and stores the record's `shown` offset, if there was a record,
/// marking `Settings` changed. `Dragged` is marked changed even when it held nothing.
void drop_dragged_part(ecs::Mut<Dragged>& dragged, ecs::Mut<settings::Settings>& settings);

/// Puts a part back where its screen lays it out: drops its drag (not another part's) and
/// stores (0, 0) for it, marking `Settings` changed.
void put_part_back(ecs::Mut<Dragged>& dragged, ecs::Mut<settings::Settings>& settings,
                   settings::HudPart part);

// --- Systems of the layout chain (added by `LayoutPlugin`, in this order) ---

/// Covers every movable part with a handle when the editor opens; when it closes, removes
/// the handles and empties `Dragged` and `Picked` (a drag in progress is not stored).
void sync_edit_handles(ecs::Res<menu::MenuState> menu, ecs::ResMut<Dragged> dragged,
                       ecs::ResMut<Picked> picked, ecs::Commands cmds,
                       ecs::Query<ecs::Entity, const HudMovable&> parts,
                       ecs::Query<ecs::Entity, ecs::With<EditHandle>> handles);

/// Moves the picked part by this frame's arrow-key presses (1 px, 8 px with Shift), kept on
/// screen and stored at once; not during a drag.
void nudge_picked_part(ecs::Res<menu::MenuState> menu, ecs::Res<input::InputState> input,
                       ecs::Res<Picked> picked, ecs::Res<Dragged> dragged,
                       ecs::ResMut<settings::Settings> settings, ecs::Res<ui::UiScale> scale,
                       ecs::OptRes<ui::UiSurface> window, MovableParts parts);

/// Gives the picked part's handle the amber border and the others the blue one, when
/// `Picked` has changed.
void highlight_picked_handle(ecs::Res<Picked> picked,
                             ecs::Query<const EditHandle&, ui::BorderColor&> handles);

/// Shows the two guide lines while a part is dragged in the editor, each lit while the part
/// is centred on it; removes them otherwise.
void show_guides(ecs::Res<menu::MenuState> menu, ecs::Res<Dragged> dragged, ecs::Commands cmds,
                 ecs::Query<ecs::Entity, const Guide&, ui::BackgroundColor&> guides);

}  // namespace vornhall::toolkit
