/*
 * Turns a spell entry into the separate texts of a tooltip, and a cast condition into a sentence.
 * The resource name is settled first and handed to both the cost and the body, so the two agree.
 * The body gathers sentences in one vector in reading order: channel heading, effects, written
 * description, notes, then forms. Auras in effects, conditions and notes are read through the
 * caller's lookup, so a build's changed auras show up, while form names and cooldown partners come
 * from the pack. Lookups by id wrap the same path and give nothing for an id the pack lacks.
 */
#include "content/describe/spell.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <string_view>

#include <fmt/format.h>

#include "engine/core/log.hpp"

#include "content/describe/effects.hpp"
#include "content/pack/lookups.hpp"
#include "content/pack/pack.hpp"

namespace vornhall::content::describe {

namespace {

using Kind = EffectTargetKind;

/// In the order of the `runes` counts.
constexpr std::array<std::string_view, 3> rune_names = {"Blood", "Frost", "Unholy"};

/// Whether `list` holds `id`.
bool holds(std::span<const SpellId> list, SpellId id) noexcept {
    return std::find(list.begin(), list.end(), id) != list.end();
}

/// Whether the class, or one of its specs, lists the spell.
bool class_holds(const ClassEntry& entry, SpellId id) noexcept {
    // A spell can belong to a class without being in its main list, so the innate list and the
    // opener count too, and the specs are searched only when all three miss.
    if (holds(entry.spells, id) || holds(entry.innate, id) || entry.opener == id) {
        return true;
    }
    return std::any_of(entry.specs.begin(), entry.specs.end(), [id](const Spec& spec) {
        // Only `second` of a swap pair is matched. A spell that appears just as `first` isn't
        // found through the swap and needs one of the other lists.
        const bool swapped_in = std::any_of(
            spec.swaps.begin(), spec.swaps.end(),
            [id](const std::pair<SpellId, SpellId>& swap) { return swap.second == id; });
        return holds(spec.spells, id) || holds(spec.granted, id) || holds(spec.innate, id) ||
               spec.opener == id || swapped_in;
    });
}

/// The spell's resource as shown: its own `pays`, else its class's, else "Mana".
std::string_view spell_resource(const Pack& pack, SpellId id) {
    // The pack's entry is read here, not the copy given to `describe_spell`, so `id` must be in
    // the pack even when a build's copy is described. The result is a view, so `resource_name` has
    // to return text that outlives this call.
    if (const std::optional<ResourceKind> pays = pack_spell(pack, id).pays) {
        return resource_name(*pays);
    }
    // The first class in pack order that lists the spell decides. If two classes with different
    // resources share a spell, both see the resource of the earlier one.
    for (const ClassEntry& entry : pack.classes) {
        if (class_holds(entry, id)) {
            return resource_name(entry.resource.kind);
        }
    }
    return resource_name(ResourceKind::Mana);
}

std::optional<std::string> range_text(const SpellEntry& spell) {
    const std::string range = format_whole(spell.range);
    switch (spell.target) {
        case Targeting::Caster:
            return std::nullopt;
        // Ground spells return before the checks for unlimited and melee range, so one with a
        // range of 5 reads "Thrown up to 5 m", not "Melee range".
        case Targeting::Ground:
            if (spell.min_range > 0.0f) {
                return fmt::format("Thrown {}\u2013{} m", format_whole(spell.min_range), range);
            }
            return fmt::format("Thrown up to {} m", range);
        default:
            break;
    }
    if (std::isinf(spell.range)) {
        return "Unlimited range";
    }
    // The bound is inclusive and comes before the minimum range: a range of 5 with a minimum of 2
    // still reads "Melee range", while 8 to 25 reads as a span of metres.
    if (spell.range <= 5.0f) {
        return "Melee range";
    }
    if (spell.min_range > 0.0f) {
        return fmt::format("{}\u2013{} m range", format_whole(spell.min_range), range);
    }
    return fmt::format("{} m range", range);
}

std::string cast_text(const SpellEntry& spell) {
    // The switch has no default, so a compiler that checks enum switches can point out a newly
    // added kind. Until such a kind is handled, it falls through to "Instant".
    switch (spell.cast.kind) {
        case SpellCast::Kind::CastTime:
            return fmt::format("{} cast", format_ticks(spell.cast.ticks));
        case SpellCast::Kind::Channel:
            return fmt::format("Channeled ({})", format_ticks(spell.cast.ticks));
        case SpellCast::Kind::Instant:
            break;
    }
    return "Instant";
}

std::optional<std::string> cooldown_text(const Pack& pack, const SpellEntry& spell) {
    if (spell.cooldown == 0) {
        return std::nullopt;
    }
    // A cooldown at least as long as the time until dampening starts counts as one use. With a
    // start of 6000 ticks, 6000 reads "Once per match" and 5999 is shown as a time. The test comes
    // before the charges, so a spell with several charges and such a cooldown doesn't mention
    // them.
    if (spell.cooldown >= pack.rules.dampening_start) {
        return "Once per match";
    }
    // Zero and one charge read alike, as a plain cooldown; the charge wording starts at two.
    if (spell.charges < 2) {
        return fmt::format("{} cooldown", format_ticks(spell.cooldown));
    }
    return fmt::format("{} charges \u00b7 {} recharge", spell.charges,
                       format_ticks(spell.cooldown));
}

/// "{cost} in {form}", "{cost} and {cost} in {form}" or "free in {form}".
std::string form_cost_text(const Pack& pack, const CheckedFormCost& form,
                           std::string_view resource) {
    std::vector<std::string> parts;
    // A zero cost is left out rather than written as "0 Mana". With `also` set, only that second
    // cost is then shown; without it, `parts` stays empty and the form reads as free.
    if (form.cost > 0.0f) {
        // A form cost without its own `pays` uses the spell's resource, which the caller has
        // already worked out.
        parts.push_back(fmt::format("{} {}", format_whole(form.cost),
                                    form.pays ? resource_name(*form.pays) : resource));
    }
    if (form.also) {
        parts.push_back(
            fmt::format("{} {}", format_whole(form.also->cost), resource_name(form.also->pays)));
    }
    const std::string& name = pack_aura(pack, form.form).name;
    if (parts.empty()) {
        return fmt::format("free in {}", name);
    }
    return fmt::format("{} in {}", join_with_and(parts), name);
}

std::optional<std::string> cost_text(const Pack& pack, const SpellEntry& spell,
                                     std::string_view resource) {
    std::vector<std::string> entries;
    std::vector<std::string> runes;
    // `runes` is indexed by position in `rune_names`, so it must have at least as many entries, in
    // the same order. Counts of 1, 0 and 2 give "1 Blood 2 Unholy".
    for (std::size_t i = 0; i < rune_names.size(); ++i) {
        if (spell.runes[i] != 0) {
            runes.push_back(fmt::format("{} {}", spell.runes[i], rune_names[i]));
        }
    }
    if (!runes.empty()) {
        entries.push_back(fmt::format("{}", fmt::join(runes, " ")));
    }
    if (spell.cost > 0.0f) {
        entries.push_back(fmt::format("{} {}", format_whole(spell.cost), resource));
    }
    // Every form cost adds an entry, even a free one, so a spell that costs nothing but has a form
    // cost still gets a cost text. Runes, the plain cost and form costs are separated by commas,
    // as in "1 Blood, 40 Mana".
    for (const CheckedFormCost& form : spell.form_costs) {
        entries.push_back(form_cost_text(pack, form, resource));
    }
    if (entries.empty()) {
        return std::nullopt;
    }
    return fmt::format("{}", fmt::join(entries, ", "));
}

/// Whether an effect reaches enemies (or anyone) around somewhere, so stealth matters.
bool reaches_around(Kind kind) noexcept {
    // The kinds that don't reach around are listed, so a kind added to the enum counts as reaching
    // enemies until it is excluded here.
    return kind != Kind::Target && kind != Kind::Caster && kind != Kind::Pet &&
           kind != Kind::Minions && kind != Kind::AlliesNearCaster;
}

/// The words of `controls` through `word`.
template <typename Word>
std::vector<std::string> control_words(std::span<const Control> controls, Word word) {
    std::vector<std::string> words;
    for (const Control control : controls) {
        // `emplace_back` constructs the string explicitly, which lets `word` return a
        // `std::string_view`; `push_back` wouldn't accept one.
        words.emplace_back(word(control));
    }
    return words;
}

/// The note about the controls a cast survives.
std::string spares_note(const SpellEntry& spell) {
    const std::vector<std::string> verbs = control_words(spell.spares, control_verb);
    const std::string either = fmt::format("{}", fmt::join(verbs, " or "));
    // Without a hit count the sparing has no limit, so the sentence uses plurals joined with
    // "and". With a count, it speaks of one control at a time, hence the "or" list. `spares` must
    // not be empty, or the sentence would have a gap; `append_notes` checks that.
    if (!spell.spares_hits) {
        return fmt::format("Doesn't break {}.",
                           join_with_and(control_words(spell.spares, control_plural)));
    }
    if (*spell.spares_hits == 1) {
        return fmt::format("Its first hit on a {} doesn't break it; the next one can.", either);
    }
    return fmt::format("Its first {} hits on a {} don't break it; the next one can.",
                       *spell.spares_hits, either);
}

/// The names of the other spells of the spell's cooldown group, in pack order.
std::vector<std::string> cooldown_partners(const Pack& pack, const SpellEntry& spell) {
    std::vector<std::string> names;
    for (const SpellEntry& other : pack.spells) {
        // Two spells without a group compare equal too, so call this only for a spell that has
        // one. Comparing ids rather than addresses keeps a build's copy from naming its own pack
        // entry, as long as the copy keeps its id.
        if (other.cooldown_group == spell.cooldown_group && other.id != spell.id) {
            names.push_back(other.name);
        }
    }
    return names;
}

void append_notes(const Pack& pack, const AuraLookup& auras, const SpellEntry& spell,
                  std::vector<std::string>& lines) {
    // Every condition gets its sentence here, in the order of the entry, whereas
    // `describe_spell_conditions` tells only the first.
    for (const Condition& condition : spell.conditions) {
        describe_spell_condition(pack.traps, auras, condition, lines);
    }
    if (spell.sure_crit_when) {
        // The condition opens the sentence, so its text has to be a capitalised clause without a
        // comma, such as "From stealth".
        lines.push_back(
            fmt::format("{}, it's sure to crit.",
                        describe_effect_condition(pack.traps, auras, *spell.sure_crit_when)));
    }
    if (spell.pierces) {
        lines.emplace_back("Passes through absorb shields.");
    }
    if (spell.also_nearest) {
        lines.push_back(fmt::format(
            "A second goes off with it at the enemy nearest the target, within {} m of it.",
            format_whole(*spell.also_nearest)));
    }
    if (spell.spends) {
        lines.push_back(fmt::format("Spends every {} you hold.", auras(*spell.spends).name));
    }
    const std::vector<Effect>& effects = spell.effects;
    // One effect that scales with combo points is enough, and the note appears once however many
    // do.
    if (std::any_of(effects.begin(), effects.end(),
                    [](const Effect& e) { return e.per_combo_point; })) {
        lines.emplace_back("Finisher: spends your combo points.");
    }
    // Keeping stealth is worth a line only when the spell can touch an enemy. A quiet spell on the
    // caster whose effects stay on the caster gets no line, but one with an effect on enemies near
    // the caster does.
    const bool at_enemies = spell.target == Targeting::Enemy || spell.target == Targeting::Any ||
                            std::any_of(effects.begin(), effects.end(),
                                        [](const Effect& e) { return reaches_around(e.to.kind); });
    if (spell.quiet && at_enemies) {
        lines.emplace_back("Doesn't break stealth.");
    }
    if (spell.cooldown_after_aura) {
        lines.emplace_back("Its cooldown starts when it ends.");
    }
    if (spell.unavoidable) {
        lines.emplace_back("Can't be dodged.");
    }
    if (spell.ends_on_recast) {
        lines.emplace_back("Use again to end it early.");
    }
    // Being uninterruptible already covers pushback, so `steady` is mentioned only when the
    // stronger rule doesn't hold.
    if (spell.uninterruptible) {
        lines.emplace_back("Can't be interrupted or pushed back.");
    } else if (spell.steady) {
        lines.emplace_back("Damage doesn't push it back.");
    }
    if (spell.untargetable) {
        lines.emplace_back("Enemies can't target you while you use it.");
    }
    if (spell.broken_by_damage) {
        lines.emplace_back("Any damage taken stops it.");
    }
    if (!spell.spares.empty()) {
        lines.push_back(spares_note(spell));
    }
    if (!spell.usable_while.empty()) {
        lines.push_back(
            fmt::format("Usable while {}.",
                        join_with_and(control_words(spell.usable_while, control_participle))));
    }
    // An instant has no cast time to move during, so the flag is passed over for it.
    if (spell.castable_while_moving && spell.cast.kind != SpellCast::Kind::Instant) {
        lines.emplace_back("Castable while moving.");
    }
    if (spell.cooldown_group) {
        const std::vector<std::string> partners = cooldown_partners(pack, spell);
        // A group may hold no other spell of the pack, and then there is no partner to name and no
        // line.
        if (!partners.empty()) {
            lines.push_back(fmt::format("Shares its cooldown with {}.", join_with_and(partners)));
        }
    }
    if (spell.strike) {
        lines.emplace_back("Your weapon's imbue answers it as a strike.");
    }
}

/// "Bear Form only." or "Caster form or Tree of Life."; none unless the spell is limited to
/// forms and names at least one form aura.
std::optional<std::string> forms_sentence(const Pack& pack, const SpellEntry& spell) {
    if (spell.forms.kind != CheckedForms::Kind::In || spell.forms.forms.empty()) {
        return std::nullopt;
    }
    std::vector<std::string> words;
    // Caster form goes first and counts as a word of its own, so with one form aura the list has
    // two entries and takes the "or" wording instead of "only".
    if (spell.forms.caster) {
        words.emplace_back("caster form");
    }
    for (const AuraId form : spell.forms.forms) {
        words.push_back(pack_aura(pack, form).name);
    }
    std::string joined = fmt::format("{}", fmt::join(words, " or "));
    // Only a plain ASCII first letter is capitalised. A byte of 0x80 or more belongs to a
    // multi-byte UTF-8 character, and changing it alone could corrupt the name. The casts to
    // `unsigned char` matter because `std::toupper` is undefined for negative values other than
    // `EOF`.
    if (!joined.empty() && static_cast<unsigned char>(joined.front()) < 0x80) {
        joined.front() =
            static_cast<char>(std::toupper(static_cast<unsigned char>(joined.front())));
    }
    return words.size() == 1 ? fmt::format("{} only.", joined) : fmt::format("{}.", joined);
}

std::string body_text(const Pack& pack, const AuraLookup& auras, const SpellEntry& spell,
                      std::string_view resource) {
    std::vector<std::string> lines;
    if (spell.cast.kind == SpellCast::Kind::Channel) {
        // The colon makes this a heading for the effect sentences, so it must be added before
        // them. Five landings over 150 ticks with `leads` set give "5 times over 5 sec, from its
        // start:".
        lines.push_back(fmt::format("{} times over {}{}:", spell.cast.landings,
                                    format_ticks(spell.cast.ticks),
                                    spell.leads ? ", from its start" : ""));
    }
    // The loop keeps the returned vector alive until it ends, so its strings can be moved out
    // instead of copied.
    for (std::string& sentence : describe_effects(pack, auras, spell, resource)) {
        lines.push_back(std::move(sentence));
    }
    if (!spell.description.empty()) {
        lines.push_back(spell.description);
    }
    append_notes(pack, auras, spell, lines);
    if (std::optional<std::string> forms = forms_sentence(pack, spell)) {
        lines.push_back(std::move(*forms));
    }
    return fmt::format("{}", fmt::join(lines, " "));
}

}  // namespace

SpellDescription describe_spell(const Pack& pack, const AuraLookup& auras, const SpellEntry& spell,
                                SpellId id) {
    // Name, cast, range and cooldown come from `spell`, which may be a build's copy, while the
    // resource is looked up by `id` in the pack. The two must therefore stand for the same spell.
    const std::string_view resource = spell_resource(pack, id);
    return SpellDescription{
        .name = spell.name,
        .cast = cast_text(spell),
        .text = body_text(pack, auras, spell, resource),
        .cost = cost_text(pack, spell, resource),
        .range = range_text(spell),
        .cooldown = cooldown_text(pack, spell),
    };
}

std::optional<SpellDescription> describe_spell_by_id(const Pack& pack, SpellId id) {
    const SpellEntry* spell = find_spell(pack, id);
    if (spell == nullptr) {
        return std::nullopt;
    }
    // There is no build here, so auras are read straight from the pack.
    return describe_spell(pack, pack_aura_lookup(pack), *spell, id);
}

std::optional<SpellDescription> describe_spell_by_id(const Pack& pack, SpellId id,
                                                     UnknownSpells& unknown) {
    std::optional<SpellDescription> description = describe_spell_by_id(pack, id);
    // The order of the two tests matters: `first` is asked only after a failed lookup, so ids that
    // are found never enter the warned set. A repeated unknown id still gives no description, just
    // without another warning.
    if (!description && unknown.warned.first(id)) {
        log::warn("content", "spell {} isn't in the content; its tooltip is left out", id);
    }
    return description;
}

std::optional<std::string> describe_spell_conditions(const Pack& pack, SpellId id) {
    const SpellEntry* spell = find_spell(pack, id);
    if (spell == nullptr || spell->conditions.empty()) {
        return std::nullopt;
    }
    std::vector<std::string> sentences;
    describe_spell_condition(pack.traps, pack_aura_lookup(pack), spell->conditions.front(),
                             sentences);
    // `front` relies on `describe_spell_condition` appending exactly one sentence for any
    // condition.
    std::string first = std::move(sentences.front());
    // "Requires stealth." becomes "Requires stealth", leaving the caller to choose its own ending.
    // The empty check keeps `back` from being called on an empty string.
    while (!first.empty() && first.back() == '.') {
        first.pop_back();
    }
    return first;
}

void describe_spell_condition(std::span<const TrapEntry> traps, const AuraLookup& auras,
                              const Condition& condition, std::vector<std::string>& sentences) {
    // These helpers run only in the cases that call them. That matters because the meaning of `id`
    // and `value` depends on the kind: `id` can name an aura or a trap, and `value` can be a share
    // of health or a distance, so looking up an aura up front would use ids that aren't auras.
    const auto aura_name = [&]() -> const std::string& { return auras(condition.id).name; };
    const auto percent = [&] { return format_percent(condition.value); };
    const auto distance = [&] { return format_whole(condition.value); };
    std::string sentence;
    switch (condition.kind) {
        case ConditionKind::TargetHealthBelow:
            sentence = fmt::format("Only usable on targets below {} health.", percent());
            break;
        case ConditionKind::CasterHasAura:
            sentence = fmt::format("Only usable while you have {}.", aura_name());
            break;
        case ConditionKind::CasterLacksAura:
            sentence = fmt::format("Not usable while you have {}.", aura_name());
            break;
        case ConditionKind::TargetHasControl:
        case ConditionKind::CasterTargetHasControl:
            // For these two kinds `byte` holds a `Control` and must be one of its values; the
            // rising health condition uses the same field as a count.
            sentence = fmt::format("Only usable on {} targets.",
                                   control_participle(static_cast<Control>(condition.byte)));
            break;
        case ConditionKind::TargetFrozen:
        case ConditionKind::CasterTargetFrozen:
            sentence = "Only usable on frozen targets.";
            break;
        case ConditionKind::TargetHasAura:
            sentence = fmt::format("Only usable on targets with {}.", aura_name());
            break;
        case ConditionKind::TargetLacksAura:
            sentence = fmt::format("Not usable on targets with {}.", aura_name());
            break;
        case ConditionKind::TargetIsFriend:
            sentence = "Only usable on allies.";
            break;
        case ConditionKind::TargetIsEnemy:
            sentence = "Only usable on enemies.";
            break;
        case ConditionKind::BehindTarget:
            sentence = "You must be behind the target.";
            break;
        case ConditionKind::BehindOrHeld:
            sentence = "You must be behind the target, unless it's stunned or rooted.";
            break;
        case ConditionKind::TargetFacingCaster:
            sentence = "The target must be facing you.";
            break;
        case ConditionKind::CasterStealthed:
            sentence = "Requires stealth.";
            break;
        case ConditionKind::CasterOutOfCombat:
            sentence = "Only usable out of combat.";
            break;
        case ConditionKind::TargetOutOfCombat:
            sentence = "Only usable on targets out of combat.";
            break;
        case ConditionKind::CasterHealthBelow:
            sentence = fmt::format("Only usable while you're below {} health.", percent());
            break;
        case ConditionKind::HasPet:
            sentence = "Requires a living pet.";
            break;
        case ConditionKind::PetDead:
            sentence = "Only usable while your pet is dead.";
            break;
        case ConditionKind::CasterHasTrap:
            // Here `id` belongs to a trap, so the name comes from `traps` and not from the aura
            // lookup.
            sentence = fmt::format("Needs your {} on the ground.", trap_name(traps, condition.id));
            break;
        case ConditionKind::TargetHasDot:
            sentence = "Only usable on targets with your damage over time on them.";
            break;
        case ConditionKind::TargetHasConsumable:
            sentence = "Only usable on a target with your heal over time on it.";
            break;
        case ConditionKind::TargetIsOther:
            sentence = "Not usable on yourself.";
            break;
        case ConditionKind::TargetInParty:
            sentence = "Only usable on party members.";
            break;
        case ConditionKind::TargetFartherThan:
            sentence = fmt::format("Only usable on targets more than {} m away.", distance());
            break;
        case ConditionKind::CasterAlone:
            sentence = fmt::format("Only usable with no teammate within {} m of you.", distance());
            break;
        case ConditionKind::CasterHasNoComboPoints:
            sentence = "Only usable while you hold no combo points.";
            break;
        case ConditionKind::EnemyNear:
            sentence = fmt::format("Needs an enemy within {} m of you.", distance());
            break;
        case ConditionKind::TargetHasOwnAura:
            sentence = fmt::format("Only usable on targets with your {}.", aura_name());
            break;
        case ConditionKind::TargetHealthBelowRising:
            // The sentence gives the base share and the step per `byte` stacks held, not the
            // threshold at this moment, so it needs no game state. With a base of 20% and a step
            // of 5% it reads "below 20% health, and 5% more for every" followed by the counted
            // aura.
            sentence = fmt::format(
                "Only usable on targets below {} health, and {} more for every {} you hold.",
                percent(), format_percent(condition.step),
                format_count(condition.byte, aura_name()));
            break;
    }
    // This runs for every kind, so a kind without a case appends an empty string. Callers that
    // read the first element still find one.
    sentences.push_back(std::move(sentence));
}

}  // namespace vornhall::content::describe
