// The real program ended with SIGTERM where a careful user's desktop can hold it up: a kept
// session while the session bus takes the connection and never answers, or while the secret
// service takes every call and answers none; a guest kept while the keyring would ask for a
// password; and the town's loading screen while the match's shaders warm up. Each time the
// program had its window up and working before the signal, ends on it at once and cleanly
// (exit status 0, its closing log line, no crash report), and never asked for a prompt.

#include <chrono>
#include <expected>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <signal.h>

#include "engine/tests/support/temp_dir.hpp"

#include "client/account/tests/secret_service/private_bus.hpp"
#include "tests/end_to_end/journey_screens.hpp"
#include "tests/end_to_end/support/child_process.hpp"
#include "tests/end_to_end/support/programs.hpp"
#include "tests/end_to_end/support/x_desk.hpp"

namespace vornhall::end_to_end {
namespace {

using namespace std::chrono_literals;
using HostileClock = std::chrono::steady_clock;

/// What the player feels as "at once" is 1 s; the test leaves room for a loaded machine,
/// still far from the half minute (or the for ever) a frozen program took.
constexpr auto ends_at_once = 2500ms;

/// How the desktop around the program misbehaves, and when the signal comes.
struct Hostile {
    std::string name;
    /// The secret service's part: "silent bus" (a bus that never answers), a mode of the fake
    /// secret service, or "" for no session bus at all.
    std::string desktop;
    /// A session kept by an earlier start (its token in the file) is restored at start.
    bool has_kept_session = false;
    /// Plays as a guest before the signal, so that the new session is kept.
    bool plays_as_guest = false;
    /// Starts straight in the lobby and so in the town (`--autoplay`).
    bool autoplays = false;
    /// The log line after which the signal is sent.
    std::string signal_after;
};

void PrintTo(const Hostile& hostile, std::ostream* out) { *out << hostile.name; }

std::string hostile_name(const testing::TestParamInfo<Hostile>& info) { return info.param.name; }

class HostileDesktop : public testing::TestWithParam<Hostile> {
protected:
    void SetUp() override {
        home_ = dir_.path() / "home";
        std::filesystem::create_directories(home_ / ".config" / "vornhall");
        auto started = start_journey_desk(dir_.path(), 1280, 720);
        ASSERT_TRUE(started) << started.error();
        server_.emplace(std::move(started->server));
        desk_ = std::move(started->desk);
        server_address_ = std::move(started->address);
    }

    /// The bus the program is given, set up for the case; none for no bus at all.
    std::optional<std::string> bus_address(const Hostile& hostile) {
        if (hostile.desktop == "silent bus") {
            silent_.emplace();
            return silent_->address();
        }
        if (hostile.desktop.empty()) {
            return std::nullopt;
        }
        bus_.emplace();
        bus_->fake_program = VORNHALL_FAKE_SECRET_SERVICE;
        EXPECT_TRUE(bus_->start_fake(hostile.desktop)) << "the fake secret service didn't start";
        return bus_->address();
    }

    void start_client(const Hostile& hostile) {
        std::vector<std::string> args{"--transport", "ws"};
        if (hostile.autoplays) {
            args.insert(args.end(), {"--autoplay", "300"});
        }
        Launch launch = game_launch(server_address_, std::move(args), desk_->display(), home_,
                                    dir_ / "client.out");
        if (std::optional<std::string> bus = bus_address(hostile)) {
            launch.set_env.push_back("DBUS_SESSION_BUS_ADDRESS=" + *bus);
            launch.unset_env.erase(launch.unset_env.begin());
        }
        auto client = ChildProcess::start(launch);
        ASSERT_TRUE(client) << client.error();
        client_.emplace(std::move(*client));
    }

