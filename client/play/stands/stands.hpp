#pragma once
// The arena's stands: a player who watches a running match walks its stands with the
// movement keys and jumps there, simulated by this client alone; targeting a fighter follows
// it. The walker's place, facing and jumps go to the session, which reports them to the
// server with each newer snapshot. A bar at the top centre says whom the spectator follows,
// how to walk, the player's matchmaking queue and offers Leave.
//
// Sections: Plugin -- Resources and components -- Rules -- Systems

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/app/time.hpp"
#include "engine/transform/transform.hpp"
#include "engine/ui/text.hpp"

#include "client/play/shared/stands_watching.hpp"
#include "net/message.hpp"
#include "sim/geometry.hpp"

namespace vornhall::session {
struct GameSession;
}  // namespace vornhall::session

namespace vornhall::online {
struct NetState;
struct PlayerIntent;
}  // namespace vornhall::online

namespace vornhall::play {

struct Content;
struct MatchMap;
struct QueueState;
struct Social;
struct Spectating;
struct StandsLink;
struct Target;
struct LeaveRequested;

// --- Plugin ---

/// Adds `Stands`, `Walkway`, `OwnJump` and `StandsLink` (each put back on leaving `InWorld`),
/// `mark_in_stands` in `PlaySet::Session` always, and while in the stands: the bar on entering
/// a match, `walk_stands` in `PlaySet::Input` after the ghost walk, `follow_target` in
/// `PlaySet::Session` and `update_stands_lines` in `PlaySet::Present`. Needs the network
/// module, the death feature's `Spectating` and the frame clocks; reads the queue and the
/// social state when they exist.
struct StandsPlugin {
    void build(ecs::App& app) const;
};

// --- Resources and components ---

/// The collision shapes the stands walker walks through (resource): built once per stay in
/// the world from the stands' walk geometry, on the first frame in the stands; none before.
struct Walkway {
    std::optional<sim::ZizorShapes> shapes;
};

/// The instant of the local spectator's last jump on the network's monotonic clock
/// (resource; none before the first). The crowd lifts the own body from it.
struct OwnJump {
    std::optional<net::Clock::time_point> at;
    bool operator==(const OwnJump&) const = default;
};

/// Marks the bar's first line: whom the spectator follows (component).
struct WatchingLine {
    bool operator==(const WatchingLine&) const = default;
};

/// Marks the bar's queue line (component).
struct QueueText {
    bool operator==(const QueueText&) const = default;
};

namespace stands {

/// The walker's ground speed in the stands, metres a second.
inline constexpr float walk_speed = 6.0f;
/// The walker's collision radius, metres.
inline constexpr float walker_radius = 0.5f;
/// The shortest time between two jumps, seconds.
inline constexpr double jump_seconds = 0.6;
/// Seconds after queueing for a rated match during which the bar says a rating is matched.
inline constexpr double rating_hint_seconds = 20.0;

inline constexpr std::string_view in_the_stands = "In the stands";
inline constexpr std::string_view help_line =
    "Walk the stands with your movement keys \xC2\xB7 Tab, or click a fighter or their frame, to "
    "follow them";
inline constexpr std::string_view declined_part = "Someone declined: you're back at the front";
inline constexpr std::string_view rating_part = "Looking for opponents of a similar rating";

}  // namespace stands

// --- Rules ---

/// The fighters a spectator can follow: the roster's heroes (no pets) alive in the latest
/// snapshot, by team ascending and in roster order within a team. Empty without a roster or
/// a snapshot.
[[nodiscard]] std::vector<std::uint16_t> followable_fighters(const session::GameSession& session);

/// The bar's first line: "In the stands" while following nobody, else "Watching {}" with the
/// fighter's roster name, or "Unit {}" with its id when the roster (or the session) lacks it.
[[nodiscard]] std::string watching_line(const session::GameSession* session,
                                        std::optional<std::uint16_t> followed);

/// The bar's queue line at `now`: none while not queued; the ready prompt's status alone; in
/// a queue the status, then the decline notice (after a decline), the players waiting as
/// "{} of {} players" (or "{} players" once enough wait; fewer than 2 show as 1) and, in a
/// rated queue for its first 20 s, the rating hint, all joined by " · ".
[[nodiscard]] std::optional<std::string> stands_queue_line(const QueueState& queue,
                                                           const Social* social,
                                                           net::Clock::time_point now);

// --- Systems ---

/// Keeps `Stands` true while a session exists whose seat is in the stands; writes a change
/// only.
void mark_in_stands(ecs::NonSend<online::NetState> net, ecs::ResMut<Stands> stands);

/// Walks the spectator: turns the spectator view on, sets the walker up on the arrival spot
/// with the walkway on the first frame the map, its stands and the seat allow (retried each
/// frame until then), then walks it by this frame's movement, writes its place into the
/// session's stands-movement slot, takes a jump at most every 0.6 s and ends the following
/// while moving. Does nothing without a session.
void walk_stands(ecs::NonSendMut<online::NetState> net, ecs::Res<Content> content,
                 ecs::Res<MatchMap> map, ecs::Res<ecs::RealTime> real,
                 ecs::Res<online::PlayerIntent> intent, ecs::ResMut<Walkway> walkway,
                 ecs::ResMut<Spectating> spectating, ecs::ResMut<OwnJump> jump);

/// Follows the fighter a newly chosen target names, when it can be followed; drops a
/// followed fighter that can no longer be (dead, gone); publishes the followable fighters in
/// `StandsLink` for the target cycling. Does nothing without a session.
void follow_target(ecs::NonSend<online::NetState> net, ecs::Res<Target> target,
                   ecs::ResMut<Spectating> spectating, ecs::ResMut<StandsLink> link,
                   ecs::Local<std::optional<std::optional<std::uint16_t>>> seen);

/// Builds the stands bar, through the command queue; it goes with the world.
void spawn_bar(ecs::Commands cmds);

/// Writes the bar's first line and its queue line (hidden while not queued, keeping its
/// text); writes changes only.
void update_stands_lines(
    ecs::NonSend<online::NetState> net, ecs::Res<Spectating> spectating,
    ecs::OptRes<QueueState> queue, ecs::OptRes<Social> social,
    ecs::Query<ui::Text&, ecs::With<WatchingLine>> lines,
    ecs::Query<ui::Text&, transform::Visibility&, ecs::With<QueueText>> queued);

/// The Leave button's action: asks the lobby to leave the match.
void leave_stands(ecs::ResMut<LeaveRequested> leave);

}  // namespace vornhall::play
