// The sign-in screen against a hostile account server: what the player sees, what is kept on
// disk and what is sent, with real calls to a scripted server on 127.0.0.1.

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "client/play/sign_in/tests/fixture.hpp"

namespace vornhall::sign_in {
namespace {

using account::testing::AccountServer;
using account::testing::http_answer;
using testing::ScreenApp;

/// Steps the screen until no call is in flight (at most 20 s of real time).
void step_until_idle(ScreenApp& screen) {
    // Bounds the wait so that a call that never finishes can't hang the test run. Reaching the
    // deadline is not a failure in itself: the loop just ends, and the caller's own expectations
    // then fail on the state they find.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // An action set by the caller is only a request until a step has run. Without this first step
    // the status could still be `Idle` from before, and the loop would end before the call began.
    screen.step();
    while (!std::holds_alternative<Idle>(screen.screen().status) &&
           std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        screen.step();
    }
}

TEST(HostileAnswers, AGuestTokenThatWouldForgeAHeaderIsNeitherKeptNorSent) {
    // The raw string leaves `\r\n` as JSON escapes, so the body is well-formed JSON and the line
    // break exists only in the parsed token. Put into a request header as it stands, that token
    // would end its line and start an `X-Forged` header.
    AccountServer server(http_answer(
        200, R"({"token":"t0k\r\nX-Forged: yes","expires_at":4102444800,)"
             R"("account":{"display_name":"Guest 1"}})"));
    ScreenApp screen(server.url());
    step_until_idle(screen);
    screen.change_screen().action = FormAction::PlayAsGuest;
    step_until_idle(screen);
    EXPECT_EQ(screen.screen().error, "The server ran into a problem. Try again in a minute.");
    EXPECT_EQ(screen.state(), base::AppState::SignIn);
    EXPECT_EQ(screen.config.file("session"), "");
    EXPECT_EQ(screen.config.file("guest"), "");
    EXPECT_FALSE(screen.world().has_resource<account::Session>());
    // Asserted rather than expected, because the next line indexes the first request. A count of
    // one also shows that no later request carried the refused token.
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_TRUE(server.requests()[0].starts_with("POST /api/guest HTTP/1.1\r\n"));
}

TEST(HostileAnswers, RefusalTextsAreCutToTheErrorLineAndEndInOneStop) {
    const std::string megabyte(1'000'000, 'w');
    struct Case {
        std::string message;
        std::string shown;
    };
    // The first two cases differ only in the final stop and must show the same line, so a stop is
    // added only where it is absent. The long one fills the line exactly: "W", then
    // `max_error_characters - 2` letters, then the ellipsis as the last character.
    const Case cases[] = {
        {"database on fire.", "Database on fire."},
        {"database on fire", "Database on fire."},
        {megabyte, "W" + std::string(max_error_characters - 2, 'w') + "\u2026"},
    };
    for (const Case& c : cases) {
        // A new server and screen for each case, so an error left by the previous case can't
        // satisfy this one.
        AccountServer server(
            http_answer(403, R"({"error":"banned","message":")" + c.message + R"("})"));
        ScreenApp screen(server.url());
        step_until_idle(screen);
        screen.fill(Field::Email, "ann@example.test");
        screen.fill(Field::Password, "hunter22");
        screen.change_screen().action = FormAction::Submit;
        step_until_idle(screen);
        // The label is cut to 40 bytes, or a failure of the long case would print a megabyte.
        EXPECT_EQ(screen.screen().error, c.shown) << c.message.substr(0, 40);
    }
}

TEST(HostileAnswers, PlayAsGuestKeepsADamagedGuestFileAside) {
    AccountServer server(http_answer(
        200, R"({"token":"n3w","expires_at":4102444800,"account":{"display_name":"Guest 2"}})"));
    ScreenApp screen(server.url());
    // Cut off in the middle of the number, so it can't be read as a whole record, yet the token in
    // it is still legible. That is why the bytes must survive under another name instead of being
    // overwritten by the new guest.
    const std::string damaged = "(token: \"the-only-key\", expires_at: 41024";
    std::filesystem::create_directories(screen.config.folder());
    ::vornhall::test::write_file(screen.config.folder() / "guest.ron", damaged);
    step_until_idle(screen);
    screen.change_screen().action = FormAction::PlayAsGuest;
    step_until_idle(screen);
    screen.step(2);
    EXPECT_EQ(screen.state(), base::AppState::Lobby);
    EXPECT_EQ(::vornhall::test::read_file(screen.config.folder() / "guest.ron.unreadable"),
              damaged);
    // NOTE: the new guest is kept on the session files' own thread.
    account::wait_for_session_files();
    // Looks for the new token alone, so the test does not depend on how the rest of the file is
    // laid out.
    EXPECT_NE(screen.config.file("guest").find("n3w"), std::string::npos);
}

}  // namespace
}  // namespace vornhall::sign_in
