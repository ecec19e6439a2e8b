/*
 * Runs the player menu opened on a name and the question asked before a friend is removed. A name
 * left in ChatMenu's pending field becomes an OpenMenu, which spawn_chat_menu turns into entities;
 * clicks, Escape and dismissal just clear that state, and the same system then takes the entities
 * away. Choosing to remove a friend fills UnfriendAsked, from which show_unfriend_window spawns or
 * removes its window in the same manner. fill_chat_menu, the Escape check and spawn_chat_menu run
 * chained in that order, so a menu filled or closed by the first two is drawn or removed by the
 * third in the same pass.
 */
#include "client/play/chat/chat_menu.hpp"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "engine/core/unicode.hpp"
#include "engine/input/input_state.hpp"
#include "engine/ui/picking.hpp"
#include "engine/ui/style.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "client/base/states.hpp"
#include "client/online/net_plugin.hpp"
#include "client/play/inspect/inspect.hpp"
#include "client/play/inspect/unit_menu.hpp"
#include "client/play/lobby/lobby_screen.hpp"
#include "client/play/menu/menu.hpp"
#include "client/toolkit/appear.hpp"
#include "client/toolkit/button.hpp"
#include "client/toolkit/skin.hpp"
#include "client/toolkit/ui.hpp"
#include "client/toolkit/window.hpp"
#include "session/requests.hpp"

