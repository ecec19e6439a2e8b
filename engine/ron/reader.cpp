#include "engine/ron/reader.hpp"

#include <fmt/format.h>

#include <array>
#include <cstring>

#include "engine/core/number.hpp"

namespace vornhall::ron {

namespace {

[[nodiscard]] constexpr bool is_digit(char c) noexcept { return c >= '0' && c <= '9'; }

[[nodiscard]] constexpr bool is_ident_start(char c) noexcept {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

[[nodiscard]] constexpr bool is_ident_char(char c) noexcept { return is_ident_start(c) || is_digit(c); }

[[nodiscard]] constexpr bool is_raw_ident_char(char c) noexcept {
    return is_ident_char(c) || c == '.' || c == '+' || c == '-';
}

[[nodiscard]] constexpr bool is_blank(char c) noexcept {
    return c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

[[nodiscard]] constexpr int hex_value(char c) noexcept {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

/// Length of the valid UTF-8 sequence at `text[i]`, or 0 when it is not one.
[[nodiscard]] std::size_t utf8_sequence_length(std::string_view text, std::size_t i) noexcept {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) {
        return 1;
    }
    std::size_t length = 0;
    char32_t min = 0;
    char32_t code = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, min = 0x80, code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, min = 0x800, code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, min = 0x10000, code = lead & 0x07;
    } else {
        return 0;
    }
    if (i + length > text.size()) {
        return 0;
    }
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            return 0;
        }
        code = (code << 6) | (byte(i + k) & 0x3F);
    }
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return 0;
    }
    return length;
}

void append_utf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

[[nodiscard]] char32_t decode_utf8(std::string_view bytes) noexcept {
    const auto lead = static_cast<unsigned char>(bytes[0]);
    if (bytes.size() == 1) {
        return lead;
    }
    char32_t code = lead & (0x7F >> bytes.size());
    for (std::size_t k = 1; k < bytes.size(); ++k) {
        code = (code << 6) | (static_cast<unsigned char>(bytes[k]) & 0x3F);
    }
    return code;
}

struct IdentifierScan {
    std::string_view name;
    std::size_t end = 0;
    bool raw = false;
};

/// The identifier at `pos`: a plain one, or `r#` and raw identifier characters.
[[nodiscard]] std::optional<IdentifierScan> scan_identifier(std::string_view text,
                                                           std::size_t pos) noexcept {
    const std::size_t size = text.size();
    if (pos >= size) {
        return std::nullopt;
    }
    if (text[pos] == 'r' && pos + 2 < size && text[pos + 1] == '#' &&
        is_raw_ident_char(text[pos + 2])) {
        std::size_t end = pos + 2;
        while (end < size && is_raw_ident_char(text[end])) {
            ++end;
        }
        return IdentifierScan{text.substr(pos + 2, end - pos - 2), end, true};
    }
    if (!is_ident_start(text[pos])) {
        return std::nullopt;
    }
    std::size_t end = pos + 1;
    while (end < size && is_ident_char(text[end])) {
        ++end;
    }
    // NOTE: `r"..."` and `r#"..."#` are raw strings, not the identifier `r`.
    if (end == pos + 1 && text[pos] == 'r' && end < size && (text[end] == '"' || text[end] == '#')) {
        return std::nullopt;
    }
    return IdentifierScan{text.substr(pos, end - pos), end, false};
}

/// The digits of a number token without `_`, in `buffer` when short enough.
[[nodiscard]] std::string_view strip_underscores(std::string_view text, std::array<char, 96>& buffer,
                                                 std::string& spill) {
    if (text.find('_') == std::string_view::npos) {
        return text;
    }
    std::size_t n = 0;
    if (text.size() <= buffer.size()) {
        for (char c : text) {
            if (c != '_') {
                buffer[n++] = c;
            }
        }
        return std::string_view(buffer.data(), n);
    }
    spill.clear();
    for (char c : text) {
        if (c != '_') {
            spill += c;
        }
    }
    return spill;
}

}  // namespace

