/*
 * Turns pointer and key input on HUD parts into offsets. Observers on each handle feed a drag into
 * `snap_to_layout_grid`, which keeps the live result in `Dragged`; the drop moves that result into
 * `Settings`, while nudges and resets write `Settings` directly. The systems below create and
 * remove the handles, apply nudges, and colour borders and guide lines from `Picked` and
 * `Dragged`. A live drag record takes precedence over the stored offset, so the code that stores
 * an offset first makes sure that no record for the same part is left.
 */
#include "client/toolkit/hud_layout_editor.hpp"

#include <cmath>
#include <string>
#include <utility>

#include "engine/input/keyboard.hpp"
#include "engine/transform/transform.hpp"

#include "client/base/states.hpp"
#include "client/toolkit/skin.hpp"
#include "client/toolkit/ui.hpp"

namespace vornhall::toolkit {

using namespace vornhall::ecs;

namespace {

void on_handle_press(settings::HudPart part, Trigger<ui::Pointer<ui::Press>> press,
                     ResMut<Picked> picked, ResMut<Dragged> dragged,
                     ResMut<settings::Settings> settings);
void on_handle_drag(settings::HudPart part, Trigger<ui::Pointer<ui::Drag>> drag,
                    LayoutAccess access);
void on_handle_drag_end(Trigger<ui::Pointer<ui::DragEnd>> end, ResMut<Dragged> dragged,
                        ResMut<settings::Settings> settings);

void spawn_handle(Commands& cmds, Entity part_node, settings::HudPart part);
void spawn_guides(Commands& cmds);
/// The middle-or-grid target of one axis of a part's centre.
float snap_axis(float centre, float middle, float half);
/// The UI scale as a divisor: at least the smallest one, and that one when not a number.
float divisor_scale(float scale);

}  // namespace

// --- Dragging ---

void snap_to_layout_grid(LayoutAccess& access, settings::HudPart part, glm::vec2 movement) {
    const std::optional<PartGeometry> g = part_geometry(access.placement, part);
    if (!g) {
        return;
    }
    const std::optional<DragRecord>& held = access.dragged.get().record;
    // Steps add up on the unsnapped offset, because starting from the snapped one would lose slow
    // drags. With a left edge at 16 and steps of 3, the raw edge goes 19, 22 and the shown edge
    // 16, 24; from the snapped edge, each step would round back to 16.
    const glm::vec2 start = held && held->part == part
                                ? held->raw
                                : stored_offset(access.settings.get().hud, part);
    const float s = divisor_scale(access.placement.scale);
    // Movement is divided by the UI scale to get UI pixels: 10 logical pixels at scale 2 move the
    // part by 5. Clamping the raw offset as well keeps overshoot from piling up, so the part
    // follows at once when the pointer turns back from the window's edge.
    const glm::vec2 raw = keep_on_screen(*g, start + movement / s);
    const glm::vec2 centre = g->base + raw;
    const glm::vec2 middle = g->window * 0.5f;
    const glm::vec2 snapped{snap_axis(centre.x, middle.x, g->half.x),
                            snap_axis(centre.y, middle.y, g->half.y)};
    // Snapping can push a part out again, hence the second clamp. In a window 800 wide, a part 100
    // wide with its left edge at 700 snaps to 704, which would end at 804; the clamp returns it to
    // 700. The centred flags are taken from this final place.
    const glm::vec2 shown = keep_on_screen(*g, snapped - g->base);
    const glm::vec2 placed = g->base + shown;
    *access.dragged = Dragged{DragRecord{
        raw, shown, part, std::abs(placed.x - middle.x) < layout_snap::centred_tolerance,
        std::abs(placed.y - middle.y) < layout_snap::centred_tolerance}};
    // Written only when the part differs, so a steady drag does not keep flagging `Picked` as
    // changed and `highlight_picked_handle` can skip its work.
    if (access.picked.get().part != part) {
        *access.picked = Picked{part};
    }
}

void drag_part_by_pointer(LayoutAccess& access, settings::HudPart part,
                          glm::vec2 physical_movement) {
    // NOTE: the picking layer reports physical pixels; the drag step takes logical ones.
    const float window_scale = access.placement.window != nullptr &&
                                       access.placement.window->scale_factor > 0.0f
                                   ? access.placement.window->scale_factor
                                   : 1.0f;
    // On a window with scale factor 1.5, 30 physical pixels become 20 logical ones; the UI scale
    // is divided out later, in the drag step. Without a window the factor 1 has no effect, since
    // `part_geometry` then returns none.
    snap_to_layout_grid(access, part, physical_movement / window_scale);
}

void drop_dragged_part(Mut<Dragged>& dragged, Mut<settings::Settings>& settings) {
    // The record is taken out and its `shown` offset stored in one go, so `apply_hud_positions`
    // switches from the live offset to an equal stored one and the part does not jump.
    const std::optional<DragRecord> record = std::exchange(dragged->record, std::nullopt);
    if (record) {
        store_offset(settings->hud, record->part, record->shown);
    }
}

void put_part_back(Mut<Dragged>& dragged, Mut<settings::Settings>& settings,
                   settings::HudPart part) {
    // A record left for this part would hide the stored zero while the drag lasts and then
    // overwrite it on the drop.
    if (dragged.get().record && dragged.get().record->part == part) {
        *dragged = Dragged{};
    }
    store_offset(settings->hud, part, glm::vec2(0.0f));
}

// --- Systems of the layout chain ---

void sync_edit_handles(Res<menu::MenuState> menu, ResMut<Dragged> dragged, ResMut<Picked> picked,
                       Commands cmds, Query<Entity, const HudMovable&> parts,
                       Query<Entity, With<EditHandle>> handles) {
    // The handles themselves tell whether the editor was already open, so the work is done on the
    // change and not on every frame. While the editor is on and no handle exists, spawning is
    // tried again on each run.
    const bool has_handles = !handles.is_empty();
    if (has_handles && !menu->editing_layout) {
        *dragged = Dragged{};
        *picked = Picked{};
        for (Entity handle : handles) {
            cmds.entity(handle).despawn();
        }
    } else if (!has_handles && menu->editing_layout) {
        for (auto [node, movable] : parts) {
            spawn_handle(cmds, node, movable.part);
        }
    }
}

void nudge_picked_part(Res<menu::MenuState> menu, Res<input::InputState> input, Res<Picked> picked,
                       Res<Dragged> dragged, ResMut<settings::Settings> settings,
                       Res<ui::UiScale> scale, OptRes<ui::UiSurface> window, MovableParts parts) {
    // A nudge during a drag would be hidden by the live offset and lost when the drop stores its
    // own. The empty-key test ends most idle frames early.
    if (!picked->part || !menu->editing_layout || dragged->record ||
        input->keys.pressed_this_frame.empty()) {
        return;
    }
    using input::KeyCode;
    // Opposite arrows pressed in the same frame cancel to 0, and the zero check below then leaves
    // `Settings` unwritten. Only presses new in this frame count, while Shift further down is read
    // as a held key.
    const auto step_of = [&](KeyCode minus, KeyCode plus) {
        return (input->keys.just_pressed(minus) ? -1.0f : 0.0f) +
               (input->keys.just_pressed(plus) ? 1.0f : 0.0f);
    };
    const glm::vec2 direction{step_of(KeyCode::ArrowLeft, KeyCode::ArrowRight),
                              step_of(KeyCode::ArrowUp, KeyCode::ArrowDown)};
    if (direction == glm::vec2(0.0f)) {
        return;
    }
    const PartPlacement placement{scale->value, as_pointer(window), parts};
    const std::optional<PartGeometry> g = part_geometry(placement, *picked->part);
    if (!g) {
        return;
    }
    const float step =
        input->keys.any_pressed({KeyCode::ShiftLeft, KeyCode::ShiftRight}) ? 8.0f : 1.0f;
    const glm::vec2 from = stored_offset(settings.get().hud, *picked->part);
    // Nudges are clamped but not snapped to the grid, which allows places between grid lines: from
    // (10, 0), Shift with the right arrow stores (18, 0) if that fits the window.
    store_offset(settings->hud, *picked->part, keep_on_screen(*g, from + direction * step));
}

void highlight_picked_handle(Res<Picked> picked,
                             Query<const EditHandle&, ui::BorderColor&> handles) {
    // New handles start with the unpicked border, which matches the empty `Picked` that closing
    // the editor leaves behind, so they need no pass of their own.
    if (!picked.is_changed()) {
        return;
    }
    for (auto [handle, border] : handles) {
        const bool is_picked = picked->part == handle.part;
        border.set_if_neq(ui::BorderColor::all(is_picked ? layout_look::picked_border
                                                         : layout_look::handle_border));
    }
}

void show_guides(Res<menu::MenuState> menu, Res<Dragged> dragged, Commands cmds,
                 Query<Entity, const Guide&, ui::BackgroundColor&> guides) {
    if (!dragged->record || !menu->editing_layout) {
        for (auto [guide, line, colour] : guides) {
            cmds.entity(guide).despawn();
        }
        return;
    }
    // The lines are spawned unlit and this run ends; a later run finds them through the query and
    // sets their colours.
    if (guides.is_empty()) {
        spawn_guides(cmds);
        return;
    }
    const DragRecord& record = *dragged->record;
    for (auto [guide, line, colour] : guides) {
        // The vertical line stands for one x position, so it answers to the horizontal centring
        // flag, and the horizontal line to the vertical one.
        const bool is_lit = line.is_vertical ? record.on_middle_x : record.on_middle_y;
        colour.set_if_neq(
            ui::BackgroundColor{is_lit ? layout_look::guide_lit : layout_look::guide_unlit});
    }
}

namespace {

void on_handle_press(settings::HudPart part, Trigger<ui::Pointer<ui::Press>> press,
                     ResMut<Picked> picked, ResMut<Dragged> dragged,
                     ResMut<settings::Settings> settings) {
    // NOTE: the handle takes the pointer for its part: the part's own controls underneath
    // must not react to presses meant for the editor.
    press.propagate(false);
    *picked = Picked{part};
    // The part is picked whichever button went down, so a part that was just put back can be
    // nudged straight away.
    if (press->event.button == ui::PointerButton::Secondary) {
        put_part_back(dragged, settings, part);
    }
}

void on_handle_drag(settings::HudPart part, Trigger<ui::Pointer<ui::Drag>> drag,
                    LayoutAccess access) {
    drag.propagate(false);
    // Drags with other buttons are still kept from the part below, but they move nothing.
    if (drag->event.button != ui::PointerButton::Primary) {
        return;
    }
    drag_part_by_pointer(access, part, drag->event.delta);
}

void on_handle_drag_end(Trigger<ui::Pointer<ui::DragEnd>> end, ResMut<Dragged> dragged,
                        ResMut<settings::Settings> settings) {
    end.propagate(false);
    // There is no button check here: when no drag step left a record, the drop stores nothing.
    drop_dragged_part(dragged, settings);
}

// The handle is a child of the part's node, so it moves with the part and takes its size. Anchored
// at the left and bottom, it grows to the right and upward when the minimum size applies: a part
// of 40 by 10 gets a handle of 96 by 28.
void spawn_handle(Commands& cmds, Entity part_node, settings::HudPart part) {
    ui::Node node;
    node.position_type = ui::PositionType::Absolute;
    node.left = ui::px(0);
    node.bottom = ui::px(0);
    node.width = ui::percent(100);
    node.height = ui::percent(100);
    node.min_width = ui::px(layout_look::handle_min_width);
    node.min_height = ui::px(layout_look::handle_min_height);
    node.border = ui::UiRect::all(ui::px(2));
    node.align_items = ui::AlignItems::Center;
    node.justify_content = ui::JustifyContent::Center;
    const Entity handle =
        cmds.spawn(node, ui::BackgroundColor{layout_look::handle_fill},
                   ui::BorderColor::all(layout_look::handle_border),
                   ui::GlobalZIndex{layout_look::handle_z},
                   transform::Visibility{transform::Visibility::Mode::Visible}, EditHandle{part})
            .set_parent(part_node)
            .id();
    // The label ignores the pointer, so a press on the text reaches the handle and its observers.
    cmds.spawn(ui::Text{std::string(part_label(part))},
               ui::TextFont{{}, 13.0f, ui::FontWeight::Normal}, ui::TextColor{ui::white},
               interface_shadow(), ui::Pickable::ignore())
        .set_parent(handle);
    // The observers run long after this function has returned, so they capture the key by value.
    // They keep that key even if the node's `HudMovable` later names another part.
    cmds.entity(handle)
        .observe([part](Trigger<ui::Pointer<ui::Press>> press, ResMut<Picked> picked,
                        ResMut<Dragged> dragged, ResMut<settings::Settings> settings) {
            on_handle_press(part, press, std::move(picked), std::move(dragged),
                            std::move(settings));
        })
        .observe([part](Trigger<ui::Pointer<ui::Drag>> drag, ResMut<Dragged> dragged,
                        ResMut<Picked> picked, ResMut<settings::Settings> settings,
                        Res<ui::UiScale> scale, OptRes<ui::UiSurface> window, MovableParts parts) {
            on_handle_drag(part, drag,
                           LayoutAccess{std::move(dragged), std::move(picked), std::move(settings),
                                        PartPlacement{scale->value, as_pointer(window), parts}});
        })
        .observe(on_handle_drag_end);
}

void spawn_guides(Commands& cmds) {
    ui::Node vertical;
    vertical.position_type = ui::PositionType::Absolute;
    vertical.left = ui::percent(50);
    vertical.top = ui::px(0);
    vertical.width = ui::px(1);
    vertical.height = ui::percent(100);
    // The lines have no parent to be removed with, so they carry their own despawn for leaving the
    // world.
    cmds.spawn(vertical, ui::BackgroundColor{layout_look::guide_unlit},
               ui::GlobalZIndex{layout_look::guide_z}, ui::Pickable::ignore(), Guide{true},
               DespawnOnExit<base::InWorld>{base::InWorld{}});
    ui::Node horizontal;
    horizontal.position_type = ui::PositionType::Absolute;
    horizontal.left = ui::px(0);
    horizontal.top = ui::percent(50);
    horizontal.width = ui::percent(100);
    horizontal.height = ui::px(1);
    cmds.spawn(horizontal, ui::BackgroundColor{layout_look::guide_unlit},
               ui::GlobalZIndex{layout_look::guide_z}, ui::Pickable::ignore(), Guide{false},
               DespawnOnExit<base::InWorld>{base::InWorld{}});
}

float snap_axis(float centre, float middle, float half) {
    // The middle is tested first and wins over the grid. With the middle at 400 and half a width
    // of 50, a centre at 393 goes to 400, while one at 380 has its left edge at 330, which snaps
    // to 328 and gives a centre of 378.
    if (std::abs(centre - middle) <= layout_snap::middle_distance) {
        return middle;
    }
    // NOTE: `round` takes halves away from zero, so a left edge at 20 goes to 24.
    return std::round((centre - half) / layout_snap::grid) * layout_snap::grid + half;
}

float divisor_scale(float scale) {
    // The comparison is false for NaN as well as for zero and negative scales, so all of them give
    // the smallest scale; testing `scale < min_scale` instead would let NaN through into the
    // offsets.
    return scale >= layout_snap::min_scale ? scale : layout_snap::min_scale;
}

}  // namespace
}  // namespace vornhall::toolkit
