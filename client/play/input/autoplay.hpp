#pragma once
// Autoplay: with the launch option "autoplay" the client plays its hero by itself for an
// unattended test run: it targets the nearest enemy hero, walks toward it until 3 m away,
// tries the spells of its bar in turn (one entry every half second) and, when the option's
// seconds have passed since the program started, prints one line of measurements and ends
// the application: with success only when a session that knew the hero was seen.
//
//     autoplay Ana: transport Connected { transport: WebSocket }, frames FrameTimes { frames:
//     1800, longest: 0.25, long: 3 }, stats SessionStats { rtt: 0.05, ... }

#include <cstdint>
#include <string>

#include "engine/app/app.hpp"
#include "engine/app/time.hpp"

namespace vornhall::base {
struct LaunchOptions;
}  // namespace vornhall::base

namespace vornhall::session {
struct SessionStats;
}  // namespace vornhall::session

namespace vornhall::online {
struct NetState;
struct PlayerIntent;
}  // namespace vornhall::online

namespace vornhall::play {

struct ActionBarLink;
struct CastFeedback;
struct Content;
struct Kit;
struct Target;

/// Frames longer than this count as long, seconds.
inline constexpr float long_frame_seconds = 0.05f;
/// Within this distance of its target the bot stops walking, metres.
inline constexpr float autoplay_reach = 3.0f;

/// How smooth the frames of the run were (kept by `autoplay` for the whole run).
struct FrameTimes {
    /// Frames counted while a game session ran.
    std::uint32_t frames = 0;
    /// The longest frame, seconds.
    float longest = 0.0f;
    /// Frames longer than 0.05 s.
    std::uint32_t long_frames = 0;
    bool operator==(const FrameTimes&) const = default;
};

/// The autoplay run (resource, kept for the whole run).
struct AutoplayRun {
    FrameTimes times;
    /// A counted frame had a session that knew the local hero.
    bool saw_hero = false;
    /// The summary was printed and the exit asked for.
    bool is_over = false;
    bool operator==(const AutoplayRun&) const = default;
};

/// Counts one frame of `seconds` into `times`.
void count_frame(FrameTimes& times, float seconds) noexcept;

/// The summary line (without its line break): "autoplay {name}: transport {status}, frames
/// {times}, stats {stats}", each record in its field listing; "none" for a missing session.
[[nodiscard]] std::string autoplay_line(const std::string& name, const online::NetState& net,
                                        const FrameTimes& times);

/// The field listing of the session's statistics.
[[nodiscard]] std::string stats_listing(const session::SessionStats& stats);

/// The bar entry the bot tries `elapsed` seconds into the run: one every half second, in bar
/// order, round and round; none for an empty bar.
[[nodiscard]] std::optional<std::size_t> autoplay_bar_entry(double elapsed, std::size_t bar);

/// Every frame, in any state (before the input chain): with the autoplay option, ends the run
/// once the option's seconds have passed since the start (prints the summary, asks the
/// application to exit: with success only when a counted frame had a session that knew the
/// hero); before that, counts each frame that has a session.
void time_autoplay(ecs::OptRes<base::LaunchOptions> options, ecs::Res<ecs::Time> time,
                   ecs::NonSend<online::NetState> net, ecs::ResMut<AutoplayRun> run,
                   ecs::MessageWriter<ecs::AppExit> exit);

/// What autoplay writes: the target, the intent and the cast feedback.
struct AutoplayOrders : ecs::ParamGroup {
    ecs::ResMut<Target> target;
    ecs::ResMut<online::PlayerIntent> intent;
    ecs::ResMut<CastFeedback> feedback;
};

/// The kit, the action bar and the run.
struct AutoplayBar : ecs::ParamGroup {
    ecs::Res<Kit> kit;
    ecs::Res<ActionBarLink> bar;
    ecs::Res<AutoplayRun> run;
};

/// `InputSystems::Autoplay`: with the autoplay option and a run not over, plays the hero: the
/// nearest enemy hero as target, a walk toward it, and the bar's spell of this half second
/// when the checks let it through.
void autoplay(ecs::OptRes<base::LaunchOptions> options, ecs::Res<ecs::Time> time,
              ecs::NonSend<online::NetState> net, ecs::Res<Content> content, AutoplayBar bar,
              AutoplayOrders orders);

}  // namespace vornhall::play
