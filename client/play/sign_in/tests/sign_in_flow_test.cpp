// The whole client on the sign-in screen, under a display, against an account server on
// 127.0.0.1: restoring a kept session, signing in, creating an account, playing as a guest
// and saving a guest's progress, with the files the screen keeps and the texts it shows; and
// the same forms against the scripted server's account service.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/unicode.hpp"
#include "engine/render/png_io.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/render/render_world.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/screenshot.hpp"
#include "engine/tests/support/display.hpp"
#include "engine/tests/support/environment.hpp"
#include "engine/tests/support/temp_dir.hpp"

#include "client/account/session_files.hpp"
#include "client/account/tests/secret_service/private_bus.hpp"
#include "client/base/config_files.hpp"
#include "client/play/sign_in/tests/fixture.hpp"
#include "client/toolkit/toast.hpp"
#include "client/shell/app.hpp"
#include "tests/scripted_server/game_server.hpp"
#include "tests/scripted_server/scenarios.hpp"

namespace vornhall::sign_in {
namespace {
namespace sign_in_flow_test {

using namespace ecs;
using account::testing::http_answer;

/// An account server that answers by method and path ("POST /api/sign-in") and records
/// every account request; anything else (streamed assets) is answered 404.
class AccountSite {
public:
    // The handler answers one request per connection. Its key is the request line up to the second
    // space, so "POST /api/sign-in HTTP/1.1" gives "POST /api/sign-in".
    AccountSite()
        : server_([this](net::testing::PeerConnection& peer) {
              const std::string request = account::testing::read_request(peer);
              const std::size_t first_space = request.find(' ');
              const std::size_t second_space = request.find(' ', first_space + 1);
              const std::string key = request.substr(0, second_space);
              // The fallback for a key that no test has set. A test that expects no call to some
              // path can therefore leave it out and check the record instead.
              std::string reply = http_answer(404, "{}");
              std::chrono::milliseconds delay{0};
              {
                  std::lock_guard guard(lock_);
                  // Requests outside the API aren't recorded, so asset loading can't upset the
                  // counts the tests make.
                  if (key.find(" /api/") != std::string::npos) {
                      requests_.push_back(request);
                  }
                  if (auto it = answers_.find(key); it != answers_.end()) {
                      reply = it->second;
                  }
                  delay = delay_;
              }
              // The sleep comes after the lock is released. Otherwise a delayed answer would also
              // hold up the test's own calls to `answer` and `requests`.
              std::this_thread::sleep_for(delay);
              peer.write(reply);
          }) {}

    [[nodiscard]] std::string url() const { return server_.url(); }

    void answer(const std::string& key, int status, const std::string& body) {
        std::lock_guard guard(lock_);
        // Replaces an earlier answer for the same key, and may be called while the server runs,
        // since the handler looks answers up under the same lock.
        answers_[key] = http_answer(status, body);
    }
    void delay_answers(std::chrono::milliseconds delay) {
        std::lock_guard guard(lock_);
        delay_ = delay;
    }
    /// The account requests so far whose first line begins with `key`.
    [[nodiscard]] std::vector<std::string> requests(std::string_view key) {
        // Copies the matches under the lock, so the test can look at them while more requests
        // arrive. The match is by prefix: "POST /api/guest" would also find "POST
        // /api/guest/save".
        std::lock_guard guard(lock_);
        std::vector<std::string> out;
        for (const std::string& r : requests_) {
            if (r.starts_with(key)) {
                out.push_back(r);
            }
        }
        return out;
    }

private:
    std::mutex lock_;
    std::map<std::string, std::string> answers_;
    std::vector<std::string> requests_;
    std::chrono::milliseconds delay_{0};
    // Declared last so that it is built after and destroyed before the lock, the answers and the
    // record, which its handler uses.
    net::testing::ScriptedServer server_;
};

constexpr const char* ann =
    R"({"display_name":"Ann","email":"ann@example.test","email_verified":true})";
// Has no e-mail address, which is what sets a guest apart from a full account in these tests.
constexpr const char* guest = R"({"display_name":"Guest-4821"})";

std::string signed_in(const std::string& token, const std::string& account) {
    // `account` goes in as a JSON object and not as a string, so it must be valid JSON already.
    // Neither argument is escaped, so a token with a quote in it would break the answer.
    return R"({"token":")" + token + R"(","expires_at":4102444800,"account":)" + account + "}";
}

std::string refusal(const std::string& code, const std::string& message) {
    // The code is what the client acts on, and the message is what it may show. Neither is
    // escaped.
    return R"({"error":")" + code + R"(","message":")" + message + R"("})";
}

/// The assembled client with a private home and config folder, started against `server`.
class Client {
public:
    // The folders are set here and not in `start`, because tests write session files between the
    // two. Those files have to land in the private home, where the started client will look for
    // them.
    explicit Client(std::string server) : server_(std::move(server)) {
        ::setenv("HOME", home_.path().c_str(), 1);
        ::setenv("APPDATA", (home_ / "appdata").c_str(), 1);
    }

    void start() {
        const std::vector<std::string> args = {"vornhall", "--server", server_};
        client::build_app(app, args);
        // Goes in after the app is built and before its first frame, so the recording opener is
        // the one in place from that frame on.
        app.world().insert_resource(base::Browser{opener});
        app.update();
    }

