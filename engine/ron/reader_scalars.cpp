// The scalar tokens of the RON reader: flags, strings, characters and numbers.

#include <fmt/format.h>

#include <array>

#include "engine/core/number.hpp"
#include "engine/ron/reader.hpp"
#include "engine/ron/text_internal.hpp"

namespace vornhall::ron {

using namespace detail;

namespace {

/// The error of an integer where no number stands.
constexpr std::string_view integer_wanted = "Expected integer";

/// The error of an integer `token` that `type_name` cannot hold.
std::unexpected<Error> fail_out_of_bounds(const Reader& reader, const Reader::NumberToken& token,
                                          std::string_view type_name) {
    // The literal is quoted as written, with its sign and underscores: 300 read as u8 gives
    // "Integer is out of bounds, found `300`, expected u8".
    return reader.fail_at(
        token.start,
        fmt::format("Integer is out of bounds, found `{}`, expected {}", token.text, type_name));
}

}  // namespace

// --- Scalars ---

Result<bool> Reader::read_bool() {
    // A failed consume_word leaves the word in place, so the second test and the error both look
    // at the same token.
    if (consume_word("true")) {
        return true;
    }
    if (consume_word("false")) {
        return false;
    }
    return fail_expected("`true` or `false`");
}

Result<std::string> Reader::read_string() {
    std::string out;
    if (Status s = read_string_into(out); !s) {
        return std::unexpected(s.error());
    }
    return out;
}

// Handles the raw form first, then the quoted one. On failure the cursor is not rewound and out
// may hold part of the string, so callers must not use out unless the status is good.
Status Reader::read_string_into(std::string& out) {
    out.clear();
    skip_blanks();
    const std::size_t size = text_.size();
    const std::size_t start = pos_;
    if (pos_ < size && text_[pos_] == 'r') {
        std::size_t hashes = 0;
        std::size_t i = pos_ + 1;
        while (i < size && text_[i] == '#') {
            ++hashes, ++i;
        }
        // Only the local index has moved, so for a raw identifier such as r#name the error still
        // describes the token from its r.
        if (i >= size || text_[i] != '"') {
            return fail_found("Expected string");
        }
        ++i;
        const std::size_t body = i;
        while (true) {
            const std::size_t quote = text_.find('"', i);
            if (quote == std::string_view::npos) {
                return fail_at(start, "unterminated raw string");
            }
            // A quote closes the string only if as many hashes follow it as opened it. In r#"a"b"#
            // the quote after a is followed by b, so the search goes on and the result is a"b.
            // Surplus hashes after the closing quote are left for the next token.
            std::size_t k = 0;
            while (k < hashes && quote + 1 + k < size && text_[quote + 1 + k] == '#') {
                ++k;
            }
            if (k == hashes) {
                out.assign(text_.substr(body, quote - body));
                pos_ = quote + 1 + hashes;
                break;
            }
            i = quote + 1;
        }
        // The raw body was copied byte for byte, so index k in out matches body + k in the text
        // and the error can point at the bad byte.
        for (std::size_t k = 0; k < out.size();) {
            const std::size_t length = utf8_sequence_length(out, k);
            if (length == 0) {
                return fail_at(body + k, "invalid UTF-8 in string");
            }
            k += length;
        }
        return {};
    }
    if (pos_ >= size || text_[pos_] != '"') {
        return fail_found("Expected string");
    }
    ++pos_;
    while (true) {
        // Plain text is gathered into one run and appended at once, up to the next quote or
        // backslash. Line breaks are ordinary bytes here, so a string may span lines.
        std::size_t run = pos_;
        while (run < size) {
            const char c = text_[run];
            if (c == '"' || c == '\\') {
                break;
            }
            if (static_cast<unsigned char>(c) < 0x80) {
                ++run;
                continue;
            }
            const std::size_t length = utf8_sequence_length(text_, run);
            if (length == 0) {
                return fail_at(run, "invalid UTF-8 in string");
            }
            // Moving by the whole sequence keeps the run from ending inside a character.
            run += length;
        }
        out.append(text_.substr(pos_, run - pos_));
        pos_ = run;
        if (pos_ >= size) {
            // The error points at the opening quote, since the end of the text would say little
            // about which string was left open.
            return fail_at(start, "unterminated string");
        }
        if (text_[pos_] == '"') {
            ++pos_;
            return {};
        }
        if (Status s = read_escape(out, false); !s) {
            return s;
        }
    }
}

// Expects the cursor on the backslash and, on success, leaves it just after the escape with the
// decoded character appended to out as UTF-8. Errors point at the backslash. The in_char flag
// changes only the wording when the text ends too early.
Status Reader::read_escape(std::string& out, bool in_char) {
    const std::size_t at = pos_;
    const std::size_t size = text_.size();
    if (pos_ + 1 >= size) {
        return fail_at(at, in_char ? "unterminated character" : "unterminated string");
    }
    const char kind = text_[pos_ + 1];
    // Both the backslash and the kind byte are passed here, so the cases below start at the hex
    // digits or the brace.
    pos_ += 2;
    switch (kind) {
        case '"': out += '"'; return {};
        case '\'': out += '\''; return {};
        case '\\': out += '\\'; return {};
        case '/': out += '/'; return {};
        case 'b': out += '\b'; return {};
        case 'f': out += '\f'; return {};
        case 'n': out += '\n'; return {};
        case 'r': out += '\r'; return {};
        case 't': out += '\t'; return {};
        case '0': out += '\0'; return {};
        case 'x': {
            // The length test comes first so that the two digit reads stay inside the text.
            if (pos_ + 2 > size || hex_value(text_[pos_]) < 0 || hex_value(text_[pos_ + 1]) < 0) {
                return fail_at(at, "invalid `\\x` escape: two hex digits expected");
            }
            const int value = hex_value(text_[pos_]) * 16 + hex_value(text_[pos_ + 1]);
            // Up to 7F a single byte is a complete UTF-8 character, so it can be appended
            // directly: x41 gives 4 * 16 + 1 = 65, the letter A. A higher byte alone would make
            // out malformed.
            if (value > 0x7F) {
                return fail_at(at, "invalid `\\x` escape: above 7F");
            }
            out += static_cast<char>(value);
            pos_ += 2;
            return {};
        }
        case 'u': {
            char32_t code = 0;
            if (pos_ < size && text_[pos_] == '{') {
                std::size_t i = pos_ + 1;
                std::size_t digits = 0;
                // Up to seven digits are read although six are allowed, so that the test below can
                // see the excess. Seven hex digits take 28 bits, which still fit in code.
                while (i < size && hex_value(text_[i]) >= 0 && digits < 7) {
                    code = code * 16 + static_cast<char32_t>(hex_value(text_[i]));
                    ++i, ++digits;
                }
                if (digits == 0 || digits > 6 || i >= size || text_[i] != '}') {
                    return fail_at(at, "invalid `\\u{...}` escape");
                }
                pos_ = i + 1;
            } else {
                if (pos_ + 4 > size) {
                    return fail_at(at, "invalid `\\u` escape: four hex digits expected");
                }
                for (std::size_t k = 0; k < 4; ++k) {
                    const int digit = hex_value(text_[pos_ + k]);
                    if (digit < 0) {
                        return fail_at(at, "invalid `\\u` escape: four hex digits expected");
                    }
                    code = code * 16 + static_cast<char32_t>(digit);
                }
                pos_ += 4;
            }
            // Surrogates are refused one by one and pairs are not joined, so a character above
            // FFFF needs the braced form, such as u{1F600}.
            if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
                return fail_at(at, "invalid `\\u` escape: not a Unicode scalar value");
            }
            append_utf8(out, code);
            return {};
        }
        default:
            return fail_at(at, "invalid escape sequence");
    }
}

