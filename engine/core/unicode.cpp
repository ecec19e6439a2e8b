/*
 * Decodes UTF-8 into steps and builds validation, repair, trimming, cutting and display filtering
 * on that one decoder, while case mapping goes to ICU. Each step covers at least one byte, so
 * walks through code_points move forward and end even on ill-formed text. Trimming returns views
 * into the caller's text, which must outlive them; functions that change text return new strings.
 */
#include "engine/core/unicode.hpp"

#include <algorithm>
#include <cstdint>
#include <span>

#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/uchar.h>
#include <unicode/utypes.h>

namespace vornhall {
namespace {

// The cast keeps the comparisons unsigned: where char is signed, byte 0xC3 would be negative and
// pass as ASCII in a test against 0x80. The index is not checked, so callers keep it below the
// size.
std::uint8_t byte_at(std::string_view text, std::size_t i) noexcept {
    return static_cast<std::uint8_t>(text[i]);
}

enum class CaseMapping { Upper, Lower };

std::string map_case(std::string_view text, CaseMapping mapping) {
    // Declared outside the branch because text may view it until the function returns.
    std::string valid;
    if (!is_valid_utf8(text)) {
        valid = to_valid_utf8(text);
        text = valid;
    }
    std::string out;
    out.reserve(text.size());
    icu::StringByteSink<std::string> sink(&out);
    UErrorCode status = U_ZERO_ERROR;
    const icu::StringPiece source(text.data(), static_cast<std::int32_t>(text.size()));
    // NOTE: "" is ICU's root locale: no Turkish, Lithuanian or other tailoring.
    if (mapping == CaseMapping::Upper) {
        icu::CaseMap::utf8ToUpper("", 0, source, sink, nullptr, status);
    } else {
        icu::CaseMap::utf8ToLower("", 0, source, sink, nullptr, status);
    }
    // NOTE: with well-formed input ICU fails only when memory runs out or its data is
    // missing; the text is then returned unmapped rather than lost.
    if (U_FAILURE(status)) {
        // After a repair, text views the repaired copy, so even this fallback returns well-formed
        // UTF-8.
        return std::string(text);
    }
    return out;
}

}  // namespace

Utf8Step decode_utf8(std::string_view text, std::size_t offset) noexcept {
    const std::uint8_t lead = byte_at(text, offset);
    if (lead < 0x80) {
        return {lead, offset, 1, true};
    }
    // Well-formed sequences (Unicode Table 3-7): the second byte's range depends on the lead,
    // every later byte is 80..BF.
    std::size_t need = 0;
    std::uint8_t low = 0x80;
    std::uint8_t high = 0xbf;
    char32_t code_point = 0;
    if (lead >= 0xc2 && lead <= 0xdf) {
        need = 1;
        code_point = lead & 0x1f;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        need = 2;
        code_point = lead & 0x0f;
        // After E0, a second byte below A0 would be an overlong form of a value under U+0800;
        // after ED, one above 9F would give a surrogate. So ED A0 80 decodes as three invalid
        // steps of one byte each.
        low = lead == 0xe0 ? 0xa0 : 0x80;
        high = lead == 0xed ? 0x9f : 0xbf;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        need = 3;
        code_point = lead & 0x07;
        // After F0, a second byte below 90 would encode a value under U+10000; after F4, one above
        // 8F would pass U+10FFFF.
        low = lead == 0xf0 ? 0x90 : 0x80;
        high = lead == 0xf4 ? 0x8f : 0xbf;
    } else {
        // Reached by stray continuation bytes 80..BF, by C0 and C1, which could only start
        // overlong forms, and by F5..FF.
        return {replacement_character, offset, 1, false};
    }
    for (std::size_t i = 1; i <= need; ++i) {
        if (offset + i >= text.size()) {
            // Text ending inside a sequence gives one step over the bytes present: a final E2 82
            // has length 2.
            return {replacement_character, offset, i, false};
        }
        const std::uint8_t next = byte_at(text, offset + i);
        const bool in_range =
            i == 1 ? (next >= low && next <= high) : (next >= 0x80 && next <= 0xbf);
        if (!in_range) {
            // The offending byte is left out of the length, so the next step starts on it: E2 41
            // gives an invalid step of length 1, then the letter A.
            return {replacement_character, offset, i, false};
        }
        // Each later byte adds six bits: for E2 82 AC the value goes from 0x2 to 0x82 to 0x20AC.
        code_point = (code_point << 6) | (next & 0x3f);
    }
    return {code_point, offset, need + 1, true};
}

Utf8Iterator::Utf8Iterator(std::string_view text, std::size_t offset) noexcept : text_(text) {
    // Iterators compare by offset alone, so one built at text.size() needs no decoded step to
    // serve as the end.
    step_.offset = offset;
    if (offset < text_.size()) {
        step_ = decode_utf8(text_, offset);
    }
}

Utf8Iterator& Utf8Iterator::operator++() noexcept {
    const std::size_t next = step_.offset + step_.length;
    if (next < text_.size()) {
        step_ = decode_utf8(text_, next);
    } else {
        // Landing exactly on text.size() makes the iterator equal to end(); incrementing it there
        // leaves it in place.
        step_ = Utf8Step{};
        step_.offset = text_.size();
    }
    return *this;
}

Utf8Iterator Utf8Iterator::operator++(int) noexcept {
    Utf8Iterator before = *this;
    ++*this;
    return before;
}

bool is_valid_utf8(std::string_view text) noexcept { return !find_invalid_utf8(text).has_value(); }

bool is_valid_utf8(std::span<const std::uint8_t> bytes) noexcept {
    return is_valid_utf8(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::optional<std::size_t> find_invalid_utf8(std::string_view text) noexcept {
    std::size_t offset = 0;
    while (offset < text.size()) {
        // ASCII bytes are skipped without building a step, which gives the same answer as decoding
        // them.
        if (byte_at(text, offset) < 0x80) {
            ++offset;
            continue;
        }
        const Utf8Step step = decode_utf8(text, offset);
        if (!step.is_valid) {
            return offset;
        }
        offset += step.length;
    }
    return std::nullopt;
}

std::string to_valid_utf8(std::string_view text) {
    std::string out;
    // Only a first guess: a stray byte grows to the three bytes of U+FFFD.
    out.reserve(text.size());
    for (const Utf8Step& step : code_points(text)) {
        if (step.is_valid) {
            out.append(text.substr(step.offset, step.length));
        } else {
            append_utf8(out, replacement_character);
        }
    }
    return out;
}

void append_utf8(std::string& out, char32_t code_point) {
    // Replacing these values first keeps the output well-formed whatever number the caller passes.
    if ((code_point >= 0xd800 && code_point <= 0xdfff) || code_point > 0x10ffff) {
        code_point = replacement_character;
    }
    if (code_point < 0x80) {
        out.push_back(static_cast<char>(code_point));
    } else if (code_point < 0x800) {
        out.push_back(static_cast<char>(0xc0 | (code_point >> 6)));
        out.push_back(static_cast<char>(0x80 | (code_point & 0x3f)));
    } else if (code_point < 0x10000) {
        out.push_back(static_cast<char>(0xe0 | (code_point >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3f)));
        out.push_back(static_cast<char>(0x80 | (code_point & 0x3f)));
    } else {
        out.push_back(static_cast<char>(0xf0 | (code_point >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code_point >> 12) & 0x3f)));
        out.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3f)));
        out.push_back(static_cast<char>(0x80 | (code_point & 0x3f)));
    }
}

