/*
 * Answers account requests from memory, turning each into a complete HttpAnswer whether it
 * succeeds or is refused. AccountService::answer filters the path and takes the lock, then
 * State::route picks the handler. Handlers that need a session first resolve the bearer token to
 * an index into the account list, then parse the body, check it against account_rules, and only
 * then change anything. The reading helpers return std::expected with a finished refusal as the
 * error, so a handler can pass it straight back. Tokens refer to accounts by index, which works
 * because accounts are appended and never removed or reordered.
 */
#include "tests/scripted_server/accounts.hpp"

#include <algorithm>
#include <array>
#include <expected>
#include <map>
#include <random>
#include <utility>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/blake3.hpp"
#include "engine/core/hex.hpp"
#include "engine/core/json.hpp"
#include "engine/core/unicode.hpp"

#include "tests/scripted_server/account_rules.hpp"

namespace vornhall::scripted {

using account_rules::Refusal;
using net::testing::HttpAnswer;
using net::testing::HttpAsk;

namespace {

constexpr std::string_view bearer = "Bearer ";
constexpr std::string_view characters_path = "/api/characters";
constexpr std::string_view leaderboard_path = "/api/leaderboard";
constexpr std::string_view version_path = "/download/version.txt";
constexpr std::string_view executable_path = "/download/Vornhall.exe";

/// One account with what only the service sees.
struct StoredAccount {
    AccountRecord record;
    /// The e-mail address as compared (lower case); empty for a guest.
    std::string email_key;
    std::string password;
    // True by default, so an account made by add_account counts as a guest; new_account_fields is
    // what clears it. Guests are left out of e-mail matching, both at sign-in and when looking for
    // a taken address.
    bool is_guest = true;
};

HttpAnswer json_answer(unsigned status, const nlohmann::json& body) {
    return HttpAnswer{status, "application/json", body.dump()};
}

// Puts the code under "error" and the text under "message", so a refusal from account_rules and
// one made here have the same JSON shape.
HttpAnswer refusal(const Refusal& refused) {
    return json_answer(refused.status, {{"error", refused.code}, {"message", refused.message}});
}

HttpAnswer refusal(unsigned status, std::string_view code, std::string message) {
    return refusal(Refusal{status, code, std::move(message)});
}

// Success with nothing to say: status 204 carries no content, so the body stays empty.
HttpAnswer done() { return HttpAnswer{204, "application/json", ""}; }

// Folds only A to Z and leaves every other byte alone, so UTF-8 sequences survive intact. "Anna"
// and "aNNA" become the same key, while "É" and "é" stay different.
std::string lower_ascii(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

// --- Reading bodies ---

/// The body as one strict JSON object.
std::expected<nlohmann::json, HttpAnswer> read_object(std::string_view body) {
    std::expected<nlohmann::json, std::string> parsed = parse_json_strict(body);
    if (!parsed) {
        return std::unexpected(
            refusal(400, "bad_request", fmt::format("the body isn't JSON: {}", parsed.error())));
    }
    if (!parsed->is_object()) {
        return std::unexpected(refusal(400, "bad_request", "the body must be a JSON object"));
    }
    // The value is moved out because the result is a different std::expected type, with an
    // HttpAnswer in place of the parser's error text.
    return std::move(*parsed);
}

// Null is refused here like any other kind that isn't a text, but an empty text passes; limits on
// the content are left to the account rules.
std::expected<std::string, HttpAnswer> required_text(const nlohmann::json& object,
                                                     std::string_view key) {
    const auto found = object.find(std::string(key));
    if (found == object.end()) {
        return std::unexpected(refusal(400, "bad_request", fmt::format("missing field `{}`", key)));
    }
    if (!found->is_string()) {
        return std::unexpected(
            refusal(400, "bad_request", fmt::format("`{}` must be a text", key)));
    }
    return found->get<std::string>();
}

/// A key that must be present, holding a text or null.
std::expected<std::optional<std::string>, HttpAnswer> text_or_null(const nlohmann::json& object,
                                                                   std::string_view key) {
    const auto found = object.find(std::string(key));
    if (found == object.end()) {
        return std::unexpected(refusal(400, "bad_request", fmt::format("missing field `{}`", key)));
    }
    if (found->is_null()) {
        // The outer std::expected says whether the field was readable and the inner optional
        // whether it was null. Callers must test both, since a successful result can still hold no
        // text.
        return std::optional<std::string>();
    }
    if (!found->is_string()) {
        return std::unexpected(
            refusal(400, "bad_request", fmt::format("`{}` must be a text or null", key)));
    }
    return std::optional<std::string>(found->get<std::string>());
}

/// A key that must be present, holding a list of texts or null.
std::expected<std::optional<std::vector<std::string>>, HttpAnswer> texts_or_null(
    const nlohmann::json& object, std::string_view key) {
    const auto found = object.find(std::string(key));
    if (found == object.end()) {
        return std::unexpected(refusal(400, "bad_request", fmt::format("missing field `{}`", key)));
    }
    if (found->is_null()) {
        return std::optional<std::vector<std::string>>();
    }
    // An empty list passes and comes back as a present list of no items, which is not the same as
    // null. One item of another kind, as in ["a", 1], refuses the whole list, and checking first
    // keeps the conversion below from throwing.
    if (!found->is_array() ||
        !std::ranges::all_of(*found, [](const nlohmann::json& item) { return item.is_string(); })) {
        return std::unexpected(
            refusal(400, "bad_request", fmt::format("`{}` must be a list of texts or null", key)));
    }
    return std::optional<std::vector<std::string>>(found->get<std::vector<std::string>>());
}

/// The query's values by key, each once, percent escapes undone.
std::expected<std::map<std::string, std::string>, HttpAnswer> read_query(std::string_view target) {
    std::map<std::string, std::string> values;
    const std::size_t mark = target.find('?');
    if (mark == std::string_view::npos) {
        return values;
    }
    std::string_view query = target.substr(mark + 1);
    // Each pass takes the text up to the next '&'. For "class=a&spec=b" the first pass stores
    // class as "a" and leaves "spec=b"; the second finds no '&' and empties the query, which ends
    // the loop.
    while (!query.empty()) {
        const std::size_t amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        const std::size_t eq = pair.find('=');
        // Splitting comes before decoding, so an escaped "%26" or "%3D" stays part of its key or
        // value. Without a '=' the whole pair is the key and the value is empty; with several, the
        // first one splits, so "a=b=c" gives a the value "b=c".
        const std::optional<std::string> key = decode_percent(pair.substr(0, eq));
        const std::optional<std::string> value =
            decode_percent(eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1));
        if (!key || !value) {
            return std::unexpected(refusal(400, "bad_request", "the query has a broken escape"));
        }
        // emplace leaves an existing key alone and reports false, which is how a repeat is
        // noticed. Keys are compared decoded, so "a=1&%61=2" names `a` twice.
        if (!values.emplace(*key, *value).second) {
            return std::unexpected(
                refusal(400, "bad_request", fmt::format("the query names `{}` twice", *key)));
        }
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    }
    return values;
}

// --- Writing answers ---

nlohmann::json account_json(const AccountRecord& account) {
    // The conditional needs both branches to be JSON, so nullptr turns into a JSON null here. A
    // guest's answer therefore still has the "email" key.
    return {{"email", account.email ? nlohmann::json(*account.email) : nullptr},
            {"display_name", account.display_name},
            {"email_verified", false}};
}

nlohmann::json optional_json(const std::optional<std::string>& text) {
    return text ? nlohmann::json(*text) : nullptr;
}

nlohmann::json hero_json(const HeroRecord& hero) {
    return {{"class", hero.class_name},
            {"spec", optional_json(hero.spec)},
            {"talents", hero.talents},
            {"utilities", hero.utilities},
            {"opener", optional_json(hero.opener)},
            {"loadout", hero.loadout}};
}

// Lists the kinds in the order they were first caught, since record_catch appends new kinds at the
// end. With no catches the answer is an object with an empty "fish" list, not null.
nlohmann::json catches_json(const AccountRecord& account) {
    nlohmann::json fish = nlohmann::json::array();
    for (const CaughtFishRecord& one : account.catches) {
        fish.push_back({{"id", one.id},
                        {"held", one.held},
                        {"caught", one.caught},
                        {"heaviest_grams", one.heaviest_grams},
                        {"first_caught_at", one.first_caught_at}});
    }
    return {{"fish", std::move(fish)}};
}

}  // namespace

// The service's data and the handlers working on it. Its methods take no lock themselves and
// expect the caller to hold `mutex`; locking again inside one would be an error, as std::mutex is
// not recursive.
struct AccountService::State {
    explicit State(AccountOptions made) : options(std::move(made)) {}

