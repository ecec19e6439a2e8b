// The client's account calls against the scripted server's account service: registering and
// signing in with an e-mail address, a guest saved as an account, the heroes and a build
// saved, the synced settings, the leaderboard's four brackets, the catches, signing out, and
// a crash report sent. Every answer goes through the client's own readers.

#include <chrono>
#include <future>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "client/account/calls.hpp"
#include "client/account/leaderboard.hpp"
#include "client/account/session.hpp"
#include "client/account/tests/support.hpp"
#include "client/base/crash_report.hpp"
#include "net/runtime.hpp"
#include "tests/scripted_server/game_server.hpp"
#include "tests/scripted_server/scenarios.hpp"

namespace vornhall::account {
namespace {

using testing::wait_for;

/// The loopback server playing the town, with its account service.
struct Server {
    scripted::GameServer server{
        scripted::ServerOptions{*scripted::town_scenario(scripted::builtin_pack()).build()}};
    // Filled from the member above, so the server has to be declared first: members are
    // initialised in the order of declaration.
    std::string address = server.address();

    // Waits for the call and hands back its value. A call that isn't ready or was refused is
    // recorded as a failure, but the test goes on with a default-made T, so the checks after it
    // may fail too.
    template <class T>
    T must(PendingCall<CallResult<T>> call) {
        Polled<CallResult<T>> polled = wait_for(call);
        EXPECT_EQ(polled.state, CallState::Ready);
        if (polled.state != CallState::Ready) {
            return T{};
        }
        // The streamed text is built only when the check fails, and only then is there an error to
        // read.
        EXPECT_TRUE(polled.outcome->has_value()) << connection_error_text(polled.outcome->error());
        return polled.outcome->value_or(T{});
    }

    // The opposite of `must`: the call has to end in an error, which is returned for a closer
    // look. A success or a call that never got ready adds a failure and yields ServerFault, which
    // `code_of` maps to Internal.
    template <class T>
    CallError refused(PendingCall<CallResult<T>> call) {
        Polled<CallResult<T>> polled = wait_for(call);
        if (polled.state != CallState::Ready || polled.outcome->has_value()) {
            ADD_FAILURE() << "the call was not refused";
            return CallError{Trouble::ServerFault};
        }
        return polled.outcome->error();
    }

