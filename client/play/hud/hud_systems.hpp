#pragma once
// The HUD's per-frame systems, registered by `HudPlugin` in `PlaySet::Present`. Each writes a
// UI component only when its value changes.

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/app/time.hpp"
#include "engine/transform/transform.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "client/base/states.hpp"
#include "client/online/net_plugin.hpp"
#include "client/online/net_state.hpp"
#include "client/play/castbar/cast_bar.hpp"
#include "client/play/hud/hud.hpp"
#include "client/play/hud/hud_internal.hpp"
#include "client/play/scoreboard/scoreboard.hpp"
#include "client/play/shared/cast_feedback.hpp"
#include "client/play/shared/keeps_columns_clear.hpp"
#include "client/play/shared/prelude.hpp"
#include "client/play/shared/shared.hpp"
#include "client/play/shared/sounds_record.hpp"
#include "client/play/shared/top_bar.hpp"
#include "client/settings/settings.hpp"
#include "client/toolkit/icon_cache.hpp"
#include "client/toolkit/ui.hpp"
#include "content/visuals/visuals.hpp"

namespace vornhall::play::hud::detail {

// --- Match corner (while `AppState` is Match) ---

/// What the match corner keeps between frames.
struct CornerMemory {
    /// The dampening's whole tenths of the last frame (0 while unknown).
    std::uint32_t last_tenths = 0;
    /// Seconds left of the dampening row's pop.
    float pulse = 0.0f;
};

/// Where the corner's icons come from.
struct CornerArt : ecs::ParamGroup {
    ecs::Res<content::visuals::Visuals> visuals;
    ecs::ResMut<Icons> icons;
    ecs::OptRes<IconSource> source;
    ecs::OptRes<SharpImages> sharp;
};

/// The corner's rows, icons and texts.
struct CornerWidgets : ecs::ParamGroup {
    ecs::Query<ui::Node&, ui::UiTransform&, ecs::With<DampeningRow>> rows;
    ecs::Query<ui::Node&, ui::ImageNode&, transform::Visibility&, ecs::With<DampeningIcon>>
        row_icons;
    ecs::Query<ui::Text&, ecs::With<DampeningText>> dampening_texts;
    ecs::Query<ui::Text&, ecs::With<PhaseText>> phase_texts;
};

/// The dampening row (its display, pop, text and icon) and the phase text.
void update_match_corner(ecs::NonSend<online::NetState> net, ecs::Res<Content> content,
                         ecs::Res<ecs::Time> time, CornerArt art, ecs::Local<CornerMemory> memory,
                         CornerWidgets widgets);

/// The big countdown: 3, 2, 1 before the gates open, then "Fight!", each popping and fading.
/// On a window narrower than `countdown_fit::full_width` its text is smaller in proportion,
/// so it stays between the teammates' and the enemies' cast bars.
void update_countdown(ecs::NonSend<online::NetState> net,
                      ecs::Query<ui::Text&, ui::UiTransform&, ui::TextColor&, ui::TextFont&,
                                 const ui::ComputedNode&, ecs::With<Countdown>>
                          countdowns);


/// The Solo Shuffle round text.
void update_shuffle_round(ecs::NonSend<online::NetState> net,
                          ecs::Res<scoreboard::ShuffleStanding> standing,
                          ecs::Query<ui::Text&, ecs::With<ShuffleRound>> rounds);

/// Keeps the match corner 14 px from the screen's top edge, or below a bar across the top of
/// the screen when the bar reaches further down and comes near the corner sideways.
void place_match_corner(
    ecs::OptRes<TopBar> top_bar,
    ecs::Query<ui::Node&, const ui::ComputedNode&, ecs::With<MatchCorner>> corners);

// --- Combat log ---

/// Appends a sentence for each combat event the log tells, keeping the newest 50.
void write_combat_log(ecs::MessageReader<online::ServerEvent> events,
                      ecs::NonSend<online::NetState> net, ecs::Res<Content> content,
                      ecs::OptRes<ecs::State<AppState>> state, ecs::ResMut<CombatLog> log,
                      ecs::Local<UnknownIds> unknown);

// --- Readouts and status lines ---

/// What the frame-rate readout keeps between frames.
struct FpsMemory {
    /// Seconds; 0 until the first frame with a positive delta.
    float smoothed = 0.0f;
    float timer = 0.0f;
};

/// What the latency readout keeps between frames.
struct LatencyMemory {
    float timer = 0.0f;
    /// The server was silent at the last frame.
    bool was_silent = false;
};

/// The frame-rate readout: shown with `show_fps` outside a replay, rewritten every 0.5 s.
void update_fps_text(ecs::Res<ecs::RealTime> time, ecs::Res<Settings> settings,
                     ecs::NonSend<online::NetState> net, ecs::Local<FpsMemory> memory,
                     ecs::Query<ui::Node&, ui::Text&, ecs::With<FpsText>> readouts);

/// The latency readout: shown with `show_latency` while the ping is known, outside a replay;
/// rewritten every 0.5 s and at once when the server falls silent or is heard again.
void update_latency_text(ecs::Res<ecs::RealTime> time, ecs::Res<Settings> settings,
                         ecs::NonSend<online::NetState> net, ecs::Local<LatencyMemory> memory,
                         ecs::Query<ui::Node&, ui::Text&, ui::TextColor&, ecs::With<LatencyText>>
                             readouts);

/// The three error lines and the connection status line.
void update_status_texts(
    ecs::NonSend<online::NetState> net, ecs::Res<CastFeedback> feedback,
    ecs::Query<const ErrorText&, ui::Text&, ui::TextColor&, ui::UiTransform&> errors,
    ecs::Query<ui::Text&, ecs::With<StatusText>, ecs::Without<ErrorText>> statuses);

/// Moves the connection status line, and the town's readouts, below the shown panels marked
/// `KeepsStatusClear` (the town's social panel and the lobby's bar; for the readouts with their
/// framed art) that their own places at the top left and top right would cover, and back to
/// their places when none does.
void keep_status_clear(
    ecs::Query<ui::Node&, const ui::ComputedNode&, ecs::With<StatusText>> statuses,
    ecs::Query<ui::Node&, const ui::ComputedNode&, const ui::UiGlobalTransform&,
               ecs::With<Readouts>, ecs::Without<StatusText>>
        readouts,
    ecs::Query<const ui::ComputedNode&, const ui::UiGlobalTransform&, const toolkit::Backdrop*,
               ecs::With<KeepsStatusClear>>
        panels,
    ecs::Local<std::vector<ui::Rect>> boxes, ecs::Local<std::vector<ui::Rect>> framed);

/// Hides each `HideWhenEmpty` panel while none of its direct children shows a text.
void hide_empty_panels(
    ecs::Query<const ecs::Children&, transform::Visibility&, ecs::With<HideWhenEmpty>> panels,
    ecs::Query<const ui::Text&> texts);

// --- Small systems ---

/// Shows the restart button in a practice match only, and takes `RestartRequest`: a request
/// taken in a practice match asks the server to restart it, any other is dropped.
void update_restart_button(ecs::NonSendMut<online::NetState> net,
                           ecs::ResMut<RestartRequest> request,
                           ecs::Query<transform::Visibility&, ecs::With<RestartButton>> buttons);

/// What the first-match hint keeps for the program's run.
struct HintMemory {
    /// "matches-played" has been read.
    bool is_loaded = false;
    std::uint32_t count = 0;
    /// The match counted last; never forgotten, so a reconnect does not count it again.
    std::optional<std::uint64_t> last_match;
};

/// Counts each match whose preparation is seen outside the town into "matches-played" and
/// shows the first-match hint during the preparation of the first three counted matches.
void update_first_match_hint(ecs::NonSend<online::NetState> net, ecs::Res<Settings> settings,
                             ecs::Local<HintMemory> memory,
                             ecs::Query<ui::Text&, ecs::With<FirstMatchHint>> hints);

/// "Attacking {}" while the own hero auto-attacks, else empty.
void update_attack_indicator(ecs::NonSend<online::NetState> net,
                             ecs::Query<ui::Text&, ecs::With<AttackIndicator>> indicators);

/// Drops the predicted own cast once it is over by more than a second, and points the HUD's
/// cast bar at the local unit with its own cast shown. Does nothing without a session.
void update_cast_bar(ecs::NonSend<online::NetState> net, ecs::ResMut<CastFeedback> feedback,
                     ecs::Query<CastOf&, ecs::With<CastBar>> bars);

/// Plays the `error` sound once for each refusal the feedback raised.
void play_feedback_sound(ecs::ResMut<CastFeedback> feedback, ecs::OptRes<Sounds> sounds,
                         ecs::MessageWriter<wc3::SoundCue> cues);

/// Plays the `click` sound as the preparation counts down through 10, 5, 3, 2, 1 and 0
/// seconds; the first second seen after a pause never sounds.
void play_countdown_sound(ecs::NonSend<online::NetState> net, ecs::OptRes<Sounds> sounds,
                          ecs::Local<std::optional<std::int64_t>> last,
                          ecs::MessageWriter<wc3::SoundCue> cues);

}  // namespace vornhall::play::hud::detail
