// Files that are not what their names promise (a folder, a FIFO, a link to /dev/zero, a
// file far too large) in the places the client reads whole files from: the client goes on
// as for an unreadable file, says so in the log, and never hangs or grows without bound.

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"
#include "engine/asset/source.hpp"
#include "engine/core/blake3.hpp"
#include "engine/tests/support/environment.hpp"
#include "engine/tests/support/temp_dir.hpp"

#include "client/play/settings/settings_file.hpp"
#include "client/src/account/session.hpp"
#include "client/src/config_files.hpp"
#include "client/src/crash_report.hpp"
#include "client/src/remote_assets.hpp"
#include "client/src/self_update.hpp"
#include "client/src/tests/support/http_peer.hpp"

namespace vornhall::client {
namespace {

namespace fs = std::filesystem;

// Something other than a readable small file, to be put where the client expects one. `make` needs
// a path that is still free in a folder that exists, and `reason` is compared as text with log
// lines and errors.
struct Shape {
    const char* name;
    std::function<void(const fs::path&)> make;
    /// What the log line says about it.
    const char* reason;
};

// Opening a FIFO for reading normally blocks until a writer comes, and /dev/zero never reaches an
// end, so code that opens or reads before it looks would hang or fill memory. The large file is 2
// << 20 = 2,097,152 bytes, twice the limit of 1,048,576. A failed ASSERT in a lambda leaves only
// the lambda, and the test carries on.
const Shape shapes[] = {
    {"a folder", [](const fs::path& p) { fs::create_directories(p); }, "it is a folder"},
    {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
     "it is a FIFO, not a file"},
    {"a link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
     "it is a device, not a file"},
    {"a 2 MiB file",
     [](const fs::path& p) { std::ofstream(p, std::ios::binary) << std::string(2 << 20, ' '); },
     "it is larger than 1 MiB"},
};

/// Puts the config variables back after each test.
class HostileFiles : public ::testing::Test {
protected:
    test::ScopedEnvironment environment_{"APPDATA", "XDG_CONFIG_HOME", "HOME"};
};

TEST_F(HostileFiles, ConfigFilesReadAsNothingKeptWithAWarning) {
    for (const Shape& shape : shapes) {
        for (const char* name : {"settings", "session", "guest"}) {
            // A new folder for each pair of shape and name, so that every path is free when `make`
            // runs.
            test::TempDir fresh;
            ::setenv("APPDATA", fresh.path().c_str(), 1);
            // `mkfifo`, the symlink and the output stream don't create parent folders.
            fs::create_directories(fresh / "vornhall");
            const fs::path path = fresh / "vornhall" / (std::string(name) + ".ron");
            shape.make(path);
            ecs::LogCapture log;
            EXPECT_EQ(read_config_file(name), std::nullopt) << shape.name << " " << name;
            // The line must name the full path as well as the reason, and appear once, so a read
            // isn't reported twice.
            EXPECT_EQ(log.count("couldn't read " + path.string() + ": " + shape.reason), 1)
                << shape.name << " " << name << "\n"
                << log.text();
        }
    }
}

TEST_F(HostileFiles, TheGameStartsWithDefaultsAndNoKeptSession) {
    for (const Shape& shape : shapes) {
        test::TempDir fresh;
        ::setenv("APPDATA", fresh.path().c_str(), 1);
        fs::create_directories(fresh / "vornhall");
        shape.make(fresh / "vornhall" / "settings.ron");
        shape.make(fresh / "vornhall" / "session.ron");
        shape.make(fresh / "vornhall" / "guest.ron");
        ecs::LogCapture log;
        EXPECT_EQ(play::load_settings(), play::default_settings()) << shape.name;
        EXPECT_EQ(account::load_session("session", OFFICIAL_SERVER), std::nullopt) << shape.name;
        EXPECT_EQ(account::load_guest(OFFICIAL_SERVER), std::nullopt) << shape.name;
        // One warning for each of the three files: settings, session and guest.
        EXPECT_EQ(log.count(shape.reason), 3) << shape.name << "\n" << log.text();
    }
}

TEST_F(HostileFiles, ACrashReportThatIsNoFileIsLeftAloneAndLogged) {
    for (const Shape& shape : shapes) {
        test::TempDir cache;
        shape.make(cache / "last-crash.json");
        ecs::LogCapture log;
        EXPECT_FALSE(send_previous_crash_report(cache.path(), "http://127.0.0.1:9"))
            << shape.name;
        EXPECT_EQ(log.count(shape.reason), 1) << shape.name;
        // `symlink_status` doesn't follow links, so for /dev/zero this checks the link itself and
        // not the device behind it.
        EXPECT_TRUE(fs::exists(fs::symlink_status(cache / "last-crash.json"))) << shape.name;
    }
}

TEST_F(HostileFiles, TheVersionOfAnExecutableThatIsNoFileIsAnError) {
    for (const Shape& shape : shapes) {
        // A 2 MiB executable is an ordinary file, and its size is no reason to refuse it here.
        if (std::string_view(shape.name) == "a 2 MiB file") {
            continue;
        }
        test::TempDir folder;
        shape.make(folder / "Vornhall.exe");
        std::expected<std::string, std::string> version = file_version(folder / "Vornhall.exe");
        ASSERT_FALSE(version) << shape.name;
        EXPECT_NE(version.error().find(shape.reason), std::string::npos) << version.error();
    }
}

TEST_F(HostileFiles, AssetFilesThatAreNoFilesAreErrorsOrFetchedAgain) {
    const std::string content = "model bytes";
    // The name starts with the first 16 hex digits of the content's BLAKE3 hash, so it is tied to
    // these bytes, and what the shapes leave at that path doesn't match it.
    const std::string name = blake3_hex(blake3(content)).substr(0, 16) + "-a.mdx";
    // Answers every request with the right bytes, whatever path is asked for.
    testing::HttpPeer server(
        [&](const testing::PeerRequest&) { return testing::PeerAnswer{200, content, {}}; });
    for (const Shape& shape : shapes) {
        test::TempDir folder;
        shape.make(folder / name);

        asset::FileAssetReader files(folder.path());
        std::expected<std::unique_ptr<asset::Reader>, asset::ReaderError> read = files.read(name);
        // The plain reader's answer for the large file is left unchecked, as the limit of 1 MiB
        // isn't expected of it here.
        if (std::string_view(shape.name) != "a 2 MiB file") {
            ASSERT_FALSE(read) << shape.name;
            EXPECT_EQ(read.error(),
                      asset::ReaderError::io("couldn't read " + name + ": " + shape.reason));
        }

        // Gets the same folder, with the shape still in the asset's place, and must deliver the
        // served content for all four shapes, the large file included.
        std::shared_ptr<RemoteAssetReader> remote =
            new_remote_reader(folder.path(), std::make_shared<const std::string>(server.url()),
                              std::make_shared<FetchLimiter>(16));
        std::expected<std::unique_ptr<asset::Reader>, asset::ReaderError> fetched =
            remote->read(name);
        ASSERT_TRUE(fetched) << shape.name << ": " << asset::to_string(fetched.error());
        std::vector<std::uint8_t> bytes;
        // Reads to the end, since a successful `read` only hands over a reader and the bytes have
        // yet to be compared.
        ASSERT_TRUE((*fetched)->read_to_end(bytes));
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), content) << shape.name;
    }
}

}  // namespace
}  // namespace vornhall::client
