/*
 * Reads a recording file back into a list of timed entries and plays it through a fresh session.
 * read_recording checks the head and decodes the records, start_playback makes a session on a
 * playback connection, and advance_playback moves it forward through play_entries_until. Recorded
 * frames are sent into that connection, while recorded inputs update the current input and poll
 * the session at their own recorded instant. `cursor`, `time` and `current_input` in Playback
 * carry the position from call to call. The camera track is drawn from the same entries but
 * sampled apart from playback.
 */
#include "session/replay.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <limits>
#include <numbers>

#include <fmt/format.h>

#include "engine/core/atomic_file.hpp"

#include "protocol/server_messages.hpp"

namespace vornhall::session {
namespace {

/// Offsets in the file's head.
constexpr std::size_t version_offset = 8;
constexpr std::size_t header_length_offset = 12;
constexpr std::size_t head_size = 16;
/// Server message kind of the world exit, left out of playback.
constexpr std::size_t left_world_kind = 2;
/// Largest recording file loaded, bytes.
constexpr std::uintmax_t max_recording_file = std::uintmax_t{1} << 32;
/// Polling step past the end of a recording, seconds.
constexpr double idle_step = 1.0 / 60.0;

// Four bytes must be present from `at`; read_recording compares with the size before each call.
std::uint32_t read_u32(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
           static_cast<std::uint32_t>(bytes[at + 2]) << 16 |
           static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

std::uint64_t entry_time(const protocol::RecordingRecord& entry) {
    return std::visit([](const auto& e) { return e.time; }, entry);
}

/// Seconds as whole nanoseconds, rounded, floored at 0 and saturating.
std::uint64_t to_nanoseconds(double seconds) {
    const double ns = std::round(std::max(seconds, 0.0) * 1e9);
    // The double literal rounds to 2^64, so whatever is below it fits the cast. The negated test
    // also catches NaN, which std::max lets through as its first argument, and gives the maximum.
    if (!(ns < 18446744073709551615.0)) {
        return std::numeric_limits<std::uint64_t>::max();
    }
    return static_cast<std::uint64_t>(ns);
}

/// `ns` nanoseconds after `start`, saturating at the clock's last instant.
net::Clock::time_point instant_after(net::Clock::time_point start, std::uint64_t ns) {
    const auto room =
        std::chrono::duration_cast<std::chrono::nanoseconds>(net::Clock::time_point::max() - start);
    // `ns` may be as large as the uint64 maximum. Taking the smaller of it and the room left keeps
    // the signed cast in range and the sum within the clock.
    const auto wanted = static_cast<std::uint64_t>(std::max<std::int64_t>(room.count(), 0));
    return start + std::chrono::duration_cast<net::Clock::duration>(
                       std::chrono::nanoseconds(static_cast<std::int64_t>(std::min(ns, wanted))));
}

bool is_world_exit(const protocol::record::Message& frame) {
    // The cheap test on the first byte spares other frames a full decode. A frame that fails to
    // decode counts as no exit and is played.
    if (!frame.reliable || frame.bytes.empty() || frame.bytes[0] != left_world_kind) {
        return false;
    }
    const std::expected<protocol::ServerMessage, protocol::MessageError> decoded =
        protocol::decode_server_message(frame.bytes);
    return decoded && decoded->index() == left_world_kind;
}

InputState input_state_of(const protocol::InputFrame& frame) {
    InputState input;
    input.move = {frame.move[0], frame.move[1]};
    if (frame.facing) {
        input.aim = sim::Vec2{(*frame.facing)[0], (*frame.facing)[1]};
    }
    input.jump = frame.jump;
    input.target = frame.unit;
    return input;
}

/// Whether entry `i`, a frame that is not due yet, comes before a due input after a run of
/// frames: the recorded order holds.
bool precedes_due_input(const Recording& recording, std::size_t i, std::uint64_t until) {
    // Example with `until` at 100: frames at 103 and 104 followed by an input at 99 are both sent,
    // so they reach the session before that input's poll, as in the file. A camera or end record
    // in between stops the run and the answer is no.
    std::size_t j = i + 1;
    while (j < recording.entries.size() &&
           std::holds_alternative<protocol::record::Message>(recording.entries[j])) {
        ++j;
    }
    return j < recording.entries.size() &&
           std::holds_alternative<protocol::record::Input>(recording.entries[j]) &&
           entry_time(recording.entries[j]) <= until;
}

void poll_at(Playback& playback, GameSession& session, net::Clock::time_point at,
             std::vector<SessionEvent>& events) {
    session.clock_override = at;
    std::vector<SessionEvent> polled = poll_session(session, at, playback.current_input);
    events.insert(events.end(), std::make_move_iterator(polled.begin()),
                  std::make_move_iterator(polled.end()));
    // NOTE: a recorded jump is applied once, though the input record stays current.
    playback.current_input.jump = false;
}

}  // namespace

// --- Files ---

std::string recording_error_text(const RecordingError& error) {
    switch (error.kind) {
        case RecordingError::Kind::NotRecording:
            return "not a match recording";
        case RecordingError::Kind::NewerFormat:
            return fmt::format("recorded in a newer format ({})", error.version);
        case RecordingError::Kind::Damaged:
            break;
    }
    return "the recording is damaged";
}

std::expected<Recording, RecordingError> read_recording(std::span<const std::uint8_t> bytes) {
    const std::size_t n = bytes.size();
    if (n < recording_magic.size() ||
        !std::equal(recording_magic.begin(), recording_magic.end(), bytes.begin())) {
        return std::unexpected(RecordingError{RecordingError::Kind::NotRecording});
    }
    // A file with the right magic but cut short in the head is damaged, not foreign. The version
    // is judged before the rest, because the layout after it is only known for the version read
    // here.
    if (n < version_offset + 4) {
        return std::unexpected(RecordingError{RecordingError::Kind::Damaged});
    }
    const std::uint32_t version = read_u32(bytes, version_offset);
    if (version != recording_format_version) {
        return std::unexpected(RecordingError{RecordingError::Kind::NewerFormat, version});
    }
    if (n < head_size) {
        return std::unexpected(RecordingError{RecordingError::Kind::Damaged});
    }
    const std::uint32_t header_length = read_u32(bytes, header_length_offset);
    // Relies on `n >= head_size` from above; otherwise the subtraction would wrap to a huge size
    // and let a length beyond the data pass.
    if (header_length > max_recording_chunk || header_length > n - head_size) {
        return std::unexpected(RecordingError{RecordingError::Kind::Damaged});
    }
    std::expected<protocol::RecordingHeader, protocol::DecodeError> header =
        protocol::decode_recording_header(bytes.subspan(head_size, header_length));
    if (!header) {
        return std::unexpected(RecordingError{RecordingError::Kind::Damaged});
    }
    Recording recording;
    recording.header = std::move(*header);
    std::size_t at = head_size + header_length;
    // `at` stays at or below `n`, so the subtraction can't wrap. A cut or undecodable record ends
    // the reading but keeps what came before: a length of 50 with 20 bytes left stops the loop,
    // and the recording is returned without an error. An end record is not required.
    while (n - at >= 4) {
        const std::uint32_t length = read_u32(bytes, at);
        at += 4;
        if (length > max_recording_chunk || length > n - at) {
            break;
        }
        std::expected<protocol::RecordingRecord, protocol::DecodeError> entry =
            protocol::decode_replay_record(bytes.subspan(at, length));
        if (!entry) {
            break;
        }
        recording.entries.push_back(std::move(*entry));
        at += length;
    }
    return recording;
}

std::expected<void, std::string> write_recording_file(const std::filesystem::path& path,
                                                      std::span<const std::uint8_t> bytes) {
    if (std::expected<void, std::string> made = create_parent_dirs(path); !made) {
        return made;
    }
    return write_file_atomic(path, bytes);
}

std::expected<std::shared_ptr<const Recording>, std::string> load_recording_file(
    const std::filesystem::path& path) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) {
        return std::unexpected(fmt::format("couldn't read {}: {}", path.string(), ec.message()));
    }
    if (size > max_recording_file) {
        return std::unexpected(fmt::format("{} is too large to be a recording", path.string()));
    }
    std::ifstream file(path, std::ios::binary);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    if (!file || !file.read(reinterpret_cast<char*>(bytes.data()),
                            static_cast<std::streamsize>(bytes.size()))) {
        return std::unexpected(fmt::format("couldn't read {}", path.string()));
    }
    std::expected<Recording, RecordingError> recording = read_recording(bytes);
    if (!recording) {
        return std::unexpected(recording_error_text(recording.error()));
    }
    return std::make_shared<const Recording>(std::move(*recording));
}