// Collects one character as UTF-8 bytes, from an escape or directly from the text, and decodes it
// at the end, so both paths share the same closing check.
Result<char32_t> Reader::read_char() {
    skip_blanks();
    const std::size_t start = pos_;
    const std::size_t size = text_.size();
    if (pos_ >= size || text_[pos_] != '\'') {
        return fail_expected("a character");
    }
    ++pos_;
    std::string bytes;
    if (pos_ < size && text_[pos_] == '\\') {
        if (Status s = read_escape(bytes, true); !s) {
            return std::unexpected(s.error());
        }
    } else if (pos_ < size && text_[pos_] != '\'') {
        const std::size_t length = utf8_sequence_length(text_, pos_);
        if (length == 0) {
            return fail_at(pos_, "invalid UTF-8 in character");
        }
        bytes.assign(text_.substr(pos_, length));
        pos_ += length;
    }
    // Empty quotes leave bytes empty, and 'ab' leaves the cursor on b instead of the closing
    // quote; both end here. A zero escape still passes, because it yields one byte of value zero.
    if (bytes.empty() || pos_ >= size || text_[pos_] != '\'') {
        return fail_at(start, "invalid character literal: one character in single quotes expected");
    }
    ++pos_;
    return decode_utf8(bytes);
}

// Finds where the literal ends and what kind it is, without computing its value; integer_magnitude
// and the float parsers do that. The scan runs on a local index, so a failure leaves the cursor at
// the start of the token.
Result<Reader::NumberToken> Reader::read_number_token(std::string_view wanted) {
    skip_blanks();
    const std::size_t size = text_.size();
    NumberToken token;
    token.start = pos_;
    std::size_t i = pos_;
    if (i < size && (text_[i] == '+' || text_[i] == '-')) {
        token.negative = text_[i] == '-';
        ++i;
    }
    // The word must not run on into a longer identifier: "inf" matches, "info" does not.
    const auto word_at = [&](std::string_view word) {
        return text_.substr(i, word.size()) == word &&
               (i + word.size() >= size || !is_ident_char(text_[i + word.size()]));
    };
    const std::size_t body = i;
    if (word_at("inf") || word_at("NaN")) {
        token.is_float = true;
        i += 3;
    } else if (i < size && (is_digit(text_[i]) || text_[i] == '.')) {
        // The base prefix is looked for after the sign, so -0x10 becomes a negative token of base
        // 16 with the digits 10.
        if (text_[i] == '0' && i + 1 < size &&
            (text_[i + 1] == 'x' || text_[i + 1] == 'o' || text_[i + 1] == 'b')) {
            token.base = text_[i + 1] == 'x' ? 16 : text_[i + 1] == 'o' ? 8 : 2;
            i += 2;
            const std::size_t digits = i;
            // Digits that do not suit the base are taken too, so 0b12 stays one token and
            // integer_magnitude can name the wrong digit.
            while (i < size && is_ident_char(text_[i])) {
                ++i;
            }
            token.digits = text_.substr(digits, i - digits);
        } else {
            while (i < size && (is_digit(text_[i]) || text_[i] == '_')) {
                ++i;
            }
            // Digits may be missing on either side of the point, so "1." and ".5" both scan as
            // floats. Whether the text is a valid float is left to the parser.
            if (i < size && text_[i] == '.') {
                token.is_float = true;
                ++i;
                while (i < size && (is_digit(text_[i]) || text_[i] == '_')) {
                    ++i;
                }
            }
            // An exponent alone makes a float, so 1e3 is refused by the integer readers even
            // though its value is whole.
            if (i < size && (text_[i] == 'e' || text_[i] == 'E')) {
                token.is_float = true;
                ++i;
                if (i < size && (text_[i] == '+' || text_[i] == '-')) {
                    ++i;
                }
                while (i < size && (is_digit(text_[i]) || text_[i] == '_')) {
                    ++i;
                }
            }
            token.digits = text_.substr(body, i - body);
        }
    } else {
        return fail_found(wanted);
    }
    // Leftover characters directly after the number, as in 12abc or 1.2.3, spoil the whole
    // literal; without this check the rest would be read as a separate token.
    if (i < size && (is_ident_char(text_[i]) || text_[i] == '.')) {
        std::size_t end = i;
        while (end < size && end - token.start < 32 &&
               (is_ident_char(text_[end]) || text_[end] == '.')) {
            ++end;
        }
        return fail_at(token.start, fmt::format("invalid number `{}`",
                                                text_.substr(token.start, end - token.start)));
    }
    token.text = text_.substr(token.start, i - token.start);
    // Catches a prefix with nothing after it, such as 0x, and a leading underscore, as in 0x_1.
    // Floats are exempt, as inf and NaN leave digits empty.
    if (!token.is_float && (token.digits.empty() || token.digits.front() == '_')) {
        return fail_at(token.start, fmt::format("invalid number `{}`", token.text));
    }
    pos_ = i;
    return token;
}

