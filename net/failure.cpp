#include "net/failure.hpp"

#include <array>
#include <variant>

#include <unicode/locid.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include "engine/core/overloaded.hpp"
#include "engine/core/unicode.hpp"

namespace vornhall::net {

namespace {

constexpr std::array<std::string_view, 7> failure_texts{
    "Can't reach the game server. Check your internet connection and try again.",
    "The server is restarting for an update. Try again in a minute.",
    "Couldn't make a secure connection to the server: your computer's date or time is wrong. "
    "Set it to update automatically, then try again.",
    "Couldn't make a secure connection to the server: something on your computer or network "
    "blocked it. Antivirus web protection, a VPN, or a school or work network can do this.",
    "Couldn't make a secure connection to the server. Try again in a minute.",
    "The server ran into a problem. Try again in a minute.",
    "Lost the connection to the server.",
};

bool ends_in_sentence_punctuation(std::string_view text) {
    if (text.ends_with('.') || text.ends_with('!') || text.ends_with('?')) {
        return true;
    }
    return text.ends_with("\xE2\x80\xA6");  // U+2026 HORIZONTAL ELLIPSIS
}

std::string upper_first(std::string_view text) {
    int32_t end = 0;
    UChar32 first = 0;
    U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), end, static_cast<int32_t>(text.size()),
            first);
    if (first < 0) {
        // NOTE: not UTF-8 at its start; leave the bytes as they came.
        return std::string(text);
    }
    icu::UnicodeString head(first);
    head.toUpper(icu::Locale::getRoot());
    std::string out;
    head.toUTF8String(out);
    out.append(text.substr(static_cast<std::size_t>(end)));
    return out;
}

}  // namespace

bool is_oversized_answer(const NetConnect& error) noexcept {
    // NOTE: the HTTP client's own texts for an answer it won't take whole.
    constexpr std::string_view body = "malformed HTTP answer: its body is too large";
    constexpr std::string_view head = "malformed HTTP answer: its headers are too long";
    const std::string_view text = error.text;
    return text == body || text == head;
}

bool is_unanswered_request(const NetConnect& error) noexcept {
    // NOTE: the HTTP client's own texts for a read that waited too long and for the whole
    // exchange's deadline; both come only once the connection is made and the request sent.
    constexpr std::string_view stopped = "the server stopped answering";
    constexpr std::string_view unfinished = "the server didn't finish answering within ";
    const std::string_view text = error.text;
    return text == stopped || text.starts_with(unfinished);
}

FailureKind failure_kind_of(const NetError& error) noexcept {
    const Overloaded kind_of{
        [](const NetClosed&) { return FailureKind::ConnectionLost; },
        [](const NetTooLarge&) { return FailureKind::ServerError; },
        [](const NetConnect& connect) {
            // NOTE: a server that took the connection and the request but didn't answer was
            // reached: telling the player to check their internet would send them the wrong way.
            return is_oversized_answer(connect) || is_unanswered_request(connect)
                       ? FailureKind::ServerError
                       : FailureKind::Unreachable;
        },
        [](const NetTls& tls) {
            switch (tls.problem) {
                case TlsProblem::Clock:
                    return FailureKind::ClockWrong;
                case TlsProblem::Blocked:
                    return FailureKind::ConnectionBlocked;
                case TlsProblem::Other:
                    break;
            }
            return FailureKind::SecureConnectionFailed;
        },
        [](const NetHttp& http) {
            // NOTE: a gateway answers 502 to 504 while the server behind it restarts.
            return http.status >= 502 && http.status <= 504 ? FailureKind::ServerRestarting
                                                            : FailureKind::ServerError;
        },
        [](const NetTransport&) { return FailureKind::ConnectionLost; },
    };
    return std::visit(kind_of, error);
}

std::string_view failure_text(FailureKind kind) noexcept {
    return failure_texts[static_cast<std::size_t>(kind)];
}

std::string connection_error_text(const Failure& failure) {
    if (const FailureKind* kind = std::get_if<FailureKind>(&failure)) {
        return std::string(failure_text(*kind));
    }
    const std::string& message = std::get<std::string>(failure);
    if (message.empty()) {
        return {};
    }
    // NOTE: the server's words are shown as they came, but for characters that would break
    // the line, hide or reorder the text: each becomes a visible placeholder.
    std::string text = upper_first(replace_unshowable(message));
    // NOTE: a server sentence that already ends in punctuation must not end in "..".
    if (!ends_in_sentence_punctuation(text)) {
        text.push_back('.');
    }
    return text;
}

}  // namespace vornhall::net
