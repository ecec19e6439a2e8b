/*
 * Words the effect that applies an aura by trying special forms first and falling back to a
 * general sentence. The order of the checks matters, since an aura can fit several forms and the
 * first match wins. The flag in the result tells the caller whether the sentence is finished. The
 * special forms set it, while the general one leaves it off and can also come back empty.
 */
#include "content/describe/aura_effect.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "content/describe/modifiers.hpp"
#include "content/describe/poisons.hpp"
#include "content/pack/lookups.hpp"
#include "content/pack/pack.hpp"

namespace vornhall::content::describe {

namespace {

namespace cm = checked_modifier;

/// The subject as an object: "them" for "they", else unchanged.
std::string_view as_object(const EffectSubject& subject) noexcept {
    // Needed where the subject follows "on", since "on they" would be wrong. Unless it is "them",
    // the view borrows the subject's text.
    return subject.subject == "they" ? std::string_view("them") : subject.subject;
}

/// "After 6 sec or when dispelled, it bursts on the target for 300 Fire damage, and 150 to
/// other enemies within 8 m."
std::string burst_sentence(const AuraEntry& aura, const cm::Explode& burst,
                           const EffectSubject& subject) {
    // The clause brings its own comma, so with no splash the sentence closes right after "damage".
    const std::string splash =
        burst.splash > 0.0f ? fmt::format(", and {} to other enemies within {} m",
                                          format_whole(burst.splash), format_whole(burst.radius))
                            : std::string();
    return fmt::format("After {}{}, it bursts on {} for {} {} damage{}.",
                       format_ticks(aura.duration), burst.dispelled ? " or when dispelled" : "",
                       as_object(subject), format_whole(burst.amount), school_name(burst.school),
                       splash);
}

/// Whether the buff is a stack the caster builds up and the aura's description tells.
bool is_stacking_buff(const AuraEntry& aura, const EffectRun& run) noexcept {
    // The description must not be empty because the stacking form ends with it after a colon. A
    // run of several doses goes to the general sentence, which has a place for the count.
    return run.effect->to.kind == EffectTargetKind::Caster && !aura.harmful &&
           aura.max_stacks >= 2 && !aura.starts_full && !aura.description.empty() && run.count == 1;
}

/// `times` lengths of `ticks`, held at the longest tick count there is.
Ticks times(Ticks ticks, std::uint32_t times) noexcept {
    // Multiplying in 64 bits and capping before the cast keeps a product above the `Ticks` limit
    // from wrapping round to a short time.
    const std::uint64_t product = std::uint64_t{ticks} * times;
    return static_cast<Ticks>(std::min<std::uint64_t>(product, std::numeric_limits<Ticks>::max()));
}

/// Whether the aura hurts over time on its own.
bool has_damage_over_time(const AuraEntry& aura) noexcept {
    // Only a periodic amount above zero counts as damage; an aura without modifiers gives false.
    return std::any_of(aura.modifiers.begin(), aura.modifiers.end(), [](const Modifier& m) {
        const auto* periodic = std::get_if<cm::Periodic>(&m);
        return periodic != nullptr && periodic->amount > 0.0f;
    });
}

/// The general sentence: what the aura does to its bearers, for how long, and the notes.
std::optional<std::string> general_sentence(const Pack& pack, const SpellEntry& spell,
                                            const AuraEntry& aura, const EffectRun& run,
                                            const EffectSubject& subject, std::string_view suffix) {
    const cm::Returns* returns = nullptr;
    for (const Modifier& modifier : aura.modifiers) {
        // The assignment inside the test leaves the pointer null when no modifier matches, and
        // otherwise at the first match inside `aura.modifiers`.
        if ((returns = std::get_if<cm::Returns>(&modifier)) != nullptr) {
            break;
        }
    }
    std::vector<std::string> phrases = describe_aura_modifiers(pack, aura, subject.object);
    // The returning doses get a note of their own at the end, so their phrase is taken out here.
    // It is found by its text, which is why it must be described with the same object as the whole
    // list was.
    if (returns != nullptr) {
        const std::optional<std::string> returning =
            describe_extra_modifier(pack, Modifier{*returns}, subject.object);
        if (returning) {
            std::erase(phrases, *returning);
        }
    }
    const std::string what = join_modifier_phrases(aura.modifiers, phrases);
    // Without a phrase there is no sentence to hang the notes on, so they are dropped as well.
    if (what.empty()) {
        return std::nullopt;
    }
    const std::string doses = run.count >= 2 ? fmt::format(", {} doses", run.count) : std::string();
    const std::uint8_t extra = run.effect->extra_points;
    // With 2 extra points and a duration of 6 sec this reads "12 sec, and 6 sec more" plus the
    // suffix, so the suffix scales just the second time.
    const std::string length =
        extra > 0 ? fmt::format("{}, and {} more{}", format_ticks(times(aura.duration, extra)),
                                format_ticks(aura.duration), suffix)
                  : fmt::format("{}{}", format_ticks(aura.duration), suffix);
    // A harmful aura that hurts over time under a name other than the spell's is introduced by
    // that name. The subject then follows a colon and stays in lower case.
    std::string sentence =
        aura.harmful && has_damage_over_time(aura) && aura.name != spell.name
            ? fmt::format("{}: {} {} {} for {}{}.", aura.name, subject.subject, subject.verb, what,
                          length, doses)
            : fmt::format("{} {} {} for {}{}.", capitalize_first(subject.subject), subject.verb,
                          what, length, doses);
    // Each note from here on starts with a space, because it is added after a finished sentence.
    if (aura.break_on_damage) {
        sentence += *aura.break_on_damage > 0
                        ? fmt::format(" Breaks after {} damage.", *aura.break_on_damage)
                        : std::string(" Any damage breaks the effect.");
    }
    if (returns != nullptr) {
        sentence += fmt::format(
            " The doses left come back to you, a {} each, when it ends or is dispelled.",
            pack_aura(pack, returns->value).name);
    }
    if (aura.clears_dots) {
        sentence += fmt::format(
            " As it lands, every damage-over-time effect on {} ends, whoever's.", subject.object);
    }
    if (aura.curse) {
        sentence += " A curse: it takes your other curse off the target.";
    }
    if (aura.single && aura.harmful) {
        sentence += " Only one target at a time: a new one frees the last.";
    }
    return sentence;
}

}  // namespace

std::optional<EffectSentence> describe_aura_effect(const Pack& pack, const AuraLookup& auras,
                                                   const SpellEntry& spell, AuraId aura_id,
                                                   const EffectRun& run,
                                                   const EffectSubject& subject,
                                                   std::string_view suffix) {
    const AuraEntry& aura = auras(aura_id);
    // The burst form tells of nothing but the burst, so it is used only when that is the sole
    // modifier.
    if (aura.modifiers.size() == 1) {
        if (const auto* burst = std::get_if<cm::Explode>(&aura.modifiers.front())) {
            return EffectSentence{burst_sentence(aura, *burst, subject), true};
        }
    }
    // A harmful aura that shares its id with another spell is just named, as that spell has its
    // own description. When the id is this spell's own, the aura has to be told here in full.
    if (aura.harmful && aura.id != spell.id && find_spell_id(pack, aura.id)) {
        return EffectSentence{
            fmt::format("Leaves {} on {}{}.", aura.name, as_object(subject), suffix), true};
    }
    if (std::optional<std::string> poisons = describe_poisons(pack, aura.modifiers)) {
        return EffectSentence{fmt::format("For {}, {}", format_ticks(aura.duration), *poisons),
                              true};
    }
    // Tested after the poisons, so an aura that is both reads as poisons.
    if (is_stacking_buff(aura, run)) {
        return EffectSentence{
            fmt::format("Gives you {} {}, up to {} for {}: {}", indefinite_article(aura.name),
                        aura.name, aura.max_stacks, format_ticks(aura.duration), aura.description),
            true};
    }
    std::optional<std::string> sentence = general_sentence(pack, spell, aura, run, subject, suffix);
    if (!sentence) {
        return std::nullopt;
    }
    // Left unfinished so that the effect's condition, exception and chance can still be added.
    return EffectSentence{std::move(*sentence), false};
}

}  // namespace vornhall::content::describe