std::string to_string(const Error& error) {
    return fmt::format("{}:{}: {}", error.line, error.column, error.message);
}

Reader::Reader(std::string_view text, ReaderOptions options) noexcept
    : text_(text), max_depth_(options.max_depth), extensions_(options.extensions) {}

// --- Position and errors ---

Error Reader::error_at(std::size_t offset, std::string message) const {
    offset = std::min(offset, text_.size());
    std::uint32_t line = 1;
    std::uint32_t column = 1;
    for (std::size_t i = 0; i < offset; ++i) {
        const auto c = static_cast<unsigned char>(text_[i]);
        if (c == '\n') {
            ++line;
            column = 1;
        } else if ((c & 0xC0) != 0x80) {
            ++column;
        }
    }
    return Error{line, column, std::move(message)};
}

std::unexpected<Error> Reader::fail(std::string message) {
    skip_blanks();
    return std::unexpected(error_at(pos_, std::move(message)));
}

std::unexpected<Error> Reader::fail_at(std::size_t offset, std::string message) const {
    return std::unexpected(error_at(offset, std::move(message)));
}

std::unexpected<Error> Reader::fail_expected(std::string_view what) {
    skip_blanks();
    if (pos_ >= text_.size() && open_comment_) {
        return fail_at(*open_comment_, "unterminated block comment");
    }
    return fail_at(pos_, fmt::format("expected {}, found {}", what, describe_next()));
}

std::string Reader::describe_next() {
    skip_blanks();
    if (pos_ >= text_.size()) {
        return "end of text";
    }
    if (std::optional<IdentifierScan> id = scan_identifier(text_, pos_)) {
        return fmt::format("`{}`", id->name.substr(0, 64));
    }
    const char c = text_[pos_];
    if (c == '"' || c == 'r') {
        return "a string";
    }
    if (is_digit(c) || c == '+' || c == '-' || c == '.') {
        std::size_t end = pos_ + 1;
        while (end < text_.size() && end - pos_ < 32 &&
               (is_ident_char(text_[end]) || text_[end] == '.' || text_[end] == '+' ||
                text_[end] == '-')) {
            ++end;
        }
        return fmt::format("`{}`", text_.substr(pos_, end - pos_));
    }
    if (const std::size_t length = utf8_sequence_length(text_, pos_);
        length > 0 && static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) {
        return fmt::format("`{}`", text_.substr(pos_, length));
    }
    return fmt::format("byte 0x{:02X}", static_cast<unsigned char>(c));
}

// --- Blanks, text head and end, punctuation ---

void Reader::skip_blanks() noexcept {
    const std::size_t size = text_.size();
    while (pos_ < size) {
        const char c = text_[pos_];
        if (is_blank(c)) {
            ++pos_;
            continue;
        }
        if (c != '/' || pos_ + 1 >= size) {
            return;
        }
        if (text_[pos_ + 1] == '/') {
            const std::size_t end = text_.find('\n', pos_ + 2);
            pos_ = end == std::string_view::npos ? size : end + 1;
            continue;
        }
        if (text_[pos_ + 1] != '*') {
            return;
        }
        const std::size_t start = pos_;
        std::size_t open = 1;
        pos_ += 2;
        while (pos_ < size && open > 0) {
            if (text_[pos_] == '*' && pos_ + 1 < size && text_[pos_ + 1] == '/') {
                --open;
                pos_ += 2;
            } else if (text_[pos_] == '/' && pos_ + 1 < size && text_[pos_ + 1] == '*') {
                ++open;
                pos_ += 2;
            } else {
                ++pos_;
            }
        }
        if (open > 0) {
            open_comment_ = start;
            pos_ = size;
        }
    }
}

