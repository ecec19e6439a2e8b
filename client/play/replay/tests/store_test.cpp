// The recording store: the session records while `record_matches` is on, the player's camera
// joins the recording, and the latest recording is kept as one file in the cache folder,
// written at the match's end and again once closed, replaced by the next match's, read at
// start and never written back by watching it.

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"
#include "engine/tests/support/environment.hpp"
#include "engine/tests/support/file_size_limit.hpp"
#include "engine/tests/support/temp_dir.hpp"

#include "client/play/orbit/orbit.hpp"
#include "client/play/replay/replay_internal.hpp"
#include "client/play/replay/tests/replay_fixture.hpp"
#include "client/settings/settings.hpp"
#include "content/patch_notes/patch_notes.hpp"
#include "session/recorder.hpp"

namespace vornhall::play::replay::test {
namespace {

namespace fs = std::filesystem;

std::string as_text(std::span<const std::uint8_t> bytes) {
    return std::string(bytes.begin(), bytes.end());
}

/// The live session's recording so far.
std::vector<std::uint8_t> recorded(ReplayClient& client) {
    const session::GameSession& live = *client.net().session;
    return live.recorder ? live.recorder->bytes : std::vector<std::uint8_t>{};
}

std::string kept(ReplayClient& client) { return ::vornhall::test::read_file(client.kept_file()); }

/// Whether the kept file holds the live recording as it was at some frame (the recording
/// grows by an input record every frame).
bool keeps_the_live_recording(ReplayClient& client) {
    const std::string file = kept(client);
    const std::string live = as_text(recorded(client));
    return !file.empty() && live.starts_with(file);
}

/// The kinds of the server messages in a kept recording, in order.
std::vector<std::size_t> message_kinds(const std::string& file) {
    std::vector<std::size_t> kinds;
    const std::vector<std::uint8_t> bytes(file.begin(), file.end());
    const std::expected<session::Recording, session::RecordingError> read =
        session::read_recording(bytes);
    for (const protocol::RecordingRecord& entry : read->entries) {
        if (const auto* message = std::get_if<protocol::record::Message>(&entry)) {
            kinds.push_back(protocol::decode_server_message(message->bytes)->index());
        }
    }
    return kinds;
}

/// Server message kinds: the world entry, a chat line, the match's end.
constexpr std::size_t entry_kind = 1;
constexpr std::size_t chat_kind = 3;
constexpr std::size_t over_kind = 20;

/// The files in the kept file's folder.
std::vector<std::string> replay_folder(ReplayClient& client) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry :
         fs::directory_iterator(client.kept_file().parent_path())) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

TEST(RecordingStore, EachMatchReplacesTheOneKeptFile) {
    ReplayClient client;
    std::shared_ptr<net::TransportEnds> ends = client.connect_welcomed();
    ASSERT_TRUE(client.net().session->recording_labels.has_value());
    EXPECT_EQ(client.net().session->recording_labels->label, "Ana");
    EXPECT_EQ(client.net().session->recording_labels->version, content::game_version());
    EXPECT_FALSE(fs::exists(client.kept_file().parent_path())) << "nothing before a match";

    client.send(*ends, match_entry());
    client.send(*ends, online::test::chat("gg"));
    client.send(*ends, match_over());
    client.step();
    // The match's end keeps what was recorded so far, and it is the latest recording.
    ASSERT_TRUE(fs::exists(client.kept_file()));
    EXPECT_TRUE(keeps_the_live_recording(client));
    EXPECT_EQ(message_kinds(kept(client)),
              (std::vector<std::size_t>{entry_kind, chat_kind, over_kind}));
    ASSERT_TRUE(client.last().bytes);
    EXPECT_EQ(as_text(*client.last().bytes), kept(client));
    const std::size_t at_end = kept(client).size();

    // The world exit closes the recording, which is kept again with its end record.
    client.send(*ends, left_world());
    client.step();
    ASSERT_TRUE(client.net().session->recorder->closed);
    EXPECT_GT(kept(client).size(), at_end);
    EXPECT_EQ(kept(client), as_text(*session::finished_recording(*client.net().session)));

    // The next match replaces it; only the one file is left in the folder.
    const std::string first = kept(client);
    client.steps(30);
    client.send(*ends, match_entry());
    client.send(*ends, match_over());
    client.step();
    EXPECT_NE(kept(client), first);
    EXPECT_TRUE(keeps_the_live_recording(client));
    EXPECT_EQ(message_kinds(kept(client)), (std::vector<std::size_t>{entry_kind, over_kind}));
    EXPECT_EQ(replay_folder(client), std::vector<std::string>{"last.kyrreplay"});
}

TEST(RecordingStore, SwitchingRecordingOffMidMatchKeepsTheClosedRecording) {
    ReplayClient client;
    std::shared_ptr<net::TransportEnds> ends = client.connect_welcomed();
    client.send(*ends, match_entry());
    client.send(*ends, online::test::chat("first"));
    client.world().resource<Settings>().interface.record_matches = false;
    client.step();
    client.step();
    const session::GameSession& live = *client.net().session;
    EXPECT_FALSE(live.recording_labels.has_value());
    ASSERT_TRUE(session::finished_recording(live).has_value());
    EXPECT_EQ(kept(client), as_text(*session::finished_recording(live)));

    // Switched on again in the same match: labels again, the next match records.
    client.world().resource<Settings>().interface.record_matches = true;
    client.step();
    EXPECT_TRUE(client.net().session->recording_labels.has_value());
}

TEST(RecordingStore, TheSameRecordingIsNotWrittenTwice) {
    ReplayClient client;
    std::shared_ptr<net::TransportEnds> ends = client.connect_welcomed();
    client.send(*ends, match_entry());
    client.send(*ends, left_world());
    client.step();
    ASSERT_TRUE(fs::exists(client.kept_file()));
    fs::remove(client.kept_file());
    // A late end event of the kept, closed recording writes nothing.
    client.send(*ends, match_over());
    client.step();
    EXPECT_FALSE(fs::exists(client.kept_file()));
}

TEST(RecordingStore, ANewRecordingAsLongAsTheKeptOneIsWritten) {
    ::vornhall::test::TempDir cache;
    ::vornhall::test::ScopedEnvironment folders{"LOCALAPPDATA", "XDG_CACHE_HOME"};
    setenv("LOCALAPPDATA", cache.path().c_str(), 1);
    const fs::path file = *last_recording_path();
    const net::Clock::time_point t0 = net::Clock::time_point{} + 5s;

    session::MatchRecorder first = session::new_recorder(protocol::RecordingHeader{}, t0);
    LastRecording last;
    keep_if_new(last, first);
    ASSERT_TRUE(fs::exists(file));
    fs::remove(file);
    keep_if_new(last, first);
    EXPECT_FALSE(fs::exists(file)) << "the same recording, as long as it was, is kept already";

    // The next match's recording happens to be exactly as long: it is another recording.
    session::MatchRecorder second = session::new_recorder(protocol::RecordingHeader{}, t0 + 1s);
    ASSERT_EQ(second.bytes.size(), first.bytes.size());
    keep_if_new(last, second);
    EXPECT_TRUE(fs::exists(file));
    EXPECT_EQ(last.kept_start, t0 + 1s);
}

TEST(RecordingStore, AFailedWriteKeepsTheOldFile) {
    ReplayClient client;
    std::shared_ptr<net::TransportEnds> ends = client.connect_welcomed();
    client.send(*ends, match_entry());
    client.send(*ends, left_world());
    client.step();
    const std::string old = kept(client);
    ASSERT_FALSE(old.empty());

    ecs::LogCapture logs;
    {
        ::vornhall::test::FileSizeLimit limit(16);
        ASSERT_TRUE(limit.is_set());
        client.send(*ends, match_entry());
        client.send(*ends, match_over());
        client.step();
    }

    EXPECT_EQ(logs.count("couldn't keep the recording: "), 1);
    EXPECT_EQ(kept(client), old);
    EXPECT_EQ(replay_folder(client), std::vector<std::string>{"last.kyrreplay"});
    ASSERT_TRUE(client.last().bytes) << "the recording is still the latest of this run";
    EXPECT_EQ(message_kinds(as_text(*client.last().bytes)),
              (std::vector<std::size_t>{entry_kind, over_kind}));
}

TEST(RecordingStore, WithoutACacheFolderTheRecordingIsStillWatched) {
    ReplayClient client;
    ::vornhall::test::ScopedEnvironment no_folders{"LOCALAPPDATA", "XDG_CACHE_HOME", "HOME"};
    EXPECT_FALSE(last_recording_path().has_value());
    std::shared_ptr<net::TransportEnds> ends = client.connect_welcomed();
    ecs::LogCapture logs;
    client.send(*ends, match_entry());
    client.send(*ends, left_world());
    client.step();
    EXPECT_EQ(logs.count("couldn't keep the recording: no data folder"), 1);
    ASSERT_TRUE(client.last().bytes);

    client.watch();
    EXPECT_NE(client.watching(), nullptr);
    EXPECT_TRUE(client.toasts().empty());
}

TEST(RecordingStore, AKeptFileIsReadAtStartAndWatchingDoesNotWriteItBack) {
    const std::vector<std::uint8_t> bytes = busy_recording(3);
    auto cache = std::make_shared<::vornhall::test::TempDir>();
    const fs::path file = *cache / "vornhall" / "replays" / "last.kyrreplay";
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));

    ReplayClient client({}, cache);
    EXPECT_EQ(last_recording_path(), file);
    ASSERT_TRUE(client.last().bytes);
    EXPECT_EQ(*client.last().bytes, bytes);
    EXPECT_EQ(client.last().kept_len, 0u);
    fs::remove(file);

    client.connect_welcomed();
    client.watch();
    ASSERT_NE(client.watching(), nullptr);
    client.steps(200);
    EXPECT_EQ(published_of(client, session::event_kind::chat_line).size(), 3u)
        << "the kept file's chat lines played";
    EXPECT_FALSE(fs::exists(file));
}

