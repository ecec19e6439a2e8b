#pragma once
// What the lobby needs of the account's hero roster, which the client does not have yet.
// Nothing inserts `RosterChoice` until the roster exists, so the settings sync saves the hero
// kept on the device, a hero received from the account is kept in the "hero" file at once and
// waits in `Sync` for a roster, and the lobby's joins find no hero to play for a signed-in
// player (and so send nothing).
//
// The roster feature either keeps this resource in step or takes its place in the sync's and
// the lobby's systems; they read and write nothing else of it. The same goes for the build
// sheet's open flag and request (the micro menu's sheet button), the sheet's button in the
// heroes panel (`SheetButtonLink`) and the queue sizes of the social state (`QueueSizes`).

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ecs/commands.hpp"

namespace vornhall::play {

/// What the micro menu asks of the build sheet.
enum class SheetRequest : std::uint8_t { Open = 0, Close = 1 };

/// The account's heroes as the lobby lists them (resource).
struct RosterChoice {
    /// The heroes' class names, in roster order.
    std::vector<std::string> heroes;
    /// The selected hero's class name, or none.
    std::optional<std::string> selected;
    /// A selection (a class name) waiting for the roster to carry it out, or none.
    std::optional<std::string> select_request;
    /// The build sheet is open.
    bool sheet_open = false;
    /// An opening or closing of the build sheet waiting for the sheet to carry it out.
    std::optional<SheetRequest> sheet_request;

    bool operator==(const RosterChoice&) const = default;
};

/// The players waiting in each matchmaking queue as the server last reported them, indexed
/// [bracket][rated] (resource, kept by the social state once it exists; absent: unknown,
/// which the lobby counts as one player, the player).
struct QueueSizes {
    std::array<std::array<std::uint16_t, 2>, 4> waiting{};
    bool operator==(const QueueSizes&) const = default;
};

/// Whether the roster has a chosen hero that is one of its heroes (false without a roster).
[[nodiscard]] bool has_chosen_hero(const RosterChoice* roster);

/// Builds the "Spells & Talents" button into the heroes panel (resource, set by the build
/// sheet; absent: the panel's sheet holder stays empty).
struct SheetButtonLink {
    /// Queues the button (and its companion) as children of `holder`.
    using Spawn = void (*)(ecs::Entity holder, ecs::Commands& cmds);
    Spawn spawn = nullptr;
};

/// Asks the roster to select `class_name`, replacing any waiting request, unless that hero is
/// the selected one already (then nothing changes).
void replace_name_if_changed(RosterChoice& roster, std::string_view class_name);

}  // namespace vornhall::play
