/*
 * Pins the JSON exchanged with the account server in both directions. read_answer turns a whole
 * text into a record or gives a reason for refusing it, and the write functions produce request
 * bodies that are compared byte for byte. Where the wording of a reason matters it is compared
 * exactly; elsewhere a test just requires that reading failed. The cases concentrate on the edges:
 * absent against null, integer limits, and text after the value.
 */
#include "client/account/records.hpp"

#include <gtest/gtest.h>

namespace vornhall::account {
namespace {

// Folds both outcomes into one string so that a single comparison covers them. "<read>" marks
// success, so EXPECT_NE against it means "refused, for whatever reason".
template <class T>
std::string reason_of(std::string_view text) {
    std::expected<T, std::string> read = read_answer<T>(text);
    return read ? std::string("<read>") : read.error();
}

TEST(ApiErrorAnswer, ReadsCodeAndMessageSkippingUnknownKeys) {
    // The unknown key holds nested arrays and objects, so skipping it has to pass over a complete
    // value and not just a scalar.
    const auto read = read_answer<ApiError>(
        R"({"error":"email_taken","message":"that address is taken","extra":{"a":[1,{"b":null}]}})");
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(read->error, ErrorCode::EmailTaken);
    EXPECT_EQ(read->message, "that address is taken");
}

TEST(ApiErrorAnswer, RefusedFormsGiveExactReasons) {
    EXPECT_EQ(reason_of<ApiError>(R"({"message":"m"})"), "missing field `error`");
    EXPECT_EQ(reason_of<ApiError>(R"({"error":"banned"})"), "missing field `message`");
    // A repeated key is refused even though both values are the same.
    EXPECT_EQ(reason_of<ApiError>(R"({"error":"banned","error":"banned","message":"m"})"),
              "duplicate field `error`");
    const std::string unknown = reason_of<ApiError>(R"({"error":"on_fire","message":"m"})");
    // Checking both ends of the list fixes its first and last names without repeating all the
    // codes between them.
    EXPECT_TRUE(unknown.starts_with("unknown variant `on_fire`, expected one of `invalid_email`, "))
        << unknown;
    EXPECT_TRUE(unknown.ends_with("`bad_request`, `internal`")) << unknown;
    // The first 25 characters end just after the comma, which is enough to show that the name is
    // quoted as received and that case matters.
    EXPECT_EQ(reason_of<ApiError>(R"({"error":"Banned","message":"m"})").substr(0, 25),
              "unknown variant `Banned`,");
    EXPECT_NE(reason_of<ApiError>("<html>503</html>"), "<read>");
    EXPECT_NE(reason_of<ApiError>(""), "<read>");
    EXPECT_NE(reason_of<ApiError>("null"), "<read>");
}

TEST(AccountInfoAnswer, DefaultsAndNulls) {
    const auto only_name = read_answer<AccountInfo>(R"({"display_name":"Ann"})");
    ASSERT_TRUE(only_name);
    EXPECT_EQ(*only_name, (AccountInfo{std::nullopt, "Ann", false}));
    const auto null_email = read_answer<AccountInfo>(R"({"email":null,"display_name":"Ann"})");
    ASSERT_TRUE(null_email);
    EXPECT_EQ(null_email->email, std::nullopt);
    const auto empty_email =
        read_answer<AccountInfo>(R"({"email":"","display_name":"Ann","email_verified":true})");
    ASSERT_TRUE(empty_email);
    // An empty address stays distinct from a null or absent one, which both read as no address.
    EXPECT_EQ(empty_email->email, std::optional<std::string>(""));
    EXPECT_TRUE(empty_email->email_verified);
    EXPECT_EQ(reason_of<AccountInfo>(R"({"email":"a@b"})"), "missing field `display_name`");
    EXPECT_NE(reason_of<AccountInfo>(R"({"display_name":"A","email_verified":"yes"})"), "<read>");
    // The flag may be absent, which gives false, but unlike the e-mail address it may not be null.
    EXPECT_NE(reason_of<AccountInfo>(R"({"display_name":"A","email_verified":null})"), "<read>");

    // A display name is capped as the token is: the whole answer fails.
    const auto named = [](std::size_t length) {
        return R"({"token":"t","expires_at":1,"account":{"display_name":")" +
               std::string(length, 'n') + R"("}})";
    };
    // The limit itself is accepted and one byte more is refused.
    EXPECT_TRUE(read_answer<SignedIn>(named(max_display_name)));
    EXPECT_EQ(reason_of<SignedIn>(named(max_display_name + 1)),
              "invalid value: the display name is longer than 256 bytes");
    // A name of 921600 bytes must give the same reason, not a different one for its sheer size.
    EXPECT_EQ(reason_of<SignedIn>(named(900 * 1024)),
              "invalid value: the display name is longer than 256 bytes");
}