TEST(RecordingStore, AKeptFileTooLargeForAMatchIsLeftAsideUnread) {
    auto cache = std::make_shared<::vornhall::test::TempDir>();
    const fs::path file = *cache / "vornhall" / "replays" / "last.kyrreplay";
    fs::create_directories(file.parent_path());
    // NOTE: a sparse file, so the test costs no disk; reading it would cost its whole size.
    std::ofstream(file, std::ios::binary).close();
    fs::resize_file(file, max_kept_recording + 1);

    ecs::LogCapture logs;
    ReplayClient client({}, cache);
    EXPECT_FALSE(client.last().bytes);
    EXPECT_EQ(logs.count("left the kept recording " + file.string() +
                         " aside: it is larger than 64 MiB"),
              1)
        << logs.text();
    EXPECT_EQ(fs::file_size(file), max_kept_recording + 1);
}

TEST(RecordingStore, AMatchEndWhileWatchingKeepsNothing) {
    ReplayClient client;
    set_latest(client,
               made_recording(fixture_hash, {{0.0, match_entry()}, {0.5, match_over()}}, 2.0));
    const SharedBytes watched = client.last().bytes;
    client.connect_welcomed();
    client.watch();
    client.steps(60);
    ASSERT_NE(client.watching(), nullptr);
    EXPECT_EQ(published_of(client, session::event_kind::match_over).size(), 1u);
    EXPECT_EQ(client.last().bytes, watched);
    EXPECT_EQ(client.last().kept_len, 0u);
    EXPECT_FALSE(fs::exists(client.kept_file()));
}

