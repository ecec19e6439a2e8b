// The phrase of each of the 136 modifier kinds, one overload per kind in the kinds' order.
// How several modifiers of one aura fold together is in modifiers.cpp.

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "content/describe/modifiers.hpp"
#include "content/describe/phrasing.hpp"
#include "content/pack/pack.hpp"

namespace vornhall::content::describe {

namespace {

namespace cm = checked_modifier;

/// Who carries the aura, and the words that follow from it.
struct Subject {
    // A view, so the text behind it has to outlive this object. The two visitors below hold a
    // `Subject` for the length of one `std::visit` call, within the life of the caller's argument.
    std::string_view name;

    // Compares with exactly "you". Any other word, "them" and "it" alike, counts as third person
    // and gets "they" and "their".
    [[nodiscard]] bool is_second_person() const noexcept { return name == "you"; }
    [[nodiscard]] std::string_view pronoun() const noexcept {
        return is_second_person() ? "you" : "they";
    }
    [[nodiscard]] std::string_view possessive() const noexcept {
        return is_second_person() ? "your" : "their";
    }
    [[nodiscard]] std::string_view verb_ending() const noexcept {
        return is_second_person() ? "" : "s";
    }
};

/// `less` with the percentage of 1 − `factor` for a factor below 1, else `more` with that of
/// `factor` − 1.
std::string by_factor(float factor, fmt::format_string<std::string> less,
                      fmt::format_string<std::string> more) {
    // A factor of 0.7 takes `less` with 30%, and 1.25 takes `more` with 25%. Exactly 1 falls to
    // `more` and reads as 0% more. Each branch subtracts the smaller number from the larger, so
    // the percentage has no minus sign that would contradict the word beside it.
    if (factor < 1.0f) {
        return fmt::format(less, format_percent(1.0f - factor));
    }
    return fmt::format(more, format_percent(factor - 1.0f));
}

/// `by_factor` for the phrases that also name a school.
std::string by_factor(float factor, School school,
                      fmt::format_string<std::string, std::string_view> less,
                      fmt::format_string<std::string, std::string_view> more) {
    // The percentage fills the first placeholder and the school the second, as in "dealing {} less
    // {} damage". Both arguments are text, so a phrase with the two in the other order would still
    // compile and read wrong.
    if (factor < 1.0f) {
        return fmt::format(less, format_percent(1.0f - factor), school_name(school));
    }
    return fmt::format(more, format_percent(factor - 1.0f), school_name(school));
}

/// The amount of the first `Absorb` of an aura; 0 when it has none.
std::uint32_t shield_amount(const AuraEntry& aura) noexcept {
    // Stops at the first `Absorb` and doesn't add up later ones. `Overflow` and `ShieldOnHeal` use
    // this to tell the cap of the shield they put on, which stands in that other aura and not in
    // the modifier itself.
    for (const Modifier& modifier : aura.modifiers) {
        if (const auto* absorb = std::get_if<cm::Absorb>(&modifier)) {
            return absorb->value;
        }
    }
    return 0;
}

/// The phrase of one modifier on its carrier.
class PhraseOf {
public:
    // The modifier given here has to be the one that is then visited: the overloads read the
    // alternative they are called with, while `extra` and `next_casts` go back to the whole
    // variant. There is no catch-all overload, so a new modifier kind doesn't compile until it has
    // a phrase here.
    PhraseOf(const Pack& pack, const AuraEntry& carrier, const Modifier& modifier,
             std::string_view subject, int depth)
        : pack_(pack), carrier_(carrier), modifier_(modifier), subject_{subject}, depth_(depth) {}

