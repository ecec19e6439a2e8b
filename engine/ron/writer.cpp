/*
 * Builds RON text by appending to one string, while a stack of open containers decides which
 * separator comes next. The `write_` and `begin_` methods call `before_value` first, which writes
 * the comma, colon or line break the enclosing container needs and counts the member. Records
 * differ: `field` does that work for them. `open` and `close` maintain the stack and the
 * indentation level, so calls must nest properly. Names and characters that would not read back
 * plainly are escaped by the helpers at the top.
 */
#include "engine/ron/writer.hpp"

#include <fmt/format.h>
#include <unicode/uchar.h>

#include <cassert>
#include <cmath>

#include "engine/core/number.hpp"
#include "engine/core/unicode.hpp"
#include "engine/ron/text_internal.hpp"

namespace vornhall::ron {

using detail::append_utf8;

namespace {

// Accepts ASCII names only: `a1` and `_x` pass, while `1a` and names with accented letters do not.
// The empty check must come first, since `front` needs at least one character.
[[nodiscard]] bool is_plain_identifier(std::string_view name) noexcept {
    if (name.empty()) {
        return false;
    }
    const auto start = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    };
    if (!start(name.front())) {
        return false;
    }
    for (char c : name) {
        if (!start(c) && !(c >= '0' && c <= '9')) {
            return false;
        }
    }
    // NOTE: a lone `r` followed by nothing is fine, but `r` must not swallow a following '#'.
    return true;
}

// These are the words that `walk_value` reads as a flag, an option or a number instead of a name.
[[nodiscard]] bool is_keyword(std::string_view name) noexcept {
    return name == "true" || name == "false" || name == "None" || name == "Some" || name == "inf" ||
           name == "NaN";
}

/// True when a name in value position must be written as a raw identifier: it is not a
/// plain identifier, or it would read back as a keyword.
[[nodiscard]] bool needs_raw(std::string_view name) noexcept {
    return !is_plain_identifier(name) || is_keyword(name);
}

/// True for the characters written as `\u{..}`: controls, format characters, surrogates,
/// private use, unassigned code points, separators other than the space, and combining
/// (grapheme-extending) marks.
[[nodiscard]] bool needs_unicode_escape(char32_t code) noexcept {
    // Printable ASCII is answered here without a Unicode table lookup. It also lets the ordinary
    // space through before the space separators are escaped below.
    if (code >= 0x20 && code < 0x7F) {
        return false;
    }
    if (code < 0x20 || code == 0x7F) {
        return true;
    }
    const auto c = static_cast<UChar32>(code);
    switch (u_charType(c)) {
        case U_CONTROL_CHAR:
        case U_FORMAT_CHAR:
        case U_SURROGATE:
        case U_PRIVATE_USE_CHAR:
        case U_UNASSIGNED:
        case U_LINE_SEPARATOR:
        case U_PARAGRAPH_SEPARATOR:
        case U_SPACE_SEPARATOR:
            return true;
        default:
            return u_hasBinaryProperty(c, UCHAR_GRAPHEME_EXTEND) != 0;
    }
}

void append_escaped(std::string& out, char32_t code, std::string_view bytes) {
    switch (code) {
        case '\t': out += "\\t"; return;
        case '\n': out += "\\n"; return;
        case '\r': out += "\\r"; return;
        case '\0': out += "\\0"; return;
        case '\\': out += "\\\\"; return;
        case '"': out += "\\\""; return;
        case '\'': out += "\\'"; return;
        default: break;
    }
    if (needs_unicode_escape(code)) {
        fmt::format_to(std::back_inserter(out), "\\u{{{:x}}}", static_cast<std::uint32_t>(code));
    } else {
        out += bytes;
    }
}

/// The code point at `text[i]` and its byte length; an invalid sequence is U+FFFD of length 1.
[[nodiscard]] std::pair<char32_t, std::size_t> next_code_point(std::string_view text,
                                                               std::size_t i) {
    const Utf8Step step = decode_utf8(text, i);
    if (!step.is_valid) {
        // A length of 1 steps over just the offending byte, so decoding resumes at the very next
        // one.
        return {replacement_character, 1};
    }
    return {step.code_point, step.length};
}

}  // namespace

