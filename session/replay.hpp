#pragma once
// Recording files and playback. A file is a fixed head (magic, format version, header
// length), the encoded header and a run of length-prefixed encoded records; `read_recording`
// turns one into a `Recording`, shared read-only by the replay screens and any playback.
// Playback is a fresh `GameSession` on a playback connection, fed with the recorded frames
// and polled with the recorded inputs, so a replay shows what the live match showed.
//
// Sections: Files -- Queries -- Playback

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "net/connection.hpp"
#include "protocol/recording_record.hpp"
#include "session/poll.hpp"
#include "session/session.hpp"

namespace vornhall::session {

// --- Files ---

/// Largest header or record a reader accepts, bytes.
inline constexpr std::uint32_t max_recording_chunk = 0x100000;

/// A loaded recording: its header and its records in file order.
struct Recording {
    protocol::RecordingHeader header;
    std::vector<protocol::RecordingRecord> entries;
};

/// Why a file is not a readable recording.
struct RecordingError {
    enum class Kind : std::uint8_t {
        /// "not a match recording"
        NotRecording,
        /// "recorded in a newer format ({})"
        NewerFormat,
        /// "the recording is damaged"
        Damaged,
    };
    Kind kind = Kind::Damaged;
    /// The file's format version (for `NewerFormat`).
    std::uint32_t version = 0;
};

/// The error's text.
[[nodiscard]] std::string recording_error_text(const RecordingError& error);

/// Reads a recording file's bytes. The head and header must be sound; the records are read
/// until the bytes end or one is too long, cut short or undecodable, and every record before
/// it is kept (a file cut off while it was written still plays). Nothing is allocated from a
/// declared length beyond the bytes given.
[[nodiscard]] std::expected<Recording, RecordingError> read_recording(
    std::span<const std::uint8_t> bytes);

/// Writes a finished recording's bytes to `path` atomically, creating its folder.
[[nodiscard]] std::expected<void, std::string> write_recording_file(
    const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

/// Reads and loads a recording file; the error text says what failed.
[[nodiscard]] std::expected<std::shared_ptr<const Recording>, std::string> load_recording_file(
    const std::filesystem::path& path);

// --- Queries ---

/// The recording's length in seconds: the last entry's time; 0 without entries.
[[nodiscard]] double replay_length(const Recording& recording);

/// None when the recording was made with this protocol and content; else its version text
/// (a replay plays only on the version that recorded it).
[[nodiscard]] std::optional<std::string> recorded_version_if_other(const Recording& recording,
                                                                   std::uint32_t protocol,
                                                                   std::uint64_t content_hash);

/// One camera sample of a recording.
struct CameraSample {
    /// Seconds of recording time.
    double time = 0.0;
    /// Radians.
    float angle = 0.0f;
    float second_value = 0.0f;
    float third_value = 0.0f;
};

/// The camera as sampled at a moment.
struct CameraView {
    float angle = 0.0f;
    float second_value = 0.0f;
    float third_value = 0.0f;
};

/// Every camera record, in file order.
[[nodiscard]] std::vector<CameraSample> camera_track(const Recording& recording);

/// The camera at `t`: none before the first sample, the last sample after the last, else
/// blended between the two around `t`, the angle turning the shorter way round.
[[nodiscard]] std::optional<CameraView> sample_camera_track(std::span<const CameraSample> track,
                                                            double t);

// --- Playback ---

/// One replay being played.
struct Playback {
    /// The playback session's instant for recording time 0.
    net::Clock::time_point start{};
    std::shared_ptr<const Recording> recording;
    /// Puts the recorded frames into the playback session's connection.
    net::InboundSender inbound;
    /// The next entry.
    std::size_t cursor = 0;
    /// Recording time reached, seconds.
    double time = 0.0;
    /// The input most recently taken from an input record.
    InputState current_input;
};

/// A playback and its session.
struct StartedPlayback {
    Playback playback;
    GameSession session;
};

/// A fresh session on a playback connection, its clock lined up with the recording's.
[[nodiscard]] StartedPlayback start_playback(std::shared_ptr<const Recording> recording,
                                             std::shared_ptr<const SessionContent> content,
                                             net::Clock::time_point epoch);

/// The playback session's instant for the recording time reached.
[[nodiscard]] net::Clock::time_point playback_instant(const Playback& playback);

/// Feeds everything recorded up to recording time `t` (seconds): frames into the connection
/// (a recorded world exit left out), inputs as polls at their instants; at the end of the
/// entries one more poll at `t`. Returns the polls' events.
[[nodiscard]] std::vector<SessionEvent> play_entries_until(Playback& playback, GameSession& session,
                                                           double t);

/// Moves playback forward to `t` (never back); past the end of the recording the session is
/// polled at least every 1/60 s.
[[nodiscard]] std::vector<SessionEvent> advance_playback(Playback& playback, GameSession& session,
                                                         double t);

}  // namespace vornhall::session
