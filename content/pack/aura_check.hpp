#pragma once
// The aura check: turns each `AuraDef` into the `AuraEntry` the pack keeps (a global name,
// a duration in ticks, checked modifiers, a school that is always known), refusing auras
// whose parts don't fit together. Auras are checked in id order after every spell, so the
// check can read the spells that apply an aura and the auras stored before it.

#include <expected>
#include <optional>
#include <span>
#include <string_view>

#include "content/error.hpp"
#include "content/pack/entries.hpp"
#include "content/pack/values.hpp"
#include "content/records/auras.hpp"

namespace vornhall::content {

struct Pack;

/// The checked `aura` of the class `class_id` ("zizor" for the rules' auras). Failures are
/// "invalid {class}.{id}: {message}".
[[nodiscard]] std::expected<AuraEntry, ContentError> check_aura(const Pack& pack,
                                                                std::string_view class_id,
                                                                const AuraDef& aura);

/// The aura's school: the given one, else that of the spells that apply it (which must
/// agree), else Physical for an aura that deals no damage.
[[nodiscard]] Checked<School> infer_aura_school(const Pack& pack, std::string_view global_name,
                                                bool harmful, std::optional<School> school,
                                                std::span<const Modifier> modifiers);

/// The rules on an aura's doses: orbs start full with more than one; doses that mean
/// something need more than one; orbs come back only with orbs.
[[nodiscard]] Checked<void> check_aura_doses(bool starts_full, std::uint8_t max_stacks,
                                             std::span<const Modifier> modifiers);

/// A form with its swing checked as an automatic attack.
[[nodiscard]] Checked<CheckedForm> check_optional_auto_attack(const FormDef& form);

}  // namespace vornhall::content
