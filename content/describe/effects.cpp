// How a spell's effects are grouped into sentences: damage merged, runs of equal effects,
// the target merged with the enemies around it, subjects carried from one sentence to the
// next, and the condition, exception and chance wrapped around each sentence. The sentence
// of each kind is in effect_sentences.cpp.

#include "content/describe/effects.hpp"

#include <bit>
#include <cstdint>
#include <optional>

#include <fmt/format.h>

#include "content/describe/effects_internal.hpp"
#include "content/pack/pack.hpp"

namespace vornhall::content::describe {

namespace {

namespace ce = checked_effect;
using Kind = EffectTargetKind;

/// Both absent, or both present and `condition_eq`.
bool same_condition(const std::optional<Condition>& a, const std::optional<Condition>& b) noexcept {
    if (a.has_value() != b.has_value()) {
        return false;
    }
    return !a || condition_eq(*a, *b);
}

/// Whether the damage of `from` adds into `into`: both Damage, with the same recipients,
/// conditions, chance (bit for bit) and scaling. Extra points are not compared.
bool adds_damage(const Effect& into, const Effect& from) noexcept {
    return std::holds_alternative<ce::Damage>(into.kind) &&
           std::holds_alternative<ce::Damage>(from.kind) && into.to == from.to &&
           same_condition(into.when, from.when) && same_condition(into.unless, from.unless) &&
           std::bit_cast<std::uint32_t>(into.chance) == std::bit_cast<std::uint32_t>(from.chance) &&
           into.per_combo_point == from.per_combo_point && into.per_spent == from.per_spent;
}

/// The effects with each Damage added into the first earlier Damage it matches.
std::vector<Effect> merge_damage(std::span<const Effect> effects) {
    std::vector<Effect> working;
    working.reserve(effects.size());
    for (const Effect& effect : effects) {
        if (const auto* damage = std::get_if<ce::Damage>(&effect.kind)) {
            const auto partner = std::find_if(working.begin(), working.end(), [&](const Effect& w) {
                return adds_damage(w, effect);
            });
            if (partner != working.end()) {
                std::get<ce::Damage>(partner->kind).amount += damage->amount;
                continue;
            }
        }
        working.push_back(effect);
    }
    return working;
}

/// Whether equal neighbours of this kind are told together with a count.
bool is_counted(const Effect& effect) noexcept {
    return std::holds_alternative<ce::ApplyAura>(effect.kind) ||
           std::holds_alternative<ce::Summon>(effect.kind);
}

/// The working list cut into runs of equal aura applications and summons.
std::vector<EffectRun> cut_runs(const std::vector<Effect>& working) {
    std::vector<EffectRun> runs;
    for (const Effect& effect : working) {
        if (!runs.empty()) {
            EffectRun& last = runs.back();
            const Effect& before = *(last.effect + (last.count - 1));
            if (is_counted(effect) && effect_def_eq(before, effect)) {
                ++last.count;
                continue;
            }
        }
        runs.push_back(EffectRun{&effect, 1});
    }
    return runs;
}

/// Whether a run on the target and the next run on the enemies around it are one hit.
bool hits_around_target(const EffectRun& run, const EffectRun& next) noexcept {
    const Effect& effect = *run.effect;
    if (run.count != 1 || next.count != 1 || effect.to.kind != Kind::Target ||
        next.effect->to.kind != Kind::EnemiesNearTarget) {
        return false;
    }
    if (!std::holds_alternative<ce::Damage>(effect.kind) &&
        !std::holds_alternative<ce::ApplyAura>(effect.kind)) {
        return false;
    }
    Effect on_target = *next.effect;
    on_target.to = effect.to;
    return effect_def_eq(effect, on_target);
}

/// The recipients that a following sentence about the same group calls "they": every kind but
/// the single ones.
bool is_group(Kind kind) noexcept {
    return kind != Kind::Target && kind != Kind::Caster && kind != Kind::Pet &&
           kind != Kind::Minions;
}

/// The subject of a run's aura sentence; moves `previous` on to this run's group.
EffectSubject subject_of(const EffectTarget& to, const TargetPhrase& target,
                         std::optional<EffectTarget>& previous) {
    if (is_group(to.kind)) {
        const bool same = previous && *previous == to;
        previous = to;
        if (same) {
            return EffectSubject{"they", "are", "them"};
        }
        return EffectSubject{target.phrase, target.verb, "them"};
    }
    previous.reset();
    if (to.kind == Kind::Caster) {
        return EffectSubject{target.phrase, "are", "you"};
    }
    return EffectSubject{target.phrase, target.verb, "them"};
}

/// The sentence with the effect's condition in front, its exception behind and its chance in
/// front of all.
std::string wrap(const Pack& pack, const AuraLookup& auras, const Effect& effect,
                 std::string sentence) {
    if (effect.when) {
        sentence =
            prepend_clause(describe_effect_condition(pack.traps, auras, *effect.when), sentence);
    }
    if (effect.unless) {
        const std::string exception =
            lower_first(describe_effect_condition(pack.traps, auras, *effect.unless));
        while (!sentence.empty() && sentence.back() == '.') {
            sentence.pop_back();
        }
        sentence = fmt::format("{}, but not {}.", sentence, exception);
    }
    if (effect.chance < 1.0f) {
        sentence =
            prepend_clause(fmt::format("{:.0f}% of the time", effect.chance * 100.0f), sentence);
    }
    return sentence;
}

}  // namespace

// --- Sentences ---

std::vector<std::string> describe_effects(const Pack& pack, const AuraLookup& auras,
                                          const SpellEntry& spell, std::string_view resource) {
    const std::vector<Effect> working = merge_damage(spell.effects);
    const std::vector<EffectRun> runs = cut_runs(working);
    std::vector<std::string> sentences;
    std::optional<EffectTarget> previous;
    bool skip_next = false;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        if (skip_next) {
            skip_next = false;
            continue;
        }
        const EffectRun& run = runs[i];
        const Effect& effect = *run.effect;
        const bool is_merged = i + 1 < runs.size() && hits_around_target(run, runs[i + 1]);
        const TargetPhrase target =
            is_merged
                ? TargetPhrase{fmt::format("the target and every other enemy within {} m of it",
                                           format_whole(runs[i + 1].effect->to.radius)),
                               "are"}
                : target_phrase(effect.to);
        skip_next = is_merged;
        const EffectSubject subject = subject_of(effect.to, target, previous);
        const std::string suffix = effect_suffix(auras, spell, effect);
        const detail::EffectWords words{pack,    auras,  spell,     resource, run,
                                        subject, target, is_merged, suffix};
        std::optional<EffectSentence> sentence = detail::describe_effect_kind(words);
        if (!sentence) {
            continue;
        }
        if (sentence->is_finished) {
            sentences.push_back(std::move(sentence->text));
        } else {
            sentences.push_back(wrap(pack, auras, effect, std::move(sentence->text)));
        }
    }
    return sentences;
}

