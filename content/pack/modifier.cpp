/*
 * Turns a modifier as the content defines it into the checked form that the pack stores, or into a
 * message saying what is wrong with it. `check_modifier` visits the definition with a
 * `ModifierCheck`, whose overload for the kind tests the numbers, resolves spell and aura names
 * against the pack and converts seconds to ticks. The first failed test ends the check, so a
 * definition with several mistakes reports one. A named aura can have an id before its entry is
 * stored, so tests on that entry apply just when it is there. The remaining functions compare
 * checked modifiers, read their repeat interval and check single numbers.
 */
#include "content/pack/modifier.hpp"

#include <cmath>
#include <type_traits>

#include <fmt/format.h>

#include "content/pack/lookups.hpp"

namespace vornhall::content {

namespace {

namespace cm = checked_modifier;

/// In (0, 1]: the range of shares.
bool is_share(float value) { return value > 0.0f && value <= 1.0f; }
/// In (0, 1).
bool is_open_unit(float value) { return value > 0.0f && value < 1.0f; }

// The result converts to a failed `Checked` of whatever type the caller returns, so the same
// helper serves modifiers, aura ids and orb effects. The message is taken by value: errors of
// const results are copied in, the others are moved.
std::unexpected<std::string> fail(std::string message) {
    return std::unexpected(std::move(message));
}

// The format is known only at run time, hence `fmt::runtime`, which gives up the compile-time
// check. It must hold no more than one `{}`, since one argument is passed; a second would throw
// when the message is built.
std::unexpected<std::string> fail_range(std::string_view format, float value) {
    return std::unexpected(fmt::format(fmt::runtime(format), fmt_number(value)));
}

/// Checks one modifier of an aura or passive of one class.
class ModifierCheck {
public:
    // Keeps a reference and a view, not copies, so the pack and the class name must outlive the
    // object. `check_modifier` meets this by using it within one call.
    ModifierCheck(const Pack& pack, std::string_view class_id) : pack_(pack), class_id_(class_id) {}

    // --- Kinds without checks, and kinds kept as read once their numbers pass ---

    template <typename T>
    Checked<Modifier> operator()(const T& modifier) {
        // Taken by a kind that has no overload of its own, because a non-template overload wins
        // when both match equally well. A new kind that has a limited number therefore needs an
        // overload below, or its number is stored unchecked.
        return Modifier{modifier};
    }