    std::string operator()(const cm::Control& m) const {
        const bool turned = m.value == Control::Incapacitate || m.value == Control::Disorient;
        // Both turning controls become "polymorphed" when the carrier has a model. Without a model
        // they keep their ordinary participle, as does any other control even when a model is set.
        if (turned && carrier_.model) {
            return "polymorphed";
        }
        return std::string(control_participle(m.value));
    }
    std::string operator()(const cm::Frozen&) const { return "frozen"; }
    // Shares and strengths are stored as fractions: a value of 0.5 is told as "slowed by 50%".
    std::string operator()(const cm::Slow& m) const {
        return fmt::format("slowed by {}", format_percent(m.value));
    }
    // The percentage is the strength at the start, because the phrase goes on to say that it eases
    // away.
    std::string operator()(const cm::FadingSlow& m) const {
        return fmt::format("slowed by {}, easing to nothing as it runs out",
                           format_percent(m.value));
    }
    // `share` is a fraction and `most` a plain amount: 0.3 and 500 read "absorbing 30% of all
    // magic damage, up to 500".
    std::string operator()(const cm::MagicAbsorb& m) const {
        return fmt::format("absorbing {} of all magic damage, up to {}", format_percent(m.share),
                           m.most);
    }
    std::string operator()(const cm::WardMagic&) const { return "kept from harmful magic effects"; }
    std::string operator()(const cm::HealAbsorb& m) const {
        return fmt::format("absorbing the next {} healing for each application", m.value);
    }
    std::string operator()(const cm::Reaper& m) const {
        return fmt::format("marked: if below {} health as it ends, {} take {} damage",
                           format_percent(m.below), subject_.name, format_whole(m.amount));
    }
    std::string operator()(const cm::Drain& m) const {
        return fmt::format("draining {} of the first resource a second, until none is left",
                           format_whole(m.value));
    }
    std::string operator()(const cm::Purgatory&) const {
        return "kept from death once: a killing blow leaves 1 health and a debt of healing";
    }
    std::string operator()(const cm::Reprieve&) const {
        return "unable to die until this ends, and slain if the healing isn't paid off";
    }
    std::string operator()(const cm::Mirrored&) const {
        return "turning its next spell at the one who put this on back on itself";
    }
    std::string operator()(const cm::Feeds& m) const {
        return fmt::format("healing its master for {} of the damage it deals",
                           format_percent(m.value));
    }
    std::string operator()(const cm::Intercept& m) const {
        return fmt::format(
            "sending {} of the damage dealt to the allies of the one who put this on to them "
            "instead, who take {} of it",
            format_percent(m.share), format_percent(m.kept));
    }
    // Two spells take part: healing by `from` fills the store and `spent_by` deals it out. Only
    // `share` is a fraction; `most` is an amount and is printed as it stands.
    std::string operator()(const cm::HealingBank& m) const {
        return fmt::format("storing {} of {}'s healing, up to {}, for the next {} to deal",
                           format_percent(m.share), spell(m.from), m.most, spell(m.spent_by));
    }
    // The modifier holds the radius and an aura id, but no cap. The cap is looked up in that
    // aura's `Absorb`, so a change to the shield aura changes this phrase too.
    std::string operator()(const cm::Overflow& m) const {
        return fmt::format(
            "turning healing past full health into a shield on the nearest ally within {} m, up "
            "to {}",
            format_whole(m.radius), shield_amount(pack_aura(pack_, m.aura)));
    }
    std::string operator()(const cm::ImmuneAll&) const {
        return "immune to all damage and harmful effects";
    }
    // Takes `control_verb`, as `Ward` does, because the word here names a sort of effect.
    // `Control` and `CritVs` describe someone's state and take `control_participle`.
    std::string operator()(const cm::ImmuneControl& m) const {
        return fmt::format("immune to {} effects", control_verb(m.value));
    }
    std::string operator()(const cm::Absorb& m) const {
        return fmt::format("shielded from the next {} damage", m.value);
    }
    // The value is a factor on the damage: 0.8 reads "taking 20% less damage" and 1.2 "taking 20%
    // more damage".
    std::string operator()(const cm::DamageTaken& m) const {
        return by_factor(m.value, "taking {} less damage", "taking {} more damage");
    }
    // There is only a "less" wording, so the factor has to be at most 1: 0.6 gives 40%. A larger
    // one would turn the percentage negative.
    std::string operator()(const cm::AreaDamageTaken& m) const {
        return fmt::format("taking {} less damage from area effects",
                           format_percent(1.0f - m.value));
    }
    // The factor applies to healing received, hence "healed". `HealingDone` is the counterpart for
    // healing given and says "healing".
    std::string operator()(const cm::HealingTaken& m) const {
        return by_factor(m.value, "healed {} less", "healed {} more");
    }
    std::string operator()(const cm::Periodic& m) const {
        return describe_periodic(carrier_, m.interval, m.amount);
    }
    std::string operator()(const cm::ReflectSpell&) const {
        return fmt::format("reflecting the next harmful spell cast at {}", subject_.name);
    }
    // The signed format puts the direction into the number, so one wording can serve a bonus and a
    // penalty; `Dodge` and the two crit kinds against certain targets rely on the same.
    std::string operator()(const cm::Crit& m) const {
        return fmt::format("at {} crit chance", format_signed_percent(m.value));
    }
    std::string operator()(const cm::Dodge& m) const {
        return fmt::format("at {} dodge chance", format_signed_percent(m.value));
    }
    // A flat amount of health. The kind that multiplies health is `MaxHealth`, which goes through
    // `by_factor`.
    std::string operator()(const cm::Health& m) const {
        return fmt::format("with {} more maximum health", m.value);
    }
    std::string operator()(const cm::SwingDamage& m) const {
        return fmt::format("dealing {} more damage with auto-attacks", m.value);
    }
    std::string operator()(const cm::DamageDealt& m) const {
        return by_factor(m.value, "dealing {} less damage", "dealing {} more damage");
    }
    std::string operator()(const cm::CritVs& m) const {
        return fmt::format("at {} crit chance against {} targets", format_signed_percent(m.value),
                           control_participle(m.control));
    }
    std::string operator()(const cm::CritVsFrozen& m) const {
        return fmt::format("at {} crit chance against frozen targets",
                           format_signed_percent(m.value));
    }
    std::string operator()(const cm::Pulse& m) const { return describe_pulse(pack_, m, depth_); }
    std::string operator()(const cm::Speed& m) const {
        return fmt::format("running {} faster", format_percent(m.value));
    }
    std::string operator()(const cm::ImmuneSlow&) const { return "immune to slow effects"; }
    std::string operator()(const cm::Leech& m) const {
        return fmt::format("healed for {} of the damage dealt", format_percent(m.value));
    }
    std::string operator()(const cm::CritLeech& m) const {
        return fmt::format("healed for {} of the damage dealt by critical strikes",
                           format_percent(m.value));
    }
    std::string operator()(const cm::Uninterruptible&) const { return "immune to interrupts"; }
    std::string operator()(const cm::Occupied&) const {
        return "unable to attack or use other abilities";
    }
    std::string operator()(const cm::Quicken& m) const {
        return fmt::format("able to cast the next {} instantly", spell(m.value));
    }
    std::string operator()(const cm::MoveCast& m) const {
        return fmt::format("able to cast {} while moving", spell(m.value));
    }
    std::string operator()(const cm::MoveCastOnce& m) const {
        return fmt::format("able to cast the next {} while moving", spell(m.value));
    }
    std::string operator()(const cm::SparesFragile&) const {
        return "passing over enemies in stealth or held by a control that damage would break";
    }
    std::string operator()(const cm::MoveCastAt& m) const {
        return fmt::format("able to cast {} while moving at a target with its {} on it",
                           spell(m.spell), aura(m.aura));
    }
    std::string operator()(const cm::Mending& m) const {
        return fmt::format(
            "healing {} for {} of its health every {}, or the most injured ally within {} m at "
            "full health",
            subject_.name, format_percent(m.share), format_ticks(m.interval),
            format_whole(m.radius));
    }
    std::string operator()(const cm::Ward& m) const {
        return fmt::format("warded against the next {} effect", control_verb(m.value));
    }
    std::string operator()(const cm::ShieldOnHeal& m) const {
        return fmt::format(
            "shielding those {} heal{} for {} of the heal, overhealing included, up to {}",
            subject_.name, subject_.verb_ending(), format_percent(m.share),
            shield_amount(pack_aura(pack_, m.aura)));
    }
    std::string operator()(const cm::Atonement& m) const {
        return fmt::format("healing the most injured ally within {} m for {} of {} damage dealt",
                           format_whole(m.radius), format_percent(m.share), school_name(m.school));
    }
    std::string operator()(const cm::SchoolDamageDealt& m) const {
        return by_factor(m.value, m.school, "dealing {} less {} damage",
                         "dealing {} more {} damage");
    }
    std::string operator()(const cm::SchoolDamageTaken& m) const {
        return by_factor(m.value, m.school, "taking {} less {} damage", "taking {} more {} damage");
    }
    std::string operator()(const cm::LockSchool& m) const {
        return fmt::format("unable to cast {} spells", school_name(m.value));
    }
    // What befalls the dispeller is held in the aura `value`: `nested` gives its phrases and
    // `duration` its length, both read from the pack. `Poison` and `Wounding` are put together the
    // same way, so editing the aura they name changes their text as well.
    std::string operator()(const cm::DispelBackfire& m) const {
        return fmt::format("{} whoever dispels it, for {}", nested(m.value), duration(m.value));
    }
    std::string operator()(const cm::Poison& m) const {
        return fmt::format("poisoning with each weapon hit: the target is {} for {}",
                           nested(m.value), duration(m.value));
    }
    std::string operator()(const cm::Wounding& m) const {
        return fmt::format("wounding with each blow: the target is {} for {}", nested(m.value),
                           duration(m.value));
    }
    std::string operator()(const cm::Stealth&) const {
        return fmt::format("stealthed: enemies can't see or target {}", subject_.name);
    }
    std::string operator()(const cm::ActsStealthed&) const {
        return "able to use openers as if stealthed";
    }
    std::string operator()(const cm::ImmuneMagic&) const {
        return "immune to magic damage and magic effects";
    }
    std::string operator()(const cm::FeignDeath&) const {
        return "feigning death: enemies lose you, and moving or acting gets you up";
    }
    std::string operator()(const cm::Pacify&) const {
        return "unable to attack or cast at enemies";
    }
    std::string operator()(const cm::Scale& m) const {
        // Split by hand rather than through `by_factor`, since the verb changes along with the
        // last word: 1.3 reads "grown 30% larger" and 0.7 "shrunk 30% smaller". Exactly 1 counts
        // as grown, by 0%.
        if (m.value >= 1.0f) {
            return fmt::format("grown {} larger", format_percent(m.value - 1.0f));
        }
        return fmt::format("shrunk {} smaller", format_percent(1.0f - m.value));
    }
    // Uses the pronoun and not the subject's name, because the word is the subject of "take". The
    // name may be an object form such as "them", which wouldn't fit there.
    std::string operator()(const cm::Redirect& m) const {
        return fmt::format("sharing {} of the damage {} take with a pet", format_percent(m.value),
                           subject_.pronoun());
    }
    std::string operator()(const cm::NoCritsTaken&) const { return "safe from critical strikes"; }
    std::string operator()(const cm::Explode& m) const {
        const std::string_view dispelled = m.dispelled ? " or when dispelled" : "";
        // Without splash both the second amount and the radius are left out, as the radius only
        // says how far the splash reaches. With amount 100, splash 40 and radius 10 the phrase
        // names 100 damage first, then 40 to other enemies within 10 m.
        if (m.splash > 0.0f) {
            return fmt::format(
                "set to explode when it ends{}, for {} {} damage, and {} to other enemies within "
                "{} m",
                dispelled, format_whole(m.amount), school_name(m.school), format_whole(m.splash),
                format_whole(m.radius));
        }
        return fmt::format("set to explode when it ends{}, for {} {} damage", dispelled,
                           format_whole(m.amount), school_name(m.school));
    }
    // `m` supplies only the spell. The rest of the wording comes from the whole modifier through
    // its next-cast key, and `SureCrit` and `Hurry` take the same way.
    std::string operator()(const cm::Empower& m) const { return next_casts(m.spell); }
    std::string operator()(const cm::FreeCast& m) const {
        return fmt::format("able to cast the next {} for free", spell(m.value));
    }
    std::string operator()(const cm::SureCrit& m) const { return next_casts(m.value); }
    std::string operator()(const cm::ReflectSpells&) const {
        return fmt::format("reflecting harmful spells cast at {}", subject_.name);
    }
    // The rate is a multiplier and is printed unchanged, not as a percentage: a rate of 3 reads "3
    // times as fast".
    std::string operator()(const cm::Recharge& m) const {
        return fmt::format("recharging {} {} times as fast", spell(m.spell), m.rate);
    }
    std::string operator()(const cm::AttackSpeed& m) const {
        return fmt::format("attacking {} faster", format_percent(m.value));
    }
    // Gives the value of one dose and then the total at the carrier's limit: 0.04 with 5 doses
    // reads "attacking 4% faster for each dose, 20% at 5". `SpeedPerDose` has the same form.
    std::string operator()(const cm::AttackSpeedPerDose& m) const {
        return fmt::format("attacking {} faster for each dose, {} at {}", format_percent(m.value),
                           at_full_doses(m.value), carrier_.max_stacks);
    }
    std::string operator()(const cm::ManaBurn& m) const {
        return fmt::format("losing {} mana every {}", format_whole(m.amount),
                           format_ticks(m.interval));
    }
    std::string operator()(const cm::Energize& m) const {
        // A modifier may name its resource. If it doesn't, the resource is found from the
        // carrier's id, so an aura gets the word that fits the class it belongs to.
        const std::string_view resource =
            m.resource ? resource_name(*m.resource) : class_resource_name(pack_, carrier_.id);
        return fmt::format("gaining {} {} every {}", format_whole(m.amount), resource,
                           format_ticks(m.interval));
    }
    std::string operator()(const cm::Cleave& m) const {
        return fmt::format("hitting other enemies within {} m of the target for {} of each attack",
                           format_whole(m.radius), format_percent(m.share));
    }
    // Speaks of all damage dealt, where `Cleave` speaks of each attack. The clause about those
    // passed over brings its own comma, so without `spares` the phrase ends cleanly after "dealt".
    std::string operator()(const cm::Sweep& m) const {
        return fmt::format(
            "hitting other enemies within {} m of each target for {} of all damage dealt{}",
            format_whole(m.radius), format_percent(m.share),
            m.spares ? ", passing over those under a control damage would break" : "");
    }
    std::string operator()(const cm::Bond& m) const {
        return fmt::format("healing {} partner for {} of the damage dealt", subject_.possessive(),
                           format_percent(m.value));
    }
    std::string operator()(const cm::ImmunePhysical&) const {
        return "immune to physical damage and physical effects, but unable to make physical "
               "attacks";
    }
    std::string operator()(const cm::HealingDone& m) const {
        return by_factor(m.value, "healing {} less", "healing {} more");
    }
    std::string operator()(const cm::Unbound& m) const {
        // Reads the conditions of the spell that is freed, not those of the carrier aura, so the
        // phrase depends on how that spell is defined in the pack.
        const std::vector<Condition>& conditions = pack_spell(pack_, m.value).conditions;
        // Looks for a condition other than the health limit. A spell with only `TargetHealthBelow`
        // gives false and is told as castable "at any health", and so is one with no conditions.
        // As soon as another kind stands beside the limit, the broader wording is used.
        const bool gated = std::any_of(
            conditions.begin(), conditions.end(),
            [](const Condition& c) { return c.kind != ConditionKind::TargetHealthBelow; });
        if (gated) {
            return fmt::format("able to cast {} whatever its conditions", spell(m.value));
        }
        return fmt::format("able to cast {} on a target at any health", spell(m.value));
    }
    std::string operator()(const cm::Beacon& m) const {
        return fmt::format("healed for {} of the caster's heals on others",
                           format_percent(m.value));
    }
    std::string operator()(const cm::Sacrifice& m) const {
        return fmt::format("passing {} of the damage {} take to the caster",
                           format_percent(m.value), subject_.pronoun());
    }
    std::string operator()(const cm::Retaliate& m) const {
        return fmt::format(
            "hurting enemies whose weapon blows land on {} for {} of each, as Holy damage",
            subject_.name, format_percent(m.value));
    }
    std::string operator()(const cm::HealsAttackers& m) const {
        return fmt::format("healing whoever strikes {} for {} a blow", subject_.name,
                           format_whole(m.value));
    }
    std::string operator()(const cm::Haste& m) const { return describe_haste(m.value); }
    // Haste is a rate and the phrase tells a time, so the value is turned over first: 0.25 means 1
    // / 1.25 = 0.8 of the cooldown, told as 20% shorter and not 25%. A value of 1 halves the
    // cooldown and reads 50%.
    std::string operator()(const cm::GlobalHaste& m) const {
        return fmt::format("with a global cooldown {} shorter",
                           format_percent(1.0f - 1.0f / (m.value + 1.0f)));
    }
    // An absolute length in ticks that replaces the cooldown in the text, unlike the relative
    // `GlobalHaste`.
    std::string operator()(const cm::GlobalCooldown& m) const {
        return fmt::format("with a global cooldown of {}", format_ticks(m.value));
    }
    std::string operator()(const cm::Siphon& m) const {
        return fmt::format("healing its caster for {} of the damage", format_percent(m.value));
    }
    // The visit needs an overload for this kind, but its text lives in `ExtraPhraseOf`, where it
    // can be had without a carrier. The same goes for the other overloads that return `extra()`,
    // so their wording is changed there and not here.
    std::string operator()(const cm::Grows&) const { return extra(); }
    std::string operator()(const cm::Steady&) const { return extra(); }
    std::string operator()(const cm::DotLeech&) const { return extra(); }
    std::string operator()(const cm::DotsTaken&) const { return extra(); }
    std::string operator()(const cm::BleedsTaken&) const { return extra(); }
    // A factor meant to be 1 or more: 1.15 reads "taking 15% more damage". There is no "less"
    // wording for a factor below 1.
    std::string operator()(const cm::HitsTaken& m) const {
        return fmt::format("taking {} more damage from the caster's abilities",
                           format_percent(m.value - 1.0f));
    }
    // Tells only the value of one dose. The per-dose kinds that also tell the total at full doses
    // need the carrier's `max_stacks` and so can't be handed to `extra`.
    std::string operator()(const cm::DamagePerDose&) const { return extra(); }
    std::string operator()(const cm::SchoolDamagePerDose&) const { return extra(); }
    std::string operator()(const cm::Focused&) const { return extra(); }
    std::string operator()(const cm::Then&) const { return extra(); }
    // A factor on maximum health: 1.1 reads "with 10% more maximum health" and 0.9 "with 10% less
    // maximum health".
    std::string operator()(const cm::MaxHealth& m) const {
        return by_factor(m.value, "with {} less maximum health", "with {} more maximum health");
    }
    std::string operator()(const cm::Revealed&) const {
        return "unable to stealth or turn invisible";
    }
    std::string operator()(const cm::Unhealable&) const { return "beyond any healing"; }
    // The format has no space between the amount and the suffix, so `dose_suffix` has to bring its
    // own. `CostPerDose` depends on the same.
    std::string operator()(const cm::Bloom& m) const {
        return fmt::format("blooming for {}{} when it ends or is dispelled", format_whole(m.value),
                           dose_suffix(carrier_));
    }
    std::string operator()(const cm::Spread& m) const {
        return fmt::format("able to keep {} on any number of allies", aura(m.value));
    }
    std::string operator()(const cm::HealPerHot& m) const {
        return fmt::format("healing {} more with {} for each of your heals over time on the target",
                           format_percent(m.share), spell(m.spell));
    }
    std::string operator()(const cm::Thorns& m) const {
        std::vector<std::string> answers;
        // Each part is optional. An amount of 0 adds no damage part, so a `Thorns` with only an
        // aura reads "by putting ... on them"; with both set, the parts are joined with "and", the
        // damage first.
        if (m.amount > 0.0f) {
            answers.push_back(fmt::format("dealing {} Nature damage", format_whole(m.amount)));
        }
        if (m.aura) {
            answers.push_back(fmt::format("putting {} on them", aura(*m.aura)));
        }
        return fmt::format("answering each weapon blow that lands on {} by {}", subject_.name,
                           join_with_and(answers));
    }
    std::string operator()(const cm::Clearcasting&) const {
        return "able to cast the next spell that deals damage or heals for free";
    }
    // Without the word "next", unlike `Quicken`: the phrase isn't limited to a single cast.
    std::string operator()(const cm::Instant& m) const {
        return fmt::format("casting {} instantly", spell(m.value));
    }
    // A factor on the price: 0.8 reads "paying 20% less for abilities".
    std::string operator()(const cm::CostFactor& m) const {
        return by_factor(m.value, "paying {} less for abilities", "paying {} more for abilities");
    }
    std::string operator()(const cm::DamageTakenPerDose& m) const {
        if (m.value < 0.0f) {
            return fmt::format("taking {} more damage{}", format_percent(m.value),
                               dose_suffix(carrier_));
        }
        return fmt::format("taking {} less damage{}", format_percent(m.value),
                           dose_suffix(carrier_));
    }
    std::string operator()(const cm::Seed& m) const {
        return fmt::format(
            "planting {} with each direct heal: the next blow on its target heals it for {} of "
            "the heal",
            aura(m.aura), format_percent(m.share));
    }
    std::string operator()(const cm::Rally& m) const {
        return fmt::format("keeping {} on {} and allies within {} m", aura(m.aura), subject_.name,
                           format_whole(m.radius));
    }
    // The possessive and the pronoun have to agree: seen from "you" it says "your" effects on
    // whoever "you" hit, seen from "them" it says "their" and "they". The share counts for each
    // effect, so 0.1 with three effects on the target means 10% three times.
    std::string operator()(const cm::DotsEmpower& m) const {
        return fmt::format(
            "dealing {} more damage, over time too, for each of {} damage-over-time effects on "
            "whoever {} hit",
            format_percent(m.value), subject_.possessive(), subject_.pronoun());
    }
    std::string operator()(const cm::SchoolLeech& m) const {
        return fmt::format("healed for {} of the {} damage dealt, over time too",
                           format_percent(m.value), school_name(m.school));
    }
    std::string operator()(const cm::Reversed&) const {
        return "dealing healing instead of damage, and damage instead of healing";
    }
    std::string operator()(const cm::Grounding& m) const {
        return fmt::format("drawing the next harmful spell cast at an ally within {} m",
                           format_whole(m.value));
    }
    std::string operator()(const cm::Orbs& m) const {
        // The carrier's `max_stacks` is the number of charges. With 3 of them, `OrbsOn::Damage`, a
        // heal of 50, the subject "you" and no lockout, this reads "holding 3 charges: damage you
        // take uses one up, healing you for 50". A lockout of 0 means there is no pause between
        // charges, and its clause is dropped.
        return fmt::format("holding {} charges: {} uses one up, {}{}", carrier_.max_stacks,
                           charge_spender(m.on), charge_effect(m.effect),
                           m.lockout != 0
                               ? fmt::format(", at most once every {}", format_ticks(m.lockout))
                               : std::string());
    }
    std::string operator()(const cm::OrbsReturn& m) const {
        return fmt::format("getting a spent charge back every {}", format_ticks(m.value));
    }
    std::string operator()(const cm::Hurry& m) const { return next_casts(m.spell); }
    std::string operator()(const cm::HurryAll& m) const {
        // The cap is told only below 1, since taking off the whole cast is the natural limit
        // anyway. With a share of 0.2 and `most` 0.6 the phrase says 20% each and 60% at most;
        // with `most` at 1 it speaks of the 20% alone.
        if (m.most < 1.0f) {
            return fmt::format(
                "each taking {} off the next {}'s cast, {} at most, which uses them "
                "all",
                format_percent(m.share), spell(m.spell), format_percent(m.most));
        }
        return fmt::format("each taking {} off the next {}'s cast, which uses them all",
                           format_percent(m.share), spell(m.spell));
    }
    std::string operator()(const cm::Fades&) const { return extra(); }
    std::string operator()(const cm::Unkickable&) const { return extra(); }
    std::string operator()(const cm::Doom&) const { return extra(); }
    std::string operator()(const cm::BurstOnCast&) const { return extra(); }
    std::string operator()(const cm::Returns&) const { return extra(); }
    std::string operator()(const cm::Echo& m) const {
        return fmt::format(
            "healing the most injured other ally within {} m of the target for {} of each {}",
            format_whole(m.radius), format_percent(m.share), spell(m.spell));
    }
    std::string operator()(const cm::Link&) const {
        return "sharing the damage taken evenly with everyone linked";
    }
    // The modifier has no resource of its own, so the name is always that of the carrier's class;
    // `Energize` can override it. `ResourceOnSwing` does the same, but its phrase leaves out
    // weapon strikes.
    std::string operator()(const cm::ResourceOnHit& m) const {
        return fmt::format("gaining {} {} with each swing or weapon strike that lands",
                           format_whole(m.value), class_resource_name(pack_, carrier_.id));
    }
    std::string operator()(const cm::CarriesPoints&) const {
        return "keeping combo points from one target to the next";
    }
    std::string operator()(const cm::SpeedPerDose& m) const {
        return fmt::format("running {} faster for each dose, {} at {}", format_percent(m.value),
                           at_full_doses(m.value), carrier_.max_stacks);
    }
    std::string operator()(const cm::ResourceOnSwing& m) const {
        return fmt::format("gaining {} {} with each swing that lands", format_whole(m.value),
                           class_resource_name(pack_, carrier_.id));
    }
    // The value is the extra share of one dose, not a factor as in `HitsTaken`, so nothing is
    // subtracted: 0.02 with 10 doses reads 2% for each dose and 20% at 10.
    std::string operator()(const cm::HitsTakenPerDose& m) const {
        return fmt::format(
            "taking {} more damage from the caster's attacks and swings for each dose, {} at {}",
            format_percent(m.value), at_full_doses(m.value), carrier_.max_stacks);
    }
    // The number of doses at which the aura turns is the carrier's own limit, so raising
    // `max_stacks` also moves the change further off.
    std::string operator()(const cm::Ripens& m) const {
        return fmt::format("turning into {} at {} doses", aura(m.value), carrier_.max_stacks);
    }
    // Here the carrier's `max_stacks` counts spells: a factor of 1.5 on an aura with 2 stacks
    // reads "taking 50% more from the next 2 ..." spells of the school.
    std::string operator()(const cm::Exposed& m) const {
        return fmt::format("taking {} more from the next {} {} spells of its caster",
                           format_percent(m.factor - 1.0f), carrier_.max_stacks,
                           school_name(m.school));
    }
    std::string operator()(const cm::EmpowerAll& m) const {
        // `keeps` decides whether the doses outlast the cast. When set, the bonus holds for the
        // spell in general; otherwise one cast uses up every dose, and the phrase says so, because
        // the player then has a reason to save them.
        if (m.keeps) {
            return fmt::format("making {} deal {} more damage for each dose", spell(m.spell),
                               format_percent(m.share));
        }
        return fmt::format("making the next {} use up every dose for {} more damage each",
                           spell(m.spell), format_percent(m.share));
    }
    std::string operator()(const cm::Overload& m) const {
        return fmt::format("calling a second bolt behind each {}, for {} of its damage",
                           spell(m.spell), format_percent(m.share));
    }
    std::string operator()(const cm::Cleanses&) const {
        return fmt::format("cleansing {} of the newest harmful magic effect as it lands",
                           subject_.name);
    }
    // The factor has to be at most 1, as there is only a "less" wording: 0.7 gives 30%. The three
    // controls are fixed in the text and aren't read from the modifier.
    std::string operator()(const cm::ControlledDamageTaken& m) const {
        return fmt::format("taking {} less damage while stunned, feared or silenced",
                           format_percent(1.0f - m.value));
    }
    std::string operator()(const cm::HeldByChannel&) const {
        return "held while its caster channels";
    }
    std::string operator()(const cm::CostPerDose& m) const {
        return fmt::format("paying {} more for {}{}", format_percent(m.share), spell(m.spell),
                           dose_suffix(carrier_));
    }

private:
    // Returns a reference into the pack, as `aura` does, so the name is formatted without a copy
    // and stays valid as long as the pack entry does.
    [[nodiscard]] const std::string& spell(SpellId id) const { return pack_spell(pack_, id).name; }
    [[nodiscard]] const std::string& aura(AuraId id) const { return pack_aura(pack_, id).name; }
    // Hands `depth_` on with the id, so that the nested description knows how deep it already is.
    [[nodiscard]] std::string nested(AuraId id) const {
        return describe_nested_aura(pack_, id, depth_);
    }
    // The length of the aura named by the modifier, not that of the carrier.
    [[nodiscard]] std::string duration(AuraId id) const {
        return format_ticks(pack_aura(pack_, id).duration);
    }
    /// The percentage of `per_dose` at the carrier's most doses.
    [[nodiscard]] std::string at_full_doses(float per_dose) const {
        // Doses add up and don't compound: 0.05 for each of 4 doses gives 0.2, told as 20%.
        return format_percent(per_dose * static_cast<float>(carrier_.max_stacks));
    }
    /// The next-cast phrase of this modifier alone.
    [[nodiscard]] std::string next_casts(SpellId id) const {
        // `describe_next_casts` takes a list of names; a modifier told alone fills it with its one
        // spell.
        const std::vector<std::string> names{spell(id)};
        // The key is dereferenced without a check, so an overload may call this only for a kind
        // that `next_cast_key` gives a key.
        return describe_next_casts(carrier_, *next_cast_key(pack_, modifier_), names);
    }
    [[nodiscard]] std::string extra() const {
        // Dereferenced without a check: each kind that calls this must have its own overload in
        // `ExtraPhraseOf`. If that overload were removed, the template there would answer none and
        // this line would read an empty optional.
        return *describe_extra_modifier(pack_, modifier_, subject_.name);
    }
    /// What spends one charge of `Orbs`.
    [[nodiscard]] std::string charge_spender(OrbsOn on) const {
        // Whatever this returns stands before "uses one up", so it has to be a singular phrase.
        // Any value other than `OrbsOn::Damage` is told as a weapon blow, so a further value of
        // the enum would need a branch of its own.
        if (on == OrbsOn::Damage) {
            return subject_.is_second_person() ? "damage you take" : "damage it takes";
        }
        return fmt::format("an enemy's weapon blow on {}", subject_.name);
    }
    /// What one spent charge of `Orbs` does.
    [[nodiscard]] std::string charge_effect(const cm::OrbEffect& effect) const {
        // A strike turns on the attacker, while the other two effects go to the carrier. That is
        // why this branch speaks of "the striker" and "it", and the later ones of the subject.
        if (const auto* strike = std::get_if<cm::OrbStrike>(&effect)) {
            std::vector<std::string> parts;
            // As in `Thorns`, an amount of 0 means no damage part, and the aura part is added on
            // its own condition.
            if (strike->amount > 0.0f) {
                parts.push_back(fmt::format("dealing {} Nature damage to the striker",
                                            format_whole(strike->amount)));
            }
            if (strike->aura) {
                parts.push_back(fmt::format("putting {} on it", aura(*strike->aura)));
            }
            return join_with_and(parts);
        }
        if (const auto* heal = std::get_if<orb_effect::Heal>(&effect)) {
            return fmt::format("healing {} for {}", subject_.name, format_whole(heal->amount));
        }
        // Reached only when the effect is neither a strike nor a heal. `std::get` throws
        // `std::bad_variant_access` for anything but `Mana`, so a new kind of charge effect needs
        // its branch above this line.
        const auto& mana = std::get<orb_effect::Mana>(effect);
        return fmt::format("giving {} {} {}", subject_.name, format_whole(mana.amount),
                           class_resource_name(pack_, carrier_.id));
    }