    /// Steps frames until `done` holds (at most 20 s of frames).
    bool run_until(const std::function<bool()>& done) {
        // The limit is wall-clock time, as calls to the server take real time. The condition is
        // tested before each frame, so one that already holds costs no frame, and once more after
        // the limit has passed.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < until) {
            if (done()) {
                return true;
            }
            app.update();
        }
        return done();
    }

    /// Steps frames until the app is in `target`.
    bool reach(base::AppState target) {
        return run_until([&] { return state() == target; });
    }

    /// Steps frames until no call is in flight and the form is shown.
    bool settle() {
        return run_until([&] {
            const SignInStatus& status = screen().status;
            // Leaving the sign-in screen also ends the wait, so true doesn't prove that the form
            // is there; tests that care check the state too. A click not yet acted on still reads
            // as Idle, so a frame has to run between a click and this call.
            return std::holds_alternative<Idle>(status) || state() != base::AppState::SignIn;
        });
    }

    [[nodiscard]] SignInScreen& screen() { return app.world().resource<SignInScreen>(); }
    [[nodiscard]] base::AppState state() {
        return app.world().resource<State<base::AppState>>().get();
    }
    [[nodiscard]] std::filesystem::path config_file(const std::string& name) const {
        // Follows from the APPDATA folder set in the constructor: "session" becomes
        // appdata/vornhall/session.ron under the private home.
        return home_ / "appdata" / "vornhall" / (name + ".ron");
    }
    [[nodiscard]] Entity named(std::string_view name) { return find_named(app.world(), name); }
    [[nodiscard]] Entity field(Field kind) {
        for (auto [e, f] : app.world().query<Entity, const Field&>()) {
            if (f == kind) {
                return e;
            }
        }
        // The current form may lack the kind: the sign-in form, for one, isn't expected to have
        // what a switch to account creation brings in.
        return Entity::null();
    }
    void fill(Field kind, std::string text) {
        const Entity e = field(kind);
        // Plain fields keep their text in a TextInput and password fields in a Secret, so both are
        // tried. The text is put straight into the component and replaces what was there; no key
        // is sent.
        if (Mut<ui::TextInput> input = app.world().get_mut<ui::TextInput>(e)) {
            input->value = std::move(text);
        } else if (Mut<Secret> secret = app.world().get_mut<Secret>(e)) {
            secret->text = std::move(text);
        }
    }
    void click(std::string_view button) {
        // Sends the click straight to the button's entity, so neither the pointer nor the layout
        // plays a part. Tests step a frame before they look at the effect.
        app.world().trigger_target(toolkit::Clicked{}, named(button));
    }
    /// Fills Ann's e-mail and password into the sign-in form and submits it.
    void submit_sign_in() {
        fill(Field::Email, "ann@example.test");
        fill(Field::Password, "hunter22");
        click("sign-in submit");
        // Lets the form act on the click, so that on return the call is under way or, with a quick
        // site, already answered.
        app.update();
    }
    void key(input::KeyCode code, input::Key logical, bool pressed) {
        // Queues the event without stepping a frame, so a caller can put several keys into one
        // frame, as the Alt+Enter test does.
        app.world().resource<input::PendingInput>().events.push_back(input::KeyboardInput{
            code, std::move(logical),
            pressed ? input::ButtonState::Pressed : input::ButtonState::Released, false, 0});
    }
    /// Types `text` one character a frame, as the window reports it.
    void type(std::string_view text) {
        for (char c : text) {
            // Takes one byte as one character, so the text must be ASCII. Press and release get a
            // frame each, so a letter that occurs twice in a row arrives as two separate presses.
            const std::string character(1, c);
            key(input::KeyCode::Unidentified, input::character_key(character), true);
            app.world().resource<input::PendingInput>().events.push_back(
                input::TextInput{character, 0});
            app.update();
            key(input::KeyCode::Unidentified, input::character_key(character), false);
            app.update();
        }
    }
    void press(input::KeyCode code, input::NamedKey named) {
        key(code, input::named_key(named), true);
        app.update();
        key(code, input::named_key(named), false);
        app.update();
    }
    [[nodiscard]] std::string error_line() {
        return app.world()
            .get<ui::Text>(app.world().query<Entity, With<ErrorLine>>().single())
            ->value;
    }

