/*
 * Turns `Social` and the game session into the entities of the two lists, and clicks on those
 * entities back into requests. Each run, `refresh_social_panel` has `current_view` gather what the
 * rows depend on into a `SocialView`, compares it with the one kept from the last build, and on a
 * difference despawns the old rows and spawns new ones from that view alone. The spawned rows and
 * buttons carry their own data (`FriendRow`, `SocialButton`), which the click observers read.
 * Those observers only store a request, in `Social::action` or `Inspecting`; sending it or opening
 * the menu happens elsewhere.
 */
#include "client/play/lobby/social/social_panel.hpp"

#include <algorithm>
#include <numbers>
#include <utility>

#include <fmt/format.h>

#include "engine/core/stable_sort.hpp"
#include "engine/core/unicode.hpp"
#include "engine/ui/picking.hpp"
#include "engine/ui/style.hpp"

#include "client/play/shared/party_invite.hpp"
#include "client/play/lobby/lobby_screen.hpp"
#include "session/session.hpp"

namespace vornhall::play {

using namespace ecs;

namespace {

void queue_social_action(Trigger<ui::Pointer<ui::Click>> click, Query<const SocialButton&> buttons,
                         ResMut<Social> social);
void stop_button_click(Trigger<ui::Pointer<ui::Click>> click);
void open_friend_menu(Trigger<ui::Pointer<ui::Click>> click, Query<const FriendRow&> rows,
                      ResMut<Inspecting> inspecting);

SocialView current_view(const Social& social, const session::GameSession* session,
                        Entity friends_list);
void spawn_friend_row(Commands& cmds, Entity list, const Friend& listed, const SocialView& view);
void spawn_party(Commands& cmds, Entity list, const SocialView& view);
void spawn_crown(Commands& cmds, Entity row);
std::optional<PartyNames> names_of(const std::optional<Party>& party);

namespace colours {
// An offline friend's name and presence text share this colour; an online friend's two texts
// differ.
inline constexpr ui::Color offline = ui::srgba(0.5f, 0.48f, 0.42f, 1.0f);
inline constexpr ui::Color online_name = ui::srgba(0.55f, 0.85f, 1.0f, 1.0f);
inline constexpr ui::Color online_status = ui::srgba(0.75f, 0.72f, 0.62f, 1.0f);
inline constexpr ui::Color own_member = ui::srgba(1.0f, 1.0f, 1.0f, 1.0f);
inline constexpr ui::Color member = ui::srgba(0.85f, 0.83f, 0.76f, 1.0f);
inline constexpr ui::Color cell = ui::srgba(0.0f, 0.0f, 0.0f, 0.5f);
}  // namespace colours

}  // namespace

// --- Texts ---

std::string friend_status_text(const std::optional<FriendStatus>& status) {
    if (!status) {
        return "Offline";
    }
    // The queue is the one presence whose text depends on its fields: bracket code 2 with `rated`
    // false gives "Queued 3v3 (unrated)", code 3 with `rated` true gives "Queued Solo Shuffle".
    if (const auto* queued = std::get_if<protocol::presence::Queued>(&*status)) {
        static constexpr std::array<std::string_view, 4> brackets = {"1v1", "2v2", "3v3",
                                                                     "Solo Shuffle"};
        const auto code = static_cast<std::size_t>(queued->bracket);
        // The code comes from the server's presence, so it is checked against the table before
        // indexing; a code of 4 or more gives an empty bracket name.
        const std::string_view bracket = code < brackets.size() ? brackets[code] : "";
        return fmt::format("Queued {}{}", bracket, queued->rated ? "" : " (unrated)");
    }
    if (std::holds_alternative<protocol::presence::Online>(*status)) {
        return "Online";
    }
    if (std::holds_alternative<protocol::presence::InTown>(*status)) {
        return "In town";
    }
    if (std::holds_alternative<protocol::presence::InMatch>(*status)) {
        return "In a match";
    }
    // Whatever was not matched above ends here, so a presence kind added to the protocol reads as
    // watching until it gets its own branch.
    return "Watching a match";
}

std::string friends_count_text(const std::vector<Friend>& friends) {
    // Having a presence at all counts as online, whatever its kind; an empty list gives "0 / 0
    // online".
    const auto online = std::count_if(friends.begin(), friends.end(),
                                      [](const Friend& f) { return f.status.has_value(); });
    return fmt::format("{} / {} online", online, friends.size());
}

// The result points into `friends`, so the caller must keep that vector alive and unchanged while
// using it.
std::vector<const Friend*> panel_order(const std::vector<Friend>& friends) {
    struct Keyed {
        const Friend* listed;
        std::string key;
    };
    // The lower-cased name is made once per friend here, not again at every comparison of the
    // sort.
    std::vector<Keyed> keyed;
    keyed.reserve(friends.size());
    for (const Friend& listed : friends) {
        keyed.push_back({&listed, to_lower(listed.name)});
    }
    // Presence decides first and the key only within a group: "bob" offline, "Zed" online and
    // "Anna" online come out as Anna, Zed, bob. The sort has to be stable for names with equal
    // keys to keep the server's order.
    core::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (a.listed->status.has_value() != b.listed->status.has_value()) {
            return a.listed->status.has_value();
        }
        return a.key < b.key;
    });
    std::vector<const Friend*> ordered;
    ordered.reserve(keyed.size());
    for (const Keyed& entry : keyed) {
        ordered.push_back(entry.listed);
    }
    return ordered;
}

