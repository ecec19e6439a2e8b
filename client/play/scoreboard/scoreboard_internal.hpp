#pragma once
// The scoreboard's systems in the order the plugin schedules them, and the pure rules they are
// built from (kept apart so the tests can hold them to their tables).
//
// Sections: Resets and flow · Window · Table · Reveal · Solo Shuffle line

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/app/time.hpp"
#include "engine/transform/transform.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "client/online/net_plugin.hpp"
#include "client/online/net_state.hpp"
#include "client/play/replay/analysis.hpp"
#include "client/play/replay/replay.hpp"
#include "client/play/scoreboard/scoreboard.hpp"
#include "client/play/shared/lobby_requests.hpp"
#include "client/play/shared/prelude.hpp"
#include "client/play/shared/scoreboard_links.hpp"
#include "client/play/shared/shared.hpp"
#include "client/play/shared/sounds_record.hpp"
#include "client/toolkit/appear.hpp"
#include "client/toolkit/skin.hpp"
#include "client/toolkit/toast.hpp"
#include "client/toolkit/ui.hpp"
#include "client/wc3/sound/sound.hpp"
#include "content/visuals/visuals.hpp"
#include "protocol/client_messages.hpp"
#include "session/session.hpp"

namespace vornhall::play::scoreboard {

// --- Resets and flow ---

/// Queues the insertion of `FinalScore{}` (on leaving `InWorld`).
void reset_final_score(ecs::Commands cmds);
/// Queues the insertion of `ShuffleStanding{}` (on leaving `InWorld`).
void reset_shuffle_standing(ecs::Commands cmds);
/// Queues the insertion of `Shown{}` (on leaving `InWorld`).
void reset_shown(ecs::Commands cmds);
/// Queues the insertion of `Reveal{}` (on leaving `InWorld`).
void reset_reveal(ecs::Commands cmds);

/// First of the chain: takes the frame's world entries (clear), final scores (fill, and a
/// standing with its time) and Solo Shuffle standings, then clears a live result once the
/// session's newest snapshot is past its end in a phase other than over.
void take_final_score(ecs::MessageReader<online::ServerEvent> events,
                      ecs::NonSend<online::NetState> net, ecs::ResMut<FinalScore> final_score,
                      ecs::ResMut<ShuffleStanding> standing);

/// Eighth of the chain: the result sound with the music's fade once per reveal, the rating
/// chime once when the count ends.
void play_reveal_sounds(
    ecs::OptRes<Sounds> sounds, ecs::Res<FinalScore> final_score, ecs::ResMut<Reveal> reveal,
    ecs::Query<ecs::Entity, const wc3::PlayingSound&, ecs::Without<wc3::Stopping>> playing,
    ecs::MessageWriter<wc3::SoundCue> cues, ecs::Commands cmds);

/// The `ended_at` of a result that arrives now: the newest snapshot's tick, or the estimated
/// server tick now when the session's clock is synced and that is later.
[[nodiscard]] std::uint64_t result_tick(const session::GameSession& session,
                                        net::Clock::time_point now);

/// Whether the newest snapshot of `session` shows the next round under way after a result
/// that ended at `ended_at`: a snapshot past that tick in a phase other than over.
[[nodiscard]] bool next_round_begun(const session::GameSession& session, std::uint64_t ended_at);

// --- Window ---

/// On entering `InWorld`: the window tree, hidden; its leave row is chosen from the seat (a
/// session without a unit of one's own watches from the stands) and whether a replay runs.
void spawn_scoreboard(ecs::Commands cmds, ecs::NonSend<online::NetState> net,
                      ecs::OptRes<replay::Watching> watching);

/// Second of the chain: offers the Graphs tab while the replay's analysis exists or is being
/// read and no kept match is shown, and falls back from the graphs to "Damage Done" when it is
/// not offered.
void mark_graphs_tab(ecs::Res<FinalScore> final_score, ecs::OptRes<replay::Analysis> analysis,
                     ecs::OptRes<replay::Reading> reading, ecs::ResMut<Shown> shown,
                     ecs::Query<ui::Node&, ecs::With<GraphsTab>> tabs);

/// Ninth of the chain: the tab of the shown view is the carved one.
void mark_meter_tabs(ecs::Res<Shown> shown, ecs::Query<const MeterTab&, Carved&> tabs);

/// Tenth of the chain: Queue Again is shown once a queue choice is recorded.
void show_queue_again(ecs::Res<QueueAgain> queue,
                      ecs::Query<ui::Node&, ecs::With<QueueAgainButton>> buttons);

/// Eleventh of the chain, in frames where `FinalScore` changed: a kept match lifts the window
/// over the history window and makes it dismissable; the leave row waits while a Solo Shuffle
/// goes on and is gone for a kept match.
void place_leave_buttons(
    ecs::Res<FinalScore> final_score,
    ecs::Query<ecs::Entity, ui::GlobalZIndex&, ecs::With<ScoreboardRoot>> roots,
    ecs::Query<ui::Node&, ecs::With<LeaveButtons>> rows, ecs::Commands cmds);

/// Empties `FinalScore` (the close button's and the dismiss event's one-shot system).
void dismiss_scoreboard(ecs::ResMut<FinalScore> final_score);

/// Where the toasts hang while the scoreboard panel shows: in the band above it, so a notice
/// never covers the title.
inline constexpr ToastPlace toasts_above_panel{.top = 4.0f, .max_width = 420.0f};

/// Last of the chain: while the panel is shown the toasts hang above it
/// (`toasts_above_panel`); once it hides, a place the scoreboard put goes back to the
/// default. Without `ToastPlace` (no toasts in the app) it does nothing.
void make_room_for_toasts(
    ecs::Query<const transform::Visibility&, ecs::With<ScoreboardPanel>> panels,
    ecs::OptResMut<ToastPlace> place);

/// On leaving `InWorld`: a toast place the scoreboard put goes back to the default.
void give_toasts_their_place_back(ecs::OptResMut<ToastPlace> place);


/// The leave-row choice fixed when the window is built.
enum class LeaveRow : std::uint8_t {
    /// "Queue Again", "Watch Replay", "Leave Zizor".
    Participant,
    /// "Leave Zizor".
    Spectator,
    /// "Leave Replay".
    Replay,
};

/// The leave row of a player in the stands or not, with or without a replay running.
[[nodiscard]] LeaveRow leave_row_of(bool watches_from_stands, bool replay_running);

// --- Table ---

/// The player an "Add Friend" button asks for: by name (a kept match) or by unit (live).
using FriendTarget = protocol::FriendRef;

/// The heroes of a meter, the text kind of their values.
enum class MeterKind : std::uint8_t { Amount, Count };

/// Marker of a row's portrait still on its way; `fill_scoreboard` asks for it again.
struct PortraitWait {
    std::uint8_t class_index = 0;
};

/// What `fill_scoreboard` remembers between frames.
struct TableMemory {
    /// The friends' names as last seen.
    std::vector<std::string> friends_seen;
    /// The roster last warned about for a class the content does not hold.
    std::optional<ScoreRoster> warned;
};

/// What the rows are drawn with: icons, their sources and the class colours.
struct ScoreboardArt : ecs::ParamGroup {
    ecs::Res<content::visuals::Visuals> visuals;
    ecs::ResMut<Icons> icons;
    ecs::OptRes<IconSource> source;
    ecs::OptResMut<SharpImages> sharp;
    ecs::OptRes<ClassColors> colors;
};

/// The table's title, length line, rows and portraits waiting for their image.
struct ScoreboardWidgets : ecs::ParamGroup {
    ecs::Query<ui::Text&, ui::TextColor&, ecs::With<ScoreboardTitle>> titles;
    ecs::Query<ui::Text&, ecs::With<ScoreboardLength>, ecs::Without<ScoreboardTitle>> lengths;
    ecs::Query<ecs::Entity, ecs::With<ScoreboardRows>> bodies;
    ecs::Query<ecs::Entity, const PortraitWait&, ui::ImageNode&> waiting;
};

/// The final score, what is shown and how far it is revealed.
struct ScoreboardScore : ecs::ParamGroup {
    ecs::Res<FinalScore> final_score;
    ecs::Res<Shown> shown;
    ecs::Res<Reveal> reveal;
};

/// Fourth of the chain, in its own `ScoreboardSystems::Table` set: when the result, the view or
/// the friends list changed, writes the title and the length line and rebuilds the body (the
/// table of the meter, or the graphs panel); fills portraits that were still on their way.
void fill_scoreboard(ecs::Commands cmds, ScoreboardWidgets widgets,
                     ecs::NonSend<online::NetState> net, ecs::Res<Content> content,
                     ScoreboardArt art, ScoreboardScore score, ecs::Local<TableMemory> memory);

/// The roster of the session's match: its entries with their classes, units, bot flags and
/// teams, the own unit and its team; empty without a session.
[[nodiscard]] ScoreRoster live_roster(const session::GameSession* session);

/// Marks heroes whose class index is past the pack's `class_count` as of an unknown class;
/// whether any was.
bool forget_foreign_classes(ScoreRoster& roster, std::size_t class_count);

/// The "Add Friend" target of `unit`: none for heroes without a roster entry, the own hero,
/// heroes of an unknown class, bots and friends; else by name for a kept roster and by unit.
[[nodiscard]] std::optional<FriendTarget> friend_target(std::uint16_t unit,
                                                        const ScoreRoster& roster, bool is_kept,
                                                        std::span<const std::string> friends);

/// The value text of a row: an amount with its rate and share, or a plain count (also for 0).
[[nodiscard]] std::string meter_value_text(std::uint64_t value, MeterKind kind, double seconds,
                                           std::uint64_t total);

/// "Match length {m}:{ss}", with " · Watched by {names}" when anyone watched.
[[nodiscard]] std::string length_text(std::uint64_t length_ticks,
                                      std::span<const std::string> spectators);

/// The title text and colour for a winner seen from `own_team`.
[[nodiscard]] std::pair<std::string, ui::Color> title_of(std::optional<std::uint8_t> winner,
                                                         std::optional<std::uint8_t> own_team);

/// Sends the add-friend request for `target` over the session (nothing without one).
void request_friend(const FriendTarget& target, online::NetState& net);

// --- Reveal ---

/// On entering `InWorld`: the dim and the banner, hidden.
void spawn_result_banner(ecs::Commands cmds);

/// Third of the chain: starts a reveal for a new result (at once for a kept one), advances it,
/// and ends it when the result goes, with the rating toast when its count never finished. A
/// player without a unit of their own, or watching a replay, reads the result as a watcher.
void drive_reveal(ecs::Res<ecs::RealTime> time, ecs::Res<FinalScore> final_score,
                  ecs::NonSend<online::NetState> net, ecs::OptRes<replay::Watching> watching,
                  ecs::ResMut<Reveal> reveal, ecs::MessageWriter<Toast> toasts);

/// What `animate_banner` last wrote into the banner.
struct BannerMemory {
    std::uint8_t outcome = reveal_outcome::none;
    std::uint8_t team = 0;
};

/// Fifth of the chain: the banner for the first 1.5 s, then the panel; the dim eased toward
/// its alpha; the banner's text and rule in the outcome's colour.
void animate_banner(
    ecs::Res<ecs::RealTime> time, ecs::Res<Reveal> reveal,
    ecs::Query<transform::Visibility&, ecs::With<Banner>, ecs::Without<ScoreboardPanel>,
               ecs::Without<Dim>>
        banners,
    ecs::Query<transform::Visibility&, ecs::With<ScoreboardPanel>, ecs::Without<Dim>,
               ecs::Without<Banner>>
        panels,
    ecs::Query<ui::BackgroundColor&, transform::Visibility&, ecs::With<Dim>,
               ecs::Without<BannerRule>, ecs::Without<Banner>, ecs::Without<ScoreboardPanel>>
        dims,
    ecs::Query<ui::Text&, ui::TextColor&, ecs::With<BannerText>> texts,
    ecs::Query<ui::BackgroundColor&, ecs::With<BannerRule>, ecs::Without<Dim>> rules,
    ecs::Local<BannerMemory> memory);

/// Sixth of the chain: each row's bar at its width of the reveal's time.
void grow_meter_bars(ecs::Res<Reveal> reveal, ecs::Query<const BarFill&, ui::Node&> bars);

/// Seventh of the chain: each rating text at the count's point of the reveal's time.
void count_rating(ecs::Res<FinalScore> final_score, ecs::Res<Reveal> reveal,
                  ecs::Query<const RatingCount&, ui::Text&> ratings);

/// The two stops of a row's bar gradient, top and bottom (sRGB, opaque).
struct BarStops {
    ui::Color top;
    ui::Color bottom;
};

/// The gradient of a bar in `bar_color`: its linear channels times 0.95 at the top and 0.55
/// at the bottom, darkened as a whole where white text would not stand out 4.5:1 from the top.
[[nodiscard]] BarStops bar_stops(ui::Color bar_color) noexcept;

/// 1 − (1 − x)³.
[[nodiscard]] float ease_out(float x) noexcept;

/// The eased growth (0 to 1) of the bar of row `row` at `elapsed` seconds.
[[nodiscard]] float bar_growth(float elapsed, std::size_t row) noexcept;

/// The eased progress (0 to 1) of the rating count of a table of `heroes` rows.
[[nodiscard]] float count_progress(float elapsed, std::size_t heroes) noexcept;

/// The banner's text and colour of a reveal outcome (empty text for none).
[[nodiscard]] std::pair<std::string, ui::Color> banner_look(std::uint8_t outcome,
                                                            std::uint8_t winner_team);

/// The dim's alpha after a frame of `dt` seconds from `alpha` toward `target`.
[[nodiscard]] float ease_dim(float alpha, float target, float dt) noexcept;

// --- Solo Shuffle line ---

/// Last of the chain: the Solo Shuffle line under the title, or the line collapsed.
void update_shuffle_line(ecs::Res<FinalScore> final_score, ecs::Res<ShuffleStanding> standing,
                         ecs::NonSend<online::NetState> net,
                         ecs::Query<ui::Node&, ui::Text&, ecs::With<ScoreboardShuffle>> lines);

/// The countdown to the next round, milliseconds.
inline constexpr std::int64_t next_round_ms = 8000;

/// The Solo Shuffle line of `final_score` seen by `session`'s player at `now`; none when the
/// result is not a Solo Shuffle round of a live match.
[[nodiscard]] std::optional<std::string> shuffle_line(const FinalScore& final_score,
                                                      std::optional<net::Clock::time_point> since,
                                                      net::Clock::time_point now,
                                                      const session::GameSession* session);

}  // namespace vornhall::play::scoreboard
