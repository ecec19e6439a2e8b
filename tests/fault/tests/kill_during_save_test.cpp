// Kills a helper process in the middle of saves: right after each file call of a save (through
// the interposer) and at seeded random moments while it saves over and over. After every kill
// the target holds the whole old or the whole new content, the program's own reader of that
// file loads it and gives that content back, the writer's permissions hold, and the next save
// leaves no temporary behind.

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/core/atomic_file.hpp"
#include "engine/core/blake3.hpp"
#include "engine/core/file_read.hpp"
#include "engine/core/log.hpp"
#include "engine/core/panic.hpp"
#include "engine/tests/support/temp_dir.hpp"
#include "client/settings/settings_file.hpp"
#include "client/account/session.hpp"
#include "client/base/config_files.hpp"
#include "client/base/crash_report.hpp"
#include "client/base/remote_assets.hpp"
#include "client/base/self_update.hpp"
#include "session/recorder.hpp"
#include "session/replay.hpp"
#include "tests/fault/fault_injection.hpp"
#include "tests/fault/tests/save_fixture.hpp"

namespace vornhall::test::fault {
namespace {

namespace fs = std::filesystem;

constexpr fs::perms owner_only = fs::perms::owner_read | fs::perms::owner_write;

/// One writer: its target, a save of content 0 or 1, and what those contents are.
struct Writer {
    std::string name;
    fs::path target;
    std::function<void(int which)> save;
    /// Whether the target's bytes are the complete content `which`.
    std::function<bool(const std::string& now, int which)> is_content;
    /// Whether the program's reader of the target loads it and gives content `which` back.
    std::function<bool(int which)> reads;
    /// The permission bits the writer keeps, if it sets them.
    std::optional<fs::perms> permissions;
};

/// Which of the two contents the target holds, or -1 when neither (torn or missing).
int content_of(const Writer& writer) {
    const std::string now = read_file(writer.target);
    for (int which : {0, 1}) {
        if (writer.is_content(now, which)) {
            return which;
        }
    }
    return -1;
}

/// Runs `save` in a child process, killed with SIGKILL after its `kill_after`th file call or,
/// when 0, saving over and over until the parent kills it after `delay`.
void save_in_child(const std::function<void()>& save, std::uint64_t kill_after,
                   std::chrono::microseconds delay) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (kill_after != 0) {
            FaultRegion region({.calls = file_calls, .kill_after = kill_after});
            save();
        } else {
            for (;;) {
                save();
            }
        }
        ::_exit(0);
    }
    if (kill_after == 0) {
        std::this_thread::sleep_for(delay);
        ::kill(child, SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    if (kill_after == 0) {
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    }
}

/// Checks the target after a kill, then saves once unharmed (after ageing what the kill left)
/// and checks that no temporary is left; returns the content the target then holds.
int check_after_kill(const Writer& writer, const std::string& moment) {
    SCOPED_TRACE(writer.name + ", killed " + moment);
    const int held = content_of(writer);
    EXPECT_NE(held, -1) << "torn: " << read_file(writer.target).size() << " bytes";
    if (held != -1) {
        EXPECT_TRUE(writer.reads(held)) << "its reader refused content " << held;
    }
    if (writer.permissions) {
        EXPECT_EQ(fs::status(writer.target).permissions() & fs::perms::mask, *writer.permissions);
    }
    for (const fs::path& left : temporaries_beside(writer.target)) {
        fs::last_write_time(left, fs::file_time_type::clock::now() - std::chrono::minutes(2));
    }
    const int next = held == 1 ? 0 : 1;
    writer.save(next);
    EXPECT_EQ(content_of(writer), next);
    EXPECT_TRUE(temporaries_beside(writer.target).empty());
    return next;
}

/// Kills saves of `writer` after each of their file calls, then at seeded random moments.
void kill_during_saves(const Writer& writer) {
    SCOPED_TRACE(writer.name);
    writer.save(0);
    ASSERT_EQ(content_of(writer), 0);
    std::uint64_t calls = 0;
    {
        FaultRegion region({.calls = file_calls});
        writer.save(1);
        calls = region.count();
    }
    ASSERT_EQ(content_of(writer), 1);
    ASSERT_GT(calls, 4u);
    int held = 1;
    for (std::uint64_t k = 1; k <= calls; ++k) {
        const int next = held == 1 ? 0 : 1;
        save_in_child([&] { writer.save(next); }, k, {});
        held = check_after_kill(writer, "after file call " + std::to_string(k));
        if (::testing::Test::HasFailure()) {
            return;
        }
    }
    std::mt19937 random(20261227);
    std::uniform_int_distribution<int> delay_us(0, 4000);
    for (int run = 0; run < 12; ++run) {
        const int first = held == 1 ? 0 : 1;
        int which = first;
        const std::chrono::microseconds delay(delay_us(random));
        save_in_child([&] { writer.save(which); which = 1 - which; }, 0, delay);
        held = check_after_kill(writer, "after " + std::to_string(delay.count()) + " us");
        if (::testing::Test::HasFailure()) {
            return;
        }
    }
}

class KillDuringSave : public PrivateUserFolders {
public:
    /// Two contents of different sizes (the second over 64 KiB).
    const std::string contents[2] = {"a short first content\n",
                                     std::string(100'000, 'b') + "\nthe end\n"};

    /// A writer of raw bytes read back whole by `read_whole_file` within `limit`.
    Writer byte_writer(std::string name, fs::path target, std::function<void(int)> save,
                       std::uint64_t limit = file_limits::asset) {
        const fs::path read_from = target;
        return {std::move(name), std::move(target), std::move(save),
                [this](const std::string& now, int which) { return now == contents[which]; },
                [this, read_from, limit](int which) {
                    const std::expected<std::string, FileReadError> read =
                        read_whole_file(read_from, limit);
                    return read && *read == contents[which];
                },
                std::nullopt};
    }
};

TEST_F(KillDuringSave, TheAtomicWriter) {
    const fs::path target = home / "plain" / "file.bin";
    ASSERT_TRUE(create_parent_dirs(target).has_value());
    kill_during_saves(byte_writer("write_file_atomic", target, [&](int which) {
        (void)write_file_atomic(target, contents[which]);
    }));
}

TEST_F(KillDuringSave, TheSettingsFile) {
    settings::Settings settings[2];
    settings[1].ui_scale = 1.25f;
    kill_during_saves({"settings", home / "config" / "vornhall" / "settings.ron",
                       [&](int which) {
                           (void)base::write_config_file("settings",
                                                         settings::write_settings(settings[which]));
                       },
                       [&](const std::string& now, int which) {
                           return now == settings::write_settings(settings[which]);
                       },
                       [&](int which) {
                           return settings::write_settings(settings::load_settings()) ==
                                  settings::write_settings(settings[which]);
                       },
                       owner_only});
}

TEST_F(KillDuringSave, TheSessionFile) {
    account::Session sessions[2] = {
        {"first-token", 1'700'000'000, {std::string("ann@example.com"), "Ann", true},
         "http://127.0.0.1:8080"},
        {std::string(600, 't'), 1'800'000'000, {std::string("ann@example.com"), "Ann", true},
         "http://127.0.0.1:8080"}};
    kill_during_saves({"session", home / "config" / "vornhall" / "session.ron",
                       [&](int which) { account::write_session_files(sessions[which]); },
                       [&](const std::string& now, int which) {
                           return now == account::write_session(sessions[which]);
                       },
                       [&](int which) {
                           // NOTE: "now" is before both sessions expire.
                           const std::optional<account::Session> loaded =
                               account::load_session("session", "http://127.0.0.1:8080", 1);
                           return loaded && account::write_session(*loaded) ==
                                                account::write_session(sessions[which]);
                       },
                       owner_only});
}

TEST_F(KillDuringSave, TheKeptHeroFile) {
    const std::string classes[2] = {"mage", std::string(300, 'w')};
    kill_during_saves(
        {"hero", home / "config" / "vornhall" / "hero.ron",
         [&](int which) { account::keep_selected_hero("ann@example.com", classes[which]); },
         [&](const std::string& now, int which) {
             return now == account::write_kept({"ann@example.com", classes[which]});
         },
         [&](int which) { return account::load_kept_hero("ann@example.com") == classes[which]; },
         owner_only});
}

/// A finished recording of `frames` received frames of `frame_size` bytes each.
std::vector<std::uint8_t> recording_of(int frames, std::size_t frame_size) {
    const net::Clock::time_point start = net::Clock::time_point{} + std::chrono::hours(1);
    protocol::RecordingHeader header;
    header.version = "1.2.3";
    header.label = "ranked";
    session::MatchRecorder recorder = session::new_recorder(header, start);
    for (int i = 0; i < frames; ++i) {
        session::record_entry(recorder,
                              protocol::record::Message{static_cast<std::uint64_t>(i) * 1000, true,
                                                        std::vector<std::uint8_t>(frame_size, 7)});
    }
    session::end_recording(recorder, start + std::chrono::seconds(frames));
    return recorder.bytes;
}

TEST_F(KillDuringSave, TheRecordingFile) {
    const fs::path target = home / "cache" / "vornhall" / "replays" / "match.rec";
    // NOTE: recordings of different sizes, the second over 64 KiB; each ends with its end
    // record, so a reader that took a cut file would show fewer entries.
    const std::vector<std::uint8_t> recordings[2] = {recording_of(3, 40), recording_of(90, 1000)};
    const std::size_t entries[2] = {4, 91};
    kill_during_saves({"recording", target,
                       [&](int which) {
                           (void)session::write_recording_file(target, recordings[which]);
                       },
                       [&](const std::string& now, int which) {
                           return now == std::string(recordings[which].begin(),
                                                     recordings[which].end());
                       },
                       [&](int which) {
                           const auto loaded = session::load_recording_file(target);
                           return loaded && (*loaded)->entries.size() == entries[which];
                       },
                       std::nullopt});
}

TEST_F(KillDuringSave, TheCrashReport) {
    const fs::path target = home / "cache" / "vornhall" / std::string(base::crash_report_file);
    ASSERT_TRUE(create_parent_dirs(target).has_value());
    const PanicInfo panics[2] = {{"client/src/main.cpp", 1, 1, std::string("first")},
                                 {"client/src/main.cpp", 2, 2, std::string(900, 's')}};
    kill_during_saves({"crash report", target,
                       [&](int which) { base::write_crash_report(panics[which]); },
                       [&](const std::string& now, int which) {
                           const auto json = nlohmann::json::parse(now, nullptr, false);
                           return json.is_object() &&
                                  json.value("message", "") == panics[which].description();
                       },
                       // NOTE: the next start reads the report as it is and sends it.
                       [&](int which) {
                           const std::expected<std::string, FileReadError> read =
                               read_whole_file(target, file_limits::small_text);
                           return read && nlohmann::json::parse(*read, nullptr, false)
                                                  .value("message", "") ==
                                              panics[which].description();
                       },
                       owner_only});
}

TEST_F(KillDuringSave, ACachedAssetFile) {
    const fs::path target = home / "cache" / "vornhall" / "assets" / "models" / "hero.model";
    kill_during_saves(byte_writer("asset", target, [&](int which) {
        base::keep_asset_file(target, bytes_of(contents[which]));
    }));
}

TEST_F(KillDuringSave, TheDownloadedExecutable) {
    const fs::path target = home / "game" / "vornhall";
    ASSERT_TRUE(create_parent_dirs(target).has_value());
    ASSERT_TRUE(write_file_atomic(target, contents[1], fs::perms::owner_all).has_value());
    Writer writer = byte_writer("executable", target, [&](int which) {
        (void)base::install_update(target, bytes_of(contents[which]));
    });
    writer.permissions = fs::perms::owner_all;
    // NOTE: the update check reads the executable to learn the running version.
    writer.reads = [&](int which) {
        const std::expected<std::string, std::string> version = base::file_version(target);
        return version && *version == blake3_hex(blake3(contents[which]));
    };
    kill_during_saves(writer);
}

}  // namespace
}  // namespace vornhall::test::fault
