// The kept session token against a real secret service (started for this program by
// with_secret_service.sh): kept there and not in the file, given back on loading, moved there
// from a file that still holds it, filed apart for each config folder, and removed with the
// file when the session is forgotten.

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "client/account/secret_store.hpp"
#include "client/account/session.hpp"
#include "client/account/tests/support.hpp"
#include "client/base/config_files.hpp"

namespace vornhall::account {
namespace {

using testing::ConfigFolder;
using testing::LogCapture;

constexpr std::string_view server = "http://127.0.0.1:8080";

/// The token the service keeps under `folder` and `name`; none when it keeps none there.
std::optional<std::string> kept_in_service(const std::filesystem::path& folder,
                                           std::string_view name) {
    static ::vornhall::account::SecretService probe;
    std::expected<std::optional<std::string>, std::string> kept = probe.look_up(folder, name);
    EXPECT_TRUE(kept) << kept.error();
    return kept ? *kept : std::nullopt;
}

/// Removes what the service keeps under `folder` and `name`.
bool clear_in_service(const std::filesystem::path& folder, std::string_view name) {
    static ::vornhall::account::SecretService probe;
    return probe.clear(folder, name).has_value();
}

Session guest(std::string token) {
    return Session{std::move(token), unix_seconds_now() + 3600,
                   AccountInfo{std::nullopt, "Guest 7", false}, server_origin(server)};
}

class SecretService : public ::testing::Test {
protected:
    void SetUp() override {
        // NOTE: without a secret service every test below would pass through the file
        // fallback; the wrapper is what makes this program worth running.
        ::vornhall::account::SecretService probe;
        const auto answered = probe.store("/vornhall-probe", "probe", "probe");
        ASSERT_TRUE(answered) << "no secret service answers (run through with_secret_service.sh): "
                              << answered.error();
        ASSERT_TRUE(probe.clear("/vornhall-probe", "probe"));
    }
};

TEST_F(SecretService, AKeptTokenIsInTheServiceAndNotInItsFiles) {
    ConfigFolder folder;
    LogCapture log;
    write_session_files(guest("g-secret-token"));
    for (const char* name : {"session", "guest"}) {
        EXPECT_EQ(folder.file(name).find("g-secret-token"), std::string::npos) << name;
        EXPECT_NE(folder.file(name).find(protected_token), std::string::npos) << name;
        EXPECT_EQ(kept_in_service(folder.folder(), name), "g-secret-token") << name;
    }
    const std::optional<Session> loaded = load_session("session", server);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->token, "g-secret-token");
    EXPECT_EQ(load_guest(server)->token, "g-secret-token");
    EXPECT_EQ(log.text().find("g-secret-token"), std::string::npos) << log.text();

    forget_session();
    wait_for_session_files();
    EXPECT_FALSE(std::filesystem::exists(folder.folder() / "session.ron"));
    EXPECT_EQ(kept_in_service(folder.folder(), "session"), std::nullopt);
    EXPECT_EQ(kept_in_service(folder.folder(), "guest"), "g-secret-token");
    forget_guest();
    wait_for_session_files();
    EXPECT_EQ(kept_in_service(folder.folder(), "guest"), std::nullopt);
}

TEST_F(SecretService, APlainTokenIsMovedIntoTheServiceOnItsFirstLoad) {
    ConfigFolder folder;
    ASSERT_TRUE(base::write_config_file("session", write_session(guest("old-plain-token"))));
    const std::optional<Session> loaded = load_session("session", server);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->token, "old-plain-token");
    EXPECT_EQ(folder.file("session").find("old-plain-token"), std::string::npos);
    EXPECT_EQ(kept_in_service(folder.folder(), "session"), "old-plain-token");
    EXPECT_EQ(load_session("session", server)->token, "old-plain-token");
}

TEST_F(SecretService, EachConfigFolderKeepsItsOwnToken) {
    std::filesystem::path first_folder;
    {
        ConfigFolder first;
        first_folder = first.folder();
        write_session_files(guest("first-token"));
        ConfigFolder second;
        write_session_files(guest("second-token"));
        EXPECT_EQ(load_session("session", server)->token, "second-token");
    }
    EXPECT_EQ(kept_in_service(first_folder, "session"), "first-token");
    ASSERT_TRUE(clear_in_service(first_folder, "session"));
}

TEST_F(SecretService, ATokenTheServiceNoLongerHoldsIsTakenAsTheFileHasIt) {
    ConfigFolder folder;
    write_session_files(guest("lost-token"));
    ASSERT_TRUE(clear_in_service(folder.folder(), "session"));
    LogCapture log;
    const std::optional<Session> loaded = load_session("session", server);
    ASSERT_TRUE(loaded);
    // NOTE: the server refuses it, and the refusal forgets the file.
    EXPECT_EQ(loaded->token, protected_token);
    EXPECT_NE(log.text().find("couldn't take the session token from the secret service"),
              std::string::npos)
        << log.text();
}

}  // namespace
}  // namespace vornhall::account