    Session session(SignedIn answer) { return session_from(std::move(answer), address); }
};

// Only a Refused carries a code. Trouble becomes Internal, a code no test here expects, so a
// network failure can't pass for the refusal a test asks for.
ErrorCode code_of(const CallError& error) {
    const Refused* refused = std::get_if<Refused>(&error);
    return refused != nullptr ? refused->code : ErrorCode::Internal;
}

TEST(AccountService, RegistersSignsInWithTheAddressAndSignsOut) {
    Server s;
    const NewAccount ana{"ana@example.org", "Ana Vale", "correct horse"};
    const SignedIn made = s.must(start_register(s.address, ana));
    EXPECT_EQ(made.account.email, "ana@example.org");
    EXPECT_EQ(made.account.display_name, "Ana Vale");
    EXPECT_GT(made.expires_at, unix_seconds_now());

    const CallError taken = s.refused(start_register(s.address, ana));
    EXPECT_EQ(code_of(taken), ErrorCode::EmailTaken);
    EXPECT_EQ(connection_error_text(taken), "That e-mail address already has an account.");
    EXPECT_EQ(code_of(s.refused(start_sign_in(s.address, {"ana@example.org", "wrong horse"}))),
              ErrorCode::WrongCredentials);

    // Signs in with capitals that differ from the registered address; the account fetched
    // afterwards must equal the one first made.
    const Session session =
        s.session(s.must(start_sign_in(s.address, {"Ana@Example.org", "correct horse"})));
    EXPECT_EQ(s.must(fetch_account(s.address, session)), made.account);
    // Signing out yields a SignedOut and not a CallResult, so `must` doesn't fit. The old session
    // is then used once more to show that the server has dropped its token.
    PendingCall<SignedOut> out = start_sign_out(s.address, session);
    EXPECT_EQ(wait_for(out).state, CallState::Ready);
    EXPECT_EQ(code_of(s.refused(fetch_account(s.address, session))), ErrorCode::Unauthorized);
}

TEST(AccountService, SavesAGuestAsAnAccount) {
    Server s;
    const Session guest = s.session(s.must(start_guest(s.address)));
    EXPECT_FALSE(guest.account.email.has_value());
    const SignedIn saved =
        s.must(start_guest_save(s.address, guest, {"guest@example.org", "Kept Guest", "12345678"}));
    EXPECT_EQ(saved.account.email, "guest@example.org");
    // Saving the guest ends the guest's old session. The next check uses the session from the
    // answer and gets NotAGuest instead of Unauthorized, so the new token is accepted and the
    // account is no longer a guest.
    EXPECT_EQ(code_of(s.refused(fetch_account(s.address, guest))), ErrorCode::Unauthorized);
    EXPECT_EQ(code_of(s.refused(start_guest_save(s.address, s.session(saved),
                                                 {"other@example.org", "Other", "12345678"}))),
              ErrorCode::NotAGuest);
    const CallError short_password =
        s.refused(start_register(s.address, {"new@example.org", "Newcomer", "short"}));
    EXPECT_EQ(code_of(short_password), ErrorCode::InvalidPassword);
}

TEST(AccountService, KeepsTheHeroesAndASavedBuild) {
    Server s;
    const Session session = s.session(s.must(start_guest(s.address)));
    const std::vector<Character> heroes = s.must(fetch_characters(s.address, session));
    const content::Pack& pack = *scripted::builtin_pack();
    // A fresh guest already has one hero for each class of the pack, in the pack's order as far as
    // the first one shows.
    ASSERT_EQ(heroes.size(), pack.classes.size());
    EXPECT_EQ(heroes.front().class_name, pack.classes.front().id);

    const content::ClassEntry& entry = pack.classes.front();
    // Only the loadout is set; the fields left empty must stay as they were, which the spec check
    // below shows. The class's second spell goes before its first, so an answer in the class's own
    // order would be noticed.
    CharacterBuild build;
    build.loadout = std::vector<std::string>{pack.spells[entry.spells.at(1)].id,
                                             pack.spells[entry.spells.at(0)].id};
    const Character saved = s.must(save_character(s.address, session, entry.id, build));
    EXPECT_EQ(saved.loadout, *build.loadout);
    EXPECT_EQ(saved.spec, heroes.front().spec);
    EXPECT_EQ(s.must(fetch_characters(s.address, session)).front(), saved);

    build.loadout = std::vector<std::string>{"nobody.nothing"};
    EXPECT_EQ(code_of(s.refused(save_character(s.address, session, entry.id, build))),
              ErrorCode::InvalidLoadout);
    // The slash and the space are escaped in the path, so the whole name arrives as one class and
    // is refused as unknown.
    EXPECT_EQ(code_of(s.refused(save_character(s.address, session, "no/such class", {}))),
              ErrorCode::UnknownClass);
}

TEST(AccountService, LoadsAndSavesTheSyncedSettings) {
    Server s;
    const Session session = s.session(s.must(start_guest(s.address)));
    // No settings given means read, a value means save. A new guest reads back the default record.
    EXPECT_EQ(s.must(start_settings_call(s.address, session, std::nullopt)), SavedSettings{});
    const SavedSettings text{"(hero: Some(\"mage\"))"};
    EXPECT_EQ(s.must(start_settings_call(s.address, session, text)), text);
    EXPECT_EQ(s.must(start_settings_call(s.address, session, std::nullopt)), text);
    EXPECT_EQ(code_of(s.refused(start_settings_call(s.address, session, SavedSettings{"(hero: "}))),
              ErrorCode::InvalidSettings);
}

TEST(AccountService, AnswersTheLeaderboardsFourBracketsAndTheCatches) {
    Server s;
    const Session session = s.session(s.must(start_guest(s.address)));
    Board board;
    fetch_leaderboard(board, &session, s.address);
    ASSERT_EQ(board.pending.size(), 4u);
    for (LeaderboardCall& pending : board.pending) {
        Polled<CallResult<std::vector<LeaderboardEntry>>> polled = wait_for(pending.call);
        ASSERT_EQ(polled.state, CallState::Ready);
        ASSERT_TRUE(polled.outcome->has_value());
        EXPECT_FALSE(polled.outcome->value().empty());
    }
    // A new board drops the finished calls, so `pending` afterwards holds only those started with
    // the filter.
    board = Board{};
    board.filter = ClassFilter{"mage"};
    fetch_leaderboard(board, &session, s.address);
    for (LeaderboardCall& pending : board.pending) {
        Polled<CallResult<std::vector<LeaderboardEntry>>> polled = wait_for(pending.call);
        ASSERT_TRUE(polled.outcome && polled.outcome->has_value());
        for (const LeaderboardEntry& entry : polled.outcome->value()) {
            EXPECT_EQ(entry.class_name, "mage");
        }
    }

    EXPECT_TRUE(s.must(fetch_catches(s.address, session)).fish.empty());
    // The catch is put straight into the server's account service, found by display name; the
    // fetch then has to bring back the same 1200 and 1700000000.
    ASSERT_TRUE(s.server.accounts().record_catch(session.account.display_name, "brown_mudfin", 1200,
                                                 1700000000));
    const Catches catches = s.must(fetch_catches(s.address, session));
    ASSERT_EQ(catches.fish.size(), 1u);
    EXPECT_EQ(catches.fish[0], (CaughtFish{"brown_mudfin", 1, 1, 1200, 1700000000}));
}

/// Sends a crash report and ends with a value, as the runtime hands results back through one.
boost::asio::awaitable<bool> send_report(std::string report, std::string address) {
    co_await base::send_crash_report(std::move(report), std::move(address));
    co_return true;
}

TEST(AccountService, TakesTheCrashReportTheClientWrites) {
    Server s;
    const std::string report =
        base::crash_report_json(PanicInfo{"client/shell/app.cpp", 12, 5, "a test panic"},
                                std::string("frame 0"), 1700000000);
    net::NetRuntime runtime("test crash");
    testing::LogCapture log;
    // get() blocks until the coroutine has returned, so the sending is over before the server's
    // list and the log are read.
    EXPECT_TRUE(runtime.spawn(send_report(report, s.address)).get());
    EXPECT_EQ(s.server.accounts().crash_reports(), std::vector<std::string>{report});
    EXPECT_NE(log.text().find("sent the report of the last crash"), std::string::npos);
}

}  // namespace
}  // namespace vornhall::account
