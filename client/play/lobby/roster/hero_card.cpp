/*
 * Fills the roster's card with the selected hero's title, chances, rated record and a box per
 * bracket. `show_hero_card` finds the hero's class in the pack, has `card_view` work out the texts
 * and the title's colour, and hands the result to `spawn_card`, which builds the elements without
 * looking at the hero again. The card isn't updated in place: a change of the roster, the ratings
 * or the bracket clears it and builds it anew. The same system carries the roster's fetch error to
 * the error line.
 */
#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include <fmt/format.h>

#include "engine/ui/picking.hpp"
#include "engine/ui/style.hpp"

#include "client/play/lobby/roster/roster_internal.hpp"
#include "client/toolkit/skin.hpp"
#include "client/toolkit/tooltip.hpp"
#include "content/pack/lookups.hpp"

namespace vornhall::play::roster_systems {

using namespace ecs;

namespace {

/// One bracket's box on the card.
struct BracketView {
    // The rating's text and the colour it is shown in, as `rating_text` gives them.
    std::pair<std::string, ui::Color> rating;
    /// "{wins}-{losses}", empty without games.
    std::string record;
};

/// What the card shows of a hero.
struct CardView {
    content::ClassId class_id = 0;
    // The spec's and the class's name, or the class's name alone when the hero has no spec the
    // class knows.
    std::string title;
    ui::Color title_colour;
    std::string crit;
    std::string dodge;
    // Covers the rated games of the hero's present spec, over all brackets together.
    std::string summary;
    // Indexed by the value of `protocol::Bracket`, like `per_bracket` in `card_view`.
    std::array<BracketView, 4> brackets;
};

/// The hero's chances: from its applied build, else the class without a build, else (a build
/// that doesn't fit the pack) the class's base chances.
content::BuildStats hero_stats(const content::Pack& pack, content::ClassId class_id,
                               const content::ClassEntry& entry, const account::Character& hero) {
    const std::optional<SpecPart> spec = resolve_saved_build(pack, hero);
    if (!spec) {
        return content::build_loadout(pack, true, class_id).stats;
    }
    std::expected<content::ResolvedBuild, content::BuildError> applied =
        content::apply_build(pack, content_spec(*spec));
    return applied ? applied->stats : content::BuildStats{entry.crit, entry.dodge};
}

// Gathers what `spawn_card` shows without spawning anything. `entry` must be the pack's entry of
// `class_id`: names and specs come from the one, ratings and the default loadout from the other.
CardView card_view(const content::Pack& pack, content::ClassId class_id,
                   const content::ClassEntry& entry, const account::Character& hero,
                   const OwnRatings& ratings, ui::Color colour) {
    CardView view;
    view.class_id = class_id;
    view.title = entry.name;
    if (const std::optional<std::size_t> spec = hero_spec_index(entry, hero)) {
        view.title = fmt::format("{} {}", entry.specs[*spec].name, entry.name);
    }
    view.title_colour = colour;
    const content::BuildStats stats = hero_stats(pack, class_id, entry, hero);
    view.crit = percent_text(stats.crit);
    view.dodge = percent_text(stats.dodge);
    // This is the number the ratings are stored under, asked for apart from the index used for the
    // title. Without it no rating is counted: each box gets the text for no rating and no record.
    const std::optional<std::uint8_t> spec = rating_spec(entry, hero);
    std::uint64_t games = 0;
    std::uint64_t wins = 0;
    // Each pair holds games first and wins second, while the record is written wins first.
    std::array<std::pair<std::uint64_t, std::uint64_t>, 4> per_bracket{};
    if (spec) {
        for (const RatingEntry& rating : ratings.entries) {
            if (rating.class_id != class_id || rating.spec != *spec) {
                continue;
            }
            // Wins are held to the games so that the unsigned `played - won` below can't wrap: 7
            // wins in 5 games count as 5 and read "5-0".
            const std::uint64_t won = std::min(rating.wins, rating.games);
            games += rating.games;
            wins += won;
            const auto at = static_cast<std::size_t>(rating.bracket);
            // A bracket beyond the four boxes still counts in the summary. For example, 10 games
            // with 6 wins in one bracket and 4 with 1 in another give the records "6-4" and "1-3"
            // and a summary of 14 games and 7 wins.
            if (at < per_bracket.size()) {
                per_bracket[at].first += rating.games;
                per_bracket[at].second += won;
            }
        }
    }
    view.summary = rated_summary(games, wins);
    for (std::size_t at = 0; at < view.brackets.size(); ++at) {
        const auto bracket = static_cast<protocol::Bracket>(at);
        view.brackets[at].rating =
            rating_text(spec ? find_rating(ratings, class_id, *spec, bracket) : std::nullopt);
        const auto [played, won] = per_bracket[at];
        // An unplayed bracket keeps an empty record, for which `spawn_card` adds no line, so "0-0"
        // never shows.
        if (played > 0) {
            view.brackets[at].record = fmt::format("{}-{}", won, played - won);
        }
    }
    return view;
}

/// A label without the shadow.
EntityCommands spawn_flat_label(Commands& cmds, Entity parent, std::string_view text, float size,
                                ui::Color colour) {
    EntityCommands made = spawn_label(cmds, parent, text, size, colour);
    made.remove<ui::TextShadow>();
    return made;
}

/// Queues the card's elements under `card`.
void spawn_card(Commands& cmds, Entity card, const CardView& view, protocol::Bracket chosen) {
    // Only adds elements, so the caller has to clear the card's old ones first.
    ui::Node divider;
    divider.height = ui::px(1);
    divider.margin = ui::UiRect{ui::px(0), ui::px(0), ui::px(0), ui::px(2)};
    cmds.spawn(divider, ui::BackgroundColor{ui::srgba(0.85f, 0.70f, 0.30f, 0.35f)})
        .set_parent(card);

    // The class tip hangs on a node around the title, so it belongs to the title and not to the
    // whole card.
    const Entity title = cmds.spawn(ui::Node{}, ui::RelativeCursorPosition{},
                                    Tip{tip::Class{view.class_id}})
                             .set_parent(card)
                             .id();
    spawn_label(cmds, title, view.title, 17.0f, view.title_colour);

    ui::Node stats_node;
    stats_node.column_gap = ui::px(14);
    const Entity stats = cmds.spawn(stats_node).set_parent(card).id();
    spawn_stat_line(stats, cmds, "Crit", view.crit);
    spawn_stat_line(stats, cmds, "Dodge", view.dodge);

    ui::Node header_node;
    header_node.margin = ui::UiRect{ui::px(0), ui::px(0), ui::px(6), ui::px(0)};
    header_node.align_items = ui::AlignItems::Baseline;
    header_node.justify_content = ui::JustifyContent::SpaceBetween;
    const Entity header = cmds.spawn(header_node).set_parent(card).id();
    spawn_flat_label(cmds, header, "RATING", 11.0f, roster_look::label_grey);
    spawn_label(cmds, header, view.summary, 11.0f, roster_look::soft_text);

    ui::Node row_node;
    row_node.column_gap = ui::px(6);
    const Entity row = cmds.spawn(row_node).set_parent(card).id();
    // The index stands for the bracket's value, so `bracket_captions` must follow the same order
    // and have an entry for each box.
    for (std::size_t at = 0; at < view.brackets.size(); ++at) {
        ui::Node box_node;
        box_node.flex_direction = ui::FlexDirection::Column;
        box_node.justify_content = ui::JustifyContent::Center;
        box_node.align_items = ui::AlignItems::Center;
        // The boxes share out the width left over, so together they fill the row.
        box_node.flex_grow = 1.0f;
        box_node.padding = ui::UiRect::axes(ui::px(8), ui::px(3));
        box_node.border = ui::UiRect::all(ui::px(1));
        const bool is_chosen = static_cast<std::size_t>(chosen) == at;
        const Entity box =
            cmds.spawn(box_node, ui::BackgroundColor{ui::srgba(0.0f, 0.0f, 0.0f, 0.45f)},
                       ui::BorderColor::all(is_chosen ? roster_look::chosen_edge
                                                      : roster_look::plain_edge),
                       ui::RelativeCursorPosition{}, Tip{tip::Info{tip::InfoKind::Rating}})
                .set_parent(row)
                .id();
        // NOTE: the boxes share the row by their texts' widths; a rating is never broken.
        const ui::TextLayout one_line{ui::Justify::Center, ui::LineBreak::NoWrap};
        spawn_flat_label(cmds, box, bracket_captions[at], 11.0f, roster_look::label_grey)
            .insert(one_line);
        const BracketView& bracket = view.brackets[at];
        spawn_label(cmds, box, bracket.rating.first, 14.0f, bracket.rating.second).insert(one_line);
        if (!bracket.record.empty()) {
            spawn_label(cmds, box, bracket.record, 11.0f, roster_look::soft_text).insert(one_line);
        }
    }
}

}  // namespace

void show_hero_card(Res<Roster> roster, Res<OwnRatings> ratings, Res<ChosenBracket> bracket,
                    Res<Content> content, OptRes<scoreboard::ClassColors> colours,
                    Query<Entity, With<Description>> descriptions,
                    Query<ui::Text&, With<ErrorLine>> errors, Commands cmds) {
    // A rebuild despawns everything on the card, so it is kept to runs where one of these has
    // changed.
    if (!roster.is_changed() && !ratings.is_changed() && !bracket.is_changed()) {
        return;
    }
    Maybe<Entity> card = descriptions.get_single();
    if (card && content->pack) {
        // Cleared before the hero is looked up: with no one selected, or a class the pack doesn't
        // hold, the card stays empty and doesn't go on showing the last hero.
        cmds.entity(*card).despawn_descendants();
        const content::Pack& pack = *content->pack;
        const account::Character* hero =
            roster->selected ? find_hero(roster->heroes, *roster->selected) : nullptr;
        // The hero carries its class by name, while the pack's entry and the ratings go by id.
        const std::optional<content::ClassId> class_id =
            hero != nullptr ? content::find_class_by_name(pack, hero->class_name) : std::nullopt;
        const content::ClassEntry* entry =
            class_id ? content::find_class(pack, *class_id) : nullptr;
        if (entry != nullptr) {
            const CardView view = card_view(
                pack, *class_id, *entry, *hero, ratings.get(),
                scoreboard::class_color(as_pointer(colours), hero->class_name));
            spawn_card(cmds, *card, view, bracket->bracket);
        }
    }
    // Stands outside the card's condition, so a fetch error shows even without a card or a pack.
    for (auto text : errors) {
        // Compared first, so that an unchanged text isn't written again.
        if (text.get().value != roster->fetch_error) {
            text->value = roster->fetch_error;
        }
    }
}

}  // namespace vornhall::play::roster_systems
