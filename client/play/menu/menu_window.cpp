// The game menu window: the page tabs (and in the town the account buttons), the page area
// with the settings pages, and the bottom row with "Reset Page", the credit line and the
// command buttons. Built hidden once per lobby or world visit.

#include <array>
#include <utility>

#include "client/base/states.hpp"
#include "client/play/menu/menu.hpp"
#include "client/play/menu/menu_style.hpp"
#include "client/toolkit/appear.hpp"
#include "client/toolkit/button.hpp"
#include "client/toolkit/ui.hpp"
#include "client/toolkit/window.hpp"
#include "client/play/shared/floating_labels.hpp"

namespace vornhall::play::menu {

using namespace vornhall::ecs;

namespace {

// The position of a label is its page number. The same numbers index `page_titles`, are handed to
// `spawn_page` and pick the case in `reset_page`, so a label that moves must move in all of them.
// "Graphics" is number 4 here, is spawned as page 4 and is reset by case 4.
constexpr std::array<std::string_view, 6> tab_labels{
    "Controls", "Key Bindings", "Interface", "Communication", "Graphics", "Sound"};

/// Credits the built-in fallback font of the interface, which the program ships.
constexpr std::string_view credit_line =
    "Fallback font: DejaVu Sans by the DejaVu fonts team, free licence";

/// The close action of the frame's close button.
void close_menu_pressed(ResMut<Pressed> pressed) {
    // The press is only recorded here. `apply_pressed_actions` closes the menu when it reaches
    // this entry, after the presses that came before it.
    pressed->actions.push_back(menu_action::CloseMenu{});
}

Entity spawn_root(Commands& cmds, MenuPlace place);
void spawn_close_button(Commands& cmds, Entity panel);
void spawn_tab_column(Commands& cmds, Entity body, MenuPlace place, bool guest);
void spawn_page_area(Commands& cmds, Entity body, MenuPlace place);
void spawn_bottom_row(Commands& cmds, Entity panel, MenuPlace place);

}  // namespace

// `place` has three states: empty for the lobby, true for the town, false for a match. A plain `if
// (place)` asks whether there is a world at all, so it also holds in a match; telling town from
// match takes a comparison with `MenuPlace{true}` or `MenuPlace{false}`. `guest` matters in the
// town alone.
void spawn_menu_in(Commands& cmds, MenuPlace place, bool guest) {
    const Entity root = spawn_root(cmds, place);
    ui::Node panel_node;
    panel_node.flex_direction = ui::FlexDirection::Column;
    panel_node.row_gap = ui::px(12);
    panel_node.padding = ui::UiRect{ui::px(22), ui::px(22), ui::px(36), ui::px(18)};
    panel_node.align_items = ui::AlignItems::Stretch;
    const Entity panel =
        cmds.spawn(panel_node, Backdrop{30.0f},
                   ui::BackgroundColor{ui::srgba(0.02f, 0.02f, 0.03f, 0.82f)},
                   KeepsPlatesClear{}, Name{"game menu panel"})
            .set_parent(root)
            .id();
    spawn_dialog_frame(ChildSpawner{panel, cmds}, place ? "Game Menu" : "Settings");
    // The button is a child of the panel but placed absolutely, so it takes no row and no gap in
    // the panel's column.
    spawn_close_button(cmds, panel);

    ui::Node body_node;
    body_node.column_gap = ui::px(18);
    // Stretch makes the tab column as tall as the page area. `spawn_tab_column` needs that spare
    // height to push the account buttons to the bottom.
    body_node.align_items = ui::AlignItems::Stretch;
    const Entity body = cmds.spawn(body_node, ui::Pickable::ignore()).set_parent(panel).id();
    spawn_tab_column(cmds, body, place, guest);
    spawn_page_area(cmds, body, place);
    spawn_bottom_row(cmds, panel, place);
}

namespace {

Entity spawn_root(Commands& cmds, MenuPlace place) {
    ui::Node node = full_size_node();
    node.justify_content = ui::JustifyContent::Center;
    node.align_items = ui::AlignItems::Center;
    EntityCommands root = cmds.spawn(
        node, ui::BackgroundColor{ui::srgba(0.0f, 0.0f, 0.0f, 0.5f)}, ui::GlobalZIndex{50},
        transform::Visibility{transform::Visibility::Mode::Hidden},
        animated_from_hidden(dialog_appear()), toolkit::menu::MenuRoot{}, Name{"game menu"});
    // The marker ties the window to the state it was built for: the town's or match's menu goes
    // when the world is left, the lobby's when the lobby is left. With the wrong marker an old
    // window could outlive its place.
    if (place) {
        root.insert(DespawnOnExit<InWorld>{InWorld{}});
    } else {
        root.insert(DespawnOnExit<AppState>{AppState::Lobby});
    }
    return root.id();
}

void spawn_close_button(Commands& cmds, Entity panel) {
    ui::Node node;
    node.position_type = ui::PositionType::Absolute;
    node.right = ui::px(3);
    node.top = ui::px(3);
    node.width = ui::px(28);
    node.height = ui::px(28);
    node.justify_content = ui::JustifyContent::Center;
    node.align_items = ui::AlignItems::Center;
    // NOTE: a clear background keeps the skin's plain white square off the button when the art
    // never comes; a gold cross shows instead.
    const Entity close =
        cmds.spawn(node,
                   Skin{art::close_button, ui::Rect{{5.0f, 6.0f}, {26.0f, 27.0f}},
                        SkinMode::Stretch, 0.0f, 0.0f, ui::white},
                   CloseArt{}, UiButton{}, ui::ZIndex{3}, CloseX{}, ui::RelativeCursorPosition{},
                   ui::BackgroundColor{ui::transparent}, PlainLook{}, Name{"close game menu"})
            .set_parent(panel)
            .observe([](Trigger<Clicked>, Commands queue) {
                queue.run_system_cached(close_menu_pressed);
            })
            .observe(show_plain_look)
            .id();
    // The cross starts hidden so that it does not lie over the button's art from the first frame.
    spawn_text(cmds, close, "\u00d7", TextStyle{22.0f, style::gold})
        .insert(ShownWithoutArt{}, transform::Visibility{transform::Visibility::Mode::Hidden});
}

void spawn_tab_column(Commands& cmds, Entity body, MenuPlace place, bool guest) {
    ui::Node node;
    node.width = ui::px(150);
    node.flex_direction = ui::FlexDirection::Column;
    node.row_gap = ui::px(4);
    const Entity column = cmds.spawn(node, ui::Pickable::ignore()).set_parent(body).id();
    // The counter has eight bits because the actions carry the page that way. It runs from 0 to 5
    // here; with 256 labels or more it would wrap to 0 and the loop would not end.
    for (std::uint8_t page = 0; page < tab_labels.size(); ++page) {
        const Entity tab =
            spawn_menu_button(ChildSpawner{column, cmds}, 150.0f,
                              Label{std::string(tab_labels[page]), 15.0f, style::gold},
                              menu_action::ShowPage{page});
        // The same number goes in twice: `ShowPage` is what a press does, `PageTab` says which
        // page the button stands for.
        cmds.entity(tab).insert(Picks{pick::PageTab{page}});
    }
    // Both an empty place and a match stop here. Testing `!place` instead would let a match
    // through and give it the account buttons.
    if (place != MenuPlace{true}) {
        return;
    }
    ui::Node spacer;
    // The spacer takes all the height the tabs leave, which moves the buttons after it to the foot
    // of the column.
    spacer.flex_grow = 1.0f;
    cmds.spawn(spacer, ui::Pickable::ignore()).set_parent(column);
    if (guest) {
        spawn_menu_button(ChildSpawner{column, cmds}, 150.0f,
                          Label{"Save Progress", 15.0f, ui::white}, menu_action::SaveProgress{});
    } else {
        spawn_menu_button(ChildSpawner{column, cmds}, 150.0f,
                          Label{"Account Settings", 15.0f, ui::white}, menu_action::AccountPage{});
    }
    spawn_menu_button(ChildSpawner{column, cmds}, 150.0f, Label{"Sign Out", 15.0f, ui::white},
                      menu_action::SignOut{});
}

void spawn_page_area(Commands& cmds, Entity body, MenuPlace place) {
    ui::Node node;
    node.display = ui::Display::Grid;
    // One row that fills the area gives the pages a bounded height. They all sit in this one cell,
    // and a page longer than it scrolls.
    node.grid_template_rows = {ui::GridTrack::fr(1.0f)};
    node.height = ui::px(480);
    // NOTE: the page area takes the width the bottom row leaves, so a wide command row in the
    // town leaves no empty band beside the pages.
    node.flex_grow = 1.0f;
    // The smaller limit wins: a view 600 pixels high allows 62% of it, 372 pixels, so the area
    // ends up below its 480.
    node.max_height = ui::Val::vh(62);
    node.padding = ui::UiRect{ui::px(16), ui::px(16), ui::px(12), ui::px(12)};
    const Entity area =
        cmds.spawn(node,
                   Skin{art::page_background, std::nullopt, SkinMode::Tile, 64.0f, 0.0f,
                        ui::srgba(0.75f, 0.75f, 0.80f, 1.0f)},
                   Name{"page area"})
            .set_parent(body)
            .id();
    spawn_settings_pages(place, ChildSpawner{area, cmds});
}

void spawn_bottom_row(Commands& cmds, Entity panel, MenuPlace place) {
    ui::Node node;
    node.column_gap = ui::px(10);
    node.justify_content = ui::JustifyContent::SpaceBetween;
    node.align_items = ui::AlignItems::Center;
    const Entity row = cmds.spawn(node, ui::Pickable::ignore()).set_parent(panel).id();
    // The label is empty because its words come from `ResetPageLabel`. The action names no page
    // either; `apply_pressed_actions` resets the page that is showing when it gets there.
    spawn_value_button(ChildSpawner{row, cmds}, Label{{}, 14.0f, style::gold},
                       MenuValue{menu_value::ResetPageLabel{}}, 150.0f, menu_action::ResetPage{});
    spawn_text(cmds, row, std::string(credit_line),
               TextStyle{10.0f, ui::srgba(0.75f, 0.75f, 0.70f, 0.45f)});
    ui::Node group_node;
    group_node.column_gap = ui::px(10);
    const Entity group = cmds.spawn(group_node, ui::Pickable::ignore()).set_parent(row).id();
    const Label exit{"Exit Game", 14.0f, style::gold};
    spawn_menu_button(ChildSpawner{group, cmds}, 140.0f, exit, menu_action::ExitGame{});
    if (place == MenuPlace{true}) {
        spawn_menu_button(ChildSpawner{group, cmds}, 140.0f,
                          Label{"Watch Last Match", 14.0f, style::gold},
                          menu_action::WatchLastMatch{});
    }
    // At most one of the two middle buttons appears: a match offers leaving, the town offers the
    // replay, and the lobby has just the exit and close buttons.
    if (place == MenuPlace{false}) {
        spawn_menu_button(ChildSpawner{group, cmds}, 140.0f,
                          Label{"Leave Match", 14.0f, style::gold}, menu_action::LeaveMatch{});
    }
    spawn_menu_button(ChildSpawner{group, cmds}, 140.0f,
                      Label{place ? "Return to Game" : "Close", 14.0f, style::gold},
                      menu_action::CloseMenu{});
}

}  // namespace
}  // namespace vornhall::play::menu