    /// Waits up to `limit` for `line` in the log; whether it came.
    bool wait_for_line(std::string_view line, std::chrono::seconds limit) {
        const auto until = HostileClock::now() + limit;
        while (HostileClock::now() < until) {
            if (log().find(line) != std::string::npos) {
                return true;
            }
            if (!client_->is_running()) {
                return false;
            }
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }

    [[nodiscard]] std::string log() const {
        return test::read_file(home_ / ".cache" / "vornhall" / "client.log");
    }

    test::TempDir dir_;
    std::filesystem::path home_;
    std::string server_address_;
    std::optional<ChildProcess> server_;
    std::unique_ptr<XDesk> desk_;
    std::optional<account::testing::SilentBus> silent_;
    std::optional<account::testing::PrivateBus> bus_;
    std::optional<ChildProcess> client_;
};

TEST_P(HostileDesktop, ASigtermEndsTheProgramAtOnceAndCleanly) {
    const Hostile& hostile = GetParam();
    if (hostile.has_kept_session) {
        // NOTE: kept by a start without a secret service; this start moves its token there.
        std::ofstream(home_ / ".config" / "vornhall" / "session.ron")
            << fmt::format(
                   "(token:\"kept-token\",expires_at:4102444800,account:(email:None,display_name:"
                   "\"Guest 7\",email_verified:false),server:\"{}\")",
                   server_address_);
    }
    start_client(hostile);
    if (hostile.plays_as_guest) {
        const auto until = HostileClock::now() + 60s;
        while (HostileClock::now() < until && !screens::sign_in.holds(desk_->grab())) {
            std::this_thread::sleep_for(250ms);
        }
        ASSERT_TRUE(screens::sign_in.holds(desk_->grab())) << log();
        desk_->click(screens::at::guest_button.x, screens::at::guest_button.y);
    }
    ASSERT_TRUE(wait_for_line(hostile.signal_after, 120s))
        << "no \"" << hostile.signal_after << "\" before the signal:\n"
        << log();
    // NOTE: the program is busy now: an exchange with the secret service runs, or the
    // warm-up draws its pieces.
    std::this_thread::sleep_for(300ms);
    ASSERT_TRUE(client_->is_running()) << log();
    const auto signalled = HostileClock::now();
    ::kill(client_->pid(), SIGTERM);
    const std::optional<int> status = client_->wait_for(10s);
    const auto took = HostileClock::now() - signalled;
    std::cout << fmt::format("{}: ended {:.2f} s after SIGTERM\n", hostile.name,
                             std::chrono::duration<double>(took).count());
    ASSERT_TRUE(status.has_value()) << "still running 10 s after SIGTERM:\n" << log();
    EXPECT_EQ(*status, 0) << log();
    EXPECT_LT(took, ends_at_once) << log();
    const std::string lines = log();
    EXPECT_NE(lines.find("exiting with status 0"), std::string::npos) << lines;
    EXPECT_EQ(lines.find("panicked"), std::string::npos) << lines;
    EXPECT_FALSE(std::filesystem::exists(home_ / ".cache" / "vornhall" / "last-crash.json"));
    if (bus_) {
        for (const std::string& call : bus_->calls()) {
            EXPECT_NE(call, "org.freedesktop.Secret.Prompt.Prompt");
            EXPECT_NE(call, "org.freedesktop.Secret.Service.Unlock");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Desktops, HostileDesktop,
    testing::Values(Hostile{.name = "KeptSessionAndABusThatNeverAnswers",
                            .desktop = "silent bus",
                            .has_kept_session = true,
                            .plays_as_guest = false,
                            .autoplays = false,
                            .signal_after = "drawing with"},
                    Hostile{.name = "KeptSessionAndASecretServiceThatNeverAnswers",
                            .desktop = "silent",
                            .has_kept_session = true,
                            .plays_as_guest = false,
                            .autoplays = false,
                            .signal_after = "drawing with"},
                    Hostile{.name = "GuestKeptWhileTheKeyringWouldPrompt",
                            .desktop = "prompt",
                            .has_kept_session = false,
                            .plays_as_guest = true,
                            .autoplays = false,
                            .signal_after = "the secret service would ask the player first"},
                    Hostile{.name = "TheTownsShaderWarmUp",
                            .desktop = "",
                            .has_kept_session = false,
                            .plays_as_guest = false,
                            .autoplays = true,
                            .signal_after = "warming up the match's shaders"}),
    hostile_name);

}  // namespace
}  // namespace vornhall::end_to_end
