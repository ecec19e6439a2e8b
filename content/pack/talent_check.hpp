#pragma once
// The talent change check: tests one `TalentEffectDef` of a talent or of a spec's `always`
// list against the spell, aura or pet it names and makes the `TalentEffect` the pack keeps.
// Names stay inside the class and spec: spells among the spec's spell set, auras as the
// class's own, pets among the pack's units.

#include <span>
#include <string_view>

#include "content/ids.hpp"
#include "content/pack/lookups.hpp"
#include "content/pack/talent_effect.hpp"
#include "content/pack/values.hpp"
#include "content/records/talent_effects.hpp"

namespace vornhall::content {

struct Pack;

/// What a spec's talent changes may name.
struct SpecContext {
    /// The class's id and the spec's spell set: the class's spells and innate spells, then
    /// the spec's innate, own and granted spells.
    CheckContext spells;
    /// The new spells of the `Replace` entries of the spec's `always` list (empty while that
    /// list itself is checked).
    std::span<const SpellId> swapped_in;
    /// The spec's granted spells.
    std::span<const SpellId> granted;
};

/// The checked `change`, or the first broken rule's message; reads the pack only.
[[nodiscard]] Checked<TalentEffect> check_talent_effect(const Pack& pack,
                                                        const SpecContext& context,
                                                        const TalentEffectDef& change);

/// A signed change of `seconds` in ticks: non-zero and under a million ticks, else
/// "a change of {} s must be non-zero and under a few hours".
[[nodiscard]] Checked<std::int32_t> check_signed_change(float seconds);

}  // namespace vornhall::content