// Works on the digits alone; the sign is left for the callers to judge. Underscores are skipped
// wherever they stand among the digits.
Result<std::uint64_t> Reader::integer_magnitude(const NumberToken& token,
                                                std::string_view type_name) const {
    std::uint64_t value = 0;
    bool overflow = false;
    constexpr std::uint64_t max = ~std::uint64_t{0};
    for (char c : token.digits) {
        if (c == '_') {
            continue;
        }
        const int digit = hex_value(c);
        // hex_value knows digits up to 15, so the comparison with the base is what refuses an 8 in
        // an octal number.
        if (digit < 0 || static_cast<unsigned>(digit) >= token.base) {
            return fail_at(token.start,
                           fmt::format("invalid digit `{}` in number `{}`", c, token.text));
        }
        // Tested before multiplying, since the product itself could wrap. With 1844674407370955161
        // so far in base 10, a next digit of 5 still fits the 64-bit maximum, while 6 lowers the
        // quotient to 1844674407370955160 and counts as overflow.
        if (value > (max - static_cast<unsigned>(digit)) / token.base) {
            // The loop goes on after an overflow, so a malformed digit further along is reported
            // in preference to the range. The flag stays set and value is then discarded.
            overflow = true;
        } else {
            value = value * token.base + static_cast<unsigned>(digit);
        }
    }
    if (overflow) {
        return fail_out_of_bounds(*this, token, type_name);
    }
    return value;
}

