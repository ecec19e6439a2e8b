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

std::unexpected<std::string> fail(std::string message) {
    return std::unexpected(std::move(message));
}

/// Above 0 and at most 1; NaN fails.
bool is_share(float value) { return value > 0.0f && value <= 1.0f; }

/// Above 0 and below 1; NaN fails.
bool in_open_unit(float value) { return value > 0.0f && value < 1.0f; }

Checked<float> check_fraction(std::string_view what, float value) {
    if (!in_open_unit(value)) {
        return fail(fmt::format("{} fraction {} must be in (0, 1)", what, fmt_number(value)));
    }
    return value;
}

Checked<SpellId> spell_of(const Pack& pack, const CheckContext& context, std::string_view name) {
    return resolve_context_spell(pack, context, name);
}

Checked<AuraId> aura_of(const Pack& pack, const CheckContext& context, std::string_view name) {
    return resolve_local_aura_name(pack, context.class_id, name);
}

const std::string& spell_name(const Pack& pack, SpellId id) { return pack.spells.at(id).id; }
const std::string& aura_name(const Pack& pack, AuraId id) { return pack.auras.at(id).id; }

bool has_damage_effect(const SpellEntry& spell) {
    return std::any_of(spell.effects.begin(), spell.effects.end(), [](const Effect& effect) {
        return std::holds_alternative<checked_effect::Damage>(effect.kind);
    });
}

