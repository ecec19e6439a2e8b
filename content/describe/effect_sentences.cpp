// The sentence of each effect kind, one overload per kind in the kinds' order. Aura
// applications are in aura_effect.cpp, traps and ground areas in ground.cpp.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "engine/core/unicode.hpp"

#include "content/describe/aura_effect.hpp"
#include "content/describe/effects_internal.hpp"
#include "content/describe/ground.hpp"
#include "content/pack/pack.hpp"

namespace vornhall::content::describe::detail {

namespace {

namespace ce = checked_effect;
using Kind = EffectTargetKind;

/// Whether `other` is one of the spell's own effects that always happen to the same
/// recipients as `effect`.
bool is_like(const Effect& effect, const Effect& other) noexcept {
    // An effect that has a condition is never like itself, so a conditional effect can search the
    // whole list without leaving itself out by hand.
    return !other.when && !other.unless && other.chance >= 1.0f && other.to == effect.to;
}

/// The sentence of one run, by its kind.
class SentenceOf {
public:
    // Keeps references into `words` and copies nothing, so the visitor must not outlive it;
    // `describe_effect_kind` uses it within a single expression. There is no catch-all overload,
    // so a new effect kind fails to compile until it gets a sentence here.
    explicit SentenceOf(const EffectWords& words)
        : w_(words), effect_(*words.run.effect), tp_(words.target.phrase) {}

