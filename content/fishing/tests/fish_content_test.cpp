/*
 * Runs pool texts through read_fish_file and compares what comes back: either content with its
 * derived tables, or one error rendered as text. Most tests start from a single passing pool,
 * change a few spots with edited, and match the whole message, so a change of wording in a check
 * shows up here. Because one text yields one error, the cases that break several rules at once
 * also fix which check speaks first. The lookups, the id rule and the stat picker are then called
 * directly, partly on values that the reader would refuse.
 */
#include "content/fishing/fish_content.hpp"

#include <string>
#include <string_view>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vornhall::content::fishing {
namespace {

using ::testing::HasSubstr;

// A small pool that passes every check: two stats, one family, one fish per rarity, all
// biting at every hour.
constexpr std::string_view pool = R"(File(
    bite_seconds: (2.0, 6.0),
    rarities: [
        (rarity: Common, share: 60.0, zone: 0.20, sweep_seconds: 1.6, vary: 0.45, stats: 1),
        (rarity: Uncommon, share: 26.0, zone: 0.16, sweep_seconds: 1.4, vary: 0.6, stats: 2),
        (rarity: Rare, share: 10.0, zone: 0.12, sweep_seconds: 1.2, vary: 0.75, stats: 2),
        (rarity: Epic, share: 3.5, zone: 0.09, sweep_seconds: 1.0, vary: 0.88, stats: 2),
        (rarity: Legendary, share: 0.5, zone: 0.07, sweep_seconds: 0.85, vary: 1.0, stats: 2),
    ],
    stats: [
        (id: "health", by_rarity: [Health(2), Health(4), Health(6), Health(8), Health(12)]),
        (id: "crit", by_rarity: [Crit(0.001), Crit(0.001), Crit(0.001), Crit(0.002), Crit(0.002)]),
    ],
    families: [
        (id: "carp", name: "Carp", model: "fish.mdx", scale: 1.1, stat: "health"),
    ],
    fish: [
        (id: "mudfin", name: "Mudfin", family: "carp", rarity: Common, weight: (0.6, 2.2), icon: "inv_misc_fish_05", tint: (0.85, 0.51, 0.37)),
        (id: "goldfin", name: "Goldfin", family: "carp", rarity: Uncommon, weight: (1.0, 4.0), icon: "inv_misc_fish_06"),
        (id: "rarefin", name: "Rarefin", family: "carp", rarity: Rare, weight: (1.0, 4.0), icon: "inv_misc_fish_07"),
        (id: "epicfin", name: "Epicfin", family: "carp", rarity: Epic, weight: (2.0, 8.0), icon: "inv_misc_fish_08"),
        (id: "kingfin", name: "Kingfin", family: "carp", rarity: Legendary, weight: (30.0, 90.0), icon: "inv_misc_fish_09"),
    ],
))";

/// The pool with each (find, replace) pair applied once; each find must occur exactly once.
std::string edited(std::initializer_list<std::pair<std::string_view, std::string_view>> edits) {
    // The edits run in order on one growing copy, so a later find searches text that earlier
    // replacements have already changed. Order therefore matters whenever one edit inserts
    // something that another one looks for.
    std::string text(pool);
    for (const auto& [find, replace] : edits) {
        const std::size_t at = text.find(find);
        EXPECT_NE(at, std::string::npos) << find;
        // When the find is missing, at is npos and at + 1 wraps to 0. The search then runs over
        // the whole text, gives npos again, and this line stays quiet, so a missing find is
        // reported once, by the line above.
        EXPECT_EQ(text.find(find, at + 1), std::string::npos) << "more than once: " << find;
        // The EXPECT lines record a failure but do not leave the function, and
        // std::string::replace throws out_of_range for a start at npos.
        if (at != std::string::npos) {
            text.replace(at, find.size(), replace);
        }
    }
    return text;
}

// Folds both outcomes into one string, so that passing and failing texts can be compared with the
// same EXPECT_EQ and a mismatch prints the actual error.
std::string fish_outcome(const std::string& text) {
    auto content = read_fish_file(text);
    return content ? std::string("ok") : fmt_content_error(content.error());
}

