#pragma once
// Signing the real client in against a scripted game server: the account's session as the
// server issued it, kept where the client looks for it at start.

#include <string>

#include "client/src/account/session.hpp"
#include "tests/scripted_server/game_server.hpp"

namespace vornhall::client::test {

/// Keeps `name`'s session, issued by `server` for an hour, in the current home's session files.
inline void keep_session(scripted::GameServer& server, const std::string& name) {
    account::Session kept;
    kept.token = server.issue_token(name);
    kept.expires_at = account::unix_seconds_now() + 3600;
    kept.account.display_name = name;
    kept.server = account::server_origin(server.address());
    account::write_session_files(kept);
}

}  // namespace vornhall::client::test
