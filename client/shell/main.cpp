// The program's entry point: refuses a server address it can't use, passes the self-update
// gate, assembles the client and runs its frame loop until the window closes.

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>

#include "engine/app/app.hpp"
#include "client/shell/app.hpp"
#include "client/base/launch_options.hpp"
#include "client/base/self_update.hpp"

namespace {

/// The whole run, the app included; its exit status.
int run_program() {
    using namespace vornhall::client;
    vornhall::ecs::App app;
    if (std::optional<vornhall::base::ParsedOptions> parsed =
            vornhall::base::parse_options_with_warnings(vornhall::base::process_arguments())) {
        // NOTE: a server address that can't be used stops the start rather than quietly
        // playing on another server.
        if (parsed->refused_server) {
            std::fprintf(stderr, "vornhall: can't start with %s\n",
                         parsed->refused_server->c_str());
            return 2;
        }
        vornhall::base::UpdateGateResult gate =
            vornhall::base::run_update_gate(parsed->options.server);
        if (gate.exit_status) {
            return *gate.exit_status;
        }
        if (gate.outcome) {
            app.insert_resource(vornhall::base::UpdateGateOutcome{std::move(*gate.outcome)});
        }
    }
    build_app(app);
    return run_client(app);
}

}  // namespace

int main() {
    const int status = run_program();
    // NOTE: threads that may still be at work when the run ends (an asset read waiting for its
    // fetch, an account call, a prune of kept files) would race the destruction of the static
    // objects they use (the downloads runtime, the secure connections' set-up) and crash the
    // exit. The app is gone by now, every log line is already written and the session files
    // are kept, so the process ends without destroying them.
    std::fflush(nullptr);
    std::_Exit(status);
}