TEST(FishContent, TheSmallPoolPassesAndDerivesItsTables) {
    auto content = read_fish_file(pool);
    // The streamed part is evaluated only when the assertion fails, so error() is not touched
    // while content holds a value.
    ASSERT_TRUE(content) << fmt_content_error(content.error());
    EXPECT_EQ(content->fish.size(), 5u);
    EXPECT_EQ(content->families.size(), 1u);
    EXPECT_EQ(content->stats->size(), 2u);
    // Float equality is exact here and below: the numbers read from the text must become the same
    // floats as the literals.
    EXPECT_EQ(content->bite_seconds, (std::pair{2.0f, 6.0f}));
    // A bar takes zone, sweep_seconds and vary from its rarity's row, with Common at 0 and
    // Legendary at 4. The seed is no part of the file and stays 0 in this table.
    EXPECT_EQ(content->bars[0], (BarTuning{0.20f, 1.6f, 0.45f, 0}));
    EXPECT_EQ(content->bars[4], (BarTuning{0.07f, 0.85f, 1.0f, 0}));
    // The shares add up to 100, so a chance here is share / 100, such as 3.5 becoming 0.035. This
    // pool cannot tell dividing by 100 from dividing by the sum.
    EXPECT_EQ(content->chances, (std::array{0.6f, 0.26f, 0.1f, 0.035f, 0.005f}));
    // The index gives the position in the fish list: epicfin is written fourth, hence 3. A missing
    // id would make at() throw and fail the test.
    EXPECT_EQ(content->index.at("epicfin"), 3u);
    // Common asks for one stat: the family's own. The others add the second.
    EXPECT_EQ(content->well_fed[0], (std::vector<std::size_t>{0}));
    // kingfin wants two stats and the pool has just two, health at 0 and crit at 1, so the result
    // is the same whichever way the second one is drawn.
    EXPECT_EQ(content->well_fed[4], (std::vector<std::size_t>{0, 1}));
}

TEST(FishContent, RowsMayComeInAnyOrder) {
    // Moves the Common row behind the Legendary one. The removal has to come first: if the copy
    // were inserted before it, the row would occur twice and edited would report its find as not
    // unique.
    const std::string text = edited(
        {{"(rarity: Common, share: 60.0, zone: 0.20, sweep_seconds: 1.6, vary: 0.45, stats: 1),",
          ""},
         {"(rarity: Legendary, share: 0.5, zone: 0.07, sweep_seconds: 0.85, vary: 1.0, stats: 2),",
          "(rarity: Legendary, share: 0.5, zone: 0.07, sweep_seconds: 0.85, vary: 1.0, stats: 2),\n"
          "(rarity: Common, share: 60.0, zone: 0.20, sweep_seconds: 1.6, vary: 0.45, stats: 1),"}});
    auto content = read_fish_file(text);
    ASSERT_TRUE(content) << fmt_content_error(content.error());
    // Common is now the last row in the text yet still fills slot 0, so the tables are indexed by
    // rarity and not by row position.
    EXPECT_EQ(content->bars[0].zone, 0.20f);
    EXPECT_EQ(content->chances[0], 0.6f);
}

// One altered pool and the complete message it must produce. The text is owned as a std::string
// because edited returns a temporary.
struct FishCase {
    const char* name;
    std::string text;
    std::string expected;
};

