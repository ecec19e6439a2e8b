#pragma once
// Small readings of the session's latest snapshot and roster shared by the spell conditions
// and the cast checks: positions in metres, aura modifiers through the pack, teams and pets.
// The input's checks were their first readers; the other features that read the snapshot the
// same way reach them here.

#include <cstdint>
#include <optional>

#include "content/pack/modifier.hpp"
#include "content/pack/pack.hpp"
#include "protocol/server_messages.hpp"
#include "protocol/snapshot.hpp"
#include "session/session.hpp"
#include "sim/vec2.hpp"

namespace vornhall::play::detail {

/// A unit's ground position in metres.
[[nodiscard]] sim::Vec2 position_of(const protocol::UnitState& unit);

/// A unit's height in metres.
[[nodiscard]] float height_of(const protocol::UnitState& unit);

/// A unit's facing (each component divided by 127).
[[nodiscard]] sim::Vec2 facing_of(const protocol::UnitState& unit);

/// The definition of an aura in `pack`; null for an id outside it.
[[nodiscard]] const content::AuraEntry* aura_def(const content::Pack& pack, content::AuraId aura);

/// Whether one of `unit`'s auras (its definition in `pack`) carries a modifier for which
/// `test` holds; auras outside the pack carry nothing.
template <class Test>
[[nodiscard]] bool carries(const content::Pack& pack, const protocol::UnitState& unit,
                           const Test& test) {
    for (const protocol::UnitAura& on : unit.auras) {
        const content::AuraEntry* def = aura_def(pack, on.aura);
        if (def == nullptr) {
            continue;
        }
        for (const content::Modifier& modifier : def->modifiers) {
            if (test(modifier)) {
                return true;
            }
        }
    }
    return false;
}

/// A unit's roster entry; null without a roster or when it is not listed.
[[nodiscard]] const protocol::RosterEntry* roster_entry(const session::GameSession& session,
                                                        std::uint16_t unit);

/// Both units are listed in the roster with the same team; false without a roster.
[[nodiscard]] bool same_team(const session::GameSession& session, std::uint16_t a,
                             std::uint16_t b);

/// Whether `unit` is hostile to the viewer: while playing, listed on another team than the
/// local unit (both listed); while watching a match, listed on a team other than 0; never
/// without a roster or in any other role.
[[nodiscard]] bool is_hostile_to_viewer(const session::GameSession& session, std::uint16_t unit);

/// The first roster entry that is `owner`'s pet (owned by it, not a summon), or null.
[[nodiscard]] const protocol::RosterEntry* pet_entry(const session::GameSession& session,
                                                     std::uint16_t owner);

/// A unit's body radius, metres: its hero class's, its pet's or summon's record's when that
/// gives one, else 0.5.
[[nodiscard]] float body_radius(const content::Pack& pack, const protocol::RosterEntry& entry);

/// Whether the unit is in `snapshot` with health above 0.
[[nodiscard]] bool is_alive_in(const protocol::Snapshot& snapshot, std::uint16_t unit);

}  // namespace vornhall::play::detail
