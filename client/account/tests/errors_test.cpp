/*
 * Pins how a failed account call is sorted into a kind of trouble and how that trouble, or a
 * refusal from the server, becomes the sentence a player reads. Transport errors and bare HTTP
 * statuses go through two separate sorting functions that must agree on which statuses mean a
 * restart. Error codes are taken to their wire names and back. The texts are compared whole, so a
 * change of wording has to be made here as well.
 */
#include "client/account/errors.hpp"

#include <gtest/gtest.h>

namespace vornhall::account {
namespace {

TEST(CallErrors, TransportFailuresSortIntoTroubleKinds) {
    struct Case {
        net::NetError error;
        Trouble expected;
    };
    // 502, 503 and 504 mean a restart, while their neighbours 500 and 505 stay plain server
    // faults. An oversized answer (2000 against 1100) also counts as the server's fault, not as a
    // lost connection.
    const Case cases[] = {
        {net::NetClosed{"bye"}, Trouble::Lost},
        {net::NetTooLarge{2000, 1100, true}, Trouble::ServerFault},
        {net::NetConnect{"refused"}, Trouble::Unreachable},
        {net::NetTls{net::TlsProblem::Clock, "expired"}, Trouble::ClockWrong},
        {net::NetTls{net::TlsProblem::Blocked, "unknown issuer"}, Trouble::Blocked},
        {net::NetTls{net::TlsProblem::Other, "alert"}, Trouble::Insecure},
        {net::NetHttp{502, "/x"}, Trouble::Restarting},
        {net::NetHttp{503, "/x"}, Trouble::Restarting},
        {net::NetHttp{504, "/x"}, Trouble::Restarting},
        {net::NetHttp{500, "/x"}, Trouble::ServerFault},
        {net::NetHttp{505, "/x"}, Trouble::ServerFault},
        {net::NetTransport{"reset"}, Trouble::Lost},
    };
    for (const Case& c : cases) {
        // The loop does not say which row failed, so the error's description is added to the
        // message.
        EXPECT_EQ(trouble_of(c.error), c.expected) << net::describe_net_error(c.error);
    }
}

TEST(CallErrors, UnreadableRefusalsSortByStatus) {
    for (const std::uint16_t status : {502, 503, 504}) {
        EXPECT_EQ(trouble_of_status(status), Trouble::Restarting) << status;
    }
    // 501 and 505 sit just outside the restart range and catch a bound that is off by one. The 3xx
    // and 4xx statuses and even 0 still give a kind, so callers need no special case.
    for (const std::uint16_t status : {300, 301, 400, 404, 500, 501, 505, 599, 0}) {
        EXPECT_EQ(trouble_of_status(status), Trouble::ServerFault) << status;
    }
}

TEST(CallErrors, CodeNamesRoundTripInOrder) {
    EXPECT_EQ(error_code_name(ErrorCode::InvalidEmail), "invalid_email");
    EXPECT_EQ(error_code_name(ErrorCode::Unauthorized), "unauthorized");
    EXPECT_EQ(error_code_name(ErrorCode::Internal), "internal");
    // The cast needs the codes to run from 0 without gaps, with error_code_count as their number.
    // Names must also be unique: if two codes shared one, the lookup could return just one of them
    // and the other would fail here.
    for (std::size_t i = 0; i < error_code_count; ++i) {
        const auto code = static_cast<ErrorCode>(i);
        EXPECT_EQ(error_code_of(error_code_name(code)), code);
    }
    // Matching is case-sensitive, and an unknown name gives an empty result instead of falling
    // back to some default code.
    EXPECT_EQ(error_code_of("Unauthorized"), std::nullopt);
    EXPECT_EQ(error_code_of("nope"), std::nullopt);
}

TEST(ConnectionErrorText, TroubleGivesTheFixedTexts) {
    EXPECT_EQ(connection_error_text(Trouble::Unreachable),
              "Can't reach the game server. Check your internet connection and try again.");
    EXPECT_EQ(connection_error_text(Trouble::Restarting),
              "The server is restarting for an update. Try again in a minute.");
    EXPECT_EQ(connection_error_text(Trouble::ClockWrong),
              "Couldn't make a secure connection to the server: your computer's date or time is "
              "wrong. Set it to update automatically, then try again.");
    EXPECT_EQ(connection_error_text(Trouble::Blocked),
              "Couldn't make a secure connection to the server: something on your computer or "
              "network blocked it. Antivirus web protection, a VPN, or a school or work network "
              "can do this.");
    EXPECT_EQ(connection_error_text(Trouble::Insecure),
              "Couldn't make a secure connection to the server. Try again in a minute.");
    EXPECT_EQ(connection_error_text(Trouble::ServerFault),
              "The server ran into a problem. Try again in a minute.");
    EXPECT_EQ(connection_error_text(Trouble::Lost), "Lost the connection to the server.");
}

TEST(ConnectionErrorText, RefusalsBecomeSentencesWithUnicodeUpperCasing) {
    struct Case {
        std::string message;
        std::string expected;
    };
    // The first letter is raised and a stop is added unless the text already ends a sentence. The
    // dot inside "1.2" does not count as an end, "a" is both first and last letter, and an empty
    // message must not turn into a lone stop. The ellipsis takes three bytes in UTF-8, so looking
    // for a one-byte mark at the end would miss it.
    const Case cases[] = {
        {"that e-mail address is taken", "That e-mail address is taken."},
        {"", ""},
        {"ßig name", "SSig name."},                  // full mapping: one letter becomes two
        {"élan is needed", "Élan is needed."},       // beyond ASCII
        {"ǆ x", "Ǆ x."},                             // upper case, not title case
        {"42 tries left", "42 tries left."},         // no upper-case form: kept
        {"database on fire.", "Database on fire."},  // no second stop after a sentence's end
        {"slow down!", "Slow down!"},
        {"who are you?", "Who are you?"},
        {"cut short\u2026", "Cut short\u2026"},
        {"version 1.2", "Version 1.2."},
        {"a", "A."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(connection_error_text(Refused{ErrorCode::BadRequest, c.message}), c.expected)
            << c.message;
    }
}

TEST(ConnectionErrorText, TheCodePlaysNoPart) {
    // Comparing the two results with each other keeps this true whatever the wording rules are.
    EXPECT_EQ(connection_error_text(Refused{ErrorCode::EmailTaken, "taken"}),
              connection_error_text(Refused{ErrorCode::Internal, "taken"}));
}

}  // namespace
}  // namespace vornhall::account
