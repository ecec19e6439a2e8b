/*
 * Picks the start screen from the launch options and registers it first, because the world state
 * is computed from it.
 */
#include "client/base/states.hpp"

#include "client/base/launch_options.hpp"

namespace vornhall::base {

void add_app_states(ecs::App& app) {
    const base::LaunchOptions* options = app.world().get_resource<base::LaunchOptions>();
    const bool autoplay = options != nullptr && options->autoplay.has_value();
    app.insert_state(autoplay ? AppState::Lobby : AppState::SignIn).add_computed_state<InWorld>();
}

}  // namespace vornhall::base