    HttpAnswer route(const HttpAsk& ask, std::string_view path);
    std::optional<std::size_t> find_by_name(std::string_view name) const;
    std::size_t add_account(std::string name);
    std::string new_token(std::size_t account);
    void end_tokens(std::size_t account);
    std::expected<std::size_t, HttpAnswer> signed_in_account(const HttpAsk& ask) const;
    HttpAnswer signed_in(std::size_t account);
    /// The checked fields of a register or guest-save body; `keeping` is an account whose own
    /// name and address do not count as taken.
    std::expected<StoredAccount, HttpAnswer> new_account_fields(
        std::string_view body, std::optional<std::size_t> keeping) const;

    HttpAnswer guest(const HttpAsk& ask);
    HttpAnswer sign_in(const HttpAsk& ask);
    HttpAnswer register_account(const HttpAsk& ask);
    HttpAnswer save_guest(const HttpAsk& ask);
    HttpAnswer sign_out(const HttpAsk& ask);
    HttpAnswer account(const HttpAsk& ask);
    HttpAnswer characters(const HttpAsk& ask);
    HttpAnswer save_character(const HttpAsk& ask, std::string_view class_part);
    HttpAnswer settings(const HttpAsk& ask);
    HttpAnswer leaderboard(const HttpAsk& ask, std::string_view bracket_part);
    HttpAnswer fishing(const HttpAsk& ask);
    HttpAnswer crash(const HttpAsk& ask);
    HttpAnswer download(std::string_view path) const;

