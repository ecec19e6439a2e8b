#pragma once
// The inspect window's and the unit menu's state (`Inspecting`): the build the window shows
// (`ShownBuild`, an inspected hero or a build opened from a chat link), the open unit menu and
// a friend removal waiting for confirmation. The inspect feature fills it; the unit frames,
// the chat, the game menu and the lobby's friends list and NPCs ask for the menu or close it
// through it.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "client/play/shared/frame_subject.hpp"
#include "client/play/shared/staff_action.hpp"
#include "content/ids.hpp"
#include "content/talents/hero_build.hpp"
#include "protocol/client_messages.hpp"

namespace vornhall::play {

/// A player's title as the roster shows it.
struct Title {
    std::string text;
    /// sRGB bytes: red, green, blue.
    std::array<std::uint8_t, 3> colour{};
    bool operator==(const Title&) const = default;
};

/// Four optional ratings: 1v1, 2v2, 3v3, Solo Shuffle.
using BracketRatings = std::array<std::optional<std::uint16_t>, 4>;

namespace build_subject {
/// A hero of the current world inspected through the server.
struct Inspected {
    std::string name;
    std::optional<Title> title;
    BracketRatings ratings{};
    std::uint16_t unit = 0;
    bool operator==(const Inspected&) const = default;
};
/// A build opened from a chat link.
struct Linked {
    /// Who linked it; none for the player's own link.
    std::optional<std::string> by;
    bool operator==(const Linked&) const = default;
};
}  // namespace build_subject

/// Whose build the window shows.
using BuildSubject = std::variant<build_subject::Inspected, build_subject::Linked>;

/// The build the inspect window shows.
struct ShownBuild {
    /// The action bar's spells, as the answer or the link listed them.
    std::vector<content::SpellId> loadout;
    BuildSubject subject;
    /// None for a hero without a build.
    std::optional<protocol::HeroBuild> build;
    content::ClassId class_id = 0;
    /// The build resolved against the current pack; shared by every copy, never compared.
    std::shared_ptr<const content::ResolvedBuild> resolved;
};

/// Which friend entry the unit menu offers.
namespace friendship {
/// "Add Friend" for this unit.
struct NotFriend {
    std::uint16_t unit = 0;
    bool operator==(const NotFriend&) const = default;
};
/// "Remove Friend" for this friend id.
struct Befriended {
    std::uint64_t friend_id = 0;
    bool operator==(const Befriended&) const = default;
};
/// No friend entry.
struct Unrelated {
    bool operator==(const Unrelated&) const = default;
};
}  // namespace friendship
using Friendship =
    std::variant<friendship::NotFriend, friendship::Befriended, friendship::Unrelated>;

/// The open unit menu.
struct UnitMenu {
    /// The player's name, the menu's title.
    std::string name;
    Friendship friendship = friendship::Unrelated{};
    /// The "Moderation" section's rows, in order; empty for players without a staff rank.
    std::vector<StaffAction> staff_actions;
    /// The panel's top-left corner in interface units.
    std::array<float, 2> position{};
    /// The unit it was opened on; none from the friends list.
    std::optional<std::uint16_t> unit;
    bool can_invite = false;
    bool can_duel = false;
    bool operator==(const UnitMenu&) const = default;
};

/// A friend removal waiting for the player's confirmation.
struct Unfriend {
    std::uint64_t friend_id = 0;
    std::string name;
    bool operator==(const Unfriend&) const = default;
};

/// The inspect window's and the unit menu's state (resource; back to its default whenever the
/// world is left).
struct Inspecting {
    /// A friend row asked for the unit menu (a friend id).
    std::optional<std::uint64_t> friend_request;
    /// A unit frame asked for the unit menu (the frame's subject).
    std::optional<FrameSubject> frame_request;
    /// The open unit menu.
    std::optional<UnitMenu> menu;
    std::optional<Unfriend> unfriend;
    /// The build the window shows; none: no window.
    std::optional<ShownBuild> shown;
    /// The unit whose answer is awaited; set only together with a request sent.
    std::optional<std::uint16_t> pending;
    /// The pending request is a refresh: its refusal shows no text.
    bool quiet = false;
};

/// Closes the top inspect layer: the unit menu when it is open, else the window (a pending
/// request is dropped too). True when it closed the menu or a shown build.
bool close_top_inspect_layer(Inspecting& inspecting);

/// Closes the unit menu, drops the pending request and closes the window, all at once.
void close_inspect_window(Inspecting& inspecting);

}  // namespace vornhall::play
