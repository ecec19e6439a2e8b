#pragma once
// A test-only stand-in for the lobby's world handling: a world entry that arrives in the
// lobby moves the application to the town or into a match, and a world exit moves it back
// to the lobby. It goes once the lobby handles world entry itself.

#include "engine/app/app.hpp"

namespace vornhall::online::test {

/// Moves `AppState` to `Town` or `Match` on a world entry in the lobby, and to `Lobby` on a
/// world exit (runs after `PlaySet::Session` in every state).
struct WorldHarnessPlugin {
    void build(ecs::App& app) const;
};

}  // namespace vornhall::online::test
