/*
 * Turns one talent effect from the content records into its checked form: names become ids, times
 * become ticks and numbers are tested. `check_talent_effect` dispatches on the kind of effect and
 * passes a change to a spell or an aura on to `check_spell_change` or `check_aura_change`, which
 * test it against the entry it changes. The pack is only read here, so the spells, auras and pets
 * a talent names must be registered before it is checked. The first failed check ends the work,
 * and its message becomes the error of the `Checked` result.
 */
#include "content/pack/talent_check.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "content/pack/pack.hpp"
#include "content/pack/spell_check.hpp"
#include "content/pack/trigger_check.hpp"

namespace vornhall::content {

namespace {

namespace sc = spell_change;
namespace ac = aura_change;
namespace tx = talent_effect;
namespace cm = checked_modifier;

// Carries only the message, so it converts to a failed `Checked<T>` whatever `T` is. That is why
// errors are passed on as `fail(x.error())`: a failed `Checked<float>` can't itself be returned as
// a `Checked<SpellChange>`.
std::unexpected<std::string> fail(std::string message) {
    return std::unexpected(std::move(message));
}

bool contains(std::span<const SpellId> list, SpellId id) {
    return std::find(list.begin(), list.end(), id) != list.end();
}

// A factor of 0 passes, so a change may take a cost or a damage away entirely. `isfinite` is
// needed beside the comparison because +infinity would pass `>= 0`.
Checked<float> check_factor(float factor) {
    if (!(std::isfinite(factor) && factor >= 0.0f)) {
        return fail(fmt::format("factor {} must be non-negative", fmt_number(factor)));
    }
    return factor;
}

// The modifiers a talent may not add to an aura; `check_aura_change` refuses them under
// `AddModifier`. A new kind that changes movement must be listed here too, or it will be accepted
// there.
bool moves_bearer(const Modifier& modifier) {
    return std::holds_alternative<cm::Control>(modifier) ||
           std::holds_alternative<cm::Slow>(modifier) ||
           std::holds_alternative<cm::Speed>(modifier) ||
           std::holds_alternative<cm::ImmuneSlow>(modifier) ||
           std::holds_alternative<cm::SpeedPerDose>(modifier);
}

// One such effect anywhere in the list is enough; a spell with no effects gives false.
bool has_blink_or_leap(const SpellEntry& spell) {
    return std::any_of(spell.effects.begin(), spell.effects.end(), [](const Effect& effect) {
        return std::holds_alternative<checked_effect::Blink>(effect.kind) ||
               std::holds_alternative<checked_effect::Leap>(effect.kind);
    });
}

/// Checks one change to a spell against the spell it changes, resolving its names and checking
/// its numbers into `change` (whose kind is set): one overload per change kind, so a kind
/// without its check does not compile.
class SpellChangeCheck {
public:
    // Keeps references to its arguments, `spell.id` included, so it must not outlive them. It is
    // built for a single `std::visit`: each overload that accepts the change returns a copy of
    // `change_`, and a second use would start from what the first one wrote.
    SpellChangeCheck(const Pack& pack, const SpecContext& context, const SpellEntry& spell,
                     SpellChange change)
        : pack_(pack), context_(context), spell_(spell), name_(spell.id), change_(change) {}

