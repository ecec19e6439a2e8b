#pragma once
// The spell check: tests one `SpellDef` in the context of its class, turns its names into
// ids and its times into ticks, registers it under "{class}.{id}" and appends its
// `SpellEntry`. Also the ways the builder runs it over lists, and its small parts.

#include <expected>
#include <string_view>
#include <vector>

#include "content/error.hpp"
#include "content/pack/entries.hpp"
#include "content/pack/values.hpp"
#include "content/records/specs.hpp"
#include "content/records/spells.hpp"

namespace vornhall::content {

struct Pack;

/// The three spell lists of one spec, in file order.
struct SpecSpellIds {
    std::vector<SpellId> spells;
    std::vector<SpellId> granted;
    std::vector<SpellId> innate;
};

/// Checks `spell` of the class `class_id` and adds it to the pack; its new id, or
/// "invalid {class}.{id}: {message}". Every aura the spell names must be registered already.
[[nodiscard]] std::expected<SpellId, ContentError> check_spell(Pack& pack,
                                                               std::string_view class_id,
                                                               const SpellDef& spell);

/// `check_spell` on each spell in order; the first failure stops it.
[[nodiscard]] std::expected<std::vector<SpellId>, ContentError> check_spell_list(
    Pack& pack, std::string_view class_id, const std::vector<SpellDef>& spells);

/// For each spec in order, its `spells`, `granted` and `innate`, each by `check_spell_list`.
[[nodiscard]] std::expected<std::vector<SpecSpellIds>, ContentError> check_spec_spell_lists(
    Pack& pack, std::string_view class_id, const std::vector<SpecDef>& specs);

/// A utility of the match rules: a spell of "zizor", castable in any form, free, with no
/// triggers and no shared cooldown.
[[nodiscard]] std::expected<SpellId, ContentError> check_utility(Pack& pack, const SpellDef& spell);

/// The spell's forms and its costs in forms.
[[nodiscard]] Checked<std::pair<CheckedForms, std::vector<CheckedFormCost>>>
check_forms_and_form_costs(const Pack& pack, std::string_view class_id, const SpellDef& spell);

/// One cost in a form: a second cost in another resource and above 0, a known form, a first
/// cost of at least 0. The messages carry no field name.
[[nodiscard]] Checked<CheckedFormCost> check_form_cost(const Pack& pack, std::string_view class_id,
                                                       const FormCostDef& cost);

/// `spares_hits` only with spares and at least 1; at least one charge, more only with a
/// cooldown.
[[nodiscard]] Checked<void> check_charges(const SpellDef& spell);

/// Death runes need Blood runes; at most 2 runes of a colour.
[[nodiscard]] Checked<void> check_spell_runes(const SpellDef& spell);

/// The chain rule on the checked effects, then the sure-crit condition, which must be judged
/// of the target.
[[nodiscard]] Checked<std::optional<Condition>> check_sure_crit_when(
    const Pack& pack, std::string_view class_id, const SpellDef& spell,
    const std::vector<Effect>& effects);

/// The aura whose doses the spell spends; effects counted per spent dose need one.
[[nodiscard]] Checked<std::optional<AuraId>> resolve_spends(const Pack& pack,
                                                            std::string_view class_id,
                                                            const SpellDef& spell);

/// Whether the spell swings the weapon; `weapon` is refused on a Physical spell.
[[nodiscard]] Checked<bool> check_weapon_school(const SpellDef& spell);

}  // namespace vornhall::content
