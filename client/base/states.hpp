#pragma once
// The application's two states: `AppState`, the top-level screen, and `InWorld`, present
// while a 3D world (the town or an arena) is shown. Features hook their set-up to entering
// a value and their tear-down to leaving it, and mark screen or world entities with
// `DespawnOnExit` so that they go when the value is left.

#include <cstdint>
#include <optional>

#include "engine/app/app.hpp"

namespace vornhall::base {

/// The top-level screen. Every request counts as a transition, even to the current value,
/// which leaves and enters that screen again.
enum class AppState : std::uint8_t {
    /// The sign-in screen (also the form that saves a guest's account).
    SignIn = 0,
    /// Between screens: hero roster, menus and a menu scene; no game world.
    Lobby = 1,
    /// The town hub, a 3D world.
    Town = 2,
    /// An arena match, a 3D world.
    Match = 3,
};

/// Present exactly while `AppState` is `Town` or `Match`; a move between them (or a request
/// of either while in it) leaves and enters it again, rebuilding the world.
struct InWorld {
    [[nodiscard]] static std::optional<InWorld> compute(AppState state) {
        return state >= AppState::Town ? std::optional(InWorld{}) : std::nullopt;
    }
    bool operator==(const InWorld&) const = default;
};

/// Registers `AppState` with its start value and then `InWorld`. The start value is
/// `Lobby` when the `LaunchOptions` resource holds an autoplay value, else `SignIn`.
void add_app_states(ecs::App& app);

}  // namespace vornhall::base