    const Pack& pack_;
    const AuraEntry& carrier_;
    // The whole variant, kept beside the alternative that an overload receives, because
    // `next_cast_key` and `describe_extra_modifier` take a `Modifier`.
    const Modifier& modifier_;
    Subject subject_;
    // Passed on unchanged to `describe_pulse` and `describe_nested_aura`. Nothing in this class
    // reads it or counts it up.
    int depth_ = 0;
};

/// The phrase of a modifier that reads nothing of its carrier; none for the other kinds.
class ExtraPhraseOf {
public:
    // Takes no carrier, so no phrase here can depend on an aura's doses or duration. A kind whose
    // text needs either belongs in `PhraseOf`.
    ExtraPhraseOf(const Pack& pack, std::string_view subject) : pack_(pack), subject_{subject} {}

    // Catches each kind without an overload below; for the others the exact non-template overload
    // wins. A new kind therefore compiles without being mentioned here and simply has no extra
    // phrase.
    template <typename Other>
    std::optional<std::string> operator()(const Other&) const {
        return std::nullopt;
    }

    // The value is a multiplier of the damage and is printed as it stands: 3 reads "to 3 times as
    // much by its end".
    std::optional<std::string> operator()(const cm::Grows& m) const {
        return fmt::format("the damage growing as it goes, to {} times as much by its end",
                           m.value);
    }
    std::optional<std::string> operator()(const cm::Steady&) const {
        return "not pushed back by damage while casting or channeling";
    }
    std::optional<std::string> operator()(const cm::DotLeech& m) const {
        return fmt::format("healed for {} of the damage {} deal over time", format_percent(m.value),
                           subject_.pronoun());
    }
    // A factor of 1 or more, told as what it adds: 1.2 reads "taking 20% more damage over time".
    // `BleedsTaken` is read the same way.
    std::optional<std::string> operator()(const cm::DotsTaken& m) const {
        return fmt::format("taking {} more damage over time from the caster",
                           format_percent(m.value - 1.0f));
    }
    std::optional<std::string> operator()(const cm::BleedsTaken& m) const {
        return fmt::format("taking {} more damage from the caster's bleeds",
                           format_percent(m.value - 1.0f));
    }
    // Already the share of one dose, so unlike the factors above it is told without subtracting 1:
    // 0.05 reads "dealing 5% more damage a dose".
    std::optional<std::string> operator()(const cm::DamagePerDose& m) const {
        return fmt::format("dealing {} more damage a dose", format_percent(m.value));
    }
    std::optional<std::string> operator()(const cm::SchoolDamagePerDose& m) const {
        return fmt::format("dealing {} more {} damage a dose", format_percent(m.value),
                           school_name(m.school));
    }
    // Not a full phrase but a limit, worded to follow the aura's other phrases; the same holds for
    // `Then`, which opens with the word "then".
    std::optional<std::string> operator()(const cm::Focused&) const {
        return fmt::format("until {} turn on another target", subject_.pronoun());
    }
    std::optional<std::string> operator()(const cm::Then& m) const {
        return fmt::format("then put under {} as it ends", pack_aura(pack_, m.value).name);
    }
    std::optional<std::string> operator()(const cm::Fades& m) const {
        return fmt::format("losing one every {} while no enemy is in sight", format_ticks(m.value));
    }
    std::optional<std::string> operator()(const cm::Unkickable& m) const {
        return fmt::format("casting {} without interruption while holding {} or more",
                           pack_spell(pack_, m.spell).name, m.at_least);
    }
    // The factor is told whole, as the share of the spell's damage that arrives later: 1.2 reads
    // "120% of its damage, later", not "20% more".
    std::optional<std::string> operator()(const cm::Doom& m) const {
        return fmt::format("turning {} of {} or more into {}: {} of its damage, later",
                           pack_spell(pack_, m.spell).name, m.at_least,
                           pack_aura(pack_, m.aura).name, format_percent(m.factor));
    }
    std::optional<std::string> operator()(const cm::BurstOnCast& m) const {
        return fmt::format("taking {} damage each time {} finish a cast (a dose each)",
                           format_whole(m.value), subject_.pronoun());
    }
    std::optional<std::string> operator()(const cm::Returns& m) const {
        return fmt::format(
            "giving the doses left back to the caster as {} when it ends or is dispelled",
            pack_aura(pack_, m.value).name);
    }

private:
    const Pack& pack_;
    Subject subject_;
};

}  // namespace

std::string describe_modifier(const Pack& pack, const AuraEntry& carrier, const Modifier& modifier,
                              std::string_view subject, int depth) {
    // The visitor is a temporary that holds references to the arguments, and it lives until the
    // visit has returned. The phrase comes back as a string of its own, so nothing in it points at
    // the carrier or the modifier.
    return std::visit(PhraseOf{pack, carrier, modifier, subject, depth}, modifier);
}

std::optional<std::string> describe_extra_modifier(const Pack& pack, const Modifier& modifier,
                                                   std::string_view subject) {
    // An empty result means that the kind has no phrase free of its carrier, not that it has
    // nothing to say; `describe_modifier` still has a phrase for it.
    return std::visit(ExtraPhraseOf{pack, subject}, modifier);
}

}  // namespace vornhall::content::describe
