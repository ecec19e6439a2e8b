/*
 * Turns raw spell records into the entries of the pack's spell table, with names resolved to ids
 * and cast times, channels and cooldowns turned into ticks. check_spell does the work: it runs its
 * rule checks one after the other, returns the first failure, and only then fills in the rest of
 * the entry and appends it, so that its id is its position. The lists of a class or spec reach it
 * through check_spell_list, and utilities through check_utility. Forms and spent auras are looked
 * up by name, so the auras must have their ids before.
 */
#include "content/pack/spell_check.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "content/pack/lookups.hpp"
#include "content/pack/pack.hpp"
#include "content/pack/targeting.hpp"

namespace vornhall::content {

namespace {

namespace ce = checked_effect;

std::unexpected<std::string> fail(std::string message) {
    return std::unexpected(std::move(message));
}

std::string_view resource_name(ResourceKind kind) {
    return resource_kind_names[static_cast<std::size_t>(kind)];
}

/// Step 2 to 7: the cast time or the channel.
Checked<SpellCast> check_cast(const SpellDef& spell) {
    const Checked<Ticks> cast_time = seconds_to_ticks(spell.cast_time);
    if (!cast_time) {
        return fail(prefixed("cast time", cast_time.error()));
    }
    // The test is on ticks, not on seconds, so a cast time that converts to 0 ticks counts as none
    // and may go with a channel.
    if (*cast_time > 0) {
        if (spell.channel) {
            return fail("a cast time and a channel");
        }
        if (spell.broken_by_damage) {
            return fail("only a channel is broken by damage");
        }
        return SpellCast{SpellCast::Kind::CastTime, *cast_time, 0};
    }
    if (!spell.channel) {
        if (spell.broken_by_damage) {
            return fail("only a channel is broken by damage");
        }
        return SpellCast{};
    }
    const ChannelDef& channel = *spell.channel;
    const Checked<Ticks> duration = seconds_to_ticks(channel.duration);
    if (!duration) {
        return fail(prefixed("channel duration", duration.error()));
    }
    // At most one landing per tick: over 40 ticks, 1 to 40 landings pass while 0 and 41 fail. A
    // channel whose duration converts to 0 ticks can't pass, as one landing is already too many.
    if (channel.ticks == 0 || channel.ticks > *duration) {
        return fail(fmt::format("a channel of {} s landing {} times", fmt_number(channel.duration),
                                channel.ticks));
    }
    if (spell.projectile_speed) {
        return fail("a channel has no projectile");
    }
    return SpellCast{SpellCast::Kind::Channel, *duration, channel.ticks};
}

/// Step 9: the ranges by the spell's aim; the entry's range.
Checked<float> check_ranges(const SpellDef& spell) {
    if (spell.unlimited_range) {
        if (!has_target_unit(spell.target)) {
            return fail("only a spell aimed at a unit can have unlimited range");
        }
        // The result is infinity whatever these fields hold, so a number given here would be lost
        // without a word; it is refused instead.
        if (spell.min_range != 0.0f || spell.range != 0.0f) {
            return fail("unlimited range takes no range or min_range");
        }
        return std::numeric_limits<float>::infinity();
    }
    if (spell.target == Targeting::Caster) {
        if (spell.min_range != 0.0f || spell.range != 0.0f) {
            return fail("caster-targeted spells take no range");
        }
        return 0.0f;
    }
    // Written as what must hold, so that a NaN in either field fails too, since comparisons with
    // it are false. A min_range equal to the range passes: 8..25 and 25..25 are valid, 25..8 and
    // 0..0 aren't.
    const bool valid = std::isfinite(spell.range) && spell.range > 0.0f &&
                       spell.min_range >= 0.0f && spell.min_range <= spell.range;
    if (!valid) {
        return fail(
            fmt::format("range {}..{}", fmt_number(spell.min_range), fmt_number(spell.range)));
    }
    return spell.range;
}

bool applies_aura_to_caster(const SpellDef& spell) {
    // Both must hold for the same effect: an aura on the target beside some other effect on the
    // caster doesn't count.
    return std::any_of(spell.effects.begin(), spell.effects.end(), [](const EffectDef& effect) {
        return std::holds_alternative<effect_kind::ApplyAura>(effect.effect) &&
               std::holds_alternative<recipients::Caster>(effect.to);
    });
}

/// Steps 26 and 27: the id of the spell's shared-cooldown group, added when new.
std::expected<std::optional<CooldownGroupId>, ContentError> cooldown_group(
    Pack& pack, std::string_view class_id, const SpellDef& spell, Ticks cooldown,
    const std::string& subject) {
    if (!spell.shares_cooldown) {
        return std::nullopt;
    }
    // Zero ticks means there is no cooldown to share, so check_spell converts the cooldown before
    // calling this.
    if (cooldown == 0) {
        return std::unexpected(make_invalid(subject, "it shares a cooldown it hasn't"));
    }
    const auto next = next_id16("cooldown group count", pack.cooldown_groups.size());
    if (!next) {
        return std::unexpected(next.error());
    }
    // try_emplace leaves a group that is already there alone and gives back its id, so `*next`
    // goes to a new group only. With 3 groups in the map, a new name gets id 3 and a known one
    // keeps its own. The class id in the key keeps equal group names of two classes apart.
    const auto [group, added] =
        pack.cooldown_groups.try_emplace(global_name(class_id, *spell.shares_cooldown), *next);
    return group->second;
}

}  // namespace

Checked<CheckedFormCost> check_form_cost(const Pack& pack, std::string_view class_id,
                                         const FormCostDef& cost) {
    CheckedFormCost checked;
    if (cost.also) {
        // The extra cost must use another resource than the first and be above zero, while the
        // first, checked further down, may be 0.
        if (cost.pays == cost.also->pays) {
            return fail(fmt::format("its second cost is in {}, as its first is",
                                    resource_name(cost.also->pays)));
        }
        if (Checked<float> also = check_positive(cost.also->cost); !also) {
            return fail(std::move(also.error()));
        }
        checked.also = CheckedFormCost::Extra{cost.also->pays, cost.also->cost};
    }
    const Checked<AuraId> form = resolve_aura_name(pack, class_id, cost.form);
    if (!form) {
        return fail(form.error());
    }
    if (Checked<float> first = check_non_negative(cost.cost); !first) {
        return fail(std::move(first.error()));
    }
    checked.form = *form;
    checked.pays = cost.pays;
    checked.cost = cost.cost;
    return checked;
}

Checked<std::pair<CheckedForms, std::vector<CheckedFormCost>>> check_forms_and_form_costs(
    const Pack& pack, std::string_view class_id, const SpellDef& spell) {
    CheckedForms forms;
    if (std::holds_alternative<forms::Caster>(spell.forms)) {
        // The plain caster choice becomes `In` with the flag set and an empty list, so code that
        // reads `In` can't count on the list being filled.
        forms = CheckedForms{CheckedForms::Kind::In, {}, true};
    } else if (std::holds_alternative<forms::Any>(spell.forms)) {
        forms = CheckedForms{CheckedForms::Kind::Any, {}, false};
    } else if (std::holds_alternative<forms::Unshifted>(spell.forms)) {
        forms = CheckedForms{CheckedForms::Kind::Unshifted, {}, false};
    } else {
        forms = CheckedForms{CheckedForms::Kind::In, {}, false};
        for (const std::string& name : std::get<forms::In>(spell.forms).forms) {
            // "caster" is a reserved word here, not an aura name, and sets the flag without
            // entering the list. So `In` with "caster" alone fails the test below, while "caster"
            // and one form give the flag and a list of one.
            if (name == "caster") {
                forms.caster = true;
                continue;
            }
            const Checked<AuraId> form = resolve_aura_name(pack, class_id, name);
            if (!form) {
                return fail(form.error());
            }
            forms.forms.push_back(*form);
        }
        if (forms.forms.empty()) {
            return fail("`In` names at least one form");
        }
    }
    std::vector<CheckedFormCost> costs;
    costs.reserve(spell.form_costs.size());
    for (const FormCostDef& cost : spell.form_costs) {
        Checked<CheckedFormCost> checked = check_form_cost(pack, class_id, cost);
        if (!checked) {
            return fail(std::move(checked.error()));
        }
        costs.push_back(*checked);
    }
    return std::pair{std::move(forms), std::move(costs)};
}

Checked<void> check_charges(const SpellDef& spell) {
    if (spell.spares_hits && (*spell.spares_hits < 1 || spell.spares.empty())) {
        return fail(
            fmt::format("spares_hits {}: at least one, and only with spares", *spell.spares_hits));
    }
    // Negating `> 0` also refuses a NaN cooldown when there are several charges. One charge needs
    // no cooldown, but 2 charges with a cooldown of 0 fail.
    if (spell.charges < 1 || (spell.charges > 1 && !(spell.cooldown > 0.0f))) {
        return fail(
            fmt::format("{} charges: at least one, and more only with a cooldown", spell.charges));
    }
    return {};
}

Checked<void> check_spell_runes(const SpellDef& spell) {
    if (spell.makes_death && spell.runes.blood == 0) {
        return fail("makes_death, but it spends no Blood runes");
    }
    if (spell.runes.blood > 2 || spell.runes.frost > 2 || spell.runes.unholy > 2) {
        return fail(fmt::format("costs more of a color than the {} runes of it there are", 2));
    }
    return {};
}

Checked<std::optional<Condition>> check_sure_crit_when(const Pack& pack, std::string_view class_id,
                                                       const SpellDef& spell,
                                                       const std::vector<Effect>& effects) {
    // The chain rule is tested whether or not the spell has a sure crit. It looks through the
    // checked effects, so check_spell must have put all of them into the entry before calling
    // this.
    const bool chains = std::any_of(effects.begin(), effects.end(), [](const Effect& effect) {
        return std::holds_alternative<ce::Chain>(effect.kind);
    });
    if (chains) {
        const bool damages_target =
            std::any_of(effects.begin(), effects.end(), [](const Effect& effect) {
                return std::holds_alternative<ce::Damage>(effect.kind) &&
                       effect.to == EffectTarget{EffectTargetKind::Target};
            });
        if (spell.target != Targeting::Enemy || !damages_target) {
            return fail("a chain leaps on from an enemy the spell deals damage to");
        }
    }
    if (!spell.sure_crit_when) {
        return std::optional<Condition>{};
    }
    const Checked<Condition> condition =
        check_condition(pack, class_id, spell.target, *spell.sure_crit_when);
    if (!condition) {
        return fail(condition.error());
    }
    if (is_caster_condition(condition->kind)) {
        return fail("a sure crit is judged of the target");
    }
    return std::optional<Condition>{*condition};
}

Checked<std::optional<AuraId>> resolve_spends(const Pack& pack, std::string_view class_id,
                                              const SpellDef& spell) {
    if (!spell.spends) {
        const bool counted =
            std::any_of(spell.effects.begin(), spell.effects.end(),
                        [](const EffectDef& effect) { return effect.per_spent.has_value(); });
        if (counted) {
            return fail("an effect counted out of spent doses needs the spell to spend some");
        }
        return std::optional<AuraId>{};
    }
    const Checked<AuraId> aura = resolve_aura_name(pack, class_id, *spell.spends);
    if (!aura) {
        return fail(aura.error());
    }
    return std::optional<AuraId>{*aura};
}

// Physical without the flag gives true, and a magic school gives whatever the flag says. Physical
// with the flag is refused, as it would say the same thing twice.
Checked<bool> check_weapon_school(const SpellDef& spell) {
    if (spell.weapon && spell.school == School::Physical) {
        return fail("a physical spell is a weapon's already: `weapon` is for a magic school's");
    }
    return spell.weapon || spell.school == School::Physical;
}

std::expected<SpellId, ContentError> check_spell(Pack& pack, std::string_view class_id,
                                                 const SpellDef& spell) {
    SpellEntry entry;
    entry.id = global_name(class_id, spell.id);
    // The lambda reads entry.id at each call, so the id has to be set above the first use, and the
    // entry must not be moved away before the last.
    const auto invalid = [&](std::string_view message) {
        return std::unexpected(make_invalid(entry.id, message));
    };

    const Checked<SpellCast> cast = check_cast(spell);
    if (!cast) {
        return invalid(cast.error());
    }
    if (Checked<float> cost = check_non_negative(spell.cost); !cost) {
        return invalid(prefixed("cost", cost.error()));
    }
    const Checked<float> range = check_ranges(spell);
    if (!range) {
        return invalid(range.error());
    }
    // The speed must be above zero, and the aim may be neither the caster nor the ground.
    // check_cast has already refused a channel with a projectile, so a spell that passes with one
    // is instant or has a cast time.
    if (spell.projectile_speed &&
        (!check_positive(*spell.projectile_speed) || spell.target == Targeting::Caster ||
         spell.target == Targeting::Ground)) {
        return invalid(fmt::format("projectile speed {} (needs a target)",
                                   fmt_number(*spell.projectile_speed)));
    }
    for (const ConditionDef& def : spell.conditions) {
        const Checked<Condition> condition = check_condition(pack, class_id, spell.target, def);
        if (!condition) {
            return invalid(condition.error());
        }
        entry.conditions.push_back(*condition);
    }
    if (spell.effects.empty()) {
        return invalid("no effects");
    }
    if (spell.cooldown_after_aura && (!applies_aura_to_caster(spell) || !(spell.cooldown > 0.0f))) {
        return invalid("a cooldown after its aura needs a cooldown, and an aura on the caster");
    }
    if (spell.owner_sight && !spell.by_pet) {
        return invalid("owner_sight is only for a spell by_pet");
    }
    if (spell.by_pet && !spell.owner_sight && cast->kind == SpellCast::Kind::CastTime) {
        return invalid("a pet's own spell (by_pet without owner_sight) is instant or channeled");
    }
    // Negated so that a NaN is refused as well. Both -1 and 1 pass, and so do values below zero
    // such as -0.25.
    if (!(std::fabs(spell.crit) <= 1.0f)) {
        return invalid(fmt::format("crit {} must be within [-1, 1]", fmt_number(spell.crit)));
    }
    if (const Checked<void> charges = check_charges(spell); !charges) {
        return invalid(charges.error());
    }
    if (const Checked<void> runes = check_spell_runes(spell); !runes) {
        return invalid(runes.error());
    }
    for (const EffectDef& def : spell.effects) {
        Checked<Effect> effect = check_effect(pack, class_id, spell.target, def);
        if (!effect) {
            return invalid(effect.error());
        }
        entry.effects.push_back(std::move(*effect));
    }
    const Checked<std::optional<Condition>> sure_crit =
        check_sure_crit_when(pack, class_id, spell, entry.effects);
    if (!sure_crit) {
        return invalid(sure_crit.error());
    }
    const Checked<std::optional<AuraId>> spends = resolve_spends(pack, class_id, spell);
    if (!spends) {
        return invalid(spends.error());
    }
    Checked<std::pair<CheckedForms, std::vector<CheckedFormCost>>> forms =
        check_forms_and_form_costs(pack, class_id, spell);
    if (!forms) {
        return invalid(forms.error());
    }
    const Checked<bool> weapon = check_weapon_school(spell);
    if (!weapon) {
        return invalid(weapon.error());
    }
    const Checked<Ticks> cooldown = seconds_to_ticks(spell.cooldown);
    if (!cooldown) {
        return invalid(prefixed("cooldown", cooldown.error()));
    }
    if (spell.also_nearest) {
        if (Checked<float> nearest = check_positive(*spell.also_nearest); !nearest) {
            return invalid(prefixed("also nearest", nearest.error()));
        }
    }
    const auto group = cooldown_group(pack, class_id, spell, *cooldown, entry.id);
    if (!group) {
        return std::unexpected(group.error());
    }
    // The id is the table's size before the append: with 12 spells in it, this one gets 12.
    // Classes, specs and utilities share the one table, so their ids run on from each other.
    const auto id = next_id16("spell count", pack.spells.size());
    if (!id) {
        return std::unexpected(id.error());
    }
    // The class prefix is the same for a class's list and its specs' lists, so this also catches a
    // local id used in two of them, or by two specs.
    if (pack.spell_ids.contains(entry.id)) {
        return invalid("duplicate id");
    }

    entry.name = spell.name;
    entry.form_costs = std::move(forms->second);
    entry.usable_while = spell.usable_while;
    entry.spares = spell.spares;
    entry.description = trim_text(spell.description);
    entry.forms = std::move(forms->first);
    entry.projectile_speed = spell.projectile_speed;
    entry.also_nearest = spell.also_nearest;
    entry.cast = *cast;
    entry.spends = *spends;
    entry.cooldown_group = *group;
    entry.sure_crit_when = *sure_crit;
    entry.cost = spell.cost;
    entry.cooldown = *cooldown;
    entry.min_range = spell.min_range;
    // Infinity for unlimited range and 0 for a spell on the caster; min_range is 0 in both cases.
    entry.range = *range;
    entry.crit = spell.crit;
    entry.spares_hits = spell.spares_hits;
    entry.triggers_gcd = spell.triggers_gcd;
    entry.castable_while_moving = spell.castable_while_moving;
    entry.pierces = spell.pierces;
    entry.makes_death = spell.makes_death;
    entry.unavoidable = spell.unavoidable;
    entry.ends_on_recast = spell.ends_on_recast;
    entry.uninterruptible = spell.uninterruptible;
    entry.steady = spell.steady;
    entry.untargetable = spell.untargetable;
    // Can be true only beside a channel, as check_cast refuses it elsewhere.
    entry.broken_by_damage = spell.broken_by_damage;
    entry.quiet = spell.quiet;
    entry.spares_clearcasting = spell.spares_clearcasting;
    entry.faces_target = spell.faces_target;
    entry.cooldown_after_aura = spell.cooldown_after_aura;
    entry.by_pet = spell.by_pet;
    entry.owner_sight = spell.owner_sight;
    entry.strike = spell.strike;
    // Dropped for a spell on the caster, whatever the record says.
    entry.line_of_sight = spell.line_of_sight && spell.target != Targeting::Caster;
    entry.leads = spell.channel && spell.channel->leads;
    entry.weapon = *weapon;
    entry.target = spell.target;
    entry.pays = spell.pays;
    entry.school = spell.school;
    entry.charges = spell.charges;
    entry.runes = {spell.runes.blood, spell.runes.frost, spell.runes.unholy};

    // The name goes in while entry.id still holds it, before the entry is moved. Nothing between
    // next_id16 and here adds a spell, so the id equals the position that push_back gives.
    pack.spell_ids.emplace(entry.id, *id);
    pack.spells.push_back(std::move(entry));
    return *id;
}

std::expected<std::vector<SpellId>, ContentError> check_spell_list(
    Pack& pack, std::string_view class_id, const std::vector<SpellDef>& spells) {
    std::vector<SpellId> ids;
    ids.reserve(spells.size());
    for (const SpellDef& spell : spells) {
        const auto id = check_spell(pack, class_id, spell);
        if (!id) {
            return std::unexpected(id.error());
        }
        ids.push_back(*id);
    }
    return ids;
}

std::expected<std::vector<SpecSpellIds>, ContentError> check_spec_spell_lists(
    Pack& pack, std::string_view class_id, const std::vector<SpecDef>& specs) {
    std::vector<SpecSpellIds> lists;
    lists.reserve(specs.size());
    // Within a spec, its own spells get their ids first, then the granted ones, then the innate.
    // One SpecSpellIds is added for each spec, even when its lists are empty, since
    // collect_checked_specs pairs them with the specs by position.
    for (const SpecDef& spec : specs) {
        SpecSpellIds ids;
        for (const auto& [source, target] :
             {std::pair{&spec.spells, &ids.spells}, std::pair{&spec.granted, &ids.granted},
              std::pair{&spec.innate, &ids.innate}}) {
            auto checked = check_spell_list(pack, class_id, *source);
            if (!checked) {
                return std::unexpected(checked.error());
            }
            *target = std::move(*checked);
        }
        lists.push_back(std::move(ids));
    }
    return lists;
}

std::expected<SpellId, ContentError> check_utility(Pack& pack, const SpellDef& spell) {
    // The literal takes the place of a class id, so a utility is entered as "zizor.{id}" in the
    // same spell table as the classes' spells.
    const auto id = check_spell(pack, "zizor", spell);
    if (!id) {
        return id;
    }
    // The id serves as the index because check_spell has just appended the entry at that position.
    // The reference points into the vector's storage and would dangle after an append that
    // reallocates it; none follows here.
    SpellEntry& entry = pack.spells[*id];
    // Overrides whatever forms the record gave, though those had to pass
    // check_forms_and_form_costs first.
    entry.forms = CheckedForms{CheckedForms::Kind::Any, {}, false};
    // Asking for `> 0` is enough, since check_spell has already refused a negative cost.
    if (spell.cost > 0.0f || !spell.triggers.empty() || spell.shares_cooldown) {
        return std::unexpected(make_invalid(
            entry.id,
            "a utility is no class's: it costs nothing, and has no triggers or shared cooldown"));
    }
    return id;
}

}  // namespace vornhall::content