    Checked<Modifier> operator()(const modifier::Slow& m) {
        // Both ends are refused, so neither a slow of 0 nor one of 1 can be stored; 0.5 passes.
        return in_open(m, m.value, "slow {} must be in (0, 1)");
    }
    Checked<Modifier> operator()(const modifier::FadingSlow& m) {
        return in_open(m, m.value, "fading slow {} must be in (0, 1)");
    }
    Checked<Modifier> operator()(const modifier::MagicAbsorb& m) {
        // The share may be 1, but a cap of 0 is refused, as it would leave nothing to absorb.
        if (!is_share(m.share) || m.most == 0) {
            return fail("a magic absorb takes a share in (0, 1] up to a positive most");
        }
        return Modifier{m};
    }
    Checked<Modifier> operator()(const modifier::HealAbsorb& m) {
        if (m.value == 0) {
            return fail("a healing absorb must absorb something");
        }
        return Modifier{m};
    }
    Checked<Modifier> operator()(const modifier::Reaper& m) {
        // The health line is tested before the amount, so when both are wrong the message is about
        // the line.
        if (!is_open_unit(m.below)) {
            return fail_range("a reaper's health line {} must be in (0, 1)", m.below);
        }
        return positive(m, m.amount);
    }
    // This and the kinds below that go through `positive` keep their definition as read once
    // `check_positive` accepts the number; the message comes from that check and doesn't name the
    // kind.
    Checked<Modifier> operator()(const modifier::Drain& m) { return positive(m, m.value); }
    Checked<Modifier> operator()(const modifier::Speed& m) { return positive(m, m.value); }
    Checked<Modifier> operator()(const modifier::Scale& m) { return positive(m, m.value); }
    Checked<Modifier> operator()(const modifier::AttackSpeed& m) { return positive(m, m.value); }
    Checked<Modifier> operator()(const modifier::AttackSpeedPerDose& m) {
        return positive(m, m.value);
    }
    Checked<Modifier> operator()(const modifier::HealsAttackers& m) { return positive(m, m.value); }
    Checked<Modifier> operator()(const modifier::DotsTaken& m) { return positive(m, m.value); }
    Checked<Modifier> operator()(const modifier::BleedsTaken& m) { return positive(m, m.value); }
    Checked<Modifier> operator()(const modifier::HitsTaken& m) { return positive(m, m.value); }
    Checked<Modifier> operator()(const modifier::DamagePerDose& m) { return positive(m, m.value); }
    Checked<Modifier> operator()(const modifier::SchoolDamagePerDose& m) {
        return positive(m, m.value);
    }
    Checked<Modifier> operator()(const modifier::MaxHealth& m) { return positive(m, m.value); }
    Checked<Modifier> operator()(const modifier::Bloom& m) { return positive(m, m.value); }
    Checked<Modifier> operator()(const modifier::Grounding& m) { return positive(m, m.value); }
    Checked<Modifier> operator()(const modifier::BurstOnCast& m) { return positive(m, m.value); }
    Checked<Modifier> operator()(const modifier::ResourceOnHit& m) { return positive(m, m.value); }
    Checked<Modifier> operator()(const modifier::SpeedPerDose& m) { return positive(m, m.value); }
    Checked<Modifier> operator()(const modifier::ResourceOnSwing& m) {
        return positive(m, m.value);
    }
    // The number of this kind is called `factor`, not `value`, but the rule is the same as for its
    // neighbours.
    Checked<Modifier> operator()(const modifier::Exposed& m) { return positive(m, m.factor); }
    Checked<Modifier> operator()(const modifier::Feeds& m) {
        return share(m, m.value, "a feed of {} must be in (0, 1]");
    }
    Checked<Modifier> operator()(const modifier::Intercept& m) {
        // The two shares differ at the low end: `kept` may be 0, while `share` may not. The
        // negated form of the `kept` test also refuses NaN, for which both comparisons are false.
        if (!is_share(m.share) || !(m.kept >= 0.0f && m.kept <= 1.0f)) {
            return fail(
                fmt::format("an intercept of {} must be in (0, 1], and its kept share {} "
                            "in [0, 1]",
                            fmt_number(m.share), fmt_number(m.kept)));
        }
        return Modifier{m};
    }
    Checked<Modifier> operator()(const modifier::Absorb& m) {
        if (m.value == 0) {
            return fail("absorb must be positive");
        }
        return Modifier{m};
    }
    // Here and in the kinds below that use `non_negative`, 0 is a legal value, unlike for `Speed`
    // or `Scale`, which must be positive.
    Checked<Modifier> operator()(const modifier::DamageTaken& m) {
        return non_negative(m, m.value);
    }
    Checked<Modifier> operator()(const modifier::HealingTaken& m) {
        return non_negative(m, m.value);
    }
    Checked<Modifier> operator()(const modifier::DamageDealt& m) {
        return non_negative(m, m.value);
    }
    Checked<Modifier> operator()(const modifier::SchoolDamageDealt& m) {
        return non_negative(m, m.value);
    }
    Checked<Modifier> operator()(const modifier::SchoolDamageTaken& m) {
        return non_negative(m, m.value);
    }
    Checked<Modifier> operator()(const modifier::HealingDone& m) {
        return non_negative(m, m.value);
    }
    Checked<Modifier> operator()(const modifier::CostFactor& m) { return non_negative(m, m.value); }
    Checked<Modifier> operator()(const modifier::ControlledDamageTaken& m) {
        return non_negative(m, m.value);
    }
    Checked<Modifier> operator()(const modifier::AreaDamageTaken& m) {
        // Narrower than the other damage-taken factors: 0.4 passes, but 0 and 1 are refused, so an
        // aura can neither cancel area damage nor leave it as it was.
        return in_open(m, m.value, "area damage taken {} must be in (0, 1): less, never none");
    }
    // Chances are changes, not totals, so `check_chance_change` lets them be negative: -0.05
    // passes as well as 0.05.
    Checked<Modifier> operator()(const modifier::Crit& m) { return chance(m, m.value); }
    Checked<Modifier> operator()(const modifier::Dodge& m) { return chance(m, m.value); }
    Checked<Modifier> operator()(const modifier::CritVs& m) { return chance(m, m.value); }
    Checked<Modifier> operator()(const modifier::CritVsFrozen& m) { return chance(m, m.value); }
    Checked<Modifier> operator()(const modifier::Leech& m) {
        return share(m, m.value, "leech {} must be in (0, 1]");
    }
    Checked<Modifier> operator()(const modifier::CritLeech& m) {
        return share(m, m.value, "crit leech {} must be in (0, 1]");
    }
    Checked<Modifier> operator()(const modifier::Atonement& m) {
        // Share first, then radius, each with its own message; `Cleave` and `Sweep` below follow
        // the same two steps.
        if (!is_share(m.share)) {
            return fail_range("atonement of {} must be in (0, 1]", m.share);
        }
        return positive(m, m.radius);
    }
    Checked<Modifier> operator()(const modifier::Redirect& m) {
        return in_open(m, m.value, "a redirected share {} must be in (0, 1)");
    }
    Checked<Modifier> operator()(const modifier::Explode& m) {
        // The three numbers share one rule and the first bad one ends the loop. Each of them may
        // be 0, so an explosion without splash is legal.
        for (const float value : {m.amount, m.splash, m.radius}) {
            if (Checked<float> valid = check_non_negative(value); !valid) {
                return fail(std::move(valid.error()));
            }
        }
        return Modifier{m};
    }
    Checked<Modifier> operator()(const modifier::Cleave& m) {
        if (!is_share(m.share)) {
            return fail_range("a cleave's share {} must be in (0, 1]", m.share);
        }
        return positive(m, m.radius);
    }
    Checked<Modifier> operator()(const modifier::Sweep& m) {
        if (!is_share(m.share)) {
            return fail_range("a sweep's share {} must be in (0, 1]", m.share);
        }
        return positive(m, m.radius);
    }
    Checked<Modifier> operator()(const modifier::Bond& m) {
        return share(m, m.value, "a bond's share {} must be in (0, 1]");
    }
    Checked<Modifier> operator()(const modifier::Beacon& m) {
        return in_open(m, m.value, "a beacon's share {} must be in (0, 1)");
    }
    Checked<Modifier> operator()(const modifier::Sacrifice& m) {
        return in_open(m, m.value, "a sacrificed share {} must be in (0, 1)");
    }
    Checked<Modifier> operator()(const modifier::Retaliate& m) {
        return in_open(m, m.value, "a retaliation {} must be in (0, 1)");
    }
    Checked<Modifier> operator()(const modifier::Haste& m) {
        // Negative haste is allowed down to, but not including, -0.9: -0.5 passes and -0.9 fails.
        // Infinity would pass the two comparisons, so `isfinite` has to refuse it.
        if (!std::isfinite(m.value) || m.value == 0.0f || !(m.value > -0.9f)) {
            return fail_range("haste {} must be above -0.9, and not 0", m.value);
        }
        return Modifier{m};
    }
    Checked<Modifier> operator()(const modifier::GlobalHaste& m) {
        // The message of `check_positive` is dropped for one that names the kind. Unlike `Haste`
        // above, no negative value passes.
        if (!check_positive(m.value)) {
            return fail_range("global haste {} must be above 0", m.value);
        }
        return Modifier{m};
    }
    Checked<Modifier> operator()(const modifier::Siphon& m) {
        return share(m, m.value, "a siphon's share {} must be in (0, 1]");
    }
    Checked<Modifier> operator()(const modifier::Grows& m) {
        // Both ends count: 2 and 10 pass, 1 and 11 fail.
        if (m.value < 2 || m.value > 10) {
            return fail(fmt::format("{} steps of growth: 2 to 10", m.value));
        }
        return Modifier{m};
    }
    Checked<Modifier> operator()(const modifier::DotLeech& m) {
        return share(m, m.value, "a leech of {} must be in (0, 1]");
    }
    Checked<Modifier> operator()(const modifier::SchoolLeech& m) {
        return share(m, m.value, "a leech of {} must be in (0, 1]");
    }
    Checked<Modifier> operator()(const modifier::DamageTakenPerDose& m) {
        // Two ranges are accepted, [-1, 0) and (0, 1], so -0.1 and 0.1 both pass while 0 does not.
        const bool less = m.value >= -1.0f && m.value < 0.0f;
        if (!less && !is_share(m.value)) {
            return fail_range("damage taken by the dose {} must be in (0, 1]", m.value);
        }
        return Modifier{m};
    }
    Checked<Modifier> operator()(const modifier::DotsEmpower& m) {
        return share(m, m.value, "{} more a dot must be in (0, 1]");
    }
    Checked<Modifier> operator()(const modifier::HitsTakenPerDose& m) {
        return share(m, m.value, "{} more damage taken a dose must be in (0, 1]");
    }