Writer::Writer(WriterOptions options) : options_(std::move(options)) {}

// --- Scalars ---

void Writer::write_bool(bool value) {
    before_value();
    out_ += value ? "true" : "false";
}

void Writer::write_unsigned(std::uint64_t value) {
    before_value();
    fmt::format_to(std::back_inserter(out_), "{}", value);
}

void Writer::write_signed(std::int64_t value) {
    before_value();
    fmt::format_to(std::back_inserter(out_), "{}", value);
}

void Writer::write_f32(float value) {
    before_value();
    // NaN is handled here to keep its sign bit in the text. The value is not widened to double,
    // because 0.1f would then need the digits 0.10000000149011612 to round-trip.
    if (std::isnan(value)) {
        out_ += std::signbit(value) ? "-NaN" : "NaN";
        return;
    }
    out_ += format_f32(value, FloatStyle::WithPoint);
}

void Writer::write_f64(double value) {
    before_value();
    if (std::isnan(value)) {
        out_ += std::signbit(value) ? "-NaN" : "NaN";
        return;
    }
    out_ += format_f64(value, FloatStyle::WithPoint);
}

void Writer::write_string(std::string_view text) {
    before_value();
    out_ += '"';
    // Start of the run not yet copied. For `a"b` the loop passes `a`, stops at the quote, copies
    // `a`, adds `\"` and sets this to 2; the `b` is copied after the loop.
    std::size_t plain = 0;
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        // NOTE: runs of printable ASCII are copied whole; only the rest is decoded.
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\' && c != '\'') {
            ++i;
            continue;
        }
        out_.append(text.substr(plain, i - plain));
        auto [code, length] = next_code_point(text, i);
        std::string replacement;
        // A genuine U+FFFD takes three bytes in UTF-8, so length 1 marks an invalid byte. Its
        // replacement must be encoded afresh, since the source byte itself must not reach the
        // output.
        if (length == 1 && code == 0xFFFD) {
            append_utf8(replacement, code);
        }
        append_escaped(out_, code, replacement.empty() ? text.substr(i, length) : replacement);
        i += length;
        plain = i;
    }
    out_.append(text.substr(plain));
    out_ += '"';
}

void Writer::write_char(char32_t value) {
    before_value();
    // Surrogates and codes above the Unicode range have no valid UTF-8 form, so they are replaced
    // before encoding.
    if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        value = 0xFFFD;
    }
    std::string bytes;
    append_utf8(bytes, value);
    out_ += '\'';
    append_escaped(out_, value, bytes);
    out_ += '\'';
}

void Writer::write_identifier(std::string_view name) {
    before_value();
    if (needs_raw(name)) {
        out_ += "r#";
    }
    out_ += name;
}

void Writer::write_unit() {
    before_value();
    out_ += "()";
}

void Writer::write_none() {
    before_value();
    out_ += "None";
}

// --- Containers ---

void Writer::begin_some() {
    before_value();
    out_ += "Some(";
    // Pushed directly instead of through `open`, so `Some(` adds no indentation level; a list
    // inside it is indented as if it stood alone.
    open_.push_back({Frame::Some});
}

void Writer::end_some() {
    assert(!open_.empty() && open_.back().frame == Frame::Some && "end_some without begin_some");
    open_.pop_back();
    out_ += ')';
}

void Writer::begin_record(std::string_view variant) {
    before_value();
    // An empty name means no name at all. Without this test `needs_raw` would hold for it and a
    // stray `r#` would be written.
    if (!variant.empty()) {
        out_ += needs_raw(variant) ? "r#" : "";
        out_ += variant;
    }
    open(Frame::Record, '(');
}

