#pragma once
// Match recording: while a match is played the session writes down every frame it receives,
// every change of the player's input, the camera's movements and the end, so that playback
// can feed the same frames and inputs through a fresh session. The bytes form the recording
// file: the head (magic, format version, header length), the encoded header and a run of
// length-prefixed encoded records. Main thread only; recording never fails visibly.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "net/message.hpp"
#include "protocol/recording_record.hpp"
#include "protocol/server_messages.hpp"
#include "session/prediction.hpp"

namespace vornhall::session {

struct GameSession;

/// The recording file's magic: "KYRRPLY" and a zero byte.
inline constexpr std::array<std::uint8_t, 8> recording_magic = {'K', 'Y', 'R', 'R',
                                                                'P', 'L', 'Y', 0};
/// The recording file's format version.
inline constexpr std::uint32_t recording_format_version = 2;
/// Bytes reserved for a recording at its start.
inline constexpr std::size_t recording_reserve = 0x100000;

/// The texts new recordings are labelled with; while absent no new recording starts.
struct RecordingLabels {
    /// The build's version text.
    std::string version;
    /// A second text chosen by the replay module.
    std::string label;
};

/// The player's input as last recorded, quantised, for the poll's change test.
struct RecordedInput {
    Aim move;
    std::optional<Aim> aim;
    std::optional<std::uint16_t> target;
    bool jump = false;

    friend bool operator==(const RecordedInput& a, const RecordedInput& b) {
        return a.move.x == b.move.x && a.move.y == b.move.y && a.target == b.target &&
               a.jump == b.jump && a.aim.has_value() == b.aim.has_value() &&
               (!a.aim || (a.aim->x == b.aim->x && a.aim->y == b.aim->y));
    }
};

/// The last recorded camera sample (for the camera's change test).
struct CameraMemory {
    float angle = 0.0f;
    float second_value = 0.0f;
    float third_value = 0.0f;
};

/// One match's recording as it is written.
struct MatchRecorder {
    /// The recording file so far.
    std::vector<std::uint8_t> bytes;
    /// When the recording began; every record's time is measured from it.
    net::Clock::time_point started_at{};
    /// The last camera sample recorded, if any.
    std::optional<CameraMemory> camera_memory;
    /// The last input recorded, if any.
    std::optional<RecordedInput> last_input;
    /// Set once the end record is written; nothing more is appended.
    bool closed = false;
};

/// Nanoseconds from `from` to `to`: 0 when `to` is earlier.
[[nodiscard]] std::uint64_t record_time(net::Clock::time_point from, net::Clock::time_point to);

/// A new recorder holding the head and the encoded header, started at `now`.
[[nodiscard]] MatchRecorder new_recorder(const protocol::RecordingHeader& header,
                                         net::Clock::time_point now);

/// Appends one record (its length as u32 little-endian, saturated, then its bytes) unless
/// the recorder is closed.
void record_entry(MatchRecorder& recorder, const protocol::RecordingRecord& entry);

/// Records a received frame: its time, whether it came reliably and its bytes.
void record_frame(MatchRecorder& recorder, const net::ReceivedMessage& frame,
                  net::Clock::time_point now);

/// Appends the end record with the time at `now` and closes the recorder (nothing when
/// already closed).
void end_recording(MatchRecorder& recorder, net::Clock::time_point now);

/// Starts a recording for the world entry carried by `frame` (run by the receive loop): a
/// running recording is ended first; a new one starts only while labels are set, for a hero
/// seat in a world that is not the town. Its first record is `frame`.
void start_recording(GameSession& session, const protocol::server::EnterWorld& entry,
                     const net::ReceivedMessage& frame);

/// Whether the session's recording runs and is not finished.
[[nodiscard]] bool is_recording(const GameSession& session);

/// Replaces the labels; turning them off (absent) ends a running recording at `now` first.
/// Turning them on starts the recording of a world entered in the last reception (the
/// session's `unrecorded_entry`); otherwise the next match start does.
void set_recording_labels(GameSession& session, std::optional<RecordingLabels> labels,
                          net::Clock::time_point now);

/// Records a camera sample when the angle or the second value moved by more than 0.002, or
/// the third value by more than 0.01, since the last one recorded (or none was yet).
void record_camera(GameSession& session, float angle, float second_value, float third_value,
                   net::Clock::time_point now);

/// The finished recording's bytes (once its end record is written), or none.
[[nodiscard]] std::optional<std::span<const std::uint8_t>> finished_recording(
    const GameSession& session);

}  // namespace vornhall::session