/// The camera records of the live session's recording.
std::vector<session::CameraSample> camera_records(ReplayClient& client) {
    return session::camera_track(*session::read_recording(recorded(client)));
}

TEST(RecordingStore, TheCameraIsRecordedWhenItMovesBeyondItsThresholds) {
    ReplayClient client;
    std::shared_ptr<net::TransportEnds> ends = client.connect_welcomed();
    client.send(*ends, match_entry());
    client.world().insert_resource(Orbit{});
    client.steps(2);
    EXPECT_TRUE(camera_records(client).empty()) << "not in a match yet";
    client.net_app().go(AppState::Match);
    client.step();
    EXPECT_TRUE(camera_records(client).empty()) << "no yaw yet: the camera was never placed";

    struct Case {
        float yaw;
        float pitch;
        float distance;
        bool is_recorded;
    };
    const Case cases[] = {
        {1.0f, 0.35f, 10.0f, true},      // the first view
        {1.0015f, 0.35f, 10.0f, false},  // turned by less than 0.002
        {1.0f, 0.3515f, 10.0f, false},   // tilted by less than 0.002
        {1.0f, 0.35f, 10.009f, false},   // zoomed by less than 0.01
        {1.0f, 0.35f, 10.02f, true},     // the zoom alone moved enough
        {1.003f, 0.35f, 10.02f, true},   // turned
        {1.003f, 0.353f, 10.02f, true},  // tilted
    };
    std::size_t expected = 0;
    for (const Case& c : cases) {
        Orbit orbit;
        orbit.yaw = c.yaw;
        orbit.pitch = c.pitch;
        orbit.distance = c.distance;
        client.world().insert_resource(orbit);
        client.step();
        expected += c.is_recorded ? 1 : 0;
        const std::vector<session::CameraSample> track = camera_records(client);
        ASSERT_EQ(track.size(), expected) << c.yaw << " " << c.pitch << " " << c.distance;
        EXPECT_EQ(track.back().third_value, c.is_recorded ? c.distance : track.back().third_value);
    }
}

}  // namespace
}  // namespace vornhall::play::replay::test