Status Reader::read_attributes() {
    while (peek() == '#') {
        ++pos_;
        if (Status s = expect('!'); !s) {
            return s;
        }
        if (Status s = expect('['); !s) {
            return s;
        }
        if (!consume_word("enable")) {
            return fail_expected("`enable`");
        }
        if (Status s = expect('('); !s) {
            return s;
        }
        while (true) {
            const std::size_t at = (skip_blanks(), pos_);
            Result<std::string_view> name = read_identifier();
            if (!name) {
                return std::unexpected(name.error());
            }
            if (*name == "implicit_some") {
                extensions_.implicit_some = true;
            } else if (*name == "unwrap_newtypes") {
                extensions_.unwrap_newtypes = true;
            } else if (*name == "unwrap_variant_newtypes") {
                extensions_.unwrap_variant_newtypes = true;
            } else {
                return fail_at(at, fmt::format("unknown RON extension `{}`", *name));
            }
            if (consume(',')) {
                if (consume(')')) {
                    break;
                }
                continue;
            }
            if (Status s = expect(')'); !s) {
                return s;
            }
            break;
        }
        if (Status s = expect(']'); !s) {
            return s;
        }
    }
    return {};
}

bool Reader::at_end() noexcept {
    skip_blanks();
    return pos_ >= text_.size();
}

Status Reader::expect_end() {
    if (at_end()) {
        if (open_comment_) {
            return fail_at(*open_comment_, "unterminated block comment");
        }
        return {};
    }
    return fail(fmt::format("trailing characters after the value: {}", describe_next()));
}

char Reader::peek() noexcept {
    skip_blanks();
    return pos_ < text_.size() ? text_[pos_] : '\0';
}

bool Reader::consume(char c) noexcept {
    if (peek() == c && pos_ < text_.size()) {
        ++pos_;
        return true;
    }
    return false;
}

Status Reader::expect(char c) {
    if (consume(c)) {
        return {};
    }
    return fail_expected(fmt::format("`{}`", c));
}

// --- Identifiers ---

bool Reader::next_is_identifier() noexcept {
    skip_blanks();
    return scan_identifier(text_, pos_).has_value();
}

std::optional<std::string_view> Reader::peek_identifier() noexcept {
    skip_blanks();
    std::optional<IdentifierScan> id = scan_identifier(text_, pos_);
    if (!id) {
        return std::nullopt;
    }
    return id->name;
}

Result<std::string_view> Reader::read_identifier() {
    skip_blanks();
    std::optional<IdentifierScan> id = scan_identifier(text_, pos_);
    if (!id) {
        return fail_expected("an identifier");
    }
    pos_ = id->end;
    return id->name;
}

bool Reader::next_is_field_name() noexcept {
    skip_blanks();
    std::optional<IdentifierScan> id = scan_identifier(text_, pos_);
    if (!id) {
        return false;
    }
    const std::size_t saved = pos_;
    const std::optional<std::size_t> saved_comment = open_comment_;
    pos_ = id->end;
    const bool colon = peek() == ':';
    pos_ = saved;
    open_comment_ = saved_comment;
    return colon;
}

bool Reader::consume_word(std::string_view word) noexcept {
    skip_blanks();
    std::optional<IdentifierScan> id = scan_identifier(text_, pos_);
    if (!id || id->raw || id->name != word) {
        return false;
    }
    pos_ = id->end;
    return true;
}

// --- Scalars ---

