#pragma once
// The player's social world as the game server last reported it (`Social`): the friends with
// their presence, the party, a party invitation waiting for an answer, and the queue and
// population counts. The server's social messages are applied in every state (a friend
// coming online shows "{} has come online." and plays a sound; an ignored inviter is declined
// unseen); in the town the social screens ask for party requests through the one slot
// `Social::action`, the panel key opens and closes the social panel, and the panel's online
// line and class portraits are kept.
//
// Sections: Plugin -- State -- Components -- Systems

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/input/input_state.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "client/online/net_plugin.hpp"
#include "client/play/lobby/lobby_screen.hpp"
#include "client/play/shared/ignore.hpp"
#include "client/play/shared/prelude.hpp"
#include "client/settings/settings.hpp"
#include "client/settings/settings_plugin.hpp"
#include "client/toolkit/skin.hpp"
#include "client/toolkit/toast.hpp"
#include "client/toolkit/ui.hpp"
#include "content/sounds/resolved_sounds.hpp"
#include "content/visuals/visuals.hpp"
#include "net/message.hpp"
#include "protocol/records.hpp"

namespace vornhall::wc3 {
struct SoundCue;
}  // namespace vornhall::wc3

namespace vornhall::toolkit {
namespace menu {
struct MenuState;
}  // namespace menu
}  // namespace vornhall::toolkit

namespace vornhall::play {

// --- Plugin ---

/// Adds `Social`, `apply_social_events` in every state (`SocialSet::Events`) and, after it and
/// only in the town, the panel key, the panel's visibility, the add-friend field's keys and
/// hints, the sending of social requests, the online line, the panel's lists, the party
/// invitation prompt and the class portraits.
struct SocialPlugin {
    void build(ecs::App& app) const;
};

/// The social module's sets. After `Events` the frame's server events are applied to
/// `Social`.
enum class SocialSet : std::uint8_t {
    Events = 0,
};

// --- State ---

/// A friend's presence; none is offline.
using FriendStatus = protocol::Presence;

/// Whether two presences are the same: both offline, or the same kind (for a queue, the
/// same bracket and rating too).
[[nodiscard]] bool same_presence(const std::optional<FriendStatus>& a,
                                 const std::optional<FriendStatus>& b) noexcept;

/// One friend as the server listed them.
struct Friend {
    std::string name;
    /// The server's id of the friend.
    std::uint64_t id = 0;
    /// None: offline.
    std::optional<FriendStatus> status;
    bool operator==(const Friend& other) const {
        return name == other.name && id == other.id && same_presence(status, other.status);
    }
};

/// The player's party.
struct Party {
    std::string leader;
    /// Every member, the leader included, in the server's order.
    std::vector<std::string> members;
    bool operator==(const Party&) const = default;
};

/// A party invitation waiting for the player's answer.
struct Invite {
    /// The inviter's player name.
    std::string from;
    /// The arrival plus `invite_window`, on the connection's monotonic clock.
    net::Clock::time_point deadline{};
    bool operator==(const Invite&) const = default;
};

/// How long a party invitation waits for an answer.
inline constexpr std::chrono::seconds invite_window{60};

/// How long a "has come online" notice shows, seconds.
inline constexpr float online_notice_seconds = 5.0f;

namespace social_action {
/// Invite a player to the party.
struct InviteToParty {
    std::string name;
    bool operator==(const InviteToParty&) const = default;
};
/// Accept the waiting invitation.
struct Accept {
    bool operator==(const Accept&) const = default;
};
/// Decline the waiting invitation.
struct Decline {
    bool operator==(const Decline&) const = default;
};
/// Leave the party.
struct LeaveParty {
    bool operator==(const LeaveParty&) const = default;
};
/// Make a member the party's leader.
struct Promote {
    std::string name;
    bool operator==(const Promote&) const = default;
};
/// Remove a member from the party.
struct Remove {
    std::string name;
    bool operator==(const Remove&) const = default;
};
}  // namespace social_action

/// A social request a screen asked for (the variant index is its value, 0 to 5).
using SocialAction =
    std::variant<social_action::InviteToParty, social_action::Accept, social_action::Decline,
                 social_action::LeaveParty, social_action::Promote, social_action::Remove>;

/// The social world as the server last reported it (resource; lives for the whole run and
/// returns to its default only when the game connection ends).
struct Social {
    /// The request waiting to be sent; a newer one replaces it. Only `send_social_actions`
    /// takes it out.
    std::optional<SocialAction> action;
    /// The friends list exactly as the server last sent it.
    std::vector<Friend> friends;
    std::optional<Party> party;
    std::optional<Invite> invite;
    /// Queued players of bracket b at 2 × b (unrated) and 2 × b + 1 (rated).
    std::array<std::uint16_t, 8> queue_counts{};
    /// Players online.
    std::uint32_t online = 0;
};

// --- Components ---

/// A node that is to show the portrait of a class (component: the class's index in the pack).
struct ClassPortrait {
    std::uint8_t class_index = 0;
    bool operator==(const ClassPortrait&) const = default;
};

// --- Systems ---

/// "{} online · {} in queue" with the online count and the sum of the queue counts.
[[nodiscard]] std::string online_line_text(const Social& social);

/// Applies the frame's server events in order: population counts, the friends list (a
/// "{} has come online." notice for each friend whose entry went from offline to online,
/// with one "friend_online" sound for them all; an empty old list announces nobody), the
/// party, a party invitation (from an ignored name, ASCII letter case aside, declined at once
/// when a session exists and never stored; else it replaces the waiting one with a fresh
/// deadline and plays "invite") and the connection's end (`Social` back to its default).
void apply_social_events(ecs::MessageReader<online::ServerEvent> events,
                         ecs::OptRes<content::sounds::ResolvedSounds> sounds,
                         ecs::OptRes<Ignored> ignored, ecs::NonSendMut<online::NetState> net,
                         ecs::ResMut<Social> social, ecs::MessageWriter<Toast> toasts,
                         ecs::MessageWriter<wc3::SoundCue> cues);

/// Takes `Social::action` and sends it through the game session; without a session the
/// request is lost. `Accept` and `Decline` answer (and take out) the waiting invitation and
/// send nothing without one.
void send_social_actions(ecs::NonSendMut<online::NetState> net, ecs::ResMut<Social> social);

/// The "Friends & party" key flips `social_closed` unless a menu or a text field holds the
/// keyboard.
void toggle_social_panel(ecs::Res<input::InputState> input, ecs::Res<Wheel> wheel,
                         ecs::OptRes<toolkit::menu::MenuState> menu,
                         ecs::ResMut<Settings> settings);

/// The social panel is shown while `social_closed` is clear; a node is written only when its
/// display differs.
void show_social_panel(ecs::Res<Settings> settings,
                       ecs::Query<ui::Node&, ecs::With<SocialPanel>> panels);

/// Every online line shows `online_line_text`; a text is written only when it differs.
void show_online_line(ecs::Res<Social> social,
                      ecs::Query<ui::Text&, ecs::With<OnlineLine>> lines);

/// Gives every `ClassPortrait` node without an image its class's portrait once the portrait
/// is there (asked again each frame until then).
void fill_class_portraits(
    ecs::ResMut<Icons> icons, ecs::OptRes<IconSource> source,
    ecs::OptRes<content::visuals::Visuals> visuals, ecs::OptResMut<SharpImages> sharp,
    ecs::Query<ecs::Entity, const ClassPortrait&, ecs::Without<ui::ImageNode>> portraits,
    ecs::Commands cmds);

}  // namespace vornhall::play
