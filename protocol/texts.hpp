// Player-facing texts of the reasons the server sends as bare tags, bracket names and keys,
// the leaderboard request path, and small conversions that prepare values for the wire:
// cleaning a chat line, clipping texts, limiting a crash report, quantising positions and
// movement.

#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "protocol/client_messages.hpp"
#include "protocol/server_messages.hpp"

namespace vornhall::protocol {

/// The longest player name the server accepts, in characters.
inline constexpr std::size_t max_name_characters = 24;
/// The longest chat line, in characters.
inline constexpr std::size_t max_chat_characters = 200;

// --- Reason texts ---

/// Why the server refuses or ends the session, as a lower-case sentence.
[[nodiscard]] std::string server_refusal_text(const RefusalReason& reason);
/// Why the server refused to queue the player.
[[nodiscard]] std::string_view queue_refusal_text(QueueRefusal reason);
/// Why the player is out of the queue.
[[nodiscard]] std::string_view leave_reason_text(LeaveReason reason);
/// Why a watch request was refused.
[[nodiscard]] std::string_view watch_refusal_text(WatchRefusal reason);

// --- Brackets ---

/// "1v1", "2v2", "3v3" or "Solo Shuffle".
[[nodiscard]] std::string_view bracket_name(Bracket bracket);
/// The key used in request paths and kept settings: "1v1", "2v2", "3v3" or "shuffle".
[[nodiscard]] std::string_view bracket_key(Bracket bracket);
/// The most players one party may bring to `bracket`: 1, 2, 3, and 1 for Solo Shuffle, which
/// is queued alone.
[[nodiscard]] unsigned largest_party(Bracket bracket) noexcept;
/// The bracket of an exact key; anything else gives none.
[[nodiscard]] std::optional<Bracket> parse_bracket(std::string_view key);
/// "/api/leaderboard/{key}", with "?class={}" and "&spec={}" (a spec without a class is ignored).
[[nodiscard]] std::string leaderboard_path(Bracket bracket,
                                           std::optional<std::string_view> class_name,
                                           std::optional<std::string_view> spec_name);

// --- Standings ---

/// A player's rounds: won, lost and a third count shown only when it is not 0.
struct RoundRecord {
    std::uint8_t won = 0;
    std::uint8_t lost = 0;
    std::uint8_t other = 0;
};

/// "{}–{}" or "{}–{}–{}" joined by en dashes.
[[nodiscard]] std::string round_record_text(const RoundRecord& record);

/// Accepted seats plus true marks of a ready prompt.
[[nodiscard]] std::size_t count_ready(const server::ReadyAnswers& answers);

// --- Text cleaning ---

/// A chat line made safe to send: bidirectional controls dropped, other controls and line
/// separators turned into spaces, white space trimmed; none when empty or over 200 characters.
[[nodiscard]] std::optional<std::string> clean_chat_text(std::string_view text);

/// At most `max` characters of `text`, without control characters (tab and line feed are kept
/// when `keep_breaks`); left-out characters don't count.
[[nodiscard]] std::string clip_text(std::string_view text, std::size_t max, bool keep_breaks);

/// The crash report as it is uploaded.
struct CrashReport {
    std::string version;
    std::string platform;
    std::string kind;
    std::string message;
    std::optional<std::string> detail;
    std::string at;
};

/// The report with every text field clipped to its limit (40, 40, 40, 1000, 12000 characters).
[[nodiscard]] CrashReport clamp_crash_report(CrashReport report);

// --- Quantising ---

/// A position in metres as hundredths, rounded half away from zero and clamped to 16 bits;
/// a non-finite product gives 0.
[[nodiscard]] std::pair<std::int16_t, std::int16_t> quantize_hundredths(float x, float y);

/// A movement vector clamped to length 1 and scaled by 127 into signed bytes; a non-finite
/// component gives (0, 0).
[[nodiscard]] std::pair<std::int8_t, std::int8_t> clamp_move_vector(float x, float y);

}  // namespace vornhall::protocol
