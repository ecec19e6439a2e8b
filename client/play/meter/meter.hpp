#pragma once
// The damage and healing meter: how much the player and the player's own pets dealt, one row
// per spell, aura or auto attack ("Attack"), a pet's under "{pet}: {ability}". In the town the
// meter empties itself after 10 seconds without a counted event; a tick that goes backwards (a
// new fight, a replay), or a replay played again from an earlier point, empties it everywhere. A
// small movable panel shows it: Damage and Healing tabs, the time counted, the total and rate, and
// the largest rows with icon, bar, amount, critical share and share; Reset empties it, "×" turns
// the `damage_meter` option off.
//
// Index: Plugin · Resources · Components · Counting

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>

#include "engine/app/app.hpp"
#include "engine/core/log_once.hpp"

#include "client/play/shared/group_thousands.hpp"
#include "client/play/shared/own_pets.hpp"
#include "content/ids.hpp"
#include "content/pack/pack.hpp"
#include "protocol/sim_types.hpp"

namespace vornhall::play::meter {

/// The icon of a row that the auto attack caused.
inline constexpr std::string_view attack_icon =
    "war3.w3mod/replaceabletextures/commandbuttons/btnattack.dds";

// --- Plugin ---

/// Registers `Meter` (a fresh one when `InWorld` is left) and `Shown` (never reset), builds
/// the panel on entering `InWorld`, and in `PlaySet::Present`, every frame in every state,
/// counts the combat events, then places the panel, fits it above the teammates' frames,
/// writes its header and rebuilds its rows.
/// Reads `OwnPets`, `Content`, the visuals, `Icons` and the layout editor's `Dragged`,
/// `Picked` and `Settings`.
struct MeterPlugin {
    void build(ecs::App& app) const;
};

// --- Resources ---

/// What caused the latest event counted under a label: a spell, an aura, or neither (the
/// unit's auto attack).
struct EffectSource {
    std::optional<content::SpellId> spell;
    std::optional<content::AuraId> aura;
    bool operator==(const EffectSource&) const = default;
};

/// One row's numbers.
struct MeterEntry {
    EffectSource source;
    /// Saturates; never wraps.
    std::uint64_t total = 0;
    /// Counted events without an aura.
    std::uint32_t hits = 0;
    /// Critical ones among `hits`.
    std::uint32_t crits = 0;
    bool operator==(const MeterEntry&) const = default;
};

/// The meter (resource). Written only when an event is counted, it is cleared or the idle rule
/// flips.
struct Meter {
    static constexpr std::uint64_t idle_ticks = 300;
    /// Server tick of the first counted event; none while empty.
    std::optional<std::uint64_t> first_tick;
    std::uint64_t last_tick = 0;
    /// The town's idle rule applies.
    bool idle_reset = false;
    std::uint64_t idle_limit = idle_ticks;
    std::map<std::string, MeterEntry> damage;
    std::map<std::string, MeterEntry> healing;
    /// Emptied by Reset or automatically (keeps the empty panel on screen).
    bool cleared = false;
    bool operator==(const Meter&) const = default;
};

/// The list the panel shows (resource); the player's choice lasts until the program ends.
enum class Shown : std::uint8_t { Damage = 0, Healing = 1 };

// --- Components ---

/// The panel's root.
struct MeterPanel {
    bool operator==(const MeterPanel&) const = default;
};
/// A tab button and the list it shows.
struct MeterTab {
    Shown list = Shown::Damage;
    bool operator==(const MeterTab&) const = default;
};
/// The text of the time counted.
struct MeterClock {
    bool operator==(const MeterClock&) const = default;
};
/// The text of the shown list's total and rate.
struct MeterSummary {
    bool operator==(const MeterSummary&) const = default;
};
/// The container of the rows.
struct MeterBody {
    bool operator==(const MeterBody&) const = default;
};

// --- Counting ---

/// The ids outside the pack already warned about.
struct UnknownIds {
    log::Once<content::SpellId> spells;
    log::Once<content::AuraId> auras;
};

/// Who counts: the local player's unit and the player's pets.
struct Counter {
    std::uint16_t own = 0;
    std::span<const OwnPet> pets;
};

/// Empties both lists and forgets the first tick; `cleared` keeps the empty panel on screen.
/// The idle rule's fields stay.
void empty_meter(Meter& meter);

/// Counts one event of `tick` into `meter`; true when it changed the meter. Only hits and heals
/// of the player or the player's pets with an amount count. An id outside the pack counts
/// under "Spell {}" or "Aura {}", with one warning per id.
bool count_event(Meter& meter, const protocol::SimEvent& event, std::uint64_t tick,
                 const Counter& counter, const content::Pack& pack, UnknownIds& unknown);

}  // namespace vornhall::play::meter
