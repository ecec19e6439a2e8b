// The self-update against a loopback HTTPS server whose certificate comes from a test
// authority: the gate, the version check, the verified download and swap, and the restart of a
// stand-in executable that records what it was started with.

#include "client/base/launch_options.hpp"
#include "client/base/self_update.hpp"

#include <chrono>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"
#include "engine/core/atomic_file.hpp"
#include "engine/core/blake3.hpp"
#include "engine/tests/support/display.hpp"
#include "engine/tests/support/environment.hpp"
#include "engine/tests/support/temp_dir.hpp"

#include "client/base/downloads.hpp"
#include "client/base/update_plugin.hpp"
#include "net/tests/loopback.hpp"

namespace vornhall::base {
namespace {

using Clock = std::chrono::steady_clock;

/// The path of each request the script answered.
struct Served {
    // Guards paths: the server's handler appends to it for a request while a test may be counting.
    std::mutex mutex;
    std::vector<std::string> paths;
    std::size_t count(std::string_view path) {
        std::lock_guard lock(mutex);
        return static_cast<std::size_t>(std::count(paths.begin(), paths.end(), path));
    }
};

// Takes the request target from between the first two spaces of the head, so "GET
// /download/version.txt HTTP/1.1" gives "/download/version.txt". A head without a space gives an
// empty path, which the server answers with 404.
std::string path_of(std::string_view head) {
    const std::size_t space = head.find(' ');
    const std::size_t second = head.find(' ', space + 1);
    return space == std::string_view::npos
               ? std::string()
               : std::string(head.substr(space + 1, second - space - 1));
}

// Builds a complete response. The reason phrase is a bare "X" because only the status number
// matters, and Content-Length is taken from the body, so an empty body is announced as 0 bytes.
std::string answer(int status, std::string_view body) {
    return "HTTP/1.1 " + std::to_string(status) +
           " X\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + std::string(body);
}

/// A server TLS context whose authority the client trusts from now on.
SSL_CTX* trusted_server_tls() {
    (void)net::testing::test_ca();
    // The certificate names the loopback IP address because the client connects by that address
    // and checks the certificate against it. The caller owns the returned context; OfficialServer
    // frees it in its destructor.
    return net::testing::server_tls("IP:127.0.0.1");
}

/// A loopback HTTPS "official" server publishing `version` and `executable`.
class OfficialServer {
public:
    OfficialServer(std::string version, std::string executable,
                   std::chrono::milliseconds version_delay = std::chrono::milliseconds(0),
                   int version_status = 200)
        : tls_(trusted_server_tls()),
          server_(
              [this, version = std::move(version), executable = std::move(executable),
               version_delay, version_status](net::testing::PeerConnection& c) {
                  const std::string path = path_of(c.read_request_head());
                  {
                      // The path is recorded before any delay or answer, so a request counts even
                      // when the client gives up on it. The lock ends with this block and isn't
                      // held during the sleep below.
                      std::lock_guard lock(served_.mutex);
                      served_.paths.push_back(path);
                  }
                  if (path == "/download/version.txt") {
                      std::this_thread::sleep_for(version_delay);
                      c.write(answer(version_status, version));
                  } else if (path == "/download/Vornhall.exe") {
                      c.write(answer(200, executable));
                  } else {
                      c.write(answer(404, ""));
                  }
              },
              tls_) {}
    ~OfficialServer() { SSL_CTX_free(tls_); }

