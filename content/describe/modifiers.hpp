#pragma once
// An aura's modifiers as short lower-case phrases seen from a subject that the caller names:
// "you" for an aura's own tooltip, "them" for the auras put on others, other noun phrases in
// effect sentences. A phrase uses second-person words exactly when the subject is "you".
//
//     describe_aura_modifiers(pack, aura, "you");
//     // {"immune to stun, fear and slow effects", "slowed by 50%"}
//
// Several modifiers of one aura fold into one phrase: every immunity into one list, equal
// damage taken from all six magic schools into "magic damage", repeated damage-taken,
// healing-taken and damage-dealt factors into their product, and next-cast modifiers of one
// kind and amount into one phrase naming every spell ("sure to crit with the next Obliterate or
// Frost Strike").
//
// Some modifiers put another aura on someone (a poison, a backfire, a pulse); that aura is
// described inside the phrase. Descriptions nest at most `max_nesting_depth` auras deep; an
// aura deeper than that is named, not described, so a chain of auras that leads back to
// itself still ends.
//
// Sections: Nesting, Next casts, Phrases, Parts of phrases.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "content/ids.hpp"
#include "content/pack/entries.hpp"
#include "content/pack/modifier.hpp"
#include "content/pack/values.hpp"

namespace vornhall::content {
struct Pack;
}  // namespace vornhall::content

namespace vornhall::content::describe {

// --- Nesting ---

/// The deepest an aura described inside another aura's phrase may sit: the aura asked about
/// is at depth 0, an aura its modifiers name at depth 1, and so on.
inline constexpr int max_nesting_depth = 4;

/// The nested phrase of the aura `id` named by an aura at depth `depth`: its modifiers'
/// phrases seen from "them", joined with "and"; past `max_nesting_depth`, its name.
[[nodiscard]] std::string describe_nested_aura(const Pack& pack, AuraId id, int depth);

// --- Next casts ---

/// The grouping key of a modifier that changes the next casts of a spell.
struct NextCastKey {
    enum class Kind : std::uint8_t { Hurry, Empower, SureCrit };
    Kind kind = Kind::SureCrit;
    /// The `share` of a `Hurry` or the `damage` factor of an `Empower`; 0 for `SureCrit`.
    float amount = 0.0f;
    /// Set for an `Empower` whose spell has a `Heal` effect.
    bool heals = false;

    /// The same kind, and for `Hurry` and `Empower` the same amount bit for bit and the same
    /// `heals`.
    [[nodiscard]] bool operator==(const NextCastKey& other) const noexcept;
};

/// The key of a `Hurry`, `Empower` or `SureCrit`; none for every other kind.
[[nodiscard]] std::optional<NextCastKey> next_cast_key(const Pack& pack, const Modifier& modifier);

/// The phrase of next-cast modifiers with the key `key` on `aura`, naming the spells `names`
/// ("casting the next Mend or Smite 30% faster").
[[nodiscard]] std::string describe_next_casts(const AuraEntry& aura, const NextCastKey& key,
                                              std::span<const std::string> names);

// --- Phrases ---

/// The phrases of `aura`'s modifiers in order, grouped as the header says; possibly none.
/// `depth` is how deep `aura` sits inside another aura's description.
[[nodiscard]] std::vector<std::string> describe_aura_modifiers(const Pack& pack,
                                                               const AuraEntry& aura,
                                                               std::string_view subject,
                                                               int depth = 0);

/// The phrase of one modifier of `carrier`, as if it stood alone on it.
[[nodiscard]] std::string describe_modifier(const Pack& pack, const AuraEntry& carrier,
                                            const Modifier& modifier, std::string_view subject,
                                            int depth = 0);

/// The phrase of a modifier that reads nothing of its carrier (`Grows`, `Steady`, `DotLeech`,
/// `DotsTaken`, `BleedsTaken`, `DamagePerDose`, `SchoolDamagePerDose`, `Focused`, `Then`,
/// `Fades`, `Unkickable`, `Doom`, `BurstOnCast`, `Returns`); none for every other kind.
[[nodiscard]] std::optional<std::string> describe_extra_modifier(const Pack& pack,
                                                                 const Modifier& modifier,
                                                                 std::string_view subject);

// --- Parts of phrases ---

/// "dealing {} damage to enemies within {} m every {}" and "keeping them {nested phrase}",
/// joined with "and"; the second alone reads "keeping enemies within {} m {nested phrase}".
[[nodiscard]] std::string describe_pulse(const Pack& pack, const checked_modifier::Pulse& pulse,
                                         int depth = 0);

/// "casting {} faster", or for a negative haste "taking {} longer to cast".
[[nodiscard]] std::string describe_haste(float haste);

/// "taking {} damage every {}" or, for a negative amount, "healed for {} every {}", each with
/// the aura's dose suffix.
[[nodiscard]] std::string describe_periodic(const AuraEntry& aura, Ticks interval, float amount);

/// "+" (not negative) or "−" (U+2212) before the percentage: "+5%", "−10%".
[[nodiscard]] std::string format_signed_percent(float fraction);

/// The display name of the resource of the class that `aura_id` ("mage.ice_barrier") belongs
/// to; "resource" when the id has no "." or names no class of the pack.
[[nodiscard]] std::string_view class_resource_name(const Pack& pack, std::string_view aura_id);

}  // namespace vornhall::content::describe