TEST(SignedInAnswer, ReadsAndRequiresEveryField) {
    const auto read = read_answer<SignedIn>(
        " {\"token\":\"t\\u0041=\",\"expires_at\":18446744073709551615,"
        "\"account\":{\"display_name\":\"G\"}} \r\n\t");
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(read->token, "tA=");
    // The escape itself is valid JSON, as the token above shows; it is the non-ASCII letter it
    // stands for that a token may not contain.
    EXPECT_NE(reason_of<SignedIn>(
                  R"({"token":"t\u00e9","expires_at":1,"account":{"display_name":"G"}})"),
              "<read>");
    EXPECT_EQ(read->expires_at, 18446744073709551615ULL);
    EXPECT_EQ(read->account.display_name, "G");
    EXPECT_EQ(reason_of<SignedIn>(R"({"expires_at":1,"account":{"display_name":"G"}})"),
              "missing field `token`");
    EXPECT_EQ(reason_of<SignedIn>(R"({"token":"t","account":{"display_name":"G"}})"),
              "missing field `expires_at`");
    EXPECT_EQ(reason_of<SignedIn>(R"({"token":"t","expires_at":1})"), "missing field `account`");
    EXPECT_EQ(reason_of<SignedIn>(R"({"token":"t","expires_at":1,"account":{}})"),
              "missing field `display_name`");
    // One more than the largest 64-bit value must be refused, not wrapped to 0.
    EXPECT_NE(
        reason_of<SignedIn>(
            R"({"token":"t","expires_at":18446744073709551616,"account":{"display_name":"G"}})"),
        "<read>");
}

TEST(CharacterAnswer, DefaultsAndRefusals) {
    const auto read = read_answer<Character>(R"({"class":"mage","loadout":["a","b"]})");
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(*read, (Character{"mage", std::nullopt, {}, {"a", "b"}, {}, std::nullopt}));
    EXPECT_EQ(reason_of<Character>(R"({"class":"mage"})"), "missing field `loadout`");
    // Talents may be left out, which gives an empty list, but null does not count as left out.
    EXPECT_NE(reason_of<Character>(R"({"class":"mage","loadout":[],"talents":null})"), "<read>");
    EXPECT_NE(reason_of<Character>(R"({"class":"mage","loadout":[1]})"), "<read>");
    // The keys come in a different order from the struct's fields, and an empty loadout is enough
    // to satisfy the required field.
    const auto full = read_answer<Character>(
        R"({"opener":"o","utilities":["u"],"talents":["t1","t2"],"spec":"fire","loadout":[],"class":"mage"})");
    ASSERT_TRUE(full);
    EXPECT_EQ(*full, (Character{"mage", "fire", {"t1", "t2"}, {}, {"u"}, "o"}));
}

TEST(LeaderboardEntryAnswer, IntegerWidthsAndSpec) {
    // Stops right after the rating key, so a case appends a number and closes the object.
    const std::string head = R"({"name":"n","class":"c","games":1,"wins":0,"rating":)";
    const auto top = read_answer<LeaderboardEntry>(head + "65535}");
    ASSERT_TRUE(top) << top.error();
    EXPECT_EQ(top->rating, 65535);
    EXPECT_EQ(top->spec, std::nullopt);
    // 65536 is one past the 16-bit limit. "1500.0" and "1e3" are whole numbers in value but are
    // refused for being written as floating point.
    for (const char* bad : {"65536", "-1", "1500.0", "\"1500\"", "null", "1e3"}) {
        EXPECT_NE(reason_of<LeaderboardEntry>(head + bad + "}"), "<read>") << bad;
    }
    // Both name and wins are absent here; the reason names the one that comes first.
    EXPECT_EQ(reason_of<LeaderboardEntry>(R"({"class":"c","rating":1,"games":1})"),
              "missing field `name`");
    const auto null_spec = read_answer<LeaderboardEntry>(head + R"(1,"spec":null})");
    ASSERT_TRUE(null_spec);
    EXPECT_EQ(null_spec->spec, std::nullopt);
}

TEST(ListAnswers, ArraysOnlyAndTheFirstBadElementFails) {
    const auto empty = read_answer<std::vector<Character>>("[]");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
    EXPECT_TRUE(read_answer<std::vector<LeaderboardEntry>>(" [ ] \n"));
    EXPECT_NE(reason_of<std::vector<Character>>("{}"), "<read>");
    EXPECT_NE(reason_of<std::vector<LeaderboardEntry>>("{}"), "<read>");
    EXPECT_NE(reason_of<std::vector<Character>>("null"), "<read>");
    // The first element is good, yet the whole list fails with the second element's own reason; no
    // partial list is returned.
    EXPECT_EQ(reason_of<std::vector<Character>>(R"([{"class":"a","loadout":[]},{"class":"b"}])"),
              "missing field `loadout`");
}

TEST(Answers, TrailingTextIsRefusedAndWhiteSpaceAccepted) {
    // Settings are optional, so an empty object is a valid answer and the cases below can fail on
    // the trailing text alone.
    EXPECT_TRUE(read_answer<SavedSettings>("{}\n \t\r"));
    EXPECT_NE(reason_of<SavedSettings>("{} {}"), "<read>");
    EXPECT_NE(reason_of<SavedSettings>("{}x"), "<read>");
    EXPECT_NE(reason_of<std::vector<Character>>("[]]"), "<read>");
}