// The numbers in the table's comments follow the order of the checks. Rows with more than one
// mistake pin that order: the second Rare row also has a negative share and a zone of 7.0 but is
// reported as listed twice, a family with a bad stat and a bad id is reported for the stat, and a
// fish with a reversed weight and a repeated id is reported for the weight.
TEST(FishContent, EachCheckFailsWithItsOwnText) {
    // One message covers the four numbers of a row, so it does not say which of them was refused.
    // That is why these cases change a single number of a pool that otherwise passes.
    const std::string rates =
        "a share over 0, a zone between 0 and 1, a sweep over 0 s, and variety 0 to 1";
    // A find must be unique in the pool, which is why some carry a neighbouring field: "stats: 2"
    // occurs four times, "vary: 0.88, stats: 2" once. The capital in the stat id is edited in the
    // family too, so the family still names an existing stat and the id alone is wrong. The last
    // two rows show the hours being asked in order: a Rare fish biting by Day fails at Dawn, a
    // Legendary one biting at Dawn gets past that and fails at Day.
    const FishCase table[] = {
        // 1, 2, 3: the rows.
        {"a second Rare row",
         edited({{"(rarity: Epic,",
                  "(rarity: Rare, share: -1.0, zone: 7.0, sweep_seconds: 0.0, stats: 9), (rarity: "
                  "Epic,"}}),
         "invalid fishing: Rare listed twice"},
        {"zone 1", edited({{"zone: 0.20", "zone: 1.0"}}), "invalid fishing's Common: " + rates},
        {"zone 0", edited({{"zone: 0.16", "zone: 0.0"}}), "invalid fishing's Uncommon: " + rates},
        {"share 0", edited({{"share: 10.0", "share: 0.0"}}), "invalid fishing's Rare: " + rates},
        {"endless sweep", edited({{"sweep_seconds: 1.0", "sweep_seconds: inf"}}),
         "invalid fishing's Epic: " + rates},
        {"vary over 1", edited({{"vary: 1.0", "vary: 1.01"}}),
         "invalid fishing's Legendary: " + rates},
        {"vary NaN", edited({{"vary: 1.0", "vary: NaN"}}), "invalid fishing's Legendary: " + rates},
        {"no Legendary row",
         edited({{"(rarity: Legendary, share: 0.5, zone: 0.07, sweep_seconds: 0.85, vary: 1.0, "
                  "stats: 2),",
                  ""}}),
         "invalid fishing: a row for Legendary"},
        // 4: the bite wait.
        {"no wait", edited({{"(2.0, 6.0)", "(0.0, 6.0)"}}),
         "invalid fishing: a bite wait from over 0 s up"},
        {"longest first", edited({{"(2.0, 6.0)", "(6.0, 2.0)"}}),
         "invalid fishing: a bite wait from over 0 s up"},
        {"endless wait", edited({{"(2.0, 6.0)", "(2.0, inf)"}}),
         "invalid fishing: a bite wait from over 0 s up"},
        // 5, 6, 7: the stats.
        {"a capital in a stat id",
         edited({{"(id: \"health\"", "(id: \"Health\""}, {"stat: \"health\"", "stat: \"Health\""}}),
         "invalid fish stat Health: a plain id (a-z, 0-9, _), unique"},
        {"an empty stat id", edited({{"(id: \"crit\"", "(id: \"\""}}),
         "invalid fish stat : a plain id (a-z, 0-9, _), unique"},
        {"a stat twice", edited({{"(id: \"crit\"", "(id: \"health\""}}),
         "invalid fish stat health: a plain id (a-z, 0-9, _), unique"},
        {"four values", edited({{"Health(8), Health(12)", "Health(8)"}}),
         "invalid fish stat health: one for each rarity, Common to Legendary"},
        {"an Epic row with no stats", edited({{"vary: 0.88, stats: 2", "vary: 0.88, stats: 0"}}),
         "invalid fishing's Epic: 1 to 2 stats"},
        {"an Epic row with too many", edited({{"vary: 0.88, stats: 2", "vary: 0.88, stats: 3"}}),
         "invalid fishing's Epic: 1 to 2 stats"},
        // 8 to 11: the families.
        {"a family of no stat, badly named too",
         edited({{"stat: \"health\"", "stat: \"luck\""}, {"(id: \"carp\"", "(id: \"Carp\""}}),
         "invalid fish family Carp: a stat from the file's stats, not luck"},
        {"a family id with a space", edited({{"(id: \"carp\"", "(id: \"big carp\""}}),
         "invalid fish family big carp: a plain id (a-z, 0-9, _), unique"},
        {"a family name of spaces", edited({{"name: \"Carp\"", "name: \"   \""}}),
         "invalid fish family carp: a name and a model"},
        {"no model", edited({{"model: \"fish.mdx\"", "model: \"\""}}),
         "invalid fish family carp: a name and a model"},
        {"scale 0", edited({{"scale: 1.1", "scale: 0.0"}}),
         "invalid fish family carp: a scale over 0"},
        // 12 to 19: the fish.
        {"a fish id with a dash", edited({{"(id: \"goldfin\"", "(id: \"gold-fin\""}}),
         "invalid fish gold-fin: a plain id (a-z, 0-9, _)"},
        {"a blank fish name", edited({{"name: \"Goldfin\"", "name: \" \""}}),
         "invalid fish goldfin: a name"},
        {"a family that isn't there",
         edited({{"\"rarefin\", name: \"Rarefin\", family: \"carp\"",
                  "\"rarefin\", name: \"Rarefin\", family: \"trout\""}}),
         "invalid fish rarefin: a family that exists, not trout"},
        {"weightless", edited({{"(0.6, 2.2)", "(0.0, 2.2)"}}),
         "invalid fish mudfin: a weight from over 0 up to a tonne, lightest first"},
        {"heaviest first", edited({{"(0.6, 2.2)", "(2.0, 1.0)"}}),
         "invalid fish mudfin: a weight from over 0 up to a tonne, lightest first"},
        {"over a tonne", edited({{"(0.6, 2.2)", "(10.0, 1000.5)"}}),
         "invalid fish mudfin: a weight from over 0 up to a tonne, lightest first"},
        {"an icon with a space", edited({{"inv_misc_fish_07", "inv misc"}}),
         "invalid fish rarefin: an icon's plain name (inv_misc_fish_05)"},
        {"a tint over 1", edited({{"(0.85, 0.51, 0.37)", "(0.85, 1.01, 0.37)"}}),
         "invalid fish mudfin: tint channels from 0 to 1"},
        {"an id twice", edited({{"(id: \"goldfin\"", "(id: \"mudfin\""}}),
         "invalid fish mudfin: an id of its own"},
        {"a bad weight and an id twice",
         edited({{"(id: \"goldfin\"", "(id: \"mudfin\""},
                 {"(1.0, 4.0), icon: \"inv_misc_fish_06\"",
                  "(4.0, 1.0), icon: \"inv_misc_fish_06\""}}),
         "invalid fish mudfin: a weight from over 0 up to a tonne, lightest first"},
        {"a name twice", edited({{"name: \"Goldfin\"", "name: \"Mudfin\""}}),
         "invalid fish goldfin: a name of its own"},
        // 20: the hours.
        {"Rare fish only by day",
         edited({{"icon: \"inv_misc_fish_07\"", "icon: \"inv_misc_fish_07\", bites: Day"}}),
         "invalid fishing: a Rare fish that bites at Dawn"},
        {"Legendary fish only at dawn",
         edited({{"icon: \"inv_misc_fish_09\"", "icon: \"inv_misc_fish_09\", bites: Dawn"}}),
         "invalid fishing: a Legendary fish that bites at Day"},
    };
    for (const FishCase& row : table) {
        // Adds the row's name to failures inside this iteration. The table is built before the
        // loop, so a bad find in edited is reported without a name, only with the text it looked
        // for.
        SCOPED_TRACE(row.name);
        EXPECT_EQ(fish_outcome(row.text), row.expected);
    }
}