    App app;
    std::shared_ptr<testing::RecordingOpener> opener = std::make_shared<testing::RecordingOpener>();

private:
    ::vornhall::test::ScopedEnvironment environment_{"LOCALAPPDATA", "XDG_CACHE_HOME", "APPDATA",
                                         "XDG_CONFIG_HOME", "HOME"};
    ::vornhall::test::TempDir home_;
    std::string server_;
};

// Builds a session as an earlier run would have kept it. Without an e-mail address it stands for a
// guest and gets the guest's name.
account::Session kept_session(const std::string& server, std::optional<std::string> email,
                              std::string token) {
    account::Session session;
    session.token = std::move(token);
    session.expires_at = 4'102'444'800;
    session.account.display_name = email ? "Ann" : "Guest-4821";
    session.account.email = std::move(email);
    // Reduced to the server's origin, the form in which a kept session is matched with the server
    // the client is started against.
    session.server = account::server_origin(server);
    return session;
}

TEST(SignInFlow, AKeptSessionRestoresStraightToTheLobby) {
    VORNHALL_REQUIRE_DISPLAY();
    AccountSite site;
    site.answer("GET /api/account", 200, ann);
    Client client(site.url());
    // Has to be written before the start, since the client looks for a kept session as it comes
    // up.
    account::write_session_files(kept_session(site.url(), "ann@example.test", "kept-token"));
    client.start();
    ASSERT_TRUE(client.reach(base::AppState::Lobby));
    const std::vector<std::string> asked = site.requests("GET /api/account");
    ASSERT_EQ(asked.size(), 1u);
    // One request, carrying the kept token, shows that the session was checked with the server
    // before the lobby opened and wasn't just taken from the file.
    EXPECT_NE(asked[0].find("Authorization: Bearer kept-token"), std::string::npos);
    ASSERT_TRUE(client.app.world().has_resource<account::Session>());
    EXPECT_EQ(client.app.world().resource<account::Session>().token, "kept-token");
    // The file work may still be going on when the lobby appears. Without this wait the check of
    // the file could look too early.
    account::wait_for_session_files();
    EXPECT_TRUE(std::filesystem::exists(client.config_file("session")));
    // The form has to be gone once the lobby is reached, even though no button was clicked.
    EXPECT_TRUE((client.app.world().query<Entity, With<Form>>().is_empty()));
}

TEST(SignInFlow, AnUnauthorizedSessionIsForgottenWithoutAWord) {
    VORNHALL_REQUIRE_DISPLAY();
    AccountSite site;
    site.answer("GET /api/account", 401, refusal("unauthorized", "the session has ended"));
    Client client(site.url());
    account::write_session_files(kept_session(site.url(), "ann@example.test", "old-token"));
    client.start();
    ASSERT_TRUE(client.settle());
    EXPECT_EQ(site.requests("GET /api/account").size(), 1u);
    EXPECT_EQ(client.state(), base::AppState::SignIn);
    account::wait_for_session_files();
    // The server has refused the token, so keeping it would lead to the same refusal at the next
    // start. The file goes.
    EXPECT_FALSE(std::filesystem::exists(client.config_file("session")));
    // One more frame gives an error text the chance to appear, so that the empty line below means
    // that none was set.
    client.app.update();
    EXPECT_EQ(client.error_line(), "");
}

TEST(SignInFlow, AnUnreachableServerShowsTheTextAndKeepsTheSession) {
    VORNHALL_REQUIRE_DISPLAY();
    // Nothing listens on a free port, so the connection itself fails. This is a different case
    // from a server that answers with a refusal.
    const std::string server = "http://127.0.0.1:" + std::to_string(net::testing::free_port());
    Client client(server);
    account::write_session_files(kept_session(server, "ann@example.test", "kept-token"));
    client.start();
    ASSERT_TRUE(client.settle());
    client.app.update();
    EXPECT_EQ(client.error_line(),
              "Can't reach the game server. Check your internet connection and try again.");
    account::wait_for_session_files();
    // No answer says nothing about the token, so the session is kept for the next start, unlike
    // after a 401.
    EXPECT_TRUE(std::filesystem::exists(client.config_file("session")));
    EXPECT_EQ(client.state(), base::AppState::SignIn);
}

TEST(SignInFlow, WrongCredentialsBlameThePassword) {
    VORNHALL_REQUIRE_DISPLAY();
    AccountSite site;
    site.answer("POST /api/sign-in", 401, refusal("wrong_credentials", "wrong e-mail or password"));
    Client client(site.url());
    client.start();
    ASSERT_TRUE(client.settle());
    client.submit_sign_in();
    // Checked before the wait, because `settle` would also return true if the submit had started
    // no call at all.
    ASSERT_TRUE(std::holds_alternative<Calling>(client.screen().status));
    ASSERT_TRUE(client.settle());
    // The status has just changed; this frame lets the form carry the outcome over into the error
    // line, the focus and the fields.
    client.app.update();
    const std::vector<std::string> sent = site.requests("POST /api/sign-in");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_NE(sent[0].find(R"("email":"ann@example.test")"), std::string::npos);
    EXPECT_EQ(client.error_line(), "Wrong e-mail or password.");
    EXPECT_EQ(client.screen().error_field, Field::Password);
    // The focus moves to the blamed field and its text is emptied, so the player can type a new
    // password at once.
    EXPECT_EQ(client.app.world().resource<ui::InputFocus>().entity, client.field(Field::Password));
    EXPECT_EQ(client.app.world().get<Secret>(client.field(Field::Password))->text, "");
    EXPECT_EQ(client.state(), base::AppState::SignIn);
}

TEST(SignInFlow, CreatingAnAccountChecksThePasswordsThenRegisters) {
    VORNHALL_REQUIRE_DISPLAY();
    AccountSite site;
    site.answer("POST /api/register", 200, signed_in("new-token", ann));
    Client client(site.url());
    client.start();
    ASSERT_TRUE(client.settle());
    client.click("sign-in switch");
    // The switch needs a frame to bring in the fields of the other form. Filled before that, the
    // name and the second password would have nowhere to go.
    client.app.update();
    ASSERT_EQ(client.screen().mode, FormMode::CreateAccount);
    client.fill(Field::Email, "ann@example.test");
    client.fill(Field::DisplayName, "Ann");
    client.fill(Field::Password, "hunter22");
    client.fill(Field::Confirm, "hunter23");
    client.click("sign-in submit");
    client.app.update();
    EXPECT_EQ(client.error_line(), "The two passwords don't match.");
    EXPECT_EQ(client.screen().error_field, Field::Confirm);
    // The mismatch is found on the client, so the passwords aren't sent to the server.
    EXPECT_TRUE(site.requests("POST /api/register").empty());

    // Both passwords are filled in again, so the second try doesn't depend on what the refusal
    // left in them. The address and the name aren't, and the request below must still hold "Ann".
    client.fill(Field::Password, "hunter22");
    client.fill(Field::Confirm, "hunter22");
    client.click("sign-in submit");
    ASSERT_TRUE(client.reach(base::AppState::Lobby));
    const std::vector<std::string> sent = site.requests("POST /api/register");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_NE(sent[0].find(R"("display_name":"Ann")"), std::string::npos);
    account::wait_for_session_files();
    EXPECT_TRUE(std::filesystem::exists(client.config_file("session")));
    // Registering gives a full account, so it is kept as the session and not as a guest.
    EXPECT_FALSE(std::filesystem::exists(client.config_file("guest")));
}

TEST(SignInFlow, PlayAsGuestResumesTheKeptGuest) {
    VORNHALL_REQUIRE_DISPLAY();
    AccountSite site;
    site.answer("GET /api/account", 200, guest);
    Client client(site.url());
    const account::Session kept = kept_session(site.url(), std::nullopt, "guest-token");
    account::write_session_files(kept);
    // Keeping a guest writes a session file besides the guest file. With the session file gone,
    // the start has nothing to restore by itself, and the guest comes back only through the
    // button.
    std::filesystem::remove(client.config_file("session"));
    client.start();
    ASSERT_TRUE(client.settle());
    // The start asked the server nothing: the kept guest isn't used until the player chooses to
    // play as one.
    EXPECT_TRUE(site.requests("GET /api/account").empty());
    client.click("sign-in guest");
    // NOTE: the kept guest is read off the frame loop first.
    ASSERT_TRUE(client.run_until(
        [&] { return !std::holds_alternative<LoadingGuest>(client.screen().status); }));
    // The kept guest is being restored (or already is), not replaced by a new one.
    EXPECT_FALSE(std::holds_alternative<Calling>(client.screen().status));
    ASSERT_TRUE(client.reach(base::AppState::Lobby));
    const std::vector<std::string> asked = site.requests("GET /api/account");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].find("Authorization: Bearer guest-token"), std::string::npos);
    // Resuming must not create a second guest, which would leave the first one's progress behind.
    EXPECT_TRUE(site.requests("POST /api/guest").empty());
    EXPECT_EQ(client.app.world().resource<account::Session>().token, "guest-token");
}

