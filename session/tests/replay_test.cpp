/*
 * Checks that match recordings survive being written and read, and that damaged ones are refused
 * or cut off at the right place. sample_file builds a small recording with the recorder, and the
 * reader tests alter single bytes or lengths of it to reach each outcome. Damage in the head makes
 * the whole read fail, while damage in the records only ends the list, keeping the entries before
 * it. Further tests cover files on disk, the recorder's handling of time and of its end, and the
 * interpolation of the recorded camera.
 */
#include "session/replay.hpp"

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "session/recorder.hpp"
#include "session/snapshots.hpp"
#include "session/tests/support/wired_session.hpp"

namespace vornhall::session {
namespace {

namespace record = protocol::record;

// Instants are counted from a fixed base instead of the current time, so each run produces the
// same recording. The two hours cancel out, since the recorder stores times relative to its start.
net::Clock::time_point instant(double seconds) {
    return net::Clock::time_point{} + std::chrono::hours(2) +
           std::chrono::duration_cast<net::Clock::duration>(std::chrono::duration<double>(seconds));
}

protocol::RecordingHeader sample_header() {
    protocol::RecordingHeader header;
    header.content_hash = 42;
    header.version = "1.2.3";
    header.started_ms = 1'700'000'000'000;
    header.zizor.value = 3;
    header.label = "ranked";
    header.session_ns = 5'000'000'000;
    return header;
}

/// A recording file of a header and three records: a frame, an input and the end.
std::vector<std::uint8_t> sample_file() {
    MatchRecorder recorder = new_recorder(sample_header(), instant(0.0));
    record_entry(recorder, record::Message{1000, true, {1, 2, 3}});
    record_entry(recorder, record::Input{2000, std::nullopt, protocol::action::StopCasting{}});
    end_recording(recorder, instant(3.0));
    return recorder.bytes;
}

// Writes v with its lowest byte first: 0x100001 becomes 01 00 10 00. The caller must leave room
// for four bytes at the given place. The bytes are taken by value, so the sample passed in stays
// unchanged.
std::vector<std::uint8_t> with_u32(std::vector<std::uint8_t> bytes, std::size_t at,
                                   std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
    return bytes;
}

TEST(RecordingFile, TheRecorderWritesWhatTheReaderReads) {
    const std::vector<std::uint8_t> bytes = sample_file();
    ASSERT_GE(bytes.size(), 16u);
    // The length 8 is spelled out because the last of the eight bytes is zero, and a string built
    // from the bare literal would stop before it.
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 8), std::string("KYRRPLY\0", 8));
    EXPECT_EQ(bytes[8], 2);
    std::expected<Recording, RecordingError> read = read_recording(bytes);
    ASSERT_TRUE(read.has_value());
    EXPECT_TRUE(protocol::wire_equal(read->header, sample_header()));
    ASSERT_EQ(read->entries.size(), 3u);
    EXPECT_EQ(std::get<record::Message>(read->entries[0]).bytes,
              (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(std::get<record::End>(read->entries[2]).time, 3'000'000'000u);
    EXPECT_DOUBLE_EQ(replay_length(*read), 3.0);
    // The recorded version comes back as soon as one of the two numbers differs from the
    // recording's own, as the next two checks show; when both agree the result is empty.
    EXPECT_FALSE(recorded_version_if_other(*read, 80, 42));
    EXPECT_EQ(recorded_version_if_other(*read, 80, 43), "1.2.3");
    EXPECT_EQ(recorded_version_if_other(*read, 81, 42), "1.2.3");
}

struct ReaderCase {
    const char* name;
    std::vector<std::uint8_t> bytes;
    std::optional<RecordingError::Kind> error;
    std::string text;
    std::size_t entries = 0;
};

TEST(RecordingFile, ReaderRefusesOrStopsAsTheHeadAndRecordsSay) {
    const std::vector<std::uint8_t> good = sample_file();
    // The file holds eight identifying bytes, the format number at 8, the header length at 12 and
    // the header from 16; after that each record is a four-byte length and its body. Reading just
    // the lowest byte of a length works here because the sample's header and first record are
    // shorter than 256 bytes.
    const std::size_t header_length = good[12];
    const std::size_t first_record = 16 + header_length;
    const std::size_t second_record = first_record + 4 + good[first_record];
    std::vector<std::uint8_t> zero_eighth = good;
    zero_eighth[7] = 1;
    // One byte more makes the header take in the first byte of the record length behind it. The
    // header must use up its stated length exactly, so this counts as damage.
    std::vector<std::uint8_t> header_with_extra = with_u32(good, 12, header_length + 1);
    std::vector<std::uint8_t> bad_record = good;
    bad_record[second_record + 4] = 0xFF;  // not a record's tag and columns
    std::vector<std::uint8_t> trailing = good;
    // Two bytes are too few for a record length, so the reader stops there and keeps the three
    // records.
    trailing.push_back(7);
    trailing.push_back(0);
    const auto cut = [&](std::size_t n) {
        return std::vector<std::uint8_t>(good.begin(), good.begin() + n);
    };
    using Kind = RecordingError::Kind;
    // 0x100001 is one byte over 1 MiB. The lengths near the top of 32 bits matter because adding
    // to them can wrap: 0xFFFFFFF0 + 16 is 0 in 32 bits, which would look like a place inside the
    // file. The cases without an error give the number of entries that must remain.
    const std::vector<ReaderCase> cases = {
        {"seven bytes", cut(7), Kind::NotRecording, "not a match recording"},
        {"eighth byte", zero_eighth, Kind::NotRecording, "not a match recording"},
        {"ten bytes", cut(10), Kind::Damaged, "the recording is damaged"},
        {"version 3", with_u32(good, 8, 3), Kind::NewerFormat, "recorded in a newer format (3)"},
        {"version 1", with_u32(good, 8, 1), Kind::NewerFormat, "recorded in a newer format (1)"},
        {"no header length", cut(14), Kind::Damaged, "the recording is damaged"},
        {"header over 1 MiB", with_u32(good, 12, 0x100001), Kind::Damaged,
         "the recording is damaged"},
        {"header past the end", with_u32(good, 12, 0xFFFFFFF0), Kind::Damaged,
         "the recording is damaged"},
        {"header with a byte over", header_with_extra, Kind::Damaged, "the recording is damaged"},
        {"whole", good, std::nullopt, "", 3},
        {"no records", cut(first_record), std::nullopt, "", 0},
        {"last record cut short", cut(good.size() - 1), std::nullopt, "", 2},
        {"record over 1 MiB", with_u32(good, second_record, 0x100001), std::nullopt, "", 1},
        {"record past the end", with_u32(good, second_record, 0xFFFFFFFF), std::nullopt, "", 1},
        {"bad record", bad_record, std::nullopt, "", 1},
        {"a few bytes over", trailing, std::nullopt, "", 3},
    };
    for (const ReaderCase& c : cases) {
        std::expected<Recording, RecordingError> read = read_recording(c.bytes);
        if (c.error) {
            ASSERT_FALSE(read.has_value()) << c.name;
            EXPECT_EQ(read.error().kind, *c.error) << c.name;
            EXPECT_EQ(recording_error_text(read.error()), c.text) << c.name;
        } else {
            ASSERT_TRUE(read.has_value()) << c.name;
            EXPECT_EQ(read->entries.size(), c.entries) << c.name;
        }
    }
}

TEST(RecordingFile, WrittenAtomicallyAndLoadedBack) {
    // The process id in the name keeps test runs at the same time out of each other's folder. The
    // "deep" folder below it does not exist yet, so the writer has to create it.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / fmt::format("replay_test_{}", ::getpid());
    const std::filesystem::path path = folder / "deep" / "match.rec";
    ASSERT_TRUE(write_recording_file(path, sample_file()).has_value());
    std::expected<std::shared_ptr<const Recording>, std::string> loaded = load_recording_file(path);
    ASSERT_TRUE(loaded.has_value()) << loaded.error();
    EXPECT_EQ((*loaded)->entries.size(), 3u);
    // Writing to the same path again must replace the old file entirely: if the valid recording
    // were still there, the load below would succeed.
    ASSERT_TRUE(write_recording_file(path, std::vector<std::uint8_t>{'n', 'o'}).has_value());
    loaded = load_recording_file(path);
    ASSERT_FALSE(loaded.has_value());
    EXPECT_EQ(loaded.error(), "not a match recording");
    EXPECT_FALSE(load_recording_file(folder / "missing.rec").has_value());
    std::filesystem::remove_all(folder);
}

TEST(Recorder, EndsOnceAndTimesNeverRunBackwards) {
    MatchRecorder recorder = new_recorder(sample_header(), instant(10.0));
    // The frame arrives at 9.0 s, before the recorder's start at 10.0 s. Record times are
    // unsigned, so the difference of -1 s has to become 0 and not wrap to a huge number.
    record_frame(recorder, net::ReceivedMessage{{9}, true, instant(9.0)}, instant(9.0));
    end_recording(recorder, instant(12.0));
    const std::size_t size = recorder.bytes.size();
    record_entry(recorder, record::End{1});
    end_recording(recorder, instant(13.0));
    // Once the end is written the recorder ignores further entries and a second end, so the end
    // recorded at 12.0 s, 2 s after the start, stays the last record.
    EXPECT_EQ(recorder.bytes.size(), size);
    std::expected<Recording, RecordingError> read = read_recording(recorder.bytes);
    ASSERT_TRUE(read.has_value());
    ASSERT_EQ(read->entries.size(), 2u);
    const auto& frame = std::get<record::Message>(read->entries[0]);
    EXPECT_EQ(frame.time, 0u);  // earlier than the start
    EXPECT_FALSE(frame.reliable);
    EXPECT_EQ(std::get<record::End>(read->entries[1]).time, 2'000'000'000u);
}

TEST(CameraTrack, SamplesBetweenAroundAndPast) {
    Recording recording;
    // The end record between the two cameras must be skipped, leaving two samples, with times
    // turned from nanoseconds into seconds.
    recording.entries = {record::Camera{1'000'000'000, 3.1f, 0.5f, 10.0f},
                         record::End{1'500'000'000},
                         record::Camera{2'000'000'000, -3.1f, 1.5f, 20.0f}};
    const std::vector<CameraSample> track = camera_track(recording);
    ASSERT_EQ(track.size(), 2u);
    EXPECT_EQ(track[1].time, 2.0);
    EXPECT_FALSE(sample_camera_track(track, 0.5));
    std::optional<CameraView> mid = sample_camera_track(track, 1.5);
    ASSERT_TRUE(mid);
    // The angle takes the short way round: from 3.1 to -3.1 is -6.2 + 2 pi, about 0.083, and half
    // of that added to 3.1 gives 3.1416. A plain average would be 0, facing the opposite way.
    EXPECT_NEAR(mid->angle, 3.1415927f, 1e-5f);  // through pi, not through 0
    EXPECT_FLOAT_EQ(mid->second_value, 1.0f);
    EXPECT_FLOAT_EQ(mid->third_value, 15.0f);
    std::optional<CameraView> quarter = sample_camera_track(track, 1.75);
    ASSERT_TRUE(quarter);
    // Three quarters of the way the angle is about 3.162; it runs on past pi and is not brought
    // back into the range from -pi to pi.
    EXPECT_GT(quarter->angle, 3.1415927f);
    std::optional<CameraView> past = sample_camera_track(track, 9.0);
    ASSERT_TRUE(past);
    // After the last sample the view stays at that sample as recorded, while before the first one,
    // as at 0.5 s above, there is no view at all.
    EXPECT_EQ(past->angle, -3.1f);
    EXPECT_EQ(sample_camera_track(track, 1.0)->angle, 3.1f);
    EXPECT_FALSE(sample_camera_track({}, 1.0));
    EXPECT_EQ(replay_length(Recording{}), 0.0);
}

}  // namespace
}  // namespace vornhall::session