TEST(FishContent, EmptyListsFailAtTheirFirstQuestion) {
    // All the lists are empty, but the missing Common row is reported before the missing stats,
    // families or fish.
    const std::string no_rows =
        "(bite_seconds: (2.0, 6.0), rarities: [], stats: [], families: [], fish: [])";
    EXPECT_EQ(fish_outcome(no_rows), "invalid fishing: a row for Common");
    // Keeps the pool up to its fish list and closes it with an empty one. The rows, stats and
    // family still pass, so the check of the hours is reached and fails at its first pair, Common
    // at Dawn.
    const std::string no_fish = std::string(pool.substr(0, pool.find("fish: ["))) + "fish: [])";
    EXPECT_EQ(fish_outcome(no_fish), "invalid fishing: a Common fish that bites at Dawn");
}

TEST(FishContent, BoundaryValuesPass) {
    // Values that sit on a limit and must be let through, as partners to the refused ones above: a
    // weight of 1000.0 passes where 1000.5 fails, and equal ends are allowed for the bite wait and
    // the weight. The name MUDFIN next to Mudfin shows that names are compared with regard to
    // case.
    const std::string passing[] = {
        edited({{"vary: 0.45", "vary: 0.0"}}),
        edited({{"(2.0, 6.0)", "(2.0, 2.0)"}}),
        edited({{"(0.6, 2.2)", "(1.0, 1.0)"}, {"(30.0, 90.0)", "(30.0, 1000.0)"}}),
        edited({{"(0.85, 0.51, 0.37)", "(0.0, 1.0, 0.0)"}}),
        edited({{"name: \"Goldfin\"", "name: \"MUDFIN\""}}),
        edited({{"vary: 0.88, stats: 2", "vary: 0.88, stats: 1"}}),
    };
    for (const std::string& text : passing) {
        // These rows have no names, so the whole text is printed to tell which one failed.
        EXPECT_EQ(fish_outcome(text), "ok") << text;
    }
}

