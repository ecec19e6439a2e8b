// The kept token against desktops whose secret service misbehaves, on a session bus of the
// test's own: a bus that takes the connection and never answers, a service that never answers
// or answers too late, a keyring that is locked or missing, a service that would prompt. In
// each the session is still kept (its token in the owner-only file) within the secret
// service's deadline, no prompt is ever shown, the service is given up once with one line,
// and the frame loop's own calls return at once. A working service keeps the token instead.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/tests/support/environment.hpp"

#include "client/account/secret_store.hpp"
#include "client/account/session.hpp"
#include "client/account/session_files.hpp"
#include "client/account/tests/secret_service/private_bus.hpp"
#include "client/account/tests/support.hpp"
#include "client/base/config_files.hpp"

namespace vornhall::account {
namespace {

using Clock = std::chrono::steady_clock;
using testing::ConfigFolder;
using testing::LogCapture;
using testing::PrivateBus;
using testing::SilentBus;

constexpr std::string_view keeping_server = "http://127.0.0.1:8080";

/// Longer than the secret service's deadline, with room for a loaded machine; far shorter than
/// the 25 s a D-Bus call waits by default.
constexpr auto within_deadline = secret_deadline + std::chrono::milliseconds(1500);

Session keeping_guest(std::string token) {
    return Session{std::move(token), 4'102'444'800, AccountInfo{std::nullopt, "Guest 7", false},
                   server_origin(keeping_server)};
}

int count_of(const std::string& text, std::string_view needle) {
    int n = 0;
    for (std::size_t at = text.find(needle); at != std::string::npos;
         at = text.find(needle, at + 1)) {
        ++n;
    }
    return n;
}

/// Points the secret service at `address` for one test.
class SecretKeeping : public ::testing::Test {
protected:
    void use_bus(const std::string& address) {
        ASSERT_FALSE(address.empty()) << "the test's bus didn't start";
        ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
        detail::renew_secret_service();
    }
    void TearDown() override { detail::renew_secret_service(); }

