// Signing out and saving a guest against a scripted account server, and the outside pages
// opened through a test browser: what reaches the server, the session file and resource, and
// the screen asked for next.

#include "client/play/shared/account_actions.hpp"

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/app/testing.hpp"

#include "client/account/tests/support.hpp"
#include "client/play/lobby/between_screen.hpp"
#include "client/play/lobby/tests/lobby_fixture.hpp"
#include "client/play/sign_in/screen.hpp"

namespace vornhall::play {
namespace {
namespace account_actions_test {

using namespace std::chrono_literals;

/// An app with the states, the launch options pointing at `server` and, when given, `session`
/// kept on disk and in the world.
class AccountRig {
public:
    // The session is written to disk before it is moved into the world, because the move leaves
    // `*session` without its contents; file and resource thus start out equal. Without a session
    // neither exists. The closing update runs one frame, so a test starts with the states already
    // set up.
    AccountRig(const std::string& server, std::optional<account::Session> session) {
        app.add_plugins(ecs::MinimalPlugins{});
        add_app_states(app);
        base::LaunchOptions options;
        options.server = server;
        app.insert_resource(std::move(options));
        if (session) {
            account::write_session_files(*session);
            app.insert_resource(std::move(*session));
        }
        app.update();
    }
    template <class F>
    void run(F system) {
        // A failed ASSERT leaves this function only, so the calling test runs on after the failure
        // is recorded. That is also why `run` returns void, which ASSERT needs.
        ASSERT_TRUE(app.world().run_system_once(system).has_value());
    }
    // Reads the state change that is still waiting. The next `app.update()` applies it, so a test
    // has to ask before that update and read `State<AppState>` after it.
    std::optional<AppState> requested() {
        return app.world().resource<ecs::NextState<AppState>>().pending();
    }

