#pragma once
// What the settings sync needs of two lobby features that the client does not have yet: the
// bracket chosen in the lobby and the account's hero roster. Nothing inserts these resources
// until those features exist, so the sync finds neither and goes on without them: the record
// it saves carries no bracket and the hero kept on the device, and a hero received from the
// account is kept in the "hero" file at once and waits in `Sync` for a roster.
//
// The features that bring the real bracket choice and roster either keep these two in step
// or take their place in the sync's systems; the sync reads and writes nothing else of them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vornhall::play {

/// The bracket chosen in the lobby (resource): 0 "1v1", 1 "2v2", 2 "3v3", 3 "shuffle".
struct BracketChoice {
    std::uint8_t index = 0;

    bool operator==(const BracketChoice&) const = default;
};

/// The account's heroes as the lobby lists them (resource).
struct RosterChoice {
    /// The heroes' class names, in roster order.
    std::vector<std::string> heroes;
    /// The selected hero's class name, or none.
    std::optional<std::string> selected;
    /// A selection (a class name) waiting for the roster to carry it out, or none.
    std::optional<std::string> select_request;

    bool operator==(const RosterChoice&) const = default;
};

/// Asks the roster to select `class_name`, replacing any waiting request, unless that hero is
/// the selected one already (then nothing changes).
void replace_name_if_changed(RosterChoice& roster, std::string_view class_name);

}  // namespace vornhall::play
