#pragma once
// The account service's rules, apart from its routes: what an e-mail address, a display name
// and a password must be, which builds the content allows, the starting heroes, the fixed
// standings, and what a crash report must hold. Each check gives the refusal a client reads.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "content/pack/pack.hpp"
#include "tests/scripted_server/accounts.hpp"

namespace vornhall::scripted::account_rules {

/// A refused call: its HTTP status, its `ApiError` code and message.
struct Refusal {
    unsigned status = 400;
    std::string_view code = "bad_request";
    std::string message;
};

/// The changes of a build save; a field left none keeps what the hero has.
struct BuildChanges {
    std::optional<std::string> spec;
    std::optional<std::vector<std::string>> talents;
    std::optional<std::vector<std::string>> utilities;
    std::optional<std::string> opener;
    std::optional<std::vector<std::string>> loadout;
};

/// An e-mail address in the form the service compares (surrounding white space removed,
/// lower case), or `invalid_email`.
[[nodiscard]] std::expected<std::string, Refusal> check_email(std::string_view email);
/// A display name (surrounding white space removed) of 3 to 16 ASCII letters, digits and the
/// joiners space, "-" and "_", starting with a letter, a joiner only between two others; or
/// `invalid_display_name`.
[[nodiscard]] std::expected<std::string, Refusal> check_display_name(std::string_view name);
/// A password of 8 to 128 characters, or `invalid_password`.
[[nodiscard]] std::expected<void, Refusal> check_password(std::string_view password);

/// The heroes of a new account: one per class, in pack order, with the class's first spec and
/// the default bar (an empty loadout).
[[nodiscard]] std::vector<HeroRecord> starting_heroes(const content::Pack& pack);

/// `hero` with `changes` applied, checked against the pack: `unknown_class`, `unknown_spec`,
/// `invalid_talents`, `invalid_utilities`, `invalid_loadout`, and `bad_request` for an opener
/// that is no spell. A new spec drops the talents of the old one unless talents come with it.
[[nodiscard]] std::expected<HeroRecord, Refusal> apply_changes(const content::Pack& pack,
                                                               const HeroRecord& hero,
                                                               const BuildChanges& changes);

/// The synced settings text checked: at most `max_settings_bytes`, one RON value; or
/// `invalid_settings`.
[[nodiscard]] std::expected<void, Refusal> check_settings(std::string_view text);

/// The standings of a bracket key ("1v1", "2v2", "3v3", "shuffle"), narrowed to a class key
/// and a spec key (local or full), as a JSON array of `LeaderboardEntry` objects, best first;
/// `unknown_bracket`, `unknown_class` or `unknown_spec`.
[[nodiscard]] std::expected<nlohmann::json, Refusal> standings(
    const content::Pack& pack, std::string_view bracket,
    const std::optional<std::string>& class_key, const std::optional<std::string>& spec_key);

/// A crash report checked: a JSON object with "version", "platform" and "kind" (texts of at
/// most 40 characters), "message" (at most 1000), "detail" (a text of at most 12000 or null)
/// and "at" (an unsigned integer or null); or `bad_request`.
[[nodiscard]] std::expected<void, Refusal> check_crash_report(const nlohmann::json& report);

}  // namespace vornhall::scripted::account_rules
