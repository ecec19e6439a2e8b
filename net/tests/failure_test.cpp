/*
 * Pins down what a player is told when the network fails. Errors are first sorted into a
 * FailureKind by failure_kind_of, and a kind then has a fixed text; a message sent by the server
 * takes another way and is tidied up before it is shown.
 */
#include "net/failure.hpp"

#include <gtest/gtest.h>

namespace vornhall::net {
namespace {

// Errors made by connect_error differ only in their text, so their kind depends on the wording.
// Whoever rewords such a message where it is made has to keep this sorting in step, or the failure
// silently turns into Unreachable.
TEST(Failure, KindOfEveryNetError) {
    struct Case {
        NetError error;
        FailureKind kind;
    };
    // For HTTP statuses only 502 to 504 mean a restart. The neighbours 501 and 505 are listed to
    // hold both ends of that range, and 0 and 404 count as server errors too.
    const Case cases[] = {
        {NetClosed{"x"}, FailureKind::ConnectionLost},
        {NetTooLarge{2, 1, true}, FailureKind::ServerError},
        {connect_error("x"), FailureKind::Unreachable},
        // The server was reached and answered, too much: its fault, not the network's.
        {connect_error("malformed HTTP answer: its body is too large"), FailureKind::ServerError},
        {connect_error("malformed HTTP answer: its headers are too long"),
         FailureKind::ServerError},
        {connect_error("malformed HTTP answer: it has no status"), FailureKind::Unreachable},
        // The server took the connection and the request and never answered (or stopped):
        // reached, so its fault; a connection never made is the network's.
        {connect_error("the server stopped answering"), FailureKind::ServerError},
        {connect_error("the server didn't finish answering within 30 seconds"),
         FailureKind::ServerError},
        {connect_error("127.0.0.1:9 didn't answer"), FailureKind::Unreachable},
        {connect_error("failed to send to http://127.0.0.1:9: Broken pipe"),
         FailureKind::Unreachable},
        {tls_error(TlsProblem::Clock, "x"), FailureKind::ClockWrong},
        {tls_error(TlsProblem::Blocked, "x"), FailureKind::ConnectionBlocked},
        {tls_error(TlsProblem::Other, "x"), FailureKind::SecureConnectionFailed},
        {NetHttp{501, "/"}, FailureKind::ServerError},
        {NetHttp{502, "/"}, FailureKind::ServerRestarting},
        {NetHttp{503, "/"}, FailureKind::ServerRestarting},
        {NetHttp{504, "/"}, FailureKind::ServerRestarting},
        {NetHttp{505, "/"}, FailureKind::ServerError},
        {NetHttp{0, "/"}, FailureKind::ServerError},
        {NetHttp{404, "/"}, FailureKind::ServerError},
        {NetTransport{"x"}, FailureKind::ConnectionLost},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(failure_kind_of(c.error), c.kind) << describe_net_error(c.error);
    }
}

TEST(Failure, FixedTexts) {
    EXPECT_EQ(connection_error_text(FailureKind::ConnectionBlocked),
              "Couldn't make a secure connection to the server: something on your computer or "
              "network blocked it. Antivirus web protection, a VPN, or a school or work network "
              "can do this.");
    EXPECT_EQ(failure_text(FailureKind::Unreachable),
              "Can't reach the game server. Check your internet connection and try again.");
    EXPECT_EQ(failure_text(FailureKind::ConnectionLost), "Lost the connection to the server.");
}

// The first character is made upper case and a full stop is added unless the text already ends in
// ".", "?" or "!". An empty message stays empty.
TEST(Failure, ServerMessages) {
    struct Case {
        std::string message;
        std::string text;
    };
    // Upper-casing can lengthen the text: "ß" becomes "SS". A leading digit or blank is left
    // alone, and the letter after it isn't raised. Placeholders replace characters one for one, so
    // "\r\n" gives two. Some literals are split because a hex escape would otherwise swallow the
    // "e" or "31" that follows.
    const Case cases[] = {
        {"server is full", "Server is full."},
        {"Server is full.", "Server is full."},
        {"are you sure?", "Are you sure?"},
        {"stop!", "Stop!"},
        {"", ""},
        {"\xC3\x9F"
         "e",
         "SSe."},
        {"1 slot left", "1 slot left."},
        {" leading blank", " leading blank."},
        {"\xC3\xA9t\xC3\xA9", "\xC3\x89t\xC3\xA9."},
        // What would break the line, colour it or reorder it shows as a placeholder.
        {"full\r\nX: 1\x1b[2J", "Full\xEF\xBF\xBD\xEF\xBF\xBDX: 1\xEF\xBF\xBD[2J."},
        {"\xE2\x80\xAEnaem", "\xEF\xBF\xBDnaem."},
        {"\xC2\x9B" "31m", "\xEF\xBF\xBD" "31m."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(connection_error_text(c.message), c.text) << c.message;
    }
}

}  // namespace
}  // namespace vornhall::net
