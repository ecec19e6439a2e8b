// The account service: each call's answer, the refusals of what it is sent (bodies, tokens,
// fields, builds, settings, filters, reports), what one account's token can reach, and the
// calls over the loopback server's HTTP.

#include "tests/scripted_server/accounts.hpp"

#include <chrono>
#include <future>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/blake3.hpp"

#include "content/pack/lookups.hpp"
#include "net/http.hpp"
#include "net/runtime.hpp"
#include "tests/scripted_server/game_server.hpp"
#include "tests/scripted_server/scenarios.hpp"

namespace vornhall::scripted {
namespace {

using net::testing::HttpAnswer;
using net::testing::HttpAsk;

/// A service over the built-in content.
struct Service {
    // Each `Service` starts with its own empty set of accounts, so no token or name carries over
    // between tests. The second option is left empty, which means this service has no program to
    // download.
    AccountService service{AccountOptions{builtin_pack(), std::nullopt}};

    HttpAnswer call(std::string method, std::string target, std::string body = {},
                    std::string token = {}) {
        // Must be taken before `target` is moved into the request below.
        // `/api/leaderboard/2v2?class=mage` gives the path `/api/leaderboard/2v2`; without a `?`,
        // `find` returns npos and the whole target is the path. The request itself keeps the
        // query.
        const std::string path = target.substr(0, target.find('?'));
        // An empty token sends an empty authorization value, not a bare `Bearer `, so leaving the
        // argument out stands for a caller who is not signed in.
        HttpAsk ask{std::move(method), std::move(target),
                    token.empty() ? std::string() : "Bearer " + token, std::move(body)};
        std::optional<HttpAnswer> answered = service.answer(ask, path);
        // An empty optional means the service does not claim the path at all, which differs from a
        // 404. It is a failure for calls made through here, and the default answer lets the test
        // go on and report it without dereferencing nothing.
        EXPECT_TRUE(answered.has_value()) << path;
        return answered.value_or(HttpAnswer{});
    }

    /// The token of a new registered account.
    std::string register_account(const std::string& email, const std::string& name) {
        // The password is the same for every account made here, so a test can sign in again
        // knowing only the address. A refused registration fails the expectation and returns an
        // empty token, without reading a token from the error body.
        const HttpAnswer made = call(
            "POST", "/api/register",
            nlohmann::json{{"email", email}, {"display_name", name}, {"password", "correct horse"}}
                .dump());
        EXPECT_EQ(made.status, 200) << made.body;
        return made.status == 200 ? nlohmann::json::parse(made.body)["token"].get<std::string>()
                                  : std::string();
    }

    // The call is made with an empty body on purpose: the guest call refuses even `{}`.
    std::string guest_token() {
        const HttpAnswer made = call("POST", "/api/guest");
        EXPECT_EQ(made.status, 200) << made.body;
        return nlohmann::json::parse(made.body)["token"].get<std::string>();
    }
};

/// The `ApiError` code of a refusal ("" when the body is none).
std::string code_of(const HttpAnswer& answer) {
    // With exceptions turned off, text that is not JSON parses to a discarded value, which is no
    // object and so ends as "". Successful answers lack the `error` and `message` pair and give ""
    // too, which lets the case tables below write "" for a row that should succeed.
    const nlohmann::json body = nlohmann::json::parse(answer.body, nullptr, false);
    if (!body.is_object() || !body.contains("error") || !body.contains("message")) {
        return "";
    }
    return body["error"].get<std::string>();
}

const content::Pack& pack() { return *builtin_pack(); }

// The pack refers to spells by index into its spell list, while the HTTP calls name them by string
// id; this goes from the first to the second.
std::string spell_name(content::SpellId id) { return pack().spells[id].id; }

// Keeps two sessions of one account open at once, one from registering and one from signing in, so
// that signing out can be seen to end only the session whose token was sent.
TEST(AccountService, RegistersSignsInAndSignsOut) {
    Service s;
    const HttpAnswer made = s.call(
        "POST", "/api/register",
        R"({"email":"Ana@Example.org","display_name":"Ana Vale","password":"correct horse"})");
    ASSERT_EQ(made.status, 200) << made.body;
    const nlohmann::json signed_in = nlohmann::json::parse(made.body);
    EXPECT_EQ(signed_in["account"], (nlohmann::json{{"email", "Ana@Example.org"},
                                                    {"display_name", "Ana Vale"},
                                                    {"email_verified", false}}));
    const auto now =
        static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::seconds>(
                                       std::chrono::system_clock::now().time_since_epoch())
                                       .count());
    // `expires_at` counts seconds since the epoch, so a new session has to last more than 24 *
    // 3600 = 86400 seconds from now.
    EXPECT_GT(signed_in["expires_at"].get<std::uint64_t>(), now + 24 * 3600);

