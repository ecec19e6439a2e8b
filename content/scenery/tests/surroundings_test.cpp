/*
 * Reads scenery texts and compares either the values they give or the exact error messages, for
 * the grade, sky, outskirts, scatter groups and team colour. Whole sceneries go through
 * parse_scenery with a body supplied to scenery_with, while single records go through read_text,
 * so they can be tried without a scenery around them. The first three tests fix the accepted forms
 * and the defaults, and the table in the last one fixes the refusals.
 */
#include "content/scenery/surroundings.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "content/scenery/tests/read_support.hpp"

namespace vornhall::content::scenery {
namespace {

using testing::read_text;
using testing::scenery_error;
using testing::scenery_with;

TEST(ScenerySurroundings, NoneIsTheSameAsLeavingOut) {
    // The scenery with an empty body is the yardstick: the text below that writes the empty values
    // out must give an equal one.
    auto absent = parse_scenery(scenery_with(""));
    ASSERT_TRUE(absent);
    EXPECT_FALSE(absent->grade);
    EXPECT_FALSE(absent->outskirts);
    EXPECT_TRUE(absent->scatter.empty());
    EXPECT_FALSE(absent->sky);
    // The colour is checked against literal numbers as well as the constant. Changing
    // default_team_color alters the default and fails this line, while a reader that stops using
    // the constant can fail the next.
    EXPECT_EQ(absent->team_color, (Color{0.25f, 0.25f, 0.28f}));
    EXPECT_EQ(absent->team_color, default_team_color);

    // The scatter groups are a list and not an optional, so their empty value is written [] where
    // the other three fields take None.
    const std::string text = scenery_with("grade: None, outskirts: None, scatter: [], sky: None");
    auto none = parse_scenery(text);
    ASSERT_TRUE(none) << scenery_error(text);
    // Comparing whole sceneries also covers the fields that have no check of their own above.
    EXPECT_EQ(*none, *absent);

    // The team colour is written as a bare tuple. Wrapping it in Some is an error, as the refusal
    // table shows, because the field has a default value and no empty state.
    auto blue = parse_scenery(scenery_with("team_color: (0.0, 0.259, 1.0)"));
    ASSERT_TRUE(blue);
    EXPECT_EQ(blue->team_color, (Color{0.0f, 0.259f, 1.0f}));
}

TEST(ScenerySurroundings, GradeSkyAndOutskirtsTakeTheirDefaults) {
    // The empty grade is the neutral one.
    auto grade = read_text<Grade>("Grade()");
    ASSERT_TRUE(grade) << grade.error().message;
    // The expected grade is filled by position, so reordering the members of Grade changes what
    // these numbers mean. Three members are neutral at 1 and the other four at 0.
    EXPECT_EQ(*grade, (Grade{0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f}));
    // Fields are matched by name, not by place: highlights is written first but lands in the last
    // member, temperature lands in the second, and the other five keep their defaults.
    auto warm = read_text<Grade>("(highlights: 0.9, temperature: 0.2)");
    ASSERT_TRUE(warm);
    EXPECT_EQ(*warm, (Grade{0.0f, 0.2f, 0.0f, 1.0f, 1.0f, 0.0f, 0.9f}));

    auto sky = read_text<Sky>(R"(Sky(texture: "sky.dds"))");
    ASSERT_TRUE(sky) << sky.error().message;
    EXPECT_EQ(*sky, (Sky{"sky.dds", {1.0f, 1.0f, 1.0f}}));

    auto hills = read_text<Outskirts>(
        R"((tile: "grass", extent: 160, hill_height: 14, hill_rise: 50, hill_size: 28))");
    ASSERT_TRUE(hills) << hills.error().message;
    // Whole numbers are accepted for float members, so extent: 160 reads as 160.0f. The last three
    // values, 0, 1 and no crater, stand for what the text leaves out.
    EXPECT_EQ(*hills, (Outskirts{"grass", 160.0f, 14.0f, 50.0f, 28.0f, 0.0f, 1.0f, std::nullopt}));

    // A crater's walls are cliffs unless the text says hills.
    auto crater = read_text<Outskirts>(
        R"(Outskirts(tile: "rock", extent: 90, hill_height: 0, hill_rise: 10, hill_size: 30,
                     crater: Some(Crater(floor: 22, rim: 45, height: 38))))");
    ASSERT_TRUE(crater) << crater.error().message;
    // The optional crater is compared directly with a Crater. An empty optional compares unequal,
    // so a lost crater fails here without being dereferenced.
    EXPECT_EQ(crater->crater, (Crater{22.0f, 45.0f, 38.0f, CraterWalls::Cliffs}));
    auto soft = read_text<Crater>("(walls: Hills, height: 30, rim: 86, floor: 51)");
    ASSERT_TRUE(soft) << soft.error().message;
    EXPECT_EQ(soft->walls, CraterWalls::Hills);
}

TEST(ScenerySurroundings, ScatterGroupsTakeTheirDefaults) {
    auto plain = read_text<Scatter>(
        R"(Scatter(models: ["tuft_a.mdx", "tuft_b.mdx"], count: 160, inner: 32.5, outer: 140,
                   scale: (0.9, 1.6)))");
    ASSERT_TRUE(plain) << plain.error().message;
    // The text gives five of the eight members. The 0.0f after the outer radius, the empty list
    // and the final 0 are the defaults.
    EXPECT_EQ(
        *plain,
        (Scatter{{"tuft_a.mdx", "tuft_b.mdx"}, 160, 32.5f, 140.0f, 0.0f, {}, {0.9f, 1.6f}, 0}));

