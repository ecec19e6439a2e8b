/*
 * Turns a trigger definition into a checked `Trigger`, or into the message of the first thing
 * wrong with it. `check_trigger` drives the work: `EventCheck` visits the event, `EffectCheck`
 * visits each effect, and then come the rules that need both, the aura conditions and the
 * cooldown. Both visitors look names up in the pack and read the spells and auras they find, so
 * those entries must be in the pack before a trigger is checked. Nothing here changes the pack,
 * and a failed check hands back no partial trigger.
 */
#include "content/pack/trigger_check.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "content/pack/effect.hpp"
#include "content/pack/pack.hpp"

namespace vornhall::content {

namespace {

namespace on = trigger_on;
namespace te = trigger_effect;
namespace cm = checked_modifier;

// Returns the bare `unexpected` so that one helper serves every result type here: it converts to a
// `Checked` of an event, an effect, an id or a whole trigger.
std::unexpected<std::string> fail(std::string message) {
    return std::unexpected(std::move(message));
}

/// Above 0 and at most 1; NaN fails.
bool is_share(float value) { return value > 0.0f && value <= 1.0f; }

/// Above 0 and below 1; NaN fails.
bool in_open_unit(float value) { return value > 0.0f && value < 1.0f; }

// Both ends are excluded, unlike `is_share`: 0.35 passes, while 1 is refused. `what` only names
// the quantity in the message, as in "health fraction 1 must be in (0, 1)".
Checked<float> check_fraction(std::string_view what, float value) {
    if (!in_open_unit(value)) {
        return fail(fmt::format("{} fraction {} must be in (0, 1)", what, fmt_number(value)));
    }
    return value;
}

// Spells are resolved with the whole context, while `aura_of` passes on only its class id.
Checked<SpellId> spell_of(const Pack& pack, const CheckContext& context, std::string_view name) {
    return resolve_context_spell(pack, context, name);
}

Checked<AuraId> aura_of(const Pack& pack, const CheckContext& context, std::string_view name) {
    return resolve_local_aura_name(pack, context.class_id, name);
}

// Both name helpers expect an id that was already resolved against this pack. The reference they
// return points into the pack entry.
const std::string& spell_name(const Pack& pack, SpellId id) { return pack.spells.at(id).id; }
const std::string& aura_name(const Pack& pack, AuraId id) { return pack.auras.at(id).id; }

// Looks at the effect kind alone, whoever the damage goes to. `StrikeAgain` needs damage aimed at
// the target and so has its own, stricter test.
bool has_damage_effect(const SpellEntry& spell) {
    return std::any_of(spell.effects.begin(), spell.effects.end(), [](const Effect& effect) {
        return std::holds_alternative<checked_effect::Damage>(effect.kind);
    });
}

/// Checks one trigger event, resolving its names and checking its numbers: one overload per
/// event kind, so a kind without its check does not compile.
class EventCheck {
public:
    EventCheck(const Pack& pack, const CheckContext& context) : pack_(pack), context_(context) {}