TEST(FishContent, AReadingErrorIsTheParseErrorOfFishing) {
    // A lower-case variant fails while the text is being read, so the error has the kind Parse and
    // the wording "failed to parse" where the checks say "invalid".
    const auto content = read_fish_file(edited({{"(rarity: Rare, share", "(rarity: rare, share"}}));
    ASSERT_FALSE(content);
    EXPECT_EQ(content.error().kind, ContentErrorKind::Parse);
    EXPECT_EQ(content.error().subject, "fishing");
    // MatchesRegex has to match the complete string, hence the .* for the list of variants at the
    // end. Line and column are matched as digits only, so rearranging the pool does not break the
    // test.
    EXPECT_THAT(
        fmt_content_error(content.error()),
        ::testing::MatchesRegex(
            "failed to parse fishing: [0-9]+:[0-9]+: unknown variant `rare` in `Rarity`.*"));
}

TEST(FishContent, LookupsFindFishByIdAndTheFirstFamily) {
    auto content = read_fish_file(pool).value();
    // The ASSERT ends the test on null, which keeps the next line from dereferencing it.
    ASSERT_NE(fish_by_id(content, "kingfin"), nullptr);
    EXPECT_EQ(fish_by_id(content, "kingfin")->name, "Kingfin");
    EXPECT_EQ(fish_by_id(content, "nofin"), nullptr);
    // A default-built content has neither fish nor index entries, and the lookup must answer null
    // for it too.
    EXPECT_EQ(fish_by_id(FishContent{}, "kingfin"), nullptr);
    // Pushed straight into the value, because a file with two families of one id is refused. The
    // duplicate is needed to show that the lookup returns the first match.
    content.families.push_back(Family{"carp", "Second Carp", "m", 1.0f, "crit"});
    ASSERT_NE(family_by_id(content, "carp"), nullptr);
    EXPECT_EQ(family_by_id(content, "carp")->name, "Carp");
    EXPECT_EQ(family_by_id(content, "trout"), nullptr);
}

TEST(FishContent, PlainIds) {
    EXPECT_TRUE(is_plain_id("inv_misc_fish_05"));
    // These break the rule in different ways: no characters at all, a capital, a space, a dash, a
    // letter outside a-z, and a dot.
    for (std::string_view bad : {"", "Carp", "big carp", "a-b", "é", "x."}) {
        EXPECT_FALSE(is_plain_id(bad)) << bad;
    }
}

TEST(FishContent, PicksNeverRepeatAStatAndStopWhenThePoolIsEmpty) {
    // The modifier lists can stay empty, since the picks are positions in this list and depend on
    // the ids.
    const std::vector<Stat> stats = {{"a", {}}, {"b", {}}, {"c", {}}};
    const std::vector<Family> families = {{"f", "F", "m", 1.0f, "b"}};
    const Fish fish{"any_fish",   "Any Fish", "f", Rarity::Legendary,
                    {1.0f, 2.0f}, Bites::Any, "i", {}};
    // Asking for five of three stats ends with three, without repeats. The family's own stat is
    // "b", position 1, yet it is not first in the result, so the picks do not come back in the
    // order own stat, then the rest.
    EXPECT_EQ(pick_well_fed_stats(fish, 5, families, stats), (std::vector<std::size_t>{0, 1, 2}));
    // With a count of one, the family's own stat takes the only place and nothing is left to draw.
    EXPECT_EQ(pick_well_fed_stats(fish, 1, families, stats), (std::vector<std::size_t>{1}));
    // A family that isn't there gives no own stat; the stream still picks.
    Fish stray = fish;
    stray.family = "none";
    // Only the size is compared, because without an own stat both picks are drawn and this test
    // does not fix which ones come out.
    EXPECT_EQ(pick_well_fed_stats(stray, 2, families, stats).size(), 2u);
}

}  // namespace
}  // namespace vornhall::content::fishing