    [[nodiscard]] std::string url() const { return server_.url("https"); }
    Served& served() { return served_; }

private:
    // The order of these members matters. server_ is built last because it takes tls_ and its
    // handler writes to served_; members are destroyed in reverse, so served_ is still there while
    // server_ goes down.
    SSL_CTX* tls_;
    Served served_;
    net::testing::ScriptedServer server_;
};

// The bytes of the recording program, which plays the game's executable here: once started, it
// writes its path, the update variables and its arguments to the file named by VORNHALL_RECORD_TO.
std::string helper_bytes() { return ::vornhall::test::read_file(VORNHALL_RECORD_ENVIRONMENT); }

// A version is the BLAKE3 hash of the executable's own bytes in hex, so changing or appending a
// single byte makes another version.
std::string version_of(std::string_view bytes) { return blake3_hex(blake3(bytes)); }

/// Waits until the file has content; gives it.
std::string wait_for_file(const std::filesystem::path& path) {
    // The restarted program runs as a process of its own, so its record appears some time after
    // the gate returns. Polling every 20 ms ends at the first content; after 10 s the result is
    // empty and the caller's comparison fails instead of hanging.
    const Clock::time_point until = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < until) {
        const std::string text = ::vornhall::test::read_file(path);
        if (!text.empty()) {
            return text;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return {};
}

class SelfUpdate : public ::testing::Test {
protected:
    void SetUp() override {
        // Set in this process before anything is started, so that the restarted program inherits
        // it.
        setenv("VORNHALL_RECORD_TO", (folder / "record.txt").c_str(), 1);
        const std::string bytes = helper_bytes();
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with an
        // empty executable.
        ASSERT_FALSE(bytes.empty());
        ASSERT_TRUE(write_file_atomic(executable, bytes,
                                      std::filesystem::perms::owner_all |
                                          std::filesystem::perms::group_read |
                                          std::filesystem::perms::group_exec));
    }

    UpdateGateSetup setup_for(const std::string& official) {
        UpdateGateSetup setup;
        setup.official = official;
        setup.executable = executable;
        // Replaces the updater window with a headless app on the same progress. Its exit code
        // becomes the gate's exit status, and the fixed arguments "--name Kim" let the tests check
        // what is passed to the restarted program.
        setup.run_updater = [this](const UpdateProgress& progress) {
            ecs::App app;
            build_updater_app(app, progress,
                              UpdaterSetup{executable, std::vector<std::string>{"--name", "Kim"}},
                              false);
            return app.run();
        };
        return setup;
    }

    ::vornhall::test::ScopedEnvironment environment{"KYR_UPDATED", "KYR_UPDATE_FAILED",
                                                    "VORNHALL_RECORD_TO"};
    ::vornhall::test::TempDir folder;
    // Declared after folder because its initializer uses it.
    std::filesystem::path executable = folder / "vornhall";
};

TEST_F(SelfUpdate, OnlyTheOfficialServerIsUpdatedFrom) {
    OfficialServer server("0", "");
    // A leftover old file shows that the gate does nothing at all for another server: it sends no
    // request and doesn't clean up either.
    ASSERT_TRUE(write_file_atomic(sibling_path(executable, "old"), std::string_view("old")));
    const UpdateGateResult gate =
        run_update_gate("https://elsewhere.example", setup_for(server.url()));
    EXPECT_EQ(gate.exit_status, std::nullopt);
    EXPECT_EQ(gate.outcome, std::nullopt);
    EXPECT_TRUE(server.served().paths.empty());
    EXPECT_TRUE(std::filesystem::exists(sibling_path(executable, "old")));

    // Here the server and the official address are equal, so the only thing that can stop the
    // update is the plain http scheme.
    UpdateGateSetup plain = setup_for("http://127.0.0.1:1");
    const UpdateGateResult insecure = run_update_gate("http://127.0.0.1:1", plain);
    EXPECT_EQ(insecure.exit_status, std::nullopt);
    EXPECT_EQ(insecure.outcome, std::nullopt) << "no update from a server that isn't verified";
}

TEST_F(SelfUpdate, SameVersionIsNoUpdate) {
    // The announced version differs from the local one in case and surrounding whitespace, and the
    // server address has two extra slashes at its end. None of this may count as a new version or
    // as another server.
    std::string version = version_of(helper_bytes());
    for (char& c : version) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    OfficialServer server("  " + version + "\n", "");
    ecs::LogCapture log;
    const UpdateGateResult gate = run_update_gate(server.url() + "//", setup_for(server.url()));
    EXPECT_EQ(gate.exit_status, std::nullopt);
    EXPECT_EQ(gate.outcome, UpdateStatus::idle());
    // The log shows the first 12 hex digits of the version. The download count below proves that
    // the executable wasn't fetched.
    EXPECT_EQ(log.count("up to date (" + version_of(helper_bytes()).substr(0, 12) + ")"), 1);
    EXPECT_EQ(server.served().count("/download/Vornhall.exe"), 0u);
}

TEST_F(SelfUpdate, NewVersionIsDownloadedSwappedAndStarted) {
    const std::string old_bytes = helper_bytes();
    // Bytes added after the end of the program change its hash, but it can still be started, so
    // the new version really runs and writes its record.
    const std::string new_bytes = old_bytes + std::string(4096, '\x5a');
    OfficialServer server(version_of(new_bytes), new_bytes);
    ecs::LogCapture log;
    const UpdateGateResult gate = run_update_gate(server.url(), setup_for(server.url()));
    EXPECT_EQ(gate.exit_status, 0);
    EXPECT_EQ(gate.outcome, std::nullopt) << "the updater's exit ends this start";
    EXPECT_EQ(log.count("starting the game"), 1);
    EXPECT_EQ(wait_for_file(folder / "record.txt"),
              "program=" + executable.string() + "\nKYR_UPDATED=1\narg=--name\narg=Kim\n");
    // After the swap the new bytes are at the game's path and the previous ones in the "old"
    // sibling. The "new" sibling was only a staging place and is gone.
    EXPECT_EQ(::vornhall::test::read_file(executable), new_bytes);
    EXPECT_EQ(::vornhall::test::read_file(sibling_path(executable, "old")), old_bytes);
    EXPECT_FALSE(std::filesystem::exists(sibling_path(executable, "new")));

    // The restarted client: no version request, the old file goes in the background.
    setenv("KYR_UPDATED", "1", 1);
    const UpdateGateResult restarted = run_update_gate(server.url(), setup_for(server.url()));
    EXPECT_EQ(restarted.exit_status, std::nullopt);
    EXPECT_EQ(restarted.outcome, UpdateStatus::idle());
    EXPECT_EQ(log.count("updated to this version"), 1);
    // Still 1, from the first start: with KYR_UPDATED set the gate skips the version check.
    EXPECT_EQ(server.served().count("/download/version.txt"), 1u);
    const Clock::time_point until = Clock::now() + std::chrono::seconds(5);
    // The deletion runs in the background, so the file may outlive the gate's return; allow it up
    // to 5 s.
    while (std::filesystem::exists(sibling_path(executable, "old")) && Clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_FALSE(std::filesystem::exists(sibling_path(executable, "old")));
}

TEST_F(SelfUpdate, TheUpdaterWindowRestartsTheSwappedExecutable) {
    VORNHALL_REQUIRE_DISPLAY();
    const std::string new_bytes = helper_bytes() + std::string(100, '\x01');
    OfficialServer server(version_of(new_bytes), new_bytes);
    UpdateGateSetup setup = setup_for(server.url());
    // Without a replacement the gate runs its own updater window, which is why this test needs a
    // display.
    setup.run_updater = nullptr;
    const UpdateGateResult gate = run_update_gate(server.url(), setup);
    EXPECT_EQ(gate.exit_status, 0);
    // NOTE: the test binary may run with no arguments at all (started by hand rather than by
    // CTest), so the expected arguments are whatever this process was given.
    std::string expected = "program=" + executable.string() + "\nKYR_UPDATED=1\n";
    const std::vector<std::string> arguments = process_arguments();
    // Starts at 1 because argument 0 is the program itself, which the record already gives in its
    // "program=" line.
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        expected += "arg=" + arguments[i] + "\n";
    }
    EXPECT_EQ(wait_for_file(folder / "record.txt"), expected)
        << "the swapped file at the game's path is started, with this process's arguments";
    EXPECT_EQ(::vornhall::test::read_file(executable), new_bytes);
}

TEST_F(SelfUpdate, DamagedDownloadRestartsWithTheFailureAndOffersTheDownload) {
    const std::string old_bytes = helper_bytes();
    // The announced hash belongs to other text, so the downloaded bytes can't match it whatever
    // their length.
    OfficialServer server(version_of("what was announced"), old_bytes + "tampered");
    const UpdateGateResult gate = run_update_gate(server.url(), setup_for(server.url()));
    // A failed download still ends this start with status 0, because the updater hands over to a
    // restarted game and passes the reason in KYR_UPDATE_FAILED.
    EXPECT_EQ(gate.exit_status, 0);
    EXPECT_EQ(wait_for_file(folder / "record.txt"),
              "program=" + executable.string() +
                  "\nKYR_UPDATE_FAILED=the download arrived damaged\narg=--name\narg=Kim\n");
    EXPECT_EQ(::vornhall::test::read_file(executable), old_bytes) << "the executable is untouched";
    EXPECT_FALSE(std::filesystem::exists(sibling_path(executable, "new")));
    EXPECT_FALSE(std::filesystem::exists(sibling_path(executable, "old")));

    // The restarted client reports it and offers the download by hand.
    setenv("KYR_UPDATE_FAILED", "the download arrived damaged", 1);
    const UpdateGateResult restarted = run_update_gate(server.url(), setup_for(server.url()));
    EXPECT_EQ(restarted.exit_status, std::nullopt);
    // No second version check after a failure. The server would announce the same version again,
    // and the client would download and restart in a loop.
    EXPECT_EQ(server.served().count("/download/version.txt"), 1u);
    ecs::App game;
    LaunchOptions options;
    options.server = server.url() + "/";
    game.insert_resource(options);
    // Stops here if the gate gave no outcome, since the next line dereferences it.
    ASSERT_TRUE(restarted.outcome.has_value());
    game.insert_resource(UpdateGateOutcome{*restarted.outcome});
    game.add_plugins(UpdatePlugin{});
    EXPECT_EQ(game.world().resource<UpdateStatus>(),
              UpdateStatus::failed("the download arrived damaged"));
    EXPECT_EQ(game.world().resource<DownloadOffer>().address,
              server.url() + "/download/Vornhall.exe");
}

TEST_F(SelfUpdate, VersionAnswersAndTheirOutcomes) {
    struct Case {
        int status;
        std::string body;
        std::expected<std::optional<std::string>, std::string> result;
    };
    const std::string good = version_of("other");
    // Only 404 means "no version published" and gives an empty result without an error. A version
    // must be exactly 64 hex digits once the whitespace around it is trimmed: 63 digits, 65 digits
    // and a leading "g" are all refused.
    const Case cases[] = {
        {404, "", std::optional<std::string>()},
        {500, "", std::unexpected(std::string("the version check failed (HTTP 500)"))},
        {200, good.substr(1), std::unexpected(std::string("the server's version is unreadable"))},
        {200, good + "0", std::unexpected(std::string("the server's version is unreadable"))},
        {200, "g" + good.substr(1),
         std::unexpected(std::string("the server's version is unreadable"))},
        {200, "\t" + good + " \r\n", std::optional<std::string>(good)},
    };
    DownloadsRuntime* runtime = downloads_runtime();
    ASSERT_NE(runtime, nullptr);
    for (const Case& c : cases) {
        // A server gives one fixed version answer, so each case starts its own.
        OfficialServer server(c.body, "", std::chrono::milliseconds(0), c.status);
        EXPECT_EQ(check_for_update(*runtime, server.url(), executable, std::chrono::seconds(3)),
                  c.result)
            << c.status << " " << c.body;
    }
    OfficialServer server(good, "");
    // Compares just the first 27 characters, the length of the expected text, because what follows
    // depends on why the read failed.
    EXPECT_EQ(check_for_update(*runtime, server.url(), folder / "missing", std::chrono::seconds(3))
                  .error()
                  .substr(0, 27),
              "couldn't read this version:");
}

TEST_F(SelfUpdate, SlowVersionAnswerIsAbandonedAfterThreeSeconds) {
    OfficialServer server(version_of("newer"), "", std::chrono::milliseconds(4500));
    ecs::LogCapture log;
    UpdateGateSetup setup = setup_for(server.url());
    // Takes the limit from a default setup, so the test measures the default value.
    setup.version_time_limit = UpdateGateSetup{}.version_time_limit;
    const Clock::time_point start = Clock::now();
    const UpdateGateResult gate = run_update_gate(server.url(), setup);
    EXPECT_EQ(gate.exit_status, std::nullopt);
    const Clock::duration took = Clock::now() - start;
    // The window runs from the 3 s limit to just under the 4.5 s at which the answer comes:
    // earlier means the limit was cut short, later means the gate waited for the server.
    EXPECT_GE(took, std::chrono::milliseconds(3000));
    EXPECT_LT(took, std::chrono::milliseconds(4400)) << "the answer at 4.5 s is not awaited";
    EXPECT_EQ(gate.outcome, UpdateStatus::idle()) << "no error outcome";
    EXPECT_EQ(log.count("the server didn't say its version in time; not updating this start"), 1);
}

TEST_F(SelfUpdate, FailedRenameRollsBack) {
    const std::string old_bytes = helper_bytes();
    int renames = 0;
    // Passes the renames through to the file system except the second. The first moves the
    // executable out to "old", the second should move "new" in, and the third puts the old one
    // back.
    const RenameFile failing_second = [&](const std::filesystem::path& from,
                                          const std::filesystem::path& to) {
        if (++renames == 2) {
            return std::make_error_code(std::errc::permission_denied);
        }
        // The overload with an error code reports a failure as a value instead of throwing, as
        // install_update expects from a RenameFile.
        std::error_code error;
        std::filesystem::rename(from, to, error);
        return error;
    };
    const std::string fresh = "new program";
    std::expected<void, std::string> installed = install_update(
        executable, std::span(reinterpret_cast<const std::uint8_t*>(fresh.data()), fresh.size()),
        failing_second);
    ASSERT_FALSE(installed);
    EXPECT_EQ(renames, 3) << "out, in (failed), back";
    // After the rollback the game is as before and neither sibling is left, so a failed install
    // can simply be tried again.
    EXPECT_EQ(::vornhall::test::read_file(executable), old_bytes);
    EXPECT_FALSE(std::filesystem::exists(sibling_path(executable, "new")));
    EXPECT_FALSE(std::filesystem::exists(sibling_path(executable, "old")));
}

TEST_F(SelfUpdate, InstallKeepsThePermissions) {
    const std::string fresh = "#!/bin/sh\n";
    ASSERT_TRUE(install_update(
        executable, std::span(reinterpret_cast<const std::uint8_t*>(fresh.data()), fresh.size())));
    EXPECT_EQ(::vornhall::test::read_file(executable), fresh);
    // The update puts a new file at the path, so the mode has to be carried over from the old one;
    // without the execute bits the game couldn't be started again.
    EXPECT_EQ(std::filesystem::status(executable).permissions(),
              std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                  std::filesystem::perms::group_exec);
}

TEST(SelfUpdateFiles, SiblingsAndStaleFiles) {
    // The suffix goes after the whole file name and doesn't replace the extension.
    EXPECT_EQ(sibling_path("/opt/game/Vornhall.exe", "old"), "/opt/game/Vornhall.exe.old");
    ::vornhall::test::TempDir folder;
    // A file that isn't there counts as deleted.
    EXPECT_TRUE(delete_stale_file(folder / "absent"));
    // A directory with something in it can't be removed as a file can, which gives a deletion that
    // fails on any platform and for any user.
    std::filesystem::create_directories(folder / "busy" / "inside");
    ecs::LogCapture log;
    EXPECT_FALSE(delete_stale_file(folder / "busy", std::chrono::milliseconds(1)));
    EXPECT_EQ(log.count("couldn't delete " + (folder / "busy").string()), 1);
}

}  // namespace
}  // namespace vornhall::base
