// Files that are not what their names promise (a folder, a FIFO, a link to /dev/zero, a
// file far too large) in the places the client reads whole files from: the client goes on
// as for an unreadable file, says so in the log, and never hangs or grows without bound.
// Config files damaged by one bad byte, a missing comma, a cut or a permission: the client
// goes on with defaults, and the player's old bytes stay in a copy before anything writes.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"
#include "engine/asset/source.hpp"
#include "engine/core/blake3.hpp"
#include "engine/tests/support/environment.hpp"
#include "engine/tests/support/ordinary_user.hpp"
#include "engine/tests/support/temp_dir.hpp"

#include "client/account/session.hpp"
#include "client/base/config_files.hpp"
#include "client/base/crash_report.hpp"
#include "client/base/remote_assets.hpp"
#include "client/base/self_update.hpp"
#include "client/settings/settings_file.hpp"
#include "client/tests/support/http_peer.hpp"

namespace vornhall::base {
namespace {

namespace fs = std::filesystem;

struct Shape {
    const char* name;
    std::function<void(const fs::path&)> make;
    /// What the log line says about it.
    const char* reason;
};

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
    ::vornhall::test::ScopedEnvironment environment_{"APPDATA", "XDG_CONFIG_HOME", "HOME"};
};

TEST_F(HostileFiles, ConfigFilesReadAsNothingKeptWithAWarning) {
    for (const Shape& shape : shapes) {
        for (const char* name : {"settings", "session", "guest"}) {
            ::vornhall::test::TempDir fresh;
            ::setenv("APPDATA", fresh.path().c_str(), 1);
            fs::create_directories(fresh / "vornhall");
            const fs::path path = fresh / "vornhall" / (std::string(name) + ".ron");
            shape.make(path);
            ecs::LogCapture log;
            EXPECT_EQ(read_config_file(name), std::nullopt) << shape.name << " " << name;
            EXPECT_EQ(log.count("couldn't read " + path.string() + ": " + shape.reason), 1)
                << shape.name << " " << name << "\n"
                << log.text();
        }
    }
}

TEST_F(HostileFiles, TheGameStartsWithDefaultsAndNoKeptSession) {
    for (const Shape& shape : shapes) {
        ::vornhall::test::TempDir fresh;
        ::setenv("APPDATA", fresh.path().c_str(), 1);
        fs::create_directories(fresh / "vornhall");
        shape.make(fresh / "vornhall" / "settings.ron");
        shape.make(fresh / "vornhall" / "session.ron");
        shape.make(fresh / "vornhall" / "guest.ron");
        ecs::LogCapture log;
        EXPECT_EQ(settings::load_settings(), settings::default_settings()) << shape.name;
        EXPECT_EQ(account::load_session("session", OFFICIAL_SERVER), std::nullopt) << shape.name;
        EXPECT_EQ(account::load_guest(OFFICIAL_SERVER), std::nullopt) << shape.name;
        EXPECT_EQ(log.count(shape.reason), 3) << shape.name << "\n" << log.text();
    }
}

TEST_F(HostileFiles, ACrashReportThatIsNoFileIsLeftAloneAndLogged) {
    for (const Shape& shape : shapes) {
        ::vornhall::test::TempDir cache;
        shape.make(cache / "last-crash.json");
        ecs::LogCapture log;
        EXPECT_FALSE(send_previous_crash_report(cache.path(), "http://127.0.0.1:9"))
            << shape.name;
        EXPECT_EQ(log.count(shape.reason), 1) << shape.name;
        EXPECT_TRUE(fs::exists(fs::symlink_status(cache / "last-crash.json"))) << shape.name;
    }
}

TEST_F(HostileFiles, TheVersionOfAnExecutableThatIsNoFileIsAnError) {
    for (const Shape& shape : shapes) {
        if (std::string_view(shape.name) == "a 2 MiB file") {
            continue;
        }
        ::vornhall::test::TempDir folder;
        shape.make(folder / "Vornhall.exe");
        std::expected<std::string, std::string> version = file_version(folder / "Vornhall.exe");
        ASSERT_FALSE(version) << shape.name;
        EXPECT_NE(version.error().find(shape.reason), std::string::npos) << version.error();
    }
}

TEST_F(HostileFiles, AssetFilesThatAreNoFilesAreErrorsOrFetchedAgain) {
    const std::string content = "model bytes";
    const std::string name = blake3_hex(blake3(content)).substr(0, 16) + "-a.mdx";
    client::testing::HttpPeer server([&](const client::testing::PeerRequest&) {
        return client::testing::PeerAnswer{200, content, {}};
    });
    for (const Shape& shape : shapes) {
        ::vornhall::test::TempDir folder;
        shape.make(folder / name);

        asset::FileAssetReader files(folder.path());
        std::expected<std::unique_ptr<asset::Reader>, asset::ReaderError> read = files.read(name);
        if (std::string_view(shape.name) != "a 2 MiB file") {
            ASSERT_FALSE(read) << shape.name;
            EXPECT_EQ(read.error(),
                      asset::ReaderError::io("couldn't read " + name + ": " + shape.reason));
        }

        std::shared_ptr<RemoteAssetReader> remote =
            new_remote_reader(folder.path(), std::make_shared<const std::string>(server.url()),
                              std::make_shared<FetchLimiter>(16));
        std::expected<std::unique_ptr<asset::Reader>, asset::ReaderError> fetched =
            remote->read(name);
        ASSERT_TRUE(fetched) << shape.name << ": " << asset::to_string(fetched.error());
        std::vector<std::uint8_t> bytes;
        ASSERT_TRUE((*fetched)->read_to_end(bytes));
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), content) << shape.name;
    }
}

