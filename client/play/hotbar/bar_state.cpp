/*
 * Resolves a slot number to the spell it holds at the moment, or to nothing. A bar slot takes its
 * spell from the town's list if there is one, else from the seated hero's loadout through the
 * player's order, and is then checked against the pack and the kit. The other slots read the kit
 * directly, without those checks.
 */
#include "client/play/shared/bar_state.hpp"

#include <variant>

#include "client/play/shared/frame_view.hpp"
#include "client/play/hotbar/usability.hpp"
#include "content/pack/pack.hpp"
#include "content/talents/hero_build.hpp"
#include "protocol/server_messages.hpp"
#include "session/session.hpp"

namespace vornhall::play {

namespace {

template <class List>
std::optional<content::SpellId> entry_at(const List& list, std::uint64_t index) {
    return index < list.size() ? std::optional<content::SpellId>(list[index]) : std::nullopt;
}

std::optional<content::SpellId> bar_slot_spell(const SlotSources& sources, SlotNumber key) {
    std::optional<content::SpellId> spell;
    if (sources.town.spells) {
        // The town's list is indexed by the slot itself; the player's order applies only to a
        // loadout.
        spell = entry_at(*sources.town.spells, key);
    } else if (key < sources.order.order.size() && sources.session != nullptr) {
        if (const std::vector<content::SpellId>* bar = seated_bar(*sources.session)) {
            // With order[0] == 2, slot 0 shows loadout[2].
            spell = entry_at(*bar, sources.order.order[key]);
        }
    }
    if (!spell || checked_spell(sources.pack, *spell, sources.unknown) == nullptr ||
        *spell >= sources.kit.spells.size()) {
        return std::nullopt;
    }
    if (sources.session == nullptr) {
        return spell;
    }
    return stealthed_spell(sources.pack, sources.kit, *sources.session, *spell, sources.now);
}

}  // namespace

// The pointer leads into the session's own seat, so it must not be kept past a change of that
// seat.
const std::vector<content::SpellId>* seated_bar(const session::GameSession& session) {
    if (!session.match.world) {
        return nullptr;
    }
    const auto* hero = std::get_if<protocol::HeroSeat>(&session.match.world->seat);
    return hero != nullptr ? &hero->loadout : nullptr;
}

std::optional<content::SpellId> slot_spell(const SlotSources& sources, SlotNumber key) {
    if (is_bar_slot(key)) {
        return bar_slot_spell(sources, key);
    }
    // The bounds rise from test to test, so no subtraction can wrap: key 9 reads innate[9 - 8].
    if (key < slot_keys::first_utility) {
        return entry_at(sources.kit.innate, key - slot_keys::first_class_ability);
    }
    if (key < slot_keys::opener) {
        return entry_at(sources.kit.utilities, key - slot_keys::first_utility);
    }
    if (key == slot_keys::opener) {
        return sources.kit.opener;
    }
    return std::nullopt;
}

}  // namespace vornhall::play