// --- Queries ---

double replay_length(const Recording& recording) {
    if (recording.entries.empty()) {
        return 0.0;
    }
    return static_cast<double>(entry_time(recording.entries.back())) / 1e9;
}

std::optional<std::string> recorded_version_if_other(const Recording& recording,
                                                     std::uint32_t protocol,
                                                     std::uint64_t content_hash) {
    // Both numbers must match for none to be returned; a different version text alone is not
    // reported.
    if (recording.header.protocol == protocol && recording.header.content_hash == content_hash) {
        return std::nullopt;
    }
    return recording.header.version;
}

std::vector<CameraSample> camera_track(const Recording& recording) {
    std::vector<CameraSample> track;
    for (const protocol::RecordingRecord& entry : recording.entries) {
        if (const auto* camera = std::get_if<protocol::record::Camera>(&entry)) {
            track.push_back(CameraSample{static_cast<double>(camera->time) / 1e9, camera->yaw,
                                         camera->tilt, camera->zoom});
        }
    }
    return track;
}

std::optional<CameraView> sample_camera_track(std::span<const CameraSample> track, double t) {
    // Finds the first sample later than `t`, which needs the track in ascending time. So k - 1 is
    // the last sample at or before `t`, and k = 0 means `t` precedes the first one.
    const auto after = std::upper_bound(track.begin(), track.end(), t,
                                        [](double v, const CameraSample& s) { return v < s.time; });
    const auto k = static_cast<std::size_t>(after - track.begin());
    if (k == 0) {
        return std::nullopt;
    }
    if (k == track.size()) {
        const CameraSample& last = track.back();
        return CameraView{last.angle, last.second_value, last.third_value};
    }
    const CameraSample& s0 = track[k - 1];
    const CameraSample& s1 = track[k];
    // With times ascending, s0.time <= t < s1.time holds here, so the divisor is above zero even
    // when some samples share a time.
    const float f = static_cast<float>(std::clamp((t - s0.time) / (s1.time - s0.time), 0.0, 1.0));
    constexpr float pi = 3.1415927f;
    constexpr float two_pi = 6.2831855f;
    // Turns by the shorter way round. From 3.0 to -3.0 the plain difference is -6.0; fmod gives
    // about -2.858, adding a full turn 3.425, and taking off pi leaves 0.283, so halfway is about
    // 3.142. fmod keeps the dividend's sign, hence the correction below.
    float d = std::fmod(s1.angle - s0.angle + pi, two_pi);
    if (d < 0.0f) {
        d += two_pi;
    }
    d -= pi;
    return CameraView{s0.angle + f * d, s0.second_value + f * (s1.second_value - s0.second_value),
                      s0.third_value + f * (s1.third_value - s0.third_value)};
}

