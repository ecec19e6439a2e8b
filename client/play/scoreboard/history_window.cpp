/*
 * Draws the match history window and words the texts in its rows. Actions only set the open flag
 * in `HistoryWindow`; `show_history_window` then spawns or despawns the panel to agree with it,
 * and `fill_history_rows` fills the scrolling area inside. Rows are thrown away and built anew
 * rather than updated, and they are built again on later runs while a portrait is loading. Each
 * row carries its own copy of its match, which a click turns back into a `FinalScore` for the
 * scoreboard. The text functions depend on nothing but their arguments.
 */
#include <algorithm>
#include <string>
#include <string_view>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "engine/core/clock.hpp"
#include "engine/core/stable_sort.hpp"

#include "client/base/states.hpp"
#include "client/play/scoreboard/history.hpp"
#include "client/play/scoreboard/history_internal.hpp"
#include "client/play/scoreboard/scoreboard_internal.hpp"
#include "client/play/shared/world_windows.hpp"
#include "client/toolkit/appear.hpp"
#include "client/toolkit/button.hpp"
#include "client/toolkit/skin.hpp"
#include "client/toolkit/ui.hpp"
#include "client/toolkit/window.hpp"
#include "content/ticks.hpp"

namespace vornhall::play::scoreboard {

using namespace ecs;

namespace {

/// The full copy of a row's match that its "Scoreboard" button shows (component).
struct KeptCopy {
    // A copy and not a list position, because a newly kept match goes in at the front and shifts
    // every position by one.
    MatchRecord match;
};

void dismiss_history(Trigger<Dismiss> dismiss, ResMut<HistoryWindow> window);
void close_clicked(Trigger<Clicked> click, Commands cmds);
void show_clicked_match(Trigger<Clicked> click, Query<const KeptCopy&> copies,
                        Res<Content> content, ResMut<FinalScore> final_score);

namespace look {
constexpr ui::Color gold = ui::srgba(1.0f, 0.82f, 0.0f, 1.0f);
constexpr ui::Color bronze = ui::srgba(0.62f, 0.5f, 0.25f, 1.0f);
constexpr ui::Color defeat = ui::srgba(0.9f, 0.2f, 0.15f, 1.0f);
constexpr ui::Color parchment = ui::srgba(0.75f, 0.72f, 0.62f, 1.0f);
constexpr ui::Color quiet = ui::srgba(0.66f, 0.66f, 0.62f, 1.0f);
constexpr ui::Color panel_face = ui::srgba(0.035f, 0.035f, 0.045f, 1.0f);
constexpr ui::Color list_face = ui::srgba(0.0f, 0.0f, 0.0f, 0.45f);
constexpr ui::Color list_border = ui::srgba(0.85f, 0.7f, 0.3f, 0.35f);
constexpr ui::Color row_border = ui::srgba(0.85f, 0.7f, 0.3f, 0.12f);
// Laid over the list's face on every second row, so its alpha is kept very low.
constexpr ui::Color odd_row = ui::srgba(1.0f, 1.0f, 1.0f, 0.012f);
constexpr ui::Color rating_up = ui::srgba(0.45f, 1.0f, 0.45f, 1.0f);
constexpr ui::Color rating_down = ui::srgba(1.0f, 0.45f, 0.4f, 1.0f);
constexpr ui::Color button_face = ui::srgba(0.12f, 0.1f, 0.08f, 0.95f);
}  // namespace look

/// The window's global z-order: under a kept match's scoreboard (40).
constexpr int window_z = 32;

EntityCommands spawn_text(Commands& cmds, Entity parent, std::string text, float size,
                          ui::Color color);
void spawn_history_message(Commands& cmds, Entity area, std::string_view text);
bool spawn_row(Commands& cmds, Entity area, const MatchRecord& match, std::size_t index,
               std::optional<std::uint64_t> now, const content::Pack& pack,
               const content::visuals::Visuals& visuals, Icons& icons, const IconSource* source,
               SharpImages* sharp, const ClassColors* colors, bool can_watch);
void watch_clicked(Trigger<Clicked> click, ResMut<replay::WatchRequested> watch);
bool spawn_hero_chip(Commands& cmds, Entity line, const HeroRecord& hero,
                     const content::Pack& pack, const content::visuals::Visuals& visuals,
                     Icons& icons, const IconSource* source, SharpImages* sharp,
                     const ClassColors* colors);
void open_window(HistoryWindow& window, menu::WorldDialog* dialog,
                 const account::Session* session, History& history);
std::optional<std::uint64_t> now_of(const HistoryClock* clock);

}  // namespace

// --- Actions ---

namespace history {

void open(ResMut<HistoryWindow> window, OptResMut<menu::WorldDialog> dialog,
          OptRes<account::Session> session, ResMut<History> history) {
    // An absent dialog or session is handed on as null, which `open_window` accepts for both.
    open_window(*window, dialog ? &*dialog : nullptr, as_pointer(session), *history);
}

// Clearing the flag is all that closing takes; the panel itself goes when `show_history_window`
// next runs.
void close(ResMut<HistoryWindow> window) { window->is_open = false; }

void toggle(ResMut<HistoryWindow> window, OptResMut<menu::WorldDialog> dialog,
            OptRes<account::Session> session, ResMut<History> history) {
    // The closing branch returns before `open_window`, so closing neither loads the history nor
    // touches the world dialog.
    if (window.get().is_open) {
        window->is_open = false;
        return;
    }
    open_window(*window, dialog ? &*dialog : nullptr, as_pointer(session), *history);
}

}  // namespace history

// --- Systems ---

void reset_history_window(Commands cmds) { cmds.insert_resource(HistoryWindow{}); }

// Compares the flag with what is on screen and acts only where the two differ, so running it every
// frame changes nothing while they agree.
void show_history_window(Res<HistoryWindow> window, Query<Entity, With<HistoryPanel>> panels,
                         Commands cmds) {
    // The first panel found is enough, as one is spawned only when the query finds none.
    std::optional<Entity> shown;
    for (const Entity panel : panels) {
        shown = panel;
        break;
    }
    if (!window->is_open) {
        if (shown) {
            cmds.entity(*shown).despawn();
        }
        return;
    }
    if (shown) {
        return;
    }
    // The root spans the whole width just to centre the panel. It ignores the pointer so that the
    // empty strips beside the 640 px panel do not catch it.
    ui::Node root_node;
    root_node.position_type = ui::PositionType::Absolute;
    root_node.top = ui::px(120);
    root_node.width = ui::percent(100);
    root_node.justify_content = ui::JustifyContent::Center;
    root_node.align_items = ui::AlignItems::Start;
    // `HistoryPanel` sits on the root, so despawning what the query finds takes the outermost
    // node. Leaving `InWorld` removes the root through `DespawnOnExit`, while
    // `reset_history_window` puts the flag back, so both agree at the next entry.
    const Entity root =
        cmds.spawn(root_node, HistoryPanel{}, Dismissable{}, ui::GlobalZIndex{window_z},
                   ui::Pickable::ignore(), Name{"match history"},
                   DespawnOnExit<InWorld>{InWorld{}})
            .observe(dismiss_history)
            .id();

    ui::Node panel_node;
    panel_node.width = ui::px(640);
    panel_node.padding = ui::UiRect{ui::px(24), ui::px(24), ui::px(32), ui::px(16)};
    panel_node.flex_direction = ui::FlexDirection::Column;
    panel_node.row_gap = ui::px(8);
    panel_node.align_items = ui::AlignItems::Center;
    const Entity panel =
        cmds.spawn(panel_node, ui::BackgroundColor{look::panel_face}, Backdrop{30.0f},
                   Appear::scale(0.97f, 0.12f, 0.08f))
            .set_parent(root)
            .id();
    cmds.entity(spawn_close_button(cmds, panel, "close match history")).observe(close_clicked);
    spawn_dialog_frame({panel, cmds}, "Recent Matches");
    spawn_text(cmds, panel, fmt::format("Your last {} matches, kept on this device.", kept_matches),
               13.0f, look::parchment);

    ui::Node frame_node;
    frame_node.width = ui::percent(100);
    frame_node.padding = ui::UiRect::all(ui::px(4));
    frame_node.border = ui::UiRect::all(ui::px(1));
    frame_node.flex_direction = ui::FlexDirection::Column;
    const Entity frame = cmds.spawn(frame_node, ui::BackgroundColor{look::list_face},
                                    ui::BorderColor::all(look::list_border))
                             .set_parent(panel)
                             .id();
    // The height is capped and the overflow scrolls vertically, so a long list does not stretch
    // the panel.
    ui::Node rows_node;
    rows_node.max_height = ui::px(430);
    rows_node.flex_direction = ui::FlexDirection::Column;
    rows_node.overflow = ui::Overflow{ui::OverflowAxis::Visible, ui::OverflowAxis::Scroll};
    // The area starts empty. Being new, it counts as changed, which makes `fill_history_rows`
    // build it even when the history itself did not change.
    cmds.spawn(rows_node, HistoryRows{}).set_parent(frame);
}

void fill_history_rows(Res<History> history, OptRes<account::Session> session, Res<Content> content,
                       HistoryArt art, HistoryTimes times, Query<Entity, Ref<HistoryRows>> areas,
                       Local<PortraitsPending> pending, Commands cmds) {
    // A new recording counts as a change too, because it decides whether the newest row gets its
    // "Watch Replay" button.
    const bool history_changed = history.is_changed() || (times.last && times.last.is_changed());
    // NOTE: the cache only keeps what it answered; nobody watches it for changes.
    Icons& cache = art.icons.bypass_change_detection();
    const std::string key = session ? account_key(*session) : std::string();
    // Being signed in is not enough: a list loaded for another account is not shown.
    const bool has_list = session && history->account == key;
    // Read once before the loop, because the loop writes `pending`. Otherwise the outcome for one
    // area would decide whether the next one is rebuilt.
    bool was_pending = pending->is_pending;
    for (auto [area, rows] : areas) {
        if (!was_pending && !history_changed && !rows.is_changed()) {
            continue;
        }
        // The old rows have to go first, or each rebuild would add a second set below them.
        cmds.entity(area).despawn_descendants();
        if (!has_list) {
            spawn_history_message(cmds, area, "Sign in to keep a history of your matches.");
            // A message has no portraits to wait for. Clearing the flag stops the rebuilding that
            // an earlier list may have asked for.
            pending->is_pending = false;
            continue;
        }
        if (history->matches.empty()) {
            spawn_history_message(cmds, area, "No matches yet. Your next one will show here.");
            pending->is_pending = false;
            continue;
        }
        // Taken once per build, so all rows are aged against the same moment. The ages then stand
        // as written until the next rebuild.
        const std::optional<std::uint64_t> now = now_of(as_pointer(times.clock));
        // NOTE: only the latest match's recording is kept, so only the newest row can be
        // watched again, and only while the kept recording is still that match's.
        const std::optional<replay::RecordedSpan> span =
            times.last && times.last->bytes ? replay::recorded_span(*times.last->bytes)
                                            : std::nullopt;
        // Gathered with `|=`, which calls `spawn_row` for every match. A short-circuiting `||`
        // would stop adding rows after the first one that waits.
        bool waits = false;
        for (std::size_t i = 0; i < history->matches.size(); ++i) {
            const bool can_watch = i == 0 && is_recorded(history->matches[i].ended, span);
            waits |= spawn_row(cmds, area, history->matches[i], i, now, *content->pack,
                               *art.visuals, cache, as_pointer(art.source), sharp_of(art.sharp),
                               as_pointer(art.colors), can_watch);
        }
        // While this is true the next run builds the rows again, and it turns false once no
        // portrait is loading.
        pending->is_pending = waits;
    }
}

// Both ends count: with a span from 1000 to 1300, a match that ended at 1300 is the recorded one
// and one that ended at 1301 is not. Without a span the answer is false.
bool is_recorded(std::uint64_t ended, const std::optional<replay::RecordedSpan>& span) {
    return span && span->from <= ended && ended <= span->to;
}

// Rebuilds the totals, ratings and roster that the scoreboard reads. A kept match holds no unit
// numbers, so each hero's position in the record stands in as its unit.
void show_kept_match(const MatchRecord& match, const content::Pack& pack,
                     FinalScore& final_score) {
    // Position 3 becomes unit 3. The limit keeps the cast from wrapping: position 70,000 gives
    // 65,535 and not 4,464.
    const auto unit_of = [](std::size_t position) {
        return static_cast<std::uint16_t>(std::min<std::size_t>(position, 65'535));
    };
    MatchOutcome outcome;
    ScoreRoster roster;
    for (std::size_t i = 0; i < match.heroes.size(); ++i) {
        const HeroRecord& hero = match.heroes[i];
        // The same number goes into the totals, the rating change and the roster entry, and it is
        // what ties the three together.
        const std::uint16_t unit = unit_of(i);
        outcome.heroes.push_back(HeroTotals{unit, hero.damage, hero.taken, hero.absorbed,
                                            hero.healing, hero.killing_blows, hero.interrupts});
        if (hero.rating) {
            outcome.ratings.push_back(RatingChange{unit, hero.rating->first, hero.rating->second});
        }
        RosterHero shown;
        shown.name = hero.name;
        if (hero.class_key) {
            // The class is looked up by its id in the pack now loaded. If the pack does not have
            // it, `class_known` and `class_index` keep their defaults and the hero is still
            // listed.
            const auto found = pack.class_ids.find(*hero.class_key);
            if (found != pack.class_ids.end()) {
                shown.class_known = true;
                shown.class_index = found->second;
            }
        }
        shown.unit = unit;
        shown.bot = hero.bot;
        shown.team = hero.team;
        roster.heroes.push_back(std::move(shown));
        // Only the first own hero sets the unit, the same choice that `rating_look` makes.
        if (hero.own && !roster.own) {
            roster.own = unit;
        }
    }
    outcome.spectators = match.spectators;
    // The record has no match id of its own, so the end time fills both fields.
    outcome.match_id = match.ended;
    outcome.ended_at = match.ended;
    outcome.length = match.length;
    outcome.winner = match.winner;
    roster.own_team = match.team;
    // Everything is put together in locals and assigned in one go, so the resource never holds a
    // mix of two matches.
    final_score = FinalScore{std::move(outcome), std::move(roster)};
}

// --- Texts ---

std::pair<std::vector<const HeroRecord*>, std::vector<const HeroRecord*>> split_teams(
    const MatchRecord& match) {
    // The lists hold pointers into `match.heroes`, so the match must outlive them and its heroes
    // must not be added to or removed meanwhile.
    std::pair<std::vector<const HeroRecord*>, std::vector<const HeroRecord*>> teams;
    for (const HeroRecord& hero : match.heroes) {
        // Heroes without a class are left out of both lists, and so also out of the "2v2" count
        // and the chips. A team of three with one such hero counts as 2.
        if (!hero.class_key) {
            continue;
        }
        (hero.team == match.team ? teams.first : teams.second).push_back(&hero);
    }
    return teams;
}

std::pair<std::string, ui::Color> result_look(const MatchRecord& match) {
    // A match without a winner is a draw. Otherwise the winner is compared with the account's
    // team: winner 1 and team 1 give "Victory", winner 0 and team 1 give "Defeat".
    if (!match.winner) {
        return {"Draw", look::bronze};
    }
    return *match.winner == match.team ? std::pair<std::string, ui::Color>{"Victory", look::gold}
                                       : std::pair<std::string, ui::Color>{"Defeat", look::defeat};
}

std::string details_text(const MatchRecord& match, std::optional<std::uint64_t> now) {
    // Practice is asked first, so a practice match reads "Practice" even if it has ratings.
    const std::string_view kind = match.practice ? "Practice" : match.rated ? "Rated" : "Unrated";
    const auto [ours, theirs] = split_teams(match);
    // The age is 0 when there is no time or when the clock stands before the match's end. The
    // comparison keeps the unsigned subtraction from wrapping to a huge age.
    const std::uint64_t age = now && *now > match.ended ? *now - match.ended : 0;
    // The length is in ticks. One of 185 seconds gives 185 / 60 = 3 and 185 % 60 = 5, shown as
    // "3:05". Minutes do not roll over into hours, so 75 minutes read "75:00".
    return fmt::format("{} {}v{} · {}:{:02} · {}", kind, ours.size(), theirs.size(),
                       match.length / (60 * content::tick_rate),
                       (match.length / content::tick_rate) % 60, age_text(age));
}

// Each limit belongs to the next step, and the divisions round down: 59 is "just now", 60 is "1
// min ago", 3,599 is "59 min ago" and 3,600 is "1 hr ago".
std::string age_text(std::uint64_t age) {
    if (age < 60) {
        return "just now";
    }
    if (age < 3'600) {
        return fmt::format("{} min ago", age / 60);
    }
    if (age < 86'400) {
        return fmt::format("{} hr ago", age / 3'600);
    }
    // One day has its own branch for the singular. 172,799 seconds still read "1 day ago", and
    // 172,800 give "2 days ago".
    if (age < 172'800) {
        return "1 day ago";
    }
    return fmt::format("{} days ago", age / 86'400);
}

std::optional<std::pair<std::string, ui::Color>> rating_look(const MatchRecord& match) {
    const auto own = std::find_if(match.heroes.begin(), match.heroes.end(),
                                  [](const HeroRecord& hero) { return hero.own; });
    if (own == match.heroes.end() || !own->rating) {
        return std::nullopt;
    }
    const auto [before, after] = *own->rating;
    // Subtracted as signed numbers so that a loss comes out negative: 1500 to 1488 gives -12,
    // shown as "1488 (-12)".
    const std::int32_t change = std::int32_t{after} - std::int32_t{before};
    // The `+` in the format writes the sign for gains as well. An unchanged rating reads "(+0)"
    // and takes the colour of a gain.
    return std::pair{fmt::format("{} ({:+})", after, change),
                     change < 0 ? look::rating_down : look::rating_up};
}

std::string statistics_text(const MatchRecord& match) {
    std::vector<std::string> entries;
    // Takes the field as a member pointer, so damage and healing share one search. Zero never
    // wins, and the strict comparison leaves a tie with the earlier hero: for 0, 500, 500 it
    // returns the second. It returns null when nobody has any.
    const auto top = [&match](std::uint64_t HeroRecord::*field) -> const HeroRecord* {
        const HeroRecord* best = nullptr;
        for (const HeroRecord& hero : match.heroes) {
            if (hero.*field > 0 && (best == nullptr || hero.*field > best->*field)) {
                best = &hero;
            }
        }
        return best;
    };
    if (const HeroRecord* hero = top(&HeroRecord::damage)) {
        entries.push_back(fmt::format("Top damage {} {}", hero->name, amount_text(hero->damage)));
    }
    if (const HeroRecord* hero = top(&HeroRecord::healing)) {
        entries.push_back(fmt::format("Top healing {} {}", hero->name, amount_text(hero->healing)));
    }
    std::vector<const HeroRecord*> blows;
    // Goes over the whole record, so heroes of either team count here, including those without a
    // class that the chips leave out.
    for (const HeroRecord& hero : match.heroes) {
        if (hero.killing_blows > 0) {
            blows.push_back(&hero);
        }
    }
    // The most blows come first, and the stable sort keeps equal heroes in the record's order: 2,
    // 5, 2 becomes 5, 2, 2 with the earlier 2 still ahead.
    core::stable_sort(blows.begin(), blows.end(), [](const HeroRecord* a, const HeroRecord* b) {
        return a->killing_blows > b->killing_blows;
    });
    if (!blows.empty()) {
        std::vector<std::string> names;
        for (const HeroRecord* hero : blows) {
            names.push_back(fmt::format("{} {}", hero->name, hero->killing_blows));
        }
        entries.push_back(fmt::format("Killing blows {}", fmt::join(names, ", ")));
    }
    // Joining no entries gives an empty string, which `spawn_row` takes as the sign to add no
    // line.
    return fmt::format("{}", fmt::join(entries, " · "));
}

namespace {

void dismiss_history(Trigger<Dismiss>, ResMut<HistoryWindow> window) { window->is_open = false; }

// Runs the same `history::close` that other callers can use, so there is one way to close the
// window.
void close_clicked(Trigger<Clicked>, Commands cmds) { cmds.run_system_cached(history::close); }

void show_clicked_match(Trigger<Clicked> click, Query<const KeptCopy&> copies,
                        Res<Content> content, ResMut<FinalScore> final_score) {
    // The copy is read from the clicked entity itself. If that entity has none, the score on
    // display stays as it was.
    if (auto copy = copies.get(click.target())) {
        show_kept_match(copy->match, *content->pack, *final_score);
    }
}

// The request names no match, so the button may only stand on the row whose match the kept
// recording belongs to. `fill_history_rows` sees to that.
void watch_clicked(Trigger<Clicked>, ResMut<replay::WatchRequested> watch) {
    watch->is_requested = true;
}

// Returns the new entity's commands so that a caller can add to it, as the button labels do with
// `Pickable::ignore()`.
EntityCommands spawn_text(Commands& cmds, Entity parent, std::string text, float size,
                          ui::Color color) {
    return cmds
        .spawn(ui::Text{std::move(text)}, ui::TextFont{{}, size, ui::FontWeight::Normal},
               ui::TextColor{color}, interface_shadow())
        .set_parent(parent);
}

void spawn_history_message(Commands& cmds, Entity area, std::string_view text) {
    ui::Node node;
    node.padding.top = ui::px(36);
    node.padding.bottom = ui::px(36);
    node.justify_content = ui::JustifyContent::Center;
    const Entity line = cmds.spawn(node).set_parent(area).id();
    spawn_text(cmds, line, std::string(text), 14.0f, look::parchment);
}

/// The row of `match`, with a "Watch Replay" button when `can_watch`; whether a portrait is
/// still on its way.
bool spawn_row(Commands& cmds, Entity area, const MatchRecord& match, std::size_t index,
               std::optional<std::uint64_t> now, const content::Pack& pack,
               const content::visuals::Visuals& visuals, Icons& icons, const IconSource* source,
               SharpImages* sharp, const ClassColors* colors, bool can_watch) {
    ui::Node row_node;
    row_node.flex_direction = ui::FlexDirection::Column;
    row_node.row_gap = ui::px(4);
    row_node.padding = ui::UiRect{ui::px(10), ui::px(10), ui::px(7), ui::px(7)};
    row_node.border.bottom = ui::px(1);
    // Rows must not shrink, or a full list would be squeezed into the area's capped height instead
    // of scrolling.
    row_node.flex_shrink = 0.0f;
    // Indices 1, 3, 5 and so on get the tint; the newest row, index 0, stays clear.
    const ui::Color face = index % 2 == 1 ? look::odd_row : ui::transparent;
    const Entity row = cmds.spawn(row_node, ui::BackgroundColor{face},
                                  ui::BorderColor::all(look::row_border))
                           .set_parent(area)
                           .id();

    ui::Node header_node;
    header_node.column_gap = ui::px(10);
    header_node.align_items = ui::AlignItems::Center;
    const Entity header = cmds.spawn(header_node).set_parent(row).id();
    const auto [result, result_color] = result_look(match);
    spawn_text(cmds, header, result, 15.0f, result_color);
    spawn_text(cmds, header, details_text(match, now), 13.0f, look::parchment);
    // An empty node that takes up the free width and so pushes the rating and the button to the
    // right edge.
    ui::Node spacer;
    spacer.flex_grow = 1.0f;
    cmds.spawn(spacer).set_parent(header);
    if (const auto rating = rating_look(match)) {
        spawn_text(cmds, header, rating->first, 13.0f, rating->second);
    }
    ui::Node button_node;
    button_node.padding = ui::UiRect{ui::px(12), ui::px(12), ui::px(6), ui::px(6)};
    button_node.border = ui::UiRect::all(ui::px(1));
    button_node.justify_content = ui::JustifyContent::Center;
    button_node.align_items = ui::AlignItems::Center;
    const Entity button =
        cmds.spawn(button_node, ui::BackgroundColor{look::button_face},
                   ui::BorderColor::all(look::bronze), ui::RelativeCursorPosition{}, UiButton{},
                   Carved{false}, KeptCopy{match}, Name{"Scoreboard"})
            .set_parent(header)
            .observe(show_clicked_match)
            .id();
    // The label ignores the pointer so that clicks reach the button beneath it, which holds the
    // observer and the `KeptCopy`.
    spawn_text(cmds, button, "Scoreboard", 13.0f, look::gold).insert(ui::Pickable::ignore());

    ui::Node heroes_node;
    heroes_node.flex_wrap = ui::FlexWrap::Wrap;
    heroes_node.column_gap = ui::px(10);
    heroes_node.row_gap = ui::px(2);
    heroes_node.align_items = ui::AlignItems::Center;
    const Entity heroes = cmds.spawn(heroes_node).set_parent(row).id();
    const auto [ours, theirs] = split_teams(match);
    bool waits = false;
    for (const HeroRecord* hero : ours) {
        waits |= spawn_hero_chip(cmds, heroes, *hero, pack, visuals, icons, source, sharp, colors);
    }
    // Without opponents that have a class, the "vs" is left out along with their chips.
    if (!theirs.empty()) {
        spawn_text(cmds, heroes, "vs", 11.0f, look::quiet);
        for (const HeroRecord* hero : theirs) {
            waits |=
                spawn_hero_chip(cmds, heroes, *hero, pack, visuals, icons, source, sharp, colors);
        }
    }
    // NOTE: on the heroes' line, at its end, so the header keeps its one line.
    if (can_watch) {
        ui::Node spacer_node;
        spacer_node.flex_grow = 1.0f;
        cmds.spawn(spacer_node).set_parent(heroes);
        // Starts from the "Scoreboard" button's finished node and only narrows the padding, so
        // later changes to that node show here too.
        ui::Node watch_node = button_node;
        watch_node.padding = ui::UiRect{ui::px(10), ui::px(10), ui::px(3), ui::px(3)};
        const Entity watch =
            cmds.spawn(watch_node, ui::BackgroundColor{look::button_face},
                       ui::BorderColor::all(look::bronze), ui::RelativeCursorPosition{}, UiButton{},
                       Carved{false}, Name{"Watch Replay"})
                .set_parent(heroes)
                .observe(watch_clicked)
                .id();
        spawn_text(cmds, watch, "Watch Replay", 12.0f, look::gold).insert(ui::Pickable::ignore());
    }
    const std::string statistics = statistics_text(match);
    if (!statistics.empty()) {
        spawn_text(cmds, row, statistics, 11.0f, look::quiet);
    }
    return waits;
}

/// A hero's chip: portrait box and name; whether its portrait is still on its way.
bool spawn_hero_chip(Commands& cmds, Entity line, const HeroRecord& hero,
                     const content::Pack& pack, const content::visuals::Visuals& visuals,
                     Icons& icons, const IconSource* source, SharpImages* sharp,
                     const ClassColors* colors) {
    std::optional<render::Handle<render::Image>> portrait;
    bool waits = false;
    // A hero whose class is absent or not in the pack gets no portrait and waits for none, so it
    // cannot keep the rows rebuilding.
    if (hero.class_key) {
        const auto found = pack.class_ids.find(*hero.class_key);
        if (found != pack.class_ids.end()) {
            const ImageAnswer answer =
                class_portrait_image(icons, source, visuals, found->second, sharp);
            if (answer.state == ArtState::Ready) {
                portrait = answer.image;
            }
            // NOTE: art that failed for good is settled: only art still loading is waited for.
            waits = answer.state == ArtState::Waiting;
        }
    }
    ui::Node chip_node;
    chip_node.column_gap = ui::px(4);
    chip_node.align_items = ui::AlignItems::Center;
    const Entity chip = cmds.spawn(chip_node).set_parent(line).id();
    // The box has a fixed size and a black face whether or not the portrait is there, so the names
    // do not move when it arrives.
    ui::Node box_node;
    box_node.width = ui::px(18);
    box_node.height = ui::px(18);
    box_node.flex_shrink = 0.0f;
    const Entity box = cmds.spawn(box_node, ui::BackgroundColor{ui::black}).set_parent(chip).id();
    if (portrait) {
        ui::Node image_node;
        image_node.width = ui::percent(100);
        image_node.height = ui::percent(100);
        ui::ImageNode image;
        image.image = *portrait;
        cmds.spawn(image_node, image).set_parent(box);
    }
    // The account's own hero is gold in place of its class colour, which makes it stand out in the
    // line.
    const ui::Color color =
        hero.own ? look::gold : class_color(colors, hero.class_key.value_or(std::string()));
    spawn_text(cmds, chip, hero.name, 13.0f, color);
    return waits;
}

void open_window(HistoryWindow& window, menu::WorldDialog* dialog,
                 const account::Session* session, History& history) {
    // The list is loaded before the window is marked open, so the rows are built from what the
    // load left. Signed out, nothing is loaded and the window opens with the sign-in message.
    if (session != nullptr) {
        load_match_history(history, account_key(*session));
    }
    window.is_open = true;
    if (dialog != nullptr) {
        dialog->close_request = 1;
    }
}

// The system clock is used only when no `HistoryClock` was inserted. A time before the epoch gives
// none, which `details_text` shows as "just now".
std::optional<std::uint64_t> now_of(const HistoryClock* clock) {
    return unix_seconds(clock != nullptr ? clock->now() : WallClock::now());
}

}  // namespace

}  // namespace vornhall::play::scoreboard