// --- Building ---

Entity spawn_social_button(Commands& cmds, Entity parent, std::string_view label,
                           SocialAction action) {
    ui::Node node;
    node.padding = ui::UiRect::axes(ui::px(6), ui::px(1));
    node.justify_content = ui::JustifyContent::Center;
    node.align_items = ui::AlignItems::Center;
    // Both observers sit on the button itself: one stores the request, the other keeps the click
    // from travelling on to the row, whose own observer would take a right-click as a wish for the
    // unit menu.
    const Entity button = spawn_dark_button(cmds, parent, node, lobby_look::bronze)
                              .insert(SocialButton{std::move(action)}, Name{std::string(label)})
                              .observe(stop_button_click)
                              .observe(queue_social_action)
                              .id();
    spawn_label(cmds, button, label, 11.0f, lobby_look::gold);
    return button;
}

Entity spawn_portrait_cell(Commands& cmds, Entity parent, std::optional<std::uint8_t> class_index,
                           float size) {
    ui::Node node;
    node.width = ui::px(size);
    node.height = ui::px(size);
    // Without this a crowded row would squeeze the cell and it would no longer be square.
    node.flex_shrink = 0.0f;
    node.border = ui::UiRect::all(ui::px(1));
    const Entity cell =
        cmds.spawn(node, ui::BorderColor::all(lobby_look::bronze),
                   ui::BackgroundColor{colours::cell}, ui::Pickable::ignore())
            .set_parent(parent)
            .id();
    // The child starts without an image, which is what `fill_class_portraits` looks for; it adds
    // the portrait when that is available. With no class the framed cell stays empty and still
    // holds its place in the row.
    if (class_index) {
        ui::Node face;
        face.width = ui::percent(100);
        face.height = ui::percent(100);
        cmds.spawn(face, ClassPortrait{*class_index}, ui::Pickable::ignore()).set_parent(cell);
    }
    return cell;
}

// --- Systems ---

void refresh_social_panel(Res<Social> social, NonSend<online::NetState> net,
                          Query<Entity, With<FriendsList>> friend_lists,
                          Query<Entity, With<PartyList>> party_lists,
                          Query<ui::Text&, With<FriendsCount>> counts,
                          Local<std::optional<SocialView>> built, Commands cmds) {
    // With a list absent or present twice nothing is touched, and `built` keeps the view of the
    // last build.
    if (friend_lists.count() != 1 || party_lists.count() != 1) {
        return;
    }
    const Entity friends_list = *friend_lists.begin();
    const Entity party_list = *party_lists.begin();
    // The list entity is part of the view, so a panel that was spawned anew gets its rows even
    // when friends and party are the same as before.
    SocialView view = current_view(*social, online::live_session(net.get()), friends_list);
    // On the first run `built` is empty and equals no view, so the lists are built. Friends
    // compare through `same_presence`, so a move from the 2v2 to the 3v3 queue also counts as a
    // difference.
    if (*built == view) {
        return;
    }
    // The old rows go before new ones are queued, while the list entities themselves stay; in the
    // other order the fresh rows could be despawned too.
    cmds.entity(friends_list).despawn_descendants();
    cmds.entity(party_list).despawn_descendants();
    const std::string count = friends_count_text(view.friends);
    for (auto text : counts) {
        if (text.get().value != count) {
            text->value = count;
        }
    }
    // The ordered pointers refer to `view.friends`, and the party rows read the view as well, so
    // it is moved into `built` only after both lists are queued.
    for (const Friend* listed : panel_order(view.friends)) {
        spawn_friend_row(cmds, friends_list, *listed, view);
    }
    spawn_party(cmds, party_list, view);
    *built = std::move(view);
}