    // The pack may be null: new accounts then start without heroes, and every leaderboard bracket
    // is unknown.
    AccountOptions options;
    mutable std::mutex mutex;
    // An account's index is its identity: tokens store it and token_account prints it. Erasing or
    // sorting entries would silently hand live tokens to other accounts.
    std::vector<StoredAccount> accounts;
    // Maps each live token to its account's index; several tokens may name the same account. The
    // transparent std::less<> lets a string_view be looked up without building a string.
    std::map<std::string, std::size_t, std::less<>> tokens;
    std::vector<std::string> reports;
    // The last number tried for a guest name. It only goes up, so a number is not tried twice.
    std::uint64_t guests = 0;
    std::mt19937_64 random{std::random_device{}()};
};

AccountService::AccountService(AccountOptions options)
    : state_(std::make_unique<State>(std::move(options))) {}

AccountService::~AccountService() = default;

std::optional<HttpAnswer> AccountService::answer(const HttpAsk& ask, std::string_view path) {
    // The whole "/api/" prefix is claimed apart from the transport path, so an unknown API path
    // gets the 404 from route, while paths outside the service give none and leave the request to
    // the caller.
    const bool is_ours = path.starts_with("/api/") && path != "/api/transport";
    if (!is_ours && path != version_path && path != executable_path) {
        return std::nullopt;
    }
    // Held for the whole request, so the checks and the change a handler makes happen as one step.
    // Two registrations for one name cannot both find it free.
    std::lock_guard lock(state_->mutex);
    return state_->route(ask, path);
}

std::string AccountService::issue_token(std::string name) {
    std::lock_guard lock(state_->mutex);
    const std::optional<std::size_t> found = state_->find_by_name(name);
    // An account made here takes the name as given, without the checks of new_account_fields. An
    // existing account gets one more token and its earlier ones stay live.
    return state_->new_token(found ? *found : state_->add_account(std::move(name)));
}

std::optional<std::string> AccountService::token_name(std::string_view token) const {
    std::lock_guard lock(state_->mutex);
    const auto found = state_->tokens.find(token);
    if (found == state_->tokens.end()) {
        return std::nullopt;
    }
    // The name is read through the index at the time of the call, so it is the account's current
    // one. The copy can be used after the lock is released.
    return state_->accounts[found->second].record.display_name;
}

std::optional<std::string> AccountService::token_account(std::string_view token) const {
    std::lock_guard lock(state_->mutex);
    const auto found = state_->tokens.find(token);
    if (found == state_->tokens.end()) {
        return std::nullopt;
    }
    // Built from the index and not the name, so it outlasts a rename: a guest at index 3 is
    // "account 3" before and after it is saved, though the token itself changes.
    return fmt::format("account {}", found->second);
}

// Ignores ASCII case, as find_by_name does, and returns a copy: later changes to the account don't
// show in it, and editing it changes nothing here.
std::optional<AccountRecord> AccountService::find_account(std::string_view display_name) const {
    std::lock_guard lock(state_->mutex);
    const std::optional<std::size_t> found = state_->find_by_name(display_name);
    if (!found) {
        return std::nullopt;
    }
    return state_->accounts[*found].record;
}

bool AccountService::record_catch(std::string_view display_name, std::string_view id,
                                  std::uint32_t grams, std::uint64_t at) {
    std::lock_guard lock(state_->mutex);
    const std::optional<std::size_t> found = state_->find_by_name(display_name);
    if (!found) {
        return false;
    }
    std::vector<CaughtFishRecord>& catches = state_->accounts[*found].record.catches;
    // One entry is kept per fish id. A first catch of 300 grams makes an entry with held 1, caught
    // 1 and heaviest 300; a second of 200 grams raises both counts to 2 and leaves the heaviest at
    // 300.
    auto fish = std::ranges::find(catches, id, &CaughtFishRecord::id);
    if (fish == catches.end()) {
        // The counts start at zero because the shared steps below add this catch too. `at` is
        // stored only here, so later catches don't move the first time.
        catches.push_back(CaughtFishRecord{std::string(id), 0, 0, 0, at});
        // push_back may move the vector's storage, so the iterator is taken again and the earlier
        // one not reused.
        fish = catches.end() - 1;
    }
    ++fish->held;
    ++fish->caught;
    fish->heaviest_grams = std::max(fish->heaviest_grams, grams);
    return true;
}

std::vector<std::string> AccountService::crash_reports() const {
    std::lock_guard lock(state_->mutex);
    return state_->reports;
}

std::optional<std::string> decode_percent(std::string_view part) {
    std::string out;
    for (std::size_t i = 0; i < part.size(); ++i) {
        if (part[i] != '%') {
            out.push_back(part[i]);
            continue;
        }
        // Both digits must lie inside the part. For "%4" at i = 0, 2 >= 2 refuses it; for "%41", 2
        // >= 3 is false and the digits are read.
        if (i + 2 >= part.size()) {
            return std::nullopt;
        }
        const int high = hex_value(part[i + 1]);
        const int low = hex_value(part[i + 2]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        // Joins the two digits into one byte: "%41" gives 4 * 16 + 1 = 65, which is 'A'. A '+' is
        // not an escape here and stays a plus sign. The bytes are not checked for being valid
        // UTF-8.
        out.push_back(static_cast<char>(high * 16 + low));
        i += 2;
    }
    return out;
}

// --- Routes ---

HttpAnswer AccountService::State::route(const HttpAsk& ask, std::string_view path) {
    struct Route {
        std::string_view path;
        std::string_view method;
        HttpAnswer (State::*call)(const HttpAsk&);
    };
    // Calls with one fixed path and one method. Those that take two methods or carry a part in the
    // path are handled after the table; a new simple call needs a row here and a larger array
    // size.
    static constexpr std::array<Route, 9> routes{{
        {"/api/guest", "POST", &State::guest},
        {"/api/sign-in", "POST", &State::sign_in},
        {"/api/register", "POST", &State::register_account},
        {"/api/guest/save", "POST", &State::save_guest},
        {"/api/sign-out", "POST", &State::sign_out},
        {"/api/account", "GET", &State::account},
        {characters_path, "GET", &State::characters},
        {"/api/fishing", "GET", &State::fishing},
        {"/api/crash", "POST", &State::crash},
    }};
    const auto wrong_method = [&ask] {
        return refusal(405, "bad_request", fmt::format("{} isn't answered here", ask.method));
    };
    for (const Route& route : routes) {
        if (path == route.path) {
            // The path decides first and the method second, so a known path asked with the wrong
            // method gets 405 and not the 404 at the end.
            return ask.method == route.method ? (this->*route.call)(ask) : wrong_method();
        }
    }
    if (path == "/api/settings") {
        return ask.method == "GET" || ask.method == "PUT" ? settings(ask) : wrong_method();
    }
    // Reading the character after the prefix stays in range because the exact path was already
    // answered by the table, so the path is longer here. The '/' test keeps a path such as
    // "/api/charactersx" from matching.
    if (path.starts_with(characters_path) && path[characters_path.size()] == '/') {
        return ask.method == "PUT" ? save_character(ask, path.substr(characters_path.size() + 1))
                                   : wrong_method();
    }
    if (path == leaderboard_path ||
        (path.starts_with(leaderboard_path) && path[leaderboard_path.size()] == '/')) {
        // The bare path has no bracket part, and substr throws when its start lies past the end.
        // The minimum prevents that: the bare path is 16 characters, so min(16, 17) starts at the
        // end and gives an empty bracket, while a longer path skips the slash at 16.
        return ask.method == "GET"
                   ? leaderboard(ask,
                                 path.substr(std::min(path.size(), leaderboard_path.size() + 1)))
                   : wrong_method();
    }
    if (path == version_path || path == executable_path) {
        return ask.method == "GET" ? download(path) : wrong_method();
    }
    return refusal(404, "bad_request", "no such page");
}

// --- Accounts and tokens ---

std::optional<std::size_t> AccountService::State::find_by_name(std::string_view name) const {
    const std::string key = lower_ascii(name);
    for (std::size_t i = 0; i < accounts.size(); ++i) {
        if (lower_ascii(accounts[i].record.display_name) == key) {
            return i;
        }
    }
    return std::nullopt;
}

// Leaves the e-mail and password empty and the account a guest. The caller must make sure the name
// is free, since nothing is checked here. The returned index is that of the entry just appended.
std::size_t AccountService::State::add_account(std::string name) {
    StoredAccount made;
    made.record.display_name = std::move(name);
    if (options.pack) {
        made.record.heroes = account_rules::starting_heroes(*options.pack);
    }
    accounts.push_back(std::move(made));
    return accounts.size() - 1;
}

std::string AccountService::State::new_token(std::size_t account) {
    // Two 64-bit numbers, each padded with zeros to 16 hex digits, so a token is always 32
    // characters long.
    std::string token = fmt::format("{:016x}{:016x}", random(), random());
    tokens.insert_or_assign(token, account);
    return token;
}

void AccountService::State::end_tokens(std::size_t account) {
    std::erase_if(tokens, [account](const auto& entry) { return entry.second == account; });
}

// Turns the authorization header into an account index, or into the 401 to send back. The scheme
// must match exactly, including its case and single space; the rest of the header is the token.
std::expected<std::size_t, HttpAnswer> AccountService::State::signed_in_account(
    const HttpAsk& ask) const {
    if (!ask.authorization.starts_with(bearer)) {
        return std::unexpected(refusal(401, "unauthorized", "sign in first"));
    }
    const auto found = tokens.find(std::string_view(ask.authorization).substr(bearer.size()));
    if (found == tokens.end()) {
        return std::unexpected(refusal(401, "unauthorized", "the session has ended"));
    }
    return found->second;
}

// The shared ending of the calls that open a session. It adds a token without ending others, so a
// caller that wants the old ones gone must remove them first.
HttpAnswer AccountService::State::signed_in(std::size_t account) {
    const std::string token = new_token(account);
    // Whole seconds since the Unix epoch. The life of 24 * 30 = 720 hours puts the time 2,592,000
    // seconds after now.
    const auto expires = static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::seconds>(
            (std::chrono::system_clock::now() + account_token_life).time_since_epoch())
            .count());
    return json_answer(200, {{"token", token},
                             {"expires_at", expires},
                             {"account", account_json(accounts[account].record)}});
}

// Reads and checks without storing anything, so a refusal leaves the accounts as they were. The
// result has no heroes, settings or catches; registering adds the heroes, and saving a guest
// copies over only the identity fields.
std::expected<StoredAccount, HttpAnswer> AccountService::State::new_account_fields(
    std::string_view body, std::optional<std::size_t> keeping) const {
    std::expected<nlohmann::json, HttpAnswer> object = read_object(body);
    if (!object) {
        return std::unexpected(object.error());
    }
    std::expected<std::string, HttpAnswer> email = required_text(*object, "email");
    std::expected<std::string, HttpAnswer> name = required_text(*object, "display_name");
    std::expected<std::string, HttpAnswer> password = required_text(*object, "password");
    // All three fields are read before any is judged, and the first failure in this order is the
    // one reported. A body without a name and a password is told about `display_name`.
    for (const auto* field : {&email, &name, &password}) {
        if (!*field) {
            return std::unexpected(field->error());
        }
    }
    std::expected<std::string, Refusal> email_key = account_rules::check_email(*email);
    if (!email_key) {
        return std::unexpected(refusal(email_key.error()));
    }
    std::expected<std::string, Refusal> display_name = account_rules::check_display_name(*name);
    if (!display_name) {
        return std::unexpected(refusal(display_name.error()));
    }
    if (std::expected<void, Refusal> ok = account_rules::check_password(*password); !ok) {
        return std::unexpected(refusal(ok.error()));
    }
    for (std::size_t i = 0; i < accounts.size(); ++i) {
        // An empty `keeping` equals no index, so registration compares against every account.
        // Saving a guest passes its own index, which lets it keep its current name.
        if (i == keeping) {
            continue;
        }
        if (!accounts[i].is_guest && accounts[i].email_key == *email_key) {
            return std::unexpected(
                refusal(409, "email_taken", "that e-mail address already has an account"));
        }
        // Unlike the address, the name is compared with guests too, so "guest 1" is refused while
        // a "Guest 1" exists.
        if (lower_ascii(accounts[i].record.display_name) == lower_ascii(*display_name)) {
            return std::unexpected(
                refusal(409, "display_name_taken", "that display name is taken"));
        }
    }
    StoredAccount fields;
    fields.record.display_name = std::move(*display_name);
    // The address is kept with the case its owner typed, for showing; email_key holds the form
    // used for matching.
    fields.record.email = std::string(trim_white_space(*email));
    fields.email_key = std::move(*email_key);
    fields.password = std::move(*password);
    fields.is_guest = false;
    return fields;
}

// --- Sign-in calls ---

HttpAnswer AccountService::State::guest(const HttpAsk& ask) {
    if (!is_blank(ask.body)) {
        return refusal(400, "bad_request", "this call takes no body");
    }
    std::string name;
    // A registered account may already use such a name, so numbers are tried until one is free. If
    // "Guest 3" is taken when the counter is at 2, the new guest becomes "Guest 4".
    do {
        name = fmt::format("Guest {}", ++guests);
    } while (find_by_name(name));
    return signed_in(add_account(std::move(name)));
}

HttpAnswer AccountService::State::sign_in(const HttpAsk& ask) {
    std::expected<nlohmann::json, HttpAnswer> object = read_object(ask.body);
    if (!object) {
        return object.error();
    }
    std::expected<std::string, HttpAnswer> email = required_text(*object, "email");
    if (!email) {
        return email.error();
    }
    std::expected<std::string, HttpAnswer> password = required_text(*object, "password");
    if (!password) {
        return password.error();
    }
    // Must give the same form that check_email returned when the account was stored, because the
    // keys are compared for equality; a difference would lock the account out.
    const std::string key = lower_ascii(trim_white_space(*email));
    for (std::size_t i = 0; i < accounts.size(); ++i) {
        if (!accounts[i].is_guest && accounts[i].email_key == key &&
            accounts[i].password == *password) {
            return signed_in(i);
        }
    }
    // An unknown address and a wrong password get the same answer, so it doesn't tell which of the
    // two failed.
    return refusal(401, "wrong_credentials", "the e-mail address or the password is wrong");
}

HttpAnswer AccountService::State::register_account(const HttpAsk& ask) {
    std::expected<StoredAccount, HttpAnswer> fields = new_account_fields(ask.body, std::nullopt);
    if (!fields) {
        return fields.error();
    }
    // Done after all checks and before the account is stored, so it is complete when its first
    // session opens.
    if (options.pack) {
        fields->record.heroes = account_rules::starting_heroes(*options.pack);
    }
    accounts.push_back(std::move(*fields));
    return signed_in(accounts.size() - 1);
}

HttpAnswer AccountService::State::save_guest(const HttpAsk& ask) {
    std::expected<std::size_t, HttpAnswer> account = signed_in_account(ask);
    if (!account) {
        return account.error();
    }
    if (!accounts[*account].is_guest) {
        return refusal(403, "not_a_guest", "this account is no guest's");
    }
    // Passing the account's own index keeps the guest from clashing with itself. Everything that
    // can be refused is settled here, so the moves below never leave a half-saved account.
    std::expected<StoredAccount, HttpAnswer> fields = new_account_fields(ask.body, *account);
    if (!fields) {
        return fields.error();
    }
    // NOTE: the guest's heroes, settings and catches stay; its guest sessions end.
    StoredAccount& kept = accounts[*account];
    kept.record.display_name = std::move(fields->record.display_name);
    kept.record.email = std::move(fields->record.email);
    kept.email_key = std::move(fields->email_key);
    kept.password = std::move(fields->password);
    kept.is_guest = false;
    // Must come before signed_in: the other way round, the token just made for the answer would be
    // erased with the old ones.
    end_tokens(*account);
    return signed_in(*account);
}

HttpAnswer AccountService::State::sign_out(const HttpAsk& ask) {
    if (std::expected<std::size_t, HttpAnswer> account = signed_in_account(ask); !account) {
        return account.error();
    }
    // The check above has just found this token under the same lock, so find cannot return end(),
    // which erase must not be given. Only this session ends; the account's other tokens stay.
    tokens.erase(tokens.find(std::string_view(ask.authorization).substr(bearer.size())));
    return done();
}

HttpAnswer AccountService::State::account(const HttpAsk& ask) {
    std::expected<std::size_t, HttpAnswer> account = signed_in_account(ask);
    if (!account) {
        return account.error();
    }
    return json_answer(200, account_json(accounts[*account].record));
}

// --- What the account keeps ---

HttpAnswer AccountService::State::characters(const HttpAsk& ask) {
    std::expected<std::size_t, HttpAnswer> account = signed_in_account(ask);
    if (!account) {
        return account.error();
    }
    nlohmann::json heroes = nlohmann::json::array();
    for (const HeroRecord& hero : accounts[*account].record.heroes) {
        heroes.push_back(hero_json(hero));
    }
    return json_answer(200, heroes);
}

HttpAnswer AccountService::State::save_character(const HttpAsk& ask, std::string_view class_part) {
    std::expected<std::size_t, HttpAnswer> account = signed_in_account(ask);
    if (!account) {
        return account.error();
    }
    const std::optional<std::string> class_name = decode_percent(class_part);
    std::vector<HeroRecord>& heroes = accounts[*account].record.heroes;
    // A broken escape in the class is treated like a class the account doesn't hold. The lookup
    // comes before the body is read, so an unknown class answers 404 even when the body is
    // malformed.
    const auto hero =
        class_name ? std::ranges::find(heroes, *class_name, &HeroRecord::class_name) : heroes.end();
    if (hero == heroes.end()) {
        return refusal(404, "unknown_class", "no such class");
    }
    std::expected<nlohmann::json, HttpAnswer> object = read_object(ask.body);
    if (!object) {
        return object.error();
    }
    account_rules::BuildChanges changes;
    std::expected<std::optional<std::string>, HttpAnswer> spec = text_or_null(*object, "spec");
    std::expected<std::optional<std::vector<std::string>>, HttpAnswer> talents =
        texts_or_null(*object, "talents");
    std::expected<std::optional<std::vector<std::string>>, HttpAnswer> utilities =
        texts_or_null(*object, "utilities");
    std::expected<std::optional<std::string>, HttpAnswer> opener = text_or_null(*object, "opener");
    std::expected<std::optional<std::vector<std::string>>, HttpAnswer> loadout =
        texts_or_null(*object, "loadout");
    // Every key must be present, though its value may be null, and the first bad one in this order
    // is reported. If `talents` and `opener` are both missing, the answer names `talents`.
    if (!spec || !talents || !utilities || !opener || !loadout) {
        return !spec        ? spec.error()
               : !talents   ? talents.error()
               : !utilities ? utilities.error()
               : !opener    ? opener.error()
                            : loadout.error();
    }
    changes = {*spec, *talents, *utilities, *opener, *loadout};
    if (!options.pack) {
        return refusal(500, "internal", "the service has no content");
    }
    std::expected<HeroRecord, Refusal> saved =
        account_rules::apply_changes(*options.pack, *hero, changes);
    if (!saved) {
        return refusal(saved.error());
    }
    *hero = std::move(*saved);
    // Answers with the build as now stored, taken from the result of apply_changes and not from
    // the request.
    return json_answer(200, hero_json(*hero));
}

HttpAnswer AccountService::State::settings(const HttpAsk& ask) {
    std::expected<std::size_t, HttpAnswer> account = signed_in_account(ask);
    if (!account) {
        return account.error();
    }
    // A reference to the stored value, so the assignment below saves it and the shared answer at
    // the end shows the new text after a PUT and the current one after a GET.
    std::optional<std::string>& kept = accounts[*account].record.settings;
    if (ask.method == "PUT") {
        std::expected<nlohmann::json, HttpAnswer> object = read_object(ask.body);
        if (!object) {
            return object.error();
        }
        std::expected<std::optional<std::string>, HttpAnswer> text =
            text_or_null(*object, "settings");
        if (!text) {
            return text.error();
        }
        // Null skips the check and clears the saved settings. A refused text returns before the
        // assignment, so the earlier settings stay.
        if (*text) {
            if (std::expected<void, Refusal> ok = account_rules::check_settings(**text); !ok) {
                return refusal(ok.error());
            }
        }
        kept = std::move(*text);
    }
    return json_answer(200, {{"settings", optional_json(kept)}});
}

HttpAnswer AccountService::State::leaderboard(const HttpAsk& ask, std::string_view bracket_part) {
    if (std::expected<std::size_t, HttpAnswer> account = signed_in_account(ask); !account) {
        return account.error();
    }
    std::expected<std::map<std::string, std::string>, HttpAnswer> query = read_query(ask.target);
    if (!query) {
        return query.error();
    }
    // Keeps a missing key apart from an empty one: without "class" the filter is none, while
    // "?class=" passes an empty text. Keys other than the two asked for are ignored.
    const auto value = [&query](const char* key) -> std::optional<std::string> {
        const auto found = query->find(key);
        return found == query->end() ? std::nullopt : std::optional<std::string>(found->second);
    };
    const std::optional<std::string> bracket = decode_percent(bracket_part);
    // Without a pack there are no brackets to know, so the answer is the same 404; the test also
    // guards the dereference of the pack below.
    if (!bracket || !options.pack) {
        return refusal(404, "unknown_bracket", "no such bracket");
    }
    std::expected<nlohmann::json, Refusal> rows =
        account_rules::standings(*options.pack, *bracket, value("class"), value("spec"));
    return rows ? json_answer(200, *rows) : refusal(rows.error());
}

HttpAnswer AccountService::State::fishing(const HttpAsk& ask) {
    std::expected<std::size_t, HttpAnswer> account = signed_in_account(ask);
    if (!account) {
        return account.error();
    }
    return json_answer(200, catches_json(accounts[*account].record));
}

// --- Reports and the download ---

HttpAnswer AccountService::State::crash(const HttpAsk& ask) {
    // Uses the parser directly and not read_object, so the shape of the report is left to
    // check_crash_report. No token is looked up, so a client can report without a session.
    std::expected<nlohmann::json, std::string> report = parse_json_strict(ask.body);
    if (!report) {
        return refusal(400, "bad_request",
                       fmt::format("the report isn't JSON: {}", report.error()));
    }
    if (std::expected<void, Refusal> ok = account_rules::check_crash_report(*report); !ok) {
        return refusal(ok.error());
    }
    // Keeps the body exactly as received, not the parsed value written out again, so spacing and
    // key order are preserved for crash_reports.
    reports.push_back(ask.body);
    return done();
}

HttpAnswer AccountService::State::download(std::string_view path) const {
    if (!options.download) {
        return HttpAnswer{404, "text/plain; charset=utf-8", "no download is published here"};
    }
    if (path == version_path) {
        // The digest is worked out from the bytes the other path serves, so the two always agree.
        // The text ends in a newline, which a reader must drop before comparing.
        return HttpAnswer{200, "text/plain; charset=utf-8",
                          blake3_hex(blake3(std::string_view(*options.download))) + "\n"};
    }
    return HttpAnswer{200, "application/octet-stream", *options.download};
}

}  // namespace vornhall::scripted