    std::optional<EffectSentence> operator()(const ce::Damage& e) const {
        const std::string_view school = school_name(w_.spell.school);
        std::string damage =
            fmt::format("{} {} damage{}", format_whole(e.amount), school, suffix());
        // A conditional hit is told as an addition when the spell also has sure damage to the same
        // recipients. With a sure 100 and a conditional 50 in a Fire spell it reads "50 more Fire
        // damage (150 in all)".
        if (effect_.when) {
            float sum = 0.0f;
            for (const Effect& other : w_.spell.effects) {
                // Hits are summed only if they scale the same way, because the one suffix has to
                // hold for the added amount and the total alike.
                if (is_like(effect_, other) && std::holds_alternative<ce::Damage>(other.kind) &&
                    other.per_combo_point == effect_.per_combo_point &&
                    other.per_spent == effect_.per_spent) {
                    sum += std::get<ce::Damage>(other.kind).amount;
                }
            }
            // With no sure damage to add to, the plain wording from above stays, since "more"
            // would refer to nothing.
            if (sum > 0.0f) {
                damage = fmt::format("{} more {} damage{} ({} in all)", format_whole(e.amount),
                                     school, suffix(), format_whole(sum + e.amount));
            }
        }
        // A lone effect on the target leaves the recipient out. Once merged with others the
        // recipients have to be named, even for the target.
        if (effect_.to.kind == Kind::Target && !w_.is_merged) {
            return said(fmt::format("Deals {}.", damage));
        }
        return said(fmt::format("Deals {} to {}.", damage, tp_));
    }
    std::optional<EffectSentence> operator()(const ce::Heal& e) const {
        // The caster has a wording of its own here, as in several kinds below, so that the
        // sentence speaks to "you" directly.
        if (effect_.to.kind == Kind::Caster) {
            return said(fmt::format("Heals you for {}{}.", format_whole(e.amount), suffix()));
        }
        return said(fmt::format("Heals {} for {}{}.", tp_, format_whole(e.amount), suffix()));
    }
    std::optional<EffectSentence> operator()(const ce::ApplyAura& e) const {
        // The one kind that can yield no sentence or a finished one; the others all go through
        // `said`, which always gives an unfinished sentence.
        return describe_aura_effect(w_.pack, w_.auras, w_.spell, e.aura, w_.run, w_.subject,
                                    w_.suffix);
    }
    std::optional<EffectSentence> operator()(const ce::RemoveControls& e) const {
        std::vector<std::string> words;
        // The words keep the order in which the effect lists its controls.
        for (const Control control : e.controls) {
            words.emplace_back(control_verb(control));
        }
        return said(fmt::format("Removes {} effects from {}.", join_with_and(words), tp_));
    }
    std::optional<EffectSentence> operator()(const ce::BreakFree&) const {
        return said(
            fmt::format("Removes all stun, incapacitate, disorient, fear, horror, root, "
                        "silence and slowing effects from {}.",
                        tp_));
    }
    std::optional<EffectSentence> operator()(const ce::RemoveHarmful&) const {
        return said(fmt::format("Removes all harmful effects from {}.", tp_));
    }
    std::optional<EffectSentence> operator()(const ce::Interrupt& e) const {
        // NOTE: an interrupt that locks nothing out (a silence's) would read "for 0 sec".
        if (e.lockout == 0) {
            return said("Interrupts spellcasting.");
        }
        return said(
            fmt::format("Interrupts spellcasting and locks the target out of that school for {}.",
                        format_ticks(e.lockout)));
    }
    std::optional<EffectSentence> operator()(const ce::Dash&) const {
        return said("Charges to the target.");
    }
    std::optional<EffectSentence> operator()(const ce::Blink& e) const {
        return said(fmt::format("Teleports you {} m forward.", format_whole(e.distance)));
    }
    std::optional<EffectSentence> operator()(const ce::Leap& e) const {
        return said(fmt::format("Leaps {} {} m {}.", tp_, format_whole(e.distance),
                                e.back ? "backward" : "forward"));
    }
    std::optional<EffectSentence> operator()(const ce::GainResource& e) const {
        // This names the resource handed in with the words, while `Gain` further down names the
        // one stored in the effect itself.
        return said(fmt::format("Generates {} {}{}.", format_whole(e.amount), to_lower(w_.resource),
                                suffix()));
    }
    std::optional<EffectSentence> operator()(const ce::DrainResource&) const {
        // The possessive is built by adding "'s" to the phrase, which would turn "you" into
        // "you's".
        if (tp_ == "you") {
            return said(fmt::format("Drains all your {}.", to_lower(w_.resource)));
        }
        return said(fmt::format("Drains all of {}'s {}.", tp_, to_lower(w_.resource)));
    }
    std::optional<EffectSentence> operator()(const ce::RemoveAura& e) const {
        return said(fmt::format("Removes {} from {}.", w_.auras(e.aura).name, tp_));
    }
    std::optional<EffectSentence> operator()(const ce::Dispel& e) const {
        // The word ends in a space of its own, so "{}magic" reads right with it or without it: a
        // count of 2 and "helpful " give "up to 2 helpful magic effects".
        const std::string_view kind = dispel_word();
        const std::string removed = e.count == 1
                                        ? fmt::format("1 {}magic effect", kind)
                                        : fmt::format("up to {} {}magic effects", e.count, kind);
        // An empty word means neither the condition nor the spell's targeting settles the side, so
        // the sentence explains both cases.
        std::string sentence =
            kind.empty() ? fmt::format(
                               "Removes {} from {}: harmful ones from an ally, helpful ones from "
                               "an enemy.",
                               removed, tp_)
                         : fmt::format("Removes {} from {}.", removed, tp_);
        if (e.immunity) {
            sentence += " Takes off immunities like Ice Block too.";
        }
        return said(std::move(sentence));
    }
    std::optional<EffectSentence> operator()(const ce::Pull&) const {
        return said(fmt::format("Pulls {} to you.", tp_));
    }
    std::optional<EffectSentence> operator()(const ce::Knockback& e) const {
        return said(fmt::format("Knocks {} {} m back.", tp_, format_whole(e.distance)));
    }
    std::optional<EffectSentence> operator()(const ce::ExtendAuras& e) const {
        std::vector<std::string> names;
        for (const AuraId aura : e.auras) {
            names.push_back(w_.auras(aura).name);
        }
        // The sentence says "every target" itself, so the recipient phrase isn't used here.
        return said(fmt::format("Your {} on every target last {} longer.", join_with_and(names),
                                format_ticks(e.by)));
    }
    std::optional<EffectSentence> operator()(const ce::BurnMana& e) const {
        // NOTE: the damage per point is mostly a fraction (half a point for each point burned),
        // which a whole number would give as 0.
        return said(
            fmt::format("Burns up to {} mana from {}, dealing {} damage for each point burned.",
                        format_whole(e.amount), tp_, format_fine(e.damage)));
    }
    std::optional<EffectSentence> operator()(const ce::Backlash& e) const {
        return said(
            fmt::format("If it hurts the target and the target survives, you take {} "
                        "damage.",
                        format_whole(e.amount)));
    }
    std::optional<EffectSentence> operator()(const ce::Leech& e) const {
        return said(fmt::format("Heals you for {} of the damage it deals the target.",
                                format_percent(e.amount)));
    }
    std::optional<EffectSentence> operator()(const ce::Unload& e) const {
        // With a cap the spending is told as an extra on top of the cost; without one it takes all
        // that is left of the resource.
        if (e.most) {
            return said(fmt::format(
                "Spends up to {} more {}, dealing {} damage to {} for each "
                "point.",
                format_whole(*e.most), to_lower(w_.resource), format_whole(e.each), tp_));
        }
        return said(
            fmt::format("Spends the rest of your {}, dealing {} damage to {} for each "
                        "point.",
                        w_.resource, format_whole(e.each), tp_));
    }
    std::optional<EffectSentence> operator()(const ce::Unshackle&) const {
        // Looks for another sure effect on the same recipients that already removes roots, so that
        // the tooltip doesn't claim it twice. A spell that removes root controls and unshackles
        // then says "Frees the target from slows." The whole list is searched, so the order of the
        // effects makes no difference.
        const bool roots_freed =
            std::any_of(w_.spell.effects.begin(), w_.spell.effects.end(), [&](const Effect& o) {
                if (!is_like(effect_, o)) {
                    return false;
                }
                // Removing controls counts only when roots are among them, whereas breaking free
                // and removing harmful effects cover roots in any case.
                if (const auto* removes = std::get_if<ce::RemoveControls>(&o.kind)) {
                    return std::find(removes->controls.begin(), removes->controls.end(),
                                     Control::Root) != removes->controls.end();
                }
                return std::holds_alternative<ce::BreakFree>(o.kind) ||
                       std::holds_alternative<ce::RemoveHarmful>(o.kind);
            });
        if (roots_freed) {
            return said(fmt::format("Frees {} from slows.", tp_));
        }
        return said(fmt::format("Frees {} from roots and slows.", tp_));
    }
    std::optional<EffectSentence> operator()(const ce::Gain& e) const {
        return said(fmt::format("Generates {} {}{}.", format_whole(e.amount),
                                to_lower(resource_name(e.resource)), suffix()));
    }
    std::optional<EffectSentence> operator()(const ce::ConsumeHot& e) const {
        return said(fmt::format("Uses up {} on {} to heal it for {}.", own_heals_over_time(), tp_,
                                format_whole(e.amount)));
    }
    std::optional<EffectSentence> operator()(const ce::ComboPoints& e) const {
        // The recipient is recognised by its wording, so this depends on the exact phrase "the
        // target". Other recipients are named in the forms below.
        if (tp_ == "the target") {
            if (e.count == 1) {
                return said("Awards 1 combo point.");
            }
            return said(fmt::format("Awards {} combo points.", e.count));
        }
        if (e.count == 1) {
            return said(fmt::format("Awards 1 combo point to {}.", tp_));
        }
        return said(fmt::format("Awards {} combo points to {}.", e.count, tp_));
    }
    std::optional<EffectSentence> operator()(const ce::Consume& e) const {
        // The damage carries the spell's school; the consumed aura gives nothing but its name.
        return said(fmt::format("Uses up {} on {}, dealing {} {} damage for each dose.",
                                w_.auras(e.aura).name, tp_, format_whole(e.damage),
                                school_name(w_.spell.school)));
    }
    std::optional<EffectSentence> operator()(const ce::StepBehind&) const {
        return said("Steps you behind the target, facing its back.");
    }
    std::optional<EffectSentence> operator()(const ce::CommandPet& e) const {
        // Commands other than attack all read as a call back, so a new pet command needs its own
        // case here.
        if (e.command == PetCommand::Attack) {
            return said("Sends your pet to attack the target.");
        }
        return said("Calls your pet back to your side.");
    }
    std::optional<EffectSentence> operator()(const ce::RevivePet&) const {
        return said("Brings your pet back to life at your side.");
    }
    std::optional<EffectSentence> operator()(const ce::Trap& e) const {
        // The trap sentence also takes the effect's target, which the area sentence below does
        // without.
        return said(describe_trap(w_.pack, w_.auras, e.trap, effect_.to));
    }
    std::optional<EffectSentence> operator()(const ce::Area& e) const {
        return said(describe_area_effect(w_.pack, w_.auras, e.area));
    }
    std::optional<EffectSentence> operator()(const ce::HealShare& e) const {
        const bool on_you = effect_.to.kind == Kind::Caster;
        // A share of 1 or more is told as full health; below that it is a percentage, so 0.3 reads
        // "30% of your health".
        if (e.share >= 1.0f) {
            return said(on_you ? std::string("Heals you to full health.")
                               : fmt::format("Heals {} to full health.", tp_));
        }
        if (on_you) {
            return said(fmt::format("Heals you for {} of your health.", format_percent(e.share)));
        }
        return said(fmt::format("Heals {} for {} of its health.", tp_, format_percent(e.share)));
    }
    std::optional<EffectSentence> operator()(const ce::Summon& e) const {
        return said(summon_sentence(e));
    }
    std::optional<EffectSentence> operator()(const ce::Teleport& e) const {
        // The destination is a trap of the caster's, and its name is looked up in the pack by the
        // id in the effect.
        return said(fmt::format("Teleports you to your {}.", pack_trap(w_.pack, e.trap).name));
    }
    std::optional<EffectSentence> operator()(const ce::DamagePerDot& e) const {
        // The closing pronoun follows the kind of target: "it" for the single target, "them" for
        // the other kinds.
        return said(
            fmt::format("Deals {} {} damage to {} for each of your damage-over-time effects on {}.",
                        format_whole(e.amount), school_name(w_.spell.school), tp_,
                        effect_.to.kind == Kind::Target ? "it" : "them"));
    }
    std::optional<EffectSentence> operator()(const ce::HealPerDot& e) const {
        // The heal goes to the caster while the recipient phrase names who carries the diseases,
        // so both appear in the sentence.
        return said(fmt::format("Heals you {} of your health for each of your diseases on {}.",
                                format_percent(e.share), tp_));
    }
    std::optional<EffectSentence> operator()(const ce::Spread& e) const {
        return said(
            fmt::format("Your diseases on {} spread to every enemy within {} m, and are "
                        "renewed.",
                        tp_, format_whole(e.radius)));
    }
    std::optional<EffectSentence> operator()(const ce::BurstDots& e) const {
        // This formatter gives the bare number and the text adds "sec". `format_ticks`, used for
        // durations elsewhere, brings its own unit, so swapping the two would double or lose it.
        return said(fmt::format("Your diseases on {} each deal {} sec of their damage at once.",
                                tp_, format_tick_seconds(e.time)));
    }
    std::optional<EffectSentence> operator()(const ce::DamagePerOwnAura& e) const {
        // The school here belongs to the effects being counted, not to the damage, so it comes
        // from the effect and not from the spell.
        return said(fmt::format("Deals {} more damage to {} for each of your {} effects on {}.",
                                format_whole(e.amount), tp_, school_name(e.school),
                                tp_ == "you" ? "you" : "it"));
    }
    std::optional<EffectSentence> operator()(const ce::OwnersAura& e) const {
        return said(fmt::format("Gives {} your {}.", tp_, pack_aura(w_.pack, e.aura).name));
    }
    std::optional<EffectSentence> operator()(const ce::PayHealth& e) const {
        if (effect_.to.kind == Kind::Caster) {
            return said(
                fmt::format("Costs you {} health (it can't kill you).", format_whole(e.amount)));
        }
        return said(
            fmt::format("Costs {} {} health (it can't kill it).", tp_, format_whole(e.amount)));
    }
    std::optional<EffectSentence> operator()(const ce::DrainMana& e) const {
        return said(fmt::format("Drains up to {} mana from {} and gives it to you.",
                                format_whole(e.amount), tp_));
    }
    std::optional<EffectSentence> operator()(const ce::RefreshAura& e) const {
        return said(fmt::format("Your {} on {} lasts its full time again.",
                                pack_aura(w_.pack, e.aura).name, tp_));
    }
    std::optional<EffectSentence> operator()(const ce::Steal& e) const {
        // The tick count is an upper limit on the time the stolen effect keeps, not a fixed
        // duration.
        return said(
            fmt::format("Steals the newest helpful magic effect on {}: it's yours for "
                        "what's left of it, up to {}.",
                        tp_, format_ticks(e.most)));
    }
    std::optional<EffectSentence> operator()(const ce::SwapHealth&) const {
        return said(
            fmt::format("You and {} trade health: each is left with the share of its "
                        "health the other had.",
                        tp_));
    }
    std::optional<EffectSentence> operator()(const ce::ResetCooldown& e) const {
        return said(fmt::format("Makes {} ready again.", pack_spell(w_.pack, e.spell).name));
    }
    std::optional<EffectSentence> operator()(const ce::Runes& e) const {
        // Hastening leaves the switch to reach the sentence below, the one place where the tick
        // count is read. The switch has no default, so a compiler that checks enum coverage can
        // point at a new kind.
        switch (e.refresh.kind) {
            case ce::RuneRefresh::Kind::RefreshAll:
                return said("Makes all your runes ready.");
            case ce::RuneRefresh::Kind::RefreshOne:
                return said("Makes the rune with the longest to go ready.");
            case ce::RuneRefresh::Kind::Hasten:
                break;
        }
        return said(fmt::format("Your rune nearest to coming back comes back {} sec sooner.",
                                format_tick_seconds(e.refresh.ticks)));
    }
    std::optional<EffectSentence> operator()(const ce::Chain& e) const {
        // Spelled out for a single jump to avoid "1 times".
        const std::string times =
            e.jumps == 1 ? std::string("once") : fmt::format("{} times", e.jumps);
        // A factor, so 1.2 reads "20% more". At 1 or below there is no bonus to tell and the
        // sentence is left off.
        const std::string alone =
            e.alone > 1.0f ? fmt::format(" With no one to leap to, it strikes for {} more.",
                                         format_percent(e.alone - 1.0f))
                           : std::string();
        // The opening "Then" relies on an earlier sentence of the spell for the first hit. The
        // falloff is the share each leap keeps, so 0.7 is told as "30% less".
        return said(
            fmt::format("Then leaps to the nearest enemy within {} m not yet struck, {}, "
                        "{} less each leap. Leaps pass over enemies held by a control "
                        "that damage would break.{}",
                        format_whole(e.radius), times, format_percent(1.0f - e.falloff), alone));
    }
    std::optional<EffectSentence> operator()(const ce::Discharge& e) const {
        // No limit means all orbs are used. This has to be tested first, because the checks below
        // read the value of `most`.
        if (!e.most) {
            return said(
                fmt::format("Hurls every orb of your Lightning Shield at {} too, {} "
                            "Nature damage each, using the shield up.",
                            tp_, format_whole(e.amount)));
        }
        // A limit of one gets the singular and drops "each".
        if (*e.most == 1) {
            return said(
                fmt::format("Hurls one orb of your Lightning Shield at {} too, for {} "
                            "Nature damage.",
                            tp_, format_whole(e.amount)));
        }
        return said(
            fmt::format("Hurls up to {} orbs of your Lightning Shield at {} too, {} "
                        "Nature damage each.",
                        *e.most, tp_, format_whole(e.amount)));
    }

private:
    // The flag false marks the sentence as unfinished, so the caller can still add to it.
    static std::optional<EffectSentence> said(std::string text) {
        return EffectSentence{std::move(text), false};
    }

