#include "client/base/states.hpp"

#include "client/base/launch_options.hpp"

namespace vornhall::play {

void add_app_states(ecs::App& app) {
    const client::LaunchOptions* options = app.world().get_resource<client::LaunchOptions>();
    const bool autoplay = options != nullptr && options->autoplay.has_value();
    app.insert_state(autoplay ? AppState::Lobby : AppState::SignIn).add_computed_state<InWorld>();
}

}  // namespace vornhall::play
