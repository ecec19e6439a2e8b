/*
 * Turns answer texts into typed records and request records into compact JSON bodies. An answer
 * goes through `parse_then`, which parses the text and hands the tree to a reader; object readers
 * walk a table of `FieldSpec` rows, each row sending one value to a small typed reader that checks
 * it and stores it in the record. Readers nest, so a list or an inner record goes through the same
 * steps, and the first reason for failure travels up in place of the record. Writers go the other
 * way, adding keys to an ordered object one by one and serialising it through `dump`. No mutable
 * state is shared between calls.
 */
#include "client/account/records.hpp"

#include <limits>
#include <span>
#include <type_traits>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/json.hpp"
#include "net/http.hpp"

namespace vornhall::account {

namespace {

using Json = nlohmann::json;
using Done = std::expected<void, std::string>;

/// One field of record type T: its key, whether it must be present, and its reader.
template <class T>
struct FieldSpec {
    std::string_view key;
    bool is_required = false;
    // A plain function pointer, so the rows' captureless lambdas convert to it and the tables can
    // be `constexpr`. It returns a reason on failure and writes into the record being built.
    Done (*read)(const Json&, T&) = nullptr;
};

/// The kind of a JSON value for an error; the value itself is never repeated.
std::string_view describe(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::boolean:
            return "boolean";
        case Json::value_t::number_unsigned:
        case Json::value_t::number_integer:
            return "integer";
        case Json::value_t::number_float:
            return "floating point";
        case Json::value_t::string:
            return "string";
        case Json::value_t::array:
            return "sequence";
        // An object lands here and is called a map. Arrays are called sequences, and signed and
        // unsigned integers share one word, so the reasons speak of kinds and not of the library's
        // storage types.
        default:
            return "map";
    }
}

// Returns the bare `std::unexpected`, which converts to `Done` as well as to any `std::expected<T,
// std::string>`, so field readers and record readers can share it.
std::unexpected<std::string> wrong_type(const Json& value, std::string_view expected) {
    return std::unexpected(fmt::format("invalid type: {}, expected {}", describe(value), expected));
}

// Writes `out` only after the type check, so a refused value leaves the target as it was. The text
// is copied out of the JSON tree, so the record doesn't depend on the tree's lifetime.
Done read_text(const Json& value, std::string& out) {
    if (!value.is_string()) {
        return wrong_type(value, "a string");
    }
    out = value.get<std::string>();
    return {};
}

// Null clears the target and counts as success. A missing key doesn't reach this reader at all,
// and the record's default of none then stands, so both cases end the same.
Done read_optional_text(const Json& value, std::optional<std::string>& out) {
    if (value.is_null()) {
        out.reset();
        return {};
    }
    std::string text;
    if (Done done = read_text(value, text); !done) {
        return done;
    }
    out = std::move(text);
    return {};
}

Done read_texts(const Json& value, std::vector<std::string>& out) {
    if (!value.is_array()) {
        return wrong_type(value, "a sequence");
    }
    // Filled aside and moved into `out` at the end, so a bad element in the middle leaves no
    // half-read list. `emplace_back` adds an empty string and returns a reference to it, which
    // `read_text` fills in place.
    std::vector<std::string> texts;
    texts.reserve(value.size());
    for (const Json& element : value) {
        if (Done done = read_text(element, texts.emplace_back()); !done) {
            return done;
        }
    }
    out = std::move(texts);
    return {};
}

Done read_bool(const Json& value, bool& out) {
    if (!value.is_boolean()) {
        return wrong_type(value, "a boolean");
    }
    out = value.get<bool>();
    return {};
}

template <class U>
Done read_unsigned(const Json& value, U& out) {
    static_assert(std::is_unsigned_v<U>);
    constexpr std::string_view width = sizeof(U) == 2 ? "u16" : sizeof(U) == 4 ? "u32" : "u64";
    // The library's `is_number_integer` is true for signed and unsigned storage alike, and its
    // parser stores non-negative integers as unsigned. What is signed only is therefore reported
    // as negative, and this test must come before the next one, which would call -5 a wrong type.
    if (value.is_number_integer() && !value.is_number_unsigned()) {
        return std::unexpected(fmt::format("invalid value: negative integer, expected {}", width));
    }
    if (!value.is_number_unsigned()) {
        return wrong_type(value, width);
    }
    const std::uint64_t number = value.get<std::uint64_t>();
    // Compared at 64 bits before narrowing; casting first would wrap. For a 16-bit field 65535
    // passes and 65536 is refused, where a bare cast would have stored 0.
    if (number > std::numeric_limits<U>::max()) {
        return std::unexpected(
            fmt::format("invalid value: integer out of range, expected {}", width));
    }
    out = static_cast<U>(number);
    return {};
}

Done read_code(const Json& value, ErrorCode& out) {
    if (!value.is_string()) {
        return wrong_type(value, "variant identifier");
    }
    const std::string name = value.get<std::string>();
    if (const std::optional<ErrorCode> code = error_code_of(name)) {
        out = *code;
        return {};
    }
    // Builds the list of accepted names by casting each index below `error_code_count` to
    // `ErrorCode`, so the enum's values have to run from 0 without gaps. An unknown name fails the
    // whole record; it isn't mapped to a fallback code.
    std::string expected = "one of ";
    for (std::size_t i = 0; i < error_code_count; ++i) {
        expected +=
            fmt::format("{}`{}`", i == 0 ? "" : ", ", error_code_name(static_cast<ErrorCode>(i)));
    }
    return std::unexpected(fmt::format("unknown variant `{}`, expected {}", name, expected));
}

// Reads an object by key, whatever order the keys come in. Keys without a row are skipped, and an
// absent optional field keeps the default from `T out{}`. Null isn't the same as absent here: it
// goes to the field's reader, which may refuse it.
template <class T>
std::expected<T, std::string> read_object(const Json& value, std::string_view record,
                                          std::span<const FieldSpec<T>> fields) {
    if (!value.is_object()) {
        return wrong_type(value, fmt::format("struct {}", record));
    }
    T out{};
    // One flag per table row, set by a key's presence and not by its value, so a required list
    // that is present but empty counts as given.
    std::vector<bool> seen(fields.size(), false);
    // NOTE: the strict parser already refused any key given twice, so each is seen once.
    for (const auto& [key, field_value] : value.items()) {
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (fields[i].key != key) {
                continue;
            }
            seen[i] = true;
            // Ends at the first bad value, before the check for missing fields. An `ApiError` of
            // {"message": 5} is thus reported as a wrong type, not as missing `error`. `Json`
            // keeps its keys sorted, so with several bad values the first key in sorted order is
            // reported, not the first in the text.
            if (Done done = fields[i].read(field_value, out); !done) {
                return std::unexpected(std::move(done.error()));
            }
        }
    }
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].is_required && !seen[i]) {
            return std::unexpected(fmt::format("missing field `{}`", fields[i].key));
        }
    }
    return out;
}

