#pragma once
// A spell's effects in plain sentences, in the order the spell lists them: "Deals 50 Fire
// damage to enemies within 8 m. They are slowed by 50% for 4 sec." Equal damage effects are
// added up, repeated aura applications and summons become one sentence with a count, a hit on
// the target followed by the same hit on the enemies around it becomes one sentence, and each
// sentence is wrapped in its effect's condition, exception and chance.
//
//     describe_effects(pack, pack_aura_lookup(pack), spell, "Energy");
//     // {"Deals 30 more Fire damage ...", "30% of the time, deals 20 Nature damage ..."}
//
// The sentences for putting auras on are in aura_effect.hpp, those for traps and ground areas
// in ground.hpp; both use the subjects and suffixes of this file.
//
// Sections: Sentences, Parts of sentences, Equality.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "content/describe/phrasing.hpp"
#include "content/pack/effect.hpp"
#include "content/pack/entries.hpp"

namespace vornhall::content {
struct Pack;
}  // namespace vornhall::content

namespace vornhall::content::describe {

// --- Sentences ---

/// The sentences of `spell`'s effects, each starting with a capital letter and ending with a
/// period; none for a spell without effects. `resource` is the spell's resource as shown
/// ("Energy", "Runic Power"); auras are read through `auras`.
[[nodiscard]] std::vector<std::string> describe_effects(const Pack& pack, const AuraLookup& auras,
                                                        const SpellEntry& spell,
                                                        std::string_view resource);

// --- Parts of sentences ---

/// Who an effect reaches, as a noun phrase, and the verb that goes with it.
struct TargetPhrase {
    std::string phrase;
    /// "is" or "are".
    std::string_view verb;
    bool operator==(const TargetPhrase&) const = default;
};

/// "the target", "you", "enemies within 8 m", "your pet", ... with "is" or "are".
[[nodiscard]] TargetPhrase target_phrase(const EffectTarget& to);

/// Who an aura sentence speaks of: the subject ("the target", or "they" for the same group as
/// the sentence before), its verb, and the word that the aura's phrases are seen from ("them",
/// or "you" for the caster).
struct EffectSubject {
    std::string subject;
    std::string_view verb;
    std::string_view object;
    bool operator==(const EffectSubject&) const = default;
};

/// A run of equal effects told as one: its first effect and how many there are.
struct EffectRun {
    const Effect* effect = nullptr;
    std::size_t count = 1;
};

/// The sentence of one effect. A finished sentence goes into the description as it is; any
/// other passes through the effect's condition, exception and chance first.
struct EffectSentence {
    std::string text;
    bool is_finished = false;
    bool operator==(const EffectSentence&) const = default;
};

/// How an effect scales: " per combo point", or by the doses of the spell's `spends` aura
/// (" for every 2 Arcane Charges spent"); empty when it doesn't.
[[nodiscard]] std::string effect_suffix(const AuraLookup& auras, const SpellEntry& spell,
                                        const Effect& effect);

// --- Equality ---

/// Whether two effects are the same in everything a sentence tells: chance, combo-point
/// scaling and extra points, recipients, kind (`effect_eq`), conditions (`condition_eq`) and
/// dose scaling.
[[nodiscard]] bool effect_def_eq(const Effect& a, const Effect& b) noexcept;

}  // namespace vornhall::content::describe
