#pragma once
// Signing the real client in against a scripted game server: a home folder of the test's own,
// and the account's session as the server issued it, kept where the client looks for it.

#include <cstdlib>
#include <string>

#include "engine/tests/support/environment.hpp"
#include "engine/tests/support/temp_dir.hpp"

#include "client/account/session.hpp"
#include "tests/scripted_server/game_server.hpp"

namespace vornhall::client::test {

/// A fresh home folder for the real client: HOME and the cache and config folders' variables
/// point into it until the test ends.
struct TestHome {
    TestHome() { setenv("HOME", home.path().c_str(), 1); }

    vornhall::test::ScopedEnvironment environment{"LOCALAPPDATA", "XDG_CACHE_HOME", "APPDATA",
                                                  "XDG_CONFIG_HOME", "HOME"};
    vornhall::test::TempDir home;
};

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
