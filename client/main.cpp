// The program's entry point: passes the self-update gate, assembles the client and runs its
// frame loop until the window closes.

#include <optional>

#include "engine/app/app.hpp"
#include "client/src/app.hpp"
#include "client/src/launch_options.hpp"
#include "client/src/self_update.hpp"

int main() {
    using namespace vornhall::client;
    if (std::optional<LaunchOptions> options = parse_launch_options()) {
        if (std::optional<int> status = run_update_gate(options->server)) {
            return *status;
        }
    }
    vornhall::ecs::App app;
    build_app(app);
    return app.run();
}
