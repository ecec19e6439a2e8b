#pragma once
// Keeping the latest match recording: one file, "replays/last.kyrreplay" in the cache folder,
// read once when the replay plugin is built and replaced whenever a newer recording is kept.
// Writing goes through the session's atomic recording writer, so a failed write leaves the
// earlier file whole. Main thread only.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "net/message.hpp"

namespace vornhall::play::replay {

/// A recording's bytes, shared read-only (copying the handle copies no bytes).
using SharedBytes = std::shared_ptr<const std::vector<std::uint8_t>>;

/// The latest recording this run knows of (resource).
struct LastRecording {
    /// The kept file read at start, or the recording last kept or watched; none at first.
    SharedBytes bytes;
    /// The byte length of the recording this run last wrote to the kept file (0 at first).
    std::uint64_t kept_len = 0;
    /// When the recording this run last wrote began (the recorder's start), which tells a
    /// new recording from a longer state of the same one; none until one is written.
    std::optional<net::Clock::time_point> kept_start;
};

/// The largest kept file read at start, bytes: far beyond what the longest match records
/// (a 30-minute match with every input, camera move and snapshot is a few MiB), so a larger
/// file is no recording of this game's and is never read whole.
inline constexpr std::uint64_t max_kept_recording = std::uint64_t{64} << 20;

/// The kept file's path: "replays/last.kyrreplay" in the cache folder; none without one.
[[nodiscard]] std::optional<std::filesystem::path> last_recording_path();

/// Writes `bytes` as the kept file, creating its folder; a failure is logged as "couldn't
/// keep the recording: {}" ("no data folder" without a cache folder) and changes nothing on
/// disk. True when the file was written.
bool keep_recording(std::span<const std::uint8_t> bytes);

/// The kept file's bytes; none when there is no cache folder or the file can't be read
/// (missing included), silently. A file over `max_kept_recording` is left as it is, unread,
/// with one warning. Whether the bytes are a readable recording is decided when they are
/// watched.
[[nodiscard]] SharedBytes read_kept_recording();

/// The span of wall time a recording covers, Unix seconds: from its header's start to its
/// start plus its length (rounded up); none for bytes that are no recording.
struct RecordedSpan {
    std::uint64_t from = 0;
    std::uint64_t to = 0;
};
[[nodiscard]] std::optional<RecordedSpan> recorded_span(std::span<const std::uint8_t> bytes);

}  // namespace vornhall::play::replay
