#pragma once
// Assembles the game client (or the model viewer) on an empty application: failures of
// systems are logged and the frame goes on, the window, asset, image and log settings are
// configured, and the top-level plugins are added in their fixed order.

#include <span>
#include <string>

#include "engine/app/app.hpp"

namespace vornhall::client {

/// Builds the client into `app` from this process's command line.
void build_app(ecs::App& app);

/// Builds the client into `app` from the given command line (the program's path first).
void build_app(ecs::App& app, std::span<const std::string> args);

/// Runs the built app's frames until it exits, logs "exiting with status {}" and gives the
/// status.
[[nodiscard]] int run_client(ecs::App& app);

}  // namespace vornhall::client
