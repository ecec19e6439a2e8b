#pragma once
// The trap and area checks: for each class in order, its ground areas and then its traps are
// checked, given their ids in that order, entered into `area_ids` and `trap_ids`, and
// appended to the pack's `areas` and `traps`. Runs once every aura and unit name is in the
// pack.

#include <expected>
#include <span>
#include <string_view>

#include "content/error.hpp"
#include "content/pack/effect.hpp"
#include "content/records/class_file.hpp"

namespace vornhall::content {

struct Pack;

/// Checks and adds the areas and traps of every class; the first failure ends the walk.
[[nodiscard]] std::expected<void, ContentError> check_traps_and_areas(
    Pack& pack, std::span<const ClassFile> classes);

/// One effect of a trap: checked as a spell's aimed at an enemy, then accepted only as damage
/// or an aura on who springs it or those near, or an area or a summon where it stands.
[[nodiscard]] Checked<Effect> check_trap_effect(const Pack& pack, std::string_view class_id,
                                                const EffectDef& effect);

}  // namespace vornhall::content
