#pragma once
// The social panel's lists: the friends with their presence (online ones first, then by name)
// and "{} / {} online", and, in a party, the members with their class portraits, a crown
// beside the leader, "Promote" and "Remove" for the leader and "Leave Party" last. The lists
// are rebuilt whole, and only when what they show changes. A right-click on a friend's row
// asks for the unit menu; the panel's buttons queue their request in `Social::action`.
//
// Sections: Components -- Texts -- Building -- Systems

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "client/online/net_plugin.hpp"
#include "client/play/shared/inspecting.hpp"
#include "client/play/lobby/social/social.hpp"

namespace vornhall::play {

// --- Components ---

/// A friend's row: the friend the unit menu opens for on a right-click.
struct FriendRow {
    std::uint64_t friend_id = 0;
    bool operator==(const FriendRow&) const = default;
};

/// A social button: the request a click queues.
struct SocialButton {
    SocialAction action;
    bool operator==(const SocialButton&) const = default;
};

/// The party leader's crown (marker).
struct PartyCrown {
    bool operator==(const PartyCrown&) const = default;
};

/// What the lists were last built from (the private state of `refresh_social_panel`).
struct SocialView {
    ecs::Entity friends_list;
    std::vector<Friend> friends;
    std::optional<Party> party;
    /// One per party member, in member order.
    std::vector<std::optional<std::uint8_t>> member_classes;
    std::string own_name;
    bool operator==(const SocialView&) const = default;
};

// --- Texts ---

/// A presence as a friend's row shows it: "Offline", "Online", "In town", "Queued 3v3
/// (unrated)", "Queued Solo Shuffle", "In a match" or "Watching a match".
[[nodiscard]] std::string friend_status_text(const std::optional<FriendStatus>& status);

/// "{} / {} online" for the friends with a presence and all of them.
[[nodiscard]] std::string friends_count_text(const std::vector<Friend>& friends);

/// The friends in the panel's order: those with a presence first, then the offline ones, each
/// group by the lower-cased name (full Unicode mapping, compared byte for byte); equal names
/// keep the server's order.
[[nodiscard]] std::vector<const Friend*> panel_order(const std::vector<Friend>& friends);

// --- Building ---

/// Queues a small dark button labelled `label` under `parent` whose click (any mouse button)
/// queues `action` in `Social` and goes no further up.
ecs::Entity spawn_social_button(ecs::Commands& cmds, ecs::Entity parent, std::string_view label,
                                SocialAction action);

/// Queues a square framed cell of `size` px under `parent`; with a class, a child filling it
/// carries `ClassPortrait` so the portrait is put on it.
ecs::Entity spawn_portrait_cell(ecs::Commands& cmds, ecs::Entity parent,
                                std::optional<std::uint8_t> class_index, float size);

// --- Systems ---

/// Rebuilds the friends list, the count and the party list when the view (the friends, the
/// party, the members' classes from the match roster, the own name, the list entity) differs
/// from the one last built. Needs exactly one `FriendsList` and one `PartyList`.
void refresh_social_panel(ecs::Res<Social> social, ecs::NonSend<online::NetState> net,
                          ecs::Query<ecs::Entity, ecs::With<FriendsList>> friend_lists,
                          ecs::Query<ecs::Entity, ecs::With<PartyList>> party_lists,
                          ecs::Query<ui::Text&, ecs::With<FriendsCount>> counts,
                          ecs::Local<std::optional<SocialView>> built, ecs::Commands cmds);

}  // namespace vornhall::play
