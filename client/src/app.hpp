#pragma once
// Assembles the game client (or the model viewer) on an empty application: failures of
// systems are logged and the frame goes on, the window, asset, image and log settings are
// configured, and the top-level plugins are added in their fixed order.

#include "engine/app/app.hpp"

namespace vornhall::client {

/// Builds the client into `app` from this process's command line.
void build_app(ecs::App& app);

}  // namespace vornhall::client
