/*
 * Moves a byte cursor over RON text, taking punctuation, words and attribute lines and turning a
 * missing token into an error with a position. Token steps first call skip_blanks, so even a
 * lookahead may move the cursor past blanks, though not past the token itself. Errors keep no
 * running line count: error_at works out line and column from a byte offset when one is needed. An
 * unterminated block comment parks the cursor at the end of the text and records its start, which
 * fail_found and expect_end report in place of a plain end of text. Attribute lines must be read
 * before the top value and expect_end called after it.
 */
#include "engine/ron/reader.hpp"

#include <fmt/format.h>

#include "engine/ron/text_internal.hpp"

namespace vornhall::ron {

using namespace detail;

std::string to_string(const Error& error) {
    // A zero end_line marks an error at a single point, printed as 3:7: message; otherwise the
    // span is printed as 3:7-3:12: message.
    if (error.end_line != 0) {
        return fmt::format("{}:{}-{}:{}: {}", error.line, error.column, error.end_line,
                           error.end_column, error.message);
    }
    return fmt::format("{}:{}: {}", error.line, error.column, error.message);
}

Reader::Reader(std::string_view text, ReaderOptions options) noexcept
    : text_(text), max_depth_(options.max_depth), extensions_(options.extensions) {}

// --- Position and errors ---

Error Reader::error_at(std::size_t offset, std::string message) const {
    // Clamping lets callers pass an offset past the end; the error then lands just after the last
    // byte.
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

std::unexpected<Error> Reader::fail_found(std::string_view message) {
    skip_blanks();
    // The blanks must be skipped first, since that is the step that can discover the open comment
    // and set open_comment_.
    if (pos_ >= text_.size() && open_comment_) {
        return fail_at(*open_comment_, "unterminated block comment");
    }
    return fail_at(pos_, fmt::format("{}, found {}", message, describe_next()));
}

std::unexpected<Error> Reader::fail_expected(std::string_view what) {
    return fail_found(fmt::format("expected {}", what));
}

std::unexpected<Error> Reader::fail_between(char close) {
    const char next = peek();
    // In a list closed by a square bracket, "[1 2]" gives "Expected comma, found `2`", while "[1,
    // 2)" asks for the closing square bracket. The zero byte stands for the end of the text, where
    // the closing bracket is wanted too.
    const bool is_closing = next == '\0' || next == ')' || next == ']' || next == '}';
    return fail_found(wanted_text(is_closing ? close : ','));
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
    // The identifier scan has already failed here, so a leading r is taken as the start of a raw
    // string.
    if (c == '"' || c == 'r') {
        return "a string";
    }
    if (is_digit(c) || c == '+' || c == '-' || c == '.') {
        std::size_t end = pos_ + 1;
        // The quoted number is capped at 32 bytes to keep a long run of digits from flooding the
        // message.
        while (end < text_.size() && end - pos_ < 32 &&
               (is_ident_char(text_[end]) || text_[end] == '.' || text_[end] == '+' ||
                text_[end] == '-')) {
            ++end;
        }
        return fmt::format("`{}`", text_.substr(pos_, end - pos_));
    }
    // Control bytes and malformed UTF-8 are shown in hex, so the message stays printable.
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
        // Stepping over both opener bytes keeps the star from also serving as half of a closer.
        // The count then follows nesting: a comment holding one inner comment goes 1, 2, 1, 0.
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
            // The cursor is now at the end, so later calls find nothing to skip and this start
            // offset stays in place for the error.
            open_comment_ = start;
            pos_ = size;
        }
    }
}

// Accepts several attribute lines in a row and adds to the extensions given in the options;
// nothing is switched off. An empty enable list fails, because a name is read before any closing
// parenthesis is looked for.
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
            // The name's offset is taken before reading it, as read_identifier moves the cursor
            // past it and the error should point at its start.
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
                // A comma directly before the closing parenthesis is allowed.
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
        // Being at the end is not enough: an unterminated comment also brings the cursor here and
        // would otherwise pass as trailing blanks.
        if (open_comment_) {
            return fail_at(*open_comment_, "unterminated block comment");
        }
        return {};
    }
    return fail_found("Non-whitespace trailing characters");
}

char Reader::peek() noexcept {
    skip_blanks();
    return pos_ < text_.size() ? text_[pos_] : '\0';
}

bool Reader::consume(char c) noexcept {
    // The second test separates a real zero byte from the one peek returns at the end, so the
    // cursor cannot step beyond the text.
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
    return fail_found(wanted_text(c));
}

std::string Reader::wanted_text(char c) {
    switch (c) {
        case ':':
            return "Expected colon";
        case ',':
            return "Expected comma";
        case '(':
        case '[':
        case '{':
            return fmt::format("Expected opening `{}`", c);
        case ')':
        case ']':
        case '}':
            return fmt::format("Expected closing `{}`", c);
        default:
            return fmt::format("expected `{}`", c);
    }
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
    // Looking for the colon skips blanks and may run into an unterminated comment, so the comment
    // mark is restored along with the cursor; otherwise a mere lookahead would leave an error
    // behind.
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
    // A raw identifier does not count as the word, so r#true is not read as the flag true. The
    // whole name is compared, so "trueish" does not match either.
    if (!id || id->raw || id->name != word) {
        return false;
    }
    pos_ = id->end;
    return true;
}

// --- Nesting ---

Status Reader::enter() {
    // The level is counted only on success, so a caller whose enter failed must not call leave.
    // With a limit of 128, the 129th nested group is refused.
    if (depth_ >= max_depth_) {
        return fail(fmt::format("exceeded the nesting limit of {}", max_depth_));
    }
    ++depth_;
    return {};
}

void Reader::leave() noexcept {
    // The counter is unsigned, so a surplus leave at zero would wrap it and make every later enter
    // fail.
    if (depth_ > 0) {
        --depth_;
    }
}

// --- Skipping ---

Status Reader::skip_value() { return skip_checked_value(*this); }

}  // namespace vornhall::ron