    Checked<TriggerEvent> operator()(const on::Crit&) const { return plain(K::Crit); }
    // Shares its kind with the plain `Crit`; whether `spell` is set is what tells the two apart
    // afterwards. The refund rule in `check_trigger` depends on that.
    Checked<TriggerEvent> operator()(const on::CritWith& e) const {
        return with_spell(K::Crit, e.spell);
    }
    Checked<TriggerEvent> operator()(const on::Dodge&) const { return plain(K::Dodge); }
    Checked<TriggerEvent> operator()(const on::Dodged&) const { return plain(K::Dodged); }
    Checked<TriggerEvent> operator()(const on::Cast& e) const {
        return with_spell(K::Cast, e.spell);
    }
    Checked<TriggerEvent> operator()(const on::Kill&) const { return plain(K::Kill); }
    Checked<TriggerEvent> operator()(const on::HealthBelow& e) const {
        return with_fraction(K::HealthBelow, "health", e.share);
    }
    Checked<TriggerEvent> operator()(const on::FatalBlow& e) const {
        return with_fraction(K::FatalBlow, "health", e.share);
    }
    Checked<TriggerEvent> operator()(const on::LeaveStealth&) const {
        return plain(K::LeaveStealth);
    }
    Checked<TriggerEvent> operator()(const on::Swing&) const { return plain(K::Swing); }
    Checked<TriggerEvent> operator()(const on::Strike&) const { return plain(K::Strike); }
    Checked<TriggerEvent> operator()(const on::Tick& e) const {
        Checked<TriggerEvent> tick = with_aura(K::Tick, e.aura);
        if (!tick) {
            return tick;
        }
        // The aura must do periodic damage, so a `Periodic` modifier with an amount of 0 or below
        // doesn't count, and an aura without such a modifier is refused. One damaging modifier
        // among several is enough.
        const std::vector<Modifier>& modifiers = pack_.auras.at(tick->aura).modifiers;
        const bool damages = std::any_of(modifiers.begin(), modifiers.end(), [](const Modifier& m) {
            const auto* p = std::get_if<cm::Periodic>(&m);
            return p != nullptr && p->amount > 0.0f;
        });
        if (!damages) {
            return fail(fmt::format("{} deals no damage over time", aura_name(pack_, tick->aura)));
        }
        return tick;
    }
    Checked<TriggerEvent> operator()(const on::Applies& e) const {
        return with_aura(K::Applies, e.aura);
    }
    Checked<TriggerEvent> operator()(const on::Struck&) const { return plain(K::Struck); }
    Checked<TriggerEvent> operator()(const on::Battered&) const { return plain(K::Battered); }
    Checked<TriggerEvent> operator()(const on::Hurt&) const { return plain(K::Hurt); }
    Checked<TriggerEvent> operator()(const on::Hits& e) const {
        Checked<TriggerEvent> hits = with_spell(K::Hits, e.spell);
        // `with_spell` sets `spell` whenever it succeeds, so testing `hits` first is what makes
        // the dereference valid. A spell that only applies an aura is refused here.
        if (hits && !has_damage_effect(pack_.spells.at(*hits->spell))) {
            return fail(fmt::format("{} deals no direct damage", spell_name(pack_, *hits->spell)));
        }
        return hits;
    }
    Checked<TriggerEvent> operator()(const on::Every& e) const {
        if (const Checked<float> positive = check_positive(e.seconds); !positive) {
            return fail(positive.error());
        }
        const Checked<Ticks> ticks = seconds_to_ticks(e.seconds);
        if (!ticks) {
            return fail(ticks.error());
        }
        TriggerEvent event;
        event.kind = K::Every;
        event.ticks = *ticks;
        return event;
    }
    Checked<TriggerEvent> operator()(const on::Controlled&) const { return plain(K::Controlled); }
    Checked<TriggerEvent> operator()(const on::Heals&) const { return plain(K::Heals); }
    Checked<TriggerEvent> operator()(const on::Finisher& e) const {
        if (e.at_least < 1 || e.at_least > 5) {
            return fail(fmt::format("{} combo points must be 1 to {}", e.at_least, 5));
        }
        TriggerEvent event;
        event.kind = K::Finisher;
        event.at_least = e.at_least;
        event.per_point = e.per_point;
        return event;
    }
    Checked<TriggerEvent> operator()(const on::Spent& e) const {
        Checked<TriggerEvent> spent = with_aura(K::Spent, e.aura);
        if (!spent) {
            return spent;
        }
        const AuraEntry& aura = pack_.auras.at(spent->aura);
        // An aura qualifies by stacking to at least 2 or by starting full. With `max_stacks` of 1
        // it passes only if `starts_full` is set; with 3 it passes either way.
        if (aura.max_stacks < 2 && !aura.starts_full) {
            return fail(fmt::format("{} has no doses to spend", aura.id));
        }
        return spent;
    }
    Checked<TriggerEvent> operator()(const on::Ends& e) const { return with_aura(K::Ends, e.aura); }
    Checked<TriggerEvent> operator()(const on::ManaSpent& e) const {
        return with_amount(K::ManaSpent, e.amount);
    }
    Checked<TriggerEvent> operator()(const on::Absorbed& e) const {
        return with_amount(K::Absorbed, e.amount);
    }
    Checked<TriggerEvent> operator()(const on::AbsorbedBy& e) const {
        Checked<TriggerEvent> absorbed = with_aura(K::AbsorbedBy, e.aura);
        if (!absorbed) {
            return absorbed;
        }
        if (const Checked<float> every = check_positive(e.every); !every) {
            return fail(every.error());
        }
        // `every` stays a float in `second`, beside the aura in its own field; unlike the seconds
        // of `Every`, it isn't turned into ticks.
        absorbed->second = e.every;
        return absorbed;
    }
    Checked<TriggerEvent> operator()(const on::ManaBelow& e) const {
        return with_fraction(K::ManaBelow, "mana", e.share);
    }
    Checked<TriggerEvent> operator()(const on::Interrupts&) const { return plain(K::Interrupts); }
    Checked<TriggerEvent> operator()(const on::InterruptsWith& e) const {
        return with_spell(K::InterruptsWith, e.spell);
    }
    // Carries two numbers: the health line goes to `value` and must lie strictly between 0 and 1,
    // and the radius goes to `second` and need only be positive and finite.
    Checked<TriggerEvent> operator()(const on::AllyHealthBelow& e) const {
        Checked<TriggerEvent> below = with_fraction(K::AllyHealthBelow, "health", e.line);
        if (!below) {
            return below;
        }
        if (const Checked<float> radius = check_positive(e.radius); !radius) {
            return fail(radius.error());
        }
        below->second = e.radius;
        return below;
    }
    Checked<TriggerEvent> operator()(const on::PetControlled&) const {
        return plain(K::PetControlled);
    }
    Checked<TriggerEvent> operator()(const on::PetDies&) const { return plain(K::PetDies); }
    Checked<TriggerEvent> operator()(const on::ResourceSpent& e) const {
        return with_amount(K::ResourceSpent, e.amount);
    }
    Checked<TriggerEvent> operator()(const on::Outlived& e) const {
        Checked<TriggerEvent> outlived = with_aura(K::Outlived, e.aura);
        // Only an aura marked harmful can be outlived. The test of `outlived` comes first, so an
        // unknown name keeps its own error and no aura is looked up for it.
        if (outlived && !pack_.auras.at(outlived->aura).harmful) {
            return fail(fmt::format("{} is put on enemies to outlive them",
                                    aura_name(pack_, outlived->aura)));
        }
        return outlived;
    }

private:
    using K = TriggerEventKind;