/// The ways a config file is damaged, each applied to a good text of the file.
struct Damage {
    const char* name;
    std::function<std::string(std::string)> apply;
    /// The file's permissions take reading away (the test reads it as an ordinary user).
    bool is_locked = false;
};

const Damage damages[] = {
    {"a missing comma",
     [](std::string text) {
         // NOTE: found with std::ranges::find, as std::string::find here draws a false
         // -Wstringop-overread from GCC 12 once the folder's sources compile as one unit.
         text.erase(static_cast<std::size_t>(std::ranges::find(text, ',') - text.begin()), 1);
         return text;
     }},
    {"a byte that isn't UTF-8",
     [](std::string text) {
         text[text.size() / 2] = '\xff';
         return text;
     }},
    {"a cut", [](std::string text) { return text.substr(0, text.size() / 2); }},
    {"no permission to read", [](std::string text) { return text; }, true},
};

/// One config file with its loader, as the client uses it.
struct Kept {
    const char* name;
    std::string good;
    /// Loads the file as the client does at start or on Play as Guest; true when it found
    /// something to use.
    std::function<bool()> load;
    /// Writes the file as the client does next (a settings change, a new guest).
    std::function<void()> replace;
};

account::Session new_guest() {
    return account::Session{"n3w-guest", 4'102'444'800,
                            account::AccountInfo{std::nullopt, "Guest 9", false},
                            account::server_origin(OFFICIAL_SERVER)};
}

std::vector<Kept> kept_files() {
    account::Session old_guest = new_guest();
    old_guest.token = "the-only-key";
    old_guest.account.display_name = "Guest 1";
    settings::Settings settings = settings::default_settings();
    settings.ui_scale = 1.25f;
    return {
        {"settings", settings::write_settings(settings),
         [] { return settings::load_settings() != settings::default_settings(); },
         [] {
             EXPECT_TRUE(write_config_file("settings",
                                           settings::write_settings(settings::default_settings())));
         }},
        {"session", account::write_session(old_guest),
         [] { return account::load_session("session", OFFICIAL_SERVER).has_value(); },
         [] { account::write_session_files(new_guest()); }},
        {"guest", account::write_session(old_guest),
         [] { return account::load_guest(OFFICIAL_SERVER).has_value(); },
         [] { account::write_session_files(new_guest()); }},
        {"hero", account::write_kept(account::Kept{"ann@example.test", "mage"}),
         [] { return account::load_kept_hero("ann@example.test").has_value(); },
         [] { account::keep_selected_hero("ann@example.test", "priest"); }},
    };
}

