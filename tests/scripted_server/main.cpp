// Serves one stock scenario of the scripted game server on 127.0.0.1 until interrupted, so a
// client can be pointed at it by hand.
//
//   scripted_server [--scenario journey|arena|town|fishing|matchmaking|watching|watching-3v3]
//                   [--port N] [--assets DIR] [--websocket-only]
//
// Without --assets it serves the development pack beside the built client, when written.

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/scripted_server/game_server.hpp"
#include "tests/scripted_server/scenarios.hpp"

namespace {

std::atomic<bool> is_stopping{false};

void stop(int) { is_stopping = true; }

int usage(const char* why) {
    std::fprintf(
        stderr,
        "%s\nusage: scripted_server [--scenario "
        "journey|arena|town|fishing|matchmaking|watching|watching-3v3] [--port N] [--assets DIR] "
        "[--websocket-only]\n",
        why);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace vornhall;
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    std::string name = "journey";
    scripted::ServerOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const bool has_value = i + 1 < args.size();
        if (args[i] == "--scenario" && has_value) {
            name = args[++i];
        } else if (args[i] == "--port" && has_value) {
            const int port = std::atoi(std::string(args[++i]).c_str());
            if (port <= 0 || port > 65535) {
                return usage("the port must be 1 to 65535");
            }
            options.port = static_cast<std::uint16_t>(port);
        } else if (args[i] == "--assets" && has_value) {
            options.assets = std::filesystem::path(args[++i]);
        } else if (args[i] == "--websocket-only") {
            options.webtransport = false;
        } else {
            return usage("unknown option");
        }
    }
    const std::shared_ptr<const content::Pack> pack = scripted::builtin_pack();
    if (!pack) {
        return usage("the built-in content does not assemble");
    }
    std::optional<std::shared_ptr<const scripted::Scenario>> scenario =
        scripted::stock_scenario(pack, name);
    if (!scenario) {
        return usage("unknown scenario");
    }
    options.scenario = *scenario;
    if (!options.assets && std::filesystem::is_directory(VORNHALL_DEVELOPMENT_ASSETS)) {
        options.assets = std::filesystem::path(VORNHALL_DEVELOPMENT_ASSETS);
    }
    std::signal(SIGINT, stop);
    std::signal(SIGTERM, stop);
    // NOTE: a client (or the reader of this program's output) that leaves while something is
    // written to it must end that write with an error, not the server.
    std::signal(SIGPIPE, SIG_IGN);
    scripted::GameServer server(options);
    std::printf("serving the %s scenario at %s\n", name.c_str(), server.address().c_str());
    if (options.assets) {
        std::printf("assets from %s\n", options.assets->string().c_str());
    } else {
        std::printf(
            "no assets (write the development pack with the asset_pack target, or give "
            "--assets)\n");
    }
    std::printf("start the client with: vornhall --server %s [--transport ws|wt]\n",
                server.address().c_str());
    std::fflush(stdout);
    while (!is_stopping) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return 0;
}