namespace vornhall::play::chat_menu {

using namespace ecs;

namespace {

void fill_chat_menu(ResMut<ChatMenu> menu, NonSend<online::NetState> net, Res<Ignored> ignored,
                    OptRes<StaffRank> rank, Res<State<AppState>> state,
                    OptRes<ui::UiSurface> surface, OptRes<ui::UiScale> scale,
                    OptRes<input::InputState> input);
void close_chat_menu_on_escape(ResMut<input::InputState> input, ResMut<ChatMenu> menu);
void spawn_chat_menu(Res<ChatMenu> menu, Query<Entity, With<MenuRoot>> roots,
                     Local<std::optional<OpenMenu>> shown, Commands cmds);
void show_unfriend_window(ResMut<UnfriendAsked> asked, OptResMut<Inspecting> inspecting,
                          Query<Entity, With<UnfriendWindow>> windows,
                          Local<std::optional<UnfriendAsked>> shown, Commands cmds);
void reset_chat_menu(ResMut<ChatMenu> menu, ResMut<UnfriendAsked> asked,
                     Query<Entity, With<MenuRoot>> roots, Commands cmds);

/// A player menu row's action; none on "Cancel".
struct RowAction {
    std::optional<MenuAction> action;
};

void close_menu_on_click(Trigger<ui::Pointer<ui::Click>> click, ResMut<ChatMenu> menu);
void close_menu_on_dismiss(Trigger<Dismiss> dismissed, ResMut<ChatMenu> menu);
void run_menu_action(Trigger<ui::Pointer<ui::Click>> click, Query<const RowAction&> rows,
                     ResMut<ChatMenu> menu, ResMut<ChatDraft> draft, ResMut<Ignored> ignored,
                     ResMut<UnfriendAsked> asked, NonSendMut<online::NetState> net,
                     Commands cmds);
void confirm_unfriend(Trigger<Confirm> confirmed, Commands cmds);
void press_remove(Trigger<Clicked> pressed, Commands cmds);
void cancel_unfriend(Trigger<Clicked> pressed, Commands cmds);
void dismiss_unfriend(Trigger<Dismiss> dismissed, ResMut<UnfriendAsked> asked);

void spawn_menu(Commands& cmds, const OpenMenu& open);
void spawn_menu_row(Commands& cmds, Entity panel, std::string_view label,
                    std::optional<MenuAction> action);
void spawn_unfriend_window(Commands& cmds, std::string_view name);
MenuFacts facts_for(const session::GameSession& session, const Ignored& ignored,
                    std::string_view name, bool is_in_match);

}  // namespace

void ChatMenuPlugin::build(App& app) const {
    app.init_resource<ChatDraft>().init_resource<ChatMenu>().init_resource<UnfriendAsked>();
    // NOTE: the staff dialog and the window keys (the unfriend window, and the menu itself
    // as the topmost dismissable window) take Escape first: the menu closes on a press no
    // dialog above it took, and takes it before the game menu could open on it.
    app.add_systems(Update, chain(fill_chat_menu, close_chat_menu_on_escape, spawn_chat_menu)
                                .after(ModerationSet::Dialog)
                                .after(WindowSet::Keys)
                                .before(menu::MenuSet::Escape)
                                .run_if(in_state(AppState::Lobby) || state_exists<InWorld>()))
        .add_systems(Update, system(show_unfriend_window).run_if(state_exists<InWorld>()))
        .add_systems(OnExit{AppState::Lobby}, reset_chat_menu)
        .add_systems(OnExit{InWorld{}}, reset_chat_menu);
}

// --- Rules ---

std::string draft_for(std::string_view command, std::string_view name) {
    if (name.find(' ') != std::string_view::npos) {
        return fmt::format("{} \"{}\" ", command, name);
    }
    return fmt::format("{} {} ", command, name);
}

// Builds the rows in display order from the facts alone, without touching the session. The list
// has five entries when the player can be invited and four otherwise, as the friend and ignore
// rows swap their label and action but never disappear. "Cancel" and the staff rows are not part
// of it; spawn_menu adds those.
std::vector<MenuEntry> menu_entries(std::string_view name, const MenuFacts& facts) {
    const std::string player(name);
    std::vector<MenuEntry> entries;
    entries.push_back({"Whisper", menu_action::Draft{draft_for("/w", name)}});
    if (!facts.is_party_member && !facts.is_in_match) {
        entries.push_back({"Invite to Party", menu_action::InviteToParty{player}});
    }
    if (facts.friend_id) {
        // The id travels with the name because the later removal request is made by id, while the
        // name serves the question and the check that the friend is still listed.
        entries.push_back({"Remove Friend", menu_action::RemoveFriend{player, *facts.friend_id}});
    } else {
        entries.push_back({"Add Friend", menu_action::AddFriend{player}});
    }
    if (facts.is_ignored) {
        entries.push_back({"Unignore", menu_action::Unignore{player}});
    } else {
        entries.push_back({"Ignore", menu_action::Ignore{player}});
    }
    entries.push_back({"Report", menu_action::Draft{draft_for("/report", name)}});
    return entries;
}

// Estimates the panel height before anything is laid out, because place_menu needs a size to
// position it. The extra row is "Cancel": 5 entries and 2 staff rows give 6 + 2 row heights plus
// the frame and the staff header. A row added in spawn_menu has to be counted here too, or the
// menu is placed by the wrong height.
float assumed_height(std::size_t entries, std::size_t staff_rows) noexcept {
    float height = menu_size::row * static_cast<float>(entries + 1) + menu_size::frame;
    if (staff_rows > 0) {
        height += menu_size::staff_header + menu_size::row * static_cast<float>(staff_rows);
    }
    return height;
}

// Takes the whole World because it is handed to spawn_staff_actions as a callback, outside the
// systems that receive ChatMenu as a parameter.
void close_chat_menu(World& world) {
    ChatMenu& menu = world.resource<ChatMenu>();
    if (menu.open) {
        menu.open.reset();
    }
}

// --- One-shot systems ---

void keep_friend(ResMut<UnfriendAsked> asked) {
    if (asked.get().friend_name) {
        asked->friend_name.reset();
    }
}

// Reached from both the Confirm trigger and the "Remove" button. The first call takes the name, so
// a second one for the same question returns at once and no request is made twice.
void remove_friend(ResMut<UnfriendAsked> asked, NonSendMut<online::NetState> net) {
    if (!asked.get().friend_name) {
        return;
    }
    // The name is taken before the session checks, so the window closes even when nothing can be
    // removed.
    const std::string name = *std::exchange(asked->friend_name, std::nullopt);
    // Change detection is bypassed for the lookup and restored by set_changed below, so that a
    // call that ends without a request does not flag the network state.
    session::GameSession* live = online::live_session(net.bypass_change_detection());
    // NOTE: a friend who left the friends list since the question was asked is not removed.
    if (live == nullptr || session::find_player_by_name(*live, name) == nullptr) {
        return;
    }
    // The id is still in place here, because the exchange above emptied the name alone.
    session::remove_friend(*live, asked.get().friend_id);
    net.set_changed();
}

namespace {

void fill_chat_menu(ResMut<ChatMenu> menu, NonSend<online::NetState> net, Res<Ignored> ignored,
                    OptRes<StaffRank> rank, Res<State<AppState>> state,
                    OptRes<ui::UiSurface> surface, OptRes<ui::UiScale> scale,
                    OptRes<input::InputState> input) {
    // NOTE: read through `get()` first, so that a frame without a right-click writes nothing.
    if (!menu.get().pending) {
        return;
    }
    // The request is consumed before the checks below, so a refused one is dropped instead of
    // being tried again on the next frame. A menu that is already open stays as it is in that
    // case.
    const std::string name = *std::exchange(menu->pending, std::nullopt);
    const session::GameSession* session = online::live_session(net.get());
    if (session == nullptr) {
        return;
    }
    // No menu opens on the player's own name, and letter case does not matter: ANN matches Ann.
    // Without a welcome the own name is unknown and the test is skipped.
    if (session->welcome && equals_ascii_case_blind(session->welcome->name, name)) {
        return;
    }
    // Without a surface there is no window to place the menu in.
    if (!surface) {
        return;
    }
    OpenMenu open;
    open.name = name;
    open.entries = menu_entries(name, facts_for(*session, ignored.get(), name,
                                                state->get() == AppState::Match));
    // A missing rank resource counts as a default StaffRank. The resulting span is copied into the
    // menu, which outlives this call.
    const std::span<const StaffAction> staff = staff_actions_for(rank ? rank.get() : StaffRank{});
    open.staff_actions.assign(staff.begin(), staff.end());
    const MenuAnchor placed = menu_anchor(surface.get(), scale ? scale->value : 1.0f,
                                          input ? input->cursor_physical : std::nullopt);
    // The entries and staff rows must be filled in by now, since their counts decide the height
    // used for placement.
    open.at = place_menu(placed.anchor, placed.window, menu_size::width,
                         assumed_height(open.entries.size(), open.staff_actions.size()));
    menu->open = std::move(open);
}

// Both resources are read through get() first, so a frame without an open menu or without the key
// flags neither as changed. The press is consumed along with the closing so that one Escape does
// not also act on systems that run later.
void close_chat_menu_on_escape(ResMut<input::InputState> input, ResMut<ChatMenu> menu) {
    if (!menu.get().open || !input.get().keys.just_pressed(input::KeyCode::Escape)) {
        return;
    }
    consume_key_press(*input, input::KeyCode::Escape, input::NamedKey::Escape);
    menu->open.reset();
}

// Compares the wanted menu with the one last drawn by content, not by change flag, so a write that
// leaves an equal menu does not rebuild the entities. On a difference the old roots go first,
// which also covers a menu replaced directly by another.
void spawn_chat_menu(Res<ChatMenu> menu, Query<Entity, With<MenuRoot>> roots,
                     Local<std::optional<OpenMenu>> shown, Commands cmds) {
    if (menu->open == *shown) {
        return;
    }
    for (Entity root : roots) {
        cmds.entity(root).despawn();
    }
    *shown = menu->open;
    if (menu->open) {
        spawn_menu(cmds, *menu->open);
    }
}

void show_unfriend_window(ResMut<UnfriendAsked> asked, OptResMut<Inspecting> inspecting,
                          Query<Entity, With<UnfriendWindow>> windows,
                          Local<std::optional<UnfriendAsked>> shown, Commands cmds) {
    // A request from the inspect side is moved into UnfriendAsked, replacing a question already
    // there, so both origins share one window and one removal path.
    if (inspecting && inspecting.get().unfriend) {
        Unfriend request = *std::exchange(inspecting->unfriend, std::nullopt);
        *asked = UnfriendAsked{request.friend_id, std::move(request.name)};
    }
    // An UnfriendAsked without a name becomes an empty question. The id left behind by an answered
    // question therefore plays no part in the comparison.
    std::optional<UnfriendAsked> question;
    if (asked.get().friend_name) {
        question = asked.get();
    }
    // An equal question is not enough to skip the work: the window may have been despawned on
    // leaving the world while the remembered question survived. If a question stands and no window
    // exists, one is spawned again.
    if (question == *shown && (!question || !windows.is_empty())) {
        return;
    }
    for (Entity window : windows) {
        cmds.entity(window).despawn();
    }
    *shown = question;
    if (question) {
        spawn_unfriend_window(cmds, *question->friend_name);
    }
}

void reset_chat_menu(ResMut<ChatMenu> menu, ResMut<UnfriendAsked> asked,
                     Query<Entity, With<MenuRoot>> roots, Commands cmds) {
    if (menu.get().pending || menu.get().open) {
        menu->pending.reset();
        menu->open.reset();
    }
    if (asked.get().friend_name) {
        asked->friend_name.reset();
    }
    // The roots are despawned here because spawn_chat_menu may not run again after the state exit.
    // The unfriend window needs no such step, as it carries its own despawn on leaving InWorld.
    for (Entity root : roots) {
        cmds.entity(root).despawn();
    }
}

/// A click with any button on the full-window layer, outside the panel, closes the menu.
void close_menu_on_click(Trigger<ui::Pointer<ui::Click>> click, ResMut<ChatMenu> menu) {
    // Stopped before the open test, so the click goes no further even if the menu has already been
    // closed.
    click.propagate(false);
    if (menu.get().open) {
        menu->open.reset();
    }
}

void close_menu_on_dismiss(Trigger<Dismiss>, ResMut<ChatMenu> menu) {
    if (menu.get().open) {
        menu->open.reset();
    }
}

/// A row's click: stopped for every button; the primary one closes the menu, then performs
/// the row's action ("Cancel" has none).
void run_menu_action(Trigger<ui::Pointer<ui::Click>> click, Query<const RowAction&> rows,
                     ResMut<ChatMenu> menu, ResMut<ChatDraft> draft, ResMut<Ignored> ignored,
                     ResMut<UnfriendAsked> asked, NonSendMut<online::NetState> net,
                     Commands cmds) {
    click.propagate(false);
    auto row = rows.get(click.target());
    // A click with another button leaves the menu open and does nothing.
    if (!row || click->event.button != ui::PointerButton::Primary) {
        return;
    }
    // This clears the resource alone. The row entity lives until spawn_chat_menu runs, so the
    // action read from it below stays valid.
    if (menu.get().open) {
        menu->open.reset();
    }
    if (!row->action) {
        return;
    }
    // The session may be null. Invitations and friend requests are then skipped, while ignoring,
    // drafting and asking to unfriend still work.
    session::GameSession* live = online::live_session(net.bypass_change_detection());
    std::optional<std::string> own;
    // The own name is passed to ignore_player and stays empty until a welcome has arrived.
    if (live != nullptr && live->welcome) {
        own = live->welcome->name;
    }
    const MenuAction& action = *row->action;
    if (const auto* invite = std::get_if<menu_action::InviteToParty>(&action)) {
        if (live != nullptr) {
            session::invite_to_party(*live, invite->name);
            // Needed because the session was reached with change detection bypassed; without it,
            // systems that watch for changes would miss the request.
            net.set_changed();
        }
    } else if (const auto* befriend = std::get_if<menu_action::AddFriend>(&action)) {
        if (live != nullptr) {
            session::add_friend(*live, protocol::FriendName{befriend->name});
            net.set_changed();
        }
    } else if (const auto* removal = std::get_if<menu_action::RemoveFriend>(&action)) {
        *asked = UnfriendAsked{removal->friend_id, removal->name};
    } else if (const auto* ignore = std::get_if<menu_action::Ignore>(&action)) {
        // The returned text comes back as a ShowLine, which take_chat_lines logs like a received
        // line.
        cmds.write_message(ShowLine{notice_line(ignore_player(*ignored, ignore->name, own))});
    } else if (const auto* unignore = std::get_if<menu_action::Unignore>(&action)) {
        cmds.write_message(ShowLine{notice_line(unignore_player(*ignored, unignore->name))});
    } else if (const auto* text = std::get_if<menu_action::Draft>(&action)) {
        // Replaces the whole draft, so text typed before is lost.
        draft->text = text->text;
    }
}

void confirm_unfriend(Trigger<Confirm>, Commands cmds) { cmds.run_system_cached(remove_friend); }

void press_remove(Trigger<Clicked>, Commands cmds) { cmds.run_system_cached(remove_friend); }

void cancel_unfriend(Trigger<Clicked>, Commands cmds) { cmds.run_system_cached(keep_friend); }

// Dismissing the window has the same effect as "Cancel", without going through a queued system.
void dismiss_unfriend(Trigger<Dismiss>, ResMut<UnfriendAsked> asked) {
    if (asked.get().friend_name) {
        asked->friend_name.reset();
    }
}

/// Queues the menu: the full-window layer that closes it, the panel at `at` with the title,
/// the rows, the staff section and "Cancel".
void spawn_menu(Commands& cmds, const OpenMenu& open) {
    // The root carries MenuRoot, the marker by which spawn_chat_menu and reset_chat_menu find the
    // menu to despawn.
    const Entity root = cmds.spawn(full_size_node(), MenuRoot{},
                                   ui::GlobalZIndex{menu_size::z}, Dismissable{},
                                   Name{"player menu"})
                            .observe(close_menu_on_click)
                            .observe(close_menu_on_dismiss)
                            .id();
    const Entity panel =
        cmds.spawn(menu_panel_node(open.at, menu_size::width),
                   ui::BackgroundColor{panel_art::fill}, Backdrop{22.0f},
                   Appear::scale(0.97f, 0.12f, 0.08f), Name{"player menu panel"})
            .set_parent(root)
            .observe(stop_click)
            .id();
    spawn_label(cmds, panel, open.name, 14.0f, lobby_look::gold);
    for (const MenuEntry& entry : open.entries) {
        spawn_menu_row(cmds, panel, entry.label, entry.action);
    }
    // Staff rows get their own closing callback, since they do not pass through run_menu_action.
    spawn_staff_actions(cmds, panel, open.name, open.staff_actions, close_chat_menu);
    // "Cancel" goes last and carries no action, so its click ends right after the menu is closed.
    spawn_menu_row(cmds, panel, "Cancel", std::nullopt);
}

// The action is stored on the row entity, which lets one observer serve all rows by looking up the
// clicked target.
void spawn_menu_row(Commands& cmds, Entity panel, std::string_view label,
                    std::optional<MenuAction> action) {
    spawn_menu_row_node(cmds, panel, label)
        .insert(RowAction{std::move(action)})
        .observe(run_menu_action);
}

/// Queues the unfriend window: a full-window layer that takes no clicks, centring the framed
/// question with "Remove" and "Cancel"; tied to the world.
void spawn_unfriend_window(Commands& cmds, std::string_view name) {
    ui::Node root_node = full_size_node();
    root_node.justify_content = ui::JustifyContent::Center;
    root_node.align_items = ui::AlignItems::Center;
    // Confirmable and Dismissable go with the two observers on this root, so the question can be
    // answered without its buttons. The despawn on leaving InWorld works independently of
    // UnfriendAsked.
    const Entity root =
        cmds.spawn(root_node, UnfriendWindow{}, ui::GlobalZIndex{unfriend_z},
                   ui::Pickable::ignore(), Appear::scale(0.97f, 0.12f, 0.08f), Confirmable{},
                   Dismissable{}, DespawnOnExit<InWorld>{InWorld{}}, Name{"unfriend window"})
            .observe(confirm_unfriend)
            .observe(dismiss_unfriend)
            .id();
    ui::Node panel_node;
    panel_node.padding = ui::UiRect::axes(ui::px(24), ui::px(16));
    panel_node.flex_direction = ui::FlexDirection::Column;
    panel_node.row_gap = ui::px(12);
    panel_node.align_items = ui::AlignItems::Center;
    const Entity panel =
        cmds.spawn(panel_node, Backdrop{30.0f}, Name{"unfriend panel"}).set_parent(root).id();
    spawn_label(cmds, panel, fmt::format("Remove {} from your friends?", name), 16.0f,
                lobby_look::gold);
    ui::Node row_node;
    row_node.flex_direction = ui::FlexDirection::Row;
    row_node.column_gap = ui::px(12);
    const Entity row = cmds.spawn(row_node, Name{"unfriend buttons"}).set_parent(panel).id();
    // The observers are attached to the button entity inside the returned value, and both end in
    // the same one-shot systems as the other ways to answer.
    cmds.entity(spawn_carved_button(cmds, row, "Remove", 16.0f).button).observe(press_remove);
    cmds.entity(spawn_carved_button(cmds, row, "Cancel", 16.0f).button).observe(cancel_unfriend);
}

MenuFacts facts_for(const session::GameSession& session, const Ignored& ignored,
                    std::string_view name, bool is_in_match) {
    MenuFacts facts;
    // Without a friends record the player counts as no party member, so outside a match the invite
    // row is offered. The member test compares names exactly, including letter case, unlike the
    // own-name test in fill_chat_menu.
    if (session.friends) {
        const std::vector<std::string>& members = session.friends->members;
        facts.is_party_member = std::find(members.begin(), members.end(), name) != members.end();
    }
    // When the name is not found the id stays unset, and menu_entries offers "Add Friend" instead
    // of "Remove Friend".
    if (const protocol::Friend* listed = session::find_player_by_name(session, name)) {
        facts.friend_id = listed->id;
    }
    facts.is_ignored = is_ignored(ignored, name);
    facts.is_in_match = is_in_match;
    return facts;
}

}  // namespace

}  // namespace vornhall::play::chat_menu
