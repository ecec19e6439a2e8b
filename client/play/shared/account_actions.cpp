/*
 * Carries out the account actions by requesting the sign-in state or by handing a link to the
 * browser, with signing out also dropping the session on disk and in the world.
 */
#include "client/play/shared/account_actions.hpp"

#include <string>

#include "client/account/calls.hpp"
#include "client/base/remote_assets.hpp"
#include "client/play/shared/save_guest.hpp"
#include "client/toolkit/ui.hpp"

namespace vornhall::play {

using namespace ecs;

std::string account_page_link(std::string_view server) {
    // With trailing slashes trimmed, "host/" and "host" both give "host/account".
    return base::trim_server_address(server) + "/account";
}

void sign_out(OptRes<account::Session> session, OptRes<base::LaunchOptions> options,
              ResMut<NextState<AppState>> next, Commands cmds) {
    // A guest has no email, and without launch options there is no server to tell; either way the
    // local part below still runs.
    if (session && options && session.get().account.email) {
        // NOTE: nobody waits for the answer; the local sign-out below happens either way.
        (void)account::start_sign_out(options.get().server, session.get());
    }
    account::forget_session();
    cmds.remove_resource<account::Session>();
    next->set(AppState::SignIn);
}

void save_guest(ResMut<NextState<AppState>> next, Commands cmds) {
    cmds.insert_resource(sign_in::SaveGuest{});
    next->set(AppState::SignIn);
}

void open_account_page(OptRes<base::LaunchOptions> options, OptRes<base::Browser> browser) {
    if (!options) {
        return;
    }
    base::open_link(as_pointer(browser), account_page_link(options.get().server));
}

void press_discord(Trigger<Clicked>, OptRes<base::Browser> browser) {
    base::open_link(as_pointer(browser), community_link);
}

}  // namespace vornhall::play
