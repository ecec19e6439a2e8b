#pragma once
// A game session put straight into a state that no script reaches quickly or at all: not in
// a world yet, watching, or playing a given unit, with a roster of a chosen shape (heroes,
// bots, pets and totems, owner links), a party and the newest snapshot's targets. For tests
// of features that read the session's view of a match without playing one.
//
//     session::GameSession s = SessionState{}
//                                  .playing(1)
//                                  .hero(1, 0, "Ana")
//                                  .hero(2, 1, "Bo")
//                                  .targets(2, 1)
//                                  .build();

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "content/ids.hpp"
#include "protocol/records.hpp"
#include "protocol/server_messages.hpp"
#include "protocol/snapshot.hpp"
#include "session/session.hpp"

namespace vornhall::scripted {

/// Builds a session's match state by hand. Every unit added to the roster is also in the
/// newest snapshot (targeting nobody) unless `without_snapshot` is called.
class SessionState {
public:
    /// The player plays `unit` (a hero seat).
    SessionState& playing(std::uint16_t unit);
    /// The player watches from the stands (no unit of their own).
    SessionState& watching();
    /// The world entered is the town.
    SessionState& in_town();

    /// A hero of `team` (a roster entry with a class); `is_bot` sets the entry's bot flag.
    SessionState& hero(std::uint16_t unit, std::uint8_t team, std::string name,
                       content::ClassId class_id = 0, bool is_bot = false);
    /// A unit of `team` that is no hero (a pet, a totem, a dummy), owned by `owner` when
    /// given, with the owner link's flag.
    SessionState& minion(std::uint16_t unit, std::uint8_t team,
                         std::optional<std::uint16_t> owner = std::nullopt,
                         bool owner_flag = false, std::string name = "minion");
    /// The roster stays absent (the server has not sent it).
    SessionState& without_roster();
    /// No snapshot has arrived.
    SessionState& without_snapshot();
    /// `unit` is left out of the newest snapshot (out of sight).
    SessionState& out_of_sight(std::uint16_t unit);
    /// In the newest snapshot, `unit` targets `target`.
    SessionState& targets(std::uint16_t unit, std::uint16_t target);
    /// The player's party, by member names.
    SessionState& party(std::vector<std::string> members);

    /// The session, not connected to anything.
    [[nodiscard]] session::GameSession build() const;

private:
    std::optional<protocol::Seat> seat_;
    bool is_town_ = false;
    bool has_roster_ = true;
    bool has_snapshot_ = true;
    protocol::server::UnitRoster roster_;
    std::vector<std::uint16_t> hidden_;
    std::vector<std::pair<std::uint16_t, std::uint16_t>> targets_;
    std::optional<protocol::PartyInfo> party_;
};

}  // namespace vornhall::scripted