    // For events without a payload. The other fields keep their defaults, so two plain events of
    // the same kind compare equal.
    static Checked<TriggerEvent> plain(K kind) {
        TriggerEvent event;
        event.kind = kind;
        return event;
    }
    // An unknown name passes the resolver's message on unchanged. Extra demands on the spell, such
    // as direct damage for `Hits`, are left to the calling overload.
    Checked<TriggerEvent> with_spell(K kind, std::string_view name) const {
        const Checked<SpellId> spell = spell_of(pack_, context_, name);
        if (!spell) {
            return fail(spell.error());
        }
        TriggerEvent event;
        event.kind = kind;
        event.spell = *spell;
        return event;
    }
    Checked<TriggerEvent> with_aura(K kind, std::string_view name) const {
        const Checked<AuraId> aura = aura_of(pack_, context_, name);
        if (!aura) {
            return fail(aura.error());
        }
        TriggerEvent event;
        event.kind = kind;
        event.aura = *aura;
        return event;
    }
    // Zero, negative numbers, NaN and infinity are refused by `check_positive`; there is no other
    // upper limit.
    static Checked<TriggerEvent> with_amount(K kind, float amount) {
        const Checked<float> positive = check_positive(amount);
        if (!positive) {
            return fail(positive.error());
        }
        TriggerEvent event;
        event.kind = kind;
        event.value = amount;
        return event;
    }
    static Checked<TriggerEvent> with_fraction(K kind, std::string_view what, float value) {
        const Checked<float> fraction = check_fraction(what, value);
        if (!fraction) {
            return fail(fraction.error());
        }
        TriggerEvent event;
        event.kind = kind;
        event.value = value;
        return event;
    }