    // The address compares without case and surrounding blanks; the password exactly.
    const HttpAnswer again = s.call("POST", "/api/sign-in",
                                    R"({"email":" ana@example.ORG ","password":"correct horse"})");
    ASSERT_EQ(again.status, 200) << again.body;
    const std::string token = nlohmann::json::parse(again.body)["token"].get<std::string>();
    // The two tokens have to differ, or the check at the end that the first session outlives the
    // second would prove nothing.
    EXPECT_NE(token, signed_in["token"].get<std::string>());
    // One body has the right address with a capital in the password, the other an address nobody
    // registered. Both get the same status and code, so the answer does not tell which half was
    // wrong.
    for (const char* body : {R"({"email":"ana@example.org","password":"Correct horse"})",
                             R"({"email":"bo@example.org","password":"correct horse"})"}) {
        const HttpAnswer wrong = s.call("POST", "/api/sign-in", body);
        EXPECT_EQ(wrong.status, 401);
        EXPECT_EQ(code_of(wrong), "wrong_credentials");
    }
    EXPECT_EQ(s.service.token_name(token), "Ana Vale");

    EXPECT_EQ(s.call("GET", "/api/account", "", token).status, 200);
    EXPECT_EQ(s.call("POST", "/api/sign-out", "", token).status, 204);
    // The session signed out has ended; the other one lives on.
    const HttpAnswer ended = s.call("GET", "/api/account", "", token);
    EXPECT_EQ(ended.status, 401);
    EXPECT_EQ(code_of(ended), "unauthorized");
    EXPECT_FALSE(s.service.token_name(token).has_value());
    EXPECT_EQ(s.call("GET", "/api/account", "", signed_in["token"].get<std::string>()).status, 200);
}

TEST(AccountService, RefusesWhatARegistrationMayNotBe) {
    Service s;
    // Occupies one address and one display name for the two 409 rows at the end of the table,
    // which repeat them in other letter case.
    s.register_account("taken@example.org", "Taken");
    struct Case {
        std::string body;
        unsigned status;
        std::string code;
    };
    // Takes strings only, so it always yields well-formed JSON with all three fields. Rows that
    // need broken JSON, a missing or repeated key, or a number for a name are written out as raw
    // text.
    const auto with = [](std::string email, std::string name, std::string password) {
        return nlohmann::json{{"email", email}, {"display_name", name}, {"password", password}}
            .dump();
    };
    // The rows go from the shape of the body to its fields. A repeated `email` key is refused as a
    // malformed body and not settled by taking the last one. Among the names, `Ab` has 2 letters
    // and `Abcdefghijklmnopq` has 17; both are refused while `Abc` passes below. The password row
    // has 7 characters, and 8 are enough elsewhere in this file.
    const std::vector<Case> cases = {
        {"", 400, "bad_request"},
        {"{\"email\":", 400, "bad_request"},
        {"[1,2]", 400, "bad_request"},
        {R"({"email":"a@b.org","display_name":"Abc"})", 400, "bad_request"},
        {R"({"email":"a@b.org","display_name":7,"password":"12345678"})", 400, "bad_request"},
        {R"({"email":"a@b.org","email":"c@d.org","display_name":"Abc","password":"12345678"})", 400,
         "bad_request"},
        {with("no-at.example.org", "Abc", "12345678"), 400, "invalid_email"},
        {with("two@at@example.org", "Abc", "12345678"), 400, "invalid_email"},
        {with("a@localhost", "Abc", "12345678"), 400, "invalid_email"},
        {with("a b@example.org", "Abc", "12345678"), 400, "invalid_email"},
        {with("a@b.org", "Ab", "12345678"), 400, "invalid_display_name"},
        {with("a@b.org", "Abcdefghijklmnopq", "12345678"), 400, "invalid_display_name"},
        {with("a@b.org", "9lives", "12345678"), 400, "invalid_display_name"},
        {with("a@b.org", "Ab  cd", "12345678"), 400, "invalid_display_name"},
        {with("a@b.org", "Abcd-", "12345678"), 400, "invalid_display_name"},
        {with("a@b.org", "Ab\u00e9cd", "12345678"), 400, "invalid_display_name"},
        {with("a@b.org", "Abc", "1234567"), 400, "invalid_password"},
        {with("TAKEN@example.org", "Other", "12345678"), 409, "email_taken"},
        {with("a@b.org", "tAKEN", "12345678"), 409, "display_name_taken"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        const HttpAnswer answer = s.call("POST", "/api/register", c.body);
        EXPECT_EQ(answer.status, c.status) << answer.body;
        EXPECT_EQ(code_of(answer), c.code);
    }
    // Nothing refused was made: the address is still free.
    EXPECT_FALSE(s.service.find_account("Abc").has_value());
    // Reuses the address and name that the refused rows sent. Had one of those rows stored either,
    // this would be answered with 409 and the helper would return an empty token.
    EXPECT_FALSE(s.register_account("a@b.org", "Abc").empty());
}

// Saving turns the guest's account into a registered one in place: the account id stays, while the
// name and the session token change. Settings and a catch are stored first so that there is
// something to lose.
TEST(AccountService, SavesAGuestWithWhatItHad) {
    Service s;
    const std::string guest = s.guest_token();
    // The name matters beyond display: `record_catch` and `find_account` look accounts up by it.
    const std::string name = *s.service.token_name(guest);
    EXPECT_TRUE(name.starts_with("Guest ")) << name;
    const std::optional<std::string> guest_account = s.service.token_account(guest);
    ASSERT_TRUE(guest_account.has_value());
    EXPECT_NE(s.service.token_account(s.guest_token()), guest_account) << "another guest";
    EXPECT_EQ(code_of(s.call("POST", "/api/guest", "{}")), "bad_request");
    // The `~` delimiter is needed because the settings text itself contains `)"`, which would end
    // a plain raw string early.
    ASSERT_EQ(s.call("PUT", "/api/settings", R"~({"settings":"(volume: 0.5)"})~", guest).status,
              200);
    ASSERT_TRUE(s.service.record_catch(name, "brown_mudfin", 900, 1700000000));

    const std::string account =
        R"({"email":"g@example.org","display_name":"Saved","password":"12345678"})";
    // The same body is sent again with the token below and succeeds, so the refusal here must not
    // have claimed the address or the name.
    const HttpAnswer no_token = s.call("POST", "/api/guest/save", account);
    EXPECT_EQ(no_token.status, 401);
    EXPECT_EQ(code_of(no_token), "unauthorized");
    const HttpAnswer saved = s.call("POST", "/api/guest/save", account, guest);
    ASSERT_EQ(saved.status, 200) << saved.body;
    const nlohmann::json signed_in = nlohmann::json::parse(saved.body);
    EXPECT_EQ(signed_in["account"]["email"], "g@example.org");
    const std::string token = signed_in["token"].get<std::string>();

    // The guest's session ended; the account kept its settings, catches and heroes.
    EXPECT_EQ(s.call("GET", "/api/account", "", guest).status, 401);
    EXPECT_EQ(nlohmann::json::parse(s.call("GET", "/api/settings", "", token).body)["settings"],
              "(volume: 0.5)");
    EXPECT_EQ(nlohmann::json::parse(s.call("GET", "/api/fishing", "", token).body)["fish"].size(),
              1u);
    EXPECT_FALSE(s.service.find_account(name).has_value());
    // An account has one hero for each class of the pack, whether or not the player ever changed
    // it.
    EXPECT_EQ(s.service.find_account("Saved")->heroes.size(), pack().classes.size());
    EXPECT_EQ(s.service.token_name(token), "Saved");
    EXPECT_EQ(s.service.token_account(token), guest_account) << "the same account, renamed";

    // A registered account is no guest; and the saved address now signs in.
    const HttpAnswer again =
        s.call("POST", "/api/guest/save",
               R"({"email":"h@example.org","display_name":"Other","password":"12345678"})", token);
    // 403 and not 401: the token is alive, but its account is already registered. The address and
    // name in the body are both free, so they cannot be the cause.
    EXPECT_EQ(again.status, 403);
    EXPECT_EQ(code_of(again), "not_a_guest");
    EXPECT_EQ(
        s.call("POST", "/api/sign-in", R"({"email":"g@example.org","password":"12345678"})").status,
        200);
}

TEST(AccountService, RefusesCallsWithoutALiveToken) {
    Service s;
    // The calls that need a session. Registering, signing in, making a guest and sending a crash
    // report are absent because they work without a token.
    const std::vector<std::pair<std::string, std::string>> calls = {
        {"GET", "/api/account"},  {"GET", "/api/characters"}, {"PUT", "/api/characters/mage"},
        {"GET", "/api/settings"}, {"PUT", "/api/settings"},   {"GET", "/api/leaderboard/2v2"},
        {"GET", "/api/fishing"},  {"POST", "/api/sign-out"},  {"POST", "/api/guest/save"},
    };
    for (const auto& [method, path] : calls) {
        for (const std::string& token : {std::string(), std::string("never-issued")}) {
            SCOPED_TRACE(method + " " + path + " " + token);
            // `{}` is not a valid body for several of these calls; `PUT /api/settings` answers it
            // with 400 when the token is good. Getting 401 here shows that the token is checked
            // before the body.
            const HttpAnswer answer = s.call(method, path, "{}", token);
            EXPECT_EQ(answer.status, 401);
            EXPECT_EQ(code_of(answer), "unauthorized");
        }
    }
    // A token sent under another scheme is no bearer token.
    const std::string token = s.guest_token();
    // Built by hand because `call` puts `Bearer ` in front of any token it is given. The token
    // itself is alive, so only the scheme can be the reason for the 401.
    HttpAsk basic{"GET", "/api/account", "Basic " + token, ""};
    EXPECT_EQ(s.service.answer(basic, "/api/account")->status, 401);
    // Known paths with the wrong method, and unknown paths.
    EXPECT_EQ(s.call("GET", "/api/sign-in").status, 405);
    EXPECT_EQ(s.call("DELETE", "/api/characters/mage", "", token).status, 405);
    EXPECT_EQ(s.call("GET", "/api/nothing").status, 404);
    // No answer at all, unlike the 404 above: these paths are left for whoever called the service
    // to handle. Being under `/api/` does not decide it, since `/api/nothing` is answered and
    // `/api/transport` is not.
    EXPECT_FALSE(s.service.answer(HttpAsk{"GET", "/assets/x", "", ""}, "/assets/x").has_value());
    EXPECT_FALSE(
        s.service.answer(HttpAsk{"GET", "/api/transport", "", ""}, "/api/transport").has_value());
}

TEST(AccountService, KeepsEachAccountsHeroesApart) {
    Service s;
    const std::string ana = s.register_account("ana@example.org", "Ana");
    const std::string bo = s.register_account("bo@example.org", "Bo Rin");
    const nlohmann::json heroes =
        nlohmann::json::parse(s.call("GET", "/api/characters", "", ana).body);
    ASSERT_EQ(heroes.size(), pack().classes.size());
    // Heroes are listed in the pack's class order, and an untouched hero has its class's first
    // spec and an empty bar.
    EXPECT_EQ(heroes[0]["class"], pack().classes[0].id);
    EXPECT_EQ(heroes[0]["spec"], pack().classes[0].specs[0].id);
    EXPECT_EQ(heroes[0]["loadout"], nlohmann::json::array());

    const content::ClassEntry& mage = pack().classes[*content::find_class_by_name(pack(), "mage")];
    // The two spells are put in the reverse of their order in the class, so a service that sorted
    // the bar into pack order would fail the comparison.
    const std::string bar =
        nlohmann::json::array({spell_name(mage.spells[1]), spell_name(mage.spells[0])}).dump();
    // Null fields leave the hero's values as they are, so only the bar changes. `bar` is already
    // JSON text and is joined in without quotes.
    const HttpAnswer saved = s.call(
        "PUT", "/api/characters/mage",
        R"({"spec":null,"talents":null,"utilities":null,"opener":null,"loadout":)" + bar + "}",
        ana);
    ASSERT_EQ(saved.status, 200) << saved.body;
    EXPECT_EQ(nlohmann::json::parse(saved.body)["loadout"].dump(), bar);
    // Ana's token changed Ana's mage only.
    for (const auto& [token, loadout] : {std::pair{ana, bar}, std::pair{bo, std::string("[]")}}) {
        for (const nlohmann::json& hero :
             nlohmann::json::parse(s.call("GET", "/api/characters", "", token).body)) {
            if (hero["class"] == "mage") {
                EXPECT_EQ(hero["loadout"].dump(), loadout);
            }
        }
    }
}

TEST(AccountService, ChecksBuildsAgainstTheContent) {
    Service s;
    const std::string token = s.guest_token();
    const content::ClassEntry& mage = pack().classes[*content::find_class_by_name(pack(), "mage")];
    // The second spec is used because a new hero already has the first; saving that one would not
    // show that the spec was stored.
    const content::Spec& second = mage.specs.at(1);
    // Talents are indexed by row and then by choice within the row. These two come from different
    // rows, so that one of them can be sent in the wrong place.
    const std::string first_talent = second.talents.at(0).at(0).id;
    const std::string other_row_talent = second.talents.at(1).at(0).id;
    const std::string utility = spell_name(pack().utilities.at(0));
    const std::string spell = spell_name(mage.spells.at(0));
    // Takes JSON values and not strings, so a row can pass null for "leave as it is", a single id,
    // or a list.
    const auto build = [](nlohmann::json spec, nlohmann::json talents, nlohmann::json utilities,
                          nlohmann::json loadout) {
        return nlohmann::json{{"spec", spec},
                              {"talents", talents},
                              {"utilities", utilities},
                              {"opener", nullptr},
                              {"loadout", loadout}}
            .dump();
    };
    struct Case {
        std::string path;
        std::string body;
        unsigned status;
        std::string code;
    };
    // Drops the class part: an id shaped like `mage.fire` becomes `fire`. With no dot, npos + 1
    // wraps to 0 and the id stays whole.
    const std::string local_spec = second.id.substr(second.id.find('.') + 1);
    // Order matters, because all rows act on the same guest's hero. The first saves a full build,
    // and the checks after the loop expect to find it unchanged. A second-row talent in first
    // position is refused, as are eight talents, a repeated utility or spell, and a class spell
    // among the utilities. A missing `loadout` key is a malformed body, although a null one is
    // accepted. The broken escape in `ma%zz` counts as an unknown class.
    const std::vector<Case> cases = {
        {"mage", build(second.id, {first_talent}, {utility}, {spell}), 200, ""},
        {"mage", build(local_spec, nullptr, nullptr, nullptr), 200, ""},
        {"nomad", build(nullptr, nullptr, nullptr, nullptr), 404, "unknown_class"},
        {"ma%zz", build(nullptr, nullptr, nullptr, nullptr), 404, "unknown_class"},
        {"mage", build("mage.nothing", nullptr, nullptr, nullptr), 400, "unknown_spec"},
        {"mage", build(nullptr, {other_row_talent}, nullptr, nullptr), 400, "invalid_talents"},
        {"mage", build(nullptr, {"x", "y", "z", "w", "v", "u", "t", "s"}, nullptr, nullptr), 400,
         "invalid_talents"},
        {"mage", build(nullptr, nullptr, {utility, utility}, nullptr), 400, "invalid_utilities"},
        {"mage", build(nullptr, nullptr, {spell}, nullptr), 400, "invalid_utilities"},
        {"mage", build(nullptr, nullptr, nullptr, {"mage.nothing"}), 400, "invalid_loadout"},
        {"mage", build(nullptr, nullptr, nullptr, {spell, spell}), 400, "invalid_loadout"},
        {"mage", R"({"spec":null,"talents":null,"utilities":null,"opener":null})", 400,
         "bad_request"},
        {"mage", R"({"spec":null,"talents":"x","utilities":null,"opener":null,"loadout":null})",
         400, "bad_request"},
        {"mage", R"({"spec":null,"talents":[1],"utilities":null,"opener":null,"loadout":null})",
         400, "bad_request"},
        {"mage", "spec=fire", 400, "bad_request"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " " + c.body);
        const HttpAnswer answer = s.call("PUT", "/api/characters/" + c.path, c.body, token);
        EXPECT_EQ(answer.status, c.status) << answer.body;
        EXPECT_EQ(code_of(answer), c.code);
    }
    // The second save named the same spec by its key: the talents and bar of the first stay,
    // and nothing refused changed the hero.
    const std::string name = *s.service.token_name(token);
    // Copied into a local so that the iterator found below points into a vector that outlives the
    // lookup's result.
    const std::vector<HeroRecord> heroes = s.service.find_account(name)->heroes;
    const auto hero = std::ranges::find(heroes, std::string("mage"), &HeroRecord::class_name);
    // An assertion and not an expectation, since the lines below dereference the iterator.
    ASSERT_NE(hero, heroes.end());
    EXPECT_EQ(hero->spec, second.id);
    EXPECT_EQ(hero->talents, std::vector<std::string>{first_talent});
    EXPECT_EQ(hero->utilities, std::vector<std::string>{utility});
    EXPECT_EQ(hero->loadout, std::vector<std::string>{spell});

    // A new spec starts without the old spec's talents.
    const HttpAnswer switched = s.call("PUT", "/api/characters/mage",
                                       build(mage.specs[0].id, nullptr, nullptr, nullptr), token);
    ASSERT_EQ(switched.status, 200);
    EXPECT_EQ(nlohmann::json::parse(switched.body)["talents"], nlohmann::json::array());
}

TEST(AccountService, KeepsTheSyncedSettings) {
    Service s;
    const std::string token = s.guest_token();
    // Before the first save the answer is JSON null, which tells "never stored" apart from an
    // empty settings text.
    EXPECT_EQ(s.call("GET", "/api/settings", "", token).body, R"({"settings":null})");
    const HttpAnswer put = s.call("PUT", "/api/settings",
                                  R"~({"settings":"(hero: Some(\"mage\"), volume: 0.8)"})~", token);
    ASSERT_EQ(put.status, 200) << put.body;
    // Compared as raw text: the settings come back exactly as sent, with spacing and field order
    // untouched.
    EXPECT_EQ(put.body, R"~({"settings":"(hero: Some(\"mage\"), volume: 0.8)"})~");
    EXPECT_EQ(s.call("GET", "/api/settings", "", token).body, put.body);

    struct Case {
        std::string body;
        std::string code;
    };
    // `invalid_settings` is for good JSON whose inner text is not one complete value, here an
    // unclosed bracket and two values in a row, or is too long. The long row is well formed and
    // adds 7 characters around `max_settings_bytes` of filler, so it is 7 over and only its length
    // is wrong. `bad_request` is for a body of the wrong shape.
    const std::vector<Case> cases = {
        {R"~({"settings":"(volume: "})~", "invalid_settings"},
        {R"~({"settings":"(a: 1) (b: 2)"})~", "invalid_settings"},
        {nlohmann::json{{"settings", "(a: \"" + std::string(max_settings_bytes, 'x') + "\")"}}
             .dump(),
         "invalid_settings"},
        {R"({"settings":3})", "bad_request"},
        {R"({})", "bad_request"},
        {"(volume: 0.8)", "bad_request"},
    };
    for (const Case& c : cases) {
        // Cut to 60 characters because the oversized row would otherwise flood the output of a
        // failure.
        SCOPED_TRACE(c.body.substr(0, 60));
        const HttpAnswer answer = s.call("PUT", "/api/settings", c.body, token);
        EXPECT_EQ(answer.status, 400);
        EXPECT_EQ(code_of(answer), c.code);
    }
    // None of the refused texts may have replaced the stored one.
    EXPECT_EQ(s.call("GET", "/api/settings", "", token).body, put.body);
}

TEST(AccountService, AnswersEachBracketsStandingsAndFilters) {
    Service s;
    const std::string token = s.guest_token();
    for (const char* bracket : {"1v1", "2v2", "3v3", "shuffle"}) {
        SCOPED_TRACE(bracket);
        const HttpAnswer answer =
            s.call("GET", std::string("/api/leaderboard/") + bracket, "", token);
        ASSERT_EQ(answer.status, 200);
        const nlohmann::json rows = nlohmann::json::parse(answer.body);
        ASSERT_TRUE(rows.is_array());
        // Without this an empty table would pass the loop below unchecked; the filter checks
        // further down guard themselves in the same way.
        ASSERT_FALSE(rows.empty());
        EXPECT_LE(rows.size(), max_leaderboard_rows);
        // Starts at 1 to compare each row with the one before it. Equal ratings are allowed, so
        // ties have no fixed order here.
        for (std::size_t i = 1; i < rows.size(); ++i) {
            EXPECT_GE(rows[i - 1]["rating"], rows[i]["rating"]);
            EXPECT_LE(rows[i]["wins"], rows[i]["games"]);
        }
    }
    const nlohmann::json mages =
        nlohmann::json::parse(s.call("GET", "/api/leaderboard/2v2?class=mage", "", token).body);
    ASSERT_FALSE(mages.empty());
    // Taken from a row that was really returned, so narrowing by it has to match at least that
    // row.
    const std::string spec = mages[0]["spec"].get<std::string>();
    for (const nlohmann::json& row : mages) {
        EXPECT_EQ(row["class"], "mage");
    }
    // The filter accepts the spec's short key and the form with the class in front, while the rows
    // show the short key in both cases.
    for (const std::string& filter : {spec, "mage." + spec}) {
        const nlohmann::json narrowed = nlohmann::json::parse(
            s.call("GET", "/api/leaderboard/2v2?class=mage&spec=" + filter, "", token).body);
        ASSERT_FALSE(narrowed.empty());
        for (const nlohmann::json& row : narrowed) {
            EXPECT_EQ(row["spec"], spec);
        }
    }

    struct Case {
        std::string target;
        unsigned status;
        std::string code;
    };
    // A bracket is part of the path, so a missing or unknown one is a 404; a wrong filter is a
    // 400. `holy` is refused because it is no spec of the mage. A spec without a class is
    // malformed, as are a class given twice and a broken percent escape.
    const std::vector<Case> cases = {
        {"/api/leaderboard", 404, "unknown_bracket"},
        {"/api/leaderboard/5v5", 404, "unknown_bracket"},
        {"/api/leaderboard/2v2?class=nomad", 400, "unknown_class"},
        {"/api/leaderboard/2v2?class=mage&spec=holy", 400, "unknown_spec"},
        {"/api/leaderboard/2v2?spec=fire", 400, "bad_request"},
        {"/api/leaderboard/2v2?class=mage&class=rogue", 400, "bad_request"},
        {"/api/leaderboard/2v2?class=%zz", 400, "bad_request"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        const HttpAnswer answer = s.call("GET", c.target, "", token);
        EXPECT_EQ(answer.status, c.status) << answer.body;
        EXPECT_EQ(code_of(answer), c.code);
    }
}

TEST(AccountService, CountsCatches) {
    Service s;
    const std::string token = s.guest_token();
    EXPECT_EQ(s.call("GET", "/api/fishing", "", token).body, R"({"fish":[]})");
    const std::string name = *s.service.token_name(token);
    // The arguments after the name are the fish, its weight in grams and the time of the catch.
    // The second mudfin is both heavier and later, so the two derived fields below must come from
    // different catches.
    EXPECT_TRUE(s.service.record_catch(name, "brown_mudfin", 900, 1700000000));
    EXPECT_TRUE(s.service.record_catch(name, "brown_mudfin", 1500, 1700000500));
    EXPECT_TRUE(s.service.record_catch(name, "barrens_carp", 700, 1700000600));
    // A name without an account gives false, and nothing is recorded.
    EXPECT_FALSE(s.service.record_catch("Nobody", "brown_mudfin", 1, 1));
    const nlohmann::json fish =
        nlohmann::json::parse(s.call("GET", "/api/fishing", "", token).body)["fish"];
    ASSERT_EQ(fish.size(), 2u);
    // Two catches make one entry: the count is 2, the weight is the larger of 900 and 1500, and
    // the time stays that of the first catch, 1700000000. The carp comes second, so the list is
    // not alphabetical.
    EXPECT_EQ(fish[0], (nlohmann::json{{"id", "brown_mudfin"},
                                       {"held", 2},
                                       {"caught", 2},
                                       {"heaviest_grams", 1500},
                                       {"first_caught_at", 1700000000}}));
    EXPECT_EQ(fish[1]["id"], "barrens_carp");
}

TEST(AccountService, TakesWellFormedCrashReportsOnly) {
    Service s;
    // The accepted report that each bad one is made from. `detail` may be null; the same null in
    // `version` is refused below.
    const nlohmann::json report = {{"version", "0.4.1"}, {"platform", "linux"},
                                   {"kind", "panic"},    {"message", "panicked at a.cpp:1:2"},
                                   {"detail", nullptr},  {"at", 1700000000}};
    EXPECT_EQ(s.call("POST", "/api/crash", report.dump()).status, 204);
    std::vector<std::string> refused;
    // Each pair overwrites one field of the good report, so a refusal can only come from that
    // field. A vector of pairs is used because `at` appears twice, once negative and once
    // fractional, and a map would keep just one of them.
    for (const auto& [key, value] :
         std::vector<std::pair<std::string, nlohmann::json>>{{"version", nullptr},
                                                             {"platform", std::string(41, 'x')},
                                                             {"message", std::string(1001, 'x')},
                                                             {"detail", std::string(12001, 'x')},
                                                             {"at", -5},
                                                             {"at", 1.5}}) {
        nlohmann::json bad = report;
        bad[key] = value;
        refused.push_back(bad.dump());
    }
    nlohmann::json missing = report;
    missing.erase("kind");
    refused.push_back(missing.dump());
    refused.push_back("not json");
    refused.push_back("[]");
    for (const std::string& body : refused) {
        SCOPED_TRACE(body.substr(0, 80));
        const HttpAnswer answer = s.call("POST", "/api/crash", body);
        EXPECT_EQ(answer.status, 400);
        EXPECT_EQ(code_of(answer), "bad_request");
    }
    // Only the first report was kept, as the very text that was sent.
    EXPECT_EQ(s.service.crash_reports(), std::vector<std::string>{report.dump()});
}

TEST(AccountService, OffersTheDownloadOnlyWhenGivenOne) {
    // With no program given, both download paths are claimed but answered with 404; `call` would
    // fail if the service left them unanswered.
    Service none;
    EXPECT_EQ(none.call("GET", "/download/version.txt").status, 404);
    EXPECT_EQ(none.call("GET", "/download/Vornhall.exe").status, 404);

    AccountService offering(AccountOptions{builtin_pack(), std::string("MZ the new program")});
    const auto get = [&offering](std::string path) {
        return *offering.answer(HttpAsk{"GET", path, "", ""}, path);
    };
    const HttpAnswer version = get("/download/version.txt");
    ASSERT_EQ(version.status, 200);
    // The version is the BLAKE3 hash of the program's bytes in hex, followed by a newline, so it
    // changes whenever the program does and needs no number kept by hand.
    EXPECT_EQ(version.body, blake3_hex(blake3(std::string_view("MZ the new program"))) + "\n");
    EXPECT_EQ(get("/download/Vornhall.exe").body, "MZ the new program");
    // The wrong method on an offered file is a 405, so the path is recognised before the method is
    // judged.
    EXPECT_EQ(
        offering
            .answer(HttpAsk{"POST", "/download/Vornhall.exe", "", ""}, "/download/Vornhall.exe")
            ->status,
        405);
}

TEST(AccountService, AnswersOverTheLoopbackServer) {
    ScenarioBuilder town = town_scenario(builtin_pack());
    // Runs the account calls through a real local socket; the scenario is only there because the
    // server needs one to start.
    GameServer server(ServerOptions{*town.build()});
    // Declared after the server so that it is destroyed first, and the client side is gone before
    // the server it talks to.
    net::NetRuntime runtime("test http");
    const auto ask = [&](net::HttpMethod method, std::string path, std::optional<std::string> body,
                         std::optional<std::string> token) {
        // Despite its name, `post_json` sends whatever method the request carries, GET and PUT
        // included. `spawn` starts it on the runtime and `get` blocks until the answer is there,
        // so the calls reach the server one after another.
        std::expected<net::JsonAnswer, net::NetError> got =
            runtime
                .spawn(net::post_json(
                    server.address(),
                    net::HttpRequest{method, std::move(path), std::move(token), std::move(body)}))
                .get();
        EXPECT_TRUE(got.has_value());
        return got.value_or(net::JsonAnswer{});
    };
    const net::JsonAnswer made = ask(
        net::HttpMethod::Post, "/api/register",
        R"({"email":"ana@example.org","display_name":"Ana","password":"12345678"})", std::nullopt);
    ASSERT_EQ(made.status, 200) << made.body;
    const std::string token = nlohmann::json::parse(made.body)["token"].get<std::string>();
    // Looks the token up in the server's own account service, which shows that the HTTP calls and
    // `accounts()` share the same accounts.
    EXPECT_EQ(server.accounts().token_name(token), "Ana");
    EXPECT_EQ(
        ask(net::HttpMethod::Get, "/api/leaderboard/3v3?class=mage", std::nullopt, token).status,
        200);
    EXPECT_EQ(ask(net::HttpMethod::Put, "/api/settings", R"~({"settings":"()"})~", token).status,
              200);
    // The request log holds no token and no password.
    for (const std::string& line : server.http_log()) {
        EXPECT_EQ(line.find(token), std::string::npos) << line;
        EXPECT_EQ(line.find("12345678"), std::string::npos) << line;
    }
    // An entry is the method, path and status. The settings save was the last call made, so it
    // must be the last entry.
    EXPECT_EQ(server.http_log().back(), "PUT /api/settings 200");
}

}  // namespace
}  // namespace vornhall::scripted
