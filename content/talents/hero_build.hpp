#pragma once
// Hero builds: a spec of the hero's class, one talent of each of the spec's five rows, two
// utilities, an optional opener and an action bar. Applying a build never changes the shared
// `Pack`: it gives a `ResolvedBuild`, the hero's own copy of every spell with the talents'
// changes applied and the auras it changes copied (the others stay shared with the pack), and
// the lists of the hero's spells, passives and triggers.
//
//     std::expected<ResolvedBuild, BuildError> hero = apply_build(pack, choices);
//     if (!hero) {
//         show_refusal(fmt_build_error(hero.error()));   // "no such talent in row 2"
//     }
//
// Sections: Choices, The resolved build, Errors, Operations.

#include <array>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "content/ids.hpp"
#include "content/pack/entries.hpp"
#include "content/pack/pack.hpp"
#include "content/records/talent_effects.hpp"

namespace vornhall::content {

// --- Choices ---

/// One build's choices as positions in the pack's lists (the order they take on the wire).
struct HeroBuild {
    /// The class's position in `classes` (its `ClassId`).
    ClassId class_id = 0;
    /// The spec's position in the class's specs.
    std::uint8_t spec = 0;
    /// For rows 0 to 4, which of the row's three talents (0, 1 or 2).
    std::array<std::uint8_t, 5> talents{};
    /// Positions in the pack's `utilities`.
    std::array<std::uint8_t, 2> utilities{};
    /// The spell put in the opener slot; none keeps the spec's or class's opener.
    std::optional<SpellId> opener{};
    bool operator==(const HeroBuild&) const = default;
};

/// A hero as the player set it up.
struct HeroChoice {
    /// The action bar.
    std::vector<SpellId> loadout;
    /// Absent for a class without specs; its class must be `class_id`.
    std::optional<HeroBuild> build;
    ClassId class_id = 0;
};

// --- The resolved build ---

/// A hero's chances, 0 to 1.
struct BuildStats {
    float crit = 0.0f;
    float dodge = 0.0f;
    bool operator==(const BuildStats&) const = default;
};

/// The hero made from a build. Owned by the caller; shared auras point into the pack, which
/// must outlive it.
struct ResolvedBuild {
    /// Every spell of the pack, by `SpellId`, changed by the talents.
    std::vector<SpellEntry> spells;
    /// Every aura of the pack, by `AuraId`: shared with the pack until a talent changes it.
    std::vector<std::shared_ptr<const AuraEntry>> auras;
    /// Auras given by `Passive` talents.
    std::vector<AuraId> passives;
    /// The talents' triggers, then those of every spell the hero has.
    std::vector<Trigger> triggers;
    std::vector<SpellId> spellbook;
    /// The spec's innate spells, then the class's.
    std::vector<SpellId> innate;
    std::vector<SpellId> utilities;
    /// A spell and the spell that takes its place.
    std::vector<std::pair<SpellId, SpellId>> swaps;
    /// A spell and the spell that stands for it while the hero is stealthed.
    std::vector<std::pair<SpellId, SpellId>> in_stealth;
    std::vector<AuraId> pet_passives;
    std::vector<AuraId> minion_passives;
    std::optional<CheckedAutoAttack> auto_attack;
    BuildStats stats;
    std::optional<SpellId> opener;
    /// The choices this was made from; absent for a class-only result.
    std::optional<HeroBuild> build;
    /// False only for a result made without a class.
    bool has_class = false;
    ClassId class_id = 0;
    std::optional<PetId> pet;
    std::optional<RuneKind> death_runes;
};

// --- Errors ---

/// Why a build can't be applied.
struct BuildError {
    enum class Kind : std::uint8_t { NoClass, NoSpec, NoTalent, BadBar, BadUtilities, BadOpener };
    Kind kind = Kind::NoClass;
    /// The row of `NoTalent` (from 0); the utilities accepted so far of `BadUtilities`.
    std::uint8_t value = 0;
    bool operator==(const BuildError&) const = default;
};

/// "no such class", "no such spec", "no such talent in row {}", "that bar isn't one the build
/// can take", "the utilities aren't two different ones the class can use", "the opener slot
/// takes one of the build's spells from stealth".
[[nodiscard]] std::string fmt_build_error(const BuildError& error);

// --- Operations ---

/// Whether a class can carry `spell` as a utility: every Gain effect of it gains the class's
/// resource or one of its pools' (a spell without Gain effects always can).
[[nodiscard]] bool utility_suits(const SpellEntry& spell, const ClassEntry& entry);

/// The hero of `choices`, or the first broken choice.
[[nodiscard]] std::expected<ResolvedBuild, BuildError> apply_build(const Pack& pack,
                                                                   const HeroBuild& choices);

/// The base of a class: every spell copied, every aura shared, and the class's spells,
/// innate spells, first two utilities, auto attack, chances, opener and first pet. Without a
/// class (or past the last one) every class-derived list is empty.
[[nodiscard]] ResolvedBuild resolve_build_spells(const Pack& pack, bool has_class,
                                                 ClassId class_id);

/// `resolve_build_spells`, then `gather_build_triggers`: a class shown without a build.
[[nodiscard]] ResolvedBuild build_loadout(const Pack& pack, bool has_class, ClassId class_id);

/// Appends the triggers of the hero's spells: its spellbook, opener, innate spells and
/// utilities, in that order.
void gather_build_triggers(ResolvedBuild& resolved);

/// Checks a whole hero (class, build and bar) and resolves its build.
[[nodiscard]] std::expected<ResolvedBuild, BuildError> resolve_hero_build(const Pack& pack,
                                                                          const HeroChoice& hero);

}  // namespace vornhall::content
