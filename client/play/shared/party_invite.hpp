#pragma once
// Who may be invited to a party (`can_invite_to_party`): the one rule the unit menu and the
// friends list of the social panel offer "Invite" by.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "protocol/records.hpp"

namespace vornhall::play {

/// A party as the invitation rule reads it (names borrowed from the caller).
struct PartyNames {
    std::string_view leader;
    std::span<const std::string> members;
};

/// Whether the player (`own`) may invite `other` with presence `status` to a party: without a
/// party, or leading one of fewer than 3 that `other` is not in; never themself; only while
/// `other` is online or in town. Names compare byte for byte.
[[nodiscard]] bool can_invite_to_party(std::optional<PartyNames> party, std::string_view own,
                                       std::string_view other,
                                       const std::optional<protocol::Presence>& status);

}  // namespace vornhall::play