    // Nothing to strew reads; so do the largest seed, an inverted ring and a bad scale range.
    auto empty = read_text<Scatter>(
        "(models: [], count: 0, inner: 140, outer: 32.5, scale: (2, 1), seed: 4294967295, "
        "clear: -1, keep_out: [KeepOut(center: (0, 62), radius: 20), (radius: 20, center: (0, "
        "-62))])");
    ASSERT_TRUE(empty) << empty.error().message;
    EXPECT_TRUE(empty->models.empty());
    // 4294967295 is 2^32 - 1, the top of the u32 range; the table below shows 4294967296 being
    // refused.
    EXPECT_EQ(empty->seed, 4294967295u);
    // One entry carries its record name and the other does not, and their fields come in opposite
    // orders. Both read alike, and the list keeps the order of the text.
    EXPECT_EQ(empty->keep_out,
              (std::vector<KeepOut>{{{0.0f, 62.0f}, 20.0f}, {{0.0f, -62.0f}, 20.0f}}));
}

TEST(ScenerySurroundings, RefusesMalformedSurroundings) {
    struct Case {
        const char* body;
        const char* error;
    };
    // A mistake in a written field is reported ahead of a missing one. The first body lacks both
    // count and scale and reports count, the earlier of the two; the body that gives keep_out
    // twice lacks models as well, yet the duplicate is what is named.
    const Case cases[] = {
        // Scatter: required fields in declared order, whole numbers of 32 bits.
        {"scatter: [(models: [], inner: 1, outer: 2)]",
         "Unexpected missing field named `count` in `Scatter`"},
        {"scatter: [(count: 1, inner: 1, outer: 2, scale: (1, 1))]",
         "Unexpected missing field named `models` in `Scatter`"},
        {"scatter: [(models: [], count: 1, inner: 1, outer: 2)]",
         "Unexpected missing field named `scale` in `Scatter`"},
        {"scatter: [(models: [], count: 160.5, inner: 1, outer: 2, scale: (1, 1))]",
         "invalid type: floating point `160.5`, expected u32"},
        {"scatter: [(models: [], count: -1, inner: 1, outer: 2, scale: (1, 1))]",
         "Integer is out of bounds, found `-1`, expected u32"},
        {"scatter: [(models: [], count: 1, inner: 1, outer: 2, scale: (1, 1), seed: 4294967296)]",
         "Integer is out of bounds, found `4294967296`, expected u32"},
        {"scatter: [(models: [], count: 1, inner: 1, outer: 2, scale: (1, 1), seed: -1)]",
         "Integer is out of bounds, found `-1`, expected u32"},
        {"scatter: [(models: [], count: 1, inner: 1, outer: 2, scale: 1)]",
         "Expected opening `(`, found `1`"},
        {"scatter: [(keep_out: [], keep_out: [])]",
         "Unexpected duplicate field named `keep_out` in `Scatter`"},
        {"scatter: [KeepOut(models: [])]", "Expected struct `Scatter` but found `KeepOut`"},
        {"scatter: [(keep_out: [(center: (0, 0))])]",
         "Unexpected missing field named `radius` in `KeepOut`"},
        {"scatter: [(keep_out: [()])]", "Unexpected missing field named `center` in `KeepOut`"},
        {"scatter: [(models: [tuft], count: 1)]", "Expected string, found `tuft`"},
        // The optional records.
        {"grade: Some((exposure: 1, exposure: 1))",
         "Unexpected duplicate field named `exposure` in `Grade`"},
        {"grade: (exposure: 1)", "Expected option, found `(`"},
        {"sky: Some((tint: (1, 1, 1)))", "Unexpected missing field named `texture` in `Sky`"},
        {"sky: Some(Grade(texture: \"s\"))", "Expected struct `Sky` but found `Grade`"},
        {"outskirts: Some((tile: \"rock\", extent: 90, hill_height: 0, hill_size: 30))",
         "Unexpected missing field named `hill_rise` in `Outskirts`"},
        {"outskirts: Some((tile: \"rock\", extent: 90, hill_height: 0, hill_rise: 10, "
         "hill_size: 30, crater: Some((floor: 22, rim: 45))))",
         "Unexpected missing field named `height` in `Crater`"},
        {"outskirts: Some((crater: Some((walls: Valleys))))",
         "unknown variant `Valleys` in `CraterWalls`, expected `Cliffs` or `Hills`"},
        {"outskirts: Some((crater: Some((walls: \"Hills\"))))",
         "expected a variant of `CraterWalls`, found a string"},
        // Team colour.
        {"team_color: (0, 0, 1), team_color: (0, 0, 1)",
         "Unexpected duplicate field named `team_color` in `Scenery`"},
        {"team_color: (0, 0)", "invalid length 2, expected a tuple of size 3"},
        {"team_color: Some((0, 0, 1))", "Expected opening `(`, found `Some`"},
    };
    for (const Case& c : cases) {
        // EXPECT lets the remaining cases run after a mismatch, and the printed body tells which
        // case failed.
        EXPECT_EQ(scenery_error(scenery_with(c.body)), c.error) << c.body;
    }
}

}  // namespace
}  // namespace vornhall::content::scenery