    test::ScopedEnvironment bus_{"DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR"};
};

/// How a misbehaving desktop is made, and what giving up on it says.
struct Desktop {
    const char* name;
    /// The fake's mode; none: the bus itself never answers.
    std::optional<std::string> mode;
    std::vector<std::string> extra;
    /// Why the service was given up, as logged.
    std::string reason;
};

std::vector<Desktop> misbehaving_desktops() {
    return {
        {"a bus that never answers", std::nullopt, {}, "the session bus didn't answer within 2 s"},
        {"a service that never answers", "silent", {},
         "the secret service didn't answer within 2 s"},
        {"a service that answers too late", "slow", {"--delay", "6000"},
         "the secret service didn't answer within 2 s"},
        {"a locked keyring", "locked", {}, "the default keyring is locked"},
        {"no keyring yet", "no-keyring", {}, "there is no default keyring"},
        {"a service that would prompt", "prompt", {},
         "the secret service would ask the player first"},
    };
}

TEST_F(SecretKeeping, EachMisbehavingDesktopKeepsTheTokenInItsFileWithinTheDeadline) {
    for (const Desktop& desktop : misbehaving_desktops()) {
        SCOPED_TRACE(desktop.name);
        SilentBus silent;
        PrivateBus bus;
        if (desktop.mode) {
            ASSERT_TRUE(bus.start_fake(*desktop.mode, desktop.extra));
            use_bus(bus.address());
        } else {
            use_bus(silent.address());
        }
        ConfigFolder folder;
        LogCapture log;

        const Clock::time_point started = Clock::now();
        write_session_files(keeping_guest("first-token"));
        EXPECT_LT(Clock::now() - started, within_deadline);
        EXPECT_EQ(folder.file("session"), write_session(keeping_guest("first-token")));
        EXPECT_EQ(folder.file("guest"), write_session(keeping_guest("first-token")));

        // NOTE: given up once, the service isn't asked again: the next keep is quick, and the
        // line isn't repeated.
        const std::size_t heard = bus.calls().size();
        const Clock::time_point again = Clock::now();
        write_session_files(keeping_guest("second-token"));
        forget_guest();
        wait_for_session_files();
        EXPECT_LT(Clock::now() - again, std::chrono::milliseconds(500));
        EXPECT_EQ(bus.calls().size(), heard);
        EXPECT_EQ(load_session("session", keeping_server), keeping_guest("second-token"));
        EXPECT_FALSE(std::filesystem::exists(folder.folder() / "guest.ron"));

        const std::string lines = log.text();
        EXPECT_EQ(count_of(lines, "no secret service keeps the session token (" +
                                      desktop.reason + "); it stays in its owner-only file"),
                  1)
            << lines;
        EXPECT_EQ(lines.find("-token"), std::string::npos) << lines;
        for (const std::string& call : bus.calls()) {
            EXPECT_NE(call, "org.freedesktop.Secret.Prompt.Prompt");
            EXPECT_NE(call, "org.freedesktop.Secret.Service.Unlock");
        }
    }
}

TEST_F(SecretKeeping, TheFrameLoopsCallsReturnAtOnceWhileTheServiceStalls) {
    PrivateBus bus;
    ASSERT_TRUE(bus.start_fake("silent"));
    use_bus(bus.address());
    ConfigFolder folder;
    ecs::App app;
    app.insert_state(base::AppState::SignIn);
    ecs::World& world = app.world();
    ecs::CommandQueue queue;

    const Clock::time_point started = Clock::now();
    {
        ecs::Commands commands(world, queue);
        keep_session(commands, world.resource<ecs::NextState<base::AppState>>(),
                     keeping_guest("kept-token"));
    }
    PendingCall<std::optional<Session>> loading = start_loading_session("session", keeping_server);
    forget_guest();
    const Clock::duration spent = Clock::now() - started;
    // NOTE: every exchange with this service takes the whole deadline; none of it was waited.
    EXPECT_LT(spent, std::chrono::milliseconds(200));
    queue.apply(world);
    EXPECT_NE(world.get_resource<Session>(), nullptr);

    // The keep comes first, the load after it and the forget last, as they were asked.
    const Clock::time_point until = Clock::now() + within_deadline;
    Polled<std::optional<Session>> polled;
    while ((polled = loading.poll()).state == CallState::Waiting && Clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(polled.state, CallState::Ready);
    EXPECT_EQ(*polled.outcome, keeping_guest("kept-token"));
    wait_for_session_files();
    EXPECT_EQ(folder.file("session"), write_session(keeping_guest("kept-token")));
    EXPECT_FALSE(std::filesystem::exists(folder.folder() / "guest.ron"));
}

TEST_F(SecretKeeping, AKeptTokenTheServiceCantGiveBackLeavesNoSessionAndTheFileAsItIs) {
    ConfigFolder folder;
    Session kept = keeping_guest(std::string(protected_token));
    for (const char* mode : {"silent", "locked"}) {
        SCOPED_TRACE(mode);
        PrivateBus bus;
        ASSERT_TRUE(bus.start_fake(mode, {"--item", folder.folder().string(), "session",
                                          "the-real-token"}));
        use_bus(bus.address());
        ASSERT_TRUE(base::write_config_file("session", write_session(kept)));
        LogCapture log;
        const Clock::time_point started = Clock::now();
        EXPECT_EQ(load_session("session", keeping_server), std::nullopt);
        EXPECT_LT(Clock::now() - started, within_deadline);
        EXPECT_EQ(folder.file("session"), write_session(kept));
        EXPECT_NE(log.text().find("couldn't take the session token from the secret service"),
                  std::string::npos)
            << log.text();
    }
}

TEST_F(SecretKeeping, AWorkingServiceKeepsTheTokenAndAPlainOneIsMovedThere) {
    PrivateBus bus;
    ASSERT_TRUE(bus.start_fake("answer"));
    use_bus(bus.address());
    ConfigFolder folder;
    LogCapture log;
    write_session_files(keeping_guest("g-kept-token"));
    EXPECT_EQ(folder.file("session").find("g-kept-token"), std::string::npos);
    EXPECT_NE(folder.file("session").find(protected_token), std::string::npos);
    EXPECT_EQ(load_session("session", keeping_server), keeping_guest("g-kept-token"));
    EXPECT_EQ(load_guest(keeping_server), keeping_guest("g-kept-token"));

    // A file from a start without a service: its token is given at once, then moved in.
    ASSERT_TRUE(base::write_config_file("session", write_session(keeping_guest("old-plain"))));
    EXPECT_EQ(load_session("session", keeping_server), keeping_guest("old-plain"));
    EXPECT_EQ(folder.file("session").find("old-plain"), std::string::npos);
    EXPECT_EQ(load_session("session", keeping_server), keeping_guest("old-plain"));

    forget_session();
    wait_for_session_files();
    EXPECT_FALSE(std::filesystem::exists(folder.folder() / "session.ron"));
    const std::string lines = log.text();
    EXPECT_EQ(lines.find("no secret service"), std::string::npos) << lines;
    EXPECT_EQ(lines.find("-kept-token"), std::string::npos) << lines;
    EXPECT_EQ(count_of(lines, "moved the session token into the secret service"), 1) << lines;
}

}  // namespace
}  // namespace vornhall::account
