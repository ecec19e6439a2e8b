/*
 * Checks that resource pools and rune timings read from text into the right values, and that
 * malformed text is refused with an exact message. Rows pass through read_content_text, and pools
 * that read well are also written by ron::write_document and read again, so reader and writer must
 * agree. The refusal tests compare whole messages, so rewording an error or reordering the fields
 * it names breaks them.
 */
#include "content/records/resources.hpp"

#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "content/records/reading.hpp"
#include "content/tests/support/read_results.hpp"

namespace vornhall::content {
namespace {

using testing::message_of;

TEST(ResourceDef, ReadsEveryKindOfPool) {
    struct Case {
        std::string_view text;
        ResourceDef expected;
    };
    // Fields are matched by name: the second row gives regen_per_second first, yet still yields
    // Mana{6250, 25}. It also shows that 25 without a decimal point is accepted for a float.
    // Leaving out regen_out_of_combat and writing None both end as nullopt.
    const Case cases[] = {
        {"Mana(max: 6250.0, regen_per_second: 25.0, regen_out_of_combat: Some(100.0))",
         resource::Mana{6250.0f, 25.0f, 100.0f}},
        {"Mana(regen_per_second: 25, max: 6250)", resource::Mana{6250.0f, 25.0f, std::nullopt}},
        {"Mana(max: 1.0, regen_per_second: 2.0, regen_out_of_combat: None,)",
         resource::Mana{1.0f, 2.0f, std::nullopt}},
        {"Rage(max: 100.0, decay_per_second: 3.0, per_damage_dealt: 0.06, per_damage_taken: 0.03)",
         resource::Rage{100.0f, 3.0f, 0.06f, 0.03f}},
        {"Energy(max: 100.0, regen_per_second: 10.0)", resource::Energy{100.0f, 10.0f}},
        {"Focus(max: 120.0, regen_per_second: 5.0)", resource::Focus{120.0f, 5.0f}},
        {"RunicPower(max: 100.0, decay_per_second: 5.0)", resource::RunicPower{100.0f, 5.0f}},
    };
    for (const Case& c : cases) {
        const ron::Result<ResourceDef> read = read_content_text<ResourceDef>(c.text);
        // Ends the whole test on a failed read, because the lines below dereference the result.
        ASSERT_TRUE(read) << c.text << ": " << message_of(read);
        EXPECT_EQ(*read, c.expected) << c.text;
        EXPECT_EQ(read_content_text<ResourceDef>(ron::write_document(*read)).value(), *read);
    }
    // The kind follows from which alternative is held, so default-built pools are enough here.
    EXPECT_EQ(resource_kind(resource::Focus{}), ResourceKind::Focus);
    EXPECT_EQ(resource_kind(resource::RunicPower{}), ResourceKind::RunicPower);
    EXPECT_EQ(resource_max(resource::Rage{100.0f, 1.0f, 1.0f, 1.0f}), 100.0f);
}

TEST(ResourceDef, RefusesMalformedPools) {
    struct Case {
        std::string_view text;
        std::string_view error;
    };
    // An unknown field is reported ahead of a missing one: the RunicPower row also lacks
    // decay_per_second, but the message names regen_per_second. A lone `Energy` is refused because
    // a pool needs its parenthesised fields.
    const Case cases[] = {
        {"Energy(max: 100.0)",
         "Unexpected missing field named `regen_per_second` in `ResourceDef::Energy`"},
        {"Rage(max: 100.0, decay_per_second: 3.0, per_damage_dealt: 0.06)",
         "Unexpected missing field named `per_damage_taken` in `ResourceDef::Rage`"},
        {"RunicPower(max: 100.0, regen_per_second: 5.0)",
         "Unexpected field named `regen_per_second` in `ResourceDef::RunicPower`, expected `max` "
         "or "
         "`decay_per_second`"},
        {"Focus(max: 100.0, regen_per_second: 5.0, decay_per_second: 1.0)",
         "Unexpected field named `decay_per_second` in `ResourceDef::Focus`, expected `max` or "
         "`regen_per_second`"},
        {"Focus(max: 1.0, max: 2.0, regen_per_second: 5.0)",
         "Unexpected duplicate field named `max` in `ResourceDef::Focus`"},
        {"Health(max: 1.0)",
         "unknown variant `Health` in `ResourceDef`, expected one of `Mana`, `Rage`, `Energy`, "
         "`Focus`, `RunicPower`"},
        {"Energy", "Expected opening `(` for struct `ResourceDef::Energy`, found end of text"},
        {R"(Energy(max: "full", regen_per_second: 1.0))", "expected a number, found a string"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(message_of(read_content_text<ResourceDef>(c.text)), c.error) << c.text;
    }
}

TEST(RuneRulesDef, ReadsBothTimes) {
    EXPECT_EQ(read_content_text<RuneRulesDef>("(refresh: 10.0, grace: 0.0)").value(),
              (RuneRulesDef{10.0f, 0.0f}));
    // Written in reverse order with whole numbers, so refresh must still receive 8 and grace 1.
    EXPECT_EQ(read_content_text<RuneRulesDef>("RuneRulesDef(grace: 1, refresh: 8,)").value(),
              (RuneRulesDef{8.0f, 1.0f}));
    EXPECT_EQ(message_of(read_content_text<RuneRulesDef>("(refresh: 10.0)")),
              "Unexpected missing field named `grace` in `RuneRulesDef`");
    EXPECT_EQ(message_of(read_content_text<RuneRulesDef>("(refresh: 1.0, grace: 1.0, speed: 1.0)")),
              "Unexpected field named `speed` in `RuneRulesDef`, expected `refresh` or `grace`");
}

}  // namespace
}  // namespace vornhall::content
