/*
 * Builds the small texts that longer descriptions are put together from, and looks up the pack
 * records they name. Record lookups by id go through one bounds check that stops the program, so
 * callers get a reference and never have to test for a missing entry. The percentage and amount
 * formatters drop the sign, which leaves the caller to express direction in words. Control,
 * resource and school words are read from tables by enum value, so the tables and enums must
 * change together. A condition's clause starts with a capital, and `prepend_clause` sets it before
 * a sentence whose first letter it lowers.
 */
#include "content/describe/phrasing.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include <fmt/format.h>

#include "engine/core/panic.hpp"
#include "engine/core/unicode.hpp"

#include "content/pack/pack.hpp"
#include "content/ticks.hpp"

namespace vornhall::content::describe {

namespace {

namespace cm = checked_modifier;

// The three forms are stored because a fixed suffix can't produce them: "silence" becomes
// "silenced", but "horror" becomes "horrified".
struct ControlWords {
    std::string_view verb;
    std::string_view plural;
    std::string_view participle;
};

// NOTE: in the order of `Control`.
constexpr ControlWords control_words[] = {
    {"stun", "stuns", "stunned"},        {"incapacitate", "incapacitates", "incapacitated"},
    {"fear", "fears", "feared"},         {"root", "roots", "rooted"},
    {"silence", "silences", "silenced"}, {"disorient", "disorients", "disoriented"},
    {"horror", "horrors", "horrified"},
};

// NOTE: in the order of `ResourceKind`.
constexpr std::string_view resource_names[] = {"Mana", "Rage", "Energy", "Focus", "Runic Power"};

// The enum value is the row number, so a new `Control` needs its row at the same position in
// `control_words`, or later controls get the wrong words.
const ControlWords& words_of(Control control) noexcept {
    return control_words[static_cast<std::size_t>(control)];
}

/// Joins the phrases as "A, B {conjunction} C".
std::string join_with(std::span<const std::string> phrases, std::string_view conjunction) {
    if (phrases.empty()) {
        return {};
    }
    if (phrases.size() == 1) {
        return phrases.front();
    }
    std::string head = phrases.front();
    // The span leaves out the first and last phrase. For two phrases it is empty and the result is
    // "A and B"; for four it holds the middle two. The early returns above keep `size() - 2` from
    // wrapping round.
    for (const std::string& phrase : phrases.subspan(1, phrases.size() - 2)) {
        head += ", ";
        head += phrase;
    }
    return fmt::format("{} {} {}", head, conjunction, phrases.back());
}

/// The spell a next-cast modifier names; none for every other kind.
std::optional<SpellId> next_cast_spell(const Modifier& modifier) noexcept {
    // These five kinds decide whether `join_modifier_phrases` may use "or". A next-cast kind
    // without a branch here counts as an ordinary modifier and turns the whole join into "and".
    if (const auto* quicken = std::get_if<cm::Quicken>(&modifier)) {
        return quicken->value;
    }
    if (const auto* free_cast = std::get_if<cm::FreeCast>(&modifier)) {
        return free_cast->value;
    }
    if (const auto* sure = std::get_if<cm::SureCrit>(&modifier)) {
        return sure->value;
    }
    if (const auto* empower = std::get_if<cm::Empower>(&modifier)) {
        return empower->spell;
    }
    if (const auto* hurry = std::get_if<cm::Hurry>(&modifier)) {
        return hurry->spell;
    }
    return std::nullopt;
}

/// The entry `id` of `list`; stops the program when the id is outside it.
template <typename Entry>
const Entry& checked_entry(std::span<const Entry> list, std::size_t id, std::string_view what) {
    if (id >= list.size()) {
        panic(fmt::format("a description named {} {} outside the content pack", what, id));
    }
    return list[id];
}

}  // namespace

// --- Aura lookup ---

AuraLookup pack_aura_lookup(const Pack& pack) {
    // The explicit return type matters: without it the lambda would return a copy of the entry,
    // and the `AuraLookup` would hand out a reference to a temporary. The pack is captured by
    // reference, not copied.
    return [&pack](AuraId id) -> const AuraEntry& { return pack_aura(pack, id); };
}

const AuraEntry& pack_aura(const Pack& pack, AuraId id) {
    return checked_entry(std::span(pack.auras), id, "aura");
}

const SpellEntry& pack_spell(const Pack& pack, SpellId id) {
    return checked_entry(std::span(pack.spells), id, "spell");
}

const TrapEntry& pack_trap(const Pack& pack, TrapId id) {
    return checked_entry(std::span(pack.traps), id, "trap");
}

const AreaEntry& pack_area(const Pack& pack, AreaId id) {
    return checked_entry(std::span(pack.areas), id, "area");
}

const PetEntry& pack_pet(const Pack& pack, PetId id) {
    return checked_entry(std::span(pack.pets), id, "pet");
}

// --- Joining ---

std::string join_with_and(std::span<const std::string> phrases) {
    return join_with(phrases, "and");
}

std::string join_with_or(std::span<const std::string> phrases) { return join_with(phrases, "or"); }

std::string join_modifier_phrases(std::span<const Modifier> modifiers,
                                  std::span<const std::string> phrases) {
    // Counts different spells, not modifiers. `SureCrit` on two spells joins with "or", since a
    // single cast uses one of them; `Hurry` and `Empower` on the same spell join with "and", since
    // both apply to it. One modifier of another kind settles on "and" at once, and so does an
    // empty list.
    std::vector<SpellId> spells;
    for (const Modifier& modifier : modifiers) {
        const std::optional<SpellId> spell = next_cast_spell(modifier);
        if (!spell) {
            return join_with_and(phrases);
        }
        if (std::find(spells.begin(), spells.end(), *spell) == spells.end()) {
            spells.push_back(*spell);
        }
    }
    return spells.size() >= 2 ? join_with_or(phrases) : join_with_and(phrases);
}

// --- Numbers ---

std::string format_percent(float fraction) {
    const float scaled = fraction * 100.0f;
    const float magnitude = std::fabs(scaled);
    // Below 0.95 one decimal rounds to at most "0.9%"; from there on it would print "1.0%", so the
    // whole form takes over. Exact zero is kept out of the decimal branch and reads "0%", while a
    // tiny 0.0001 reads "0.0%".
    if (scaled != 0.0f && magnitude < 0.95f) {
        return fmt::format("{:.1f}%", magnitude);
    }
    return fmt::format("{:.0f}%", magnitude);
}

std::string format_ticks(Ticks ticks) { return fmt::format("{} sec", format_tick_seconds(ticks)); }

std::string format_tick_seconds(Ticks ticks) {
    // The cast keeps the fraction that integer division would drop. At 30 ticks to the second, 60
    // ticks give "2", 45 give "1.5" and 44 give 1.467, which also prints as "1.5".
    const double seconds = static_cast<double>(ticks) / ticks_per_second;
    if (std::fabs(seconds - std::round(seconds)) < 0.000001) {
        return fmt::format("{:.0f}", seconds);
    }
    return fmt::format("{:.1f}", seconds);
}

std::string format_whole(float value) { return fmt::format("{:.0f}", std::fabs(value)); }

std::string format_fine(float value) {
    std::string text = fmt::format("{:.2f}", std::fabs(value));
    // The text has a decimal point and two digits, so trimming zeros stops at the point and can't
    // eat into the whole part: "100.00" becomes "100." and then "100". Zero ends as "0", not as an
    // empty text.
    while (text.back() == '0') {
        text.pop_back();
    }
    if (text.back() == '.') {
        text.pop_back();
    }
    return text;
}

std::string dose_suffix(const AuraEntry& aura) {
    if (aura.max_stacks < 2) {
        return {};
    }
    return fmt::format(" per dose (up to {})", aura.max_stacks);
}

// --- Words ---

std::string_view control_verb(Control control) noexcept { return words_of(control).verb; }

std::string_view control_plural(Control control) noexcept { return words_of(control).plural; }

std::string_view control_participle(Control control) noexcept {
    return words_of(control).participle;
}

std::string_view resource_name(ResourceKind resource) noexcept {
    return resource_names[static_cast<std::size_t>(resource)];
}

std::string_view school_name(School school) noexcept {
    return school_names[static_cast<std::size_t>(school)];
}

std::string format_count(std::uint32_t count, std::string_view name) {
    if (count == 1) {
        return fmt::format("1 {}", name);
    }
    return fmt::format("{} {}s", count, name);
}

std::string_view indefinite_article(std::string_view name) noexcept {
    // The empty test must come first, because `front()` on an empty view is undefined.
    const bool vowel =
        !name.empty() && std::string_view("AEIOU").find(name.front()) != std::string_view::npos;
    return vowel ? "an" : "a";
}

// --- Conditions ---

const std::string& trap_name(std::span<const TrapEntry> traps, TrapId id) {
    return checked_entry(traps, id, "trap").name;
}

std::string describe_effect_condition(std::span<const TrapEntry> traps, const AuraLookup& auras,
                                      const Condition& condition) {
    // Looked up only when a case asks for it, because `condition.id` isn't an aura id for every
    // kind. For `CasterHasTrap` it is a trap id, and looking that up as an aura could stop the
    // program.
    const auto aura_name = [&]() -> const std::string& { return auras(condition.id).name; };
    // `condition.byte` is a `Control` only for the two control kinds; `TargetHealthBelowRising`
    // uses it as a count. The cast therefore has to wait until the kind is known.
    const auto control = [&] { return control_participle(static_cast<Control>(condition.byte)); };
    switch (condition.kind) {
        case ConditionKind::TargetHealthBelow:
            return fmt::format("Against targets below {} health", format_percent(condition.value));
        case ConditionKind::CasterHasAura:
            return fmt::format("While you have {}", aura_name());
        case ConditionKind::CasterLacksAura:
            return fmt::format("Without {} on you", aura_name());
        case ConditionKind::TargetHasControl:
        case ConditionKind::CasterTargetHasControl:
            return fmt::format("Against {} targets", control());
        case ConditionKind::TargetFrozen:
        case ConditionKind::CasterTargetFrozen:
            return "Against frozen targets";
        case ConditionKind::TargetHasAura:
            return fmt::format("Against targets with {}", aura_name());
        case ConditionKind::TargetLacksAura:
            return fmt::format("Against targets without {}", aura_name());
        case ConditionKind::TargetIsFriend:
            return "On an ally";
        case ConditionKind::TargetIsEnemy:
            return "On an enemy";
        case ConditionKind::BehindTarget:
            return "From behind";
        case ConditionKind::BehindOrHeld:
            return "From behind, or at a stunned or rooted target";
        case ConditionKind::TargetFacingCaster:
            return "Against a target facing you";
        case ConditionKind::CasterStealthed:
            return "From stealth";
        case ConditionKind::CasterOutOfCombat:
            return "Out of combat";
        case ConditionKind::TargetOutOfCombat:
            return "Against targets out of combat";
        case ConditionKind::CasterHealthBelow:
            return fmt::format("While you're below {} health", format_percent(condition.value));
        case ConditionKind::HasPet:
            return "While your pet lives";
        case ConditionKind::PetDead:
            return "While your pet is dead";
        case ConditionKind::CasterHasTrap:
            return fmt::format("While your {} is down", trap_name(traps, condition.id));
        case ConditionKind::TargetHasDot:
            return "Against targets with your damage over time on them";
        case ConditionKind::TargetHasConsumable:
            return "Against targets with your heal over time on them";
        case ConditionKind::TargetIsOther:
            return "On another";
        case ConditionKind::TargetInParty:
            return "On a party member";
        case ConditionKind::TargetFartherThan:
            return fmt::format("Against targets more than {} m away",
                               format_whole(condition.value));
        case ConditionKind::CasterAlone:
            return fmt::format("With no teammate within {} m of you",
                               format_whole(condition.value));
        case ConditionKind::CasterHasNoComboPoints:
            return "While you hold no combo points";
        case ConditionKind::EnemyNear:
            return fmt::format("With an enemy within {} m of you", format_whole(condition.value));
        case ConditionKind::TargetHasOwnAura:
            return fmt::format("Against targets with your {}", aura_name());
        // `value` is the base threshold, `step` the rise and `byte` the number of stacks per rise.
        // With 0.2, 0.05 and 3 of an aura "Mark" it reads "Against targets below 20% health, 5%
        // more for every 3 Marks".
        case ConditionKind::TargetHealthBelowRising:
            return fmt::format("Against targets below {} health, {} more for every {}",
                               format_percent(condition.value), format_percent(condition.step),
                               format_count(condition.byte, aura_name()));
    }
    // Reached only when the kind matches no case above, such as a new enumerator that has no
    // clause yet.
    panic(fmt::format("a condition of unknown kind {}", static_cast<int>(condition.kind)));
}

// --- Casing ---

std::string capitalize_first(std::string_view text) {
    if (text.empty()) {
        return {};
    }
    const Utf8Step first = decode_utf8(text, 0);
    if (!first.is_valid) {
        return std::string(text);
    }
    // Upper-casing can change the byte length, so the first character is converted alone and the
    // rest is taken from the original text at the original length.
    std::string capitalized = to_upper(text.substr(0, first.length));
    capitalized += text.substr(first.length);
    return capitalized;
}

// "From behind" and "Deals 50 damage" give "From behind, deals 50 damage". The sentence should
// open with an ordinary word, since a leading name loses its capital too.
std::string prepend_clause(std::string_view clause, std::string_view sentence) {
    if (sentence.empty()) {
        return fmt::format("{}, ", clause);
    }
    return fmt::format("{}, {}", clause, lower_first(sentence));
}

std::string lower_first(std::string_view text) {
    if (text.empty()) {
        return {};
    }
    const Utf8Step first = decode_utf8(text, 0);
    const std::string_view head = text.substr(0, first.length);
    std::string lowered;
    // ASCII capitals are shifted directly, and characters from U+00C0 up go through `to_lower`, so
    // "É" becomes "é". Anything else, including an ill-formed start, is copied as it stands, and
    // the rest follows from the same length, so no byte is lost.
    if (first.is_valid && first.code_point >= U'A' && first.code_point <= U'Z') {
        lowered.push_back(static_cast<char>(first.code_point - U'A' + U'a'));
    } else if (first.is_valid && first.code_point >= 0xC0) {
        lowered = to_lower(head);
    } else {
        lowered = std::string(head);
    }
    lowered += text.substr(first.length);
    return lowered;
}

}  // namespace vornhall::content::describe
