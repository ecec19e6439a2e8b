/*
 * Builds the scoreboard's table: title, length line, section headings and one row per hero with
 * portrait, bar, rating, value and friend button. `fill_scoreboard` fills late portraits each
 * frame, then stops unless the result, the view or the friends changed; otherwise it sorts the
 * heroes, works out a `RowValues` for each and replaces the whole body. The text and target
 * helpers are pure functions of their arguments, while the spawn helpers only queue entities. Bars
 * and ratings are spawned at the reveal's current time and carry `BarFill` and `RatingCount`, from
 * which later systems of the chain go on animating them.
 */
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "engine/core/stable_sort.hpp"

#include "client/play/scoreboard/scoreboard.hpp"
#include "client/play/scoreboard/scoreboard_internal.hpp"
#include "client/toolkit/button.hpp"
#include "client/toolkit/contrast.hpp"
#include "client/toolkit/icon_cache.hpp"
#include "content/ticks.hpp"
#include "content/visuals/lookups.hpp"
#include "session/requests.hpp"

namespace vornhall::play::scoreboard {

using namespace ecs;

namespace {

namespace look {
constexpr ui::Color title_gold = ui::srgba(1.0f, 0.82f, 0.0f, 1.0f);
constexpr ui::Color title_defeat = ui::srgba(0.9f, 0.2f, 0.15f, 1.0f);
constexpr ui::Color title_draw = ui::srgba(0.62f, 0.5f, 0.25f, 1.0f);
constexpr ui::Color first_section = ui::srgba(0.3f, 0.6f, 1.0f, 1.0f);
constexpr ui::Color second_section = ui::srgba(0.95f, 0.25f, 0.2f, 1.0f);
constexpr ui::Color heading_text = ui::srgba(0.7f, 0.7f, 0.7f, 1.0f);
constexpr ui::Color row_face = ui::srgba(0.08f, 0.08f, 0.09f, 0.9f);
constexpr ui::Color own_border = ui::srgba(0.62f, 0.5f, 0.25f, 1.0f);
/// The least contrast ratio of the white row texts against the lightest part of a bar.
constexpr float text_contrast = 4.5f;
constexpr ui::Color unknown_class_bar = ui::srgba(0.5f, 0.5f, 0.5f, 1.0f);
constexpr ui::Color rating_up = ui::srgba(0.45f, 1.0f, 0.45f, 1.0f);
constexpr ui::Color rating_down = ui::srgba(1.0f, 0.45f, 0.4f, 1.0f);
constexpr ui::Color friend_face = ui::srgba(0.12f, 0.1f, 0.08f, 0.95f);
constexpr ui::Color friend_border = ui::srgba(0.62f, 0.5f, 0.25f, 1.0f);
constexpr ui::Color friend_label = ui::srgba(1.0f, 0.82f, 0.0f, 1.0f);
constexpr ui::TextShadow row_shadow{ui::srgba(0.0f, 0.0f, 0.0f, 1.0f), {1.0f, 1.0f}};
/// The width of the friend column.
constexpr float friend_width = 78.0f;
}  // namespace look

/// What one row shows.
struct RowValues {
    // Counts through the whole table, across both sections, and sets the row's turn in
    // `bar_growth`.
    std::size_t index = 0;
    // The rank printed before the name; it starts again at 1 in the second section.
    std::size_t position = 0;
    bool is_first_section = true;
    std::string name;
    std::optional<render::Handle<render::Image>> portrait;
    // The class whose portrait was still on its way when the row was built; `spawn_row` turns it
    // into a `PortraitWait`.
    std::optional<std::uint8_t> waiting_portrait;
    ui::Color bar_color = look::unknown_class_bar;
    // The value relative to the highest value in the table, from 0 to 1. The percentage in the
    // value text is a different number, the part of the total.
    float share = 0.0f;
    std::optional<RatingChange> rating;
    std::string value;
    bool is_own = false;
    std::optional<FriendTarget> button;
    // The same for all rows of one table: true as soon as any hero can be asked, so that rows
    // without a button reserve its space.
    bool has_button_column = false;
};

/// What the table's rows are built from, once per rebuild.
struct TableInputs {
    const MatchOutcome& outcome;
    const ScoreRoster& roster;
    bool is_kept = false;
    std::span<const std::string> friends;
    std::uint8_t view = 0;
    float elapsed = 0.0f;
};

std::uint64_t meter_value(const HeroTotals& hero, std::uint8_t view);
const RosterHero* roster_entry(const ScoreRoster& roster, std::uint16_t unit);
std::vector<std::string> friend_names(const session::GameSession* session);
void fill_waiting_portraits(Commands& cmds,
                            Query<Entity, const PortraitWait&, ui::ImageNode&>& waiting,
                            Icons& icons, const IconSource* source, SharpImages* sharp,
                            const content::visuals::Visuals& visuals);
void spawn_graphs_panel(Commands& cmds, Entity body);
void spawn_table(Commands& cmds, Entity body, const std::vector<RowValues>& rows, bool has_own_team,
                 float elapsed);
void spawn_heading(Commands& cmds, Entity body, bool is_first_section, bool has_own_team,
                   bool is_first_heading);
void spawn_row(Commands& cmds, Entity body, const RowValues& row, float elapsed,
               std::size_t heroes);
ui::Color scaled_linear(ui::Color color, float factor);

}  // namespace

void fill_scoreboard(Commands cmds, ScoreboardWidgets widgets, NonSend<online::NetState> net,
                     Res<Content> content, ScoreboardArt art, ScoreboardScore score,
                     Local<TableMemory> memory) {
    // NOTE: the cache only keeps what it answered; nobody watches it for changes.
    Icons& cache = art.icons.bypass_change_detection();
    // Runs before the early returns below, because an image can become ready in a frame where
    // nothing else changed.
    fill_waiting_portraits(cmds, widgets.waiting, cache, as_pointer(art.source),
                           sharp_of(art.sharp), *art.visuals);

    const session::GameSession* live = net->session ? &*net->session : nullptr;
    std::vector<std::string> friends = friend_names(live);
    // The list is compared by content, so an added, removed, renamed or reordered friend rebuilds
    // the table and its buttons.
    const bool friends_changed = friends != memory->friends_seen;
    if (friends_changed) {
        // `friends` is moved from here; the code below reads the names from `memory` instead.
        memory->friends_seen = std::move(friends);
    }
    if (!score.final_score.is_changed() && !score.shown.is_changed() && !friends_changed) {
        return;
    }
    // With no result the old rows stay in place. Nothing is lost by returning, since a new result
    // marks `FinalScore` as changed and builds the table then.
    if (!score.final_score->outcome) {
        return;
    }
    const MatchOutcome& outcome = *score.final_score->outcome;
    const bool is_kept = score.final_score->kept.has_value();
    // A copy in both cases, so marking foreign classes below does not alter the kept match.
    ScoreRoster roster = is_kept ? *score.final_score->kept : live_roster(live);
    const content::Pack& pack = *content->pack;
    // The marking has to come first and has to run on every rebuild, because the class indices are
    // used to index the pack further down. The comparison with `warned` then sees the marked
    // roster, so switching views does not repeat the warning for the same one.
    if (forget_foreign_classes(roster, pack.classes.size()) && memory->warned != roster) {
        log::warn("scoreboard",
                  "the match names a class the content does not have; its heroes are shown "
                  "without one");
        memory->warned = roster;
    }

    const auto [title, title_color] = title_of(outcome.winner, roster.own_team);
    for (auto [text, color] : widgets.titles) {
        text->value = title;
        color->color = title_color;
    }
    const std::string length = length_text(outcome.length, outcome.spectators);
    for (Mut<ui::Text> text : widgets.lengths) {
        text->value = length;
    }

    // The graphs take the place of the table, so none of the row work below is needed; the title
    // and length line above them are already written.
    if (score.shown->view == Shown::graphs) {
        for (const Entity body : widgets.bodies) {
            cmds.entity(body).despawn_descendants();
            spawn_graphs_panel(cmds, body);
        }
        return;
    }

    // Views past the last meter fall back to 4, killing blows. Views 0 to 2 are amounts with a
    // rate and a share, 3 and 4 are plain counts.
    const std::uint8_t view = std::min<std::uint8_t>(score.shown->view, 4);
    const MeterKind kind = view <= 2 ? MeterKind::Amount : MeterKind::Count;
    std::vector<HeroTotals> heroes = outcome.heroes;
    core::stable_sort(heroes.begin(), heroes.end(),
                      [view](const HeroTotals& a, const HeroTotals& b) {
                          const std::uint64_t va = meter_value(a, view);
                          const std::uint64_t vb = meter_value(b, view);
                          // Highest value first, and the lower unit id first on a tie. Units 7 and
                          // 3 with 500 each are listed as 3, then 7, so equal rows do not swap
                          // between rebuilds.
                          return va != vb ? va > vb : a.unit < b.unit;
                      });
    std::uint64_t total = 0;
    for (const HeroTotals& hero : heroes) {
        total += meter_value(hero, view);
    }
    // The front hero holds the highest value only until the partition below moves the sections
    // apart, so `top` has to be read here. It covers both teams, which keeps bars comparable
    // between sections.
    std::uint64_t top = heroes.empty() ? 0 : meter_value(heroes.front(), view);
    // When nobody scored, dividing by 1 gives each bar a width of 0 instead of dividing zero by
    // zero.
    if (top == 0) {
        top = 1;
    }
    // The length is in ticks. At least one second is assumed, so a match of no length does not
    // divide by zero and a very short one does not inflate the rates.
    const double seconds =
        std::max(static_cast<double>(outcome.length) / content::ticks_per_second, 1.0);
    const std::span<const std::string> friends_seen = memory->friends_seen;
    const bool any_button = std::any_of(heroes.begin(), heroes.end(), [&](const HeroTotals& h) {
        return friend_target(h.unit, roster, is_kept, friends_seen).has_value();
    });
    // Someone without a team of their own sees team 0 as the first section.
    const std::uint8_t first_team = roster.own_team.value_or(0);
    const auto is_first = [&](const HeroTotals& hero) {
        const RosterHero* entry = roster_entry(roster, hero.unit);
        // A hero missing from the roster has no known team and lands in the second section.
        return entry != nullptr && entry->team == first_team;
    };
    // A stable partition, so the order by value survives within each section.
    core::stable_partition(heroes, is_first);

    std::vector<RowValues> rows;
    rows.reserve(heroes.size());
    std::size_t position = 0;
    for (std::size_t i = 0; i < heroes.size(); ++i) {
        const HeroTotals& hero = heroes[i];
        RowValues row;
        row.index = i;
        row.is_first_section = is_first(hero);
        // `rows.back()` is the previous hero, as the current row is pushed at the end of the loop.
        // Three heroes in the sections first, first, second get the positions 1, 2, 1. The test
        // for `i == 0` must come first, while `rows` is still empty.
        position =
            i == 0 || row.is_first_section != rows.back().is_first_section ? 1 : position + 1;
        row.position = position;
        const RosterHero* entry = roster_entry(roster, hero.unit);
        // A hero with statistics but no roster entry still gets a row, under its unit number.
        std::string name = entry != nullptr ? entry->name : fmt::format("Unit {}", hero.unit);
        if (outcome.shuffle) {
            const std::vector<ShuffleEntry>& standing = outcome.shuffle->entries;
            const auto found =
                std::find_if(standing.begin(), standing.end(),
                             [&](const ShuffleEntry& e) { return e.unit == hero.unit; });
            // A hero without a standing keeps the plain name.
            if (found != standing.end()) {
                name = fmt::format("{} ({})", name, round_record_text(found->record));
            }
        }
        row.name = fmt::format("{}. {}", position, name);
        // `class_known` is what makes the index valid for `pack.classes`; without it the row keeps
        // an empty portrait and the grey bar.
        if (entry != nullptr && entry->class_known) {
            const ImageAnswer portrait =
                class_portrait_image(cache, as_pointer(art.source), *art.visuals,
                                     entry->class_index, sharp_of(art.sharp));
            if (portrait.state == ArtState::Ready) {
                row.portrait = portrait.image;
            } else if (portrait.state == ArtState::Waiting) {
                // Neither ready nor waiting means there is no image to hope for, so the row is not
                // marked and is not asked about again.
                row.waiting_portrait = entry->class_index;
            }
            row.bar_color =
                class_color(as_pointer(art.colors), pack.classes[entry->class_index].id);
        }
        const std::uint64_t value = meter_value(hero, view);
        row.value = meter_value_text(value, kind, seconds, total);
        // With a top value of 40,000, a hero with 30,000 gets 0.75 and the leader gets 1.
        row.share = std::clamp(static_cast<float>(value) / static_cast<float>(top), 0.0f, 1.0f);
        row.is_own = roster.own && *roster.own == hero.unit;
        const auto rating =
            std::find_if(outcome.ratings.begin(), outcome.ratings.end(),
                         [&](const RatingChange& r) { return r.unit == hero.unit; });
        if (rating != outcome.ratings.end()) {
            row.rating = *rating;
        }
        row.button = friend_target(hero.unit, roster, is_kept, friends_seen);
        row.has_button_column = any_button;
        rows.push_back(std::move(row));
    }
    for (const Entity body : widgets.bodies) {
        // The old rows go before the new ones are spawned; without this each change would add
        // another table below the last.
        cmds.entity(body).despawn_descendants();
        // Passing the elapsed time lets a table rebuilt halfway through the reveal, for instance
        // after a change of view, continue instead of starting its bars from zero.
        spawn_table(cmds, body, rows, roster.own_team.has_value(), score.reveal->elapsed);
    }
}

// The own unit is taken from the session even when no roster has arrived yet; the own team needs
// the roster and stays empty until then.
ScoreRoster live_roster(const session::GameSession* session) {
    ScoreRoster roster;
    if (session == nullptr) {
        return roster;
    }
    roster.own = session::local_unit_id(*session);
    if (!session->match.roster) {
        return roster;
    }
    for (const protocol::RosterEntry& entry : session->match.roster->units) {
        RosterHero hero;
        hero.name = entry.name;
        hero.class_known = entry.class_id.has_value();
        // The 0 only fills the field when the class is missing; `class_known` decides whether the
        // index may be used.
        hero.class_index = entry.class_id.value_or(0);
        hero.unit = entry.unit;
        hero.bot = entry.flag;
        hero.team = entry.team;
        // The first entry of the own unit settles the team. It stays empty when the own unit is
        // not on the roster, and the table then speaks of "Team 1" and "Team 2".
        if (roster.own && *roster.own == entry.unit && !roster.own_team) {
            roster.own_team = entry.team;
        }
        roster.heroes.push_back(std::move(hero));
    }
    return roster;
}

bool forget_foreign_classes(ScoreRoster& roster, std::size_t class_count) {
    bool any = false;
    for (RosterHero& hero : roster.heroes) {
        // Indices start at 0, so with 10 classes 9 is the last known one and 10 is foreign. The
        // index itself is left as it is; only the flag is cleared.
        if (hero.class_known && hero.class_index >= class_count) {
            hero.class_known = false;
            any = true;
        }
    }
    return any;
}

std::optional<FriendTarget> friend_target(std::uint16_t unit, const ScoreRoster& roster,
                                          bool is_kept, std::span<const std::string> friends) {
    const RosterHero* entry = roster_entry(roster, unit);
    // The null test must stay first, since the later ones read the entry. Unknown classes include
    // those `forget_foreign_classes` has marked, so that step has to run before the targets are
    // worked out.
    if (entry == nullptr || (roster.own && *roster.own == unit) || !entry->class_known ||
        entry->bot) {
        return std::nullopt;
    }
    // Friends are recognised by their exact name, as the list held here has no unit ids.
    if (std::find(friends.begin(), friends.end(), entry->name) != friends.end()) {
        return std::nullopt;
    }
    if (is_kept) {
        return FriendTarget{protocol::FriendName{entry->name}};
    }
    return FriendTarget{protocol::FriendUnit{unit}};
}

// For example 45,000 damage in 90 seconds, out of a total of 180,000, gives a rate of 500 and
// reads "45.0K (500)  25.0%". The caller must pass `seconds` above zero.
std::string meter_value_text(std::uint64_t value, MeterKind kind, double seconds,
                             std::uint64_t total) {
    if (kind == MeterKind::Count || value == 0) {
        return fmt::format("{}", value);
    }
    const double v = static_cast<double>(value);
    const double rate = v / seconds;
    std::string rate_text;
    // Rates shorten at the same steps as amounts, but keep one decimal below 100, where rounding
    // would hide much of the value: 42.35 keeps a decimal, while 1,500 reads "1500".
    if (rate >= 1'000'000.0) {
        rate_text = fmt::format("{:.2f}M", rate / 1'000'000.0);
    } else if (rate >= 10'000.0) {
        rate_text = fmt::format("{:.1f}K", rate / 1'000.0);
    } else if (rate < 100.0) {
        rate_text = fmt::format("{:.1f}", rate);
    } else {
        rate_text = fmt::format("{:.0f}", rate);
    }
    // A `total` of 0 would otherwise divide by zero; the share then reads 0.0%.
    const double share = total == 0 ? 0.0 : v / static_cast<double>(total) * 100.0;
    return fmt::format("{} ({})  {:.1f}%", amount_text(value), rate_text, share);
}

// 9,999 stays "9999", 10,000 becomes "10.0K" and 1,250,000 becomes "1.25M". The step is chosen
// before rounding, so 999,999 reads "1000.0K".
std::string amount_text(std::uint64_t amount) {
    const double v = static_cast<double>(amount);
    if (amount >= 1'000'000) {
        return fmt::format("{:.2f}M", v / 1'000'000.0);
    }
    if (amount >= 10'000) {
        return fmt::format("{:.1f}K", v / 1'000.0);
    }
    return fmt::format("{}", amount);
}

std::string length_text(std::uint64_t length_ticks, std::span<const std::string> spectators) {
    // Whole-number division drops a part second. Ticks worth 125 seconds read "2:05", and minutes
    // run on past the hour: 3,725 seconds read "62:05".
    const std::string line =
        fmt::format("Match length {}:{:02}", length_ticks / (60 * content::tick_rate),
                    (length_ticks / content::tick_rate) % 60);
    if (spectators.empty()) {
        return line;
    }
    return fmt::format("{} · Watched by {}", line, fmt::join(spectators, ", "));
}

std::pair<std::string, ui::Color> title_of(std::optional<std::uint8_t> winner,
                                           std::optional<std::uint8_t> own_team) {
    // A draw is decided before the teams are looked at, so players and watchers read the same
    // title.
    if (!winner) {
        return {"Draw", look::title_draw};
    }
    if (!own_team) {
        // Teams count from 0 in the data and from 1 on screen, so winner 0 reads "Team 1 wins",
        // matching the section headings.
        return {fmt::format("Team {} wins", *winner + 1), look::title_gold};
    }
    if (*winner == *own_team) {
        return {"Victory!", look::title_gold};
    }
    return {"Defeat", look::title_defeat};
}

void request_friend(const FriendTarget& target, online::NetState& net) {
    if (net.session) {
        session::add_friend(*net.session, target);
    }
}

namespace {

// Used for sorting, the total, the bars and the value text alike, so these cannot disagree about
// what a view measures. The default branch serves view 4, the highest that `fill_scoreboard` lets
// through.
std::uint64_t meter_value(const HeroTotals& hero, std::uint8_t view) {
    switch (view) {
        case 0:
            return hero.damage;
        case 1:
            return hero.healing;
        case 2:
            return hero.taken;
        case 3:
            return hero.interrupts;
        default:
            return hero.killing_blows;
    }
}

// The pointer leads into `roster.heroes` and is valid only while that vector is neither changed
// nor destroyed; null when the unit is not listed.
const RosterHero* roster_entry(const ScoreRoster& roster, std::uint16_t unit) {
    const auto found = std::find_if(roster.heroes.begin(), roster.heroes.end(),
                                    [unit](const RosterHero& hero) { return hero.unit == unit; });
    return found != roster.heroes.end() ? &*found : nullptr;
}

std::vector<std::string> friend_names(const session::GameSession* session) {
    std::vector<std::string> names;
    // No session and no list yet both give an empty result. When the list arrives, the names
    // differ from those remembered and the table is rebuilt with the right buttons.
    if (session == nullptr || !session->player_roster) {
        return names;
    }
    names.reserve(session->player_roster->friends.size());
    for (const protocol::Friend& friend_entry : session->player_roster->friends) {
        names.push_back(friend_entry.name);
    }
    return names;
}

// Each waiting portrait asks for its image again until the answer is final. Ready sets the image;
// any other final answer leaves the portrait empty.
void fill_waiting_portraits(Commands& cmds,
                            Query<Entity, const PortraitWait&, ui::ImageNode&>& waiting,
                            Icons& icons, const IconSource* source, SharpImages* sharp,
                            const content::visuals::Visuals& visuals) {
    for (auto [entity, wait, image] : waiting) {
        const ImageAnswer answer =
            class_portrait_image(icons, source, visuals, wait.class_index, sharp);
        if (answer.state == ArtState::Waiting) {
            continue;
        }
        if (answer.state == ArtState::Ready) {
            image->image = answer.image;
        }
        // Taking the marker off ends the asking, so the row is no longer matched by the query in
        // later frames.
        cmds.entity(entity).remove<PortraitWait>();
    }
}

// Spawns just an empty column marked with `GraphsPanel`; the graphs themselves are not drawn here.
void spawn_graphs_panel(Commands& cmds, Entity body) {
    ui::Node panel;
    panel.flex_direction = ui::FlexDirection::Column;
    panel.align_items = ui::AlignItems::Center;
    cmds.spawn(panel, GraphsPanel{}).set_parent(body);
}

void spawn_table(Commands& cmds, Entity body, const std::vector<RowValues>& rows, bool has_own_team,
                 float elapsed) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const RowValues& row = rows[i];
        // A heading goes wherever the section changes, so the rows must arrive grouped by section,
        // as the partition in `fill_scoreboard` leaves them. Rows of mixed sections would repeat
        // the headings.
        if (i == 0 || row.is_first_section != rows[i - 1].is_first_section) {
            spawn_heading(cmds, body, row.is_first_section, has_own_team, i == 0);
        }
        spawn_row(cmds, body, row, elapsed, rows.size());
    }
}

void spawn_heading(Commands& cmds, Entity body, bool is_first_section, bool has_own_team,
                   bool is_first_heading) {
    ui::Node node;
    node.align_items = ui::AlignItems::Center;
    node.column_gap = ui::px(6);
    // The gap separates the second section from the rows above. It depends on the place, not on
    // the section: when the first section is empty, the second one's heading opens the table
    // without a gap.
    node.margin.top = ui::px(is_first_heading ? 0.0f : 8.0f);
    const Entity heading = cmds.spawn(node).set_parent(body).id();
    ui::Node mark;
    mark.width = ui::px(4);
    mark.height = ui::px(12);
    const ui::Color color = is_first_section ? look::first_section : look::second_section;
    cmds.spawn(mark, ui::BackgroundColor{color}).set_parent(heading);
    const char* words = is_first_section ? (has_own_team ? "Your team" : "Team 1")
                                         : (has_own_team ? "Enemy team" : "Team 2");
    cmds.spawn(ui::Text{words}, ui::TextFont{{}, 12.0f, ui::FontWeight::Normal},
               ui::TextColor{look::heading_text})
        .set_parent(heading);
}

// `heroes` is the number of rows in the whole table, not in the section, because the rating count
// is timed by it.
void spawn_row(Commands& cmds, Entity body, const RowValues& row, float elapsed,
               std::size_t heroes) {
    ui::Node row_node;
    row_node.height = ui::px(26);
    row_node.border = ui::UiRect::all(ui::px(1));
    row_node.align_items = ui::AlignItems::Center;
    // Each row has the one-pixel border, transparent for the others, so the own row is outlined
    // without being laid out differently.
    const Entity line =
        cmds.spawn(row_node, ui::BackgroundColor{look::row_face},
                   ui::BorderColor::all(row.is_own ? look::own_border : ui::transparent))
            .set_parent(body)
            .id();

    ui::Node stripe;
    stripe.width = ui::px(4);
    stripe.height = ui::percent(100);
    const ui::Color section = row.is_first_section ? look::first_section : look::second_section;
    cmds.spawn(stripe, ui::BackgroundColor{section}).set_parent(line);

    ui::Node portrait_node;
    portrait_node.width = ui::px(24);
    portrait_node.height = ui::px(24);
    ui::ImageNode portrait;
    portrait.mode = ui::ImageMode::Stretch;
    // An empty handle stands in until there is an image, and the black face shows in its place.
    portrait.image = row.portrait.value_or(render::Handle<render::Image>{});
    EntityCommands face = cmds.spawn(portrait_node, ui::BackgroundColor{ui::black}, portrait);
    face.set_parent(line);
    // The marker goes on the same entity as the image, because `fill_waiting_portraits` looks for
    // both together.
    if (row.waiting_portrait) {
        face.insert(PortraitWait{*row.waiting_portrait});
    }

    ui::Node main_node;
    main_node.height = ui::percent(100);
    main_node.padding = ui::UiRect{ui::px(6), ui::px(6), ui::px(0), ui::px(0)};
    main_node.flex_grow = 1.0f;
    main_node.align_items = ui::AlignItems::Center;
    main_node.justify_content = ui::JustifyContent::SpaceBetween;
    const Entity cell = cmds.spawn(main_node).set_parent(line).id();

    ui::Node bar;
    // Taken out of the flow, the bar does not count as an item when the cell spreads name, rating
    // and value, and it lies under them because it is spawned first.
    bar.position_type = ui::PositionType::Absolute;
    bar.left = ui::px(0);
    bar.top = ui::px(0);
    bar.height = ui::percent(100);
    // At half its growth a share of 0.75 is drawn 37.5% wide. `row.index` spans both sections, so
    // the growth runs through the table as one sequence.
    bar.width = ui::percent(row.share * 100.0f * bar_growth(elapsed, row.index));
    ui::Gradient gradient;
    // Half a turn, in radians: the gradient runs from the first stop at the top to the second at
    // the bottom.
    gradient.angle = std::numbers::pi_v<float>;
    const BarStops stops = bar_stops(row.bar_color);
    gradient.stops = {ui::ColorStop{stops.top, std::nullopt},
                      ui::ColorStop{stops.bottom, std::nullopt}};
    // `grow_meter_bars` sets the width again from this index and share, so they must be the values
    // used for the first width above.
    cmds.spawn(bar, ui::BackgroundGradient{{gradient}}, BarFill{row.index, row.share})
        .set_parent(cell);

    ui::Node name_group;
    name_group.column_gap = ui::px(4);
    name_group.align_items = ui::AlignItems::Center;
    const Entity group = cmds.spawn(name_group).set_parent(cell).id();
    const ui::TextFont row_font{{}, 14.0f, ui::FontWeight::Normal};
    cmds.spawn(ui::Text{row.name}, row_font, ui::TextColor{ui::white}, look::row_shadow,
               ui::TextLayout{ui::Justify::Left, ui::LineBreak::WordBoundary})
        .set_parent(group);

    if (row.rating) {
        const RatingChange& rating = *row.rating;
        // An unchanged rating takes the colour of a gain.
        const ui::Color color = rating.after >= rating.before ? look::rating_up : look::rating_down;
        // The text starts at the count's present point, and `RatingCount` gives `count_rating`
        // both ends to continue from.
        const float progress = count_progress(elapsed, heroes);
        cmds.spawn(ui::Text{format_rating(rating.before, rating.after, progress)}, row_font,
                   ui::TextColor{color}, look::row_shadow,
                   ui::TextLayout{ui::Justify::Center, ui::LineBreak::WordBoundary},
                   RatingCount{rating.before, rating.after})
            .set_parent(cell);
    }
    cmds.spawn(ui::Text{row.value}, row_font, ui::TextColor{ui::white}, look::row_shadow,
               ui::TextLayout{ui::Justify::Right, ui::LineBreak::WordBoundary})
        .set_parent(cell);

    // One node for both cases below, so the button and the empty slot take the same width and
    // margins, 84 pixels in all.
    ui::Node slot;
    slot.width = ui::px(look::friend_width);
    slot.margin.left = ui::px(3);
    slot.margin.right = ui::px(3);
    if (row.button) {
        slot.height = ui::px(20);
        slot.border = ui::UiRect::all(ui::px(1));
        slot.justify_content = ui::JustifyContent::Center;
        slot.align_items = ui::AlignItems::Center;
        // A copy for the click handler to keep, since `row` is gone once the table has been built
        // and the button lives on.
        const FriendTarget target = *row.button;
        // The raw pointer click is stopped at the button so that it does not reach the elements
        // around it; the request itself hangs on the separate `Clicked` event.
        const Entity button =
            cmds.spawn(slot, ui::BackgroundColor{look::friend_face},
                       ui::BorderColor::all(look::friend_border), UiButton{}, Name{"Add Friend"})
                .set_parent(line)
                .observe([](Trigger<ui::Pointer<ui::Click>> click) { click.propagate(false); })
                .observe([target](Trigger<Clicked>, NonSendMut<online::NetState> net) {
                    // The session is looked up at the time of the click, so a button that outlives
                    // its session does nothing.
                    request_friend(target, *net);
                })
                .id();
        // The label ignores the pointer, so a click on the words lands on the button beneath.
        cmds.spawn(ui::Text{"Add Friend"}, ui::TextFont{{}, 11.0f, ui::FontWeight::Normal},
                   ui::TextColor{look::friend_label}, ui::Pickable::ignore())
            .set_parent(button);
    } else if (row.has_button_column) {
        // Without this empty slot the cell would grow into the free space, and the bars and values
        // of such rows would end further right than those beside a button.
        cmds.spawn(slot).set_parent(line);
    }
}

}  // namespace

BarStops bar_stops(ui::Color bar_color) noexcept {
    // NOTE: a light class colour (white, yellow) under the white names and values would leave
    // them unreadable, so the bar is darkened, hue kept, until white text stands out from its
    // lightest part; darker colours keep the plain 0.95 and 0.55.
    const ui::Color top = darkened_under(scaled_linear(bar_color, 0.95f), ui::white,
                                         look::text_contrast);
    // `top` already holds the factor 0.95, so it is divided out to reach 0.55 of the bar colour: a
    // linear channel of 0.1 gives 0.095 at the top and 0.055 at the bottom. Starting from `top`
    // also carries any darkening over to the lower stop, keeping the two in proportion.
    return BarStops{top, scaled_linear(top, 0.55f / 0.95f)};
}

namespace {

// The factor is applied to linear light, not to the sRGB values, which keeps the channels in
// proportion and so the hue. The result is opaque whatever the alpha of `color`.
ui::Color scaled_linear(ui::Color color, float factor) {
    const glm::vec4 linear = ui::to_linear(color);
    return ui::srgba(ui::linear_to_srgb(linear.r * factor), ui::linear_to_srgb(linear.g * factor),
                     ui::linear_to_srgb(linear.b * factor), 1.0f);
}

}  // namespace

}  // namespace vornhall::play::scoreboard