    // --- Kinds that name a spell or an aura ---

    Checked<Modifier> operator()(const modifier::Quicken& m) { return with_spell(m); }
    // The kinds that name a spell swap the name for a `SpellId`. The name is always joined with
    // the class, so they can reach only spells of the class being checked.
    Checked<Modifier> operator()(const modifier::MoveCast& m) { return with_spell(m); }
    Checked<Modifier> operator()(const modifier::MoveCastOnce& m) { return with_spell(m); }
    Checked<Modifier> operator()(const modifier::FreeCast& m) { return with_spell(m); }
    Checked<Modifier> operator()(const modifier::SureCrit& m) { return with_spell(m); }
    Checked<Modifier> operator()(const modifier::Unbound& m) { return with_spell(m); }
    Checked<Modifier> operator()(const modifier::Instant& m) { return with_spell(m); }
    // Aura names go through `resolve_aura_name`, so one that holds a '.' is taken as a full name
    // and can point at another kit, which the spell names above can't.
    Checked<Modifier> operator()(const modifier::DispelBackfire& m) { return with_aura(m); }
    Checked<Modifier> operator()(const modifier::Poison& m) { return with_aura(m); }
    Checked<Modifier> operator()(const modifier::Wounding& m) { return with_aura(m); }
    Checked<Modifier> operator()(const modifier::Then& m) { return with_aura(m); }
    Checked<Modifier> operator()(const modifier::Returns& m) { return with_aura(m); }
    Checked<Modifier> operator()(const modifier::Ripens& m) { return with_aura(m); }

