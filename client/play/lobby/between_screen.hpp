#pragma once
// The between screen (`AppState::Lobby`): a dark 2D screen with one status line in the middle
// and a row of buttons under it, shown while the client connects, waits in the server's
// login line, has lost or failed its connection, loads a replay or is being placed in a
// world. The line says which; the buttons appear where they help: Reconnect after a failure,
// Leave Line, the community link and the supporter note while in line, Settings and Sign Out
// once the screen has lingered for 2 s (at once after a failure).
//
// Sections: Components -- Rules -- Systems -- Actions

#include <optional>
#include <string>

#include "engine/app/app.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "client/account/session.hpp"
#include "client/base/launch_options.hpp"
#include "client/online/net_plugin.hpp"
#include "client/online/net_state.hpp"
#include "client/play/lobby/lobby_plugin.hpp"

namespace vornhall::play {

// --- Components ---

/// The between screen's root: when it was spawned (monotonic clock of the connection).
struct BetweenScreen {
    net::Clock::time_point opened_at{};
};
/// The status line's text (marker).
struct BetweenLine {};
/// The Reconnect button's label (marker; the button is its parent).
struct ReconnectButton {};
/// The Leave Line button's label (marker; the button is its parent).
struct LeaveLineButton {};
/// The Settings button's label (marker; the button is its parent).
struct BetweenSettingsButton {};
/// The Sign Out button's label (marker; the button is its parent).
struct BetweenSignOutButton {};
/// The "Join our Discord" button itself (marker).
struct DiscordButton {};
/// The supporter note's text (marker).
struct SupporterNote {};

// --- Rules ---

/// How long the screen shows only its line before Settings and Sign Out appear.
inline constexpr std::chrono::seconds linger_time{2};

/// What the screen's line and buttons follow, gathered once a frame.
struct BetweenFacts {
    /// The connection's status is `Failed` or `Idle`.
    bool is_failed = false;
    /// A session without a welcome waits in the login line and `InLine` holds its place.
    bool is_in_line = false;
    /// The screen was spawned 2 s ago or longer.
    bool is_lingering = false;
};

/// Which of the screen's parts are shown.
struct BetweenShown {
    bool reconnect = false;
    /// Leave Line, the community button and the supporter note.
    bool line_controls = false;
    bool settings = false;
    bool sign_out = false;
    bool operator==(const BetweenShown&) const = default;
};

/// The parts shown for `facts`; a failure counts as lingering.
[[nodiscard]] BetweenShown between_shown(const BetweenFacts& facts);

/// The status line, by the first rule that applies: the connection's trouble, the last
/// refusal, the autoplay's join, being placed in a world, connecting, the login line.
[[nodiscard]] std::string describe_between_line(const online::NetState& net,
                                                const NotLetIn& not_let_in, const Joining& joining,
                                                const InLine& in_line,
                                                const base::LaunchOptions* options,
                                                bool is_signed_in, net::Clock::time_point now);

// --- Systems ---

/// Clears a pending join and a refusal, then spawns the screen's camera and tree (Sign Out
/// only for a signed-in player), every button with its action (OnEnter `AppState::Lobby`).
void open_between_screen(ecs::ResMut<Joining> joining, ecs::ResMut<NotLetIn> not_let_in,
                         ecs::NonSend<online::NetState> net, ecs::OptRes<account::Session> session,
                         ecs::Commands cmds);

/// Where joining stands and who is signed in.
struct BetweenStates : ecs::ParamGroup {
    ecs::Res<NotLetIn> not_let_in;
    ecs::Res<Joining> joining;
    ecs::Res<InLine> in_line;
    ecs::OptRes<base::LaunchOptions> options;
    ecs::OptRes<account::Session> session;
};

/// The screen's lines, labels, line parts and nodes.
struct BetweenWidgets : ecs::ParamGroup {
    ecs::Query<const BetweenScreen&> screens;
    ecs::Query<ui::Text&, ecs::With<BetweenLine>> lines;
    ecs::Query<const ecs::Parent&, ecs::Has<ReconnectButton>, ecs::Has<LeaveLineButton>,
               ecs::Has<BetweenSettingsButton>,
               ecs::Or<ecs::With<ReconnectButton>, ecs::With<LeaveLineButton>,
                       ecs::With<BetweenSettingsButton>, ecs::With<BetweenSignOutButton>>>
        labels;
    ecs::Query<ecs::Entity, ecs::Or<ecs::With<DiscordButton>, ecs::With<SupporterNote>>> line_parts;
    ecs::Query<ui::Node&> nodes;
};

/// Writes the status line and shows or hides the buttons, each only on change (Lobby, in the
/// lobby's chain).
void update_between_screen(ecs::NonSend<online::NetState> net, BetweenStates steps,
                           BetweenWidgets widgets);

// --- Actions ---

/// Connects again (cached one-shot) when the connection has failed or is idle: the account's
/// token for the server that issued it, else the launch name, and the kept hero.
void reconnect(ecs::NonSendMut<online::NetState> net, ecs::Res<base::LaunchOptions> options,
               ecs::Res<online::NetContent> content, ecs::OptRes<account::Session> session);

}  // namespace vornhall::play