/// A record written as an object, or as an array of its values in field order (every field,
/// nothing more).
template <class T>
std::expected<T, std::string> read_record(const Json& value, std::string_view record,
                                          std::span<const FieldSpec<T>> fields) {
    if (!value.is_array()) {
        return read_object<T>(value, record, fields);
    }
    // The array form has no keys to tell fields apart, so the length must match the table exactly,
    // optional fields included. This check also keeps `value[i]` below within bounds.
    if (value.size() != fields.size()) {
        return std::unexpected(fmt::format("invalid length {}, expected struct {} with {} elements",
                                           value.size(), record, fields.size()));
    }
    T out{};
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (Done done = fields[i].read(value[i], out); !done) {
            return std::unexpected(std::move(done.error()));
        }
    }
    return out;
}

// Applies one element reader to an array, keeping its order. The first bad element fails the whole
// list, so callers don't get a shortened one; an empty array gives an empty list.
template <class T>
std::expected<std::vector<T>, std::string> read_list(
    const Json& value, std::expected<T, std::string> (*read_element)(const Json&)) {
    if (!value.is_array()) {
        return wrong_type(value, "a sequence");
    }
    std::vector<T> out;
    out.reserve(value.size());
    for (const Json& element : value) {
        std::expected<T, std::string> read = read_element(element);
        if (!read) {
            return std::unexpected(std::move(read.error()));
        }
        out.push_back(std::move(*read));
    }
    return out;
}

