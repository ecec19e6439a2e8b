#pragma once
// The request that takes a guest to the sign-in screen's save form (`SaveGuest`): inserted by
// `save_guest` (`account_actions.hpp`, run by the game menu and the lobby), consumed by the
// sign-in screen.

namespace vornhall::sign_in {

/// Inserted with the move to SignIn when a guest asks to save progress; the screen's set-up
/// consumes it (resource).
struct SaveGuest {};

}  // namespace vornhall::sign_in
