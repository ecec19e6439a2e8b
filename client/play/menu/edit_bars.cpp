// The two bars that float at the top of the world's screen while a menu mode works on the live
// game screen: the HUD layout bar and the quick keybind bar. Both are built by the same steps
// once per world visit, hidden; `refresh_menu_widgets` shows each while its mode is on.

#include <span>
#include <string>
#include <string_view>

#include "client/base/states.hpp"
#include "client/play/menu/menu.hpp"
#include "client/play/menu/menu_style.hpp"
#include "client/toolkit/ui.hpp"

namespace vornhall::play::menu {

using namespace vornhall::ecs;

namespace {

/// One button of a bar: its label and what it queues.
struct BarButton {
    std::string_view label;
    MenuAction action;
};

/// What tells the two bars apart.
struct BarLook {
    std::string_view name;
    std::string_view title;
    std::string_view help;
    bool has_note = false;
    std::span<const BarButton> buttons;
};

/// Spawns a bar's tree under a new root; returns the root for its marker.
Entity spawn_bar(Commands& cmds, const BarLook& look);

}  // namespace

void spawn_layout_bar(Commands cmds) {
    static const BarButton buttons[] = {
        {"Reset Positions", menu_action::ResetPositions{}},
        {"Done", menu_action::LayoutDone{}},
    };
    const BarLook look{
        "layout bar", "Edit Mode",
        "Drag a part to move it; it snaps to a grid and the screen's middle.\nArrow keys nudge "
        "the last one moved (Shift: 8 px). Right-click puts one back.",
        false, buttons};
    const Entity root = spawn_bar(cmds, look);
    cmds.entity(root).insert(EditBar{});
}

void spawn_quick_bind_bar(Commands cmds) {
    static const BarButton buttons[] = {
        {"Reset to Default", menu_action::QuickBindDefaults{}},
        {"Cancel", menu_action::QuickBindCancel{}},
        {"Okay", menu_action::QuickBindOkay{}},
    };
    const BarLook look{
        "quick keybind bar", "Quick Keybind Mode",
        "Point at an action button and press a key to bind it. Esc or Okay when done.", true,
        buttons};
    const Entity root = spawn_bar(cmds, look);
    cmds.entity(root).insert(QuickBindBar{});
}

namespace {

Entity spawn_bar(Commands& cmds, const BarLook& look) {
    ui::Node root_node;
    root_node.position_type = ui::PositionType::Absolute;
    root_node.top = ui::px(60);
    root_node.width = ui::percent(100);
    root_node.justify_content = ui::JustifyContent::Center;
    // NOTE: the panel keeps its own height instead of stretching down the screen.
    root_node.align_items = ui::AlignItems::Start;
    const Entity root =
        cmds.spawn(root_node, ui::GlobalZIndex{55},
                   transform::Visibility{transform::Visibility::Mode::Hidden},
                   ui::Pickable::ignore(), DespawnOnExit<InWorld>{InWorld{}},
                   Name{std::string(look.name)})
            .id();

    ui::Node panel_node;
    panel_node.flex_direction = ui::FlexDirection::Column;
    panel_node.align_items = ui::AlignItems::Center;
    panel_node.row_gap = ui::px(8);
    panel_node.padding = ui::UiRect{ui::px(18), ui::px(18), ui::px(10), ui::px(10)};
    const Entity panel =
        cmds.spawn(panel_node, Backdrop{22.0f},
                   ui::BackgroundColor{ui::srgba(0.02f, 0.02f, 0.03f, 0.82f)})
            .set_parent(root)
            .id();
    spawn_text(cmds, panel, std::string(look.title), TextStyle{18.0f, style::gold});
    spawn_text(cmds, panel, std::string(look.help), TextStyle{13.0f, ui::white})
        .insert(ui::TextLayout{ui::Justify::Center, ui::LineBreak::WordBoundary});
    if (look.has_note) {
        spawn_text(cmds, panel, {}, TextStyle{13.0f, ui::srgba(0.55f, 1.0f, 0.55f, 1.0f)})
            .insert(MenuValue{menu_value::QuickBindText{}});
    }

    ui::Node row_node;
    row_node.column_gap = ui::px(10);
    const Entity row = cmds.spawn(row_node, ui::Pickable::ignore()).set_parent(panel).id();
    for (const BarButton& button : look.buttons) {
        spawn_menu_button(ChildSpawner{row, cmds}, 140.0f,
                          Label{std::string(button.label), 14.0f, style::gold}, button.action);
    }
    return root;
}

}  // namespace
}  // namespace vornhall::play::menu