    // Held by reference, so the pack and context must outlive the checker. That holds in
    // `check_event`, where the checker lives only for one visit.
    const Pack& pack_;
    const CheckContext& context_;
};

/// The event with its names resolved and its numbers checked.
Checked<TriggerEvent> check_event(const Pack& pack, const CheckContext& context,
                                  const TriggerOnDef& def) {
    // The alternative held by `def` selects the overload, and that overload sets the event's kind.
    // Unlike the effect kinds, event kinds therefore don't depend on the order of the variant.
    return std::visit(EventCheck{pack, context}, def);
}

/// Checks one trigger effect, resolving its names and checking its numbers into `effect`
/// (whose kind is set): one overload per effect kind, so a kind without its check does not
/// compile.
class EffectCheck {
public:
    // Takes a record whose kind is already set. Each overload fills the fields its kind uses and
    // returns a copy of the record, so a checker is good for one effect only: a second visit would
    // start from the leftovers of the first.
    EffectCheck(const Pack& pack, const CheckContext& context, TriggerEffect effect)
        : pack_(pack), context_(context), effect_(effect) {}

    Checked<TriggerEffect> operator()(const te::ApplyAura& e) {
        // The recipient goes in before `aura` runs, because `aura` returns the finished record. If
        // the name is unknown, the error is returned and the half-filled record is dropped.
        effect_.byte = static_cast<std::uint8_t>(e.to);
        return aura(e.aura);
    }
    Checked<TriggerEffect> operator()(const te::RemoveAura& e) { return aura(e.aura); }
    Checked<TriggerEffect> operator()(const te::UseDose& e) { return aura(e.aura); }
    Checked<TriggerEffect> operator()(const te::GainResource& e) { return positive(e.amount); }
    Checked<TriggerEffect> operator()(const te::Refund& e) { return positive(e.share); }
    Checked<TriggerEffect> operator()(const te::Discharge& e) { return positive(e.amount); }
    Checked<TriggerEffect> operator()(const te::ManaToHealth& e) { return positive(e.amount); }
    Checked<TriggerEffect> operator()(const te::ResetCooldown& e) {
        const Checked<SpellId> id = spell(e.spell);
        if (!id) {
            return fail(id.error());
        }
        effect_.id = *id;
        return effect_;
    }
    Checked<TriggerEffect> operator()(const te::Runes& e) {
        const Checked<checked_effect::RuneRefresh> refresh = check_rune_refresh(e.effect);
        if (!refresh) {
            return fail(refresh.error());
        }
        // `byte` holds the number of the refresh's kind here, not a count of runes.
        effect_.byte = static_cast<std::uint8_t>(refresh->kind);
        effect_.ticks = refresh->ticks;
        return effect_;
    }
    Checked<TriggerEffect> operator()(const te::Hasten& e) {
        const Checked<SpellId> id = spell(e.spell);
        if (!id) {
            return fail(id.error());
        }
        const Checked<Ticks> by = seconds_to_ticks(e.by);
        if (!by) {
            return fail(by.error());
        }
        effect_.id = *id;
        effect_.ticks = *by;
        // `byte` serves as a flag for this kind: 1 when the reduction is per point, 0 when it
        // isn't.
        effect_.byte = e.per_point ? 1 : 0;
        return effect_;
    }
    Checked<TriggerEffect> operator()(const te::ComboPoints& e) {
        if (e.count < 1 || e.count > 5) {
            return fail(fmt::format("{} combo points must be 1 to {}", e.count, 5));
        }
        effect_.byte = e.count;
        return effect_;
    }
    Checked<TriggerEffect> operator()(const te::HealPercent& e) {
        if (!is_share(e.share)) {
            return fail(
                fmt::format("a heal of {} of health must be in (0, 1]", fmt_number(e.share)));
        }
        effect_.value = e.share;
        return effect_;
    }
    Checked<TriggerEffect> operator()(const te::HealPerDose& e) {
        // Either fault gives the same message, which states both limits and prints both numbers. A
        // share of exactly 1 passes.
        if (e.every < 1 || !is_share(e.share)) {
            return fail(fmt::format(
                "a heal of {} of health for every {} doses: share in (0, 1], every at least 1",
                fmt_number(e.share), e.every));
        }
        effect_.byte = e.every;
        effect_.value = e.share;
        // Must come last: it adds the aura's id and returns the record with the two fields set
        // above.
        return aura(e.aura);
    }
    Checked<TriggerEffect> operator()(const te::ExtraSwings& e) {
        if (e.count < 1 || e.count > 3) {
            return fail(fmt::format("{} extra swings: 1 to 3", e.count));
        }
        effect_.byte = e.count;
        return effect_;
    }
    Checked<TriggerEffect> operator()(const te::Damage& e) {
        effect_.byte = static_cast<std::uint8_t>(e.school);
        return positive(e.amount);
    }
    Checked<TriggerEffect> operator()(const te::Leap& e) {
        effect_.byte = e.back ? 1 : 0;
        return positive(e.distance);
    }
    Checked<TriggerEffect> operator()(const te::Cast& e) {
        const Checked<SpellId> id = spell(e.spell);
        if (!id) {
            return fail(id.error());
        }
        // A trigger gives the spell it casts no target, so a spell that needs one is refused even
        // though its name resolves.
        if (pack_.spells.at(*id).target != Targeting::Caster) {
            return fail(
                fmt::format("a trigger casts {} aimed at nothing: it must be `target: Caster`",
                            spell_name(pack_, *id)));
        }
        effect_.id = *id;
        return effect_;
    }
    Checked<TriggerEffect> operator()(const te::Echo& e) {
        // The share is tested before the name is resolved, so when both are wrong the message is
        // about the share.
        if (!is_share(e.share)) {
            return fail(fmt::format("an echo's share {} must be in (0, 1]", fmt_number(e.share)));
        }
        const Checked<SpellId> id = spell(e.spell);
        if (!id) {
            return fail(id.error());
        }
        effect_.id = *id;
        effect_.value = e.share;
        return effect_;
    }
    Checked<TriggerEffect> operator()(const te::StrikeAgain& e) {
        const Checked<SpellId> id = spell(e.spell);
        if (!id) {
            return fail(id.error());
        }
        const std::vector<Effect>& effects = pack_.spells.at(*id).effects;
        // The damage must be aimed at `Target` itself. A spell that only damages
        // `EnemiesNearTarget` is accepted by the `Hits` event, yet refused here because there is
        // no blow on the target to repeat.
        const bool strikes = std::any_of(effects.begin(), effects.end(), [](const Effect& x) {
            return std::holds_alternative<checked_effect::Damage>(x.kind) &&
                   x.to.kind == EffectTargetKind::Target;
        });
        if (!strikes) {
            return fail(fmt::format("{} deals its target no direct damage to strike again",
                                    spell_name(pack_, *id)));
        }
        effect_.id = *id;
        return effect_;
    }
    Checked<TriggerEffect> operator()(const te::BreakFree& e) {
        effect_.byte = static_cast<std::uint8_t>(e.to);
        return effect_;
    }
    Checked<TriggerEffect> operator()(const te::RevivePet& e) {
        // 1 is allowed, so a pet may rise with full health; 0 is refused.
        if (!is_share(e.share)) {
            return fail(
                fmt::format("a pet rising with {} of its health: (0, 1]", fmt_number(e.share)));
        }
        effect_.value = e.share;
        return effect_;
    }
    Checked<TriggerEffect> operator()(const te::Summon& e) {
        // Looks only among the class's own pets, by the class id in the context.
        const Checked<PetId> pet = resolve_class_pet(pack_, context_.class_id, e.pet);
        if (!pet) {
            return fail(pet.error());
        }
        if (const Checked<float> duration = check_positive(e.duration); !duration) {
            return fail(duration.error());
        }
        const Checked<Ticks> ticks = seconds_to_ticks(e.duration);
        if (!ticks) {
            return fail(ticks.error());
        }
        effect_.id = *pet;
        effect_.ticks = *ticks;
        return effect_;
    }
    Checked<TriggerEffect> operator()(const te::SacrificePet& e) {
        if (!is_share(e.share)) {
            return fail(
                fmt::format("a sacrifice's heal {} must be in (0, 1]", fmt_number(e.share)));
        }
        effect_.value = e.share;
        return effect_;
    }

private:
    // Shared by the kinds whose one number is an amount or distance. It writes `value` and returns
    // the whole record, so a caller that also sets `byte` must do so first.
    Checked<TriggerEffect> positive(float value) {
        if (const Checked<float> checked = check_positive(value); !checked) {
            return fail(checked.error());
        }
        effect_.value = value;
        return effect_;
    }
    Checked<SpellId> spell(std::string_view name) const { return spell_of(pack_, context_, name); }
    // Writes the aura's id into `id`, the same field that other kinds use for a spell or a pet;
    // only the record's kind says which list the id belongs to.
    Checked<TriggerEffect> aura(std::string_view name) {
        const Checked<AuraId> id = aura_of(pack_, context_, name);
        if (!id) {
            return fail(id.error());
        }
        effect_.id = *id;
        return effect_;
    }

