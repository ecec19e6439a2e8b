/*
 * Records chained choices about one session and turns them into a `GameSession` when `build` is
 * called. The setters only store what they are given and return the same object, and the snapshot
 * is derived from the stored roster inside `build`, so `targets` or `out_of_sight` may come before
 * the `hero` or `minion` they name. `build` is const and starts from a new session, so one builder
 * can be built from repeatedly.
 */
#include "tests/scripted_server/session_state.hpp"

#include <algorithm>
#include <memory>
#include <utility>

#include "net/connection.hpp"

namespace vornhall::scripted {

SessionState& SessionState::playing(std::uint16_t unit) {
    seat_ = protocol::HeroSeat{unit, std::nullopt, {}};
    return *this;
}

SessionState& SessionState::watching() {
    seat_ = protocol::BystanderSeat{};
    return *this;
}

SessionState& SessionState::in_town() {
    is_town_ = true;
    return *this;
}

SessionState& SessionState::hero(std::uint16_t unit, std::uint8_t team, std::string name,
                                 content::ClassId class_id, bool is_bot) {
    protocol::RosterEntry entry;
    entry.unit = unit;
    entry.team = team;
    entry.class_id = class_id;
    entry.name = std::move(name);
    entry.flag = is_bot;
    roster_.units.push_back(std::move(entry));
    return *this;
}

SessionState& SessionState::minion(std::uint16_t unit, std::uint8_t team,
                                   std::optional<std::uint16_t> owner, bool owner_flag,
                                   std::string name) {
    protocol::RosterEntry entry;
    entry.unit = unit;
    entry.team = team;
    entry.name = std::move(name);
    if (owner) {
        entry.owner = protocol::RosterOwner{*owner, 0, owner_flag};
    }
    roster_.units.push_back(std::move(entry));
    return *this;
}

SessionState& SessionState::without_roster() {
    has_roster_ = false;
    return *this;
}

SessionState& SessionState::without_snapshot() {
    has_snapshot_ = false;
    return *this;
}

SessionState& SessionState::out_of_sight(std::uint16_t unit) {
    hidden_.push_back(unit);
    return *this;
}

SessionState& SessionState::targets(std::uint16_t unit, std::uint16_t target) {
    targets_.emplace_back(unit, target);
    return *this;
}

SessionState& SessionState::party(std::vector<std::string> members) {
    // Braced initialisers run left to right, so the first name is copied out before the vector
    // holding it is moved. An empty party gets an empty first field.
    party_ = protocol::PartyInfo{members.empty() ? std::string() : members.front(),
                                 std::move(members)};
    return *this;
}

session::GameSession SessionState::build() const {
    session::GameSession made = session::new_session(
        net::new_connection().connection, std::make_shared<session::SessionContent>(), {});
    if (seat_) {
        protocol::server::EnterWorld entry;
        entry.seat = *seat_;
        entry.town = is_town_;
        made.match.world = entry;
    }
    // Only the session's copy is held back: the snapshot below still takes its units from
    // `roster_`.
    if (has_roster_) {
        made.match.roster = roster_;
    }
    made.friends = party_;
    if (has_snapshot_) {
        protocol::Snapshot newest;
        for (const protocol::RosterEntry& entry : roster_.units) {
            if (std::find(hidden_.begin(), hidden_.end(), entry.unit) != hidden_.end()) {
                continue;
            }
            protocol::UnitState unit;
            unit.id = entry.unit;
            // No break here, so the last matching call wins: `targets(2, 1)` then `targets(2, 3)`
            // leaves unit 2 targeting 3.
            for (const auto& [from, to] : targets_) {
                if (from == entry.unit) {
                    unit.target = to;
                }
            }
            newest.units.push_back(unit);
        }
        // The roster keeps call order; the snapshot is ordered by id, so adding 2 and then 1 gives
        // 1, 2.
        std::sort(newest.units.begin(), newest.units.end(),
                  [](const protocol::UnitState& a, const protocol::UnitState& b) {
                      return a.id < b.id;
                  });
        made.match.snapshots.push(std::move(newest));
    }
    return made;
}

}  // namespace vornhall::scripted
