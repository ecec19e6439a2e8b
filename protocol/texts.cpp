/*
 * Maps server tags to player sentences, brackets to keys and paths, and raw text or floats to
 * bounded values, all in free functions that share no state. Both text cleaners walk their input
 * through `decode_character`, so they agree on what counts as one character. Both quantisers end
 * in `round_clamped`, which makes the narrowing casts fit. `bracket_key` is the one place where
 * keys are spelled; names, paths and parsing all build on it.
 */
#include "protocol/texts.hpp"

#include <cmath>
#include <limits>
#include <vector>

#include <fmt/format.h>

#include "engine/core/unicode.hpp"

namespace vornhall::protocol {
namespace {

/// One decoded character and the bytes it took.
struct Decoded {
    char32_t code = 0;
    std::size_t size = 1;
};

/// The character at the start of `text`; a byte that starts no valid character reads as
/// U+FFFD and takes one byte.
[[nodiscard]] Decoded decode_character(std::string_view text) {
    // Callers pass non-empty text and then remove `size` bytes; the size of 1 for a bad byte keeps
    // their loops moving forward.
    const Utf8Step step = decode_utf8(text, 0);
    if (!step.is_valid) {
        // NOTE: one byte at a time, not the whole ill-formed subpart: each stray byte is a
        // character of its own for the length limits.
        return {replacement_character, 1};
    }
    return {step.code_point, step.length};
}

[[nodiscard]] bool is_bidi_format(char32_t code) {
    // Covers embeddings, overrides and isolates with their closing characters. The plain direction
    // marks U+200E and U+200F lie outside both ranges and are kept.
    return (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069);
}

/// Rounds half away from zero and clamps to [low, high]; a non-finite value gives 0.
[[nodiscard]] long round_clamped(float value, long low, long high) {
    // NaN would fail both comparisons below and reach the cast, which is undefined for it.
    // Infinities also give 0 here, not the nearest limit.
    if (!std::isfinite(value)) {
        return 0;
    }
    const float rounded = std::round(value);
    // Comparing as floats before the cast means that only values strictly between the limits are
    // converted, so a huge input can't overflow the `long`.
    if (rounded <= static_cast<float>(low)) {
        return low;
    }
    if (rounded >= static_cast<float>(high)) {
        return high;
    }
    return static_cast<long>(rounded);
}

}  // namespace

// --- Reason texts ---

std::string server_refusal_text(const RefusalReason& reason) {
    // The case numbers follow the order of the alternatives in `RefusalReason`. Reordering them
    // still compiles but pairs reasons with the wrong sentences, or makes `std::get` throw. Every
    // index from 10 up takes the default text.
    switch (reason.index()) {
    case 0:
        return fmt::format("the server speaks protocol {}; update the client",
                           std::get<refusal::OldProtocol>(reason).server_protocol);
    case 1:
        return "the game was updated; restart it to play the new version";
    case 2:
        return fmt::format("names must be 1 to {} printable characters", max_name_characters);
    case 3:
        return "the session has ended; sign in again";
    case 4:
        return "this server needs you to sign in";
    case 5:
        return "this account is already in a match";
    case 6:
        return "this account signed in somewhere else";
    case 7:
        return "the client broke the protocol";
    case 8:
        return std::get<refusal::ServerText>(reason).text;
    case 9:
        return "there are too many connections from your network; close another game and try "
               "again";
    default:
        return "you were logged out for being away while the server was full and others were "
               "waiting";
    }
}

// The views returned here point to string literals, so they stay valid for the whole run.
std::string_view queue_refusal_text(QueueRefusal reason) {
    switch (reason) {
    case QueueRefusal::NoSuchClass:
        return "there's no such class";
    case QueueRefusal::AlreadyQueued:
        return "you're in a queue already";
    case QueueRefusal::NotLeader:
        return "only the party's leader can queue";
    case QueueRefusal::PartyBusy:
        return "someone in your party is in a match or watching one";
    case QueueRefusal::PartyTooBig:
        return "your party is too big for that bracket";
    case QueueRefusal::NoCharacter:
        return "the server couldn't find your character; try again";
    case QueueRefusal::Restarting:
        return "the server is about to restart for an update; try again in a few minutes";
    case QueueRefusal::ShuffleInParty:
        return "Solo Shuffle is queued alone; leave your party first";
    case QueueRefusal::ShuffleNeedsAccount:
        return "Solo Shuffle is rated: sign in to queue for it";
    }
    // Reached only by a value outside the listed enumerators; the caller then gets an empty view.
    return {};
}

std::string_view leave_reason_text(LeaveReason reason) {
    switch (reason) {
    case LeaveReason::Left:
        return "you left the queue";
    case LeaveReason::Declined:
        return "you declined the match, and left the queue";
    case LeaveReason::Away:
        return "the match was found while you were away; you left the queue";
    }
    return {};
}

std::string_view watch_refusal_text(WatchRefusal reason) {
    switch (reason) {
    case WatchRefusal::Over:
        return "that match is over";
    case WatchRefusal::Full:
        return "the stands are full";
    case WatchRefusal::Unavailable:
        return "you can't watch right now";
    }
    return {};
}

// --- Brackets ---

std::string_view bracket_name(Bracket bracket) {
    // Solo Shuffle is the only bracket whose shown name differs from its key.
    return bracket == Bracket::SoloShuffle ? "Solo Shuffle" : bracket_key(bracket);
}

std::string_view bracket_key(Bracket bracket) {
    switch (bracket) {
    case Bracket::OneVsOne:
        return "1v1";
    case Bracket::TwoVsTwo:
        return "2v2";
    case Bracket::ThreeVsThree:
        return "3v3";
    case Bracket::SoloShuffle:
        return "shuffle";
    }
    return {};
}

unsigned largest_party(Bracket bracket) noexcept {
    switch (bracket) {
        case Bracket::OneVsOne:
            return 1;
        case Bracket::TwoVsTwo:
            return 2;
        case Bracket::ThreeVsThree:
            return 3;
        case Bracket::SoloShuffle:
            return 1;
    }
    // A value outside the listed brackets gets the smallest party size.
    return 1;
}

std::optional<Bracket> parse_bracket(std::string_view key) {
    // Comparing against `bracket_key` keeps parsing and printing in step, but a new bracket must
    // be added to this list as well. The match is exact: "shuffle" parses, while the shown name
    // "Solo Shuffle" doesn't.
    for (const Bracket bracket : {Bracket::OneVsOne, Bracket::TwoVsTwo, Bracket::ThreeVsThree,
                                  Bracket::SoloShuffle}) {
        if (key == bracket_key(bracket)) {
            return bracket;
        }
    }
    return std::nullopt;
}

std::string leaderboard_path(Bracket bracket, std::optional<std::string_view> class_name,
                             std::optional<std::string_view> spec_name) {
    std::string path = fmt::format("{}/{}", "/api/leaderboard", bracket_key(bracket));
    if (!class_name) {
        return path;
    }
    // Tested only once a class is known, so "&spec=" always follows "?class=".
    if (spec_name) {
        return fmt::format("{}?class={}&spec={}", path, *class_name, *spec_name);
    }
    return fmt::format("{}?class={}", path, *class_name);
}

// --- Standings ---

std::string round_record_text(const RoundRecord& record) {
    // Won 4, lost 2, other 0 reads "4–2"; with other 1 it reads "4–2–1".
    if (record.other != 0) {
        return fmt::format("{}\u2013{}\u2013{}", record.won, record.lost, record.other);
    }
    return fmt::format("{}\u2013{}", record.won, record.lost);
}

// Seats and marks are separate lists and both add to the total: two ready seats and one true mark
// give 3.
std::size_t count_ready(const server::ReadyAnswers& answers) {
    std::size_t ready = 0;
    for (const ReadySeat& seat : answers.seats) {
        ready += seat.ready ? 1 : 0;
    }
    for (const bool mark : answers.marks) {
        ready += mark ? 1 : 0;
    }
    return ready;
}

// --- Text cleaning ---

std::optional<std::string> clean_chat_text(std::string_view text) {
    std::vector<char32_t> characters;
    // A character takes at least one byte, so the byte count is enough room for all of them.
    characters.reserve(text.size());
    while (!text.empty()) {
        const Decoded decoded = decode_character(text);
        text.remove_prefix(decoded.size);
        // Dropped before it is stored, so it doesn't use up any of the length limit.
        if (is_bidi_format(decoded.code)) {
            continue;
        }
        // The line and paragraph separators are not control characters in Unicode, so they are
        // named here. A space in their place keeps the words on either side apart.
        const bool to_space =
            is_control_character(decoded.code) || decoded.code == 0x2028 || decoded.code == 0x2029;
        characters.push_back(to_space ? U' ' : decoded.code);
    }
    std::size_t first = 0;
    std::size_t last = characters.size();
    // Trimming runs after the replacement above, so breaks at the ends, now spaces, go too. A line
    // of nothing but white space ends with `first == last`.
    while (first < last && is_white_space(characters[first])) {
        ++first;
    }
    while (last > first && is_white_space(characters[last - 1])) {
        --last;
    }
    const std::size_t count = last - first;
    // Counts characters, not bytes, after trimming. A line that is too long is refused whole
    // rather than cut.
    if (count == 0 || count > max_chat_characters) {
        return std::nullopt;
    }
    std::string cleaned;
    for (std::size_t i = first; i < last; ++i) {
        // Encoding again from code points turns each bad byte into a three-byte U+FFFD, so the
        // result can hold more bytes than the input.
        append_utf8(cleaned, characters[i]);
    }
    return cleaned;
}

std::string clip_text(std::string_view text, std::size_t max, bool keep_breaks) {
    std::string clipped;
    std::size_t copied = 0;
    // `copied` counts kept characters, so the result may hold more than `max` bytes. A `max` of 0
    // gives an empty string.
    while (!text.empty() && copied < max) {
        const Decoded decoded = decode_character(text);
        const std::string_view bytes = text.substr(0, decoded.size);
        text.remove_prefix(decoded.size);
        const bool is_break = decoded.code == U'\t' || decoded.code == U'\n';
        // Skips without counting. Carriage returns go even with `keep_breaks`, so a CR LF pair
        // becomes a single line feed.
        if (is_control_character(decoded.code) && !(keep_breaks && is_break)) {
            continue;
        }
        // U+FFFD can come from a bad byte or from a real U+FFFD in the text. Only the bad byte
        // needs encoding anew; everything else is copied byte for byte.
        if (decoded.code == 0xFFFD && bytes != "\xEF\xBF\xBD") {
            append_utf8(clipped, 0xFFFD);
        } else {
            clipped += bytes;
        }
        ++copied;
    }
    return clipped;
}

// The short fields lose their line breaks, while message and detail keep them. A missing detail
// stays missing, and `at` passes through unchanged.
CrashReport clamp_crash_report(CrashReport report) {
    report.version = clip_text(report.version, 40, false);
    report.platform = clip_text(report.platform, 40, false);
    report.kind = clip_text(report.kind, 40, false);
    report.message = clip_text(report.message, 1000, true);
    if (report.detail) {
        report.detail = clip_text(*report.detail, 12000, true);
    }
    return report;
}

// --- Quantising ---

std::pair<std::int16_t, std::int16_t> quantize_hundredths(float x, float y) {
    constexpr long low = std::numeric_limits<std::int16_t>::min();
    constexpr long high = std::numeric_limits<std::int16_t>::max();
    // Each axis is handled alone: 1.5 becomes 150, and 400 would be 40000 but stops at 32767.
    return {static_cast<std::int16_t>(round_clamped(x * 100.0F, low, high)),
            static_cast<std::int16_t>(round_clamped(y * 100.0F, low, high))};
}

std::pair<std::int8_t, std::int8_t> clamp_move_vector(float x, float y) {
    // One bad component zeroes both, as the other alone would point in a false direction.
    if (!std::isfinite(x) || !std::isfinite(y)) {
        return {0, 0};
    }
    // NOTE: the squared length is taken in double so that huge components cannot overflow it
    // into infinity and collapse the direction to (0, 0).
    const double squared = static_cast<double>(x) * x + static_cast<double>(y) * y;
    // Shorter vectors keep their length, so a half-pushed stick still means slower movement. (3,
    // 4) has length 5, becomes (0.6, 0.8) and is sent as (76, 102).
    if (squared > 1.0) {
        const auto length = static_cast<float>(std::sqrt(squared));
        x /= length;
        y /= length;
    }
    // The lower limit is -127, not -128, so opposite directions have equal reach.
    return {static_cast<std::int8_t>(round_clamped(x * 127.0F, -127, 127)),
            static_cast<std::int8_t>(round_clamped(y * 127.0F, -127, 127))};
}

}  // namespace vornhall::protocol