Result<bool> Reader::read_bool() {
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
        if (i >= size || text_[i] != '"') {
            return fail_expected("a string");
        }
        ++i;
        const std::size_t body = i;
        while (true) {
            const std::size_t quote = text_.find('"', i);
            if (quote == std::string_view::npos) {
                return fail_at(start, "unterminated raw string");
            }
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
        return fail_expected("a string");
    }
    ++pos_;
    while (true) {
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
            run += length;
        }
        out.append(text_.substr(pos_, run - pos_));
        pos_ = run;
        if (pos_ >= size) {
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

Status Reader::read_escape(std::string& out, bool in_char) {
    const std::size_t at = pos_;
    const std::size_t size = text_.size();
    if (pos_ + 1 >= size) {
        return fail_at(at, in_char ? "unterminated character" : "unterminated string");
    }
    const char kind = text_[pos_ + 1];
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
            if (pos_ + 2 > size || hex_value(text_[pos_]) < 0 || hex_value(text_[pos_ + 1]) < 0) {
                return fail_at(at, "invalid `\\x` escape: two hex digits expected");
            }
            const int value = hex_value(text_[pos_]) * 16 + hex_value(text_[pos_ + 1]);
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
    if (bytes.empty() || pos_ >= size || text_[pos_] != '\'') {
        return fail_at(start, "invalid character literal: one character in single quotes expected");
    }
    ++pos_;
    return decode_utf8(bytes);
}

Result<Reader::NumberToken> Reader::read_number_token() {
    skip_blanks();
    const std::size_t size = text_.size();
    NumberToken token;
    token.start = pos_;
    std::size_t i = pos_;
    if (i < size && (text_[i] == '+' || text_[i] == '-')) {
        token.negative = text_[i] == '-';
        ++i;
    }
    const auto word_at = [&](std::string_view word) {
        return text_.substr(i, word.size()) == word &&
               (i + word.size() >= size || !is_ident_char(text_[i + word.size()]));
    };
    const std::size_t body = i;
    if (word_at("inf") || word_at("NaN")) {
        token.is_float = true;
        i += 3;
    } else if (i < size && (is_digit(text_[i]) || text_[i] == '.')) {
        if (text_[i] == '0' && i + 1 < size &&
            (text_[i + 1] == 'x' || text_[i + 1] == 'o' || text_[i + 1] == 'b')) {
            token.base = text_[i + 1] == 'x' ? 16 : text_[i + 1] == 'o' ? 8 : 2;
            i += 2;
            const std::size_t digits = i;
            while (i < size && is_ident_char(text_[i])) {
                ++i;
            }
            token.digits = text_.substr(digits, i - digits);
        } else {
            while (i < size && (is_digit(text_[i]) || text_[i] == '_')) {
                ++i;
            }
            if (i < size && text_[i] == '.') {
                token.is_float = true;
                ++i;
                while (i < size && (is_digit(text_[i]) || text_[i] == '_')) {
                    ++i;
                }
            }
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
        return fail_expected("a number");
    }
    if (i < size && (is_ident_char(text_[i]) || text_[i] == '.')) {
        std::size_t end = i;
        while (end < size && end - token.start < 32 && (is_ident_char(text_[end]) || text_[end] == '.')) {
            ++end;
        }
        return fail_at(token.start,
                       fmt::format("invalid number `{}`", text_.substr(token.start, end - token.start)));
    }
    token.text = text_.substr(token.start, i - token.start);
    if (!token.is_float && (token.digits.empty() || token.digits.front() == '_')) {
        return fail_at(token.start, fmt::format("invalid number `{}`", token.text));
    }
    pos_ = i;
    return token;
}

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
        if (digit < 0 || static_cast<unsigned>(digit) >= token.base) {
            return fail_at(token.start, fmt::format("invalid digit `{}` in number `{}`", c, token.text));
        }
        if (value > (max - static_cast<unsigned>(digit)) / token.base) {
            overflow = true;
        } else {
            value = value * token.base + static_cast<unsigned>(digit);
        }
    }
    if (overflow) {
        return fail_at(token.start,
                       fmt::format("invalid value: integer `{}`, expected {}", token.text, type_name));
    }
    return value;
}

Result<std::uint64_t> Reader::read_unsigned(std::uint64_t max, std::string_view type_name) {
    Result<NumberToken> token = read_number_token();
    if (!token) {
        return std::unexpected(token.error());
    }
    if (token->is_float) {
        return fail_at(token->start, fmt::format("invalid type: floating point `{}`, expected {}",
                                                 token->text, type_name));
    }
    Result<std::uint64_t> value = integer_magnitude(*token, type_name);
    if (!value) {
        return value;
    }
    if (*value > max || (token->negative && *value != 0)) {
        return fail_at(token->start,
                       fmt::format("invalid value: integer `{}`, expected {}", token->text, type_name));
    }
    return value;
}

Result<std::int64_t> Reader::read_signed(std::int64_t min, std::int64_t max,
                                         std::string_view type_name) {
    Result<NumberToken> token = read_number_token();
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
    const std::uint64_t limit = token->negative ? static_cast<std::uint64_t>(-(min + 1)) + 1
                                                : static_cast<std::uint64_t>(max);
    if (*magnitude > limit) {
        return fail_at(token->start,
                       fmt::format("invalid value: integer `{}`, expected {}", token->text, type_name));
    }
    if (token->negative) {
        return *magnitude == 0 ? 0 : -static_cast<std::int64_t>(*magnitude - 1) - 1;
    }
    return static_cast<std::int64_t>(*magnitude);
}

Result<double> Reader::float_value(const NumberToken& token) const {
    if (token.base != 10) {
        return fail_at(token.start, fmt::format("invalid type: integer `{}`, expected a float", token.text));
    }
    std::array<char, 96> buffer{};
    std::string spill;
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
    return float_value(*token);
}

Result<float> Reader::read_f32() {
    Result<NumberToken> token = read_number_token();
    if (!token) {
        return std::unexpected(token.error());
    }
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

// --- Nesting ---

Status Reader::enter() {
    if (depth_ >= max_depth_) {
        return fail(fmt::format("exceeded the nesting limit of {}", max_depth_));
    }
    ++depth_;
    return {};
}

void Reader::leave() noexcept {
    if (depth_ > 0) {
        --depth_;
    }
}

// --- Skipping ---

Status Reader::skip_value() {
    const char c = peek();
    if (c == '(') {
        return skip_group(')');
    }
    if (c == '[') {
        return skip_group(']');
    }
    if (c == '{') {
        return skip_group('}');
    }
    if (c == '"' || (c == 'r' && !next_is_identifier())) {
        std::string scratch;
        return read_string_into(scratch);
    }
    if (c == '\'') {
        Result<char32_t> ch = read_char();
        return ch ? Status{} : std::unexpected(ch.error());
    }
    if (is_digit(c) || c == '+' || c == '-' || c == '.' ||
        (c == 'i' && peek_identifier() == "inf") || (c == 'N' && peek_identifier() == "NaN")) {
        Result<NumberToken> token = read_number_token();
        if (!token) {
            return std::unexpected(token.error());
        }
        if (token->is_float) {
            Result<double> value = float_value(*token);
            return value ? Status{} : std::unexpected(value.error());
        }
        Result<std::uint64_t> value = integer_magnitude(*token, "an integer");
        return value ? Status{} : std::unexpected(value.error());
    }
    Result<std::string_view> name = read_identifier();
    if (!name) {
        return fail_expected("a value");
    }
    if (peek() == '(') {
        return skip_group(')');
    }
    return {};
}

Status Reader::skip_group(char close) {
    if (Status s = enter(); !s) {
        return s;
    }
    ++pos_;
    bool first = true;
    while (true) {
        if (consume(close)) {
            break;
        }
        if (!first) {
            if (!consume(',')) {
                return fail_expected(fmt::format("`,` or `{}`", close));
            }
            if (consume(close)) {
                break;
            }
        }
        first = false;
        if (close == ')') {
            skip_blanks();
            if (std::optional<IdentifierScan> id = scan_identifier(text_, pos_)) {
                const std::size_t saved = pos_;
                pos_ = id->end;
                if (!consume(':')) {
                    pos_ = saved;
                }
            }
        } else if (close == '}') {
            if (Status s = skip_value(); !s) {
                return s;
            }
            if (Status s = expect(':'); !s) {
                return s;
            }
        }
        if (Status s = skip_value(); !s) {
            return s;
        }
    }
    leave();
    return {};
}

}  // namespace vornhall::ron
