#pragma once
// The lobby's two status lines and its enter buttons, written every frame in the town from
// the connection, the queue, the pending join, the last refusal, the party and the roster:
// the connection line says what the client is doing or why the player can't join, the
// detail line counts the players in the player's queue, and every enter button gets its
// label, its colour and, where it can't be used now, a refusal that greys it.

#include <optional>
#include <string>
#include <string_view>

#include "engine/app/app.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "client/account/session.hpp"
#include "client/online/net_state.hpp"
#include "client/play/lobby/lobby_plugin.hpp"
#include "client/play/lobby/lobby_screen.hpp"
#include "client/play/lobby/social/social.hpp"
#include "client/play/shared/prelude.hpp"
#include "client/toolkit/button.hpp"

namespace vornhall::play {

/// What the lines and labels are made from, gathered once a frame.
struct EnterFacts {
    /// A game session exists and has its welcome.
    bool is_welcomed = false;
    /// The welcome's direct-entry flag; true when not welcomed.
    bool is_direct_entry = true;
    /// Welcomed, in a party, and the party's leader is somebody else.
    bool is_party_follower = false;
    /// Signed in, and the roster's chosen hero is not one of its heroes (or none is chosen).
    bool has_no_hero = false;
    /// The connection's status is `Idle`.
    bool is_idle_connection = false;
    /// The queue line (`describe_queue_status`); none while not in a queue.
    std::optional<std::string> queue_line;
    /// The players of the player's party, 1 without one.
    unsigned party_size = 1;
};

/// Players a match of `bracket` needs: 2, 4, 6 and 4.
[[nodiscard]] unsigned players_needed(protocol::Bracket bracket);

/// The facts of the frame; without `social` the player counts as alone.
[[nodiscard]] EnterFacts gather_enter_facts(const online::NetState& net, const QueueState& queue,
                                            const account::Session* session, const Roster* roster,
                                            const Social* social, net::Clock::time_point now);

/// The connection line: the connection's trouble, the pending join, the queue line, the
/// party leader's turn, the last refusal, the missing hero, or the connecting texts.
[[nodiscard]] std::string describe_connection_line(const online::ConnectionStatus& status,
                                                   const Joining& joining,
                                                   const NotLetIn& not_let_in,
                                                   const EnterFacts& facts);

/// The detail line while queued with no join under way: "{} players" or "{} of {} players"
/// (a count below 1 counts as 1), after "Someone declined: you're back at the front" when
/// put back at the front, else followed by "Looking for opponents of a similar rating" in
/// the first 20 s of a rated wait; joined by " · ". Empty otherwise.
[[nodiscard]] std::string describe_queue_detail(const QueueState& queue, const Joining& joining,
                                                const Social* social,
                                                net::Clock::time_point now);

/// Why the enter button of `label` can't be used now, or none: no hero, a follower's turn, a
/// party too big for the chosen bracket (while not queued, as the card says), unrated Solo
/// Shuffle.
[[nodiscard]] std::optional<std::string_view> enter_refusal(EnterLabel label,
                                                            const EnterFacts& facts,
                                                            const QueueState& queue,
                                                            protocol::Bracket chosen);

/// The text of the enter button of `label`.
[[nodiscard]] std::string_view enter_label_text(EnterLabel label, const EnterFacts& facts,
                                                const QueueState& queue);

/// Where joining stands: joining, refused, the queue and the chosen bracket.
struct EnterStates : ecs::ParamGroup {
    ecs::Res<Joining> joining;
    ecs::Res<NotLetIn> not_let_in;
    ecs::Res<QueueState> queue;
    ecs::Res<ChosenBracket> chosen;
};

/// The connection and queue lines, the labels and the buttons.
struct EnterWidgets : ecs::ParamGroup {
    ecs::Query<ui::Text&, ecs::With<ConnectionLine>, ecs::Without<QueueDetail>> connection_lines;
    ecs::Query<ui::Text&, ecs::With<QueueDetail>, ecs::Without<ConnectionLine>> detail_lines;
    ecs::Query<const EnterLabel&, const ecs::Parent&, ui::Text&, ui::TextColor&,
               ecs::Without<ConnectionLine>, ecs::Without<QueueDetail>>
        labels;
    ecs::Query<UiButton&> buttons;
};

/// Writes the two status lines and every enter button's label, colour and refusal, each only
/// when it differs (Town, in the lobby's chain).
void update_enter_buttons(ecs::NonSend<online::NetState> net, EnterStates steps,
                          ecs::OptRes<account::Session> session, ecs::OptRes<Roster> roster,
                          ecs::OptRes<Social> social, EnterWidgets widgets);

}  // namespace vornhall::play