// Shortens a duplicate-field reason to the part before " at line"; other parse reasons pass
// through unchanged.
std::expected<Json, std::string> parse(std::string_view text) {
    std::expected<Json, std::string> parsed = parse_json_strict(text);
    if (!parsed && parsed.error().starts_with("duplicate field")) {
        // NOTE: the reason names the field alone, as the other field reasons do.
        if (const std::size_t at = parsed.error().find(" at line"); at != std::string::npos) {
            parsed.error().resize(at);
        }
    }
    return parsed;
}

// Joins parsing and reading for the `read_answer` specialisations. The tree lives only until
// `read` returns, so a reader must copy what it keeps and not hold views into the tree.
template <class T>
std::expected<T, std::string> parse_then(std::string_view text,
                                         std::expected<T, std::string> (*read)(const Json&)) {
    std::expected<Json, std::string> parsed = parse(text);
    if (!parsed) {
        return std::unexpected(std::move(parsed.error()));
    }
    return read(*parsed);
}

// --- Field tables ---

constexpr FieldSpec<ApiError> api_error_fields[] = {
    {"error", true, [](const Json& v, ApiError& r) { return read_code(v, r.error); }},
    {"message", true, [](const Json& v, ApiError& r) { return read_text(v, r.message); }},
};

/// A display name: a text of at most `max_display_name` bytes, so a server's oversized
/// name never reaches the log, the screen or the kept session.
Done read_display_name(const Json& value, std::string& out) {
    std::string name;
    if (Done done = read_text(value, name); !done) {
        return done;
    }
    // Counts bytes of UTF-8, not characters: 256 bytes pass and 257 fail, so a name in a script
    // with three bytes a character reaches the limit after 85 characters. The reason gives the
    // limit and not the name.
    if (name.size() > max_display_name) {
        return std::unexpected(fmt::format(
            "invalid value: the display name is longer than {} bytes", max_display_name));
    }
    out = std::move(name);
    return {};
}

// A missing or null `email` reads as none, but `email_verified` may only be left out: null reaches
// `read_bool` and is refused.
constexpr FieldSpec<AccountInfo> account_fields[] = {
    {"email", false, [](const Json& v, AccountInfo& r) { return read_optional_text(v, r.email); }},
    {"display_name", true,
     [](const Json& v, AccountInfo& r) { return read_display_name(v, r.display_name); }},
    {"email_verified", false,
     [](const Json& v, AccountInfo& r) { return read_bool(v, r.email_verified); }},
};

std::expected<AccountInfo, std::string> account_of(const Json& value) {
    return read_object<AccountInfo>(value, "AccountInfo", account_fields);
}

/// A token the server issued: only a bearer token is taken, so nothing else is ever kept or
/// written into a request's headers.
Done read_token(const Json& value, std::string& out) {
    std::string token;
    if (Done done = read_text(value, token); !done) {
        return done;
    }
    if (!net::is_bearer_token(token)) {
        // The reason states the rule and leaves out the refused text, since reasons may be logged
        // or shown and the text could be a secret.
        return std::unexpected(fmt::format(
            "invalid value: the token isn't a bearer token of at most {} characters",
            net::max_bearer_token));
    }
    out = std::move(token);
    return {};
}

constexpr FieldSpec<SignedIn> signed_in_fields[] = {
    {"token", true, [](const Json& v, SignedIn& r) { return read_token(v, r.token); }},
    {"expires_at", true, [](const Json& v, SignedIn& r) { return read_unsigned(v, r.expires_at); }},
    {"account", true,
     [](const Json& v, SignedIn& r) -> Done {
         // The nested account goes through the same table as a standalone one, so the name limit
         // holds here too and a bad account fails the whole sign-in answer with the account's own
         // reason.
         std::expected<AccountInfo, std::string> account = account_of(v);
         if (!account) {
             return std::unexpected(std::move(account.error()));
         }
         r.account = std::move(*account);
         return {};
     }},
};

