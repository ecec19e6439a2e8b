#pragma once
// The spec and talent checks: each `SpecDef` of a class becomes the `Spec` the pack keeps:
// global names, spells as ids, five rows of three talents with every change checked, the
// spell swaps collected, the opener, pet and starting bar resolved.

#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "content/error.hpp"
#include "content/pack/entries.hpp"
#include "content/pack/spell_check.hpp"
#include "content/pack/talent_check.hpp"
#include "content/records/specs.hpp"

namespace vornhall::content {

struct Pack;

/// The ids of a class's own lists that its specs' checks read.
struct ClassSpellIds {
    std::span<const SpellId> spells;
    std::span<const SpellId> innate;
};

/// Checks the class's specs in file order, each with its own lists; the first failure.
[[nodiscard]] std::expected<std::vector<Spec>, ContentError> collect_checked_specs(
    const Pack& pack, std::string_view class_id, const std::vector<SpecDef>& specs,
    ClassSpellIds class_spells, std::span<const SpecSpellIds> spec_spells);

/// Checks one spec and makes its `Spec`; reads the pack only.
[[nodiscard]] std::expected<Spec, ContentError> check_spec(const Pack& pack,
                                                           std::string_view class_id,
                                                           const SpecDef& spec,
                                                           ClassSpellIds class_spells,
                                                           const SpecSpellIds& spec_spells);

/// The eight spells of a starting bar, each the class's or the spec's, none twice.
[[nodiscard]] Checked<std::vector<SpellId>> check_starting_bar(
    const Pack& pack, std::string_view class_id, std::span<const SpellId> class_spells,
    std::span<const SpellId> spec_spells, const std::vector<std::string>& names);

/// The opener "{class}.{opener}": one of `allowed`, cast from stealth.
[[nodiscard]] Checked<SpellId> check_opener(const Pack& pack, std::string_view class_id,
                                            std::string_view opener,
                                            std::span<const SpellId> allowed);

/// A talent's `replaces` as global names "{spec}.{entry}"; each entry a local id other than
/// the talent's own.
[[nodiscard]] std::expected<std::vector<std::string>, ContentError> resolve_replaces(
    const TalentDef& talent, std::string_view talent_name, std::string_view spec_name);

/// One entry of a spec's `always` list: a talent change of a kind a spec may carry itself.
[[nodiscard]] Checked<TalentEffect> check_spec_change(const Pack& pack, const SpecContext& context,
                                                      const TalentEffectDef& change);

}  // namespace vornhall::content