    [[nodiscard]] std::string_view suffix() const noexcept { return w_.suffix; }

    /// "harmful ", "helpful " or nothing: which magic effects a dispel takes off.
    [[nodiscard]] std::string_view dispel_word() const noexcept {
        // A condition on the effect outranks the spell's targeting. A spell that may be cast on
        // either side can thus hold one dispel for friends and one for enemies, and each gets the
        // right word. Conditions of other kinds say nothing about the side and fall through to the
        // targeting.
        if (effect_.when && effect_.when->kind == ConditionKind::TargetIsFriend) {
            return "harmful ";
        }
        if (effect_.when && effect_.when->kind == ConditionKind::TargetIsEnemy) {
            return "helpful ";
        }
        switch (w_.spell.target) {
            case Targeting::Enemy:
                return "helpful ";
            case Targeting::Ally:
                return "harmful ";
            // Targeting that allows neither side for certain gives the empty word, which the
            // dispel sentence takes as its cue to explain both.
            default:
                return "";
        }
    }

    /// "your Rejuvenation or Regrowth": the consumable auras of the spell's class, in pack
    /// order; "your heal over time" when it has none.
    [[nodiscard]] std::string own_heals_over_time() const {
        // The part of the id before the first dot is taken as the owner. Without a dot no aura can
        // be matched, and the general wording is used.
        const std::size_t dot = w_.spell.id.find('.');
        std::vector<std::string> names;
        if (dot != std::string::npos) {
            // The dot stays in the prefix: "druid." matches ids of that owner but not those of a
            // longer name beginning with "druid". The id is wrapped in a view before cutting,
            // since cutting the string itself would make a temporary and leave `owner` dangling.
            const std::string_view owner = std::string_view(w_.spell.id).substr(0, dot + 1);
            for (const AuraEntry& aura : w_.pack.auras) {
                if (aura.consumable && aura.id.starts_with(owner)) {
                    names.push_back(aura.name);
                }
            }
        }
        if (names.empty()) {
            return "your heal over time";
        }
        // All names are joined with "or", so three read "A or B or C" with no commas.
        return fmt::format("your {}", fmt::join(names, " or "));
    }