std::size_t count_scalar_values(std::string_view text) noexcept {
    std::size_t count = 0;
    for ([[maybe_unused]] const Utf8Step& step : code_points(text)) {
        ++count;
    }
    return count;
}

std::string replace_unshowable(std::string_view text, std::string_view placeholder) {
    std::string out;
    out.reserve(text.size());
    for (const Utf8Step& step : code_points(text)) {
        const char32_t c = step.code_point;
        if (!step.is_valid) {
            // Ill-formed parts ignore the placeholder, so they stay visible even when it is empty.
            out += "\uFFFD";
        } else if (is_control_character(c) || is_bidi_control(c) || c == U'\u2028' ||
                   c == U'\u2029') {
            // Tabs and line breaks are control characters too, so they are replaced as well.
            out += placeholder;
        } else {
            out.append(text.substr(step.offset, step.length));
        }
    }
    return out;
}

std::string cut_with_ellipsis(std::string_view text, std::size_t max_steps) {
    if (max_steps == 0) {
        return {};
    }
    std::size_t steps = 0;
    std::size_t kept = 0;
    for (const Utf8Step& step : code_points(text)) {
        // One step beyond the limit proves the text does not fit. With "abcd" and a limit of 3,
        // kept stops at 2 and the result is "ab…", while "abc" ends the loop and is returned
        // whole.
        if (steps == max_steps) {
            std::string cut(trim_white_space_end(text.substr(0, kept)));
            cut += "\u2026";
            return cut;
        }
        ++steps;
        if (steps < max_steps) {
            kept = step.offset + step.length;
        }
    }
    return std::string(text);
}

bool is_white_space(char32_t code_point) noexcept {
    // The range check runs before the cast, since a large char32_t could turn negative as the
    // signed UChar32.
    return code_point <= 0x10ffff && u_isUWhiteSpace(static_cast<UChar32>(code_point));
}

std::string_view trim_white_space_start(std::string_view text) noexcept {
    for (const Utf8Step& step : code_points(text)) {
        // An ill-formed step counts as content, so trimming never drops it and is_blank is false
        // for it.
        if (!step.is_valid || !is_white_space(step.code_point)) {
            return text.substr(step.offset);
        }
    }
    return text.substr(text.size());
}

std::string_view trim_white_space_end(std::string_view text) noexcept {
    // Steps decode forwards only, so the whole text is walked and end remembers where the last
    // content step stopped: "a b  " gives 3, and all-blank text gives 0.
    std::size_t end = 0;
    for (const Utf8Step& step : code_points(text)) {
        if (!step.is_valid || !is_white_space(step.code_point)) {
            end = step.offset + step.length;
        }
    }
    return text.substr(0, end);
}

std::string_view trim_white_space(std::string_view text) noexcept {
    return trim_white_space_end(trim_white_space_start(text));
}

bool is_blank(std::string_view text) noexcept { return trim_white_space_start(text).empty(); }

std::string to_upper(std::string_view text) { return map_case(text, CaseMapping::Upper); }

std::string to_lower(std::string_view text) { return map_case(text, CaseMapping::Lower); }

bool equals_ascii_case_blind(std::string_view a, std::string_view b) noexcept {
    const auto fold = [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    };
    // Sizes are compared first because std::equal reads as many bytes from b as a holds. Bytes of
    // multi-byte sequences are 0x80 or above, so fold leaves them alone.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return fold(x) == fold(y); });
}

}  // namespace vornhall
