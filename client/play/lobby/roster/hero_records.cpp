/*
 * Turns the account's saved heroes, which name their class, spec, talents and spells as text, into
 * the pack positions a build record carries, and formats ratings and percentages for display.
 * `hero_build_record` ends that path: it resolves the bar with `spell_ids_by_name` and the rest
 * with `resolve_saved_build`, which depends on `saved_spec_index` to place the spec. A saved build
 * or a wanted selection is left in the `Roster` as `resend` or `command` for the roster's systems
 * to act on later; nothing here sends to the game server.
 */
#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "client/play/lobby/roster/roster.hpp"
#include "content/pack/lookups.hpp"

namespace vornhall::play {

namespace {

/// The spec of `entry` named by a saved build as a byte; none past position 255.
std::optional<std::uint8_t> find_saved_spec(const content::ClassEntry& entry,
                                            std::string_view spec) {
    const std::optional<std::size_t> at = saved_spec_index(entry, spec);
    // The bound is tested before the cast, since position 256 would narrow to 0 and pass for the
    // first spec.
    return at && *at <= 0xff ? std::optional<std::uint8_t>(static_cast<std::uint8_t>(*at))
                             : std::nullopt;
}

/// The choice of one talent row for a saved entry: the first talent that matches, else 0.
std::uint8_t talent_choice(const std::vector<content::Talent>& row, std::string_view entry) {
    // Only the first three talents can be chosen, so a match in a fourth place yields 0 as well. A
    // result of 0 means either the first talent or no match.
    for (std::size_t at = 0; at < row.size() && at < 3; ++at) {
        if (content::spell_matches_name(row[at], entry)) {
            return static_cast<std::uint8_t>(at);
        }
    }
    return 0;
}

}  // namespace

const account::Character* find_hero(const std::vector<account::Character>& heroes,
                                    std::string_view class_name) {
    const auto found = std::ranges::find_if(
        heroes, [&](const account::Character& hero) { return hero.class_name == class_name; });
    // The pointer aims into `heroes`, so it holds only until that vector is refilled or grows.
    return found == heroes.end() ? nullptr : &*found;
}

account::Character* find_hero(std::vector<account::Character>& heroes,
                              std::string_view class_name) {
    const auto found = std::ranges::find_if(
        heroes, [&](const account::Character& hero) { return hero.class_name == class_name; });
    return found == heroes.end() ? nullptr : &*found;
}

std::vector<content::SpellId> spell_ids_by_name(const content::Pack& pack,
                                                std::span<const std::string> names) {
    std::vector<content::SpellId> ids;
    ids.reserve(names.size());
    for (const std::string& name : names) {
        const std::optional<content::SpellId> id = content::find_spell_id(pack, name);
        // One unknown name voids the whole list. Empty `names` give the same empty result, so a
        // caller that must tell the two apart tests its input first, as `hero_build_record` does.
        if (!id) {
            return {};
        }
        ids.push_back(*id);
    }
    return ids;
}

bool same_spec_part(const std::optional<SpecPart>& a, const std::optional<SpecPart>& b) {
    // Past this check both sides hold a value, which the dereferences below rely on.
    if (!a || !b) {
        return a.has_value() == b.has_value();
    }
    // A field left out of this comparison would let `check_match_build` take two differing builds
    // for equal and send nothing.
    return a->class_id == b->class_id && a->spec == b->spec && a->talents == b->talents &&
           a->utilities == b->utilities && a->opener == b->opener;
}

std::optional<SpecPart> resolve_saved_build(const content::Pack& pack,
                                            const account::Character& hero) {
    const std::optional<content::ClassId> class_id =
        content::find_class_by_name(pack, hero.class_name);
    if (!class_id || !hero.spec) {
        return std::nullopt;
    }
    const content::ClassEntry* entry = content::find_class(pack, *class_id);
    if (entry == nullptr) {
        return std::nullopt;
    }
    const std::optional<std::uint8_t> spec = find_saved_spec(*entry, *hero.spec);
    if (!spec) {
        return std::nullopt;
    }
    SpecPart part;
    part.class_id = *class_id;
    part.spec = *spec;
    // The index is in range because `saved_spec_index` found it in this same `specs` list.
    const content::Spec& chosen = entry->specs[*spec];
    for (std::size_t row = 0; row < part.talents.size(); ++row) {
        // A row is resolved only when both the saved hero and the chosen spec have it; other rows
        // keep the part's initial choice.
        if (row < hero.talents.size() && row < chosen.talents.size()) {
            part.talents[row] = talent_choice(chosen.talents[row], hero.talents[row]);
        }
    }
    // These defaults stand for each slot that is missing or unknown. A hero with one saved utility
    // at pack index 4 ends up with {4, 1}.
    part.utilities = {0, 1};
    for (std::size_t slot = 0; slot < part.utilities.size() && slot < hero.utilities.size();
         ++slot) {
        if (const std::optional<std::uint8_t> at =
                content::find_utility_index(pack, hero.utilities[slot])) {
            part.utilities[slot] = *at;
        }
    }
    if (hero.opener) {
        part.opener = content::find_spell_id(pack, *hero.opener);
    }
    return part;
}

std::optional<BuildRecord> hero_build_record(const content::Pack& pack,
                                             const account::Character& hero) {
    BuildRecord record;
    if (!hero.loadout.empty()) {
        record.bar = spell_ids_by_name(pack, hero.loadout);
        // The loadout had names, so an empty bar here can only mean that one of them was unknown.
        // Sending it would pass for a deliberately empty bar.
        if (record.bar.empty()) {
            return std::nullopt;
        }
    }
    // An unresolved spec part doesn't void the record: the bar still goes out, with `spec` absent.
    record.spec = resolve_saved_build(pack, hero);
    return record;
}

content::HeroBuild content_spec(const SpecPart& spec) {
    return content::HeroBuild{spec.class_id, spec.spec, spec.talents, spec.utilities, spec.opener};
}

void store_saved_hero(Roster& roster, account::Character record) {
    // The name is copied before `record` is moved from below. The mark is set even when no hero of
    // that class is in the roster.
    roster.resend = record.class_name;
    if (account::Character* hero = find_hero(roster.heroes, record.class_name)) {
        *hero = std::move(record);
    }
}

void replace_name_if_changed(Roster& roster, std::string_view class_name) {
    // With nothing selected the comparison is false, so the request is written.
    if (roster.selected == class_name) {
        return;
    }
    roster.command = roster_command::Select{std::string(class_name)};
}

void close_sheet(ecs::ResMut<Roster> roster) { roster->command = roster_command::CloseSheet{}; }

bool has_chosen_hero(const Roster* roster) {
    return roster != nullptr && roster->selected &&
           find_hero(roster->heroes, *roster->selected) != nullptr;
}

const account::Character* chosen_hero(const Roster& roster) {
    return roster.selected ? find_hero(roster.heroes, *roster.selected) : nullptr;
}

std::optional<std::size_t> saved_spec_index(const content::ClassEntry& entry,
                                            std::string_view spec) {
    // Both spellings are tried against each spec's id: for the class "mage", "frost" is found
    // through its global form "mage.frost", and "mage.frost" matches as it stands.
    const std::string global = content::global_name(entry.id, spec);
    for (std::size_t at = 0; at < entry.specs.size(); ++at) {
        if (entry.specs[at].id == spec || entry.specs[at].id == global) {
            return at;
        }
    }
    return std::nullopt;
}

std::optional<std::size_t> hero_spec_index(const content::ClassEntry& entry,
                                           const account::Character& hero) {
    return hero.spec ? saved_spec_index(entry, *hero.spec) : std::nullopt;
}

const account::Character* open_hero(const Roster& roster) {
    // A selection alone isn't enough: closing the sheet makes this null while the hero stays
    // selected.
    if (!roster.sheet_open || !roster.selected) {
        return nullptr;
    }
    return find_hero(roster.heroes, *roster.selected);
}

void reload_characters(Roster& roster, std::string_view server, const account::Session& session) {
    roster.pending_fetch = account::fetch_characters(server, session);
}

std::optional<std::uint16_t> find_rating(const OwnRatings& ratings, content::ClassId class_id,
                                         std::uint8_t spec, protocol::Bracket bracket) {
    for (const RatingEntry& entry : ratings.entries) {
        if (entry.class_id == class_id && entry.spec == spec && entry.bracket == bracket) {
            return entry.rating;
        }
    }
    return std::nullopt;
}

std::optional<std::uint8_t> rating_spec(const content::ClassEntry& entry,
                                        const account::Character& hero) {
    // Tested first because the fallback of 0 below would otherwise name a spec that doesn't exist.
    if (entry.specs.empty()) {
        return std::nullopt;
    }
    if (!hero.spec) {
        return 0;
    }
    if (const std::optional<std::size_t> at = saved_spec_index(entry, *hero.spec)) {
        // A spec that is found but doesn't fit a byte gives none, unlike an unknown spec, which
        // falls through to 0.
        return *at <= 0xff ? std::optional<std::uint8_t>(static_cast<std::uint8_t>(*at))
                           : std::nullopt;
    }
    return 0;
}

std::string percent_text(float fraction) {
    const double x = 100.0 * static_cast<double>(fraction);
    const double whole = std::round(x);
    // Values this close to a whole number would show a needless ".0": 12.96 becomes "13%", not
    // "13.0%".
    if (std::abs(x - whole) < 0.05) {
        return fmt::format("{}%", static_cast<long long>(whole));
    }
    // Rounded to tenths before printing, so 12.34 gives 123.4, then 123, then "12.3%".
    return fmt::format("{:.1f}%", std::round(x * 10.0) / 10.0);
}

std::string rated_summary(std::uint64_t games, std::uint64_t wins) {
    // Also keeps the division below from running with zero games.
    if (games == 0) {
        return "No rated games yet";
    }
    // Rounded to the nearest whole percent: 2 wins in 3 games is 66.67, shown as 67.
    const auto percent = static_cast<long long>(
        std::round(static_cast<double>(wins) * 100.0 / static_cast<double>(games)));
    if (games == 1) {
        return fmt::format("Won {}% of 1 rated game", percent);
    }
    return fmt::format("Won {}% of {} rated games", percent, games);
}

std::pair<std::string, ui::Color> rating_text(std::optional<std::uint16_t> rating) {
    // A real rating of 1500 shows the same digits, so only the colour tells the two apart.
    if (!rating) {
        return {"1500", roster_look::no_rating};
    }
    return {std::to_string(*rating), roster_look::rating_gold};
}

std::string sheet_label(std::string_view key_text) {
    return fmt::format("Spells & Talents ({})", key_text);
}

}  // namespace vornhall::play
