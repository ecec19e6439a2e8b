#pragma once
// The records of the account interface: the answers the server sends (read strictly by
// key, unknown keys skipped) and the request bodies the client sends (compact JSON, keys in
// declared order, absent values as null).
//
// Sections: answer records; answer readers; request records and writers.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/account/errors.hpp"

namespace vornhall::account {

// --- Answer records ---

/// The body of every refused answer.
struct ApiError {
    /// Required; one of the 22 names.
    ErrorCode error = ErrorCode::Internal;
    /// Required; the server's explanation.
    std::string message;

    bool operator==(const ApiError&) const = default;
};

/// The longest display name taken from the server or a kept session, in bytes: room for
/// sixteen characters of any script, with their combining marks.
inline constexpr std::size_t max_display_name = 256;

/// The account's details (also the `account` of `SignedIn` and of the kept session).
struct AccountInfo {
    /// None when missing or null (a guest account).
    std::optional<std::string> email;
    /// Required; at most `max_display_name` bytes (a longer one fails the answer).
    std::string display_name;
    /// False when missing.
    bool email_verified = false;

    bool operator==(const AccountInfo&) const = default;
};

/// The answer of sign-in, register, guest and guest save.
struct SignedIn {
    /// Required; the bearer token. A secret: never logged or shown. Only a token of RFC 6750's
    /// characters of at most 4 KiB reads (`net::is_bearer_token`); any other fails the answer.
    std::string token;
    /// Required; Unix seconds at which the token stops being valid.
    std::uint64_t expires_at = 0;
    /// Required.
    AccountInfo account;

    bool operator==(const SignedIn&) const = default;
};

/// One hero's build as the account keeps it.
struct Character {
    /// Required; JSON key "class".
    std::string class_name;
    /// None when missing or null.
    std::optional<std::string> spec;
    /// Empty when missing; null refused.
    std::vector<std::string> talents;
    /// Required.
    std::vector<std::string> loadout;
    /// Empty when missing; null refused.
    std::vector<std::string> utilities;
    /// None when missing or null.
    std::optional<std::string> opener;

    bool operator==(const Character&) const = default;
};

/// One row of a leaderboard.
struct LeaderboardEntry {
    std::string name;
    /// JSON key "class".
    std::string class_name;
    /// None when missing or null.
    std::optional<std::string> spec;
    std::uint16_t rating = 0;
    std::uint32_t games = 0;
    std::uint32_t wins = 0;

    bool operator==(const LeaderboardEntry&) const = default;
};

/// The account's synced settings (answer of loading and saving, and the save's body).
struct SavedSettings {
    /// The synced settings record in its text form; none when the account has none saved.
    std::optional<std::string> settings;

    bool operator==(const SavedSettings&) const = default;
};

/// One kind of fish the account has caught.
struct CaughtFish {
    std::string id;
    std::uint32_t held = 0;
    std::uint32_t caught = 0;
    std::uint32_t heaviest_grams = 0;
    std::uint64_t first_caught_at = 0;

    bool operator==(const CaughtFish&) const = default;
};

/// The answer of the fishing call.
struct Catches {
    /// Required.
    std::vector<CaughtFish> fish;

    bool operator==(const Catches&) const = default;
};

// --- Answer readers ---

/// Reads a whole answer text as one `T` (one of the records above, or a `std::vector` of
/// `Character` or `LeaderboardEntry`): exactly one JSON value, white space around it only.
/// Reasons include "missing field `{}`", "duplicate field `{}`" and
/// "unknown variant `{}`, expected {}"; a value of the wrong type or range is described by
/// its kind only ("invalid type: string, expected u64"), so a reason never repeats a token or
/// other secret of the answer. Nothing of a partly read answer survives.
template <class T>
[[nodiscard]] std::expected<T, std::string> read_answer(std::string_view text);

template <>
[[nodiscard]] std::expected<ApiError, std::string> read_answer(std::string_view text);
template <>
[[nodiscard]] std::expected<AccountInfo, std::string> read_answer(std::string_view text);
template <>
[[nodiscard]] std::expected<SignedIn, std::string> read_answer(std::string_view text);
template <>
[[nodiscard]] std::expected<Character, std::string> read_answer(std::string_view text);
template <>
[[nodiscard]] std::expected<std::vector<Character>, std::string> read_answer(std::string_view text);
template <>
[[nodiscard]] std::expected<LeaderboardEntry, std::string> read_answer(std::string_view text);
template <>
[[nodiscard]] std::expected<std::vector<LeaderboardEntry>, std::string> read_answer(
    std::string_view text);
template <>
[[nodiscard]] std::expected<SavedSettings, std::string> read_answer(std::string_view text);
template <>
[[nodiscard]] std::expected<Catches, std::string> read_answer(std::string_view text);

// --- Request records and writers ---

/// The sign-in body.
struct Credentials {
    std::string email;
    std::string password;
};

/// The register and guest-save body.
struct NewAccount {
    std::string email;
    std::string display_name;
    std::string password;
};

/// The save-character body; every key is always written, absent values as null.
struct CharacterBuild {
    std::optional<std::string> spec;
    std::optional<std::vector<std::string>> talents;
    std::optional<std::vector<std::string>> utilities;
    std::optional<std::string> opener;
    std::optional<std::vector<std::string>> loadout;
};

/// `{"email":…,"password":…}`, compact. Ill-formed UTF-8 becomes U+FFFD.
[[nodiscard]] std::string write_credentials(const Credentials& record);

/// `{"email":…,"display_name":…,"password":…}`, compact.
[[nodiscard]] std::string write_new_account(const NewAccount& record);

/// `{"spec":…,"talents":…,"utilities":…,"opener":…,"loadout":…}`, compact, null for absent.
[[nodiscard]] std::string write_character_build(const CharacterBuild& record);

/// `{"settings":…}`, compact, null for absent.
[[nodiscard]] std::string write_saved_settings(const SavedSettings& record);

}  // namespace vornhall::account
