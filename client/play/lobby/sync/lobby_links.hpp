#pragma once
// What the lobby needs of the account's hero roster, which the client does not have yet.
// Nothing inserts `RosterChoice` until the roster exists, so the settings sync saves the hero
// kept on the device, a hero received from the account is kept in the "hero" file at once and
// waits in `Sync` for a roster, and the lobby's joins find no hero to play for a signed-in
// player (and so send nothing).
//
// The roster feature either keeps this resource in step or takes its place in the sync's and
// the lobby's systems; they read and write nothing else of it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vornhall::play {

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