namespace {

/// A social button's click, any mouse button: its request replaces one not yet sent.
void queue_social_action(Trigger<ui::Pointer<ui::Click>> click, Query<const SocialButton&> buttons,
                         ResMut<Social> social) {
    if (auto button = buttons.get(click.target())) {
        // The action is copied, so the button keeps its own and can be clicked again after the
        // stored one was sent.
        social->action = button->action;
    }
}

/// A click on a social button is the button's alone, so a right-click on a row's button
/// does not open the unit menu.
void stop_button_click(Trigger<ui::Pointer<ui::Click>> click) { click.propagate(false); }

/// A right-click on a friend's row asks for the unit menu for that friend.
void open_friend_menu(Trigger<ui::Pointer<ui::Click>> click, Query<const FriendRow&> rows,
                      ResMut<Inspecting> inspecting) {
    // Other mouse buttons are left alone and their click travels on; it is stopped only once a row
    // was found.
    if (click->event.button != ui::PointerButton::Secondary) {
        return;
    }
    if (auto row = rows.get(click.target())) {
        inspecting->friend_request = row->friend_id;
        click.propagate(false);
    }
}

/// What the lists would show now.
SocialView current_view(const Social& social, const session::GameSession* session,
                        Entity friends_list) {
    SocialView view;
    view.friends_list = friends_list;
    view.friends = social.friends;
    view.party = social.party;
    // Until the welcome has arrived the own name stays empty. Its arrival changes the view, which
    // rebuilds the lists with the player's own row and leader buttons in place.
    if (session != nullptr && session->welcome) {
        view.own_name = session->welcome->name;
    }
    if (!social.party) {
        return view;
    }
    const protocol::server::UnitRoster* roster =
        session != nullptr && session->match.roster ? &*session->match.roster : nullptr;
    // Exactly one entry is pushed per member, found or not, because `spawn_party` indexes
    // `member_classes` by member position. With members Ann and Ben and a roster that holds just
    // Ann with class 4, the result is 4, none.
    for (const std::string& name : social.party->members) {
        std::optional<std::uint8_t> found;
        if (roster != nullptr) {
            const auto entry = std::find_if(
                roster->units.begin(), roster->units.end(), [&](const protocol::RosterEntry& e) {
                    // A unit with an owner is passed over even if it bears the member's name, and
                    // requiring a class here is what allows the dereference below.
                    return !e.owner && e.class_id && e.name == name;
                });
            if (entry != roster->units.end()) {
                found = *entry->class_id;
            }
        }
        view.member_classes.push_back(found);
    }
    return view;
}

/// One friend's row: the name, the presence and, when the player may invite them, "Invite".
void spawn_friend_row(Commands& cmds, Entity list, const Friend& listed, const SocialView& view) {
    ui::Node row_node;
    row_node.column_gap = ui::px(6);
    row_node.align_items = ui::AlignItems::Center;
    const Entity row =
        cmds.spawn(row_node, FriendRow{listed.id},
                   ui::BackgroundColor{ui::Color{0.0f, 0.0f, 0.0f, 0.0f}}, Name{listed.name})
            .set_parent(list)
            .observe(open_friend_menu)
            .id();
    const bool is_online = listed.status.has_value();
    const Entity name = spawn_label(cmds, row, listed.name, 13.0f,
                                    is_online ? colours::online_name : colours::offline)
                            .id();
    // The name takes the row's spare width, which pushes the presence and "Invite" to the right
    // end.
    ui::Node name_node;
    name_node.flex_grow = 1.0f;
    cmds.entity(name).insert(name_node);
    spawn_label(cmds, row, friend_status_text(listed.status), 11.0f,
                is_online ? colours::online_status : colours::offline);
    // The decision uses only values held in the view. Anything further it came to depend on would
    // have to join `SocialView`, or the button would go stale without a rebuild.
    if (can_invite_to_party(names_of(view.party), view.own_name, listed.name, listed.status)) {
        spawn_social_button(cmds, row, "Invite", social_action::InviteToParty{listed.name});
    }
}

/// The party's header, one row per member and "Leave Party"; nothing without a party.
void spawn_party(Commands& cmds, Entity list, const SocialView& view) {
    if (!view.party) {
        return;
    }
    const Party& party = *view.party;
    const bool is_leading = view.own_name == party.leader;
    spawn_label(cmds, list, "Party", 15.0f, lobby_look::gold);
    ui::Node row_node;
    row_node.column_gap = ui::px(6);
    row_node.align_items = ui::AlignItems::Center;
    for (std::size_t i = 0; i < party.members.size(); ++i) {
        const std::string& member = party.members[i];
        const Entity row = cmds.spawn(row_node, Name{member}).set_parent(list).id();
        spawn_portrait_cell(cmds, row, view.member_classes[i], 20.0f);
        spawn_label(cmds, row, member, 13.0f,
                    member == view.own_name ? colours::own_member : colours::member);
        if (member == party.leader) {
            spawn_crown(cmds, row);
        }
        // If Ann leads Ann and Ben, Ann sees both buttons on Ben's row and none on her own; Ben
        // sees none at all.
        if (is_leading && member != view.own_name) {
            spawn_social_button(cmds, row, "Promote", social_action::Promote{member});
            spawn_social_button(cmds, row, "Remove", social_action::Remove{member});
        }
    }
    const Entity last = cmds.spawn(row_node).set_parent(list).id();
    spawn_social_button(cmds, last, "Leave Party", social_action::LeaveParty{});
}

/// The leader's crown: three gold diamonds over a gold band.
void spawn_crown(Commands& cmds, Entity row) {
    ui::Node crown_node;
    crown_node.width = ui::px(14);
    crown_node.height = ui::px(11);
    crown_node.flex_shrink = 0.0f;
    const Entity crown =
        cmds.spawn(crown_node, PartyCrown{}, ui::Pickable::ignore()).set_parent(row).id();
    struct Piece {
        float left;
        float top;
    };
    // The diamonds are 4 px squares turned by 45 degrees, centred at 2.5, 7 and 11.5 across the 14
    // px crown, the middle one 1 px higher. Turned, each is about 5.7 px tall, so the outer tips
    // reach down to about 6.3 px and overlap the band, which starts at 11 - 6 = 5 px.
    for (const Piece piece : {Piece{0.5f, 1.5f}, Piece{5.0f, 0.5f}, Piece{9.5f, 1.5f}}) {
        ui::Node node;
        node.position_type = ui::PositionType::Absolute;
        node.left = ui::px(piece.left);
        node.top = ui::px(piece.top);
        node.width = ui::px(4);
        node.height = ui::px(4);
        ui::UiTransform turned;
        turned.rotation = std::numbers::pi_v<float> / 4.0f;
        cmds.spawn(node, turned, ui::BackgroundColor{lobby_look::gold}, ui::Pickable::ignore())
            .set_parent(crown);
    }
    ui::Node band;
    band.position_type = ui::PositionType::Absolute;
    band.left = ui::px(0);
    band.bottom = ui::px(0);
    band.width = ui::px(14);
    band.height = ui::px(6);
    cmds.spawn(band, ui::BackgroundColor{lobby_look::gold}, ui::Pickable::ignore())
        .set_parent(crown);
}

// Puts the party in the form `can_invite_to_party` takes; having no party is passed on as an empty
// optional, not as a party without members.
std::optional<PartyNames> names_of(const std::optional<Party>& party) {
    if (!party) {
        return std::nullopt;
    }
    return PartyNames{party->leader, party->members};
}

}  // namespace

}  // namespace vornhall::play