    [[nodiscard]] std::string summon_sentence(const ce::Summon& e) const {
        const PetEntry& pet = pack_pet(w_.pack, e.pet);
        // The article is needed in two forms: as it is inside the totem sentence, and capitalized
        // at the start of the others.
        const std::string_view article = indefinite_article(pet.name);
        const std::string a = capitalize_first(article);
        const std::string time = format_ticks(e.duration);
        // Totems are settled before the count and the place are looked at, so neither changes
        // their sentence.
        if (pet.totem) {
            return fmt::format("Plants {} {} at your feet for {}.", article, pet.name, time);
        }
        const std::size_t n = w_.run.count;
        if (n == 1) {
            // The distance is told just for a single summon that appears away from the target. At
            // zero it falls to "lands beside", which avoids "rises 0 m from".
            if (e.at_target && e.distance > 0.0f) {
                return fmt::format("{} {} rises {} m from {} and goes for it, for {}.", a, pet.name,
                                   format_whole(e.distance), tp_, time);
            }
            if (e.at_target) {
                return fmt::format("{} {} lands beside {} and attacks it for {}.", a, pet.name, tp_,
                                   time);
            }
            return fmt::format("{} {} runs out to attack {} for {}.", a, pet.name, tp_, time);
        }
        // Two and three are written as words and larger counts as digits. The plural is formed by
        // adding "s" to the pet's name, so names have to suit that.
        const std::string number = n == 2   ? std::string("Two")
                                   : n == 3 ? std::string("Three")
                                            : std::to_string(n);
        if (e.at_target) {
            return fmt::format("{} {}s land beside {} and attack it for {}.", number, pet.name, tp_,
                               time);
        }
        return fmt::format("{} {}s run out to attack {} for {}.", number, pet.name, tp_, time);
    }

    // The recipient phrase must be a string stored in `words`, as `tp_` refers to it directly and
    // would dangle if bound to a temporary.
    const EffectWords& w_;
    const Effect& effect_;
    const std::string& tp_;
};

}  // namespace

std::optional<EffectSentence> describe_effect_kind(const EffectWords& words) {
    // The run's effect stands for all the effects merged into it; how many there are comes from
    // the run's count.
    return std::visit(SentenceOf(words), words.run.effect->kind);
}

}  // namespace vornhall::content::describe::detail
