#pragma once
// The checks of what belongs to a class as a whole, and the parts that pets, totems, specs
// and forms share with it: resource pools, automatic attacks and rune rules.

#include <expected>
#include <string_view>
#include <utility>
#include <vector>

#include "content/error.hpp"
#include "content/pack/entries.hpp"
#include "content/pack/values.hpp"
#include "content/records/class_file.hpp"
#include "content/records/resources.hpp"
#include "content/records/schools.hpp"

namespace vornhall::content {

struct Pack;

/// The checked lists of a class that its own check takes over.
struct CheckedClassLists {
    std::vector<SpellId> spells;
    std::vector<SpellId> innate;
    std::vector<Spec> specs;
    std::vector<PetId> pets;
    std::vector<PoolEntry> pools;
};

/// The class's entry, made of `file` and its checked lists, or "invalid {class}: {message}"
/// for the first rule it breaks.
[[nodiscard]] std::expected<ClassEntry, ContentError> check_class(const ClassFile& file,
                                                                  CheckedClassLists lists);

/// One resource pool: `max` positive, every rate non-negative; the bare value messages.
[[nodiscard]] Checked<CheckedPool> check_pool(const ResourceDef& pool);

/// One of a class's further pools: its form aura resolved in the class, then the pool.
[[nodiscard]] Checked<PoolEntry> check_pool_entry(const Pack& pack, std::string_view class_id,
                                                  const PoolDef& pool);

/// The checked automatic attack: interval (at least one tick), damage, range and projectile
/// speed, each message behind its "auto-attack ...: " prefix.
[[nodiscard]] Checked<CheckedAutoAttack> check_auto_attack(const AutoAttackDef& attack);

/// A class's rune rules in ticks: a refresh of at least one tick, then the grace.
[[nodiscard]] Checked<std::pair<Ticks, Ticks>> check_rune_rules(float refresh, float grace);

}  // namespace vornhall::content
