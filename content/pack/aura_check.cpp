/*
 * Turns a written aura definition into the entry the pack stores, or into an error that names the
 * aura and the broken rule. check_aura drives the work: it converts the duration, compiles the
 * modifiers against the pack, tests how flags and modifiers combine, and resolves the form and the
 * school before it copies the plain fields. The rules about modifiers read the compiled ones, so
 * compiling has to come first. The school may be derived from the spells that put the aura on, so
 * the aura's name and those spells must be in the pack by then.
 */
#include "content/pack/aura_check.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "content/pack/class_check.hpp"
#include "content/pack/lookups.hpp"
#include "content/pack/modifier.hpp"
#include "content/pack/pack.hpp"

namespace vornhall::content {

namespace {

namespace cm = checked_modifier;

template <typename T>
bool holds(std::span<const Modifier> modifiers) {
    return std::any_of(modifiers.begin(), modifiers.end(),
                       [](const Modifier& m) { return std::holds_alternative<T>(m); });
}

// Modifiers without a repeat interval are ignored, so an aura with no interval or a single one
// passes. Intervals of 20 and 20 ticks pass, 20 and 30 do not.
bool has_one_interval(std::span<const Modifier> modifiers) {
    std::optional<Ticks> first;
    for (const Modifier& modifier : modifiers) {
        const std::optional<Ticks> interval = repeat_interval(modifier);
        if (!interval) {
            continue;
        }
        if (!first) {
            first = interval;
        } else if (*first != *interval) {
            return false;
        }
    }
    return true;
}

/// Whether the aura keeps its bearer from acting: a stun, incapacitate or disorient, or a
/// pacify.
bool holds_bearer(std::span<const Modifier> modifiers) {
    return std::any_of(modifiers.begin(), modifiers.end(), [](const Modifier& m) {
        if (const auto* control = std::get_if<cm::Control>(&m)) {
            return control->value == Control::Stun || control->value == Control::Incapacitate ||
                   control->value == Control::Disorient;
        }
        return std::holds_alternative<cm::Pacify>(m);
    });
}

bool deals_periodic_damage(std::span<const Modifier> modifiers) {
    return std::any_of(modifiers.begin(), modifiers.end(), [](const Modifier& m) {
        const auto* periodic = std::get_if<cm::Periodic>(&m);
        // A periodic amount of zero or below does not count as damage.
        return periodic != nullptr && periodic->amount > 0.0f;
    });
}

// Compares the modifier as a value, where the template above asks only for its kind.
bool holds_modifier(std::span<const Modifier> modifiers, const Modifier& wanted) {
    return std::any_of(modifiers.begin(), modifiers.end(),
                       [&](const Modifier& m) { return modifier_eq(m, wanted); });
}

std::string_view school_name(School school) {
    return school_names[static_cast<std::size_t>(school)];
}

}  // namespace

// A written school wins without a look at the spells. Otherwise the spells that put the aura on
// must agree on one; if there is no such spell, an aura that needs a school is an error and any
// other becomes Physical. Two Fire spells give Fire, while a Fire and an Arcane spell are an error
// even for a helpful aura.
Checked<School> infer_aura_school(const Pack& pack, std::string_view global_name, bool harmful,
                                  std::optional<School> school,
                                  std::span<const Modifier> modifiers) {
    if (school) {
        return *school;
    }
    // True for a harmful aura, and for one that deals damage through a periodic modifier or a
    // pulse with a positive amount. It matters only when no spell settles the school.
    const bool needs_school =
        harmful || deals_periodic_damage(modifiers) ||
        std::any_of(modifiers.begin(), modifiers.end(), [](const Modifier& m) {
            const auto* pulse = std::get_if<cm::Pulse>(&m);
            return pulse != nullptr && pulse->amount > 0.0f;
        });
    std::optional<School> found;
    // An unknown name is no error here: the search is skipped, and the aura is treated as one that
    // no spell puts on.
    if (const std::optional<AuraId> id = find_aura_by_name(pack, global_name)) {
        // Built once with this aura's id; a spell counts if at least one of its effects equals it.
        const EffectKind applies{checked_effect::ApplyAura{*id}};
        for (const SpellEntry& spell : pack.spells) {
            const bool puts_on =
                std::any_of(spell.effects.begin(), spell.effects.end(),
                            [&](const Effect& effect) { return effect_eq(effect.kind, applies); });
            if (!puts_on) {
                continue;
            }
            if (!found) {
                found = spell.school;
            } else if (*found != spell.school) {
                return std::unexpected(
                    fmt::format("spells of {} and {} put it on: say its `school`",
                                school_name(*found), school_name(spell.school)));
            }
        }
    }
    if (found) {
        return *found;
    }
    if (needs_school) {
        return std::unexpected(
            "no spell puts it on: say its `school` (it decides which immunities keep it off, and "
            "which bonuses its damage takes)");
    }
    return School::Physical;
}

// Orbs are settled first and return early, so they may stand beside OrbsReturn, which the last
// check refuses on an aura without orbs. With orbs, 1 dose fails, 3 doses without a full start
// fail, and 3 doses with a full start pass.
Checked<void> check_aura_doses(bool starts_full, std::uint8_t max_stacks,
                               std::span<const Modifier> modifiers) {
    constexpr std::string_view doses_mean_something =
        "its doses mean something: it needs more than one";
    if (holds<cm::Orbs>(modifiers)) {
        if (max_stacks < 2) {
            return std::unexpected(std::string(doses_mean_something));
        }
        if (!starts_full) {
            return std::unexpected("orbs land all at once: it starts full");
        }
        return {};
    }
    const bool per_dose = holds<cm::AttackSpeedPerDose>(modifiers) ||
                          holds<cm::SpeedPerDose>(modifiers) ||
                          holds<cm::HitsTakenPerDose>(modifiers) || holds<cm::Ripens>(modifiers) ||
                          holds<cm::Exposed>(modifiers) || holds<cm::EmpowerAll>(modifiers);
    // The reverse is not required: an aura may have several doses without a full start or a
    // per-dose modifier.
    if ((starts_full || per_dose) && max_stacks < 2) {
        return std::unexpected(std::string(doses_mean_something));
    }
    if (holds<cm::OrbsReturn>(modifiers)) {
        return std::unexpected("only orbs come back");
    }
    return {};
}

Checked<CheckedForm> check_optional_auto_attack(const FormDef& form) {
    CheckedForm checked{std::nullopt, form.shows, form.as_caster, form.own_body};
    // A form without a swing is valid and leaves the field empty; a swing that is given has to
    // pass the auto-attack check.
    if (form.swing) {
        Checked<CheckedAutoAttack> swing = check_auto_attack(*form.swing);
        if (!swing) {
            return std::unexpected(std::move(swing.error()));
        }
        checked.swing = *swing;
    }
    return checked;
}

std::expected<AuraEntry, ContentError> check_aura(const Pack& pack, std::string_view class_id,
                                                  const AuraDef& aura) {
    AuraEntry entry;
    // Set before any check, because the helper below puts this id into the errors.
    entry.id = global_name(class_id, aura.id);
    const auto invalid = [&](std::string_view message) {
        return std::unexpected(make_invalid(entry.id, message));
    };

    const Checked<Ticks> duration = seconds_to_ticks(aura.duration);
    if (!duration) {
        return invalid(prefixed("duration", duration.error()));
    }
    // Tested on the ticks and not on the seconds, so a duration that converts to zero ticks is
    // refused too.
    if (*duration == 0) {
        return invalid("duration must be positive");
    }
    entry.modifiers.reserve(aura.modifiers.size());
    for (const ModifierDef& def : aura.modifiers) {
        Checked<Modifier> modifier = check_modifier(pack, class_id, def);
        if (!modifier) {
            return invalid(modifier.error());
        }
        entry.modifiers.push_back(std::move(*modifier));
    }
    // This view points into the entry's own list, so nothing may be added to that list from here
    // on.
    const std::span<const Modifier> modifiers = entry.modifiers;
    // 1 dose with diminishing returns passes, 3 doses with them fail, and 0 doses fail either way.
    if (aura.max_stacks == 0 || (aura.max_stacks > 1 && aura.dr)) {
        return invalid(fmt::format(
            "{} doses: at least one, and more only without diminishing returns", aura.max_stacks));
    }
    if (!has_one_interval(modifiers)) {
        return invalid("its periodic modifiers need one interval");
    }
    // Full immunity passes in two cases: the aura also holds its bearer, or it needs stealth.
    if (holds_modifier(modifiers, Modifier{cm::ImmuneAll{}}) && !holds_bearer(modifiers) &&
        !aura.needs_stealth) {
        return invalid("immune to everything, it must also pacify its bearer (`Pacify`)");
    }
    // A periodic modifier with an amount of zero or less does not satisfy this rule.
    if ((holds<cm::Siphon>(modifiers) || holds<cm::Grows>(modifiers)) &&
        !deals_periodic_damage(modifiers)) {
        return invalid("a siphon or growing ticks need periodic damage");
    }
    if (aura.curse && !aura.harmful) {
        return invalid("a curse is harmful");
    }
    if (aura.lockout && (!aura.harmful || aura.dispellable)) {
        return invalid("a lockout is harmful and stays until it runs out: no dispel takes it");
    }
    // A harmful aura gets past this only with cancellable true in its definition; the entry stores
    // false for it further down.
    if (aura.harmful && !aura.cancellable) {
        return invalid(
            "a harmful aura never comes off at its bearer's request: drop `cancellable`");
    }
    if (aura.harmful && holds_modifier(modifiers, Modifier{cm::Occupied{}})) {
        return invalid("a harmful aura that keeps its bearer from acting is a control (`Control`)");
    }
    if (const Checked<void> doses = check_aura_doses(aura.starts_full, aura.max_stacks, modifiers);
        !doses) {
        return invalid(doses.error());
    }
    if (aura.form) {
        Checked<CheckedForm> form = check_optional_auto_attack(*aura.form);
        if (!form) {
            return invalid(form.error());
        }
        entry.form = *form;
    }
    // The name becomes an id here, and one that does not resolve is an error, so the form's aura
    // must have its name in the pack before this aura is checked.
    if (aura.needs_form) {
        const Checked<AuraId> form = resolve_aura_name(pack, class_id, *aura.needs_form);
        if (!form) {
            return invalid(form.error());
        }
        entry.needs_form = *form;
    }
    // Needs the compiled modifiers, since their damage helps decide whether a school is required,
    // and the global name, under which the pack knows the aura.
    const Checked<School> school =
        infer_aura_school(pack, entry.id, aura.harmful, aura.school, modifiers);
    if (!school) {
        return invalid(school.error());
    }

    entry.name = aura.name;
    entry.description = aura.description;
    entry.model = aura.model;
    entry.break_on_damage = aura.break_on_damage;
    entry.duration = *duration;
    entry.harmful = aura.harmful;
    entry.clears_dots = aura.clears_dots;
    entry.dispellable = aura.dispellable;
    entry.single = aura.single;
    entry.runs_in_preparation = aura.runs_in_preparation;
    entry.curse = aura.curse;
    entry.hidden = aura.hidden;
    entry.lockout = aura.lockout;
    entry.needs_stealth = aura.needs_stealth;
    entry.consumable = aura.consumable;
    entry.starts_full = aura.starts_full;
    // A harmful aura reaches this line with cancellable true and is stored as not cancellable; a
    // helpful one keeps its written value.
    entry.cancellable = aura.cancellable && !aura.harmful;
    entry.school = *school;
    entry.dr = aura.dr;
    entry.max_stacks = aura.max_stacks;
    return entry;
}

}  // namespace vornhall::content