TEST(SignInFlow, PlayAsGuestStartsANewGuestWhenTheKeptOneIsGoneOrMissing) {
    VORNHALL_REQUIRE_DISPLAY();
    AccountSite site;
    // This answers the check of the kept guest. The token is refused, so the client has to go on
    // to ask for a new guest in the same click.
    site.answer("GET /api/account", 401, refusal("unauthorized", "the session has ended"));
    site.answer("POST /api/guest", 200, signed_in("fresh-guest", guest));
    Client client(site.url());
    account::write_session_files(kept_session(site.url(), std::nullopt, "lost-guest"));
    std::filesystem::remove(client.config_file("session"));
    client.start();
    ASSERT_TRUE(client.settle());
    client.click("sign-in guest");
    ASSERT_TRUE(client.reach(base::AppState::Lobby));
    EXPECT_EQ(site.requests("GET /api/account").size(), 1u);
    // One check of the lost guest and one new guest: the refusal isn't shown to the player, and no
    // second click is needed.
    EXPECT_EQ(site.requests("POST /api/guest").size(), 1u);
    EXPECT_EQ(client.app.world().resource<account::Session>().token, "fresh-guest");
    const std::optional<account::Session> kept = account::load_guest(site.url());
    ASSERT_TRUE(kept.has_value());
    // The new guest takes the lost one's place in the kept file, so the next start won't try the
    // refused token again.
    EXPECT_EQ(kept->token, "fresh-guest");
}

TEST(SignInFlow, PlayAsGuestWithoutAKeptGuestStartsANewOne) {
    VORNHALL_REQUIRE_DISPLAY();
    AccountSite site;
    site.answer("POST /api/guest", 200, signed_in("first-guest", guest));
    Client client(site.url());
    client.start();
    ASSERT_TRUE(client.settle());
    client.click("sign-in guest");
    client.app.update();
    // Marks the guest button as the one at work while the kept guest is being looked for, before a
    // call has been made.
    EXPECT_EQ(client.screen().busy, FormAction::PlayAsGuest);
    ASSERT_TRUE(client.run_until(
        [&] { return !std::holds_alternative<LoadingGuest>(client.screen().status); }));
    // With no kept guest the step after the look-up is the call for a new one. When a guest is
    // found, this status is skipped in favour of restoring it.
    ASSERT_TRUE(std::holds_alternative<Calling>(client.screen().status));
    ASSERT_TRUE(client.reach(base::AppState::Lobby));
    EXPECT_TRUE(site.requests("GET /api/account").empty());
    EXPECT_EQ(site.requests("POST /api/guest").size(), 1u);
    account::wait_for_session_files();
    EXPECT_TRUE(std::filesystem::exists(client.config_file("session")));
    // A new guest is kept twice: as the session for the next start, and as the guest to come back
    // to once that session is gone.
    EXPECT_TRUE(std::filesystem::exists(client.config_file("guest")));
}

