#pragma once
// The sign-in screen: the client's first screen. While `AppState` is SignIn it restores a
// stored session without asking when it can, and otherwise shows one form to sign in,
// create an account, play as a guest or save a guest's progress. Every visit starts from a
// fresh `SignInScreen`; the screen's entities go when the state is left.

#include <cstdint>

#include "engine/app/app.hpp"

namespace vornhall::sign_in {

/// Registers the screen's resources (keeping values already present), the set-up on
/// entering SignIn and the screen's update systems, gated as one group on SignIn.
struct SignInPlugin {
    void build(ecs::App& app) const;
};

/// The sign-in screen's update set.
enum class SignInSystems : std::uint8_t {
    /// Every system of the screen, strictly in order: after it, the frame's requested action
    /// is carried out, an answered call is shown and the form reflects `SignInScreen`.
    Screen = 0,
};

}  // namespace vornhall::sign_in