    const Pack& pack_;
    const CheckContext& context_;
    // The record being built. The overloads write to it, which is why most of them aren't const
    // and the checker can't be visited as a const object.
    TriggerEffect effect_;
};

}  // namespace

// The name is qualified with the class before the lookup, so a pet of another class isn't found by
// its short name. The error prints the qualified name, which shows what was searched for.
Checked<PetId> resolve_class_pet(const Pack& pack, std::string_view class_id,
                                 std::string_view name) {
    const std::string global = global_name(class_id, name);
    if (const auto found = pack.pet_ids.find(std::string_view(global));
        found != pack.pet_ids.end()) {
        return found->second;
    }
    return fail(fmt::format("{} isn't one of the class's pets", global));
}

Checked<TriggerEffect> check_trigger_effect(const Pack& pack, const CheckContext& context,
                                            const TriggerEffectDef& def) {
    TriggerEffect effect;
    // The variant's index becomes the kind, so `TriggerEffectKind` must list its values in the
    // same order as the alternatives of `TriggerEffectDef`. A value added in the middle of just
    // one of them would shift the kinds after it, and the code would still compile.
    effect.kind = static_cast<TriggerEffectKind>(def.index());
    EffectCheck check{pack, context, effect};
    return std::visit(check, def);
}

// Checks run in a fixed order: event, chance, effects, the refund rule, `unless`, `with`, then
// cooldown. A definition with several faults reports only the first in that order.
Checked<Trigger> check_trigger(const Pack& pack, const CheckContext& context,
                               const TriggerDef& def) {
    Trigger trigger;
    Checked<TriggerEvent> event = check_event(pack, context, def.on);
    if (!event) {
        return fail(std::move(event.error()));
    }
    trigger.on = *event;
    // A chance of 0 is refused rather than kept as a trigger that can't fire; 1 means it fires
    // each time.
    if (!is_share(def.chance)) {
        return fail(fmt::format("trigger chance {} must be in (0, 1]", fmt_number(def.chance)));
    }
    trigger.chance = def.chance;
    if (def.effects.empty()) {
        return fail("a trigger needs effects");
    }
    for (const TriggerEffectDef& effect_def : def.effects) {
        Checked<TriggerEffect> effect = check_trigger_effect(pack, context, effect_def);
        if (!effect) {
            return fail(std::move(effect.error()));
        }
        trigger.effects.push_back(*effect);
    }
    const bool refunds =
        std::any_of(trigger.effects.begin(), trigger.effects.end(),
                    [](const TriggerEffect& e) { return e.kind == TriggerEffectKind::Refund; });
    // A refund has to know which spell to pay back, so the event must be tied to one. A crit
    // counts only when it names a spell: `CritWith` passes, plain `Crit` doesn't. Other events
    // that carry a spell, such as `InterruptsWith`, are still refused.
    const bool one_spell = trigger.on.kind == TriggerEventKind::Cast ||
                           trigger.on.kind == TriggerEventKind::Hits ||
                           (trigger.on.kind == TriggerEventKind::Crit && trigger.on.spell);
    if (refunds && !one_spell) {
        return fail("a refund needs a trigger on one spell's cast, crit or hit");
    }
    // Runs the same loop over both lists, pairing each list of names with the ids it fills.
    // Pointers are needed because the elements of the braced list are const copies: the ids must
    // reach `trigger` itself. Order and repeated names are kept.
    for (const auto& [names, ids] :
         {std::pair{&def.unless, &trigger.unless}, std::pair{&def.with, &trigger.with}}) {
        for (const std::string& name : *names) {
            const Checked<AuraId> aura = aura_of(pack, context, name);
            if (!aura) {
                return fail(aura.error());
            }
            ids->push_back(*aura);
        }
    }
    // A cooldown of 0 is valid and stays 0, while a negative one, NaN or infinity fails. A
    // cooldown of 1.5 s becomes 45 ticks.
    const Checked<Ticks> cooldown = seconds_to_ticks(def.cooldown);
    if (!cooldown) {
        return fail(cooldown.error());
    }
    trigger.cooldown = *cooldown;
    return trigger;
}

}  // namespace vornhall::content
