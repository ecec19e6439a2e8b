#pragma once
// The action bar's shared state and the one rule that says which spell a slot shows. The input
// reads it too: a click on a slot casts like the slot's key, through the same rule.
//
// Slot keys: 0 to 7 the bar slots, left to right; 8 to 10 the class abilities; 11 and 12 the
// utilities; 13 the opener.
//
//     const std::optional<content::SpellId> spell = slot_spell(sources, 3);

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "client/account/calls.hpp"
#include "content/ids.hpp"
#include "net/message.hpp"

namespace vornhall::content {
struct Pack;
struct ResolvedBuild;
}  // namespace vornhall::content

namespace vornhall::session {
struct GameSession;
}  // namespace vornhall::session

namespace vornhall::play {

struct UnknownContent;

// --- Slot keys ---

/// The slot key: the number naming one slot of the bar.
using SlotNumber = std::uint64_t;

namespace slot_keys {
/// Bar slots are the keys below this.
inline constexpr SlotNumber bar_slots = 8;
inline constexpr SlotNumber first_class_ability = 8;
inline constexpr SlotNumber first_utility = 11;
inline constexpr SlotNumber opener = 13;
/// Every slot key, below this.
inline constexpr SlotNumber count = 14;
}  // namespace slot_keys

/// Whether `key` names one of the eight bar slots (the only ones that reorder).
[[nodiscard]] constexpr bool is_bar_slot(SlotNumber key) noexcept {
    return key < slot_keys::bar_slots;
}

// --- Resources ---

/// What a slot shows of its spell's readiness, as the slot state system worked it out.
struct SlotState {
    /// Seconds until the spell can be used again; 0 when ready.
    double remaining = 0.0;
    /// The full length of what `remaining` counts down, seconds; 1 when nothing counts.
    double duration = 0.0;
    /// A proc, or a recast that would end the spell's aura.
    bool highlight = false;
    /// The slot's spell is the one being cast.
    bool casting = false;
    bool operator==(const SlotState&) const = default;
};

/// Each slot's state by slot key (resource); an entry is added the first time a slot is met
/// and kept while the world lasts. A key without an entry counts as all zero.
struct SlotStates {
    std::unordered_map<SlotNumber, SlotState> slots;
    bool operator==(const SlotStates&) const = default;
};

/// For each bar slot, the position in the seated hero's bar list of the spell it shows
/// (resource; 0 to 7 after every reset).
struct HotbarOrder {
    std::vector<std::uint64_t> order{0, 1, 2, 3, 4, 5, 6, 7};
    bool operator==(const HotbarOrder&) const = default;
};

/// The spells the bar slots show in the town, in slot order (resource, written by the
/// character builds; none in a match). While it holds a list, drops on the bar are theirs.
struct TownBar {
    std::optional<std::vector<content::SpellId>> spells;
    bool operator==(const TownBar&) const = default;
};

/// The bar's order on its way to the account (resource; it outlives the world, so an order
/// queued in a match is still sent from the lobby).
struct OrderSave {
    /// An order not sent yet.
    struct Pending {
        /// The class name of the hero whose loadout it is.
        std::string class_name;
        /// The spells' global names in slot order.
        std::vector<std::string> loadout;
        bool operator==(const Pending&) const = default;
    };
    std::optional<Pending> pending;
    /// The save call running; at most one at a time.
    std::optional<account::PendingCall<account::CallResult<account::Character>>> in_flight;
};

/// The bar slot being dragged (resource; none between drags).
struct Dragging {
    std::optional<SlotNumber> slot;
    bool operator==(const Dragging&) const = default;
};

/// The pointer's work on the slots (resource): the slot the primary button went down on, and
/// a click (press and release on one slot) the input has not taken yet.
struct SlotClick {
    std::optional<SlotNumber> pressed;
    std::optional<SlotNumber> clicked;
    bool operator==(const SlotClick&) const = default;
};

// --- The slot spell rule ---

/// What the slot spell rule reads.
struct SlotSources {
    const content::Pack& pack;
    const content::ResolvedBuild& kit;
    /// None outside a connection.
    const session::GameSession* session = nullptr;
    const HotbarOrder& order;
    const TownBar& town;
    /// The program clock's reading (`clock_now`).
    net::Clock::time_point now{};
    /// Where a bar spell the pack does not hold is warned about once; null: not warned.
    UnknownContent* unknown = nullptr;
};

/// The seated hero's bar list as the session keeps it; null while the session has not said
/// (no world yet, or a seat without a hero of one's own).
[[nodiscard]] const std::vector<content::SpellId>* seated_bar(const session::GameSession& session);

/// The spell slot `key` shows: a bar slot the town bar's entry, else the seated bar list's
/// entry at the slot's `HotbarOrder` position, swapped for its stealth replacement while
/// stealthed; a class ability, utility or the opener from the kit. None for an empty slot, an
/// index past its list, another key, or a bar spell the pack does not hold.
[[nodiscard]] std::optional<content::SpellId> slot_spell(const SlotSources& sources,
                                                         SlotNumber key);

}  // namespace vornhall::play