void Writer::field(std::string_view name) {
    assert(!open_.empty() && open_.back().frame == Frame::Record && "field outside a record");
    Open& top = open_.back();
    // Separators between fields are written here, since `before_value` adds nothing inside a
    // record. In compact layout two fields give `a:` and then `,b:`.
    if (top.count > 0) {
        out_ += ',';
    }
    if (options_.pretty) {
        line_break(level_);
    }
    // Keywords need no prefix as field names, unlike names in value position, so only the spelling
    // is checked.
    if (!is_plain_identifier(name)) {
        out_ += "r#";
    }
    out_ += name;
    out_ += options_.pretty ? ": " : ":";
    ++top.count;
}

void Writer::end_record() { close(')'); }

void Writer::begin_list() {
    before_value();
    open(Frame::List, '[');
}

void Writer::end_list() { close(']'); }

void Writer::begin_tuple(std::string_view variant) {
    before_value();
    if (!variant.empty()) {
        out_ += needs_raw(variant) ? "r#" : "";
        out_ += variant;
    }
    open(Frame::Tuple, '(');
}

void Writer::end_tuple() { close(')'); }

void Writer::begin_map() {
    before_value();
    open(Frame::Map, '{');
}

void Writer::end_map() { close('}'); }

// --- Output ---

std::string Writer::take() noexcept {
    std::string text = std::move(out_);
    // A moved-from string has an unspecified value, so it is cleared explicitly. Resetting the
    // stack and level lets the writer start a new text with the same options.
    out_.clear();
    open_.clear();
    level_ = 0;
    return text;
}

// --- Layout ---

void Writer::before_value() {
    if (open_.empty()) {
        return;
    }
    Open& top = open_.back();
    switch (top.frame) {
        case Frame::Record:
        // Neither frame is counted here: `field` has already counted the record member, and `Some`
        // has one value and no separators.
        case Frame::Some:
            return;
        case Frame::List:
            if (top.count > 0) {
                out_ += ',';
            }
            if (options_.pretty) {
                line_break(level_);
            }
            break;
        case Frame::Tuple:
            if (top.count > 0) {
                out_ += options_.pretty ? ", " : ",";
            }
            break;
        case Frame::Map:
            // The count covers keys and values together, so an odd count means a key is waiting
            // for its value. Writing `{1:2,3:4}` meets counts 0, 1, 2 and 3, which add nothing, a
            // colon, a comma and a colon.
            if (top.count % 2 == 1) {
                out_ += options_.pretty ? ": " : ":";
                break;
            }
            if (top.count > 0) {
                out_ += ',';
            }
            if (options_.pretty) {
                line_break(level_);
            }
            break;
    }
    // Counted before a nested container pushes its own frame, so the count belongs to the parent.
    ++top.count;
}

void Writer::open(Frame frame, char bracket) {
    out_ += bracket;
    open_.push_back({frame});
    // Tuples stay on one line and add no level, so a list inside a tuple is indented one step from
    // the tuple's surroundings. `close` has to make the same exception.
    if (frame != Frame::Tuple) {
        ++level_;
    }
}

void Writer::close(char bracket) {
    assert(!open_.empty() && open_.back().frame != Frame::Some &&
           "closing a container never opened");
    // Copied, not referenced, because the entry is removed on the next line while its frame and
    // count are still needed.
    const Open top = open_.back();
    open_.pop_back();
    if (top.frame != Frame::Tuple) {
        // The level drops before the line break, which puts the closer at the opener's
        // indentation. With no members the break is left out, giving `[]`.
        --level_;
        if (options_.pretty && top.count > 0) {
            out_ += ',';
            line_break(level_);
        }
    }
    out_ += bracket;
}

void Writer::line_break(std::size_t level) {
    // With the default options, level 2 gives a line feed and eight spaces.
    out_ += options_.newline;
    for (std::size_t i = 0; i < level; ++i) {
        out_ += options_.indent;
    }
}

}  // namespace vornhall::ron