    // A spell cast on its caster has no range of its own, as the `Range` check below also assumes,
    // so this change has to bring one, and it must be positive.
    Checked<SpellChange> operator()(const sc::OnAlly& c) {
        if (spell_.target != Targeting::Caster) {
            return fail(fmt::format("{} isn't cast on its caster", name_));
        }
        return positive_value(c.range);
    }
    Checked<SpellChange> operator()(const sc::Damage& c) { return factor(c.factor); }
    Checked<SpellChange> operator()(const sc::Healing& c) { return factor(c.factor); }
    Checked<SpellChange> operator()(const sc::Cost& c) { return factor(c.factor); }
    Checked<SpellChange> operator()(const sc::Resource& c) { return factor(c.factor); }
    // The seconds may be negative to shorten the time. What is stored is a signed number of ticks
    // in `delta`, not the seconds.
    Checked<SpellChange> operator()(const sc::Cooldown& c) { return delta(c.seconds); }
    Checked<SpellChange> operator()(const sc::CastTime& c) { return delta(c.seconds); }
    Checked<SpellChange> operator()(const sc::Range& c) {
        if (spell_.target == Targeting::Caster) {
            return fail(fmt::format("{} has no range to change", name_));
        }
        // Only finiteness is tested, not the sign, because a talent may shorten a range as well as
        // lengthen it.
        if (!std::isfinite(c.metres)) {
            return fail(fmt::format("range change {}", fmt_number(c.metres)));
        }
        change_.value = c.metres;
        return change_;
    }
    Checked<SpellChange> operator()(const sc::Distance& c) {
        if (!has_blink_or_leap(spell_)) {
            return fail(fmt::format("{} has no Blink or leap to lengthen", name_));
        }
        return factor(c.factor);
    }
    // Nothing to test and nothing to store: the kind, set before the visit, is the whole change.
    Checked<SpellChange> operator()(const sc::CastWhileMoving&) { return change_; }
    // Refused where it would change nothing. `NoCondition` and `OffGlobalCooldown` follow the same
    // rule: the spell must still have what the talent takes away.
    Checked<SpellChange> operator()(const sc::AnyForm&) {
        if (spell_.forms.kind == CheckedForms::Kind::Any) {
            return fail(fmt::format("{} is cast in any form already", name_));
        }
        return change_;
    }
    Checked<SpellChange> operator()(const sc::NoCondition&) {
        if (spell_.conditions.empty()) {
            return fail(fmt::format("{} has no condition to take away", name_));
        }
        return change_;
    }
    Checked<SpellChange> operator()(const sc::OffGlobalCooldown&) {
        if (!spell_.triggers_gcd) {
            return fail(fmt::format("{} is already off the global cooldown", name_));
        }
        return change_;
    }
    Checked<SpellChange> operator()(const sc::OnFriend&) {
        if (spell_.target != Targeting::Enemy) {
            return fail(fmt::format("{} isn't aimed at an enemy", name_));
        }
        return change_;
    }
    // The check only decides whether the share is acceptable; the share stored is the one from the
    // record.
    Checked<SpellChange> operator()(const sc::Crit& c) {
        if (const Checked<float> chance = check_chance_change(c.share); !chance) {
            return fail(chance.error());
        }
        change_.value = c.share;
        return change_;
    }
    Checked<SpellChange> operator()(const sc::AddEffect& c) {
        // The effect is checked against the target in the spell's own entry, not against one that
        // another talent, such as `OnFriend`, might give it. `AddCondition` does the same.
        Checked<Effect> effect =
            check_effect(pack_, context_.spells.class_id, spell_.target, c.effect);
        if (!effect) {
            return fail(std::move(effect.error()));
        }
        change_.effect = std::move(*effect);
        return change_;
    }
    Checked<SpellChange> operator()(const sc::Charges& c) {
        // Both halves are needed: 2 charges on a spell with a cooldown pass, while 1 charge, or 2
        // on a spell whose cooldown is 0, are refused. `check_charges` ties extra charges to a
        // cooldown in the same way for the spell itself.
        if (c.count < 2 || spell_.cooldown == 0) {
            return fail(fmt::format(
                "{} charges on {}: more than one, on a spell with a cooldown", c.count, name_));
        }
        change_.count = c.count;
        return change_;
    }
    Checked<SpellChange> operator()(const sc::UsableWhile& c) {
        change_.control = c.control;
        return change_;
    }
    Checked<SpellChange> operator()(const sc::Channel& c) {
        const Checked<Ticks> duration = seconds_to_ticks(c.duration);
        if (!duration) {
            return fail(duration.error());
        }
        // The duration is compared in ticks after conversion, so that each landing has at least
        // one tick to itself. A channel of 10 ticks may land 10 times, but 11 times is refused,
        // and so is 0.
        if (spell_.cast.kind != SpellCast::Kind::Channel || c.ticks < 1 || *duration < c.ticks) {
            return fail(fmt::format("{}: a channel of {} ticks landing {} times", name_, *duration,
                                    c.ticks));
        }
        // Note the two meanings of the word: `change_.ticks` takes the duration in game ticks,
        // while `c.ticks` is how often the channel lands and goes into `count`.
        change_.ticks = *duration;
        change_.count = c.ticks;
        return change_;
    }
    Checked<SpellChange> operator()(const sc::RecastGrace& c) {
        // The grace only has a meaning on a spell that a recast would end, so this is tested
        // before the time is converted.
        if (!spell_.ends_on_recast) {
            return fail(fmt::format("{} doesn't end on recast", name_));
        }
        const Checked<Ticks> grace = seconds_to_ticks(c.seconds);
        if (!grace) {
            return fail(grace.error());
        }
        change_.ticks = *grace;
        return change_;
    }
    Checked<SpellChange> operator()(const sc::AddCondition& c) {
        const Checked<Condition> condition =
            check_condition(pack_, context_.spells.class_id, spell_.target, c.condition);
        if (!condition) {
            return fail(condition.error());
        }
        change_.condition = *condition;
        return change_;
    }
    Checked<SpellChange> operator()(const sc::InForm& c) {
        if (spell_.forms.kind == CheckedForms::Kind::Any) {
            return fail(fmt::format("{} is cast in any form already", name_));
        }
        // What is left is a spell with a list of forms it must be cast in, which is the list this
        // change extends. An `In` list with no entries is refused along with the other kinds.
        if (spell_.forms.kind != CheckedForms::Kind::In || spell_.forms.forms.empty()) {
            return fail(fmt::format("{} is cast out of every form", name_));
        }
        // The form comes as part of the cost, so this one call checks both the form's name and the
        // price paid in it.
        const Checked<CheckedFormCost> cost =
            check_form_cost(pack_, context_.spells.class_id, c.cost);
        if (!cost) {
            return fail(cost.error());
        }
        change_.form_cost = *cost;
        return change_;
    }
    Checked<SpellChange> operator()(const sc::Spends& c) {
        // The name is looked up for the talent's class, and the change keeps the id rather than
        // the name.
        const Checked<AuraId> aura =
            resolve_local_aura_name(pack_, context_.spells.class_id, c.aura);
        if (!aura) {
            return fail(aura.error());
        }
        change_.aura = *aura;
        return change_;
    }
    Checked<SpellChange> operator()(const sc::AlsoNearest& c) {
        if (spell_.target != Targeting::Enemy) {
            return fail(fmt::format("{} isn't aimed at an enemy", name_));
        }
        return positive_value(c.metres);
    }

private:
    // Shared end of the changes that multiply something. Inside the body `factor` is the
    // parameter, which hides the method, so the test has to go through the free function
    // `check_factor`.
    Checked<SpellChange> factor(float factor) {
        if (const Checked<float> checked = check_factor(factor); !checked) {
            return fail(checked.error());
        }
        change_.value = factor;
        return change_;
    }
    // Stricter than `factor` in that the number must be above 0; used for distances that would be
    // meaningless at 0.
    Checked<SpellChange> positive_value(float value) {
        if (const Checked<float> checked = check_positive(value); !checked) {
            return fail(checked.error());
        }
        change_.value = value;
        return change_;
    }
    Checked<SpellChange> delta(float seconds) {
        const Checked<std::int32_t> checked = check_signed_change(seconds);
        if (!checked) {
            return fail(checked.error());
        }
        change_.delta = *checked;
        return change_;
    }

