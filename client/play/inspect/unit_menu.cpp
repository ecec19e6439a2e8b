/*
 * Keeps the menu of a unit or friend as a description that the entities follow. A request left in
 * `Inspecting` becomes a `UnitMenu` stored there, and `show_unit_menu` compares it with the one it
 * last built and replaces the entities when they differ. The click handlers here despawn nothing
 * themselves: they reset `Inspecting::menu`, and the next comparison clears the screen. What a row
 * needs in order to act (a unit, a name, a friend id) is copied into its `MenuEntry` at spawn, so
 * a click never reads the description back.
 */
#include "client/play/inspect/unit_menu.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include <fmt/format.h>

#include "engine/ui/picking.hpp"
#include "engine/ui/style.hpp"

#include "client/base/play_set.hpp"
#include "client/base/states.hpp"
#include "client/play/shared/frame_subject.hpp"
#include "client/play/lobby/lobby_screen.hpp"
#include "client/toolkit/appear.hpp"
#include "client/toolkit/ui.hpp"
#include "session/requests.hpp"

namespace vornhall::play {

using namespace ecs;

namespace {

void close_on_outside_click(Trigger<ui::Pointer<ui::Click>> click, ResMut<Inspecting> inspecting);
void choose_entry(Trigger<ui::Pointer<ui::Click>> click, Query<const MenuEntry&> entries,
                  NonSendMut<online::NetState> net, ResMut<Inspecting> inspecting);

std::optional<UnitMenu> menu_for_unit(const session::GameSession& session, std::uint16_t unit,
                                      std::string_view own, bool is_town,
                                      std::span<const StaffAction> staff);
std::optional<UnitMenu> menu_for_friend(const session::GameSession& session,
                                        std::uint64_t friend_id, std::string_view own,
                                        bool is_town, std::span<const StaffAction> staff);
void spawn_unit_menu(Commands& cmds, const UnitMenu& menu);
void close_unit_menu(World& world);
std::optional<PartyNames> session_party(const session::GameSession& session);

}  // namespace

void add_unit_menu(App& app) {
    // The chain makes `show_unit_menu` run after `open_unit_menu`, so a request is described and
    // built in the same frame.
    app.add_systems(Update, chain(open_unit_menu, show_unit_menu)
                                .in_set(PlaySet::Present)
                                .run_if(state_exists<InWorld>()));
}

// --- Rules ---

float assumed_menu_height(std::size_t staff_rows) noexcept {
    if (staff_rows == 0) {
        return unit_menu_look::plain_height;
    }
    // Three staff rows, for example, give 184 + 3 * 22 = 250.
    return unit_menu_look::staff_base_height +
           unit_menu_look::staff_row_height * static_cast<float>(staff_rows);
}

std::array<float, 2> place_menu(std::array<float, 2> anchor, std::array<float, 2> window,
                                float width, float height) noexcept {
    // The axes flip independently. With a width of 150 in a window 1000 wide, an anchor at x = 900
    // would end at 1050, so the corner moves to 750 and the panel's right edge meets the anchor.
    // The clamp to 0 matters when the anchor is closer to the left or top edge than the panel is
    // wide or high.
    std::array<float, 2> corner = anchor;
    if (window[0] < anchor[0] + width) {
        corner[0] = std::max(anchor[0] - width, 0.0f);
    }
    if (window[1] < anchor[1] + height) {
        corner[1] = std::max(anchor[1] - height, 0.0f);
    }
    return corner;
}

// No height is set, so the panel takes its height from its rows; `assumed_menu_height` only steers
// the placement and does not size anything.
ui::Node menu_panel_node(std::array<float, 2> at, float width) {
    ui::Node node;
    node.position_type = ui::PositionType::Absolute;
    node.left = ui::px(at[0]);
    node.top = ui::px(at[1]);
    node.width = ui::px(width);
    node.padding = ui::UiRect::all(ui::px(4.4f));
    node.flex_direction = ui::FlexDirection::Column;
    node.row_gap = ui::px(4);
    return node;
}

MenuAnchor menu_anchor(const ui::UiSurface& surface, float ui_scale,
                       std::optional<glm::vec2> cursor_physical) noexcept {
    // Physical pixels per interface unit: a surface 1920 wide with a scale factor of 1.5 and a
    // `ui_scale` of 1 is 1280 units wide.
    const float per_unit = surface.scale_factor * ui_scale;
    MenuAnchor placed;
    placed.window = {surface.size.x / per_unit, surface.size.y / per_unit};
    // The far edges are exclusive: a cursor at x equal to the surface width counts as outside and
    // the menu is centred.
    const bool is_inside = cursor_physical && cursor_physical->x >= 0.0f &&
                           cursor_physical->y >= 0.0f && cursor_physical->x < surface.size.x &&
                           cursor_physical->y < surface.size.y;
    if (is_inside) {
        placed.anchor = {cursor_physical->x / per_unit, cursor_physical->y / per_unit};
    } else {
        placed.anchor = {placed.window[0] / 2.0f, placed.window[1] / 2.0f};
    }
    return placed;
}

// --- Systems ---

void open_unit_menu(NonSend<online::NetState> net, Res<Target> target, Res<Focus> focus,
                    OptRes<input::InputState> input,
                    OptRes<ui::UiSurface> surface, OptRes<ui::UiScale> scale,
                    OptRes<StaffRank> rank, ResMut<Inspecting> inspecting) {
    if (!inspecting->frame_request && !inspecting->friend_request) {
        return;
    }
    // Both requests are taken before anything can fail, so one that cannot be served now is
    // dropped instead of opening a menu in a later frame. A friend request that loses to a frame
    // request is discarded the same way.
    const std::optional<FrameSubject> frame = std::exchange(inspecting->frame_request, {});
    const std::optional<std::uint64_t> friend_id = std::exchange(inspecting->friend_request, {});
    const session::GameSession* session = online::live_session(net.get());
    if (session == nullptr || !surface) {
        return;
    }
    const MenuAnchor placed = menu_anchor(surface.get(), scale ? scale->value : 1.0f,
                                          input ? input->cursor_physical : std::nullopt);
    const std::span<const StaffAction> staff = staff_actions_for(rank ? rank.get() : StaffRank{});
    const std::string own = session->welcome ? session->welcome->name : std::string();
    const bool is_town = session->match.world && session->match.world->town;

    std::optional<UnitMenu> menu;
    if (frame) {
        const std::optional<std::uint16_t> unit =
            resolve_frame_unit(*frame, session, target->unit, focus->unit);
        // NOTE: a unit not placed in the world (no model yet, or none at all) still has a
        // frame, and its menu.
        if (!unit) {
            return;
        }
        menu = menu_for_unit(*session, *unit, own, is_town, staff);
    } else {
        // `friend_id` is set here: the early return above ruled out both requests being empty, and
        // this branch has no frame.
        menu = menu_for_friend(*session, *friend_id, own, is_town, staff);
    }
    // Returning here, as at the earlier exits, leaves a menu that is already open as it was.
    if (!menu) {
        return;
    }
    // Placement comes last because the assumed height depends on how many staff actions the menu
    // received.
    menu->position = place_menu(placed.anchor, placed.window, unit_menu_look::width,
                                assumed_menu_height(menu->staff_actions.size()));
    inspecting->menu = std::move(menu);
}

void show_unit_menu(Res<Inspecting> inspecting, Query<Entity, With<MenuRoot>> roots,
                    Local<std::optional<UnitMenu>> built, Commands cmds) {
    // Closing takes this path too: a reset menu differs from the built one, so the roots go and
    // nothing is spawned in their place.
    if (inspecting->menu == *built) {
        return;
    }
    for (Entity root : roots) {
        cmds.entity(root).despawn();
    }
    *built = inspecting->menu;
    if (inspecting->menu) {
        spawn_unit_menu(cmds, *inspecting->menu);
    }
}

namespace {

/// The menu for a unit of the world: every unit can be inspected; another player's hero also
/// gets the friend entry, the staff rows and, in the town, the party and duel entries.
std::optional<UnitMenu> menu_for_unit(const session::GameSession& session, std::uint16_t unit,
                                      std::string_view own, bool is_town,
                                      std::span<const StaffAction> staff) {
    // Stays null when the roster is absent or does not list the unit. The menu then shows a
    // made-up name such as "Unit 7" and offers no player entries.
    const protocol::RosterEntry* entry = nullptr;
    if (session.match.roster) {
        for (const protocol::RosterEntry& listed : session.match.roster->units) {
            if (listed.unit == unit) {
                entry = &listed;
                break;
            }
        }
    }
    UnitMenu menu;
    menu.unit = unit;
    menu.name = entry != nullptr ? entry->name : fmt::format("Unit {}", unit);
    const bool is_own = session::local_unit_id(session) == unit;
    // NOTE: a hero with an owner (a summoned copy) is nobody's own hero.
    const bool is_other_player = entry != nullptr && entry->class_id && !entry->owner && !is_own;
    // This early return leaves the inspect entry as the only action besides "Cancel". The name
    // comparison also excludes a unit that carries the local player's name under another unit id.
    if (!is_other_player || menu.name == own) {
        return menu;
    }
    if (is_town) {
        // `session.friends` holds the party (see `session_party`), while the friends list is
        // `player_roster->friends`. With no party nobody is a member, so the invitation is
        // offered.
        const bool is_member =
            session.friends && std::find(session.friends->members.begin(),
                                         session.friends->members.end(),
                                         menu.name) != session.friends->members.end();
        menu.can_invite = !is_member;
        menu.can_duel = true;
    }
    // Removing a friend needs the friend's id and adding one needs the unit, so each state carries
    // the key for its own request.
    if (const protocol::Friend* known = session::find_player_by_name(session, menu.name)) {
        menu.friendship = friendship::Befriended{known->id};
    } else {
        menu.friendship = friendship::NotFriend{unit};
    }
    menu.staff_actions.assign(staff.begin(), staff.end());
    return menu;
}

/// The menu for a friend of the friends list; none when the id is not listed.
std::optional<UnitMenu> menu_for_friend(const session::GameSession& session,
                                        std::uint64_t friend_id, std::string_view own,
                                        bool is_town, std::span<const StaffAction> staff) {
    if (!session.player_roster) {
        return std::nullopt;
    }
    const auto& friends = session.player_roster->friends;
    const auto listed = std::find_if(friends.begin(), friends.end(),
                                     [&](const protocol::Friend& f) { return f.id == friend_id; });
    if (listed == friends.end()) {
        return std::nullopt;
    }
    // `menu.unit` stays unset because a friend is known by id and not by unit, so this menu gets
    // no "Inspect" row.
    UnitMenu menu;
    menu.name = listed->name;
    menu.friendship = friendship::Befriended{friend_id};
    menu.staff_actions.assign(staff.begin(), staff.end());
    if (is_town) {
        // An unknown presence rules the duel out, as does any state other than online or in town.
        // `menu_for_unit` needs no such test, since its player is listed in the match.
        menu.can_duel = listed->presence &&
                        (std::holds_alternative<protocol::presence::Online>(*listed->presence) ||
                         std::holds_alternative<protocol::presence::InTown>(*listed->presence));
        menu.can_invite =
            can_invite_to_party(session_party(session), own, listed->name, listed->presence);
    }
    return menu;
}

/// A click that reaches the full-window layer closes the menu and goes no further.
void close_on_outside_click(Trigger<ui::Pointer<ui::Click>> click, ResMut<Inspecting> inspecting) {
    click.propagate(false);
    if (inspecting.get().menu) {
        inspecting->menu.reset();
    }
}

/// An entry's click: stopped at the row for every button; only the left button closes the
/// menu and performs the entry (the requests need a session, the removal does not).
void choose_entry(Trigger<ui::Pointer<ui::Click>> click, Query<const MenuEntry&> entries,
                  NonSendMut<online::NetState> net, ResMut<Inspecting> inspecting) {
    click.propagate(false);
    auto entry = entries.get(click.target());
    // Any other button is swallowed but leaves the menu open.
    if (!entry || click->event.button != ui::PointerButton::Primary) {
        return;
    }
    // Closes for every entry, "Cancel" included, and even when no session is live. `entry` can
    // still be read below, because this clears only the description and the row's entity lasts
    // until `show_unit_menu` despawns it.
    inspecting->menu.reset();
    // Handled before the session lookup because it sends nothing: it only hands the removal on
    // through `Inspecting::unfriend`.
    if (const auto* removal = std::get_if<menu_entry::RemoveFriend>(&*entry)) {
        inspecting->unfriend = removal->removal;
        return;
    }
    // Change detection is bypassed so that merely looking up the session does not mark the net
    // state changed; `set_changed` below does that once a request has been made.
    session::GameSession* live = online::live_session(net.bypass_change_detection());
    if (live == nullptr) {
        return;
    }
    if (const auto* inspect = std::get_if<menu_entry::Inspect>(&*entry)) {
        session::request_inspect(*live, inspect->unit);
        inspecting->pending = inspect->unit;
        inspecting->quiet = false;
    } else if (const auto* invite = std::get_if<menu_entry::Invite>(&*entry)) {
        session::invite_to_party(*live, invite->name);
    } else if (const auto* duel = std::get_if<menu_entry::Duel>(&*entry)) {
        session::challenge_to_duel(*live, duel->name);
    } else if (const auto* befriend = std::get_if<menu_entry::AddFriend>(&*entry)) {
        session::add_friend(*live, protocol::FriendUnit{befriend->unit});
    } else {
        // "Cancel" ends up here, as removal has already returned, and so leaves the net state
        // unmarked.
        return;
    }
    net.set_changed();
}

/// Queues one entry row: its label and the observers that light it and perform it.
void spawn_entry(Commands& cmds, Entity panel, std::string_view label, MenuEntry entry) {
    spawn_menu_row_node(cmds, panel, label).insert(std::move(entry)).observe(choose_entry);
}

/// Queues the whole menu: the full-window layer, the panel at the menu's position, the title
/// and the entries in their fixed order.
void spawn_unit_menu(Commands& cmds, const UnitMenu& menu) {
    // The layer covers the window, so a click beside the panel lands on it and closes the menu. It
    // is also the only entity carrying `MenuRoot`, which is how `show_unit_menu` finds the menu to
    // despawn; the panel and its rows hang below it.
    const Entity root =
        cmds.spawn(full_size_node(), MenuRoot{}, ui::GlobalZIndex{unit_menu_look::z},
                   DespawnOnExit<InWorld>{InWorld{}}, Name{"unit menu"})
            .observe(close_on_outside_click)
            .id();
    // As a child of the closing layer, the panel has its own click observer, so that a click on
    // its title or padding is not taken for one outside.
    const Entity panel =
        cmds.spawn(menu_panel_node(menu.position, unit_menu_look::width),
                   ui::BackgroundColor{panel_art::fill}, Backdrop{22.0f},
                   Appear::scale(0.97f, 0.12f, 0.08f), Name{"unit menu panel"})
            .set_parent(root)
            .observe(stop_click)
            .id();
    spawn_label(cmds, panel, menu.name, 14.0f, lobby_look::gold);
    if (menu.unit) {
        spawn_entry(cmds, panel, "Inspect", menu_entry::Inspect{*menu.unit});
    }
    if (menu.can_invite) {
        spawn_entry(cmds, panel, "Invite to Party", menu_entry::Invite{menu.name});
    }
    if (menu.can_duel) {
        spawn_entry(cmds, panel, "Challenge to a Duel", menu_entry::Duel{menu.name});
    }
    // When `friendship` holds neither alternative, no friend row appears.
    if (const auto* stranger = std::get_if<friendship::NotFriend>(&menu.friendship)) {
        spawn_entry(cmds, panel, "Add Friend", menu_entry::AddFriend{stranger->unit});
    } else if (const auto* known = std::get_if<friendship::Befriended>(&menu.friendship)) {
        spawn_entry(cmds, panel, "Remove Friend",
                    menu_entry::RemoveFriend{Unfriend{known->friend_id, menu.name}});
    }
    // The staff rows carry no `MenuEntry` from here, so they are given `close_unit_menu` to do the
    // closing that `choose_entry` does for the others.
    spawn_staff_actions(cmds, panel, menu.name, menu.staff_actions, close_unit_menu);
    spawn_entry(cmds, panel, "Cancel", menu_entry::Cancel{});
}

/// A staff row closes the menu before it acts.
void close_unit_menu(World& world) {
    Inspecting& inspecting = world.resource<Inspecting>();
    if (inspecting.menu) {
        inspecting.menu.reset();
    }
}

// None means there is no party at all, which `can_invite_to_party` receives as distinct from a
// party with names.
std::optional<PartyNames> session_party(const session::GameSession& session) {
    if (!session.friends) {
        return std::nullopt;
    }
    return PartyNames{session.friends->leader, session.friends->members};
}

}  // namespace

}  // namespace vornhall::play