// --- Parts of sentences ---

TargetPhrase target_phrase(const EffectTarget& to) {
    const std::string radius = format_whole(to.radius);
    switch (to.kind) {
        case Kind::Target:
            return {"the target", "is"};
        case Kind::Caster:
            return {"you", "are"};
        case Kind::EnemiesNearCaster:
            return {fmt::format("enemies within {} m", radius), "are"};
        case Kind::PickedEnemy:
            return {fmt::format("your target if it's within {} m, else the nearest enemy", radius),
                    "is"};
        case Kind::EnemiesInCone:
            return {fmt::format("enemies in a cone up to {} m in front of you", radius), "are"};
        case Kind::EnemiesNearTarget:
            return {fmt::format("other enemies within {} m of the target", radius), "are"};
        case Kind::AlliesNearCaster:
            return {fmt::format("you and allies within {} m", radius), "are"};
        case Kind::EveryoneNearCaster:
            return {fmt::format("everyone within {} m", radius), "are"};
        case Kind::Pet:
            return {"your pet", "is"};
        case Kind::Ground:
            return {"the spot", "is"};
        case Kind::EnemiesNearSpot:
            return {fmt::format("enemies within {} m of the spot", radius), "are"};
        case Kind::Minions:
            return {"your demons", "are"};
    }
    return {"the target", "is"};
}

std::string effect_suffix(const AuraLookup& auras, const SpellEntry& spell, const Effect& effect) {
    if (effect.per_combo_point) {
        return " per combo point";
    }
    if (!effect.per_spent || !spell.spends) {
        return {};
    }
    const std::string& name = auras(*spell.spends).name;
    const std::string doses = effect.per_spent->every == 1
                                  ? fmt::format("each {}", name)
                                  : fmt::format("every {} {}s", effect.per_spent->every, name);
    switch (effect.per_spent->scales) {
        case Scales::Amount:
        case Scales::Duration:
            return fmt::format(" for {} spent", doses);
        case Scales::Shield:
            return fmt::format(", its shield that much for {} spent", doses);
        case Scales::Doses:
            return fmt::format(", a dose for {} spent", doses);
    }
    return {};
}

// --- Equality ---

bool effect_def_eq(const Effect& a, const Effect& b) noexcept {
    return a.chance == b.chance && a.per_combo_point == b.per_combo_point &&
           a.extra_points == b.extra_points && a.to == b.to && effect_eq(a.kind, b.kind) &&
           same_condition(a.when, b.when) && same_condition(a.unless, b.unless) &&
           a.per_spent == b.per_spent;
}

}  // namespace vornhall::content::describe
