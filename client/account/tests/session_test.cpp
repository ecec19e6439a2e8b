/*
 * Checks how a signed-in session becomes text and is read back, which server origin it belongs to,
 * and how it is kept in and removed from the config folder. Two fixed sessions, one without an
 * email and one with, feed most of the tests. File contents are compared with write_session of the
 * same value, so the golden strings in the first test anchor the later ones. Tests redirect or
 * clear the config folder before any file call, and start a LogCapture before the calls whose
 * lines they inspect. Where work runs on the session files' own thread, wait_for_session_files
 * must come before the disk is looked at.
 */
#include "client/account/session.hpp"

#include <filesystem>

#include <gtest/gtest.h>

#include "engine/tests/support/environment.hpp"

#include "client/account/session_files.hpp"
#include "client/account/tests/support.hpp"
#include "client/base/config_files.hpp"

namespace vornhall::account {
namespace {

using testing::ConfigFolder;
using testing::LogCapture;

// The origin test expects this URL back unchanged, so the same text can serve as the server
// argument and appear inside the golden strings.
constexpr std::string_view server = "http://127.0.0.1:8080";

// The missing email is what makes this a guest: it decides whether the guest file is written too
// and whether load_guest accepts the session.
Session guest_session() {
    return Session{"g-secret-token", 1'700'000'000, AccountInfo{std::nullopt, "Guest 7", false},
                   server_origin(server)};
}

// Verified on purpose, so that a reader falling back to false for a missing flag gives a visibly
// different value.
Session email_session() {
    return Session{"e-secret-token", 1'800'000'000,
                   AccountInfo{std::string("ann@example.com"), "Ann", true}, server_origin(server)};
}

TEST(SessionText, CompactGoldenForms) {
    // Adjacent raw literals join into one string, so the expected text is a single line without
    // spaces between fields; the space in "Guest 7" belongs to the name.
    EXPECT_EQ(write_session(guest_session()),
              R"((token:"g-secret-token",expires_at:1700000000,account:(email:None,)"
              R"(display_name:"Guest 7",email_verified:false),server:"http://127.0.0.1:8080"))");
    EXPECT_EQ(
        write_session(email_session()),
        R"((token:"e-secret-token",expires_at:1800000000,account:(email:Some("ann@example.com"),)"
        R"(display_name:"Ann",email_verified:true),server:"http://127.0.0.1:8080"))");
    EXPECT_EQ(write_kept(Kept{"ann@example.com", "mage"}),
              R"((email:"ann@example.com",class:"mage"))");
}

TEST(SessionText, TolerantReading) {
    // One text covers several liberties at once: a comment, struct names, fields in another order,
    // a trailing comma, and unknown fields whose values are a list and a nested struct.
    const auto reordered = read_session(R"(
        // a kept session
        Session(
            account: AccountInfo(display_name: "Ann", email: Some("ann@example.com"), extra: [1, 2]),
            server: "http://127.0.0.1:8080",
            expires_at: 1800000000,
            token: "e-secret-token",
            future_field: (a: 1),
        )
    )");
    ASSERT_TRUE(reordered) << reordered.error();
    Session expected = email_session();
    expected.account.email_verified = false;  // missing: false
    EXPECT_EQ(*reordered, expected);
    // Reading must undo writing exactly, including the email that is written as None.
    EXPECT_EQ(read_session(write_session(guest_session())), guest_session());

    // Without a server the session belongs to the official server.
    const auto old = read_session(R"((token:"t",expires_at:5,account:(display_name:"G")))");
    ASSERT_TRUE(old);
    EXPECT_EQ(old->account.email, std::nullopt);
    // The pair shows that a missing server is not a wildcard: the session fits the official server
    // and no longer fits the local one.
    EXPECT_TRUE(is_session_for(*old, base::OFFICIAL_SERVER));
    EXPECT_FALSE(is_session_for(*old, server));

    // Each of these texts departs from the accepted one above in one respect: a wrong struct name,
    // no token, no display name, a negative expiry.
    EXPECT_FALSE(read_session(R"(Kept(token:"t",expires_at:5,account:(display_name:"G")))"));
    EXPECT_FALSE(read_session(R"((expires_at:5,account:(display_name:"G")))"));
    EXPECT_FALSE(read_session(R"((token:"t",expires_at:5,account:(email:None)))"));
    EXPECT_FALSE(read_session(R"((token:"t",expires_at:-5,account:(display_name:"G")))"));
    // The session is complete at the second closing bracket after "G"; the stray bracket and empty
    // pair behind it must make the whole text fail.
    EXPECT_FALSE(read_session(R"((token:"t",expires_at:5,account:(display_name:"G"))) ())"));
    // A token that would break a request header is no session.
    for (const char* token : {R"(t\r\nX-Forged: 1)", R"(t\u{0}u)", "", "t e", "a=b"}) {
        // The first two tokens are raw strings, so their escapes reach read_session as backslash
        // text, the way a stored session would carry a line break or a NUL. An empty token, an
        // inner space and an inner equals sign are refused too.
        EXPECT_FALSE(read_session(std::string("(token:\"") + token +
                                  "\",expires_at:5,account:(display_name:\"G\"))"))
            << token;
    }
    // A display name is capped as the token is.
    const auto session_named = [](std::size_t length) {
        return read_session("(token:\"t\",expires_at:5,account:(display_name:\"" +
                            std::string(length, 'n') + "\"))");
    };
    // The limit itself is still accepted and one character more is not; the last case, 921600
    // characters, is far beyond it.
    EXPECT_TRUE(session_named(max_display_name));
    EXPECT_FALSE(session_named(max_display_name + 1));
    EXPECT_FALSE(session_named(900 * 1024));
}

TEST(ServerOrigin, NormalisesSchemeHostAndDefaultPort) {
    // Scheme and host become lower case, 443 goes because it is the default for https, and the
    // path is dropped.
    EXPECT_EQ(server_origin("HTTPS://Play.Example:443/base/"), "https://play.example");
    EXPECT_EQ(server_origin("http://127.0.0.1:8080"), "http://127.0.0.1:8080");
    // Port and scheme are part of the origin, so a session from one is not valid for the other.
    EXPECT_NE(server_origin("http://127.0.0.1:8080"), server_origin("http://127.0.0.1:8081"));
    EXPECT_NE(server_origin("http://play.example"), server_origin("https://play.example"));
}

TEST(SessionFiles, GuestGoesToBothFilesAndEmailOnlyToSession) {
    ConfigFolder folder;
    // A marker rather than a real session: if the email session touched the guest file, this text
    // would be gone.
    ASSERT_TRUE(base::write_config_file("guest", "old guest"));
    write_session_files(email_session());
    EXPECT_EQ(folder.file("session"), write_session(email_session()));
    EXPECT_EQ(folder.file("guest"), "old guest");

    write_session_files(guest_session());
    EXPECT_EQ(folder.file("session"), write_session(guest_session()));
    EXPECT_EQ(folder.file("guest"), write_session(guest_session()));
    const auto perms = std::filesystem::status(folder.folder() / "session.ron").permissions();
    // Masking with all and comparing for equality also proves that group and others have no bits
    // set, which testing the owner bits alone would not.
    EXPECT_EQ(perms & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST(SessionFiles, LoadingChecksExpiryServerAndGuestness) {
    ConfigFolder folder;
    write_session_files(guest_session());
    const std::uint64_t expiry = guest_session().expires_at;
    // 1699999999 is the last second at which this session still loads.
    EXPECT_EQ(load_session("session", server, expiry - 1), guest_session());
    EXPECT_EQ(load_session("session", server, expiry), std::nullopt);  // equal to now: expired
    // Only the port differs and the time is still valid, so the refusal can come from nothing but
    // the server check.
    EXPECT_EQ(load_session("session", "http://127.0.0.1:9999", expiry - 1), std::nullopt);
    EXPECT_EQ(load_guest(server, expiry - 1), guest_session());
    EXPECT_TRUE(std::filesystem::exists(folder.folder() / "session.ron"));  // left on disk

    ASSERT_TRUE(base::write_config_file("guest", write_session(email_session())));
    // At time 1 the session is far from expired and its server matches, which leaves its email as
    // the reason load_guest refuses it.
    EXPECT_EQ(load_guest(server, 1), std::nullopt);
    ASSERT_TRUE(base::write_config_file("session", "not a session"));
    EXPECT_EQ(load_session("session", server, 1), std::nullopt);
    EXPECT_EQ(load_session("nothing", server, 1), std::nullopt);
}

TEST(SessionFiles, ForgettingLogsOnlyRealFailures) {
    ConfigFolder folder;
    LogCapture log;
    forget_session();  // nothing kept: no error
    forget_guest();
    write_session_files(guest_session());
    forget_session();
    // Without this wait the existence checks could run before the removal has happened.
    wait_for_session_files();
    EXPECT_FALSE(std::filesystem::exists(folder.folder() / "session.ron"));
    EXPECT_TRUE(std::filesystem::exists(folder.folder() / "guest.ron"));
    forget_guest();
    wait_for_session_files();
    EXPECT_FALSE(std::filesystem::exists(folder.folder() / "guest.ron"));
    // The capture spans the whole test, so this covers both the calls with nothing to remove and
    // the real removals.
    EXPECT_EQ(log.text().find("couldn't"), std::string::npos) << log.text();
}

TEST(SessionFiles, KeepSessionInstallsTheResourceAndNeverLogsTheToken) {
    ConfigFolder folder;
    LogCapture log;
    ecs::App app;
    app.insert_state(base::AppState::SignIn);
    ecs::World& world = app.world();
    ecs::CommandQueue queue;
    {
        ecs::Commands commands(world, queue);
        keep_session(commands, world.resource<ecs::NextState<base::AppState>>(), guest_session());
    }
    // The session is handed over through queued commands, so the world is inspected only after
    // they are applied.
    queue.apply(world);
    ASSERT_NE(world.get_resource<Session>(), nullptr);
    EXPECT_EQ(*world.get_resource<Session>(), guest_session());
    // No frame runs here, so the move to the lobby is still a pending request.
    EXPECT_EQ(world.resource<ecs::NextState<base::AppState>>().pending(),
              std::optional(base::AppState::Lobby));
    // NOTE: the files are written on their own thread.
    wait_for_session_files();
    EXPECT_EQ(folder.file("guest"), write_session(guest_session()));
    const std::string lines = log.text();
    EXPECT_NE(lines.find("signed in as Guest 7"), std::string::npos) << lines;
    EXPECT_EQ(lines.find("g-secret-token"), std::string::npos) << lines;
}

TEST(SessionFiles, WithoutASecretServiceTheTokenStaysInItsOwnerOnlyFile) {
    // NOTE: "disabled:" is no bus address at all, so no secret service can answer.
    vornhall::test::ScopedEnvironment bus{"DBUS_SESSION_BUS_ADDRESS"};
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    // NOTE: the secret service says once per program that it can't be used; an earlier test
    // of the same program may have had it say so already.
    detail::renew_secret_service();
    ConfigFolder folder;
    LogCapture log;
    write_session_files(guest_session());
    // With no secret service to hold it, the token must be in the file text itself, exactly as
    // write_session puts it.
    EXPECT_EQ(folder.file("session"), write_session(guest_session()));
    EXPECT_EQ(load_session("session", server, 1), guest_session());
    const std::string lines = log.text();
    EXPECT_NE(lines.find("no secret service keeps the session token"), std::string::npos)
        << lines;
    EXPECT_NE(lines.find("it stays in its owner-only file"), std::string::npos) << lines;
    EXPECT_EQ(lines.find("g-secret-token"), std::string::npos) << lines;
}

TEST(SessionFiles, NoConfigFolderIsLoggedAndNeverShowsTheToken) {
    const char* names[] = {"APPDATA", "XDG_CONFIG_HOME", "HOME"};
    std::vector<std::optional<std::string>> saved;
    for (const char* name : names) {
        const char* value = std::getenv(name);
        // The value is copied into a string because the pointer from getenv may not outlive the
        // unsetenv that follows.
        saved.push_back(value ? std::optional<std::string>(value) : std::nullopt);
        ::unsetenv(name);
    }
    LogCapture log;
    write_session_files(guest_session());
    keep_selected_hero("Guest 7", "mage");
    const std::string lines = log.text();
    // The environment is put back before the log is checked; variables that were unset at the
    // start stay unset.
    for (std::size_t i = 0; i < std::size(names); ++i) {
        if (saved[i]) {
            ::setenv(names[i], saved[i]->c_str(), 1);
        }
    }
    EXPECT_NE(lines.find("couldn't keep the session: no config folder"), std::string::npos)
        << lines;
    EXPECT_NE(lines.find("couldn't keep the selected hero: no config folder"), std::string::npos);
    EXPECT_EQ(lines.find("g-secret-token"), std::string::npos);
    EXPECT_EQ(load_session("session", server, 1), std::nullopt);
}

TEST(KeptHero, CaseSensitiveOneRecordAndCarriedOver) {
    ConfigFolder folder;
    keep_selected_hero("ann@example.com", "mage");
    EXPECT_EQ(load_kept_hero("ann@example.com"), std::optional<std::string>("mage"));
    EXPECT_EQ(load_kept_hero("Ann@example.com"), std::nullopt);
    keep_selected_hero("bob@example.com", "rogue");
    // The file holds one record, so keeping bob's hero has replaced ann's.
    EXPECT_EQ(load_kept_hero("ann@example.com"), std::nullopt);

    const AccountInfo guest{std::nullopt, "Guest 7", false};
    const AccountInfo saved{std::string("new@example.com"), "Guest 7", false};
    // The key is the email when there is one and the display name otherwise, so it changes when a
    // guest gains an email.
    EXPECT_EQ(account_key(guest), "Guest 7");
    EXPECT_EQ(account_key(saved), "new@example.com");
    const std::string before = folder.file("hero");
    carry_kept_hero(guest, saved);  // the guest has none: unchanged
    EXPECT_EQ(folder.file("hero"), before);
    keep_selected_hero(account_key(guest), "priest");
    carry_kept_hero(guest, saved);
    EXPECT_EQ(load_kept_hero("new@example.com"), std::optional<std::string>("priest"));
    // The record moved from "Guest 7" to the email with its class unchanged, and no second record
    // was left behind.
    EXPECT_EQ(folder.file("hero"), R"((email:"new@example.com",class:"priest"))");
}

}  // namespace
}  // namespace vornhall::account
