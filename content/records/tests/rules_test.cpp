/*
 * Exercises read_rules_file on a complete fixture, on boundary values and on malformed text. Small
 * inputs are assembled from one shared run of number fields plus whatever a case adds, so each
 * case shows only what it is about. The fixture is also written out and read back, which ties the
 * reader to the writer. Refusals are compared by full message, including the ordered list of field
 * names.
 */
#include "content/records/rules.hpp"

#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "content/tests/support/fixtures.hpp"
#include "content/tests/support/read_results.hpp"

namespace vornhall::content {
namespace {

using testing::message_of;

// Holds the required float fields but not pushback_hits, which each case must supply itself. There
// is no trailing comma, so whoever splices this in adds the separators.
constexpr std::string_view numbers =
    "preparation: 40.0, all_ready: 5.0, global_cooldown: 1.5, global_cooldown_floor: 1.0, "
    "recast_grace: 1.0, dr_reset: 20.0, combat_timeout: 6.0, dampening_start: 120.0, "
    "dampening_initial: 0.05, dampening_step: 0.01, dampening_every: 10.0, time_limit: 1200.0, "
    "crit_multiplier: 1.5, dodge_refund: 0.8, cast_pushback: 0.5, channel_pushback: 0.25";

// An empty argument leaves a trailing comma before the closing parenthesis. The reader accepts
// that, so the resulting error is about the absent field and not about syntax.
std::string rules_with(std::string_view fields) {
    return "(utilities: [], " + std::string(numbers) + ", " + std::string(fields) + ")";
}

TEST(RulesFile, ReadsTheFixture) {
    const std::string text = testing::fixture_rules_text();
    // Fails here when the fixture yields no text, so that this isn't mistaken for a parse error.
    ASSERT_FALSE(text.empty());
    const ron::Result<RulesFile> read = read_rules_file(text);
    ASSERT_TRUE(read) << to_string(read.error());
    EXPECT_EQ(read->utilities.size(), 5u);
    EXPECT_EQ(read->utilities[0].id, "bandage");
    EXPECT_EQ(read->utility_auras.size(), 3u);
    // The floats are compared exactly, so the reader must round text such as 0.05 to the same
    // float as the literal 0.05f.
    EXPECT_EQ(read->preparation, 40.0f);
    EXPECT_EQ(read->all_ready, 5.0f);
    EXPECT_EQ(read->global_cooldown, 1.5f);
    EXPECT_EQ(read->global_cooldown_floor, 1.0f);
    EXPECT_EQ(read->recast_grace, 1.0f);
    EXPECT_EQ(read->dr_reset, 20.0f);
    EXPECT_EQ(read->combat_timeout, 6.0f);
    EXPECT_EQ(read->dampening_start, 120.0f);
    EXPECT_EQ(read->dampening_initial, 0.05f);
    EXPECT_EQ(read->dampening_step, 0.01f);
    EXPECT_EQ(read->dampening_every, 10.0f);
    EXPECT_EQ(read->time_limit, 1200.0f);
    EXPECT_EQ(read->crit_multiplier, 1.5f);
    EXPECT_EQ(read->dodge_refund, 0.8f);
    EXPECT_EQ(read->cast_pushback, 0.5f);
    EXPECT_EQ(read->channel_pushback, 0.25f);
    EXPECT_EQ(read->pushback_hits, 2);
    EXPECT_EQ(read_rules_file(ron::write_document(*read)).value(), *read);
}

TEST(RulesFile, ReadsEdgeValues) {
    // 255 is the largest value the u8 field takes; the refusal table covers 256. utility_auras is
    // left out here and must come back empty, whereas leaving out utilities is an error.
    const ron::Result<RulesFile> no_auras = read_rules_file(rules_with("pushback_hits: 255"));
    ASSERT_TRUE(no_auras) << message_of(no_auras);
    EXPECT_TRUE(no_auras->utility_auras.empty());
    EXPECT_TRUE(no_auras->utilities.empty());
    EXPECT_EQ(no_auras->pushback_hits, 255);

    // Puts the last field first, adds the record name and ends with a comma, none of which may
    // change the result.
    const std::string reordered = "RulesFile(pushback_hits: 2, " + std::string(numbers) +
                                  ", utility_auras: [], utilities: [],)";
    const ron::Result<RulesFile> named = read_rules_file(reordered);
    ASSERT_TRUE(named) << message_of(named);
    EXPECT_EQ(named->pushback_hits, 2);
}

TEST(RulesFile, RefusesMalformedRules) {
    struct Case {
        std::string text;
        std::string error;
    };
    // The time_limit row is a duplicate because the shared numbers already set it to 1200.0. A
    // whole count written as 2.0 is still refused, since an integer field takes no floating point
    // text. The last row joins two complete records, and the reader must object to the second `(`
    // instead of stopping quietly after the first.
    const Case cases[] = {
        {rules_with(""), "Unexpected missing field named `pushback_hits` in `RulesFile`"},
        {"(" + std::string(numbers) + ", pushback_hits: 2)",
         "Unexpected missing field named `utilities` in `RulesFile`"},
        {rules_with("pushback_hits: 256"), "Integer is out of bounds, found `256`, expected u8"},
        {rules_with("pushback_hits: -1"), "Integer is out of bounds, found `-1`, expected u8"},
        {rules_with("pushback_hits: 2.0"), "invalid type: floating point `2.0`, expected u8"},
        {rules_with("pushback_hits: 2, time_limit: 600.0"),
         "Unexpected duplicate field named `time_limit` in `RulesFile`"},
        {rules_with("pushback_hits: 2, overtime: 1.0"),
         "Unexpected field named `overtime` in `RulesFile`, expected one of `utilities`, "
         "`utility_auras`, "
         "`preparation`, `all_ready`, `global_cooldown`, `global_cooldown_floor`, `recast_grace`, "
         "`dr_reset`, `combat_timeout`, `dampening_start`, `dampening_initial`, `dampening_step`, "
         "`dampening_every`, `time_limit`, `crit_multiplier`, `dodge_refund`, `cast_pushback`, "
         "`channel_pushback`, `pushback_hits`"},
        {rules_with("pushback_hits: 2") + rules_with("pushback_hits: 2"),
         "Non-whitespace trailing characters, found `(`"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(message_of(read_rules_file(c.text)), c.error) << c.text;
    }
}

}  // namespace
}  // namespace vornhall::content