    ecs::App app;
};

// The email decides the kind of session: with an address it is a full account, with nullopt a
// guest. The server is stored as `server_origin` of the address rather than the address as given.
account::Session session_for(const std::string& server, std::optional<std::string> email) {
    account::Session session;
    session.token = "t0ken";
    session.expires_at = 9'000'000'000;
    session.account.display_name = "Ana";
    session.account.email = std::move(email);
    session.server = account::server_origin(server);
    return session;
}

/// The requests the server has heard once `count` arrived or 5 s passed.
std::vector<std::string> heard(account::testing::AccountServer& server, std::size_t count) {
    // Polls every 5 ms, since requests reach the server in their own time. After 5 s it returns
    // what has come so far, which may be fewer than `count`, so callers check the size before they
    // index; it may also be more.
    const auto until = std::chrono::steady_clock::now() + 5s;
    while (server.requests().size() < count && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(5ms);
    }
    return server.requests();
}

// Follows one sign-out through its effects in order: the deleted file and the requested state
// before the next frame, the removed resource and the entered state after it, and last the request
// at the server.
TEST(SignOut, AnAccountIsSignedOutAtTheServerOnceAndLocallyAtOnce) {
    // Stands before the rig, whose constructor already writes the session files that `config.file`
    // reads.
    account::testing::ConfigFolder config;
    account::testing::AccountServer server(account::testing::http_answer(200, "{}"));
    AccountRig rig(server.url(), session_for(server.url(), "ana@example.com"));
    ASSERT_FALSE(config.file("session").empty());

    rig.run(sign_out);
    // NOTE: the file goes on the session files' own thread, without waiting for the server.
    account::wait_for_session_files();
    EXPECT_TRUE(config.file("session").empty()) << "the session file is deleted";
    EXPECT_EQ(rig.requested(), AppState::SignIn);
    // This frame applies the requested state; the checks after it look at the world, those before
    // it at the pending request.
    rig.app.update();
    EXPECT_FALSE(rig.app.world().has_resource<account::Session>());
    EXPECT_EQ(rig.app.world().resource<ecs::State<AppState>>().get(), AppState::SignIn);
    const std::vector<std::string> requests = heard(server, 1);
    ASSERT_EQ(requests.size(), 1U);
    // The space at the end closes the path, so a longer path with the same beginning would not
    // match.
    EXPECT_TRUE(requests[0].starts_with("POST /api/sign-out ")) << requests[0];
    EXPECT_NE(requests[0].find("Bearer t0ken"), std::string::npos);

    // The resource is gone by now, so this run finds no token to send, yet it still asks for the
    // sign-in screen.
    rig.run(sign_out);
    // That nothing arrives can't be polled for: `heard(server, 1)` would return at once with the
    // first request. A fixed wait gives a second one time to show up.
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(server.requests().size(), 1U) << "a second sign-out has no session to end";
    EXPECT_EQ(rig.requested(), AppState::SignIn);
}

// The rig differs from the test above in the missing email alone, so the silence at the server
// comes from the session being a guest's.
TEST(SignOut, AGuestSendsNothingButIsSignedOutAllTheSame) {
    account::testing::ConfigFolder config;
    account::testing::AccountServer server(account::testing::http_answer(200, "{}"));
    AccountRig rig(server.url(), session_for(server.url(), std::nullopt));
    rig.run(sign_out);
    rig.app.update();
    EXPECT_FALSE(rig.app.world().has_resource<account::Session>());
    account::wait_for_session_files();
    EXPECT_TRUE(config.file("session").empty());
    EXPECT_EQ(rig.app.world().resource<ecs::State<AppState>>().get(), AppState::SignIn);
    std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(server.requests().empty());
}

// Unlike a sign-out, saving a guest must leave both copies of the session alone: the resource
// stays and the file reads the same as before, while the screen still changes to sign-in.
TEST(SaveGuest, KeepsTheSessionAndOpensTheSaveForm) {
    account::testing::ConfigFolder config;
    // No scripted server is started here; the address merely fills the options and the session.
    AccountRig rig("http://127.0.0.1:9", session_for("http://127.0.0.1:9", std::nullopt));
    const std::string kept = config.file("session");
    rig.run(save_guest);
    rig.app.update();
    EXPECT_TRUE(rig.app.world().has_resource<account::Session>());
    EXPECT_EQ(config.file("session"), kept);
    EXPECT_EQ(rig.app.world().resource<ecs::State<AppState>>().get(), AppState::SignIn);
    // NOTE: the sign-in screen's set-up takes `SaveGuest`; without it the request stays.
    EXPECT_TRUE(rig.app.world().has_resource<sign_in::SaveGuest>());
}

/// Remembers every link it was asked to open.
class TestBrowser : public base::LinkOpener {
public:
    // Copies the text into an owned string, because the view may not outlive the call.
    void open(std::string_view url) override { opened.emplace_back(url); }
    std::vector<std::string> opened;
};

// The right click comes first: the list must still be empty after it, so the single entry at the
// end can only stem from the primary click.
TEST(LinkActions, TheCommunityButtonOpensItsLinkOnAPrimaryClickOnly) {
    auto browser = std::make_shared<TestBrowser>();
    test::ScreenClient s;
    s.world().insert_resource(base::Browser{browser});
    // `send_server` below works on `*s.ends`, so the connection has to be made first. The two
    // frames after the message let the client take it in and show the button.
    s.ends = s.app.connect();
    protocol::LoginLine line;
    line.position = 4;
    line.length = 5;
    online::test::send_server(*s.ends, protocol::ServerMessage{line}, s.app.now());
    s.frames(2);
    ASSERT_TRUE(s.is_displayed(s.first<DiscordButton>()));
    s.click(s.first<DiscordButton>(), input::mouse_buttons::right);
    EXPECT_TRUE(browser->opened.empty());
    s.click(s.first<DiscordButton>());
    EXPECT_EQ(browser->opened, (std::vector<std::string>{std::string(community_link)}));
}

// Every slash at the end of the address is cut before the path is added, so one, two or none give
// the same page.
TEST(LinkActions, TheAccountPageIsTheTrimmedServerAddressAndAccount) {
    EXPECT_EQ(account_page_link("https://play.example"), "https://play.example/account");
    EXPECT_EQ(account_page_link("https://play.example//"), "https://play.example/account");
    EXPECT_EQ(account_page_link("http://127.0.0.1:8080/"), "http://127.0.0.1:8080/account");

    ecs::World world;
    // The world and the test share this browser, which lets the test read `opened` after the
    // system has run.
    auto browser = std::make_shared<TestBrowser>();
    world.insert_resource(base::Browser{browser});
    // Without `LaunchOptions` the system must still run and simply open nothing. The same world
    // then gets the options, so the second run differs in that resource alone.
    ASSERT_TRUE(world.run_system_once(open_account_page).has_value());
    EXPECT_TRUE(browser->opened.empty()) << "no launch options";
    base::LaunchOptions options;
    options.server = "https://play.example//";
    world.insert_resource(options);
    ASSERT_TRUE(world.run_system_once(open_account_page).has_value());
    EXPECT_EQ(browser->opened, (std::vector<std::string>{"https://play.example/account"}));
}

TEST(LinkActions, TheLinksAreWebLinks) {
    EXPECT_TRUE(base::is_web_link(community_link));
    EXPECT_TRUE(base::is_web_link(donation_link));
}

}  // namespace account_actions_test
}  // namespace
}  // namespace vornhall::play
