#pragma once
// The in-world heads-up display: the match corner (gates countdown, match clock, result,
// dampening and the Solo Shuffle round), the big countdown before the gates open, the
// frame-rate and latency readouts, the connection status line, the fading error lines of
// refused actions with their sound, the HUD's own cast bar and attack indicator, the practice
// match's restart button, the first-match hint, the countdown's ticks, and the combat log that
// turns the server's combat events into sentences. The tree is built afresh on every entry
// into the world, with the town or the match layout.
//
// Index: Plugin · Resources · Components · Builder · Combat log

#include <cstddef>
#include <deque>
#include <optional>
#include <string>

#include "engine/app/app.hpp"

#include "content/ids.hpp"
#include "content/pack/pack.hpp"

namespace vornhall::play::hud {

// --- Plugin ---

/// Registers `CombatLog` and `RestartRequest` (each put back to its start value when
/// `InWorld` is left), builds the HUD on entering `InWorld`, and runs the HUD's systems in
/// `PlaySet::Present`, unordered among themselves (the three match-corner systems only while
/// `AppState` is Match). Reads the network's `NetState`, `Content`, the visuals, `Icons`,
/// `Settings`, `CastFeedback`, `Sounds` (when present) and `scoreboard::ShuffleStanding`;
/// writes `wc3::SoundCue` messages. The practice restart is the only request it sends.
struct HudPlugin {
    void build(ecs::App& app) const;
};

// --- Resources ---

/// The combat log's sentences, oldest first, at most `most_lines` (resource). Written only
/// when a line is appended; emptied when the world is left. The chat window reads it.
struct CombatLog {
    static constexpr std::size_t most_lines = 50;
    std::deque<std::string> lines;
    bool operator==(const CombatLog&) const = default;
};

/// Set by a click on the restart button; taken (read and cleared) once a frame by the system
/// that asks the server to restart a practice match (resource).
struct RestartRequest {
    bool is_requested = false;
    bool operator==(const RestartRequest&) const = default;
};

// --- Components ---

/// The match corner's root; other features find the corner by it.
struct MatchCorner {
    bool operator==(const MatchCorner&) const = default;
};
/// A panel hidden while every direct child's text is empty.
struct HideWhenEmpty {
    bool operator==(const HideWhenEmpty&) const = default;
};
/// The Solo Shuffle round text.
struct ShuffleRound {
    bool operator==(const ShuffleRound&) const = default;
};
/// The phase text: gates countdown, match clock or result.
struct PhaseText {
    bool operator==(const PhaseText&) const = default;
};
/// The first-match hint text.
struct FirstMatchHint {
    bool operator==(const FirstMatchHint&) const = default;
};
/// The dampening row (shown while dampening is at least 1 %).
struct DampeningRow {
    bool operator==(const DampeningRow&) const = default;
};
/// The dampening row's icon.
struct DampeningIcon {
    bool operator==(const DampeningIcon&) const = default;
};
/// The dampening row's text.
struct DampeningText {
    bool operator==(const DampeningText&) const = default;
};
/// The column of the frame-rate and latency readouts.
struct Readouts {
    bool operator==(const Readouts&) const = default;
};
/// The frame-rate readout.
struct FpsText {
    bool operator==(const FpsText&) const = default;
};
/// The latency readout.
struct LatencyText {
    bool operator==(const LatencyText&) const = default;
};
/// The practice match's restart button.
struct RestartButton {
    bool operator==(const RestartButton&) const = default;
};
/// The big countdown text in the upper part of the screen.
struct Countdown {
    bool operator==(const Countdown&) const = default;
};
/// The connection status line.
struct StatusText {
    bool operator==(const StatusText&) const = default;
};
/// One of the three error lines; `line` counts from the top (0 to 2).
struct ErrorText {
    std::size_t line = 0;
    bool operator==(const ErrorText&) const = default;
};
/// The HUD's own cast bar (its root; the cast bar components sit on it too).
struct CastBar {
    bool operator==(const CastBar&) const = default;
};
/// The attack indicator text under the cast bar.
struct AttackIndicator {
    bool operator==(const AttackIndicator&) const = default;
};

// --- Builder ---

/// Queues the spawns of the whole HUD tree: the match layout (the readouts inside the match
/// corner) when `in_match`, else the town layout (the readouts at the top right, 322 px in
/// from the window's right edge). Every root goes when `InWorld` is left.
void build_hud_tree(ecs::Commands& cmds, bool in_match);

// --- Combat log ---

/// The name of what caused a hit or heal: the spell's name when there is a spell, else the
/// aura's, else "attack". An id outside the pack is named "Spell {}" or "Aura {}".
[[nodiscard]] std::string ability_name(const content::Pack& pack,
                                       std::optional<content::SpellId> spell,
                                       std::optional<content::AuraId> aura);

}  // namespace vornhall::play::hud
