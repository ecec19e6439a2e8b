#pragma once
// The server's login line as the between screen words it: why there is a line, the player's
// place, the server's estimate counting down between its reports and the time waited counting
// up every frame; and the Leave Line action that gives the place up.

#include <string>

#include "engine/app/app.hpp"

#include "client/online/net_state.hpp"
#include "client/play/lobby/lobby_plugin.hpp"
#include "protocol/records.hpp"

namespace vornhall::play {

/// The between screen's text for a login-line report that arrived at `arrived`, at `now`:
/// "{headline} {place}\n{estimate · }Waited {m:ss}". An `arrived` later than `now` counts as
/// no time passed; an estimate already used up counts as 0 seconds left.
[[nodiscard]] std::string describe_login_line(const protocol::LoginLine& line,
                                              net::Clock::time_point arrived,
                                              net::Clock::time_point now);

namespace login_line {

/// Leaves the login line (cached one-shot): closes the game connection from this side and
/// forgets the place. Fails with the missing-resource error without the network or `InLine`.
void leave_line(ecs::NonSendMut<online::NetState> net, ecs::ResMut<InLine> in_line);

}  // namespace login_line

}  // namespace vornhall::play
