#pragma once
// The scripted server's account service: every account call the client makes, answered from
// accounts kept in memory for one run (nothing is written anywhere). It checks what it is sent
// as a real service would: a body that is not one strict JSON value of the call's shape, a
// missing or ended token, a guest's call made with another account's token, a field that breaks
// the account rules or names what the content does not have, each get the refusal a client
// reads (an `ApiError` with its code, a lower-case message without a final stop).
//
// The calls: POST "/api/guest", "/api/sign-in", "/api/register", "/api/guest/save",
// "/api/sign-out"; GET "/api/account", "/api/characters", "/api/fishing",
// "/api/leaderboard/{bracket}" with "?class=" and "&spec="; PUT "/api/characters/{class}";
// GET and PUT "/api/settings"; POST "/api/crash" (no token); GET "/download/version.txt" and
// "/download/Vornhall.exe" when a download is offered.
//
// Every new account holds one hero per class of the pack (its first spec, the class's default
// bar). The leaderboard shows fixed standings drawn from the pack's classes. Tokens and
// passwords are never logged or kept in the request log.

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/pack/pack.hpp"
#include "net/tests/ws_peer.hpp"

namespace vornhall::scripted {

/// How the account service is set up.
struct AccountOptions {
    /// The content the heroes, builds and standings are checked against and drawn from.
    std::shared_ptr<const content::Pack> pack;
    /// The bytes served as "/download/Vornhall.exe", whose BLAKE3 digest "/download/version.txt"
    /// gives (none: both answer 404, as a server that publishes no download).
    std::optional<std::string> download;
};

/// One kind of fish an account has caught.
struct CaughtFishRecord {
    std::string id;
    std::uint32_t held = 0;
    std::uint32_t caught = 0;
    std::uint32_t heaviest_grams = 0;
    std::uint64_t first_caught_at = 0;
    bool operator==(const CaughtFishRecord&) const = default;
};

/// One hero's build as an account keeps it.
struct HeroRecord {
    std::string class_name;
    std::optional<std::string> spec;
    std::vector<std::string> talents;
    std::vector<std::string> utilities;
    std::optional<std::string> opener;
    std::vector<std::string> loadout;
    bool operator==(const HeroRecord&) const = default;
};

/// What the service keeps of one account (the password apart).
struct AccountRecord {
    std::string display_name;
    /// None for a guest.
    std::optional<std::string> email;
    std::vector<HeroRecord> heroes;
    /// The synced settings text; none until saved.
    std::optional<std::string> settings;
    std::vector<CaughtFishRecord> catches;
    bool operator==(const AccountRecord&) const = default;
};

/// How long a token the service issues stays valid.
inline constexpr std::chrono::hours account_token_life{24 * 30};
/// The largest synced settings text the service keeps, in bytes.
inline constexpr std::size_t max_settings_bytes = 64 * 1024;
/// The most rows a leaderboard answer holds.
inline constexpr std::size_t max_leaderboard_rows = 50;

/// The in-memory account service of one server run; every member may be called from any thread.
class AccountService {
public:
    explicit AccountService(AccountOptions options);
    AccountService(const AccountService&) = delete;
    AccountService& operator=(const AccountService&) = delete;
    ~AccountService();

    /// The answer to a request whose path (`path`, without the query) the service serves, or
    /// none for any other path.
    [[nodiscard]] std::optional<net::testing::HttpAnswer> answer(const net::testing::HttpAsk& ask,
                                                                 std::string_view path);

    /// A token of the account named `name`, made as a guest's account when there is none.
    [[nodiscard]] std::string issue_token(std::string name);
    /// The display name of the account a live token belongs to.
    [[nodiscard]] std::optional<std::string> token_name(std::string_view token) const;
    /// The lasting key of the account a live token belongs to, which saving a guest as an
    /// e-mail account under another name keeps.
    [[nodiscard]] std::optional<std::string> token_account(std::string_view token) const;
    /// The account named `display_name`, as kept now.
    [[nodiscard]] std::optional<AccountRecord> find_account(std::string_view display_name) const;
    /// Counts one catch of fish `id` weighing `grams` at `at` for the account named
    /// `display_name`; whether that account exists.
    bool record_catch(std::string_view display_name, std::string_view id, std::uint32_t grams,
                      std::uint64_t at);
    /// The crash reports received, each as its body.
    [[nodiscard]] std::vector<std::string> crash_reports() const;

    struct State;

private:
    std::unique_ptr<State> state_;
};

/// A path part with its percent escapes undone; none when an escape is broken.
[[nodiscard]] std::optional<std::string> decode_percent(std::string_view part);

}  // namespace vornhall::scripted