Result<std::uint64_t> Reader::read_unsigned(std::uint64_t max, std::string_view type_name) {
    Result<NumberToken> token = read_number_token(integer_wanted);
    if (!token) {
        return std::unexpected(token.error());
    }
    // Floats are turned away before the digits are evaluated, where the point would be reported as
    // an invalid digit instead of a wrong type.
    if (token->is_float) {
        return fail_at(token->start, fmt::format("invalid type: floating point `{}`, expected {}",
                                                 token->text, type_name));
    }
    Result<std::uint64_t> value = integer_magnitude(*token, type_name);
    if (!value) {
        return value;
    }
    // Minus zero is accepted as 0, but any other negative number is out of bounds.
    if (*value > max || (token->negative && *value != 0)) {
        return fail_out_of_bounds(*this, *token, type_name);
    }
    return value;
}

Result<std::int64_t> Reader::read_signed(std::int64_t min, std::int64_t max,
                                         std::string_view type_name) {
    Result<NumberToken> token = read_number_token(integer_wanted);
    if (!token) {
        return std::unexpected(token.error());
    }
    if (token->is_float) {
        return fail_at(token->start, fmt::format("invalid type: floating point `{}`, expected {}",
                                                 token->text, type_name));
    }
    Result<std::uint64_t> magnitude = integer_magnitude(*token, type_name);
    if (!magnitude) {
        return std::unexpected(magnitude.error());
    }
    // Negating the smallest 64-bit integer would overflow, so one is added before the negation and
    // given back after the cast. For min = -128 this gives 127 + 1 = 128, one more than the
    // positive side allows.
    const std::uint64_t limit = token->negative ? static_cast<std::uint64_t>(-(min + 1)) + 1
                                                : static_cast<std::uint64_t>(max);
    if (*magnitude > limit) {
        return fail_out_of_bounds(*this, *token, type_name);
    }
    if (token->negative) {
        // A magnitude of 2^63 does not fit in a signed integer, so one is taken off before the
        // cast and again after negating: 128 gives -127 - 1 = -128. Zero is handled apart because
        // subtracting from it would wrap.
        return *magnitude == 0 ? 0 : -static_cast<std::int64_t>(*magnitude - 1) - 1;
    }
    return static_cast<std::int64_t>(*magnitude);
}

// Accepts whole decimal numbers as well as floats, but refuses a base prefix, so 16 is fine and
// 0x10 is not.
Result<double> Reader::float_value(const NumberToken& token) const {
    if (token.base != 10) {
        return fail_at(token.start,
                       fmt::format("invalid type: integer `{}`, expected a float", token.text));
    }
    std::array<char, 96> buffer{};
    std::string spill;
    // The full text is parsed rather than digits, because digits lacks the sign and is empty for
    // inf and NaN.
    std::optional<double> value = parse_f64(strip_underscores(token.text, buffer, spill));
    if (!value) {
        return fail_at(token.start, fmt::format("invalid number `{}`", token.text));
    }
    return *value;
}

Result<double> Reader::read_f64() {
    Result<NumberToken> token = read_number_token();
    if (!token) {
        return std::unexpected(token.error());
    }
    // The cursor is already past the literal at this point, so float_value takes its error
    // position from the token.
    return float_value(*token);
}

Result<float> Reader::read_f32() {
    Result<NumberToken> token = read_number_token();
    if (!token) {
        return std::unexpected(token.error());
    }
    // The same base check as in float_value, repeated because this reader does not go through it;
    // a change to which literals count as floats has to be made in both places.
    if (token->base != 10) {
        return fail_at(token->start,
                       fmt::format("invalid type: integer `{}`, expected a float", token->text));
    }
    // NOTE: parsed straight to single precision: going through a double would round twice.
    std::array<char, 96> buffer{};
    std::string spill;
    std::optional<float> value = parse_f32(strip_underscores(token->text, buffer, spill));
    if (!value) {
        return fail_at(token->start, fmt::format("invalid number `{}`", token->text));
    }
    return *value;
}

}  // namespace vornhall::ron
