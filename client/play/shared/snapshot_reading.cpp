/*
 * Answers small questions about units from two sources: the snapshot gives place and health, the
 * roster gives team, class and owner. The team checks go through `roster_entry`, and missing data
 * comes back as null or false instead of an error. Callers must therefore read false as "not known
 * to be so". Nothing is cached, so each answer reflects the session or snapshot passed in.
 */
#include "client/play/shared/snapshot_reading.hpp"

#include "content/pack/lookups.hpp"

namespace vornhall::play::detail {

// The wire holds hundredths of a metre: x = 1250 becomes 12.5.
sim::Vec2 position_of(const protocol::UnitState& unit) {
    return sim::Vec2{static_cast<float>(unit.position.x) / 100.0f,
                     static_cast<float>(unit.position.y) / 100.0f};
}

float height_of(const protocol::UnitState& unit) {
    return static_cast<float>(unit.height) / 100.0f;
}

// A component of 127 becomes 1.0. The vector is not normalised again, so rounding on the wire can
// leave its length slightly off 1.
sim::Vec2 facing_of(const protocol::UnitState& unit) {
    return sim::Vec2{static_cast<float>(unit.facing.x) / 127.0f,
                     static_cast<float>(unit.facing.y) / 127.0f};
}

const content::AuraEntry* aura_def(const content::Pack& pack, content::AuraId aura) {
    return content::find_aura(pack, aura);
}

// The pointer leads into the session's own roster, so it must not be kept past a change to that
// roster.
const protocol::RosterEntry* roster_entry(const session::GameSession& session,
                                          std::uint16_t unit) {
    if (!session.match.roster) {
        return nullptr;
    }
    for (const protocol::RosterEntry& entry : session.match.roster->units) {
        if (entry.unit == unit) {
            return &entry;
        }
    }
    return nullptr;
}

bool same_team(const session::GameSession& session, std::uint16_t a, std::uint16_t b) {
    const protocol::RosterEntry* first = roster_entry(session, a);
    const protocol::RosterEntry* second = roster_entry(session, b);
    return first != nullptr && second != nullptr && first->team == second->team;
}

bool is_hostile_to_viewer(const session::GameSession& session, std::uint16_t unit) {
    const protocol::RosterEntry* entry = roster_entry(session, unit);
    if (entry == nullptr) {
        return false;
    }
    // With a local unit the answer is settled here: if that unit is not listed, the result is
    // false and the watching rule below is not tried.
    if (const std::optional<std::uint16_t> local = session::local_unit_id(session)) {
        const protocol::RosterEntry* mine = roster_entry(session, *local);
        return mine != nullptr && entry->team != mine->team;
    }
    // A watcher has no team, so team 0 stands as the friendly side: a unit of team 1 is hostile,
    // one of team 0 is not.
    return session::match_state(session) == session::MatchState::Watching && entry->team != 0;
}

const protocol::RosterEntry* pet_entry(const session::GameSession& session, std::uint16_t owner) {
    if (!session.match.roster) {
        return nullptr;
    }
    for (const protocol::RosterEntry& entry : session.match.roster->units) {
        // An owned unit whose owner field has the flag set is a summon and is passed over.
        if (entry.owner && entry.owner->unit == owner && !entry.owner->flag) {
            return &entry;
        }
    }
    return nullptr;
}

bool is_alive_in(const protocol::Snapshot& snapshot, std::uint16_t unit) {
    const protocol::UnitState* found = protocol::find_snapshot_unit(snapshot, unit);
    return found != nullptr && found->health > 0;
}

float body_radius(const content::Pack& pack, const protocol::RosterEntry& entry) {
    constexpr float usual_body = 0.5f;
    // A class id rules out the owner branch even if the pack lacks that class; such an entry gets
    // 0.5.
    if (entry.class_id) {
        if (const content::ClassEntry* hero = content::find_class(pack, *entry.class_id)) {
            return hero->radius;
        }
    } else if (entry.owner) {
        // A pet record with a radius of 0 counts as giving none and falls through to 0.5.
        if (const content::PetEntry* pet = content::find_pet(pack, entry.owner->value);
            pet != nullptr && pet->radius > 0.0f) {
            return pet->radius;
        }
    }
    return usual_body;
}

}  // namespace vornhall::play::detail
