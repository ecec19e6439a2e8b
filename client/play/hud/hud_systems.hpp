#pragma once
// The HUD's per-frame systems, registered by `HudPlugin` in `PlaySet::Present`. Each writes a
// UI component only when its value changes.

#include <optional>

#include "engine/app/app.hpp"
#include "engine/app/time.hpp"
#include "engine/transform/transform.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "client/play/hud/hud.hpp"
#include "client/play/hud/hud_internal.hpp"
#include "client/play/icon_cache.hpp"
#include "client/play/input/cast_feedback.hpp"
#include "client/play/scoreboard/scoreboard.hpp"
#include "client/play/settings/settings.hpp"
#include "client/play/shared.hpp"
#include "client/play/states.hpp"
#include "client/play/ui.hpp"
#include "client/src/net/net_plugin.hpp"
#include "client/src/net/net_state.hpp"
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

/// The dampening row (its display, pop, text and icon) and the phase text.
void update_match_corner(
    ecs::NonSend<online::NetState> net, ecs::Res<Content> content, ecs::Res<ecs::Time> time,
    ecs::Res<content::visuals::Visuals> visuals, ecs::ResMut<Icons> icons,
    ecs::OptRes<IconSource> source, ecs::OptRes<SharpImages> sharp,
    ecs::Local<CornerMemory> memory,
    ecs::Query<ui::Node&, ui::UiTransform&, ecs::With<DampeningRow>> rows,
    ecs::Query<ui::Node&, ui::ImageNode&, transform::Visibility&, ecs::With<DampeningIcon>>
        row_icons,
    ecs::Query<ui::Text&, ecs::With<DampeningText>> dampening_texts,
    ecs::Query<ui::Text&, ecs::With<PhaseText>> phase_texts);

/// The big countdown: 3, 2, 1 before the gates open, then "Fight!", each popping and fading.
void update_countdown(ecs::NonSend<online::NetState> net,
                      ecs::Query<ui::Text&, ui::UiTransform&, ui::TextColor&,
                                 ecs::With<Countdown>>
                          countdowns);

/// The Solo Shuffle round text.
void update_shuffle_round(ecs::NonSend<online::NetState> net,
                          ecs::Res<scoreboard::ShuffleStanding> standing,
                          ecs::Query<ui::Text&, ecs::With<ShuffleRound>> rounds);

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
                     ecs::Local<FpsMemory> memory,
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

/// Hides each `HideWhenEmpty` panel while none of its direct children shows a text.
void hide_empty_panels(
    ecs::Query<const ecs::Children&, transform::Visibility&, ecs::With<HideWhenEmpty>> panels,
    ecs::Query<const ui::Text&> texts);

}  // namespace vornhall::play::hud::detail
