#pragma once
// The trigger check: tests one `TriggerDef` of a spell, unit, talent or spec against the
// pack (its event can happen, its numbers are in range, a refund is tied to one spell) and
// makes the `Trigger` the pack keeps. Names resolve in the class: spells among the context's
// spells, auras as the class's own, pets among the pack's units.

#include "content/pack/lookups.hpp"
#include "content/pack/trigger.hpp"
#include "content/pack/values.hpp"
#include "content/records/triggers.hpp"

namespace vornhall::content {

struct Pack;

/// The checked `trigger`, or the first broken rule's message; reads the pack only.
[[nodiscard]] Checked<Trigger> check_trigger(const Pack& pack, const CheckContext& context,
                                             const TriggerDef& trigger);

/// One checked trigger effect, or its message.
[[nodiscard]] Checked<TriggerEffect> check_trigger_effect(const Pack& pack,
                                                          const CheckContext& context,
                                                          const TriggerEffectDef& effect);

/// The pet, summon or totem "{class}.{name}", or "{} isn't one of the class's pets".
[[nodiscard]] Checked<PetId> resolve_class_pet(const Pack& pack, std::string_view class_id,
                                               std::string_view name);

}  // namespace vornhall::content
