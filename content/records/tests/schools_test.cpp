/*
 * Covers reading auto attacks, schools and resource kinds, and writing an auto attack back to
 * text. Expected records come from one helper whose defaults match those the reader must fill in,
 * so a case names only what its text sets. Most failures are compared through error_of, which puts
 * line and column before the message, so these tests also pin where an error is reported. The enum
 * tests drive a ron::Reader directly, without read_content_text.
 */
#include "content/records/schools.hpp"

#include <optional>

#include <gtest/gtest.h>

#include "engine/ron/writer.hpp"

#include "content/records/reading.hpp"
#include "content/tests/support/read_results.hpp"

namespace vornhall::content {
namespace {

// The default arguments repeat what a record gets when its text leaves those fields out: no
// projectile speed, Physical, and starting on use. If a default of AutoAttackDef changes, this
// helper must change with it.
AutoAttackDef attack(float damage, float interval, float range,
                     std::optional<float> speed = std::nullopt, School school = School::Physical,
                     bool starts_on_use = true) {
    AutoAttackDef value;
    value.damage = damage;
    value.interval = interval;
    value.range = range;
    value.projectile_speed = speed;
    value.school = school;
    value.starts_on_use = starts_on_use;
    return value;
}

using testing::error_of;

TEST(AutoAttackDef, FillsDefaultsAndAcceptsNameAndAnyOrder) {
    const AutoAttackDef expected = attack(160.0f, 2.4f, 3.0f);
    // Three spellings of one record: bare, with its type name, and reordered with a whole number
    // and a trailing comma. All must give the same value.
    for (const char* text : {"(damage: 160.0, interval: 2.4, range: 3.0)",
                             "AutoAttackDef(damage: 160.0, interval: 2.4, range: 3.0)",
                             "(range: 3.0, damage: 160, interval: 2.4,)"}) {
        const ron::Result<AutoAttackDef> read = read_content_text<AutoAttackDef>(text);
        ASSERT_TRUE(read) << text << ": " << error_of(read);
        EXPECT_EQ(*read, expected) << text;
        // Repeats the defaults as literals, so they are checked independently of the helper.
        EXPECT_EQ(read->projectile_speed, std::nullopt);
        EXPECT_EQ(read->school, School::Physical);
        EXPECT_TRUE(read->starts_on_use);
    }
}

TEST(AutoAttackDef, ReadsTheContentExamples) {
    struct Case {
        const char* text;
        AutoAttackDef expected;
    };
    const Case cases[] = {
        {"(damage: 80.0, interval: 2.6, range: 3.0, starts_on_use: false)",
         attack(80.0f, 2.6f, 3.0f, std::nullopt, School::Physical, false)},
        {"(damage: 120.0, interval: 2.4, range: 30.0, projectile_speed: Some(45.0))",
         attack(120.0f, 2.4f, 30.0f, 45.0f)},
        {"(damage: 50.0, interval: 1.5, range: 25.0, projectile_speed: Some(30.0), school: Fire)",
         attack(50.0f, 1.5f, 25.0f, 30.0f, School::Fire)},
    };
    for (const Case& c : cases) {
        const ron::Result<AutoAttackDef> read = read_content_text<AutoAttackDef>(c.text);
        ASSERT_TRUE(read) << c.text << ": " << error_of(read);
        EXPECT_EQ(*read, c.expected) << c.text;
    }
    // The doubled parentheses are needed: the outer pair belongs to Some, the inner pair to the
    // record.
    const ron::Result<std::optional<AutoAttackDef>> optional =
        read_content_text<std::optional<AutoAttackDef>>(
            "Some((damage: 100.0, interval: 1.6, range: 3.0))");
    ASSERT_TRUE(optional);
    EXPECT_EQ(optional->value().interval, 1.6f);
}

TEST(AutoAttackDef, RefusesMalformedRecords) {
    struct Case {
        const char* text;
        const char* error;
    };
    // Positions count columns from 1. A missing field is reported at the closing parenthesis,
    // which is column 27 in the first row and column 2 in `()`. A duplicate is reported at the
    // second name, column 15, and a bad value at the value itself, as with `Arcan` at column 50.
    const Case cases[] = {
        {"(damage: 160.0, range: 3.0)",
         "1:27: Unexpected missing field named `interval` in `AutoAttackDef`"},
        {"()", "1:2: Unexpected missing field named `damage` in `AutoAttackDef`"},
        {"(damage: 1.0, interval: 1.0, range: 1.0, speed: 2.0)",
         "1:42: Unexpected field named `speed` in `AutoAttackDef`, expected one of `damage`, "
         "`interval`, "
         "`range`, "
         "`projectile_speed`, `school`, `starts_on_use`"},
        {"(damage: 1.0, interval: 1.0, range: 1.0, school: Arcan)",
         "1:50: unknown variant `Arcan` in `School`, expected one of `Physical`, `Arcane`, `Fire`, "
         "`Frost`, "
         "`Nature`, `Shadow`, `Holy`"},
        {"(damage: 1.0, damage: 2.0, interval: 1.0, range: 1.0)",
         "1:15: Unexpected duplicate field named `damage` in `AutoAttackDef`"},
        {"(damage: 1.0, interval: 1.0, range: 1.0, projectile_speed: 45.0)",
         "1:60: Expected option, found `45.0`"},
        {"SwingDef(damage: 1.0, interval: 1.0, range: 1.0)",
         "1:1: Expected struct `AutoAttackDef` but found `SwingDef`"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(error_of(read_content_text<AutoAttackDef>(c.text)), c.error) << c.text;
    }
}

TEST(School, ReadsEverySchoolByItsPlace) {
    // Ties the order of school_names to the enum: the name at index i must read as the school with
    // value i. Reordering one without the other fails here.
    for (std::size_t i = 0; i < std::size(school_names); ++i) {
        ron::Reader reader(school_names[i]);
        EXPECT_EQ(read_school(reader).value(), static_cast<School>(i));
    }
    // Variant names are case-sensitive, so `holy` does not match `Holy`.
    ron::Reader lower("holy");
    EXPECT_EQ(to_string(read_school(lower).error()),
              "1:1: unknown variant `holy` in `School`, expected one of `Physical`, `Arcane`, "
              "`Fire`, `Frost`, "
              "`Nature`, `Shadow`, `Holy`");
}

TEST(ResourceKind, ReadsRunicPowerAsKindFour) {
    // Kinds count from zero in the order the message below lists them, which makes RunicPower 4. A
    // mere prefix such as `Runic` is refused.
    ron::Reader reader("RunicPower");
    EXPECT_EQ(static_cast<int>(read_resource_kind(reader).value()), 4);
    ron::Reader unknown("Runic");
    EXPECT_EQ(
        to_string(read_resource_kind(unknown).error()),
        "1:1: unknown variant `Runic` in `ResourceKind`, expected one of `Mana`, `Rage`, `Energy`, "
        "`Focus`, `RunicPower`");
    EXPECT_EQ(read_content_text<std::optional<ResourceKind>>("Some(Energy)").value(),
              ResourceKind::Energy);
}

TEST(AutoAttackDef, RoundTripsThroughTheWriter) {
    // Each optional field differs from its default, so one dropped by the writer would return as
    // the default and fail the last comparison.
    const AutoAttackDef fire = attack(50.0f, 1.5f, 25.0f, 30.0f, School::Fire, false);
    const std::string text = ron::write_document(fire);
    // Fixes the compact form: no spaces, fields in declared order, whole floats keeping their
    // `.0`, and a present optional wrapped in Some.
    EXPECT_EQ(text,
              "(damage:50.0,interval:1.5,range:25.0,projectile_speed:Some(30.0),school:Fire,starts_"
              "on_use:false)");
    EXPECT_EQ(read_content_text<AutoAttackDef>(text).value(), fire);
}

}  // namespace
}  // namespace vornhall::content