TEST(SignInFlow, AGuestSavesProgressAsAFullAccount) {
    VORNHALL_REQUIRE_DISPLAY();
    AccountSite site;
    site.answer("POST /api/guest/save", 200, signed_in("saved-token", ann));
    Client client(site.url());
    const account::Session guest_session = kept_session(site.url(), std::nullopt, "guest-token");
    account::write_session_files(guest_session);
    // The hero is kept under the guest's own account key. Saving changes that key to the e-mail
    // address, so the choice has to be carried over, as the last check of this test shows.
    account::keep_selected_hero(account::account_key(guest_session.account), "mage");
    std::filesystem::remove(client.config_file("session"));
    client.start();
    ASSERT_TRUE(client.settle());
    // The lobby's save button: the guest is signed in and asks to save.
    client.app.world().insert_resource(guest_session);
    // This resource makes the sign-in screen open as the save form. It has to be there before the
    // state is asked for below.
    client.app.world().insert_resource(SaveGuest{});
    // The app is in this state already and is asked for it again, so the screen has to take up the
    // save form without a visit to the lobby between.
    client.app.world().resource<NextState<base::AppState>>().set(base::AppState::SignIn);
    client.app.update();
    ASSERT_EQ(client.screen().mode, FormMode::SaveProgress);
    client.fill(Field::Email, "ann@example.test");
    client.fill(Field::DisplayName, "Ann");
    client.fill(Field::Password, "hunter22");
    client.fill(Field::Confirm, "hunter22");
    client.click("sign-in submit");
    ASSERT_TRUE(client.reach(base::AppState::Lobby));
    const std::vector<std::string> sent = site.requests("POST /api/guest/save");
    ASSERT_EQ(sent.size(), 1u);
    // The save is made in the guest's name: its token tells the server whose progress goes to the
    // new account.
    EXPECT_NE(sent[0].find("Authorization: Bearer guest-token"), std::string::npos);
    account::wait_for_session_files();
    // The guest has become a full account, so it mustn't be offered again by the guest button.
    EXPECT_FALSE(std::filesystem::exists(client.config_file("guest")));
    EXPECT_EQ(client.app.world().resource<account::Session>().token, "saved-token");
    EXPECT_EQ(account::load_kept_hero("ann@example.test"), std::optional<std::string>("mage"));
}

TEST(SignInFlow, TheFormsWorkAgainstTheScriptedAccountService) {
    VORNHALL_REQUIRE_DISPLAY();
    scripted::GameServer server(
        scripted::ServerOptions{*scripted::town_scenario(scripted::builtin_pack()).build()});
    {
        // A guest plays, then saves its progress with an e-mail address.
        Client client(server.address());
        // Each client in this test has a home of its own, so no session passes from one block to
        // the next. What carries over is the accounts the server holds.
        client.start();
        ASSERT_TRUE(client.settle());
        client.click("sign-in guest");
        ASSERT_TRUE(client.reach(base::AppState::Lobby));
        // A copy and not a reference, as saving puts another session into the resource and the old
        // token is compared with the new one below.
        const account::Session guest_session = client.app.world().resource<account::Session>();
        EXPECT_FALSE(guest_session.account.email.has_value());
        client.app.world().insert_resource(SaveGuest{});
        client.app.world().resource<NextState<base::AppState>>().set(base::AppState::SignIn);
        // Has to come before `settle`, which would return at once while the app is still in the
        // lobby.
        ASSERT_TRUE(client.reach(base::AppState::SignIn));
        ASSERT_TRUE(client.settle());
        ASSERT_EQ(client.screen().mode, FormMode::SaveProgress);
        client.fill(Field::Email, "ann@example.test");
        client.fill(Field::DisplayName, "Ann");
        client.fill(Field::Password, "hunter22");
        client.fill(Field::Confirm, "hunter22");
        client.click("sign-in submit");
        ASSERT_TRUE(client.reach(base::AppState::Lobby));
        const account::Session& saved = client.app.world().resource<account::Session>();
        EXPECT_EQ(saved.account.email, std::optional<std::string>("ann@example.test"));
        // Saving gives a new token, so the client has to replace the one it was using as a guest.
        EXPECT_NE(saved.token, guest_session.token);
    }
    {
        // Another device: a wrong password is refused in the service's words, then the
        // address signs in; registering the same address again is refused.
        Client client(server.address());
        client.start();
        ASSERT_TRUE(client.settle());
        client.fill(Field::Email, "Ann@Example.test");
        client.fill(Field::Password, "hunter23");
        client.click("sign-in submit");
        // Lets the submit start its call. Without this frame `settle` would see the status from
        // before the click and return at once.
        client.app.update();
        ASSERT_TRUE(client.settle());
        client.app.update();
        EXPECT_EQ(client.error_line(), "The e-mail address or the password is wrong.");
        EXPECT_EQ(client.screen().error_field, Field::Password);
        // Fills both fields again, this time with the right password, so nothing from the refused
        // try is sent.
        client.submit_sign_in();
        ASSERT_TRUE(client.reach(base::AppState::Lobby));
        EXPECT_EQ(client.app.world().resource<account::Session>().account.display_name, "Ann");
    }
    {
        Client client(server.address());
        client.start();
        ASSERT_TRUE(client.settle());
        client.click("sign-in switch");
        client.app.update();
        client.fill(Field::Email, "ann@example.test");
        client.fill(Field::DisplayName, "Ann Two");
        client.fill(Field::Password, "hunter22");
        client.fill(Field::Confirm, "hunter22");
        client.click("sign-in submit");
        client.app.update();
        ASSERT_TRUE(client.settle());
        client.app.update();
        EXPECT_EQ(client.error_line(), "That e-mail address already has an account.");
        EXPECT_EQ(client.screen().error_field, Field::Email);
        // Only the address is changed. The name and both passwords must have outlived the refusal,
        // or this submit couldn't reach the lobby; a refused sign-in, in contrast, empties the
        // password.
        client.fill(Field::Email, "ann.two@example.test");
        client.click("sign-in submit");
        ASSERT_TRUE(client.reach(base::AppState::Lobby));
        EXPECT_EQ(client.app.world().resource<account::Session>().account.display_name,
                  "Ann Two");
    }
}

