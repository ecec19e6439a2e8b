#pragma once
// The player menu: a right-click on a player's chat line names the player (`ChatMenu::pending`),
// and the menu opens at the pointer, kept inside the window: "Whisper", "Invite to Party",
// "Add Friend" or "Remove Friend", "Ignore" or "Unignore", "Report", a staff member's
// "Moderation" section and "Cancel". A row chosen, a click outside the panel or Escape closes
// it; so does leaving the lobby or the world. Removing a friend first asks "Remove {} from
// your friends?" in a small window of the world (also when the inspect window's unit menu
// asks, through `Inspecting::unfriend`).
//
// Sections: Plugin · Components and resources · Rules · One-shot systems

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/app/app.hpp"

#include "client/online/net_state.hpp"
#include "client/play/chat/chat.hpp"
#include "client/play/moderation/moderation.hpp"

namespace vornhall::play::chat_menu {

// --- Plugin ---

/// Creates `ChatDraft`, `ChatMenu` and `UnfriendAsked` (each unless present); runs the menu's
/// chained systems (fill, Escape, view) in the lobby and the world, after the staff dialog and
/// the window keys have taken their keys and before the game menu's Escape; shows the unfriend
/// window in the world; empties the menu and the question when the lobby or the world is left.
struct ChatMenuPlugin {
    void build(ecs::App& app) const;
};

// --- Components and resources ---

/// The shown player menu's full-window root (marker); every entity of the menu descends from it.
struct MenuRoot {
    bool operator==(const MenuRoot&) const = default;
};

/// The unfriend window's root (marker).
struct UnfriendWindow {
    bool operator==(const UnfriendWindow&) const = default;
};

/// The question whether to remove a friend (resource; no question at start).
struct UnfriendAsked {
    /// The server's id of the friend; means nothing while no question waits.
    std::uint64_t friend_id = 0;
    /// The friend's name as the question shows it; none: no question waits.
    std::optional<std::string> friend_name;
    bool operator==(const UnfriendAsked&) const = default;
};

/// The menu's assumed size for placement (interface units; the laid-out panel is not measured).
namespace menu_size {
inline constexpr float width = 150.0f;
inline constexpr float row = 22.0f;
/// The title and the panel's padding.
inline constexpr float frame = 30.0f;
/// The separator and the "Moderation" header.
inline constexpr float staff_header = 24.0f;
inline constexpr int z = 40;
}  // namespace menu_size

/// The unfriend window's stacking order, one above the player menu's.
inline constexpr int unfriend_z = 41;

// --- Rules ---

/// What the menu's rows depend on, as read from the session, the ignore list and the state.
struct MenuFacts {
    bool is_party_member = false;
    /// The friends list's entry for the name (compared case-blind): its id.
    std::optional<std::uint64_t> friend_id;
    bool is_ignored = false;
    bool is_in_match = false;
};

/// The command text a "Whisper" or "Report" row drafts: "{command} {name} ", the name in double
/// quotes when it holds a space.
[[nodiscard]] std::string draft_for(std::string_view command, std::string_view name);

/// The rows for `name`, in order: "Whisper"; "Invite to Party" unless a party member or in a
/// match; "Remove Friend" with the friend's id or "Add Friend"; "Unignore" or "Ignore";
/// "Report".
[[nodiscard]] std::vector<MenuEntry> menu_entries(std::string_view name, const MenuFacts& facts);

/// The panel height placement assumes for `entries` rows and `staff_rows` staff rows:
/// 22 × (entries + 1) + 30, plus 24 + 22 × staff_rows with a staff section.
[[nodiscard]] float assumed_height(std::size_t entries, std::size_t staff_rows) noexcept;

/// Closes the player menu (the staff rows' close callback).
void close_chat_menu(ecs::World& world);

// --- One-shot systems ---

/// "Cancel" in the unfriend window: the question is dropped, the friend stays.
void keep_friend(ecs::ResMut<UnfriendAsked> asked);

/// "Remove" in the unfriend window (or Enter): takes the question and, with a live session
/// whose friends list still holds the name, sends the removal by the friend's id.
void remove_friend(ecs::ResMut<UnfriendAsked> asked, ecs::NonSendMut<online::NetState> net);

}  // namespace vornhall::play::chat_menu