    Checked<Modifier> operator()(const modifier::Spread& m) {
        const Checked<AuraId> aura = resolve_aura_name(pack_, class_id_, m.value);
        if (!aura) {
            return fail(aura.error());
        }
        // The entry is looked at just when it is stored already; an aura that has an id but no
        // entry yet passes without this test. The message uses the entry's `id`, the full name,
        // rather than the name as written.
        if (const AuraEntry* stored = find_aura(pack_, *aura); stored && !stored->single) {
            return fail(fmt::format("{} isn't kept on one unit at a time", stored->id));
        }
        return Modifier{cm::Spread{*aura}};
    }
    Checked<Modifier> operator()(const modifier::Purgatory& m) {
        // The two names are resolved independently, so either may be local to the class or a full
        // name; nothing here asks that they differ.
        const Checked<AuraId> reprieve = resolve_aura_name(pack_, class_id_, m.reprieve);
        if (!reprieve) {
            return fail(reprieve.error());
        }
        const Checked<AuraId> spent = resolve_aura_name(pack_, class_id_, m.spent);
        if (!spent) {
            return fail(spent.error());
        }
        return Modifier{cm::Purgatory{*reprieve, *spent}};
    }
    Checked<Modifier> operator()(const modifier::HealingBank& m) {
        // The numbers are tested before the three names, so a wrong share is reported even when a
        // name is unknown as well.
        if (!is_share(m.share) || m.most == 0) {
            return fail_range("a healing bank's share {} must be in (0, 1] and its most above 0",
                              m.share);
        }
        // `from` and `spent_by` are spells and belong to the class, while `into` is an aura and
        // may be a full name of another kit.
        const Checked<SpellId> from = resolve_spell_name(pack_, class_id_, m.from);
        if (!from) {
            return fail(from.error());
        }
        const Checked<AuraId> into = resolve_aura_name(pack_, class_id_, m.into);
        if (!into) {
            return fail(into.error());
        }
        const Checked<SpellId> spent_by = resolve_spell_name(pack_, class_id_, m.spent_by);
        if (!spent_by) {
            return fail(spent_by.error());
        }
        return Modifier{cm::HealingBank{*from, m.share, *into, m.most, *spent_by}};
    }
    Checked<Modifier> operator()(const modifier::Overflow& m) {
        // `absorb_aura` rather than `resolve_aura_name`: the overflowing healing goes into a
        // shield, so a stored aura without an `Absorb` is refused.
        const Checked<AuraId> aura = absorb_aura(m.aura);
        if (!aura) {
            return fail(aura.error());
        }
        if (Checked<float> radius = check_positive(m.radius); !radius) {
            return fail(std::move(radius.error()));
        }
        return Modifier{cm::Overflow{m.radius, *aura}};
    }
    Checked<Modifier> operator()(const modifier::MoveCastAt& m) {
        const Checked<SpellId> spell = resolve_spell_name(pack_, class_id_, m.spell);
        if (!spell) {
            return fail(spell.error());
        }
        const Checked<AuraId> aura = resolve_aura_name(pack_, class_id_, m.aura);
        if (!aura) {
            return fail(aura.error());
        }
        // The conversion's own failure is passed on, but 0 ticks is accepted here, unlike for the
        // intervals of repeating kinds.
        const Checked<Ticks> slower = seconds_to_ticks(m.slower);
        if (!slower) {
            return fail(slower.error());
        }
        return Modifier{cm::MoveCastAt{*spell, *aura, *slower}};
    }
    Checked<Modifier> operator()(const modifier::Mending& m) {
        const Checked<Ticks> interval = seconds_to_ticks(m.interval);
        if (!interval) {
            return fail(interval.error());
        }
        // The test is on the ticks and not on the seconds, so a time that the conversion brings
        // down to 0 is refused too. It has to follow the test above, because a failed result holds
        // no ticks to read.
        if (*interval == 0) {
            return fail("mending needs a positive interval");
        }
        if (!is_share(m.share)) {
            return fail_range("mending of {} must be in (0, 1]", m.share);
        }
        if (Checked<float> radius = check_positive(m.radius); !radius) {
            return fail(std::move(radius.error()));
        }
        // The form is optional: left out, it stays empty in the checked modifier, but a form that
        // is given must be known, so a misspelt name fails rather than counting as no form.
        std::optional<AuraId> form;
        if (m.form) {
            const Checked<AuraId> found = resolve_aura_name(pack_, class_id_, *m.form);
            if (!found) {
                return fail(found.error());
            }
            form = *found;
        }
        return Modifier{cm::Mending{*interval, m.share, m.radius, form}};
    }
    Checked<Modifier> operator()(const modifier::ShieldOnHeal& m) {
        if (!is_share(m.share)) {
            return fail_range("a shield of {} of a heal must be in (0, 1]", m.share);
        }
        // As for `Overflow`, the target has to be a shield when its entry is there to look at.
        const Checked<AuraId> aura = absorb_aura(m.aura);
        if (!aura) {
            return fail(aura.error());
        }
        return Modifier{cm::ShieldOnHeal{m.share, *aura}};
    }
    Checked<Modifier> operator()(const modifier::Empower& m) {
        const Checked<SpellId> spell = resolve_spell_name(pack_, class_id_, m.spell);
        if (!spell) {
            return fail(spell.error());
        }
        // The factor has no upper limit here, so 1.5 and 0.5 both pass. `modifier_spell_names`
        // later groups these modifiers by this factor and by whether the spell heals.
        if (Checked<float> damage = check_positive(m.damage); !damage) {
            return fail(std::move(damage.error()));
        }
        return Modifier{cm::Empower{*spell, m.damage}};
    }
    Checked<Modifier> operator()(const modifier::Recharge& m) {
        // A rate of 1 would leave the recharge as it is and 0 would stop it, so both are refused
        // before the spell is looked up.
        if (m.rate < 2) {
            return fail(fmt::format("a recharge {} times as fast must be at least 2", m.rate));
        }
        const Checked<SpellId> spell = resolve_spell_name(pack_, class_id_, m.spell);
        if (!spell) {
            return fail(spell.error());
        }
        return Modifier{cm::Recharge{*spell, m.rate}};
    }
    Checked<Modifier> operator()(const modifier::HealPerHot& m) {
        const Checked<SpellId> spell = resolve_spell_name(pack_, class_id_, m.spell);
        if (!spell) {
            return fail(spell.error());
        }
        // Tested after the spell, so an unknown spell is the mistake reported when both are wrong;
        // `Overload` and `Echo` test the share first.
        if (!is_share(m.share)) {
            return fail_range("a heal per hot of {} must be in (0, 1]", m.share);
        }
        return Modifier{cm::HealPerHot{*spell, m.share}};
    }
    Checked<Modifier> operator()(const modifier::Seed& m) {
        if (!is_share(m.share)) {
            return fail_range("a seed of {} must be in (0, 1]", m.share);
        }
        const Checked<AuraId> aura = resolve_aura_name(pack_, class_id_, m.aura);
        if (!aura) {
            return fail(aura.error());
        }
        return Modifier{cm::Seed{m.share, *aura}};
    }
    Checked<Modifier> operator()(const modifier::Rally& m) {
        const Checked<Ticks> interval = seconds_to_ticks(m.interval);
        if (!interval) {
            return fail(interval.error());
        }
        // An interval of 0 ticks can't be stored, which `repeat_interval` passes on to its callers
        // for this kind.
        if (*interval == 0) {
            return fail("a rally needs a positive interval");
        }
        const Checked<AuraId> aura = resolve_aura_name(pack_, class_id_, m.aura);
        if (!aura) {
            return fail(aura.error());
        }
        // Refuses a stored aura that is harmful. One whose entry isn't stored yet gets through on
        // its name alone, so the order in which auras are added decides whether this test applies.
        if (const AuraEntry* stored = find_aura(pack_, *aura); stored && stored->harmful) {
            return fail(fmt::format("a rally puts {} on allies: it must be helpful", stored->id));
        }
        if (Checked<float> radius = check_positive(m.radius); !radius) {
            return fail(std::move(radius.error()));
        }
        return Modifier{cm::Rally{*interval, m.radius, *aura}};
    }
    Checked<Modifier> operator()(const modifier::Hurry& m) {
        // A share of 1 would leave no cast time at all, so it is refused here; `HurryAll` below
        // does accept 1, both for a dose and for the most.
        if (!is_open_unit(m.share)) {
            return fail_range("a cast {} quicker must be in (0, 1)", m.share);
        }
        const Checked<SpellId> spell = resolve_spell_name(pack_, class_id_, m.spell);
        if (!spell) {
            return fail(spell.error());
        }
        return Modifier{cm::Hurry{*spell, m.share}};
    }
    Checked<Modifier> operator()(const modifier::HurryAll& m) {
        if (!is_share(m.share) || !is_share(m.most)) {
            return fail(
                fmt::format("a cast {} quicker for each dose, {} at most, must be in (0, 1]",
                            fmt_number(m.share), fmt_number(m.most)));
        }
        const Checked<SpellId> spell = resolve_spell_name(pack_, class_id_, m.spell);
        if (!spell) {
            return fail(spell.error());
        }
        return Modifier{cm::HurryAll{*spell, m.share, m.most}};
    }
    Checked<Modifier> operator()(const modifier::Unkickable& m) {
        const Checked<SpellId> spell = resolve_spell_name(pack_, class_id_, m.spell);
        if (!spell) {
            return fail(spell.error());
        }
        // The minimum is stored as 1 when the content gives 0, so what reads the checked form
        // never meets a 0.
        return Modifier{cm::Unkickable{*spell, at_least_one(m.at_least)}};
    }
    Checked<Modifier> operator()(const modifier::Doom& m) {
        const Checked<SpellId> spell = resolve_spell_name(pack_, class_id_, m.spell);
        if (!spell) {
            return fail(spell.error());
        }
        const Checked<AuraId> aura = resolve_aura_name(pack_, class_id_, m.aura);
        if (!aura) {
            return fail(aura.error());
        }
        if (Checked<float> factor = check_positive(m.factor); !factor) {
            return fail(std::move(factor.error()));
        }
        // The dose minimum goes through the same raise from 0 to 1 as in `Unkickable`; the factor
        // is stored as read, since it has passed its test.
        return Modifier{cm::Doom{*spell, at_least_one(m.at_least), *aura, m.factor}};
    }
    Checked<Modifier> operator()(const modifier::Echo& m) {
        if (!is_share(m.share)) {
            return fail_range("an echo of {} must be in (0, 1]", m.share);
        }
        const Checked<SpellId> spell = resolve_spell_name(pack_, class_id_, m.spell);
        if (!spell) {
            return fail(spell.error());
        }
        if (Checked<float> radius = check_positive(m.radius); !radius) {
            return fail(std::move(radius.error()));
        }
        return Modifier{cm::Echo{*spell, m.share, m.radius}};
    }
    Checked<Modifier> operator()(const modifier::EmpowerAll& m) {
        const Checked<SpellId> spell = resolve_spell_name(pack_, class_id_, m.spell);
        if (!spell) {
            return fail(spell.error());
        }
        // The share has to be positive but has no upper limit here, so 1.5 passes, unlike the
        // shares of `Echo` and `Overload`, which end at 1.
        if (Checked<float> share = check_positive(m.share); !share) {
            return fail(std::move(share.error()));
        }
        // `keeps` is copied without a test.
        return Modifier{cm::EmpowerAll{*spell, m.share, m.keeps}};
    }
    Checked<Modifier> operator()(const modifier::Overload& m) {
        if (!is_share(m.share)) {
            return fail_range("an overload of {} must be in (0, 1]", m.share);
        }
        const Checked<SpellId> spell = resolve_spell_name(pack_, class_id_, m.spell);
        if (!spell) {
            return fail(spell.error());
        }
        return Modifier{cm::Overload{*spell, m.share}};
    }
    Checked<Modifier> operator()(const modifier::CostPerDose& m) {
        const Checked<SpellId> spell = resolve_spell_name(pack_, class_id_, m.spell);
        if (!spell) {
            return fail(spell.error());
        }
        if (Checked<float> share = check_positive(m.share); !share) {
            return fail(std::move(share.error()));
        }
        return Modifier{cm::CostPerDose{*spell, m.share}};
    }

