/*
 * Checks rules that span several entries of a pack and so need its spells, auras and classes to be
 * in place already. One group walks the whole pack: the starting utilities against each class, the
 * auras used as lockouts, and second costs against the pools of the class that pays them. The
 * other looks at a single class and refuses spells about a pet when it has none. Each check ends
 * with the first broken rule and names the entry at fault.
 */
#include "content/pack/cross_check.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "content/pack/pack.hpp"

namespace vornhall::content {

namespace {

std::unexpected<ContentError> invalid(std::string_view subject, std::string_view message) {
    return std::unexpected(make_invalid(subject, message));
}

// Indexed by the enum number, so resource_kind_names must keep the order of ResourceKind.
std::string_view pool_name(ResourceKind kind) {
    return resource_kind_names[static_cast<std::size_t>(kind)];
}

/// The aura a lockout condition names, when the condition is `CasterLacksAura`.
std::optional<AuraId> lockout_of(const Condition& condition) {
    // Only for this kind is the id taken as a lockout; for CasterHasTrap the same field would be a
    // trap's id.
    if (condition.kind == ConditionKind::CasterLacksAura) {
        return condition.id;
    }
    return std::nullopt;
}

/// The lockout auras one effect names: its `when` condition's, and an `Interrupt`'s spent aura.
void effect_lockouts(const Effect& effect, std::vector<AuraId>& out) {
    // The two sources are independent, so one effect can add two auras, or the same aura twice.
    if (effect.when) {
        if (const std::optional<AuraId> aura = lockout_of(*effect.when)) {
            out.push_back(*aura);
        }
    }
    if (const auto* interrupt = std::get_if<checked_effect::Interrupt>(&effect.kind);
        interrupt != nullptr && interrupt->spent) {
        out.push_back(*interrupt->spent);
    }
}

// Visits the effects in order of spec, row, talent and effect, and can't be stopped early. A
// visitor that looks for an error has to remember it itself.
template <typename Visit>
void for_each_talent_effect(const ClassEntry& entry, Visit&& visit) {
    for (const Spec& spec : entry.specs) {
        for (const std::vector<Talent>& row : spec.talents) {
            for (const Talent& talent : row) {
                for (const TalentEffect& effect : talent.effects) {
                    visit(effect);
                }
            }
        }
    }
}

std::expected<void, ContentError> check_first_utilities(const Pack& pack) {
    // The first two utilities are the ones each hero starts with, so they must suit every class.
    // Indexing them relies on check_utilities having refused a shorter list.
    for (std::size_t u = 0; u < 2; ++u) {
        const SpellEntry& utility = pack.spells.at(pack.utilities[u]);
        for (const ClassEntry& entry : pack.classes) {
            for (const Effect& effect : utility.effects) {
                const auto* gain = std::get_if<checked_effect::Gain>(&effect.kind);
                // One gain the class can't use is enough to fail, even if the utility's other
                // effects would work for it.
                if (gain != nullptr && !class_uses_resource(entry, gain->resource)) {
                    return invalid(
                        utility.id,
                        fmt::format("every hero starts with it, and {} can't use it", entry.id));
                }
            }
        }
    }
    return {};
}

std::expected<void, ContentError> check_lockouts(const Pack& pack) {
    // Gathered from the whole pack first and judged afterwards. Duplicates are kept; they only
    // mean that an aura is looked at again.
    std::vector<AuraId> lockouts;
    for (const SpellEntry& spell : pack.spells) {
        for (const Condition& condition : spell.conditions) {
            if (const std::optional<AuraId> aura = lockout_of(condition)) {
                lockouts.push_back(*aura);
            }
        }
    }
    for (const SpellEntry& spell : pack.spells) {
        for (const Effect& effect : spell.effects) {
            effect_lockouts(effect, lockouts);
        }
    }
    for (const ClassEntry& entry : pack.classes) {
        for_each_talent_effect(entry, [&](const TalentEffect& effect) {
            // Talents can add effects to spells, and those can name lockouts that appear in no
            // spell entry. Other talent changes are passed over.
            if (effect.kind == TalentEffectKind::Spell &&
                effect.spell_change.kind == SpellChangeKind::AddEffect &&
                effect.spell_change.effect) {
                effect_lockouts(*effect.spell_change.effect, lockouts);
            }
        });
    }
    for (const AuraId aura : lockouts) {
        const AuraEntry& entry = pack.auras.at(aura);
        if (entry.cancellable) {
            return invalid(
                entry.id,
                "a lockout its bearer could right-click off: mark it `cancellable: false`");
        }
    }
    return {};
}

std::expected<void, ContentError> check_second_costs(const Pack& pack) {
    for (const ClassEntry& entry : pack.classes) {
        const auto unpaid = [&](const std::string& spell,
                                const CheckedFormCost& cost) -> std::expected<void, ContentError> {
            // A cost without a second part passes at once. Otherwise the class must have the
            // resource as its first one or among its further pools.
            if (cost.also && !class_uses_resource(entry, cost.also->pays)) {
                return invalid(spell, fmt::format("{} has no {} to pay its second cost in",
                                                  entry.name, pool_name(cost.also->pays)));
            }
            return {};
        };
        // The dot keeps ids that begin alike apart: "war." doesn't match "warlock.bolt", while
        // "war" alone would.
        const std::string prefix = entry.id + ".";
        for (const SpellEntry& spell : pack.spells) {
            if (!spell.id.starts_with(prefix)) {
                continue;
            }
            for (const CheckedFormCost& cost : spell.form_costs) {
                if (auto paid = unpaid(spell.id, cost); !paid) {
                    return paid;
                }
            }
        }
        // Carries the first failure out of the visitor. Once it holds an error the remaining
        // effects are skipped, so a later success can't overwrite it.
        std::expected<void, ContentError> result;
        for_each_talent_effect(entry, [&](const TalentEffect& effect) {
            if (result && effect.kind == TalentEffectKind::Spell &&
                effect.spell_change.kind == SpellChangeKind::InForm &&
                effect.spell_change.form_cost) {
                // The message names the spell the talent changes, not the talent.
                result = unpaid(pack.spells.at(effect.spell).id, *effect.spell_change.form_cost);
            }
        });
        if (!result) {
            return result;
        }
    }
    return {};
}

}  // namespace

bool spell_needs_pet(const SpellEntry& spell) noexcept {
    if (spell.by_pet) {
        return true;
    }
    // A single effect that commands or revives a pet is enough here, whatever the other effects
    // do.
    const bool commands =
        std::any_of(spell.effects.begin(), spell.effects.end(), [](const Effect& e) {
            return std::holds_alternative<checked_effect::CommandPet>(e.kind) ||
                   std::holds_alternative<checked_effect::RevivePet>(e.kind);
        });
    if (commands) {
        return true;
    }
    // all_of is true for an empty range, so without the first test a spell with no effects would
    // count as being about a pet. One effect aimed elsewhere makes this false.
    const bool only_pet =
        !spell.effects.empty() &&
        std::all_of(spell.effects.begin(), spell.effects.end(),
                    [](const Effect& e) { return e.to.kind == EffectTargetKind::Pet; });
    if (only_pet) {
        return true;
    }
    // PetDead counts too, since a class without pets could never have a dead one.
    return std::any_of(spell.conditions.begin(), spell.conditions.end(), [](const Condition& c) {
        return c.kind == ConditionKind::HasPet || c.kind == ConditionKind::PetDead;
    });
}

bool class_uses_resource(const ClassEntry& entry, ResourceKind kind) noexcept {
    // A pool tied to a form counts like any other; the form isn't looked at.
    return entry.resource.kind == kind ||
           std::any_of(entry.pools.begin(), entry.pools.end(),
                       [&](const PoolEntry& pool) { return pool.pool.kind == kind; });
}

std::expected<void, ContentError> check_pet_spells(const Pack& pack, const ClassEntry& entry) {
    // Any pet at all settles it; which pet a spell is about isn't compared.
    if (!entry.pets.empty()) {
        return {};
    }
    // Pointers avoid copying the lists. They stay valid because entry isn't changed while they are
    // in use.
    std::vector<const std::vector<SpellId>*> lists{&entry.spells, &entry.innate};
    for (const Spec& spec : entry.specs) {
        lists.push_back(&spec.spells);
        lists.push_back(&spec.granted);
    }
    for (const std::vector<SpellId>* list : lists) {
        for (const SpellId id : *list) {
            const SpellEntry& spell = pack.spells.at(id);
            if (spell_needs_pet(spell)) {
                return invalid(spell.id, "it's about a pet, and the class has none");
            }
        }
    }
    return {};
}

std::expected<void, ContentError> check_utilities(const Pack& pack) {
    // Must come first, because the next check reads the first two utilities by index. Counts of 2
    // and 255 both pass.
    if (pack.utilities.size() < 2 || pack.utilities.size() > 255) {
        return invalid("rules", fmt::format("between {} and 255 utilities", 2));
    }
    if (auto first = check_first_utilities(pack); !first) {
        return first;
    }
    if (auto lockouts = check_lockouts(pack); !lockouts) {
        return lockouts;
    }
    return check_second_costs(pack);
}

}  // namespace vornhall::content
