#pragma once
// The party invitation prompt: while the player is in the town and `Social::invite` holds an
// invitation whose deadline lies ahead, a timed prompt shows the inviter's class portrait,
// "{} invites you to their party!", "Answer within {} s." with a draining bar, and "Accept"
// (also Enter) and "Decline" (also Escape). The answer goes out through `Social::action`; an
// invitation left until its deadline is declined by itself, once, when nothing else waits.

#include <string>
#include <string_view>

#include "engine/app/app.hpp"
#include "engine/ecs/hierarchy.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "client/online/net_plugin.hpp"
#include "client/play/shared/answer_prompt.hpp"
#include "client/play/lobby/social/social.hpp"

namespace vornhall::play {

/// The invitation prompt's root: the inviter it stands for (component; at most one).
struct InvitePrompt {
    std::string from;
    bool operator==(const InvitePrompt&) const = default;
};

/// The prompt's countdown text (marker).
struct InviteLine {
    bool operator==(const InviteLine&) const = default;
};

/// The prompt's title: "{} invites you to their party!".
[[nodiscard]] std::string invite_title(std::string_view from);

/// "Accept" (cached one-shot): `Social::action` becomes `Accept`, replacing what waited.
void accept_invite(ecs::ResMut<Social> social);

/// "Decline" (cached one-shot): `Social::action` becomes `Decline`, replacing what waited.
void decline_invite(ecs::ResMut<Social> social);

/// Declines an invitation whose deadline has come when no action waits, then keeps one prompt
/// for the live invitation: spawned for a new inviter (with the inviter's class from the match
/// roster when listed), despawned once the invitation is gone, expired or from someone else,
/// and otherwise given the whole seconds left and the bar's share of the 60 s.
void show_invite_prompt(ecs::NonSend<online::NetState> net, ecs::ResMut<Social> social,
                        ecs::Query<ecs::Entity, const InvitePrompt&> prompts,
                        ecs::Query<ui::Text&, ecs::With<InviteLine>> lines,
                        ecs::Query<ecs::Entity, ui::Node&, ecs::With<DrainBar>> bars,
                        ecs::Hierarchy hierarchy, ecs::Commands cmds);

}  // namespace vornhall::play
