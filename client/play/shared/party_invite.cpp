/*
 * Decides an invitation by ruling out party obstacles first, then the player themself and an
 * unknown presence, and last by the kind of presence.
 */
#include "client/play/shared/party_invite.hpp"

#include <algorithm>
#include <variant>

namespace vornhall::play {

bool can_invite_to_party(std::optional<PartyNames> party, std::string_view own,
                         std::string_view other,
                         const std::optional<protocol::Presence>& status) {
    if (party) {
        const bool is_member = std::find(party->members.begin(), party->members.end(), other) !=
                               party->members.end();
        if (party->leader != own || party->members.size() >= 3 || is_member) {
            return false;
        }
    }
    // Applies with or without a party; the dereferences of `status` below rely on it.
    if (other == own || !status) {
        return false;
    }
    return std::holds_alternative<protocol::presence::Online>(*status) ||
           std::holds_alternative<protocol::presence::InTown>(*status);
}

}  // namespace vornhall::play