TEST(SignInFlow, ADoubleSubmitMakesOneCall) {
    VORNHALL_REQUIRE_DISPLAY();
    AccountSite site;
    site.answer("POST /api/sign-in", 200, signed_in("token", ann));
    // Holds the first answer back for half a second, so the second click comes while the call is
    // still in flight. With a quick answer the test could pass without trying that case.
    site.delay_answers(std::chrono::milliseconds(500));
    Client client(site.url());
    client.start();
    ASSERT_TRUE(client.settle());
    client.submit_sign_in();
    // `submit_sign_in` has stepped a frame already, so this click meets a form that is busy and
    // must be ignored.
    client.click("sign-in submit");
    client.app.update();
    ASSERT_TRUE(client.reach(base::AppState::Lobby));
    EXPECT_EQ(site.requests("POST /api/sign-in").size(), 1u);
}

TEST(SignInFlow, EnterSubmitsWhatWasTypedAndAltEnterDoesNot) {
    VORNHALL_REQUIRE_DISPLAY();
    AccountSite site;
    site.answer("POST /api/sign-in", 200, signed_in("token", ann));
    Client client(site.url());
    client.start();
    ASSERT_TRUE(client.settle());
    // Typed keys go to the focused field, so the typing has to wait until the e-mail field has the
    // focus. Letters sent earlier would be lost.
    ASSERT_TRUE(client.run_until([&] {
        return client.app.world().resource<ui::InputFocus>().entity == client.field(Field::Email);
    }));
    client.type("ann@example.test");
    client.press(input::KeyCode::Tab, input::NamedKey::Tab);
    ASSERT_EQ(client.app.world().resource<ui::InputFocus>().entity, client.field(Field::Password));
    client.type("hunter22");

    const input::Key enter = input::named_key(input::NamedKey::Enter);
    const input::Key alt = input::named_key(input::NamedKey::Alt);
    // Alt goes into the queue before Enter, within the same frame, so the form has to know that
    // Alt was down when Enter came.
    client.key(input::KeyCode::AltLeft, alt, true);
    client.key(input::KeyCode::Enter, enter, true);
    client.app.update();
    client.key(input::KeyCode::Enter, enter, false);
    client.key(input::KeyCode::AltLeft, alt, false);
    client.app.update();
    EXPECT_TRUE(std::holds_alternative<Idle>(client.screen().status));

    // The keypad's key has another physical code but the same logical Enter, and the form has to
    // submit for it as well.
    client.key(input::KeyCode::NumpadEnter, enter, true);
    client.app.update();
    // NOTE: a quick site may have answered within the frame.
    EXPECT_TRUE(std::holds_alternative<Calling>(client.screen().status) ||
                !site.requests("POST /api/sign-in").empty())
        << "submitted";
    client.key(input::KeyCode::NumpadEnter, enter, false);
    ASSERT_TRUE(client.reach(base::AppState::Lobby));
    const std::vector<std::string> sent = site.requests("POST /api/sign-in");
    // A single request also shows that Alt+Enter sent nothing earlier on.
    ASSERT_EQ(sent.size(), 1u);
    // The whole body is compared, so a letter lost, doubled or out of order in either field would
    // show. The two fields take their typing by different routes: one is a TextInput, the other a
    // Secret.
    EXPECT_NE(sent[0].find(R"({"email":"ann@example.test","password":"hunter22"})"),
              std::string::npos)
        << sent[0];
}

TEST(SignInFlow, TheClientStartsOnTheSignInForm) {
    VORNHALL_REQUIRE_DISPLAY();
    AccountSite site;
    Client client(site.url());
    client.start();
    ASSERT_TRUE(client.settle());
    // A few more frames, so that a late change of state or a late request would show in the checks
    // below.
    for (int i = 0; i < 10; ++i) {
        client.app.update();
    }
    EXPECT_EQ(client.state(), base::AppState::SignIn);
    EXPECT_TRUE(site.requests("GET /api/account").empty());
    World& world = client.app.world();
    // The form has to be visible as well as present, as it may exist while a kept session is still
    // being looked for.
    EXPECT_EQ(world.get<transform::Visibility>(world.query<Entity, With<Form>>().single())->mode,
              transform::Visibility::Mode::Inherited);
    EXPECT_EQ(world.resource<ui::InputFocus>().entity, client.field(Field::Email));

    // The picture of the screen is kept beside the test for people to look at.
    auto& device = world.resource<render::RenderDevice>();
    ASSERT_TRUE(device.renderer.has_value());
    const std::expected<void, std::string> saved =
        render::save_screenshot(*device.renderer, world.resource<render::RenderWorld>(),
                                render::WindowTarget{}, "sign_in_screen.png");
    // The picture's content isn't compared with anything; the test fails here only if it can't be
    // rendered or saved.
    EXPECT_TRUE(saved.has_value()) << saved.error();
}

