/*
 * Builds a match recording in memory as one growing byte vector and keeps it on the session. A
 * world entry starts a recorder through start_recording, or, while labels are absent, has its
 * frame held in `unrecorded_entry` until set_recording_labels supplies them. Frames, camera
 * samples and the end then go through record_entry, which puts a length before each record.
 * end_recording sets `closed`, after which the bytes no longer grow and finished_recording hands
 * them out.
 */
#include "session/recorder.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <utility>

#include "engine/core/clock.hpp"

#include "session/session.hpp"

namespace vornhall::session {
namespace {

/// Camera change thresholds: angle and second value, third value.
constexpr float camera_angle_step = 0.002f;
constexpr float camera_third_step = 0.01f;

// Low byte first whatever the host's byte order: 0x0102 is stored as 02 01 00 00, which read_u32
// in the replay code puts together again.
void append_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
}

std::uint32_t saturated_u32(std::size_t n) {
    return static_cast<std::uint32_t>(
        std::min<std::size_t>(n, std::numeric_limits<std::uint32_t>::max()));
}

/// Wall-clock milliseconds since 1970-01-01 UTC.
std::uint64_t wall_clock_ms() {
    const auto since = WallClock::now().time_since_epoch();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
    return ms < 0 ? 0 : static_cast<std::uint64_t>(ms);
}

}  // namespace

std::uint64_t record_time(net::Clock::time_point from, net::Clock::time_point to) {
    if (to <= from) {
        return 0;
    }
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(to - from).count();
    return static_cast<std::uint64_t>(ns);
}

// The layout is fixed for read_recording: magic in bytes 0 to 7, version in 8 to 11, header length
// in 12 to 15, header from 16. Changing the order here means changing the reader's offsets too.
MatchRecorder new_recorder(const protocol::RecordingHeader& header, net::Clock::time_point now) {
    MatchRecorder recorder;
    recorder.bytes.reserve(recording_reserve);
    recorder.bytes.insert(recorder.bytes.end(), recording_magic.begin(), recording_magic.end());
    append_u32(recorder.bytes, recording_format_version);
    const std::vector<std::uint8_t> encoded = protocol::encode_recording_header(header);
    append_u32(recorder.bytes, saturated_u32(encoded.size()));
    recorder.bytes.insert(recorder.bytes.end(), encoded.begin(), encoded.end());
    recorder.started_at = now;
    return recorder;
}

void record_entry(MatchRecorder& recorder, const protocol::RecordingRecord& entry) {
    if (recorder.closed) {
        return;
    }
    const std::vector<std::uint8_t> encoded = protocol::encode_replay_record(entry);
    append_u32(recorder.bytes, saturated_u32(encoded.size()));
    recorder.bytes.insert(recorder.bytes.end(), encoded.begin(), encoded.end());
}

void record_frame(MatchRecorder& recorder, const net::ReceivedMessage& frame,
                  net::Clock::time_point now) {
    if (recorder.closed) {
        return;
    }
    // ReceivedMessage carries `unreliable`, the record the opposite; playback negates it back when
    // it sends the frame.
    record_entry(recorder, protocol::record::Message{record_time(recorder.started_at, now),
                                                     !frame.unreliable, frame.bytes});
}

void end_recording(MatchRecorder& recorder, net::Clock::time_point now) {
    if (recorder.closed) {
        return;
    }
    // The end record has to go in before `closed` is set, since record_entry drops whatever comes
    // after.
    record_entry(recorder, protocol::record::End{record_time(recorder.started_at, now)});
    recorder.closed = true;
}

bool is_recording(const GameSession& session) {
    return session.recorder && !session.recorder->closed;
}

void set_recording_labels(GameSession& session, std::optional<RecordingLabels> labels,
                          net::Clock::time_point now) {
    if (!labels && is_recording(session)) {
        end_recording(*session.recorder, now);
    }
    session.recording_labels = std::move(labels);
    if (!session.recording_labels || session.unrecorded_entry.empty() || !session.match.world) {
        return;
    }
    // NOTE: the world was entered in the reception that brought the player's name; the
    // recording starts at the entry as it would have with the labels set before it.
    std::vector<net::ReceivedMessage> frames = std::exchange(session.unrecorded_entry, {});
    // start_recording clears `unrecorded_entry`, so the frame passed by reference must live in the
    // local vector by now.
    start_recording(session, *session.match.world, frames.front());
    if (!is_recording(session)) {
        return;
    }
    // Frame 0 is already written by start_recording. The others keep their own arrival times
    // rather than `now`, so their spacing survives the late start.
    for (std::size_t i = 1; i < frames.size(); ++i) {
        record_frame(*session.recorder, frames[i], frames[i].received_at);
    }
}

void record_camera(GameSession& session, float angle, float second_value, float third_value,
                   net::Clock::time_point now) {
    if (!is_recording(session)) {
        return;
    }
    MatchRecorder& recorder = *session.recorder;
    if (recorder.camera_memory) {
        const CameraMemory& last = *recorder.camera_memory;
        const bool is_moved = std::abs(angle - last.angle) > camera_angle_step ||
                              std::abs(second_value - last.second_value) > camera_angle_step ||
                              std::abs(third_value - last.third_value) > camera_third_step;
        if (!is_moved) {
            return;
        }
    }
    // The memory moves only when a sample is written, so slow drift adds up: of two steps of
    // 0.0015 in the angle, the first is skipped and the second is recorded at 0.003.
    recorder.camera_memory = CameraMemory{angle, second_value, third_value};
    record_entry(recorder, protocol::record::Camera{record_time(recorder.started_at, now), angle,
                                                    second_value, third_value});
}

// The span points into the recorder's own vector, so it holds only until the session's recorder is
// replaced, as start_recording does.
std::optional<std::span<const std::uint8_t>> finished_recording(const GameSession& session) {
    if (!session.recorder || !session.recorder->closed) {
        return std::nullopt;
    }
    return std::span<const std::uint8_t>(session.recorder->bytes);
}

void start_recording(GameSession& session, const protocol::server::EnterWorld& entry,
                     const net::ReceivedMessage& frame) {
    if (is_recording(session)) {
        end_recording(*session.recorder, frame.received_at);
    }
    session.unrecorded_entry.clear();
    const bool is_playing = std::holds_alternative<protocol::HeroSeat>(entry.seat);
    if (!is_playing || entry.town) {
        return;
    }
    // Without labels the entry frame is kept, so that labels set a little later can still start
    // the recording from it.
    if (!session.recording_labels) {
        session.unrecorded_entry.push_back(frame);
        return;
    }
    protocol::RecordingHeader header;
    header.content_hash = session.content ? session.content->content_hash : 0;
    header.version = session.recording_labels->version;
    header.started_ms = wall_clock_ms();
    header.zizor = entry.map;
    header.label = session.recording_labels->label;
    // Places the recording on the session's timeline; start_playback adds it to the new epoch.
    // Record times count from this frame, which itself gets time 0.
    header.session_ns = record_time(session.epoch, frame.received_at);
    session.recorder = new_recorder(header, frame.received_at);
    record_frame(*session.recorder, frame, frame.received_at);
}

}  // namespace vornhall::session
