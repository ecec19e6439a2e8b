// Every save path with each of its file calls and allocations failing in turn: nothing escapes,
// the target holds its old bytes (or, after a failure past the rename, the new ones), no
// temporary stays behind once the next save has run, and the path reports or logs its failure.

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/app/testing.hpp"
#include "engine/core/atomic_file.hpp"
#include "engine/core/log.hpp"
#include "engine/core/panic.hpp"
#include "engine/tests/support/temp_dir.hpp"
#include "client/account/session.hpp"
#include "client/base/config_files.hpp"
#include "client/base/crash_report.hpp"
#include "client/base/remote_assets.hpp"
#include "client/base/self_update.hpp"
#include "session/replay.hpp"
#include "tests/fault/tests/injection_loop.hpp"
#include "tests/fault/tests/save_fixture.hpp"

namespace vornhall::test::fault {
namespace {

namespace fs = std::filesystem;

/// One save path: where it writes, and a save of given bytes that says whether it succeeded
/// (paths that only log give none).
struct SavePath {
    std::string name;
    fs::path target;
    std::function<std::optional<std::expected<void, std::string>>(std::string_view)> save;
    /// The text the path logs when it fails, if it logs.
    std::string failure_log;
    /// Whether a content is a complete new one; default: byte-equal to the bytes saved.
    std::function<bool(std::string_view now, std::string_view saved)> is_new =
        [](std::string_view now, std::string_view saved) { return now == saved; };
    /// The calls that fail in turn.
    CallMask calls = file_calls | mask_of(Call::Allocate);
};

/// Runs `path` once per call it makes with that call failing, between an old and a new
/// content of different sizes.
void check_save_path(const SavePath& path, std::string_view old_bytes, std::string_view new_bytes) {
    SCOPED_TRACE(path.name);
    ecs::LogCapture logs;
    ASSERT_TRUE(create_parent_dirs(path.target).has_value());
    ASSERT_TRUE(write_file_atomic(path.target, old_bytes).has_value());
    std::optional<std::expected<void, std::string>> result;
    const std::uint64_t calls = fail_each_call(
        path.calls, [&] { result = path.save(new_bytes); },
        [&](const Injected& injected) {
            SCOPED_TRACE(injected.describe());
            const std::string now = read_file(path.target);
            if (!injected.has_failed) {
                ASSERT_TRUE(!result || *result) << result->error();
                EXPECT_TRUE(path.is_new(now, new_bytes))
                    << "holds " << now.size() << " bytes, not the new " << new_bytes.size();
            } else if (result && *result) {
                // NOTE: a failure the path could recover from (a short write retried, an
                // allocation after the file was placed) may still give the new content.
                EXPECT_TRUE(path.is_new(now, new_bytes))
                    << "holds " << now.size() << " bytes, not the new " << new_bytes.size();
            } else if (result && result->error().find("was written") != std::string::npos) {
                // NOTE: placed but not flushed into its folder: the writer's caller decides.
                EXPECT_TRUE(now == old_bytes || path.is_new(now, new_bytes))
                    << "torn: " << now.size() << " bytes";
            } else {
                EXPECT_TRUE(now == old_bytes || path.is_new(now, new_bytes))
                    << "torn: " << now.size() << " bytes";
                if (result) {
                    EXPECT_TRUE(now == old_bytes)
                        << "holds " << now.size() << " bytes, not the old " << old_bytes.size();
                }
            }
            // NOTE: only a failed removal of the temporary may leave it; the next save removes
            // it once it is stale.
            const std::vector<fs::path> left = temporaries_beside(path.target);
            if (!left.empty()) {
                EXPECT_EQ(injected.call, Call::Unlink) << "left " << left.front();
                for (const fs::path& file : left) {
                    fs::last_write_time(file, fs::file_time_type::clock::now() -
                                                  std::chrono::minutes(2));
                }
                ASSERT_TRUE(write_file_atomic(path.target, old_bytes).has_value());
                EXPECT_TRUE(temporaries_beside(path.target).empty());
            }
            ASSERT_TRUE(write_file_atomic(path.target, old_bytes).has_value());
        });
    EXPECT_GT(calls, 4u);
    if (!path.failure_log.empty()) {
        EXPECT_GT(logs.count(path.failure_log), 0) << logs.text();
    }
}

class SavePaths : public PrivateUserFolders {
public:
    const std::string small = "(token:\"t\")";
    const std::string large = std::string(70'000, 'x') + "end";
};

TEST_F(SavePaths, TheAtomicWriter) {
    const fs::path target = home / "plain" / "file.bin";
    check_save_path({"write_file_atomic", target,
                     [&](std::string_view bytes) { return write_file_atomic(target, bytes); },
                     ""},
                    small, large);
}

TEST_F(SavePaths, TheSettingsFile) {
    check_save_path(
        {"settings", home / "config" / "vornhall" / "settings.ron",
         [](std::string_view bytes) { return base::write_config_file("settings", bytes); }, ""},
        large, small);
}

TEST_F(SavePaths, TheSessionAndGuestFiles) {
    account::Session guest{"g-secret-token", 1'700'000'000, {std::nullopt, "Guest 7", false},
                           "http://127.0.0.1:8080"};
    const std::string old_text = account::write_session(guest);
    guest.token = "a-much-longer-replacement-token-for-the-guest";
    const std::string new_text = account::write_session(guest);
    for (const char* name : {"session", "guest"}) {
        check_save_path({name, home / "config" / "vornhall" / (std::string(name) + ".ron"),
                         [&](std::string_view) {
                             account::write_session_files(guest);
                             return std::nullopt;
                         },
                         "couldn't keep the session: "},
                        old_text, new_text);
    }
}

TEST_F(SavePaths, TheKeptHeroFile) {
    const std::string old_text = account::write_kept({"ann@example.com", "mage"});
    const std::string new_text = account::write_kept({"ann@example.com", "warden-of-the-north"});
    check_save_path({"hero", home / "config" / "vornhall" / "hero.ron",
                     [](std::string_view) {
                         account::keep_selected_hero("ann@example.com", "warden-of-the-north");
                         return std::nullopt;
                     },
                     "couldn't keep the selected hero: "},
                    old_text, new_text);
}

TEST_F(SavePaths, TheRecordingFile) {
    const fs::path target = home / "cache" / "replays" / "match.rec";
    check_save_path({"recording", target,
                     [&](std::string_view bytes) {
                         return session::write_recording_file(target, bytes_of(bytes));
                     },
                     ""},
                    small, large);
}

TEST_F(SavePaths, TheCrashReport) {
    const fs::path target = home / "cache" / "vornhall" / std::string(base::crash_report_file);
    PanicInfo panic{"client/src/main.cpp", 12, 3, std::string("the sky fell")};
    // NOTE: the log file made the cache folder long before any panic.
    ASSERT_TRUE(create_parent_dirs(target).has_value());
    std::string written;
    {
        base::write_crash_report(panic);
        written = read_file(target);
        ASSERT_FALSE(written.empty());
    }
    check_save_path({"crash report", target,
                     [&](std::string_view) {
                         base::write_crash_report(panic);
                         return std::nullopt;
                     },
                     "",
                     // NOTE: each report carries the backtrace of its own call.
                     [](std::string_view now, std::string_view) {
                         const auto json = nlohmann::json::parse(now, nullptr, false);
                         return json.is_object() && json.value("message", "").find(
                                                        "the sky fell") != std::string::npos;
                     }},
                    "{}", written);
}

TEST_F(SavePaths, ACachedAssetFile) {
    const fs::path target = home / "cache" / "assets" / "models" / "hero.model";
    check_save_path({"asset", target,
                     [&](std::string_view bytes) {
                         base::keep_asset_file(target, bytes_of(bytes));
                         return std::nullopt;
                     },
                     ""},
                    small, large);
}

TEST_F(SavePaths, TheDownloadedExecutable) {
    const fs::path target = home / "game" / "vornhall";
    check_save_path(
        {"executable", target,
         [&](std::string_view bytes) { return base::install_update(target, bytes_of(bytes), {}); },
         ""},
        small, large);
}

}  // namespace
}  // namespace vornhall::test::fault
