#include "net/failure.hpp"

#include <gtest/gtest.h>

namespace vornhall::net {
namespace {

TEST(Failure, KindOfEveryNetError) {
    struct Case {
        NetError error;
        FailureKind kind;
    };
    const Case cases[] = {
        {NetClosed{"x"}, FailureKind::ConnectionLost},
        {NetTooLarge{2, 1, true}, FailureKind::ServerError},
        {connect_error("x"), FailureKind::Unreachable},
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

TEST(Failure, ServerMessages) {
    struct Case {
        std::string message;
        std::string text;
    };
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
    };
    for (const Case& c : cases) {
        EXPECT_EQ(connection_error_text(c.message), c.text) << c.message;
    }
}

}  // namespace
}  // namespace vornhall::net
