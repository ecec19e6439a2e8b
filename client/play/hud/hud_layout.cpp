// The HUD's entity tree, built on every entry into the world. The UI layer stretches every
// root over the whole surface, so each part hangs, placed absolutely, in one clear
// full-screen layer that goes with the world.

#include <string>

#include "engine/transform/transform.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "client/base/states.hpp"
#include "client/play/castbar/cast_bar.hpp"
#include "client/play/hud/hud.hpp"
#include "client/play/hud/hud_internal.hpp"
#include "client/play/shared/keeps_columns_clear.hpp"
#include "client/play/shared/world_to_screen.hpp"
#include "client/toolkit/button.hpp"
#include "client/toolkit/hud_placement.hpp"
#include "client/toolkit/skin.hpp"
#include "client/toolkit/tooltip.hpp"
#include "client/toolkit/ui.hpp"

namespace vornhall::play::hud {

using namespace ecs;
using Mode = transform::Visibility::Mode;

namespace {

/// The HUD's cast bar: a 260 px track of 16 px under 14 px texts, with a 34 px icon.
constexpr CastBarLayout hud_cast_bar{260.0f, 16.0f, 14.0f, true, true};

Entity spawn_part(Commands& cmds, Entity parent, ui::Node node);
Entity spawn_text(Commands& cmds, Entity parent, ui::Node node, std::string text, float size,
                  ui::Color color);
ui::Node column(ui::AlignItems align);
ui::Node across_at_top(ui::Val top);

void spawn_round_panel(Commands& cmds, Entity corner);
void spawn_readouts(Commands& cmds, Entity parent, bool in_match);
void spawn_restart_button(Commands& cmds, Entity layer);
void spawn_center_lines(Commands& cmds, Entity layer);
void spawn_cast_bar_group(Commands& cmds, Entity layer);
void request_restart(Trigger<Clicked> click, ResMut<RestartRequest> request);

}  // namespace

void build_hud_tree(Commands& cmds, bool in_match) {
    ui::Node layer_node;
    layer_node.position_type = ui::PositionType::Absolute;
    layer_node.left = ui::px(0);
    layer_node.top = ui::px(0);
    const Entity layer =
        cmds.spawn(layer_node, ui::Pickable::ignore(), DespawnOnExit<InWorld>{InWorld{}}).id();

    ui::Node corner_node = column(ui::AlignItems::End);
    corner_node.position_type = ui::PositionType::Absolute;
    corner_node.right = ui::px(14);
    corner_node.top = ui::px(14);
    corner_node.row_gap = ui::px(6);
    const Entity corner = spawn_part(cmds, layer, corner_node);
    // NOTE: the stands' watcher count hangs under the corner, whatever it holds.
    cmds.entity(corner).insert(MatchCorner{}, KeepsCountClear{});
    spawn_round_panel(cmds, corner);
    spawn_readouts(cmds, in_match ? corner : layer, in_match);

    spawn_restart_button(cmds, layer);
    spawn_center_lines(cmds, layer);

    ui::Node status_node;
    status_node.position_type = ui::PositionType::Absolute;
    status_node.left = ui::px(detail::status_place::left);
    status_node.top = ui::px(detail::status_place::top);
    // NOTE: a plate or bubble meeting the status line's words gives way while they show, as
    // it does for the other readouts.
    cmds.spawn(status_node, ui::Text{"Connecting\u2026"},
               ui::TextFont{{}, 22.0f, ui::FontWeight::Normal}, ui::TextColor{ui::white},
               ui::Pickable::ignore(), StatusText{}, KeepsPlatesClear{})
        .set_parent(layer);

    spawn_cast_bar_group(cmds, layer);
}

namespace {

Entity spawn_part(Commands& cmds, Entity parent, ui::Node node) {
    return cmds.spawn(std::move(node), ui::Pickable::ignore()).set_parent(parent).id();
}

/// A text with the interface's shadow; not pickable.
Entity spawn_text(Commands& cmds, Entity parent, ui::Node node, std::string text, float size,
                  ui::Color color) {
    return cmds
        .spawn(std::move(node), ui::Text{std::move(text)},
               ui::TextFont{{}, size, ui::FontWeight::Normal}, ui::TextColor{color},
               interface_shadow(), ui::Pickable::ignore())
        .set_parent(parent)
        .id();
}

ui::Node column(ui::AlignItems align) {
    ui::Node node;
    node.flex_direction = ui::FlexDirection::Column;
    node.align_items = align;
    return node;
}

/// A full-width band whose top is at `top` of the window.
ui::Node across_at_top(ui::Val top) {
    ui::Node node;
    node.position_type = ui::PositionType::Absolute;
    node.left = ui::px(0);
    node.top = top;
    node.width = ui::percent(100);
    return node;
}

void spawn_round_panel(Commands& cmds, Entity corner) {
    ui::Node panel_node = column(ui::AlignItems::Center);
    panel_node.padding = ui::UiRect{ui::px(12), ui::px(12), ui::px(4), ui::px(4)};
    const Entity panel =
        cmds.spawn(panel_node, Backdrop{detail::look::panel_frame},
                   transform::Visibility{Mode::Hidden}, HideWhenEmpty{}, ShownInVideo{})
            .set_parent(corner)
            .id();
    cmds.entity(spawn_text(cmds, panel, ui::Node{}, "", 12.0f, detail::look::gold))
        .insert(ShuffleRound{});
    cmds.entity(spawn_text(cmds, panel, ui::Node{}, "", 18.0f, ui::white)).insert(PhaseText{});
    ui::Node hint_node;
    hint_node.margin.top = ui::px(3);
    cmds.entity(spawn_text(cmds, panel, hint_node, "", 12.0f, detail::look::hint))
        .insert(FirstMatchHint{}, ui::TextLayout{ui::Justify::Center, ui::LineBreak::WordBoundary});

    ui::Node row_node;
    row_node.align_items = ui::AlignItems::Center;
    row_node.column_gap = ui::px(6);
    row_node.margin.top = ui::px(4);
    row_node.padding = ui::UiRect{ui::px(6), ui::px(6), ui::px(2), ui::px(2)};
    row_node.border = ui::UiRect::all(ui::px(1));
    row_node.display = ui::Display::None;
    const Entity row =
        cmds.spawn(row_node, ui::BorderColor::all(detail::look::dampening_border),
                   ui::BackgroundColor{detail::look::dampening_fill}, ui::UiTransform{},
                   ui::RelativeCursorPosition{}, Tip{tip::Info{tip::InfoKind::Dampening}},
                   DampeningRow{})
            .set_parent(panel)
            .id();
    ui::Node icon_node;
    icon_node.width = ui::px(22);
    icon_node.height = ui::px(22);
    icon_node.display = ui::Display::None;
    cmds.spawn(icon_node, ui::ImageNode{}, transform::Visibility{Mode::Hidden}, DampeningIcon{})
        .set_parent(row);
    cmds.entity(spawn_text(cmds, row, ui::Node{}, "", 16.0f, detail::look::dampening_text))
        .insert(DampeningText{});
}

void spawn_readouts(Commands& cmds, Entity parent, bool in_match) {
    ui::Node readouts_node = column(ui::AlignItems::End);
    readouts_node.row_gap = ui::px(2);
    if (in_match) {
        readouts_node.margin.right = ui::px(6);
    } else {
        readouts_node.position_type = ui::PositionType::Absolute;
        readouts_node.right = ui::px(detail::readouts_place::right);
        readouts_node.top = ui::px(detail::readouts_place::top);
    }
    const Entity readouts = spawn_part(cmds, parent, readouts_node);
    cmds.entity(readouts).insert(Readouts{});
    ui::Node readout_node;
    readout_node.display = ui::Display::None;
    // NOTE: the speech bubbles and plates that float over the world stand under the
    // interface; where one meets a readout it would put text on text, so it gives way.
    cmds.entity(spawn_text(cmds, readouts, readout_node, "", 13.0f, ui::white))
        .insert(FpsText{}, KeepsPlatesClear{});
    cmds.entity(spawn_text(cmds, readouts, readout_node, "", 13.0f, ui::white))
        .insert(LatencyText{}, KeepsPlatesClear{});
}

void spawn_restart_button(Commands& cmds, Entity layer) {
    ui::Node bar_node = across_at_top(ui::px(12));
    bar_node.justify_content = ui::JustifyContent::Center;
    const Entity bar = spawn_part(cmds, layer, bar_node);
    ui::Node button_node;
    button_node.padding = ui::UiRect{ui::px(14), ui::px(14), ui::px(6), ui::px(6)};
    const Entity button = cmds.spawn(button_node, Backdrop{detail::look::panel_frame},
                                     transform::Visibility{Mode::Hidden}, RestartButton{},
                                     UiButton{})
                              .set_parent(bar)
                              .id();
    cmds.entity(button).observe(request_restart);
    // NOTE: the label never changes, so its entity is not kept.
    (void)spawn_text(cmds, button, ui::Node{}, "Restart match", 14.0f, detail::look::gold);
}

/// The countdown and the error lines, centred across the window.
void spawn_center_lines(Commands& cmds, Entity layer) {
    const Entity countdown = spawn_text(cmds, layer, across_at_top(ui::percent(26)), "",
                                        detail::countdown_fit::full_size, detail::look::gold);
    cmds.entity(countdown).insert(
        Countdown{}, KeepsPlatesClear{},
        ui::TextShadow{ui::srgba(0.0f, 0.0f, 0.0f, 0.9f), {4.0f, 4.0f}},
        ui::TextLayout{ui::Justify::Center, ui::LineBreak::WordBoundary}, ui::UiTransform{},
        ShownInVideo{});

    ui::Node errors_node = across_at_top(ui::percent(13));
    errors_node.flex_direction = ui::FlexDirection::Column;
    errors_node.align_items = ui::AlignItems::Center;
    const Entity errors = spawn_part(cmds, layer, errors_node);
    for (std::size_t line = 0; line < 3; ++line) {
        cmds.entity(spawn_text(cmds, errors, ui::Node{}, "", 20.0f, detail::look::error))
            .insert(ErrorText{line}, ui::UiTransform{});
    }
}

/// The movable group of the cast bar and the attack indicator, 100 px above the bottom.
void spawn_cast_bar_group(Commands& cmds, Entity layer) {
    ui::Node bottom_node = column(ui::AlignItems::Center);
    bottom_node.position_type = ui::PositionType::Absolute;
    bottom_node.left = ui::px(0);
    bottom_node.bottom = ui::px(100);
    bottom_node.width = ui::percent(100);
    const Entity bottom = spawn_part(cmds, layer, bottom_node);

    const Entity group = cmds.spawn(column(ui::AlignItems::Center), HudMovable{HudPart::CastBar})
                             .set_parent(bottom)
                             .id();
    ui::Node holder_node;
    holder_node.margin.bottom = ui::px(10);
    const Entity holder = cmds.spawn(holder_node).set_parent(group).id();
    const Entity bar = spawn_cast_bar(ChildSpawner{holder, cmds}, hud_cast_bar);
    // NOTE: the shared builder lays the bar out; the HUD's bar adds its padding and frame.
    ui::Node bar_node;
    bar_node.align_items = ui::AlignItems::End;
    bar_node.column_gap = ui::px(4);
    bar_node.padding = ui::UiRect::all(ui::px(4.4f));
    cmds.entity(bar).insert(bar_node, CastBar{}, Backdrop{detail::look::panel_frame});

    ui::Node indicator_node;
    indicator_node.margin.bottom = ui::px(6);
    cmds.spawn(indicator_node, ui::Text{std::string()},
               ui::TextFont{{}, 15.0f, ui::FontWeight::Normal}, ui::TextColor{detail::look::attack},
               AttackIndicator{})
        .set_parent(group);
}

void request_restart(Trigger<Clicked> /*click*/, ResMut<RestartRequest> request) {
    request->is_requested = true;
}

}  // namespace
}  // namespace vornhall::play::hud
