/*
 * Starts what a test of the whole game needs and describes how the game itself is launched. The
 * journey server says where it serves only in its log, so the log is polled until the address
 * shows up there. The desk combines the two servers and that address, and its address and display
 * are what the game's launch is built from.
 */
#include "tests/end_to_end/support/programs.hpp"

#include <regex>
#include <thread>

#include "engine/tests/support/temp_dir.hpp"

namespace vornhall::end_to_end {

std::expected<ChildProcess, std::string> start_journey_server(const std::filesystem::path& log) {
    return ChildProcess::start(Launch{
        .program = VORNHALL_SCRIPTED_SERVER,
        .args = {"--scenario", "journey"},
        .output = log,
    });
}

std::expected<std::string, std::string> journey_address(const std::filesystem::path& log,
                                                        std::chrono::seconds limit) {
    // The address ends at the first space or newline, so text after it on the line is left out.
    const std::regex address("serving the journey scenario at (http://[^ \n]+)");
    std::string printed;
    // The server writes while this reads, so the whole log is read again every 50 ms, and the last
    // reading becomes the error.
    for (const auto until = std::chrono::steady_clock::now() + limit;
         std::chrono::steady_clock::now() < until;) {
        printed = test::read_file(log);
        if (std::smatch found; std::regex_search(printed, found, address)) {
            return found[1];
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return std::unexpected(printed);
}

Launch game_launch(std::string_view server, std::vector<std::string> args, std::string_view display,
                   const std::filesystem::path& home, const std::filesystem::path& output) {
    // The server option goes before the caller's arguments: {"--name", "Rook"} becomes --server,
    // the address, --name, Rook.
    args.insert(args.begin(), {"--server", std::string(server)});
    const std::string folder = home.string();
    return Launch{
        .program = VORNHALL_CLIENT,
        .args = std::move(args),
        .set_env = {"DISPLAY=" + std::string(display), "HOME=" + folder,
                    "XDG_CACHE_HOME=" + folder + "/.cache",
                    "XDG_CONFIG_HOME=" + folder + "/.config",
                    "XDG_DATA_HOME=" + folder + "/.local/share"},
        .unset_env = {"DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR", "WAYLAND_DISPLAY"},
        .output = output,
    };
}

std::expected<JourneyDesk, std::string> start_journey_desk(const std::filesystem::path& dir,
                                                           int width, int height) {
    // Started before the X server so that both start-up times overlap. If a later step fails,
    // leaving the function destroys `server` and so ends the process.
    std::expected<ChildProcess, std::string> server = start_journey_server(dir / "server.log");
    if (!server) {
        return std::unexpected(server.error());
    }
    std::expected<std::unique_ptr<XDesk>, std::string> desk =
        XDesk::start(width, height, dir / "xvfb.log");
    if (!desk) {
        return std::unexpected(desk.error());
    }
    std::expected<std::string, std::string> address =
        journey_address(dir / "server.log", std::chrono::seconds(20));
    if (!address) {
        return std::unexpected("the server named no address:\n" + address.error());
    }
    // Members are destroyed in reverse order, so the X server goes before the journey server.
    return JourneyDesk{std::move(*server), std::move(*desk), std::move(*address)};
}

std::filesystem::path fresh_folder(const std::filesystem::path& path) {
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    return path;
}

int occurrences(std::string_view text, std::string_view part) {
    int n = 0;
    // The search goes on after the whole match, so matches don't overlap: "aa" occurs twice in
    // "aaaa". `part` must not be empty, as its length is the step.
    for (std::size_t at = text.find(part); at != std::string_view::npos;
         at = text.find(part, at + part.size())) {
        ++n;
    }
    return n;
}

}  // namespace vornhall::end_to_end