/// The event with its names resolved and its numbers checked.
Checked<TriggerEvent> check_event(const Pack& pack, const CheckContext& context,
                                  const TriggerOnDef& def) {
    TriggerEvent event;
    const auto with_spell = [&](TriggerEventKind kind,
                                std::string_view name) -> Checked<TriggerEvent> {
        const Checked<SpellId> spell = spell_of(pack, context, name);
        if (!spell) {
            return fail(spell.error());
        }
        event.kind = kind;
        event.spell = *spell;
        return event;
    };
    const auto with_aura = [&](TriggerEventKind kind,
                               std::string_view name) -> Checked<TriggerEvent> {
        const Checked<AuraId> aura = aura_of(pack, context, name);
        if (!aura) {
            return fail(aura.error());
        }
        event.kind = kind;
        event.aura = *aura;
        return event;
    };
    const auto with_amount = [&](TriggerEventKind kind, float amount) -> Checked<TriggerEvent> {
        const Checked<float> positive = check_positive(amount);
        if (!positive) {
            return fail(positive.error());
        }
        event.kind = kind;
        event.value = amount;
        return event;
    };
    const auto with_fraction = [&](TriggerEventKind kind, std::string_view what,
                                   float value) -> Checked<TriggerEvent> {
        const Checked<float> fraction = check_fraction(what, value);
        if (!fraction) {
            return fail(fraction.error());
        }
        event.kind = kind;
        event.value = value;
        return event;
    };
    const auto plain = [&](TriggerEventKind kind) -> Checked<TriggerEvent> {
        event.kind = kind;
        return event;
    };

    using K = TriggerEventKind;
    return std::visit(
        [&]<typename T>(const T& e) -> Checked<TriggerEvent> {
            if constexpr (std::is_same_v<T, on::Crit>) {
                return plain(K::Crit);
            } else if constexpr (std::is_same_v<T, on::CritWith>) {
                return with_spell(K::Crit, e.spell);
            } else if constexpr (std::is_same_v<T, on::Dodge>) {
                return plain(K::Dodge);
            } else if constexpr (std::is_same_v<T, on::Dodged>) {
                return plain(K::Dodged);
            } else if constexpr (std::is_same_v<T, on::Cast>) {
                return with_spell(K::Cast, e.spell);
            } else if constexpr (std::is_same_v<T, on::Kill>) {
                return plain(K::Kill);
            } else if constexpr (std::is_same_v<T, on::HealthBelow>) {
                return with_fraction(K::HealthBelow, "health", e.share);
            } else if constexpr (std::is_same_v<T, on::FatalBlow>) {
                return with_fraction(K::FatalBlow, "health", e.share);
            } else if constexpr (std::is_same_v<T, on::LeaveStealth>) {
                return plain(K::LeaveStealth);
            } else if constexpr (std::is_same_v<T, on::Swing>) {
                return plain(K::Swing);
            } else if constexpr (std::is_same_v<T, on::Strike>) {
                return plain(K::Strike);
            } else if constexpr (std::is_same_v<T, on::Tick>) {
                Checked<TriggerEvent> tick = with_aura(K::Tick, e.aura);
                if (!tick) {
                    return tick;
                }
                const std::vector<Modifier>& modifiers = pack.auras.at(tick->aura).modifiers;
                const bool damages =
                    std::any_of(modifiers.begin(), modifiers.end(), [](const Modifier& m) {
                        const auto* p = std::get_if<cm::Periodic>(&m);
                        return p != nullptr && p->amount > 0.0f;
                    });
                if (!damages) {
                    return fail(
                        fmt::format("{} deals no damage over time", aura_name(pack, tick->aura)));
                }
                return tick;
            } else if constexpr (std::is_same_v<T, on::Applies>) {
                return with_aura(K::Applies, e.aura);
            } else if constexpr (std::is_same_v<T, on::Struck>) {
                return plain(K::Struck);
            } else if constexpr (std::is_same_v<T, on::Battered>) {
                return plain(K::Battered);
            } else if constexpr (std::is_same_v<T, on::Hurt>) {
                return plain(K::Hurt);
            } else if constexpr (std::is_same_v<T, on::Hits>) {
                Checked<TriggerEvent> hits = with_spell(K::Hits, e.spell);
                if (hits && !has_damage_effect(pack.spells.at(*hits->spell))) {
                    return fail(
                        fmt::format("{} deals no direct damage", spell_name(pack, *hits->spell)));
                }
                return hits;
            } else if constexpr (std::is_same_v<T, on::Every>) {
                if (const Checked<float> positive = check_positive(e.seconds); !positive) {
                    return fail(positive.error());
                }
                const Checked<Ticks> ticks = seconds_to_ticks(e.seconds);
                if (!ticks) {
                    return fail(ticks.error());
                }
                event.kind = K::Every;
                event.ticks = *ticks;
                return event;
            } else if constexpr (std::is_same_v<T, on::Controlled>) {
                return plain(K::Controlled);
            } else if constexpr (std::is_same_v<T, on::Heals>) {
                return plain(K::Heals);
            } else if constexpr (std::is_same_v<T, on::Finisher>) {
                if (e.at_least < 1 || e.at_least > 5) {
                    return fail(fmt::format("{} combo points must be 1 to {}", e.at_least, 5));
                }
                event.kind = K::Finisher;
                event.at_least = e.at_least;
                event.per_point = e.per_point;
                return event;
            } else if constexpr (std::is_same_v<T, on::Spent>) {
                Checked<TriggerEvent> spent = with_aura(K::Spent, e.aura);
                if (!spent) {
                    return spent;
                }
                const AuraEntry& aura = pack.auras.at(spent->aura);
                if (aura.max_stacks < 2 && !aura.starts_full) {
                    return fail(fmt::format("{} has no doses to spend", aura.id));
                }
                return spent;
            } else if constexpr (std::is_same_v<T, on::Ends>) {
                return with_aura(K::Ends, e.aura);
            } else if constexpr (std::is_same_v<T, on::ManaSpent>) {
                return with_amount(K::ManaSpent, e.amount);
            } else if constexpr (std::is_same_v<T, on::Absorbed>) {
                return with_amount(K::Absorbed, e.amount);
            } else if constexpr (std::is_same_v<T, on::AbsorbedBy>) {
                Checked<TriggerEvent> absorbed = with_aura(K::AbsorbedBy, e.aura);
                if (!absorbed) {
                    return absorbed;
                }
                if (const Checked<float> every = check_positive(e.every); !every) {
                    return fail(every.error());
                }
                absorbed->second = e.every;
                return absorbed;
            } else if constexpr (std::is_same_v<T, on::ManaBelow>) {
                return with_fraction(K::ManaBelow, "mana", e.share);
            } else if constexpr (std::is_same_v<T, on::Interrupts>) {
                return plain(K::Interrupts);
            } else if constexpr (std::is_same_v<T, on::InterruptsWith>) {
                return with_spell(K::InterruptsWith, e.spell);
            } else if constexpr (std::is_same_v<T, on::AllyHealthBelow>) {
                Checked<TriggerEvent> below = with_fraction(K::AllyHealthBelow, "health", e.line);
                if (!below) {
                    return below;
                }
                if (const Checked<float> radius = check_positive(e.radius); !radius) {
                    return fail(radius.error());
                }
                below->second = e.radius;
                return below;
            } else if constexpr (std::is_same_v<T, on::PetControlled>) {
                return plain(K::PetControlled);
            } else if constexpr (std::is_same_v<T, on::PetDies>) {
                return plain(K::PetDies);
            } else if constexpr (std::is_same_v<T, on::ResourceSpent>) {
                return with_amount(K::ResourceSpent, e.amount);
            } else {
                static_assert(std::is_same_v<T, on::Outlived>);
                Checked<TriggerEvent> outlived = with_aura(K::Outlived, e.aura);
                if (outlived && !pack.auras.at(outlived->aura).harmful) {
                    return fail(fmt::format("{} is put on enemies to outlive them",
                                            aura_name(pack, outlived->aura)));
                }
                return outlived;
            }
        },
        def);
}

}  // namespace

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
    using K = TriggerEffectKind;
    TriggerEffect effect;
    effect.kind = static_cast<K>(def.index());
    const auto positive = [&](float value) -> Checked<TriggerEffect> {
        if (const Checked<float> checked = check_positive(value); !checked) {
            return fail(checked.error());
        }
        effect.value = value;
        return effect;
    };
    const auto spell = [&](std::string_view name) -> Checked<SpellId> {
        return spell_of(pack, context, name);
    };
    const auto aura = [&](std::string_view name) -> Checked<TriggerEffect> {
        const Checked<AuraId> id = aura_of(pack, context, name);
        if (!id) {
            return fail(id.error());
        }
        effect.id = *id;
        return effect;
    };
    return std::visit(
        [&]<typename T>(const T& e) -> Checked<TriggerEffect> {
            if constexpr (std::is_same_v<T, te::ApplyAura>) {
                effect.byte = static_cast<std::uint8_t>(e.to);
                return aura(e.aura);
            } else if constexpr (std::is_same_v<T, te::RemoveAura> ||
                                 std::is_same_v<T, te::UseDose>) {
                return aura(e.aura);
            } else if constexpr (std::is_same_v<T, te::GainResource>) {
                return positive(e.amount);
            } else if constexpr (std::is_same_v<T, te::Refund>) {
                return positive(e.share);
            } else if constexpr (std::is_same_v<T, te::Discharge> ||
                                 std::is_same_v<T, te::ManaToHealth>) {
                return positive(e.amount);
            } else if constexpr (std::is_same_v<T, te::ResetCooldown>) {
                const Checked<SpellId> id = spell(e.spell);
                if (!id) {
                    return fail(id.error());
                }
                effect.id = *id;
                return effect;
            } else if constexpr (std::is_same_v<T, te::Runes>) {
                const Checked<checked_effect::RuneRefresh> refresh = check_rune_refresh(e.effect);
                if (!refresh) {
                    return fail(refresh.error());
                }
                effect.byte = static_cast<std::uint8_t>(refresh->kind);
                effect.ticks = refresh->ticks;
                return effect;
            } else if constexpr (std::is_same_v<T, te::Hasten>) {
                const Checked<SpellId> id = spell(e.spell);
                if (!id) {
                    return fail(id.error());
                }
                const Checked<Ticks> by = seconds_to_ticks(e.by);
                if (!by) {
                    return fail(by.error());
                }
                effect.id = *id;
                effect.ticks = *by;
                effect.byte = e.per_point ? 1 : 0;
                return effect;
            } else if constexpr (std::is_same_v<T, te::ComboPoints>) {
                if (e.count < 1 || e.count > 5) {
                    return fail(fmt::format("{} combo points must be 1 to {}", e.count, 5));
                }
                effect.byte = e.count;
                return effect;
            } else if constexpr (std::is_same_v<T, te::HealPercent>) {
                if (!is_share(e.share)) {
                    return fail(fmt::format("a heal of {} of health must be in (0, 1]",
                                            fmt_number(e.share)));
                }
                effect.value = e.share;
                return effect;
            } else if constexpr (std::is_same_v<T, te::HealPerDose>) {
                if (e.every < 1 || !is_share(e.share)) {
                    return fail(fmt::format(
                        "a heal of {} of health for every {} doses: share in (0, 1], every at "
                        "least 1",
                        fmt_number(e.share), e.every));
                }
                effect.byte = e.every;
                effect.value = e.share;
                return aura(e.aura);
            } else if constexpr (std::is_same_v<T, te::ExtraSwings>) {
                if (e.count < 1 || e.count > 3) {
                    return fail(fmt::format("{} extra swings: 1 to 3", e.count));
                }
                effect.byte = e.count;
                return effect;
            } else if constexpr (std::is_same_v<T, te::Damage>) {
                effect.byte = static_cast<std::uint8_t>(e.school);
                return positive(e.amount);
            } else if constexpr (std::is_same_v<T, te::Leap>) {
                effect.byte = e.back ? 1 : 0;
                return positive(e.distance);
            } else if constexpr (std::is_same_v<T, te::Cast>) {
                const Checked<SpellId> id = spell(e.spell);
                if (!id) {
                    return fail(id.error());
                }
                if (pack.spells.at(*id).target != Targeting::Caster) {
                    return fail(fmt::format(
                        "a trigger casts {} aimed at nothing: it must be `target: Caster`",
                        spell_name(pack, *id)));
                }
                effect.id = *id;
                return effect;
            } else if constexpr (std::is_same_v<T, te::Echo>) {
                if (!is_share(e.share)) {
                    return fail(
                        fmt::format("an echo's share {} must be in (0, 1]", fmt_number(e.share)));
                }
                const Checked<SpellId> id = spell(e.spell);
                if (!id) {
                    return fail(id.error());
                }
                effect.id = *id;
                effect.value = e.share;
                return effect;
            } else if constexpr (std::is_same_v<T, te::StrikeAgain>) {
                const Checked<SpellId> id = spell(e.spell);
                if (!id) {
                    return fail(id.error());
                }
                const std::vector<Effect>& effects = pack.spells.at(*id).effects;
                const bool strikes =
                    std::any_of(effects.begin(), effects.end(), [](const Effect& x) {
                        return std::holds_alternative<checked_effect::Damage>(x.kind) &&
                               x.to.kind == EffectTargetKind::Target;
                    });
                if (!strikes) {
                    return fail(fmt::format("{} deals its target no direct damage to strike again",
                                            spell_name(pack, *id)));
                }
                effect.id = *id;
                return effect;
            } else if constexpr (std::is_same_v<T, te::BreakFree>) {
                effect.byte = static_cast<std::uint8_t>(e.to);
                return effect;
            } else if constexpr (std::is_same_v<T, te::RevivePet>) {
                if (!is_share(e.share)) {
                    return fail(fmt::format("a pet rising with {} of its health: (0, 1]",
                                            fmt_number(e.share)));
                }
                effect.value = e.share;
                return effect;
            } else if constexpr (std::is_same_v<T, te::Summon>) {
                const Checked<PetId> pet = resolve_class_pet(pack, context.class_id, e.pet);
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
                effect.id = *pet;
                effect.ticks = *ticks;
                return effect;
            } else {
                static_assert(std::is_same_v<T, te::SacrificePet>);
                if (!is_share(e.share)) {
                    return fail(fmt::format("a sacrifice's heal {} must be in (0, 1]",
                                            fmt_number(e.share)));
                }
                effect.value = e.share;
                return effect;
            }
        },
        def);
}

Checked<Trigger> check_trigger(const Pack& pack, const CheckContext& context,
                               const TriggerDef& def) {
    Trigger trigger;
    Checked<TriggerEvent> event = check_event(pack, context, def.on);
    if (!event) {
        return fail(std::move(event.error()));
    }
    trigger.on = *event;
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
    const bool one_spell = trigger.on.kind == TriggerEventKind::Cast ||
                           trigger.on.kind == TriggerEventKind::Hits ||
                           (trigger.on.kind == TriggerEventKind::Crit && trigger.on.spell);
    if (refunds && !one_spell) {
        return fail("a refund needs a trigger on one spell's cast, crit or hit");
    }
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
    const Checked<Ticks> cooldown = seconds_to_ticks(def.cooldown);
    if (!cooldown) {
        return fail(cooldown.error());
    }
    trigger.cooldown = *cooldown;
    return trigger;
}

}  // namespace vornhall::content
