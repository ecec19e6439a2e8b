// How the screen takes the answers of account calls, with calls whose outcome is known at
// once: which field a refusal blames, calls that end without an outcome, and restoring.

#include <gtest/gtest.h>

#include "client/play/sign_in/tests/fixture.hpp"

namespace vornhall::sign_in {
namespace {
namespace account_results_test {

using namespace ecs;
using testing::ScreenApp;

using SignedInResult = account::CallResult<account::SignedIn>;
using AccountResult = account::CallResult<account::AccountInfo>;

/// A call that ended without an outcome (its thread could not set up its runtime).
template <class T>
account::PendingCall<T> gone_call() {
    // The slot is marked complete while no result is put into it, so the screen sees a call that
    // has finished but has nothing to hand over. A slot that is never completed would look like a
    // call still under way.
    auto slot = std::make_shared<account::detail::Slot<T>>();
    slot->is_complete.store(true);
    return account::PendingCall<T>(std::move(slot));
}

// The message is passed through as the server would word it, in lower case and without a full
// stop, so a test can check what the screen makes of it.
account::CallError refused(account::ErrorCode code, std::string message) {
    return account::CallError{account::Refused{code, std::move(message)}};
}

// Each row pairs a refusal code with the field the screen must mark. Codes that concern no single
// field expect no mark at all, while the message is shown either way.
TEST(SignInResults, ARefusalBlamesItsFieldAndAnythingElseNone) {
    using account::ErrorCode;
    // Wrong credentials blame the password, although the refusal alone does not tell which of the
    // two entries was wrong.
    const std::pair<ErrorCode, std::optional<Field>> cases[] = {
        {ErrorCode::InvalidEmail, Field::Email},
        {ErrorCode::InvalidDisplayName, Field::DisplayName},
        {ErrorCode::InvalidPassword, Field::Password},
        {ErrorCode::EmailTaken, Field::Email},
        {ErrorCode::DisplayNameTaken, Field::DisplayName},
        {ErrorCode::WrongCredentials, Field::Password},
        {ErrorCode::Unauthorized, std::nullopt},
        {ErrorCode::RateLimited, std::nullopt},
        {ErrorCode::Internal, std::nullopt},
    };
    for (const auto& [code, field] : cases) {
        SCOPED_TRACE(std::string(account::error_code_name(code)));
        ScreenApp screen;
        screen.step();
        // The answer is there before the first poll, so a single frame is enough to take it.
        // Overwriting the status also replaces whatever the first frame had set.
        screen.screen().status = Calling{account::resolved_call<SignedInResult>(
            std::unexpected(refused(code, "try something else")))};
        screen.step();
        EXPECT_TRUE(std::holds_alternative<Idle>(screen.screen().status));
        // The refusal's own words are shown as a sentence: "try something else" gains a capital
        // and a full stop.
        EXPECT_EQ(screen.screen().error, "Try something else.");
        EXPECT_EQ(screen.screen().error_field, field);
        // The text entity is checked after the same single frame, so the error has to be shown in
        // the frame that takes the answer.
        EXPECT_EQ(screen.text_of<ErrorLine>(), "Try something else.");
        EXPECT_EQ(screen.state(), base::AppState::SignIn);
    }
}

TEST(SignInResults, ATroubledCallShowsItsKindsText) {
    ScreenApp screen;
    screen.step_past_loading();
    // A mark is set beforehand, so finding none below proves that the answer removed it.
    screen.screen().error_field = Field::Email;
    screen.screen().status = Calling{account::resolved_call<SignedInResult>(
        std::unexpected(account::CallError{account::Trouble::Restarting}))};
    screen.step();
    EXPECT_EQ(screen.screen().error,
              "The server is restarting for an update. Try again in a minute.");
    EXPECT_EQ(screen.screen().error_field, std::nullopt);
    // No field is to blame, so the keyboard focus is not asked to move.
    EXPECT_FALSE(screen.screen().refocus);
}

// The same missing outcome is treated in two ways: a call the player started from the form gives
// an error, a restore ends without a word.
TEST(SignInResults, AGoneCallIsReportedOnlyWhenTheFormStartedIt) {
    ScreenApp screen;
    screen.step_past_loading();
    {
        // The capture lives only for this block, so the count covers the form's call and not the
        // restores further down.
        LogCapture log;
        screen.screen().status = Calling{gone_call<SignedInResult>()};
        screen.step();
        EXPECT_EQ(log.count("an account call was dropped"), 1);
    }
    EXPECT_TRUE(std::holds_alternative<Idle>(screen.screen().status));
    EXPECT_EQ(screen.screen().error,
              "Can't reach the game server. Check your internet connection and try again.");

    // The error of the first part is emptied, so the empty text expected below shows that the
    // restore wrote none.
    screen.screen().error.clear();
    screen.screen().status = Restoring{gone_call<AccountResult>(), {}};
    screen.step();
    EXPECT_TRUE(std::holds_alternative<Idle>(screen.screen().status));
    EXPECT_EQ(screen.screen().error, "");

    screen.screen().status = RestoringGuest{gone_call<AccountResult>(), {}};
    screen.step();
    EXPECT_TRUE(std::holds_alternative<Idle>(screen.screen().status));
    EXPECT_EQ(screen.screen().error, "");
}

// Each round breaks just one condition. The expired session names the app's own server, and the
// foreign one has a late expiry, so neither check can hide behind the other.
TEST(SignInResults, AnExpiredOrForeignStoredSessionShowsTheFormAtOnce) {
    for (const bool is_expired : {true, false}) {
        ScreenApp screen;
        account::Session stored;
        stored.token = "kept";
        stored.expires_at = is_expired ? 1 : 4'102'444'800;
        stored.account.display_name = "Ann";
        stored.account.email = "ann@example.test";
        stored.server = is_expired ? account::server_origin("http://127.0.0.1:9")
                                   : account::server_origin("https://elsewhere.example.test");
        // The files are written once the app's own config folder exists and before the first
        // frame, so the start of the screen finds them.
        account::write_session_files(stored);
        // NOTE: the stored session is read off the frame loop, in the frame after the first.
        screen.step();
        // Without this wait the second frame could come before the read has ended, and the screen
        // would not yet stand at Idle.
        account::wait_for_session_files();
        screen.step();
        EXPECT_TRUE(std::holds_alternative<Idle>(screen.screen().status));
        EXPECT_FALSE(screen.is_hidden(screen.single<Form>()));
    }
}

TEST(SignInResults, SavingProgressForgetsTheGuestAndCarriesTheHero) {
    ScreenApp screen;
    account::Session guest;
    guest.token = "guest-token";
    guest.expires_at = 4'102'444'800;
    guest.account.display_name = "Guest-7";
    guest.server = account::server_origin("http://127.0.0.1:9");
    account::write_session_files(guest);
    // The hero is kept under the guest's key. The check at the end looks for it under the new
    // account's e-mail, so it must have been carried over.
    account::keep_selected_hero(account::account_key(guest.account), "druid");
    // Both resources are in place before the first frame, because the screen picks its mode from
    // them when it opens.
    screen.world().insert_resource(guest);
    screen.world().insert_resource(SaveGuest{});
    screen.step();
    // The rest only means something in this mode, so the test stops here if the screen opened in
    // another.
    ASSERT_EQ(screen.screen().mode, FormMode::SaveProgress);

    account::SignedIn answer;
    answer.token = "full-token";
    answer.expires_at = 4'102'444'800;
    answer.account.display_name = "Ann";
    answer.account.email = "ann@example.test";
    screen.screen().status = Calling{account::resolved_call<SignedInResult>(answer)};
    // Two frames leave room for the change to the lobby to be requested in one and applied in the
    // next.
    screen.step(2);
    EXPECT_EQ(screen.state(), base::AppState::Lobby);
    // The session files are written off the frame loop too, so they are read only after this wait.
    account::wait_for_session_files();
    EXPECT_EQ(screen.config.file("guest"), "");
    EXPECT_NE(screen.config.file("session").find("full-token"), std::string::npos);
    EXPECT_EQ(account::load_kept_hero("ann@example.test"), std::optional<std::string>("druid"));
    // The running app must hold the new session as well, not just the file.
    EXPECT_EQ(screen.world().resource<account::Session>().token, "full-token");
}

}  // namespace account_results_test
}  // namespace
}  // namespace vornhall::sign_in