    // --- Kinds with times ---

    Checked<Modifier> operator()(const modifier::Periodic& m) {
        const Checked<Ticks> interval = seconds_to_ticks(m.interval);
        if (!interval) {
            return fail(interval.error());
        }
        // The amount may have either sign, so just 0 and values that aren't finite are refused:
        // -20 and 20 both pass. `ManaBurn` and `Energize` below take positive amounts only.
        if (*interval == 0 || !std::isfinite(m.amount) || m.amount == 0.0f) {
            return fail("periodic needs a positive interval and a non-zero amount");
        }
        return Modifier{cm::Periodic{*interval, m.amount}};
    }
    Checked<Modifier> operator()(const modifier::ManaBurn& m) {
        const Checked<Ticks> interval = seconds_to_ticks(m.interval);
        if (!interval) {
            return fail(interval.error());
        }
        if (*interval == 0) {
            return fail("a mana burn needs a positive interval");
        }
        if (Checked<float> amount = check_positive(m.amount); !amount) {
            return fail(std::move(amount.error()));
        }
        return Modifier{cm::ManaBurn{*interval, m.amount}};
    }
    Checked<Modifier> operator()(const modifier::Energize& m) {
        const Checked<Ticks> interval = seconds_to_ticks(m.interval);
        if (!interval) {
            return fail(interval.error());
        }
        if (*interval == 0) {
            return fail("energize needs a positive interval");
        }
        if (Checked<float> amount = check_positive(m.amount); !amount) {
            return fail(std::move(amount.error()));
        }
        // The resource is copied as read; only the interval and the amount are tested.
        return Modifier{cm::Energize{*interval, m.amount, m.resource}};
    }
    Checked<Modifier> operator()(const modifier::GlobalCooldown& m) {
        const Checked<Ticks> ticks = seconds_to_ticks(m.value);
        if (!ticks) {
            return fail(ticks.error());
        }
        // Zero is refused here as for an interval, although this time doesn't repeat:
        // `repeat_interval` gives nothing for this kind.
        if (*ticks == 0) {
            return fail("a global cooldown must be positive");
        }
        return Modifier{cm::GlobalCooldown{*ticks}};
    }
    Checked<Modifier> operator()(const modifier::OrbsReturn& m) {
        const Checked<Ticks> ticks = seconds_to_ticks(m.value);
        if (!ticks) {
            // The conversion's message speaks of a time in general, so the prefix says which one
            // it was; `Fades` does the same.
            return fail(prefixed("orbs coming back", ticks.error()));
        }
        if (*ticks == 0) {
            return fail(fmt::format("{} must be at least a tick", "orbs coming back"));
        }
        return Modifier{cm::OrbsReturn{*ticks}};
    }
    Checked<Modifier> operator()(const modifier::Fades& m) {
        const Checked<Ticks> ticks = seconds_to_ticks(m.value);
        if (!ticks) {
            return fail(prefixed("fading", ticks.error()));
        }
        // Stored in ticks under `value`, not `interval`, which is why `repeat_interval` reads this
        // kind and `OrbsReturn` by another field.
        if (*ticks == 0) {
            return fail("a dose fading every 0 s");
        }
        return Modifier{cm::Fades{*ticks}};
    }
    Checked<Modifier> operator()(const modifier::Pulse& m) {
        const Checked<Ticks> interval = seconds_to_ticks(m.interval);
        if (!interval) {
            return fail(interval.error());
        }
        if (*interval == 0) {
            return fail("a pulse needs a positive interval");
        }
        // Resolved before the amount is judged, because whether there is an aura decides if an
        // amount of 0 is allowed.
        std::optional<AuraId> aura;
        if (m.aura) {
            const Checked<AuraId> found = resolve_aura_name(pack_, class_id_, *m.aura);
            if (!found) {
                return fail(found.error());
            }
            aura = *found;
        }
        // With an aura the amount may be 0, as the pulse still does something; without one it must
        // be above 0. So 0 with an aura passes, 0 alone fails, and a negative or infinite amount
        // fails in both cases.
        const bool deals = aura ? std::isfinite(m.amount) && m.amount >= 0.0f
                                : std::isfinite(m.amount) && m.amount > 0.0f;
        if (!deals) {
            return fail("a pulse deals damage, puts an aura on, or both");
        }
        // A weapon pulse needs damage of its own, so the amount of 0 that an aura makes legal
        // above is refused here. The school may be left out or be Physical; another school is an
        // error rather than being overridden.
        if (m.weapon &&
            (m.amount == 0.0f || (m.amount > 0.0f && m.school && *m.school != School::Physical))) {
            return fail("a weapon pulse deals Physical damage");
        }
        if (Checked<float> radius = check_positive(m.radius); !radius) {
            return fail(std::move(radius.error()));
        }
        // Fills in the school that a weapon pulse may leave out: a weapon pulse with an amount of
        // 0.5 and no school is stored as Physical. For other pulses an absent school stays absent.
        const std::optional<School> school = m.weapon ? std::optional(School::Physical) : m.school;
        return Modifier{cm::Pulse{*interval, m.radius, m.amount, aura, school, m.weapon}};
    }
    Checked<Modifier> operator()(const modifier::Thorns& m) {
        std::optional<AuraId> aura;
        if (m.aura) {
            const Checked<AuraId> found = resolve_aura_name(pack_, class_id_, *m.aura);
            if (!found) {
                return fail(found.error());
            }
            aura = *found;
        }
        // The same rule as for a pulse: an amount of 0 is legal just when an aura is put on, and a
        // negative or infinite amount never is.
        const bool deals = aura ? std::isfinite(m.amount) && m.amount >= 0.0f
                                : std::isfinite(m.amount) && m.amount > 0.0f;
        if (!deals) {
            return fail("thorns deal damage, put an aura on, or both");
        }
        return Modifier{cm::Thorns{m.amount, aura}};
    }
    Checked<Modifier> operator()(const modifier::Orbs& m) {
        // Not const, unlike most results here, so that the effect can be moved into the modifier
        // and the error into the message.
        Checked<cm::OrbEffect> effect = orb_effect(m.effect);
        if (!effect) {
            return fail(std::move(effect.error()));
        }
        // A lockout of 0 is accepted, since `check_orb_lockout` fails only when the seconds can't
        // be converted.
        const Checked<Ticks> lockout = check_orb_lockout(m.lockout);
        if (!lockout) {
            return fail(lockout.error());
        }
        return Modifier{cm::Orbs{m.on, std::move(*effect), *lockout}};
    }

private:
    // These helpers test one number and wrap the definition unchanged. The number is passed apart
    // from the definition because its field differs between kinds: `value`, `amount`, `radius` or
    // `factor`.
    template <typename T>
    static Checked<Modifier> positive(const T& m, float value) {
        if (Checked<float> valid = check_positive(value); !valid) {
            return fail(std::move(valid.error()));
        }
        return Modifier{m};
    }
    // Differs from `positive` in the check it calls, and so in letting 0 pass.
    template <typename T>
    static Checked<Modifier> non_negative(const T& m, float value) {
        if (Checked<float> valid = check_non_negative(value); !valid) {
            return fail(std::move(valid.error()));
        }
        return Modifier{m};
    }
    // Shares its rule with other callers through `check_chance_change`, which isn't local to this
    // class.
    template <typename T>
    static Checked<Modifier> chance(const T& m, float value) {
        if (Checked<float> valid = check_chance_change(value); !valid) {
            return fail(std::move(valid.error()));
        }
        return Modifier{m};
    }
    // Needs a format with one `{}` for the refused number. NaN is refused too, because both
    // comparisons in `is_share` are false for it.
    template <typename T>
    static Checked<Modifier> share(const T& m, float value, std::string_view format) {
        if (!is_share(value)) {
            return fail_range(format, value);
        }
        return Modifier{m};
    }
    // Like `share`, but 1 is refused as well: use it where the whole amount must not be taken.
    template <typename T>
    static Checked<Modifier> in_open(const T& m, float value, std::string_view format) {
        if (!is_open_unit(value)) {
            return fail_range(format, value);
        }
        return Modifier{m};
    }

