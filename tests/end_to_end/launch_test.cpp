// The launcher behind `scripts/run.sh` with a stand-in client that notes its arguments and
// waits to be let go: without --server the build's scripted journey world is started on a
// free loopback port, the client is pointed at it and told so in one line, and the world goes
// when the client ends, however it ends; with --server the client gets exactly what was given.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/tests/support/temp_dir.hpp"

#include "tests/end_to_end/support/child_process.hpp"

namespace vornhall::end_to_end {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

/// A stand-in client: its arguments one to a line in "args", then it waits for "release" and
/// ends with 7, or ends with 9 when terminated.
constexpr std::string_view stand_in_client = R"(#!/bin/sh
here=$(dirname "$0")
trap 'echo terminated >"$here/terminated"; exit 9' TERM
for arg in "$@"; do echo "$arg"; done >"$here/args.part"
mv "$here/args.part" "$here/args"
while [ ! -e "$here/release" ]; do sleep 0.05; done
exit 7
)";

/// The answer's first line to an HTTP request for `path` on 127.0.0.1:`port`, or none when
/// nothing answers there.
std::optional<std::string> http_status_line(int port, const std::string& path) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) {
        return std::nullopt;
    }
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(static_cast<std::uint16_t>(port));
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::optional<std::string> line;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&at), sizeof at) == 0) {
        const std::string ask = "GET " + path + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
        if (send(fd, ask.data(), ask.size(), 0) == static_cast<ssize_t>(ask.size())) {
            std::string got(256, '\0');
            const ssize_t n = recv(fd, got.data(), got.size(), 0);
            if (n > 0) {
                got.resize(static_cast<std::size_t>(n));
                line = got.substr(0, got.find("\r\n"));
            }
        }
    }
    close(fd);
    return line;
}

class Launcher : public ::testing::Test {
protected:
    void SetUp() override {
        const char* source = std::getenv("VORNHALL_SOURCE_DIR");
        ASSERT_NE(source, nullptr) << "the tests run with VORNHALL_SOURCE_DIR set";
        launcher_ = std::filesystem::path(source) / "scripts" / "launch.sh";
        ASSERT_TRUE(std::filesystem::exists(launcher_)) << launcher_;
        std::filesystem::create_directories(build_ / "client");
        std::filesystem::create_directories(build_ / "tests" / "scripted_server");
        test::write_file(client_dir() / "vornhall", stand_in_client);
        std::filesystem::permissions(client_dir() / "vornhall",
                                     std::filesystem::perms::owner_all);
        std::filesystem::create_symlink(VORNHALL_SCRIPTED_SERVER,
                                        build_ / "tests" / "scripted_server" / "scripted_server");
    }

    [[nodiscard]] std::filesystem::path client_dir() const { return build_ / "client"; }

    void launch(std::vector<std::string> args) {
        args.insert(args.begin(), build_.string());
        auto started = ChildProcess::start(
            Launch{.program = launcher_, .args = std::move(args), .output = dir_ / "printed"});
        ASSERT_TRUE(started) << started.error();
        launched_.emplace(std::move(*started));
    }

    /// The stand-in client's arguments, once it has started (none after 30 s).
    std::optional<std::vector<std::string>> client_args() {
        const auto until = Clock::now() + 30s;
        while (Clock::now() < until && !std::filesystem::exists(client_dir() / "args")) {
            std::this_thread::sleep_for(50ms);
        }
        if (!std::filesystem::exists(client_dir() / "args")) {
            return std::nullopt;
        }
        std::vector<std::string> args;
        std::string text = test::read_file(client_dir() / "args");
        for (std::size_t from = 0; from < text.size();) {
            const std::size_t end = text.find('\n', from);
            args.push_back(text.substr(from, end - from));
            from = end == std::string::npos ? text.size() : end + 1;
        }
        return args;
    }

    [[nodiscard]] std::string printed() const { return test::read_file(dir_ / "printed"); }

    /// The port of the world the client was pointed at, checked to answer as a game server.
    std::optional<int> world_port(const std::vector<std::string>& args) {
        const std::regex address("http://127\\.0\\.0\\.1:([0-9]+)");
        std::smatch found;
        if (args.size() < 2 || args[0] != "--server" ||
            !std::regex_match(args[1], found, address)) {
            ADD_FAILURE() << "the client was not pointed at a loopback world";
            return std::nullopt;
        }
        const int port = std::stoi(found[1]);
        EXPECT_EQ(http_status_line(port, "/api/transport"), "HTTP/1.1 200 OK")
            << "the world answers while the client runs";
        return port;
    }

    /// Whether nothing answers on `port` any more, within 10 s.
    static bool is_gone(int port) {
        const auto until = Clock::now() + 10s;
        while (Clock::now() < until) {
            if (!http_status_line(port, "/api/transport")) {
                return true;
            }
            std::this_thread::sleep_for(100ms);
        }
        return false;
    }

    test::TempDir dir_;
    std::filesystem::path build_ = dir_ / "build";
    std::filesystem::path launcher_;
    std::optional<ChildProcess> launched_;
};

TEST_F(Launcher, WithoutAServerPlaysTheJourneyWorldAndStopsItWithTheClient) {
    launch({"--name", "Rook"});
    const std::optional<std::vector<std::string>> args = client_args();
    ASSERT_TRUE(args) << "the client never started:\n" << printed();
    const std::optional<int> port = world_port(*args);
    ASSERT_TRUE(port);
    EXPECT_EQ(std::vector<std::string>(args->begin() + 2, args->end()),
              (std::vector<std::string>{"--name", "Rook"}))
        << "the player's own arguments follow";
    const std::string said = printed();
    EXPECT_EQ(said,
              "Playing the scripted journey world on this machine at " + (*args)[1] +
                  "; to play on a real server: ./scripts/run.sh --server URL\n")
        << "one line, with the way to a real server";

    test::write_file(client_dir() / "release", "");
    EXPECT_EQ(launched_->wait_for(10s), 7) << "the client's exit status is the launcher's";
    EXPECT_TRUE(is_gone(*port)) << "the world stops with the client";
}

TEST_F(Launcher, TerminatedItEndsTheClientThenTheWorld) {
    launch({});
    const std::optional<std::vector<std::string>> args = client_args();
    ASSERT_TRUE(args) << "the client never started:\n" << printed();
    const std::optional<int> port = world_port(*args);
    ASSERT_TRUE(port);
    ASSERT_EQ(kill(launched_->pid(), SIGTERM), 0);
    EXPECT_EQ(launched_->wait_for(10s), 9) << "the client was terminated and its status kept";
    EXPECT_TRUE(std::filesystem::exists(client_dir() / "terminated"));
    EXPECT_TRUE(is_gone(*port));
}

TEST_F(Launcher, WithAServerTheClientGetsWhatWasGivenAndNoWorldStarts) {
    launch({"--transport", "ws", "--server", "https://play.example.org"});
    const std::optional<std::vector<std::string>> args = client_args();
    ASSERT_TRUE(args) << "the client never started:\n" << printed();
    EXPECT_EQ(*args, (std::vector<std::string>{"--transport", "ws", "--server",
                                               "https://play.example.org"}));
    EXPECT_EQ(printed(), "") << "no world, nothing said";
    test::write_file(client_dir() / "release", "");
    EXPECT_EQ(launched_->wait_for(10s), 7);
}

}  // namespace
}  // namespace vornhall::end_to_end