TEST(SignInFlow, ALongRefusalIsCutToTheRoomUnderTheForm) {
    VORNHALL_REQUIRE_DISPLAY();
    AccountSite site;
    std::string words;
    // Whole phrases are added until there are at least 2000 bytes, far more than the line under
    // the form has room for.
    while (words.size() < 2000) {
        words += "the database is on fire and every word of this refusal goes on and on ";
    }
    site.answer("POST /api/sign-in", 403, refusal("banned", words));
    Client client(site.url());
    client.start();
    ASSERT_TRUE(client.settle());
    client.submit_sign_in();
    ASSERT_TRUE(client.settle());
    // The text is set first and the layout follows, so some frames pass before the boxes are
    // measured.
    for (int i = 0; i < 10; ++i) {
        client.app.update();
    }
    const std::string line = client.error_line();
    // The server's words are shown with a capital first letter: "the database" becomes "The
    // database".
    EXPECT_TRUE(line.starts_with("The database is on fire")) << line;
    EXPECT_TRUE(line.ends_with("\u2026")) << line;
    // Counts characters and not bytes, as the closing ellipsis is one character but three bytes in
    // UTF-8. It is part of the limit and doesn't come on top of it.
    EXPECT_EQ(count_scalar_values(line), max_error_characters);

    // The line ends above the button under it, and the panel stays within the window.
    World& world = client.app.world();
    // The box of a node as the last layout left it. The y axis points down, so "above" means a
    // smaller y: the error's max must not pass the button's min.
    const auto box = [&](Entity e) { return world.get<ui::ComputedNode>(e)->rect(); };
    const ui::Rect error = box(world.query<Entity, With<ErrorLine>>().single());
    const ui::Rect submit = box(client.named("sign-in submit"));
    const ui::Rect panel = box(client.named("sign-in panel"));
    const ui::Rect window = box(client.named("sign-in root"));
    EXPECT_LE(error.max.y, submit.min.y);
    EXPECT_GE(panel.min.y, window.min.y);
    EXPECT_LE(panel.max.y, window.max.y);

    auto& device = world.resource<render::RenderDevice>();
    ASSERT_TRUE(device.renderer.has_value());
    const std::expected<void, std::string> saved =
        render::save_screenshot(*device.renderer, world.resource<render::RenderWorld>(),
                                render::WindowTarget{}, "sign_in_long_refusal_screen.png");
    EXPECT_TRUE(saved.has_value()) << saved.error();
}

TEST(SignInFlow, TheUnreadableSettingsNoticeCoversNothingOfThePanel) {
    VORNHALL_REQUIRE_DISPLAY();
    AccountSite site;
    Client client(site.url());
    const std::filesystem::path settings = client.config_file("settings");
    // A new home has no such folder yet, and the stream wouldn't create it. The text written next
    // breaks off inside its brackets, so it can't be read as settings.
    std::filesystem::create_directories(settings.parent_path());
    { std::ofstream(settings) << "(keys: (,"; }
    client.start();
    ASSERT_TRUE(client.settle());
    World& world = client.app.world();
    const auto box = [&](Entity e) { return world.get<ui::ComputedNode>(e)->rect(); };
    // Looks the notice up afresh at each call, because it appears some time after the start and
    // may not be there yet.
    const auto notice = [&] {
        return world.query<Entity, With<toolkit::toast::Showing>>().get_single();
    };
    ASSERT_TRUE(client.run_until([&] { return notice().has_value(); }));
    struct Mode {
        const char* picture;
        bool is_switched;
    };
    // The order matters: the second turn clicks the switch on the sign-in form that the first one
    // left. Both forms are tried because the panel's top edge may differ between them.
    for (const Mode mode : {Mode{"sign_in_notice_screen.png", false},
                            Mode{"create_account_notice_screen.png", true}}) {
        if (mode.is_switched) {
            client.click("sign-in switch");
        }
        // NOTE: the notice slides in within a fifth of a second.
        for (int i = 0; i < 20; ++i) {
            client.app.update();
        }
        // The notice must still be showing after the switch and the extra frames, or there would
        // be no box to measure.
        ASSERT_TRUE(notice().has_value()) << mode.picture;
        const ui::Rect shown = box(*notice());
        const ui::Rect panel = box(client.named("sign-in panel"));
        EXPECT_GE(shown.min.y, 0.0f) << mode.picture;
        EXPECT_LE(shown.max.y, panel.min.y) << mode.picture << ": the notice ends at "
                                            << shown.max.y << ", the panel begins at "
                                            << panel.min.y;
        auto& device = world.resource<render::RenderDevice>();
        ASSERT_TRUE(device.renderer.has_value());
        const std::expected<void, std::string> saved =
            render::save_screenshot(*device.renderer, world.resource<render::RenderWorld>(),
                                    render::WindowTarget{}, mode.picture);
        EXPECT_TRUE(saved.has_value()) << saved.error();
    }
}