    // Deduces the kind from the argument and gives back the same kind with an id in place of the
    // name. It fits only kinds that are a bare name; those with further fields have overloads of
    // their own.
    template <ModifierKind K>
    Checked<Modifier> with_spell(const modifier::Value<K, std::string>& m) {
        const Checked<SpellId> spell = resolve_spell_name(pack_, class_id_, m.value);
        if (!spell) {
            return fail(spell.error());
        }
        return Modifier{modifier::Value<K, SpellId>{*spell}};
    }
    // Tests only that the aura is known. A kind that also asks something of the aura's entry, as
    // `Spread` does, needs its own overload.
    template <ModifierKind K>
    Checked<Modifier> with_aura(const modifier::Value<K, std::string>& m) {
        const Checked<AuraId> aura = resolve_aura_name(pack_, class_id_, m.value);
        if (!aura) {
            return fail(aura.error());
        }
        return Modifier{modifier::Value<K, AuraId>{*aura}};
    }

    /// A shield aura: known, and holding an `Absorb` when it is stored already.
    Checked<AuraId> absorb_aura(const std::string& name) {
        const Checked<AuraId> aura = resolve_aura_name(pack_, class_id_, name);
        if (!aura) {
            return aura;
        }
        const AuraEntry* stored = find_aura(pack_, *aura);
        // The name is known but its entry isn't in the table yet, so there are no modifiers to
        // look through and the id is accepted as it is.
        if (stored == nullptr) {
            return aura;
        }
        // One `Absorb` is enough, whatever else the aura holds; an aura with no modifiers falls
        // through to the message.
        for (const Modifier& modifier : stored->modifiers) {
            if (std::holds_alternative<cm::Absorb>(modifier)) {
                return aura;
            }
        }
        return fail(fmt::format("{} must be an absorb aura", stored->id));
    }

