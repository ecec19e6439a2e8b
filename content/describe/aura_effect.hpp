#pragma once
// The sentence of an effect that puts an aura on someone. One of five forms, tried in order:
// a timed burst ("After 6 sec, it bursts on the target for 300 Fire damage."), a short mention
// of an aura that another spell describes ("Leaves Frost Fever on the target."), a weapon
// imbue's poisons, a stacking buff on the caster ("Gives you an Arcane Charge, up to 3 for
// 10 sec: ..."), or the general sentence of what the aura does to its bearers ("Enemies
// within 8 m are slowed by 50% for 6 sec, 3 doses."), with notes on how it breaks, what it
// clears and whether it is a curse.

#include <optional>
#include <string_view>

#include "content/describe/effects.hpp"

namespace vornhall::content::describe {

/// The sentence of the run `run` of effects that put `aura` (read through `auras`) on
/// `subject`, scaled as `suffix` says. The first four forms are finished; the general one
/// still takes the effect's condition, exception and chance. None when the aura has nothing
/// to say.
[[nodiscard]] std::optional<EffectSentence> describe_aura_effect(
    const Pack& pack, const AuraLookup& auras, const SpellEntry& spell, AuraId aura,
    const EffectRun& run, const EffectSubject& subject, std::string_view suffix);

}  // namespace vornhall::content::describe