// Keys are the names in the JSON and can differ from the members: "class" fills `class_name`.
// `loadout` must be present but may be an empty array, while `talents` and `utilities` may be left
// out.
constexpr FieldSpec<Character> character_fields[] = {
    {"class", true, [](const Json& v, Character& r) { return read_text(v, r.class_name); }},
    {"spec", false, [](const Json& v, Character& r) { return read_optional_text(v, r.spec); }},
    {"talents", false, [](const Json& v, Character& r) { return read_texts(v, r.talents); }},
    {"loadout", true, [](const Json& v, Character& r) { return read_texts(v, r.loadout); }},
    {"utilities", false, [](const Json& v, Character& r) { return read_texts(v, r.utilities); }},
    {"opener", false, [](const Json& v, Character& r) { return read_optional_text(v, r.opener); }},
};

std::expected<Character, std::string> character_of(const Json& value) {
    // `T` is spelled out because it can't be deduced from a plain array passed where a span is
    // expected.
    return read_object<Character>(value, "Character", character_fields);
}

// `rating` is 16 bits wide and `games` and `wins` are 32, so a rating of 70000 fails the row, and
// through `read_list` the whole leaderboard answer.
constexpr FieldSpec<LeaderboardEntry> entry_fields[] = {
    {"name", true, [](const Json& v, LeaderboardEntry& r) { return read_text(v, r.name); }},
    {"class", true, [](const Json& v, LeaderboardEntry& r) { return read_text(v, r.class_name); }},
    {"spec", false,
     [](const Json& v, LeaderboardEntry& r) { return read_optional_text(v, r.spec); }},
    {"rating", true, [](const Json& v, LeaderboardEntry& r) { return read_unsigned(v, r.rating); }},
    {"games", true, [](const Json& v, LeaderboardEntry& r) { return read_unsigned(v, r.games); }},
    {"wins", true, [](const Json& v, LeaderboardEntry& r) { return read_unsigned(v, r.wins); }},
};

std::expected<LeaderboardEntry, std::string> entry_of(const Json& value) {
    return read_object<LeaderboardEntry>(value, "LeaderboardEntry", entry_fields);
}

// With its one field optional, an empty object is a valid answer and means none saved. The
// settings stay a plain string here; their content isn't parsed.
constexpr FieldSpec<SavedSettings> settings_fields[] = {
    {"settings", false,
     [](const Json& v, SavedSettings& r) { return read_optional_text(v, r.settings); }},
};

// Row order is part of the format here, because `read_record` also accepts a fish as an array:
// ["x", 2, 5, 900, 1000] reads as id "x", held 2, caught 5, heaviest 900 and first caught at 1000.
// Moving a row would silently change which number goes where.
constexpr FieldSpec<CaughtFish> fish_fields[] = {
    {"id", true, [](const Json& v, CaughtFish& r) { return read_text(v, r.id); }},
    {"held", true, [](const Json& v, CaughtFish& r) { return read_unsigned(v, r.held); }},
    {"caught", true, [](const Json& v, CaughtFish& r) { return read_unsigned(v, r.caught); }},
    {"heaviest_grams", true,
     [](const Json& v, CaughtFish& r) { return read_unsigned(v, r.heaviest_grams); }},
    {"first_caught_at", true,
     [](const Json& v, CaughtFish& r) { return read_unsigned(v, r.first_caught_at); }},
};

std::expected<CaughtFish, std::string> fish_of(const Json& value) {
    return read_record<CaughtFish>(value, "CaughtFish", fish_fields);
}

// Both levels accept the array form, so [[["x", 2, 5, 900, 1000]]] also reads as one fish: the
// outer array is the record with its single field, the next is the list and the innermost is the
// fish.
constexpr FieldSpec<Catches> catches_fields[] = {
    {"fish", true,
     [](const Json& v, Catches& r) -> Done {
         std::expected<std::vector<CaughtFish>, std::string> fish = read_list(v, &fish_of);
         if (!fish) {
             return std::unexpected(std::move(fish.error()));
         }
         r.fish = std::move(*fish);
         return {};
     }},
};

