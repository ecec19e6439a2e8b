#pragma once
// The leaderboard NPC's page: the rated standings of one bracket, narrowed to a class or to a
// specialisation by the chips above the table, with the player's own best place under it.
// Opening the page asks the account server for all four brackets of the filter in force at
// once, so the bracket tabs never wait; the answers are kept for the whole run, so a reopened
// page shows the last standings at once until fresher ones replace them. The page's nodes
// are built by the NPC dialog; these systems fill its chips and table.
//
//     // 4 wins of 7 games
//     wins_losses_text(entry) == "4 – 3" && win_rate_text(entry) == "57%"
//
// Sections: Plugin -- Components -- Operations -- Systems -- One-shot actions

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/ui/color.hpp"
#include "engine/ui/decoration.hpp"
#include "engine/ui/text.hpp"

#include "client/account/leaderboard.hpp"
#include "client/account/session.hpp"
#include "client/base/launch_options.hpp"
#include "client/play/lobby/npcs/npcs.hpp"
#include "client/play/shared/prelude.hpp"
#include "client/play/shared/shared.hpp"
#include "client/toolkit/skin.hpp"
#include "client/toolkit/ui.hpp"

namespace vornhall::content::visuals {
struct Visuals;
}  // namespace vornhall::content::visuals

namespace vornhall::play {

struct ChosenBracket;

namespace leaderboard {

// --- Plugin ---

/// Creates the empty `account::Board` (unless present); in the town, one chain:
/// `poll_standings`, `fill_class_row`, `fill_spec_row`, `carve_bracket_tabs`,
/// `paint_class_tabs`, `carve_spec_tabs`, `fill_standings`. The NPC dialog runs `open` as the
/// page opens, and its bracket tabs set the board's bracket.
struct LeaderboardPlugin {
    void build(ecs::App& app) const;
};

// --- Components ---

/// A class chip: its class key; none for "All" (component on the chip's button).
struct ClassTab {
    std::optional<std::string> class_name;
};

/// A specialisation chip: its spec key; none for "All specs" (component on the chip's button).
struct SpecTab {
    std::optional<std::string> spec;
};

// --- Operations ---

/// What a finished call gives: its key and its answer.
struct FinishedFetch {
    account::LeaderboardKey key;
    account::LeaderboardResult result;
    /// The call ended without an answer: its key may be asked again.
    bool is_lost = false;
};

/// Looks at a call's answer without waiting: keeps a call still running (true); drops one
/// that answered, adding its answer (a failure as its player-facing text) to `finished`, and
/// drops one that ended without an answer as a failed call with the lost-connection text.
[[nodiscard]] bool take_finished_fetch(account::LeaderboardCall& call,
                                       std::vector<FinishedFetch>& finished);

/// An entry's specialisation and class as the table names them: "{spec} {class}" when
/// `is_long` and the class has the entry's spec, the spec alone when not `is_long`; the class's
/// name for an entry without a spec or with one its class doesn't have; the raw class key for
/// a class the pack doesn't have.
[[nodiscard]] std::string spec_label(const content::Pack& pack,
                                     const account::LeaderboardEntry& entry, bool is_long);

/// "{wins} – {losses}", the losses being games minus wins and never below 0.
[[nodiscard]] std::string wins_losses_text(const account::LeaderboardEntry& entry);

/// The win rate rounded to the nearest whole percent, halves up: "57%"; "–" without games.
[[nodiscard]] std::string win_rate_text(const account::LeaderboardEntry& entry);

/// The table's one line for an empty list under `filter` in `bracket`: "No rated {} matches
/// yet." for every class, "No {} has played a rated {} match yet." naming the class (or the
/// spec and the class) by the pack's names, or by the raw keys it doesn't have.
[[nodiscard]] std::string empty_list_text(const content::Pack& pack,
                                          const account::LeaderboardFilter& filter,
                                          account::LeaderboardBracket bracket);

/// The own-place line and its colour: "Your best here: #{} · {} · {}" in gold for the first
/// entry named `name`; else "You're not in this top 50 yet." with 50 entries or more, or
/// "You're not on this list yet.", in plain.
struct StandingLine {
    std::string text;
    ui::Color color;
};
[[nodiscard]] StandingLine standing_line(const content::Pack& pack,
                                         const std::vector<account::LeaderboardEntry>& entries,
                                         std::string_view name);

/// Queues the table's single message line under `rows`.
void spawn_table_message(ecs::Commands& cmds, ecs::Entity rows, std::string_view text);

/// Queues a class chip under `row`: "All" without a class, else the class's portrait (when
/// given) in a 34 px frame with the class's tooltip; a press chooses its filter.
void spawn_class_tab(ecs::Commands& cmds, ecs::Entity row, std::optional<std::string> class_name,
                     std::optional<content::ClassId> class_id, std::optional<ImageAnswer> icon);

/// Queues a specialisation chip under `row` labelled `label`: gold for "All specs" (no spec),
/// else in the class colour; a press chooses its filter.
void spawn_spec_tab(ecs::Commands& cmds, ecs::Entity row, const content::ClassEntry& entry,
                    std::optional<std::string> spec, std::string_view label);

// --- Systems ---

/// Files the answers of the calls that finished, marking the board changed only then; a call
/// that ended without an answer leaves its key unasked, so choosing its filter asks again.
void poll_standings(ecs::ResMut<account::Board> board);

/// Fills every class row not filled yet: "All", then one chip per class with its portrait;
/// again next frame while a portrait is on its way.
void fill_class_row(ecs::Res<Content> content, ecs::OptRes<content::visuals::Visuals> visuals,
                    ecs::OptResMut<Icons> icons, ecs::OptRes<IconSource> source,
                    ecs::OptResMut<SharpImages> sharp,
                    ecs::Query<ecs::Entity, board::ClassRow&> rows, ecs::Commands cmds);

/// Refills every spec row whose class is not the filter's: the class's name with "All specs"
/// and one chip per spec, or "Every class".
void fill_spec_row(ecs::Res<account::Board> board, ecs::Res<Content> content,
                   ecs::Query<ecs::Entity, board::SpecRow&> rows, ecs::Commands cmds);

/// Carves the bracket tab of the board's bracket.
void carve_bracket_tabs(ecs::Res<account::Board> board,
                        ecs::Query<const board::Tab&, Carved&> tabs);

/// Borders and fills the class chip of the filter's class (the class colour, gold for "All").
void paint_class_tabs(ecs::Res<account::Board> board,
                      ecs::Query<const ClassTab&, ui::BorderColor&, ui::BackgroundColor&> tabs);

/// Carves the spec chip of the filter's spec ("All specs" under a class filter).
void carve_spec_tabs(ecs::Res<account::Board> board, ecs::Query<const SpecTab&, Carved&> tabs);

/// Where the standings' icons come from.
struct StandingArt : ecs::ParamGroup {
    ecs::OptRes<content::visuals::Visuals> visuals;
    ecs::OptResMut<Icons> icons;
    ecs::OptRes<IconSource> source;
    ecs::OptResMut<SharpImages> sharp;
};

/// The board's rows and standings.
struct StandingWidgets : ecs::ParamGroup {
    ecs::Query<ecs::Entity, ecs::Ref<board::Rows>> rows;
    ecs::Query<ui::Text&, ui::TextColor&, ecs::With<board::Standing>> standings;
};

/// Rebuilds the table when the board changed, the page is new or portraits are on their way;
/// keeps the own-place line.
void fill_standings(ecs::Res<account::Board> board, ecs::Res<Content> content,
                    ecs::OptRes<account::Session> session, StandingArt art, StandingWidgets widgets,
                    ecs::Local<bool> portraits_pending, ecs::Commands cmds);

// --- One-shot actions ---

/// The page opens: shows the chosen bracket, forgets what was asked and the calls in flight,
/// keeps the answers, and asks for the four brackets of the filter in force.
void open(ecs::Res<ChosenBracket> chosen, ecs::OptRes<account::Session> session,
          ecs::Res<base::LaunchOptions> options, ecs::ResMut<account::Board> board);

}  // namespace leaderboard

}  // namespace vornhall::play
