#pragma once
// The HUD's rules as plain functions, apart from the systems that apply them, so they can be
// checked case by case: the match corner's texts and effects, the readouts' numbers and
// colours, the status and error lines, and the combat log's sentences.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "engine/core/log_once.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "client/online/net_state.hpp"
#include "client/play/scoreboard/scoreboard.hpp"
#include "client/play/shared/cast_feedback.hpp"
#include "client/play/shared/prelude.hpp"
#include "client/toolkit/tooltip.hpp"
#include "content/pack/pack.hpp"
#include "net/message.hpp"
#include "protocol/server_messages.hpp"
#include "protocol/sim_types.hpp"
#include "session/session.hpp"

namespace vornhall::play::hud::detail {

// --- Looks ---

namespace look {
inline constexpr ui::Color gold = ui::srgba(1.0f, 0.82f, 0.0f, 1.0f);
inline constexpr ui::Color hint = ui::srgba(0.66f, 0.66f, 0.62f, 1.0f);
inline constexpr ui::Color dampening_text = ui::srgba(1.0f, 0.45f, 0.3f, 1.0f);
inline constexpr ui::Color dampening_border = ui::srgba(0.75f, 0.12f, 0.08f, 1.0f);
inline constexpr ui::Color dampening_fill = ui::srgba(0.35f, 0.02f, 0.02f, 0.85f);
inline constexpr ui::Color fight = ui::srgba(1.0f, 0.36f, 0.14f, 1.0f);
inline constexpr ui::Color latency_good = ui::srgba(0.45f, 1.0f, 0.45f, 1.0f);
inline constexpr ui::Color latency_fair = ui::srgba(1.0f, 0.85f, 0.3f, 1.0f);
inline constexpr ui::Color latency_high = ui::srgba(1.0f, 0.35f, 0.3f, 1.0f);
inline constexpr ui::Color error = ui::srgba(1.0f, 0.3f, 0.25f, 1.0f);
inline constexpr ui::Color attack = ui::srgba(1.0f, 0.55f, 0.25f, 1.0f);
/// The backdrop thickness of every HUD panel.
inline constexpr float panel_frame = 22.0f;
}  // namespace look

// --- Match corner ---

/// Seconds the dampening row's pop lasts.
inline constexpr float pulse_secs = 0.45f;

/// The phase's number: 0 preparation, 1 the fight, 2 over.
[[nodiscard]] std::uint8_t phase_index(const protocol::MatchPhase& phase);
/// The tick at which the gates open (or opened).
[[nodiscard]] std::uint64_t phase_end_tick(const protocol::MatchPhase& phase);

/// The newest snapshot's phase, when the session holds a snapshot that has one.
[[nodiscard]] const protocol::MatchPhase* newest_phase(const session::GameSession& session);
/// The server time in fractional ticks, while the session's clock knows it.
[[nodiscard]] std::optional<double> server_ticks(const online::NetState& net,
                                                 const session::GameSession& session);

/// The dampening fraction (0 to 1), known only in the fight with the server time known.
[[nodiscard]] std::optional<float> dampening_now(const protocol::MatchPhase& phase,
                                                 std::optional<double> server_ticks,
                                                 const DampeningRules& rules);
/// The dampening rules of the pack.
[[nodiscard]] DampeningRules dampening_rules(const content::Rules& rules);
/// "Dampening {}%" with the rounded percentage; empty while unknown or below 0.5 %.
[[nodiscard]] std::string dampening_text(std::optional<float> fraction);
/// Whole tenths of the fraction (0 while unknown).
[[nodiscard]] std::uint32_t dampening_tenths(std::optional<float> fraction);

/// Who the player is in the world.
struct Role {
    /// False: not in a world.
    bool in_world = false;
    /// The player's own unit; none in the stands or watching a replay.
    std::optional<std::uint16_t> own_unit;
};

/// The phase text of a snapshot's phase: the gates countdown, the match clock or the result.
[[nodiscard]] std::string phase_text(const protocol::MatchPhase& phase,
                                     std::optional<double> server_ticks, const Role& role,
                                     const protocol::server::UnitRoster* roster);

/// The big countdown at `seconds_left` until the gates open (negative after they opened).
struct CountdownLook {
    std::string text;
    /// The pop: 0 to 1.
    float pop = 0.0f;
    ui::Color color = look::gold;
};
/// None outside the last 3 s before the gates open and the first 1.6 s after.
[[nodiscard]] std::optional<CountdownLook> countdown_look(double seconds_left);

/// "Solo Shuffle · Round {} of {}" while an unfinished standing exists and the phase is 0 or
/// 1; else empty.
[[nodiscard]] std::string round_text(const scoreboard::ShuffleStanding& standing,
                                     std::optional<std::uint8_t> phase);

// --- Readouts and status lines ---

/// Seconds between two rewrites of a readout.
inline constexpr float refresh_secs = 0.5f;

/// Milliseconds of a ping in seconds, rounded half away from zero and clamped to u32.
[[nodiscard]] std::uint32_t latency_ms(double ping);
/// The latency readout's colour.
[[nodiscard]] ui::Color latency_color(std::uint32_t ms, bool is_silent);
/// Whether the server has been silent for at least one whole second.
[[nodiscard]] bool is_server_silent(const session::GameSession& session,
                                    net::Clock::time_point now);

/// Where the connection status line stands: its top-left corner (logical px from the
/// window's), and the room it keeps below a panel it stands clear of.
namespace status_place {
inline constexpr float left = 16.0f;
inline constexpr float top = 16.0f;
inline constexpr float below = 8.0f;
}  // namespace status_place

/// Where the town's readouts stand: their top-right corner (logical px from the window's top
/// right, left of the Heroes column).
namespace readouts_place {
inline constexpr float right = 322.0f;
inline constexpr float top = 20.0f;
}  // namespace readouts_place

/// The connection status line.
[[nodiscard]] std::string status_text(const online::ConnectionStatus& status,
                                      const session::GameSession* session,
                                      net::Clock::time_point now);

/// How one error line looks.
struct ErrorLook {
    std::string text;
    float alpha = 0.0f;
    float scale = 1.0f;
    bool operator==(const ErrorLook&) const = default;
};
/// The three error lines from the feedback's recent texts at `now` (the clock that stamped
/// them): texts under 2 s old, oldest on top, each popping and fading with its age.
[[nodiscard]] std::array<ErrorLook, 3> error_looks(const CastFeedback& feedback,
                                                   net::Clock::time_point now);

// --- Small systems ---

/// The config file that counts the matches whose preparation the player has seen.
inline constexpr std::string_view matches_played_file = "matches-played";
/// The first-match hint shows while fewer matches than this are counted.
inline constexpr std::uint32_t hint_matches = 4;

/// The count a "matches-played" text holds: its decimal number with white space around it
/// and one leading "+" allowed. Anything else, or a number above the u32 range, is 0.
[[nodiscard]] std::uint32_t parse_matches_played(std::string_view text);

/// The first-match hint's two lines, with `key` naming the Spells & Talents key.
[[nodiscard]] std::string first_match_hint(std::string_view key);

/// Whole seconds from `server_ticks` to `end_tick`, raised to the next whole number; held to
/// the i64 range, 0 when the difference is not a number.
[[nodiscard]] std::int64_t seconds_until(std::uint64_t end_tick, double server_ticks);

/// How the countdown sounds one second.
struct CountdownTick {
    float volume = 1.0f;
    /// Playback speed.
    float speed = 1.0f;
    bool operator==(const CountdownTick&) const = default;
};
/// The tick at `seconds` left: 10 and 5 quiet and slow, 3, 2 and 1 louder, 0 the loudest and
/// slowest; none for the other seconds.
[[nodiscard]] std::optional<CountdownTick> countdown_tick(std::int64_t seconds);

/// "Attacking {}" with the name of the own hero's auto-attack target in the newest snapshot;
/// empty without a snapshot, an own record or a target.
[[nodiscard]] std::string attack_text(const session::GameSession& session);

/// Whether the predicted own cast is over by more than a second at `now`; a start in the
/// future never is.
[[nodiscard]] bool has_cast_expired(const CastFeedback::Casting& casting,
                                    net::Clock::time_point now);

// --- Combat log ---

/// Ids outside the pack already warned about.
struct UnknownIds {
    log::Once<content::SpellId> spells;
    log::Once<content::AuraId> auras;
};

/// What a combat line is written with.
struct LineContext {
    const content::Pack& pack;
    /// The match roster; none without a session or roster.
    const protocol::server::UnitRoster* roster = nullptr;
    /// Phase changes are not told in the town.
    bool in_town = false;
    /// Collects the ids outside the pack (warned about once each).
    UnknownIds* unknown = nullptr;
};

/// A unit's name: its player's name from the roster, else "Unit {}".
[[nodiscard]] std::string unit_name(const protocol::server::UnitRoster* roster,
                                    std::uint16_t unit);

/// The sentence of one combat event, or none for an event the log does not tell.
[[nodiscard]] std::optional<std::string> combat_line(const protocol::SimEvent& event,
                                                     const LineContext& context);

namespace countdown_fit {
/// The countdown's text size at full width (logical px).
inline constexpr float full_size = 110.0f;
/// The narrowest window (logical px) that shows the countdown at its full size.
inline constexpr float full_width = 1600.0f;
}  // namespace countdown_fit

}  // namespace vornhall::play::hud::detail