    // Gives `Orbs` its checked effect. A strike changes type, because its aura's name becomes an
    // id; a heal or mana effect names nothing and is kept as read once its amount is positive.
    Checked<cm::OrbEffect> orb_effect(const OrbEffectDef& effect) {
        if (const auto* strike = std::get_if<orb_effect::Strike>(&effect)) {
            std::optional<AuraId> aura;
            if (strike->aura) {
                const Checked<AuraId> found = resolve_aura_name(pack_, class_id_, *strike->aura);
                if (!found) {
                    return fail(found.error());
                }
                aura = *found;
            }
            // As for pulses and thorns, a strike of 0 is legal when it puts an aura on and refused
            // when it doesn't.
            const bool deals = aura ? std::isfinite(strike->amount) && strike->amount >= 0.0f
                                    : std::isfinite(strike->amount) && strike->amount > 0.0f;
            if (!deals) {
                return fail("an orb's strike deals damage, puts an aura on, or both");
            }
            return cm::OrbEffect{cm::OrbStrike{strike->amount, aura}};
        }
        if (const auto* heal = std::get_if<orb_effect::Heal>(&effect)) {
            if (Checked<float> amount = check_positive(heal->amount); !amount) {
                return fail(std::move(amount.error()));
            }
            return cm::OrbEffect{*heal};
        }
        // Takes whatever is neither a strike nor a heal to be mana. If `OrbEffectDef` gained
        // another alternative, `std::get` would throw here, so a new one needs its own branch
        // above.
        const auto& mana = std::get<orb_effect::Mana>(effect);
        if (Checked<float> amount = check_positive(mana.amount); !amount) {
            return fail(std::move(amount.error()));
        }
        return cm::OrbEffect{mana};
    }

