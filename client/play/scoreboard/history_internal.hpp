#pragma once
// The match history's systems in the order the plugin schedules them, and the pure rules
// they are built from (kept apart so the tests can hold them to their tables).
//
// Sections: Keeping · Window · Texts

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/core/clock.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "client/online/net_plugin.hpp"
#include "client/online/net_state.hpp"
#include "client/play/replay/replay.hpp"
#include "client/play/scoreboard/history.hpp"
#include "client/play/scoreboard/scoreboard.hpp"
#include "client/play/shared/prelude.hpp"
#include "client/play/shared/scoreboard_links.hpp"
#include "client/play/shared/shared.hpp"
#include "client/toolkit/icon_cache.hpp"
#include "content/visuals/visuals.hpp"

namespace vornhall::play::scoreboard {

// --- Keeping ---

/// The wall clock the history stamps and ages matches by (resource; absent: the system
/// clock). Swapped by tests.
struct HistoryClock {
    std::function<WallClock::time_point()> now = [] { return WallClock::now(); };
};

/// Whole seconds since the Unix epoch, rounded down; none before the epoch.
[[nodiscard]] std::optional<std::uint64_t> unix_seconds(WallClock::time_point at);

/// The record of a finished match as `own`'s player saw it: heroes for the totals with a roster
/// entry (the first of a unit), in the outcome's order; none when `own` has no roster entry.
/// A class index past the pack's classes gives a hero without a class and sets `foreign_class`.
[[nodiscard]] std::optional<MatchRecord> match_record_of(
    const MatchOutcome& outcome, std::span<const protocol::RosterEntry> roster,
    std::uint16_t own, bool practice, std::uint64_t ended, const content::Pack& pack,
    bool& foreign_class);

/// The result last handled since the last world entry (system-local).
struct LastResult {
    std::optional<ResultKey> key;
};

/// First of the chain: keeps each new final score of the signed-in account's own matches
/// at the front of `History` (at most 20) and writes the account's file. A result is handled
/// once per world entry; nothing is kept while a replay is watched.
void keep_finished_match(ecs::MessageReader<online::ServerEvent> events,
                         ecs::NonSend<online::NetState> net,
                         ecs::OptRes<account::Session> session, ecs::Res<Content> content,
                         ecs::OptRes<replay::Watching> watching,
                         ecs::OptRes<HistoryClock> clock, ecs::ResMut<History> history,
                         ecs::Local<LastResult> last_result);

// --- Window ---

/// Puts `HistoryWindow` back to closed (on leaving `InWorld`).
void reset_history_window(ecs::Commands cmds);

/// Second of the chain: spawns the window when it is to be open and none is there, despawns
/// it when it is to be closed.
void show_history_window(ecs::Res<HistoryWindow> window,
                         ecs::Query<ecs::Entity, ecs::With<HistoryPanel>> panels,
                         ecs::Commands cmds);

/// Whether the last build of the rows waits for portraits (system-local).
struct PortraitsPending {
    bool is_pending = false;
};

/// What the rows are drawn with: icons, their sources and the class colours.
struct HistoryArt : ecs::ParamGroup {
    ecs::Res<content::visuals::Visuals> visuals;
    ecs::ResMut<Icons> icons;
    ecs::OptRes<IconSource> source;
    ecs::OptResMut<SharpImages> sharp;
    ecs::OptRes<ClassColors> colors;
};

/// The history's clock and the last recording.
struct HistoryTimes : ecs::ParamGroup {
    ecs::OptRes<HistoryClock> clock;
    ecs::OptRes<replay::LastRecording> last;
};

/// Third of the chain: rebuilds a rows area when it is new, `History` changed, or the last
/// build waited for portraits.
void fill_history_rows(ecs::Res<History> history, ecs::OptRes<account::Session> session,
                       ecs::Res<Content> content, HistoryArt art, HistoryTimes times,
                       ecs::Query<ecs::Entity, ecs::Ref<HistoryRows>> areas,
                       ecs::Local<PortraitsPending> pending, ecs::Commands cmds);

/// Whether the kept recording (its wall-time `span`) is that of the history's newest match,
/// kept at `ended` (Unix seconds) as it ended.
[[nodiscard]] bool is_recorded(std::uint64_t ended,
                               const std::optional<replay::RecordedSpan>& span);

/// Writes `FinalScore` from a kept match, which the scoreboard then shows over the window.
void show_kept_match(const MatchRecord& match, const content::Pack& pack,
                     FinalScore& final_score);

// --- Texts ---

/// The heroes with a class of the account's team, then those of the other teams.
[[nodiscard]] std::pair<std::vector<const HeroRecord*>, std::vector<const HeroRecord*>>
split_teams(const MatchRecord& match);

/// "Victory", "Draw" or "Defeat" and its colour.
[[nodiscard]] std::pair<std::string, ui::Color> result_look(const MatchRecord& match);

/// "{kind} {bracket} · {m}:{ss} · {age}", the age from `now` (none: no time).
[[nodiscard]] std::string details_text(const MatchRecord& match,
                                       std::optional<std::uint64_t> now);

/// "just now", "{} min ago", "{} hr ago", "1 day ago" or "{} days ago".
[[nodiscard]] std::string age_text(std::uint64_t age_seconds);

/// The rating change of the first own hero, "{after} ({:+})" and its colour; none when that
/// hero has no rating or there is none.
[[nodiscard]] std::optional<std::pair<std::string, ui::Color>> rating_look(
    const MatchRecord& match);

/// "Top damage …", "Top healing …" and "Killing blows …" joined with " · "; empty when none
/// applies.
[[nodiscard]] std::string statistics_text(const MatchRecord& match);

}  // namespace vornhall::play::scoreboard
