#pragma once
// The lobby's actions that leave the game for the sign-in screen or the browser: signing out
// (the server is told in the background, never waited for), taking a guest to the form that
// saves its progress, and opening the outside pages (the account page, the community
// server's invite link and the donation page) in the system's browser.

#include <string_view>

#include "engine/app/app.hpp"

#include "client/account/session.hpp"
#include "client/base/launch_options.hpp"
#include "client/base/open_url.hpp"
#include "client/base/states.hpp"
#include "client/play/shared/prelude.hpp"
#include "client/toolkit/button.hpp"

namespace vornhall::play {

/// The community server's invite link (CMake `VORNHALL_COMMUNITY_LINK`).
inline constexpr std::string_view community_link = VORNHALL_COMMUNITY_LINK_ADDRESS;
/// The donation page (CMake `VORNHALL_DONATION_LINK`).
inline constexpr std::string_view donation_link = VORNHALL_DONATION_LINK_ADDRESS;

/// The account page of `server`: its address without trailing "/" and "/account".
[[nodiscard]] std::string account_page_link(std::string_view server);

/// Signs out (cached one-shot): a signed-in account (not a guest) is signed out at the
/// server in the background; then, in every case, the "session" file is deleted, `Session`
/// removed and the sign-in screen requested.
void sign_out(ecs::OptRes<account::Session> session, ecs::OptRes<base::LaunchOptions> options,
              ecs::ResMut<ecs::NextState<AppState>> next, ecs::Commands cmds);

/// Takes a guest to the sign-in screen's save form (cached one-shot); the session stays.
void save_guest(ecs::ResMut<ecs::NextState<AppState>> next, ecs::Commands cmds);

/// Opens the account page of the launch options' server in the browser (cached one-shot);
/// nothing without launch options.
void open_account_page(ecs::OptRes<base::LaunchOptions> options,
                       ecs::OptRes<base::Browser> browser);

/// A community button's click: opens the community server's invite link.
void press_discord(ecs::Trigger<Clicked> click, ecs::OptRes<base::Browser> browser);

}  // namespace vornhall::play