// --- Playback ---

StartedPlayback start_playback(std::shared_ptr<const Recording> recording,
                               std::shared_ptr<const SessionContent> content,
                               net::Clock::time_point epoch) {
    net::PlaybackConnection made = net::new_playback_connection();
    // Read before `recording` is moved from below. Record times count from the recording's start,
    // so with 5 s here a record at 2 s lands 7 s after the epoch, the same session time as when it
    // was recorded.
    const std::uint64_t session_ns = recording ? recording->header.session_ns : 0;
    Playback playback;
    playback.start = instant_after(epoch, session_ns);
    playback.recording = std::move(recording);
    playback.inbound = std::move(made.inbound);
    return StartedPlayback{std::move(playback),
                           new_session(std::move(made.connection), std::move(content), epoch)};
}

net::Clock::time_point playback_instant(const Playback& playback) {
    return instant_after(playback.start, to_nanoseconds(playback.time));
}

std::vector<SessionEvent> play_entries_until(Playback& playback, GameSession& session, double t) {
    std::vector<SessionEvent> events;
    const std::uint64_t until = to_nanoseconds(t);
    // True while the last entry played is an input at exactly `until`; the closing poll is then
    // skipped, as the session was already polled at that instant.
    bool is_input_at_end = false;
    const Recording* recording = playback.recording.get();
    const std::size_t count = recording ? recording->entries.size() : 0;
    while (playback.cursor < count) {
        const protocol::RecordingRecord& entry = recording->entries[playback.cursor];
        const std::uint64_t time = entry_time(entry);
        const auto* frame = std::get_if<protocol::record::Message>(&entry);
        const bool is_due =
            time <= until ||
            (frame != nullptr && precedes_due_input(*recording, playback.cursor, until));
        if (!is_due) {
            break;
        }
        playback.cursor += 1;
        is_input_at_end = false;
        if (frame != nullptr) {
            if (!is_world_exit(*frame)) {
                // NOTE: a send fails only once the session's connection is gone, and nobody reads
                // then.
                (void)playback.inbound.send(net::ReceivedMessage{
                    frame->bytes, !frame->reliable, instant_after(playback.start, time)});
            }
        } else if (const auto* input = std::get_if<protocol::record::Input>(&entry)) {
            // Frame and action are each optional; without a frame the earlier input stands. The
            // action goes into the queue ahead of the poll at the same instant.
            if (input->frame) {
                playback.current_input = input_state_of(*input->frame);
            }
            if (input->action) {
                queue_action(session, *input->action);
            }
            poll_at(playback, session, instant_after(playback.start, time), events);
            is_input_at_end = time == until;
        }
    }
    playback.time = t;
    const net::Clock::time_point at = instant_after(playback.start, until);
    session.clock_override = at;
    // While entries remain, the session is polled only at recorded inputs, so frames sent after
    // the last due input wait for the next one. Once the entries have run out, this poll keeps the
    // session moving.
    if (playback.cursor >= count && !is_input_at_end) {
        poll_at(playback, session, at, events);
    }
    return events;
}

std::vector<SessionEvent> advance_playback(Playback& playback, GameSession& session, double t) {
    // A NaN or earlier target falls back to the current time, since entries already played can't
    // be taken back.
    if (std::isnan(t) || t < playback.time) {
        t = playback.time;
    }
    std::vector<SessionEvent> events;
    const std::size_t count = playback.recording ? playback.recording->entries.size() : 0;
    // Past the end no inputs set the pace of the polls, so long gaps are split. From 10.0 s to
    // 10.04 s, polls come at about 10.017, 10.033 and 10.04. While entries remain the loop is
    // skipped and one call plays them.
    while (t > playback.time + idle_step && playback.cursor >= count) {
        std::vector<SessionEvent> step =
            play_entries_until(playback, session, playback.time + idle_step);
        events.insert(events.end(), std::make_move_iterator(step.begin()),
                      std::make_move_iterator(step.end()));
    }
    std::vector<SessionEvent> rest = play_entries_until(playback, session, t);
    events.insert(events.end(), std::make_move_iterator(rest.begin()),
                  std::make_move_iterator(rest.end()));
    return events;
}

}  // namespace vornhall::session