// --- Writing ---

std::string dump(const nlohmann::ordered_json& value) {
    return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

nlohmann::ordered_json optional_value(const std::optional<std::string>& text) {
    return text ? nlohmann::ordered_json(*text) : nlohmann::ordered_json(nullptr);
}

nlohmann::ordered_json optional_value(const std::optional<std::vector<std::string>>& texts) {
    if (!texts) {
        return nullptr;
    }
    // Starts as an explicit array because a default-constructed value is null: an empty list has
    // to be written as [], distinct from the null that stands for an absent one.
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const std::string& text : *texts) {
        list.push_back(text);
    }
    return list;
}

}  // namespace

// The record type is deduced from the return type, which is how each specialisation is matched to
// its declaration. Here the top level must be an object; an array is refused.
template <>
std::expected<ApiError, std::string> read_answer(std::string_view text) {
    return parse_then<ApiError>(
        text, [](const Json& v) { return read_object<ApiError>(v, "ApiError", api_error_fields); });
}

template <>
std::expected<AccountInfo, std::string> read_answer(std::string_view text) {
    return parse_then<AccountInfo>(text, &account_of);
}

template <>
std::expected<SignedIn, std::string> read_answer(std::string_view text) {
    return parse_then<SignedIn>(
        text, [](const Json& v) { return read_object<SignedIn>(v, "SignedIn", signed_in_fields); });
}

template <>
std::expected<Character, std::string> read_answer(std::string_view text) {
    return parse_then<Character>(text, &character_of);
}

template <>
std::expected<std::vector<Character>, std::string> read_answer(std::string_view text) {
    return parse_then<std::vector<Character>>(
        text, [](const Json& v) { return read_list(v, &character_of); });
}

template <>
std::expected<LeaderboardEntry, std::string> read_answer(std::string_view text) {
    return parse_then<LeaderboardEntry>(text, &entry_of);
}

template <>
std::expected<std::vector<LeaderboardEntry>, std::string> read_answer(std::string_view text) {
    return parse_then<std::vector<LeaderboardEntry>>(
        text, [](const Json& v) { return read_list(v, &entry_of); });
}

template <>
std::expected<SavedSettings, std::string> read_answer(std::string_view text) {
    return parse_then<SavedSettings>(text, [](const Json& v) {
        return read_object<SavedSettings>(v, "SavedSettings", settings_fields);
    });
}

// Uses `read_record` where the other single-record answers use `read_object`, so this answer may
// also come as an array at the top level.
template <>
std::expected<Catches, std::string> read_answer(std::string_view text) {
    return parse_then<Catches>(
        text, [](const Json& v) { return read_record<Catches>(v, "Catches", catches_fields); });
}

// `ordered_json` writes keys in the order they are first assigned, so the order of these
// statements is the order in the body; plain `Json` would sort them. The result holds the password
// in clear text, so it belongs in the request body and not in a log.
std::string write_credentials(const Credentials& record) {
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    body["email"] = record.email;
    body["password"] = record.password;
    return dump(body);
}

std::string write_new_account(const NewAccount& record) {
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    body["email"] = record.email;
    body["display_name"] = record.display_name;
    body["password"] = record.password;
    return dump(body);
}

// Each key is assigned even when its value is absent, so the body has the same five keys whatever
// is set. For a build with only an empty `talents` list, `talents` is [] and the other four are
// null.
std::string write_character_build(const CharacterBuild& record) {
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    body["spec"] = optional_value(record.spec);
    body["talents"] = optional_value(record.talents);
    body["utilities"] = optional_value(record.utilities);
    body["opener"] = optional_value(record.opener);
    body["loadout"] = optional_value(record.loadout);
    return dump(body);
}

std::string write_saved_settings(const SavedSettings& record) {
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    body["settings"] = optional_value(record.settings);
    return dump(body);
}

}  // namespace vornhall::account