/// Makes `path` unreadable to its owner, the ordinary user when the tests run as root.
void lock(const fs::path& path) {
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
    }
    fs::permissions(path, fs::perms::none);
}

TEST_F(HostileFiles, ADamagedConfigFileIsLoggedAndKeptAsideBeforeItIsReplaced) {
    for (const Kept& kept : kept_files()) {
        for (const Damage& damage : damages) {
            const std::string what = std::string(kept.name) + " with " + damage.name;
            ::vornhall::test::TempDir fresh;
            ::setenv("APPDATA", fresh.path().c_str(), 1);
            const fs::path folder = fresh / "vornhall";
            fs::create_directories(folder);
            const fs::path path = folder / (std::string(kept.name) + ".ron");
            const fs::path aside = folder / (std::string(kept.name) + ".ron.unreadable");
            const std::string old = damage.apply(kept.good);
            ::vornhall::test::write_file(path, old);
            ::vornhall::test::write_file(aside, "an older copy");

            ecs::LogCapture log;
            // Loaded twice, as files are met again and again: one copy, one report.
            if (damage.is_locked) {
                lock(path);
                ::vornhall::test::open_to_everyone(fresh.path(), folder);
                ::vornhall::test::AsOrdinaryUser ordinary;
                EXPECT_FALSE(kept.load()) << what;
                EXPECT_FALSE(kept.load()) << what;
                kept.replace();
            } else {
                EXPECT_FALSE(kept.load()) << what;
                EXPECT_FALSE(kept.load()) << what;
                kept.replace();
            }
            EXPECT_EQ(log.count("couldn't read " + path.string() + ": "), 1) << what << "\n"
                                                                             << log.text();
            EXPECT_EQ(log.count("a copy is kept as " + aside.string()), 1) << what;
            // The copy holds the player's bytes, and the file the client's new text.
            fs::permissions(aside, fs::perms::owner_read | fs::perms::owner_write);
            EXPECT_EQ(::vornhall::test::read_file(aside), old) << what;
            EXPECT_NE(::vornhall::test::read_file(path), old) << what;
        }
    }
}

TEST_F(HostileFiles, AnUnreadableGuestIsNeverReplacedWithoutItsCopy) {
    ::vornhall::test::TempDir fresh;
    ::setenv("APPDATA", fresh.path().c_str(), 1);
    const fs::path folder = fresh / "vornhall";
    fs::create_directories(folder / "guest.ron.unreadable" / "in the way");
    ::vornhall::test::write_file(folder / "guest.ron",
                                 "(token: \"the-only-key\", expires_at: 4102444800");

    ecs::LogCapture log;
    EXPECT_EQ(account::load_guest(OFFICIAL_SERVER), std::nullopt);
    account::write_session_files(new_guest());
    EXPECT_EQ(::vornhall::test::read_file(folder / "guest.ron"),
              "(token: \"the-only-key\", expires_at: 4102444800");
    EXPECT_EQ(account::load_session("session", OFFICIAL_SERVER), new_guest());
    EXPECT_EQ(log.count("couldn't keep the guest: the old guest file is still there"), 1)
        << log.text();

    // Once the copy can be made, the new guest takes the file's place.
    fs::remove_all(folder / "guest.ron.unreadable");
    account::write_session_files(new_guest());
    EXPECT_EQ(account::load_guest(OFFICIAL_SERVER), new_guest());
    EXPECT_EQ(::vornhall::test::read_file(folder / "guest.ron.unreadable"),
              "(token: \"the-only-key\", expires_at: 4102444800");
}

TEST_F(HostileFiles, ALinkToADeviceIsNeverWrittenThrough) {
    ::vornhall::test::TempDir fresh;
    ::setenv("APPDATA", fresh.path().c_str(), 1);
    fs::create_directories(fresh / "vornhall");
    fs::create_symlink("/dev/null", fresh / "vornhall" / "settings.ron");
    std::expected<void, std::string> written = write_config_file("settings", "()");
    ASSERT_FALSE(written);
    EXPECT_NE(written.error().find("which isn't a file"), std::string::npos) << written.error();
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    EXPECT_TRUE(fs::is_symlink(fresh / "vornhall" / "settings.ron"));
}

}  // namespace
}  // namespace vornhall::base
