// The program's entry point: passes the self-update gate, assembles the client and runs its
// frame loop until the window closes.

#include <optional>
#include <utility>

#include "engine/app/app.hpp"
#include "client/src/app.hpp"
#include "client/src/launch_options.hpp"
#include "client/src/self_update.hpp"

int main() {
    using namespace vornhall::client;
    vornhall::ecs::App app;
    if (std::optional<LaunchOptions> options = parse_launch_options()) {
        UpdateGateResult gate = run_update_gate(options->server);
        if (gate.exit_status) {
            return *gate.exit_status;
        }
        if (gate.outcome) {
            app.insert_resource(UpdateGateOutcome{std::move(*gate.outcome)});
        }
    }
    build_app(app);
    return app.run();
}