    // Gives 1 for 0 and leaves other counts alone: 0 becomes 1, 3 stays 3.
    static std::uint8_t at_least_one(std::uint8_t doses) {
        return doses == 0 ? std::uint8_t{1} : doses;
    }

    const Pack& pack_;
    std::string_view class_id_;
};

}  // namespace

// Names are looked up in the pack as it stands, so the spells and auras that the modifier mentions
// must have their ids before this is called. `class_id` is the class that local names are joined
// with.
Checked<Modifier> check_modifier(const Pack& pack, std::string_view class_id,
                                 const ModifierDef& modifier) {
    ModifierCheck check(pack, class_id);
    return std::visit(check, modifier);
}

// Modifiers of different kinds are unequal whatever their numbers, because the variant compares
// which alternative it holds first.
bool modifier_eq(const Modifier& a, const Modifier& b) noexcept {
    // NOTE: every field compares with `==`: floats as numbers (0 equals -0, NaN equals
    // nothing), optional ids by presence and then value, orb effects by `orb_effect_eq`'s rule.
    return a == b;
}

bool orb_effect_eq(const cm::OrbEffect& a, const cm::OrbEffect& b) noexcept { return a == b; }

// The kinds listed here are the ones whose interval `check_modifier` refuses when it comes to 0
// ticks, so a modifier that passed the check never gives 0. A new repeating kind has to be added
// here, or it counts as one that doesn't repeat.
std::optional<Ticks> repeat_interval(const Modifier& modifier) noexcept {
    if (const auto* m = std::get_if<cm::Periodic>(&modifier)) return m->interval;
    if (const auto* m = std::get_if<cm::Pulse>(&modifier)) return m->interval;
    if (const auto* m = std::get_if<cm::ManaBurn>(&modifier)) return m->interval;
    if (const auto* m = std::get_if<cm::Energize>(&modifier)) return m->interval;
    if (const auto* m = std::get_if<cm::Mending>(&modifier)) return m->interval;
    if (const auto* m = std::get_if<cm::Rally>(&modifier)) return m->interval;
    if (const auto* m = std::get_if<cm::OrbsReturn>(&modifier)) return m->value;
    if (const auto* m = std::get_if<cm::Fades>(&modifier)) return m->value;
    return std::nullopt;
}

// Gives the value back unchanged when it passes, and takes a change in either direction: 0.25, -1
// and 1 pass, while 0 and 1.5 fail.
Checked<float> check_chance_change(float value) {
    // The range test is negated as a whole so that NaN, for which each comparison is false, is
    // refused as well.
    if (value == 0.0f || !(value >= -1.0f && value <= 1.0f)) {
        return std::unexpected(fmt::format("a chance change {} must be non-zero and within [-1, 1]",
                                           fmt_number(value)));
    }
    return value;
}

// Adds only the prefix to the conversion's message. There is no test for 0 ticks, so orbs without
// a lockout are legal.
Checked<Ticks> check_orb_lockout(float seconds) {
    const Checked<Ticks> ticks = seconds_to_ticks(seconds);
    if (!ticks) {
        return std::unexpected(prefixed("an orb's lockout", ticks.error()));
    }
    return ticks;
}

}  // namespace vornhall::content