/// A secret service of the test's own that takes every call and never answers, for one test.
class StalledSecretService {
public:
    StalledSecretService() {
        // EXPECT is used because an ASSERT returns from the function it is in, which a constructor
        // doesn't allow.
        EXPECT_TRUE(bus_.start_fake("silent"));
        environment_.emplace(std::initializer_list<const char*>{"DBUS_SESSION_BUS_ADDRESS"});
        ::setenv("DBUS_SESSION_BUS_ADDRESS", bus_.address().c_str(), 1);
        // Comes last, after the fake runs and the address is set, so the renewed connection goes
        // to the private bus and not to the one the session had before.
        account::detail::renew_secret_service();
    }
    // Not to be copied: it stands for a setting of the whole process, which must be put back once.
    StalledSecretService(const StalledSecretService&) = delete;
    StalledSecretService& operator=(const StalledSecretService&) = delete;
    ~StalledSecretService() {
        // The environment is put back first, so the renewal after it finds the earlier address
        // again. The other way round, later tests would stay tied to this bus. The bus itself goes
        // last, as a member.
        environment_.reset();
        account::detail::renew_secret_service();
    }

private:
    account::testing::PrivateBus bus_;
    // Optional so that the destructor can end it at a chosen moment. A plain member would be
    // undone only after the destructor's body, too late for the renewal there.
    std::optional<::vornhall::test::ScopedEnvironment> environment_;
};

/// The longest frame while `done` comes to hold, stepping at most `limit` of frames.
std::chrono::steady_clock::duration longest_frame_until(Client& client,
                                                        const std::function<bool()>& done,
                                                        std::chrono::seconds limit) {
    std::chrono::steady_clock::duration longest{};
    const auto until = std::chrono::steady_clock::now() + limit;
    // Also ends at the limit without saying so; the callers therefore assert the state they waited
    // for before they trust the time.
    while (!done() && std::chrono::steady_clock::now() < until) {
        const auto before = std::chrono::steady_clock::now();
        client.app.update();
        // Only the update is timed, so the cost of the condition doesn't count as part of a frame.
        longest = std::max(longest, std::chrono::steady_clock::now() - before);
    }
    return longest;
}

TEST(SignInFlow, AKeptSessionSignsInAtOnceWhileTheSecretServiceStalls) {
    VORNHALL_REQUIRE_DISPLAY();
    AccountSite site;
    site.answer("GET /api/account", 200, ann);
    Client client(site.url());
    // NOTE: kept by a start without a secret service: the token is in the file, and this
    // start moves it into the service, which never answers.
    ASSERT_TRUE(base::write_config_file(
        "session",
        account::write_session(kept_session(site.url(), "ann@example.test", "kept-token"))));
    // Set up before the start, so that the client's first exchange with the secret service already
    // meets the one that stays silent.
    StalledSecretService stalled;
    client.start();
    const auto started = std::chrono::steady_clock::now();
    const auto longest = longest_frame_until(
        client, [&] { return client.state() == base::AppState::Lobby; }, std::chrono::seconds(20));
    ASSERT_EQ(client.state(), base::AppState::Lobby);
    // NOTE: each exchange with this service takes the whole deadline; the sign-in waited for
    // none of it, and no frame did.
    EXPECT_LT(std::chrono::steady_clock::now() - started, account::secret_deadline);
    // A frame that waited for the service would last about as long as its deadline. The service
    // must therefore be asked off the frame loop.
    EXPECT_LT(longest, std::chrono::seconds(1));
    EXPECT_EQ(site.requests("GET /api/account").size(), 1u);
    // Lets the attempt to move the token come to its end, so the file is read in its final state.
    account::wait_for_session_files();
    // The move failed, so the token must still be in the file. Taking it out before the service
    // had confirmed would lose the session.
    EXPECT_NE(::vornhall::test::read_file(client.config_file("session")).find("kept-token"),
              std::string::npos);
}

TEST(SignInFlow, ATokenInAStalledSecretServiceShowsTheFormWithoutAFreeze) {
    VORNHALL_REQUIRE_DISPLAY();
    AccountSite site;
    site.answer("GET /api/account", 200, ann);
    Client client(site.url());
    // In place of a token the file holds the marker that says the real one is in the secret
    // service. The client can't sign in without an answer from there.
    const std::string kept = account::write_session(
        kept_session(site.url(), "ann@example.test", std::string(account::protected_token)));
    ASSERT_TRUE(base::write_config_file("session", kept));
    StalledSecretService stalled;
    client.start();
    const auto longest = longest_frame_until(
        client, [&] { return std::holds_alternative<Idle>(client.screen().status); },
        std::chrono::seconds(20));
    // The service gives no token, so the client has to give up on it and show the form. The time
    // measured above counts only if this state was really reached.
    ASSERT_TRUE(std::holds_alternative<Idle>(client.screen().status));
    EXPECT_LT(longest, std::chrono::seconds(1));
    EXPECT_EQ(client.state(), base::AppState::SignIn);
    // With no token in hand there is nothing to ask the server, and the marker itself must not be
    // sent as if it were one.
    EXPECT_TRUE(site.requests("GET /api/account").empty());
    // NOTE: the token is still in the service; the file that names it stays for the next start.
    EXPECT_EQ(::vornhall::test::read_file(client.config_file("session")), kept);
}

}  // namespace sign_in_flow_test
}  // namespace
}  // namespace vornhall::sign_in