TEST(SavedSettingsAndCatches, Read) {
    EXPECT_EQ(read_answer<SavedSettings>(R"({"settings":null})")->settings, std::nullopt);
    // The raw string needs its own delimiter because the value contains )" which would otherwise
    // end it early.
    EXPECT_EQ(read_answer<SavedSettings>(R"x({"settings":"(a:1)"})x")->settings,
              std::optional<std::string>("(a:1)"));
    EXPECT_EQ(reason_of<Catches>("{}"), "missing field `fish`");
    EXPECT_TRUE(read_answer<Catches>(R"({"fish":[]})")->fish.empty());
    const auto one = read_answer<Catches>(
        R"({"fish":[{"id":"perch","held":1,"caught":2,"heaviest_grams":300,"first_caught_at":18446744073709551615}]})");
    ASSERT_TRUE(one) << one.error();
    EXPECT_EQ(one->fish.at(0), (CaughtFish{"perch", 1, 2, 300, 18446744073709551615ULL}));
    EXPECT_NE(
        reason_of<Catches>(
            R"({"fish":[{"id":"p","held":1,"caught":2,"heaviest_grams":3,"first_caught_at":18446744073709551616}]})"),
        "<read>");
}

TEST(SavedSettingsAndCatches, CatchesAlsoReadAsArraysOfTheirValuesInFieldOrder) {
    const CaughtFish perch{"perch", 1, 2, 300, 1700000000};
    struct Case {
        const char* text;
        // Empty means that the text must be refused; an empty list means that it reads and holds
        // no fish.
        std::optional<std::vector<CaughtFish>> fish;
    };
    // In the array form the outer array is Catches with its one field, the next is the list of
    // fish, and the innermost holds one fish's five values. So [[]] is an empty list, [] lacks the
    // field and [[],[]] has one value too many. The two forms can be mixed at different levels,
    // and an unknown key such as "bait" is still skipped. 4294967296 is one past the 32-bit limit.
    const Case cases[] = {
        {R"([[["perch",1,2,300,1700000000]]])", std::vector<CaughtFish>{perch}},
        {R"({"fish":[["perch",1,2,300,1700000000]]})", std::vector<CaughtFish>{perch}},
        {R"([[{"id":"perch","held":1,"caught":2,"heaviest_grams":300,"first_caught_at":1700000000,"bait":"worm"}]])",
         std::vector<CaughtFish>{perch}},
        {R"([[]])", std::vector<CaughtFish>{}},
        // Too few or too many values, a value of the wrong type or range.
        {R"([[["perch",1,2,300]]])", std::nullopt},
        {R"([[["perch",1,2,300,1700000000,7]]])", std::nullopt},
        {R"([[["perch",-1,2,300,1700000000]]])", std::nullopt},
        {R"([[["perch",1,4294967296,300,1700000000]]])", std::nullopt},
        {R"([[[7,1,2,300,1700000000]]])", std::nullopt},
        {R"([])", std::nullopt},
        {R"([[],[]])", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::expected<Catches, std::string> read = read_answer<Catches>(c.text);
        // Has to be fatal: the comparison below dereferences the expected list, which is empty for
        // refused rows.
        ASSERT_EQ(read.has_value(), c.fish.has_value()) << c.text;
        if (read) {
            EXPECT_EQ(read->fish, *c.fish) << c.text;
        }
    }
    EXPECT_EQ(reason_of<Catches>(R"([[["perch",1,2,300]]])"),
              "invalid length 4, expected struct CaughtFish with 5 elements");
}

TEST(RequestBodies, CompactKeysInOrderWithNulls) {
    EXPECT_EQ(write_credentials({"a@b.c", "p\"w\\"}), R"({"email":"a@b.c","password":"p\"w\\"})");
    EXPECT_EQ(write_new_account({"a@b.c", "Ann", "pw"}),
              R"({"email":"a@b.c","display_name":"Ann","password":"pw"})");
    // Unset fields are written as null instead of being left out, which keeps them distinct from
    // an empty list, written as [] in the next case.
    EXPECT_EQ(
        write_character_build({std::nullopt, std::vector<std::string>{"t1", "t2"}, std::nullopt,
                               std::nullopt, std::nullopt}),
        R"({"spec":null,"talents":["t1","t2"],"utilities":null,"opener":null,"loadout":null})");
    EXPECT_EQ(
        write_character_build({"fire", std::vector<std::string>{}, std::vector<std::string>{"u"},
                               "o", std::vector<std::string>{"a"}}),
        R"({"spec":"fire","talents":[],"utilities":["u"],"opener":"o","loadout":["a"]})");
    EXPECT_EQ(write_saved_settings({}), R"({"settings":null})");
    EXPECT_EQ(write_saved_settings({"(x:\"é\")"}), "{\"settings\":\"(x:\\\"é\\\")\"}");
}

}  // namespace
}  // namespace vornhall::account
