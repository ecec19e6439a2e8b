#pragma once
// The client's network module in the application: connects when the lobby is entered,
// disconnects on the sign-in screen, and once a frame (in `PlaySet::Session`) drives the
// game connection: takes a finished connect attempt, starts the session, retries a lost
// connection for up to 40 s, moves the player's intent into the session, polls it and
// publishes what the server said as `ServerEvent` messages. When the server moves the player
// into another world while a 3D world is shown, it asks for the lobby and holds the events
// (`Held`) until the lobby is reached.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/app/app.hpp"

#include "client/account/session.hpp"
#include "client/base/launch_options.hpp"
#include "client/base/states.hpp"
#include "client/online/net_state.hpp"
#include "protocol/sim_types.hpp"
#include "session/session.hpp"
#include "sim/vec2.hpp"

namespace vornhall::online {

/// Adds `NetState` (with the network runtime), `PlayerIntent`, `Held`, the `ServerEvent`
/// message and the connection systems. Needs the application states and `PlaySet`.
struct NetPlugin {
    void build(ecs::App& app) const;
};

/// The network module's sets in `PlaySet::Session`. After `Publish` the frame's `ServerEvent`s
/// are published: the live connection's (and a replay's, which joins the set).
enum class NetSet : std::uint8_t {
    Publish = 0,
};

/// What the player asks for this frame (resource): written in `PlaySet::Input`, taken into
/// the session in `PlaySet::Session`; reset to its default whenever the 3D world is left.
struct PlayerIntent {
    /// The aim vector, when the player aims.
    std::optional<sim::Vec2> aim;
    /// The player's current target unit (copied from `Target` by the input systems).
    std::optional<std::uint16_t> target;
    /// The move vector.
    sim::Vec2 move;
    /// Jump asked for.
    bool jump = false;
    /// The action for the next input frame; waits here while no session exists.
    std::optional<protocol::Action> action;
};

/// One thing the server said (message), exactly as the session's poll reported it.
struct ServerEvent {
    session::SessionEvent event;
};

/// The tick's simulation events an event carries, or null for any other event.
[[nodiscard]] const protocol::server::Events* tick_events_of(const ServerEvent& event);

/// Server events held back while the application moves to the lobby for a new world
/// (resource); empty otherwise.
struct Held {
    std::vector<ServerEvent> events;
};

/// What the game connection takes from the content (resource, inserted by whoever assembles
/// the content): the session's content (its hash goes into the Hello) and the class names in
/// class-index order (for the kept hero). Without it the connection systems do not run.
struct NetContent {
    std::shared_ptr<const session::SessionContent> session;
    std::vector<std::string> class_names;
};

/// The session's silence time-out set on every new session, seconds.
inline constexpr double session_silence_timeout = 8.0;

/// Starts the game connection from the lobby (also the lobby's Reconnect action while the
/// status is `Failed` or `Idle`): sets the identity (the account's token only for the server
/// that issued it, else the launch name) and the kept hero, closes what is left, and starts a
/// connect task (status `Connecting`).
void start_game_connection(NetState& state, const base::LaunchOptions& options,
                           const NetContent& content, const account::Session* account);

/// Whether a world entry returns the player into `kept`: the same world and instance, town
/// flag, map, seat form and own unit (or crowd place).
[[nodiscard]] bool is_same_world(const protocol::server::EnterWorld& entry,
                                 const protocol::server::EnterWorld& kept);

/// The connection driver (runs once a frame in `PlaySet::Session`).
void drive_connection(ecs::NonSendMut<NetState> net, ecs::Res<base::LaunchOptions> options,
                      ecs::Res<NetContent> content, ecs::Res<ecs::State<base::AppState>> app,
                      ecs::ResMut<PlayerIntent> intent, ecs::MessageWriter<ServerEvent> out,
                      ecs::ResMut<Held> held, ecs::ResMut<ecs::NextState<base::AppState>> next);

}  // namespace vornhall::online
