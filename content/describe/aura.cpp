/*
 * Builds an aura's tooltip text in one of two shapes that never mix. A well-fed aura becomes a
 * list of stat lines if all its modifiers have one; otherwise the body is put together from up to
 * three parts, and those with nothing to say drop out. The lookups by id end in the same builder,
 * and the caller's `UnknownAuras` is the one piece of state that lasts between calls.
 */
#include "content/describe/aura.hpp"

#include <algorithm>
#include <vector>

#include <fmt/format.h>

#include "engine/core/log.hpp"

#include "content/describe/modifiers.hpp"
#include "content/describe/phrasing.hpp"
#include "content/describe/poisons.hpp"
#include "content/pack/lookups.hpp"
#include "content/pack/pack.hpp"

namespace vornhall::content::describe {

namespace {

namespace cm = checked_modifier;

/// The stat line of a kind that has one, as the tooltip of a well-fed aura shows it.
class StatLineOf {
public:
    // Catches the kinds without an overload of their own; where there is one, the non-template
    // overload wins the tie. A new modifier kind therefore compiles with no change here, but it
    // has no stat line and so turns a well-fed aura that carries it back to sentences.
    template <typename Other>
    std::optional<std::string> operator()(const Other&) const {
        return std::nullopt;
    }

    std::optional<std::string> operator()(const cm::DamageTaken& m) const {
        // The value is a factor around 1, so 1 comes off to leave the signed change: 0.9 gives
        // -0.1, which reads as −10%.
        return fmt::format("{} damage taken", format_signed_percent(m.value - 1.0f));
    }
    std::optional<std::string> operator()(const cm::AreaDamageTaken& m) const {
        return fmt::format("{} area damage taken", format_signed_percent(m.value - 1.0f));
    }
    std::optional<std::string> operator()(const cm::HealingTaken& m) const {
        return fmt::format("{} healing taken", format_signed_percent(m.value - 1.0f));
    }
    std::optional<std::string> operator()(const cm::Crit& m) const {
        // This value is already the change itself, 0.05 for +5%, so nothing is subtracted.
        return fmt::format("{} crit", format_signed_percent(m.value));
    }
    std::optional<std::string> operator()(const cm::Dodge& m) const {
        return fmt::format("{} dodge", format_signed_percent(m.value));
    }
    std::optional<std::string> operator()(const cm::Health& m) const {
        return fmt::format("+{} health", m.value);
    }
    std::optional<std::string> operator()(const cm::SwingDamage& m) const {
        return fmt::format("+{} auto-attack damage", m.value);
    }
    std::optional<std::string> operator()(const cm::DamageDealt& m) const {
        return fmt::format("{} damage", format_signed_percent(m.value - 1.0f));
    }
    std::optional<std::string> operator()(const cm::Leech& m) const {
        return fmt::format("{} leech", format_signed_percent(m.value));
    }
    std::optional<std::string> operator()(const cm::SchoolDamageDealt& m) const {
        return fmt::format("{} {} damage", format_signed_percent(m.value - 1.0f),
                           school_name(m.school));
    }
    std::optional<std::string> operator()(const cm::SchoolDamageTaken& m) const {
        return fmt::format("{} {} damage taken", format_signed_percent(m.value - 1.0f),
                           school_name(m.school));
    }
    std::optional<std::string> operator()(const cm::AttackSpeed& m) const {
        return fmt::format("{} attack speed", format_signed_percent(m.value));
    }
    std::optional<std::string> operator()(const cm::HealingDone& m) const {
        return fmt::format("{} healing done", format_signed_percent(m.value - 1.0f));
    }
    std::optional<std::string> operator()(const cm::Haste& m) const {
        return fmt::format("{} haste", format_signed_percent(m.value));
    }
    std::optional<std::string> operator()(const cm::Thorns& m) const {
        // Thorns that carry an aura have no stat line, which sends the whole well-fed aura to the
        // sentence form.
        if (m.aura) {
            return std::nullopt;
        }
        return fmt::format("+{} thorns", format_whole(m.amount));
    }
    std::optional<std::string> operator()(const cm::CostFactor& m) const {
        return fmt::format("{} ability cost", format_signed_percent(m.value - 1.0f));
    }
};

/// The stat lines of a well-fed aura and its description, one a line; none unless the aura
/// has modifiers and every one has a stat line.
std::optional<std::string> stat_body(const AuraEntry& aura) {
    // With no modifiers the loop below would reject nothing, and the bare description would pass
    // for a stat body.
    if (!is_well_fed_aura(aura) || aura.modifiers.empty()) {
        return std::nullopt;
    }
    std::vector<std::string> lines;
    for (const Modifier& modifier : aura.modifiers) {
        std::optional<std::string> line = stat_line(modifier);
        // One modifier without a line discards the lines gathered so far, so the tooltip never
        // shows just some of the stats.
        if (!line) {
            return std::nullopt;
        }
        lines.push_back(std::move(*line));
    }
    if (!aura.description.empty()) {
        lines.push_back(aura.description);
    }
    return fmt::format("{}", fmt::join(lines, "\n"));
}

/// The first sentence of the body: the poison sentence, or the modifiers' phrases; empty when
/// there is neither.
std::string modifier_sentence(const Pack& pack, const AuraEntry& aura) {
    // A cost per dose in an aura with a description leaves the telling to that description, so the
    // generated phrases are held back.
    const bool described_by_hand =
        !aura.description.empty() &&
        std::any_of(aura.modifiers.begin(), aura.modifiers.end(), [](const Modifier& modifier) {
            return std::holds_alternative<cm::CostPerDose>(modifier);
        });
    // Tried before the by-hand check, so poisons are told even in an aura whose other phrases are
    // held back.
    if (std::optional<std::string> poisons = describe_poisons(pack, aura.modifiers)) {
        return capitalize_first(*poisons);
    }
    if (described_by_hand) {
        return {};
    }
    const std::string phrases =
        join_modifier_phrases(aura.modifiers, describe_aura_modifiers(pack, aura, "you"));
    if (phrases.empty()) {
        return {};
    }
    return fmt::format("{}.", capitalize_first(phrases));
}

/// What breaks the aura; empty when damage doesn't.
std::string breaking_sentence(const AuraEntry& aura) {
    // Three cases: no value means damage doesn't break the aura, zero means any damage does, and a
    // positive value is the damage it takes.
    if (!aura.break_on_damage) {
        return {};
    }
    if (*aura.break_on_damage == 0) {
        return "Any damage breaks the effect.";
    }
    return fmt::format("Breaks after {} damage.", *aura.break_on_damage);
}

}  // namespace

bool is_well_fed_aura(const AuraEntry& aura) noexcept {
    return aura.id.starts_with("zizor.well_fed_");
}

std::optional<std::string> stat_line(const Modifier& modifier) {
    return std::visit(StatLineOf{}, modifier);
}

AuraDescription describe_aura(const Pack& pack, const AuraEntry& aura) {
    AuraDescription description{aura.name, {}};
    // A stat body already ends with the description, so returning here keeps it from being added
    // twice.
    if (std::optional<std::string> stats = stat_body(aura)) {
        description.body = std::move(*stats);
        return description;
    }
    // The order here is the reading order. The list holds its own copies of the strings, which
    // live until the loop ends.
    for (const std::string& part :
         {modifier_sentence(pack, aura), breaking_sentence(aura), aura.description}) {
        if (part.empty()) {
            continue;
        }
        // The space goes in front of a part and only after earlier text, so skipped parts leave no
        // stray blanks.
        if (!description.body.empty()) {
            description.body += ' ';
        }
        description.body += part;
    }
    return description;
}

std::optional<AuraDescription> describe_aura(const Pack& pack, AuraId id) {
    const AuraEntry* aura = find_aura(pack, id);
    if (aura == nullptr) {
        return std::nullopt;
    }
    return describe_aura(pack, *aura);
}

std::optional<AuraDescription> describe_aura(const Pack& pack, AuraId id, UnknownAuras& unknown) {
    std::optional<AuraDescription> description = describe_aura(pack, id);
    // The id is recorded only when the lookup failed, so `unknown` grows with the unknown ids and
    // not with each tooltip.
    if (!description && unknown.warned.first(id)) {
        log::warn("content", "aura {} isn't in the content; its tooltip is left out", id);
    }
    return description;
}

}  // namespace vornhall::content::describe