    const Pack& pack_;
    const SpecContext& context_;
    const SpellEntry& spell_;
    const std::string& name_;
    // The result being built. Which field is filled depends on `kind`: `value` holds a factor for
    // `Damage` but metres for `Range`, and `ticks` holds a length while `delta` holds a signed
    // change. Code that reads it must look at `kind` first.
    SpellChange change_;
};

Checked<SpellChange> check_spell_change(const Pack& pack, const SpecContext& context,
                                        const SpellEntry& spell, const SpellChangeDef& def) {
    SpellChange change;
    // The position in the variant is used directly as the enum value, so `SpellChangeKind` must
    // list its kinds in the same order as the alternatives of `SpellChangeDef`. Reordering just
    // one of them would label changes with the wrong kind.
    change.kind = static_cast<SpellChangeKind>(def.index());
    return std::visit(SpellChangeCheck{pack, context, spell, std::move(change)}, def);
}

Checked<AuraChange> check_aura_change(const Pack& pack, const SpecContext& context,
                                      const AuraEntry& aura, const AuraChangeDef& def) {
    AuraChange change;
    // As for spells, `AuraChangeKind` must keep the order of the alternatives of `AuraChangeDef`.
    change.kind = static_cast<AuraChangeKind>(def.index());
    const std::string_view class_id = context.spells.class_id;
    // The lambda fills the captured `change` and returns a copy. Unlike the overloads of
    // `SpellChangeCheck`, a kind without a branch here still compiles and is accepted with only
    // its kind set, so a new kind that carries data needs its own branch.
    return std::visit(
        [&]<typename T>(const T& c) -> Checked<AuraChange> {
            if constexpr (std::is_same_v<T, ac::Duration>) {
                const Checked<std::int32_t> delta = check_signed_change(c.seconds);
                if (!delta) {
                    return fail(delta.error());
                }
                change.delta = *delta;
            } else if constexpr (std::is_same_v<T, ac::Scale>) {
                // A scale must be above 0, whereas the factors on a spell may be 0.
                if (const Checked<float> factor = check_positive(c.factor); !factor) {
                    return fail(factor.error());
                }
                change.factor = c.factor;
            } else if constexpr (std::is_same_v<T, ac::MoreDoses>) {
                if (c.count == 0) {
                    return fail("an aura holds at least one more dose");
                }
                change.count = c.count;
            } else if constexpr (std::is_same_v<T, ac::FewerDoses>) {
                // At least one dose has to remain. On an aura that holds 5, taking 4 away leaves 1
                // and passes, while taking 5 is refused; an aura that holds 1 can't lose any.
                if (c.count == 0 || c.count >= aura.max_stacks) {
                    return fail(fmt::format("{} fewer doses of {}'s {}: at least 1, one left",
                                            c.count, aura.id, aura.max_stacks));
                }
                change.count = c.count;
            } else if constexpr (std::is_same_v<T, ac::AddModifier>) {
                const Checked<Modifier> modifier = check_modifier(pack, class_id, c.modifier);
                if (!modifier) {
                    return fail(modifier.error());
                }
                // Tested on the checked modifier, while the message prints the one from the
                // record, which is the form `format_modifier` is given throughout.
                if (moves_bearer(*modifier)) {
                    return fail(
                        fmt::format("a talent can't add {}: it changes how the bearer moves",
                                    format_modifier(c.modifier)));
                }
                // Applies only to a pulse that puts an aura on those it hits; a pulse without one
                // skips the test. The null test must come before `pulse->aura` is read, since
                // `get_if` gives null for other kinds.
                if (const auto* pulse = std::get_if<cm::Pulse>(&*modifier);
                    pulse != nullptr && pulse->aura && !pack.auras.at(*pulse->aura).harmful) {
                    return fail(fmt::format("a pulse puts {} on enemies: it must be harmful",
                                            pack.auras.at(*pulse->aura).id));
                }
                // A modifier that repeats must keep the interval the aura already uses. If the
                // aura repeats every 20 ticks, an added modifier of 20 passes and one of 30 is
                // refused. If nothing on the aura repeats, any interval is accepted.
                if (const std::optional<Ticks> added = repeat_interval(*modifier)) {
                    for (const Modifier& held : aura.modifiers) {
                        const std::optional<Ticks> clock = repeat_interval(held);
                        if (!clock) {
                            continue;
                        }
                        if (*clock != *added) {
                            return fail(fmt::format("{} must act on {}'s clock ({} ticks)",
                                                    format_modifier(c.modifier), aura.id, *clock));
                        }
                        // The first held modifier with an interval settles it, which relies on the
                        // aura's own repeating modifiers sharing one interval.
                        break;
                    }
                }
                change.modifier = *modifier;
            } else if constexpr (std::is_same_v<T, ac::Without>) {
                // The record's modifier is checked first because the aura holds checked modifiers,
                // and `modifier_eq` compares two of that form.
                const Checked<Modifier> modifier = check_modifier(pack, class_id, c.modifier);
                if (!modifier) {
                    return fail(modifier.error());
                }
                // The match is on the whole modifier, not just its kind, so the talent has to name
                // the modifier as the aura holds it. An aura with no modifiers always fails here.
                const bool held =
                    std::any_of(aura.modifiers.begin(), aura.modifiers.end(),
                                [&](const Modifier& m) { return modifier_eq(m, *modifier); });
                if (!held) {
                    return fail(fmt::format("{} has no {} to take away", aura.id,
                                            format_modifier(c.modifier)));
                }
                change.modifier = *modifier;
            }
            return change;
        },
        def);
}

// Resolves an aura that a talent gives as a passive, refusing one that is harmful or can be
// dispelled. `what` is only the word that opens the message.
Checked<AuraId> helpful_aura(const Pack& pack, std::string_view class_id, std::string_view name,
                             std::string_view what) {
    const Checked<AuraId> aura = resolve_local_aura_name(pack, class_id, name);
    if (!aura) {
        return aura;
    }
    const AuraEntry& entry = pack.auras.at(*aura);
    if (entry.harmful || entry.dispellable) {
        return fail(fmt::format("{} {} must be helpful and not dispellable", what, entry.id));
    }
    return aura;
}

}  // namespace

Checked<std::int32_t> check_signed_change(float seconds) {
    // The limits are applied after rounding, so a change too small to make one tick is refused
    // instead of becoming 0. A product of 0.4 rounds to 0 and fails; -0.5 rounds away from zero to
    // -1 and passes.
    const float product = seconds * ticks_per_second;
    const float ticks = std::round(product);
    // `isfinite` covers NaN and infinite input as well as a product that overflows. The upper
    // bound keeps the cast below well inside the range of `int32_t`: 999999 ticks pass in either
    // direction, 1000000 do not.
    if (!std::isfinite(ticks) || ticks == 0.0f || std::fabs(ticks) >= 1000000.0f) {
        return fail(fmt::format("a change of {} s must be non-zero and under a few hours",
                                fmt_number(seconds)));
    }
    return static_cast<std::int32_t>(ticks);
}

Checked<TalentEffect> check_talent_effect(const Pack& pack, const SpecContext& context,
                                          const TalentEffectDef& def) {
    TalentEffect effect;
    // `TalentEffectKind` must list its kinds in the order of the alternatives of
    // `TalentEffectDef`, because the variant's index becomes the enum value.
    effect.kind = static_cast<TalentEffectKind>(def.index());
    const std::string_view class_id = context.spells.class_id;
    // Looks spells up through the talent's spell context, whereas auras and pets below are looked
    // up by class id alone.
    const auto spell = [&](std::string_view name) {
        return resolve_context_spell(pack, context.spells, name);
    };
    // Each branch fills only the fields its kind uses, and the rest keep their defaults. `value`,
    // for instance, is a chance for `Crit` and `Dodge` but damage for `Swing`. A kind with no
    // branch is accepted with only its kind set.
    return std::visit(
        [&]<typename T>(const T& e) -> Checked<TalentEffect> {
            if constexpr (std::is_same_v<T, tx::Crit> || std::is_same_v<T, tx::Dodge>) {
                if (const Checked<float> chance = check_chance_change(e.share); !chance) {
                    return fail(chance.error());
                }
                effect.value = e.share;
            } else if constexpr (std::is_same_v<T, tx::Spell>) {
                const Checked<SpellId> id = spell(e.spell);
                if (!id) {
                    return fail(id.error());
                }
                // The spell must be resolved first, since the change is judged against that
                // spell's entry in the pack: its target, forms, cooldown and so on.
                Checked<SpellChange> change =
                    check_spell_change(pack, context, pack.spells.at(*id), e.change);
                if (!change) {
                    return fail(std::move(change.error()));
                }
                effect.spell = *id;
                effect.spell_change = std::move(*change);
            } else if constexpr (std::is_same_v<T, tx::Aura>) {
                const Checked<AuraId> id = resolve_local_aura_name(pack, class_id, e.aura);
                if (!id) {
                    return fail(id.error());
                }
                Checked<AuraChange> change =
                    check_aura_change(pack, context, pack.auras.at(*id), e.change);
                if (!change) {
                    return fail(std::move(change.error()));
                }
                effect.aura = *id;
                effect.aura_change = std::move(*change);
            } else if constexpr (std::is_same_v<T, tx::Passive>) {
                const Checked<AuraId> id = helpful_aura(pack, class_id, e.aura, "passive");
                if (!id) {
                    return fail(id.error());
                }
                effect.aura = *id;
            } else if constexpr (std::is_same_v<T, tx::PetPassive> ||
                                 std::is_same_v<T, tx::MinionPassive>) {
                const Checked<AuraId> id = helpful_aura(pack, class_id, e.aura, "pet passive");
                if (!id) {
                    return fail(id.error());
                }
                effect.aura = *id;
            } else if constexpr (std::is_same_v<T, tx::Grant>) {
                const Checked<SpellId> id = spell(e.spell);
                if (!id) {
                    return fail(id.error());
                }
                // Resolving is not enough: the name may also belong to a spell outside the spec's
                // granted list, and only a spell on that list can be granted by a talent.
                if (!contains(context.granted, *id)) {
                    return fail(fmt::format("{} isn't one of the spec's granted spells",
                                            pack.spells.at(*id).id));
                }
                effect.spell = *id;
            } else if constexpr (std::is_same_v<T, tx::Replace>) {
                const Checked<SpellId> old = spell(e.spell);
                if (!old) {
                    return fail(old.error());
                }
                const Checked<SpellId> with = spell(e.with);
                if (!with) {
                    return fail(with.error());
                }
                // A granted spell can normally not be the one replaced, unless it is also in
                // `swapped_in`. With 7 and 9 granted and only 7 in `swapped_in`, replacing 7 with
                // 9 passes, but replacing 9 with 7 fails.
                const bool old_ok =
                    !contains(context.granted, *old) || contains(context.swapped_in, *old);
                if (!contains(context.granted, *with) || !old_ok) {
                    return fail(fmt::format(
                        "{} must be a spell of the class or spec, and {} one of the spec's "
                        "granted spells",
                        pack.spells.at(*old).id, pack.spells.at(*with).id));
                }
                // `spell` is the one that goes and `other` the one that takes its place; swapping
                // them would reverse the talent.
                effect.spell = *old;
                effect.other = *with;
            } else if constexpr (std::is_same_v<T, tx::InStealth>) {
                const Checked<SpellId> first = spell(e.spell);
                if (!first) {
                    return fail(first.error());
                }
                const Checked<SpellId> second = spell(e.casts);
                if (!second) {
                    return fail(second.error());
                }
                // The rule on granted spells falls on the second spell, the one cast in stealth.
                // The first may be a granted spell, as long as the two differ.
                if (*first == *second || contains(context.granted, *second)) {
                    return fail(fmt::format(
                        "{} must cast another spell of the class or spec in stealth, not {}",
                        pack.spells.at(*first).id, pack.spells.at(*second).id));
                }
                effect.spell = *first;
                effect.other = *second;
            } else if constexpr (std::is_same_v<T, tx::Trigger>) {
                // The trigger is checked in the talent's spell context by `check_trigger`. It is
                // not const, so that both the trigger and the error message can be moved out.
                Checked<Trigger> trigger = check_trigger(pack, context.spells, e.trigger);
                if (!trigger) {
                    return fail(std::move(trigger.error()));
                }
                effect.trigger = std::move(*trigger);
            } else if constexpr (std::is_same_v<T, tx::Pet>) {
                const Checked<PetId> pet = resolve_class_pet(pack, class_id, e.pet);
                if (!pet) {
                    return fail(pet.error());
                }
                effect.pet = *pet;
            } else if constexpr (std::is_same_v<T, tx::Swing>) {
                // Both numbers must be positive, and the damage is tested first, so its message is
                // the one reported when both are wrong.
                if (const Checked<float> damage = check_positive(e.damage); !damage) {
                    return fail(damage.error());
                }
                if (const Checked<float> interval = check_positive(e.interval); !interval) {
                    return fail(interval.error());
                }
                effect.value = e.damage;
                effect.second = e.interval;
            } else if constexpr (std::is_same_v<T, tx::DeathRunes>) {
                // The rune kind is copied without a test, as it is already a typed value and not a
                // name to resolve.
                effect.rune = e.kind;
            }
            return effect;
        },
        def);
}

}  // namespace vornhall::content
