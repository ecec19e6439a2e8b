#include "client/play/lobby/lobby_screen.hpp"

#include <array>
#include <string>

#include "engine/ui/decoration.hpp"
#include "engine/ui/focus.hpp"
#include "engine/ui/picking.hpp"
#include "engine/ui/style.hpp"
#include "engine/ui/text_input.hpp"

#include "client/play/lobby/lobby_plugin.hpp"
#include "client/play/lobby/micro_menu.hpp"
#include "client/play/lobby/practice.hpp"
#include "client/play/lobby/roster/roster.hpp"
#include "client/play/lobby/social/add_friend.hpp"
#include "client/play/shared/keeps_columns_clear.hpp"
#include "client/toolkit/skin.hpp"
#include "client/toolkit/ui.hpp"
#include "client/toolkit/window.hpp"
#include "client/play/shared/floating_labels.hpp"

namespace vornhall::play {

namespace {

using namespace ecs;

void spawn_heroes_column(Entity root, Commands& cmds);
void spawn_social_panel(Entity root, Commands& cmds);
void spawn_top_column(Entity root, Commands& cmds);

void press_bracket(Trigger<Clicked> click, Query<const BracketButton&> buttons,
                   ResMut<ChosenBracket> chosen);
void press_practice(Trigger<Clicked> click, Commands cmds);

/// The bracket buttons' labels in code order.
constexpr std::array<std::string_view, 4> bracket_labels = {"1v1", "2v2", "3v3", "Shuffle"};

ui::Node column() {
    ui::Node node;
    node.flex_direction = ui::FlexDirection::Column;
    return node;
}

}  // namespace

// --- Building ---

void spawn_lobby_ui(Entity root, Commands& cmds) {
    spawn_heroes_column(root, cmds);
    spawn_social_panel(root, cmds);
    spawn_top_column(root, cmds);
}

EntityCommands spawn_label(Commands& cmds, Entity parent, std::string_view text, float size,
                           ui::Color color) {
    EntityCommands label =
        cmds.spawn(ui::Text{std::string(text)}, ui::TextFont{{}, size, ui::FontWeight::Normal},
                   ui::TextColor{color}, interface_shadow(), ui::Pickable::ignore());
    label.set_parent(parent);
    return label;
}

EntityCommands spawn_dark_button(Commands& cmds, Entity parent, ui::Node node, ui::Color border) {
    node.border = ui::UiRect::all(ui::px(1));
    EntityCommands button =
        cmds.spawn(std::move(node), UiButton{}, ui::BackgroundColor{lobby_look::button_fill},
                   ui::BorderColor::all(border));
    button.set_parent(parent);
    return button;
}

LabelledButton spawn_carved_button(Commands& cmds, Entity parent, std::string_view label,
                                   float font_size, ui::Display display) {
    ui::Node node;
    node.display = display;
    node.padding = ui::UiRect::axes(ui::px(22), ui::px(8));
    node.justify_content = ui::JustifyContent::Center;
    node.align_items = ui::AlignItems::Center;
    const Entity button =
        spawn_dark_button(cmds, parent, node, lobby_look::bronze).insert(Carved{}).id();
    return {button, spawn_label(cmds, button, label, font_size, lobby_look::gold).id()};
}

Entity spawn_text_button(Entity parent, Commands& cmds, std::string_view label, float font_size) {
    const LabelledButton made = spawn_carved_button(cmds, parent, label, font_size);
    cmds.entity(made.button).observe([](Trigger<Clicked>, Commands queue) {
        queue.run_system_cached(enter_zizor<true>);
    });
    return made.label;
}

// --- Button actions ---

void fold_heroes(Trigger<Clicked>, ResMut<Settings> settings) {
    settings->interface.heroes_folded = !settings.get().interface.heroes_folded;
}

void press_social(Trigger<Clicked>, ResMut<Settings> settings) {
    settings->interface.social_closed = !settings.get().interface.social_closed;
}

void close_social_panel(Trigger<Clicked>, ResMut<Settings> settings) {
    settings->interface.social_closed = true;
}

namespace {

/// The heroes column on the right: the framed panel with its header, the scrolling body with
/// the roster's parts and the sheet holder.
void spawn_heroes_column(Entity root, Commands& cmds) {
    ui::Node column_node = column();
    column_node.position_type = ui::PositionType::Absolute;
    column_node.right = ui::px(20);
    column_node.top = ui::px(16);
    column_node.bottom = ui::px(82);
    column_node.align_items = ui::AlignItems::End;
    const Entity heroes_column =
        cmds.spawn(column_node, ui::Pickable::ignore(), ClearOfMicroMenu{82.0f},
                   Name{"heroes column"})
            .set_parent(root)
            .id();

    ui::Node panel_node = column();
    panel_node.width = ui::px(290);
    panel_node.max_height = ui::percent(100);
    panel_node.padding = ui::UiRect::all(ui::px(14));
    panel_node.row_gap = ui::px(8);
    const Entity panel = cmds.spawn(panel_node, Backdrop{30.0f}, KeepsPlatesClear{}, KeepsTargetClear{},
                                    Name{"heroes panel"})
                             .set_parent(heroes_column)
                             .id();

    ui::Node header_node;
    header_node.padding = ui::UiRect::axes(ui::px(8), ui::px(0));
    header_node.align_items = ui::AlignItems::Center;
    header_node.justify_content = ui::JustifyContent::SpaceBetween;
    const Entity header = cmds.spawn(header_node).set_parent(panel).id();
    spawn_label(cmds, header, "Heroes", 18.0f, lobby_look::gold);
    ui::Node fold_node;
    fold_node.width = ui::px(22);
    fold_node.height = ui::px(22);
    fold_node.justify_content = ui::JustifyContent::Center;
    fold_node.align_items = ui::AlignItems::Center;
    const Entity fold =
        spawn_dark_button(cmds, header, fold_node, lobby_look::bronze).observe(fold_heroes).id();
    cmds.spawn(ui::Text{"\u2212"}, ui::TextFont{{}, 16.0f, ui::FontWeight::Normal},
               ui::TextColor{lobby_look::gold}, ui::Pickable::ignore(), FoldSign{})
        .set_parent(fold);

    ui::Node body_node = column();
    body_node.min_height = ui::px(0);
    body_node.row_gap = ui::px(8);
    body_node.overflow = ui::Overflow{ui::OverflowAxis::Visible, ui::OverflowAxis::Scroll};
    const Entity body =
        cmds.spawn(body_node, HeroesBody{}, ui::ScrollPosition{}).set_parent(panel).id();

    ui::Node picker_node;
    picker_node.display = ui::Display::None;
    picker_node.padding = ui::UiRect::axes(ui::px(8), ui::px(0));
    picker_node.row_gap = ui::px(4);
    picker_node.column_gap = ui::px(6);
    picker_node.flex_wrap = ui::FlexWrap::Wrap;
    picker_node.align_items = ui::AlignItems::Center;
    picker_node.flex_shrink = 0.0f;
    cmds.spawn(picker_node, TitlePicker{}).set_parent(body);

    ui::Node frame_node;
    frame_node.padding = ui::UiRect::all(ui::px(3));
    // NOTE: the body's parts keep their height, so a long list scrolls the body instead of
    // being squeezed into it.
    frame_node.flex_shrink = 0.0f;
    const Entity frame = cmds.spawn(frame_node, tooltip_background_skin(), Name{"hero list frame"})
                             .set_parent(body)
                             .id();
    ui::Node border_node;
    border_node.position_type = ui::PositionType::Absolute;
    border_node.left = ui::px(-2);
    border_node.right = ui::px(-2);
    border_node.top = ui::px(-2);
    border_node.bottom = ui::px(-2);
    cmds.spawn(border_node, tooltip_border_skin(), ui::ZIndex{1}, ui::Pickable::ignore())
        .set_parent(frame);
    ui::Node list_node = column();
    list_node.flex_grow = 1.0f;
    cmds.spawn(list_node, List{}).set_parent(frame);

    ui::Node description_node = column();
    description_node.padding = ui::UiRect::axes(ui::px(8), ui::px(0));
    description_node.row_gap = ui::px(6);
    description_node.flex_shrink = 0.0f;
    cmds.spawn(description_node, Description{}).set_parent(body);

    const Entity error = spawn_label(cmds, body, "", 12.0f, ui::srgba(1.0f, 0.35f, 0.3f, 1.0f))
                             .insert(ErrorLine{})
                             .id();
    ui::Node error_node;
    error_node.margin = ui::UiRect{ui::px(8), ui::px(8), ui::px(0), ui::px(0)};
    error_node.flex_shrink = 0.0f;
    cmds.entity(error).insert(error_node);

    ui::Node holder_node = column();
    holder_node.margin = ui::UiRect{ui::px(0), ui::px(0), ui::px(4), ui::px(0)};
    holder_node.flex_shrink = 0.0f;
    const Entity holder = cmds.spawn(holder_node, SheetHolder{}).set_parent(body).id();
    spawn_sheet_button(holder, cmds);
}

/// The social panel on the left, hidden until the social panel shows it.
void spawn_social_panel(Entity root, Commands& cmds) {
    ui::Node panel_node = column();
    panel_node.display = ui::Display::None;
    panel_node.position_type = ui::PositionType::Absolute;
    panel_node.left = ui::px(20);
    panel_node.top = ui::px(20);
    panel_node.width = ui::px(250);
    panel_node.padding = ui::UiRect::all(ui::px(12));
    panel_node.row_gap = ui::px(8);
    const Entity panel = cmds.spawn(panel_node, Backdrop{30.0f}, SocialPanel{}, KeepsStatusClear{},
                                    KeepsPlatesClear{}, Name{"social panel"})
                             .set_parent(root)
                             .id();

    cmds.entity(spawn_close_button(cmds, panel, "close social panel")).observe(close_social_panel);

    spawn_label(cmds, panel, "", 13.0f, lobby_look::pale).insert(OnlineLine{});

    ui::Node friends_node = column();
    friends_node.row_gap = ui::px(3);
    const Entity friends = cmds.spawn(friends_node).set_parent(panel).id();
    ui::Node friends_header;
    friends_header.column_gap = ui::px(6);
    friends_header.align_items = ui::AlignItems::Center;
    const Entity header = cmds.spawn(friends_header).set_parent(friends).id();
    spawn_label(cmds, header, "Friends", 15.0f, lobby_look::gold);
    const Entity count =
        spawn_label(cmds, header, "", 11.0f, lobby_look::pale).insert(FriendsCount{}).id();
    ui::Node count_node;
    count_node.flex_grow = 1.0f;
    cmds.entity(count).insert(count_node);

    ui::Node list_node = column();
    list_node.max_height = ui::px(210);
    list_node.row_gap = ui::px(3);
    list_node.overflow = ui::Overflow{ui::OverflowAxis::Visible, ui::OverflowAxis::Scroll};
    cmds.spawn(list_node, FriendsList{}, ui::ScrollPosition{}).set_parent(friends);

    ui::Node none_node = column();
    none_node.display = ui::Display::None;
    none_node.row_gap = ui::px(4);
    const Entity none = cmds.spawn(none_node, NoFriends{}).set_parent(friends).id();
    spawn_label(cmds, none, "Right-click a player to add them.", 12.0f, lobby_look::pale);
    ui::Node add_row;
    add_row.column_gap = ui::px(6);
    add_row.align_items = ui::AlignItems::Center;
    const Entity row = cmds.spawn(add_row).set_parent(none).id();

    ui::Node field_frame;
    field_frame.height = ui::px(22);
    field_frame.padding = ui::UiRect::axes(ui::px(6), ui::px(2));
    field_frame.border = ui::UiRect::all(ui::px(1));
    field_frame.flex_grow = 1.0f;
    field_frame.overflow = ui::Overflow::clip();
    field_frame.align_items = ui::AlignItems::Center;
    const Entity frame = cmds.spawn(field_frame, AddFriendFrame{},
                                    ui::BorderColor::all(ui::srgba(0.85f, 0.7f, 0.3f, 0.35f)),
                                    ui::BackgroundColor{ui::srgba(0.02f, 0.02f, 0.03f, 0.85f)})
                             .set_parent(row)
                             .id();
    ui::Node hint_node;
    hint_node.position_type = ui::PositionType::Absolute;
    hint_node.left = ui::px(6);
    cmds.spawn(ui::Text{"Add Friend"}, hint_node, ui::TextFont{{}, 12.0f, ui::FontWeight::Normal},
               ui::TextColor{lobby_look::muted}, ui::Pickable::ignore(), AddFriendHint{})
        .set_parent(frame);
    ui::Node input_node;
    input_node.flex_grow = 1.0f;
    ui::TextInput input;
    input.max_chars = add_friend_limit;
    cmds.spawn(input, input_node, ui::TextFont{{}, 12.0f, ui::FontWeight::Normal},
               ui::TextColor{ui::white}, ui::TabIndex{0}, AddFriendField{})
        .set_parent(frame);

    ui::Node add_node;
    add_node.padding = ui::UiRect::axes(ui::px(6), ui::px(1));
    const Entity add =
        spawn_dark_button(cmds, row, add_node, lobby_look::bronze)
            .insert(AddFriendButton{})
            .observe(submit_add_friend_fields)
            .id();
    spawn_label(cmds, add, "Add", 11.0f, lobby_look::gold);

    ui::Node party_node = column();
    party_node.row_gap = ui::px(3);
    cmds.spawn(party_node, PartyList{}).set_parent(panel);
}

/// The top column: the bar with the bracket choice, the enter button and the practice button,
/// and the two status lines under it.
void spawn_top_column(Entity root, Commands& cmds) {
    ui::Node column_node = column();
    column_node.position_type = ui::PositionType::Absolute;
    column_node.top = ui::px(14);
    column_node.width = ui::percent(100);
    column_node.row_gap = ui::px(6);
    column_node.align_items = ui::AlignItems::Center;
    const Entity top =
        cmds.spawn(column_node, ui::Pickable::ignore(), Name{"lobby top"}).set_parent(root).id();

    ui::Node bar_node;
    bar_node.padding = ui::UiRect::axes(ui::px(14), ui::px(8));
    bar_node.column_gap = ui::px(10);
    bar_node.align_items = ui::AlignItems::Center;
    const Entity bar =
        cmds.spawn(bar_node, Backdrop{22.0f}, TopPart::Bar, KeepsStatusClear{}, KeepsPlatesClear{},
                   Name{"lobby bar"})
            .set_parent(top)
            .id();

    const Entity choice = cmds.spawn(ui::Node{}, TopPart::Brackets).set_parent(bar).id();
    ui::Node row_node;
    row_node.column_gap = ui::px(6);
    const Entity row = cmds.spawn(row_node).set_parent(choice).id();
    for (std::uint8_t code = 0; code < bracket_labels.size(); ++code) {
        ui::Node button_node;
        button_node.width = ui::px(56);
        button_node.padding = ui::UiRect{ui::px(0), ui::px(0), ui::px(4), ui::px(4)};
        button_node.justify_content = ui::JustifyContent::Center;
        const Entity button = spawn_dark_button(cmds, row, button_node, lobby_look::muted)
                                  .insert(BracketButton{static_cast<protocol::Bracket>(code)})
                                  .observe(press_bracket)
                                  .id();
        spawn_label(cmds, button, bracket_labels[code], 15.0f, lobby_look::gold);
    }

    const Entity enter = cmds.spawn(ui::Node{}, TopPart::Enter).set_parent(bar).id();
    const Entity enter_label = spawn_text_button(enter, cmds, "Enter Zizor", 16.0f);
    cmds.entity(enter_label).insert(EnterLabel::TopBar);

    const Entity practice = cmds.spawn(ui::Node{}, TopPart::Practice).set_parent(bar).id();
    cmds.entity(spawn_carved_button(cmds, practice, "Practice", 16.0f).button)
        .observe(press_practice);

    spawn_label(cmds, top, "", 15.0f, ui::white).insert(ConnectionLine{});
    const Entity detail = spawn_label(cmds, top, "", 11.0f, ui::srgba(0.66f, 0.66f, 0.62f, 1.0f))
                              .insert(QueueDetail{})
                              .id();
    ui::Node detail_node;
    detail_node.margin = ui::UiRect{ui::px(0), ui::px(0), ui::px(-4), ui::px(0)};
    cmds.entity(detail).insert(detail_node);
}

/// A bracket button: chooses its bracket and keeps it on disk.
void press_bracket(Trigger<Clicked> click, Query<const BracketButton&> buttons,
                   ResMut<ChosenBracket> chosen) {
    if (Maybe<const BracketButton&> button = buttons.get(click.target())) {
        keep_bracket(button->bracket, chosen);
    }
}

/// The practice button: opens the practice window, or closes it again.
void press_practice(Trigger<Clicked>, Commands cmds) { cmds.run_system_cached(practice::open); }

}  // namespace

}  // namespace vornhall::play
