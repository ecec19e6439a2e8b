/*
 * Reads aura looks and their parts from RON text and compares the result with values built by hand
 * or with the exact error text. The reading goes through read_ok for input that must parse and
 * through expect_errors for input that must not. The first test pins the defaults of left-out
 * fields, the second fills in the fields and writes the look back out, and the third fixes the
 * wording and position of the messages. The tests share no state and can run in any order.
 */
#include "content/visuals/aura_visuals.hpp"

#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "content/visuals/tests/reading_support.hpp"

namespace vornhall::content::visuals {
namespace {

using testing::ErrorCase;
using testing::expect_errors;
using testing::read_ok;

// An aura look needs no field at all, so a text that gives only the icon is enough to show what
// each other field falls back to.
TEST(AuraVisuals, LeftOutFieldsTakeTheirDefaults) {
    const AuraVisuals pack = read_ok<AuraVisuals>(
        R"((icon: Some("wow/interface/icons/ability_hunter_aspectofthepack.blp")))");
    // The default-constructed look with the same icon shows that the reader and the struct agree
    // on their defaults. It can't show what those defaults are, which is why the checks after it
    // spell them out.
    AuraVisuals expected;
    expected.icon = "wow/interface/icons/ability_hunter_aspectofthepack.blp";
    EXPECT_EQ(pack, expected);
    // The optional parts count as true when they hold a value, so a single present part, or freeze
    // set, makes the whole expression true and fails the test.
    EXPECT_FALSE(pack.body_glow || pack.orbit || pack.skin || pack.weapon_glow || pack.tint ||
                 pack.animation || pack.shape || pack.freeze);
    // A left-out list of effects reads as an empty list rather than as a missing value.
    EXPECT_TRUE(pack.lasting.empty() && pack.applied.empty() && pack.removed.empty() &&
                pack.hits.empty());

    // The colour is the one field a body glow must give. The rest falls back to no horns, the
    // Wisps pattern, strength 1, trunk 0.08 and no texture.
    const BodyGlow glow = read_ok<BodyGlow>("(color: (0.2, 0.9, 0.3))");
    EXPECT_EQ(glow, (BodyGlow{Color{0.2f, 0.9f, 0.3f}, std::nullopt, GlowPattern::Wisps, 1.0f,
                              0.08f, false}));

    // Empty parentheses are a whole record when no field is required: scale 1, not alternate, no
    // spell.
    EXPECT_EQ(read_ok<Shape>("()"), (Shape{1.0f, false, std::nullopt}));
}

// Gives a value other than the default to each field of the look, so a field the reader skipped
// would leave its default behind.
TEST(AuraVisuals, ReadsEveryRecordAndVariant) {
    const AuraVisuals look = read_ok<AuraVisuals>(R"((
        body_glow: Some((color: (0.6, 0.1, 0.9), horns: Some(Antlers), pattern: Stars,
                         strength: 2.5, trunk: 0.0, textured: true)),
        orbit: Some((texture: "war3.w3mod/textures/skeleton.dds",
                     region: (0.281, 0.012, 0.371, 0.0625), radius: 0.9, height: 1.3,
                     period: 2.5)),
        icon: Some("wow/interface/icons/ability_deathknight_boneshield.blp"),
        skin: Some("war3.w3mod/textures/hellscreamchaos.dds"),
        weapon_glow: Some((0.45, 0.8, 1.0)),
        lasting: [(model: "war3.w3mod/abilities/spells/orc/bloodlust/bloodlusttarget.mdx",
                   attach: Some("hand left")),
                  (model: "war3.w3mod/abilities/spells/orc/bloodlust/bloodlusttarget.mdx",
                   attach: Some("hand right"))],
        applied: [(model: "a.mdx")], removed: [(model: "r.mdx")], hits: [(model: "h.mdx")],
        tint: Some((0.6, 0.8, 1.0)),
        animation: Some("Attack Walk Stand Spin"),
        freeze: true,
        shape: Some((scale: 0.81, alternate: true, spell: Some("attack slam"))),
    ))");
    // The trunk of 0 is written on purpose: it differs from the default of 0.08, so it shows that
    // a zero in the text is kept and not taken for a missing value.
    EXPECT_EQ(look.body_glow, (BodyGlow{Color{0.6f, 0.1f, 0.9f}, Horns::Antlers, GlowPattern::Stars,
                                        2.5f, 0.0f, true}));
    EXPECT_EQ(look.orbit, (Orbit{"war3.w3mod/textures/skeleton.dds",
                                 Region{0.281f, 0.012f, 0.371f, 0.0625f}, 0.9f, 1.3f, 2.5f}));
    EXPECT_EQ(look.weapon_glow, (Color{0.45f, 0.8f, 1.0f}));
    // The assertion ends the test here if the list is short, since indexing its second entry would
    // otherwise run past the end.
    ASSERT_EQ(look.lasting.size(), 2u);
    EXPECT_EQ(look.lasting[1].attach, "hand right");
    // One effect in each of the three lists makes 1 + 1 + 1 = 3.
    EXPECT_EQ(look.applied.size() + look.removed.size() + look.hits.size(), 3u);
    EXPECT_EQ(look.shape, (Shape{0.81f, true, "attack slam"}));
    EXPECT_TRUE(look.freeze);
    // Writing the look and reading it again must give an equal look. This also covers the fields
    // no line above names, such as the skin and the animation: one that the writer dropped would
    // come back as its default and differ.
    EXPECT_EQ(read_ok<AuraVisuals>(ron::write_document(look)), look);

    // The record's own name may stand before the parentheses, and whole numbers such as 1 are
    // accepted where a float is stored.
    EXPECT_EQ(
        read_ok<BodyGlow>("BodyGlow(color: (1, 0, 0), horns: Some(Demon), pattern: Smoke)"),
        (BodyGlow{Color{1.0f, 0.0f, 0.0f}, Horns::Demon, GlowPattern::Smoke, 1.0f, 0.08f, false}));
    EXPECT_EQ(read_ok<Shape>("Shape(scale: 0.75)"), read_ok<Shape>("(scale: 0.75)"));
    EXPECT_EQ(read_ok<AuraVisuals>("AuraVisuals(freeze: true)"),
              read_ok<AuraVisuals>("(freeze: true)"));
    // The fields come in the reverse of the order the struct holds them, so reading goes by field
    // name and not by position.
    EXPECT_EQ(read_ok<Orbit>(R"(Orbit(period: 1, height: 1, radius: 1, region: (0, 0, 1, 1),
                                    texture: "t"))"),
              (Orbit{"t", Region{0.0f, 0.0f, 1.0f, 1.0f}, 1.0f, 1.0f, 1.0f}));
}

// Each case pairs a text with its full message, which starts with line and column, both counted
// from 1. A change in the reader's wording or in a record's field list has to be carried over
// here.
TEST(AuraVisuals, RefusesMalformedLooks) {
    // The column depends on the mistake. A duplicate field is reported at its second name (column
    // 25 in the second case), a tuple that is too short at its opening parenthesis, and a missing
    // field at the closing parenthesis of its record, as that is where the reader knows it never
    // came. Optional fields need Some(...) around the value, while a plain enum such as pattern
    // takes Some for an unknown variant.
    const ErrorCase looks[] = {
        {"(glow: None)",
         "1:2: Unexpected field named `glow` in `AuraVisuals`, expected one of `body_glow`, "
         "`orbit`, "
         "`icon`, `skin`, `weapon_glow`, `lasting`, `applied`, `removed`, `hits`, `tint`, "
         "`animation`, `freeze`, `shape`"},
        {"(tint: Some((1, 1, 1)), tint: None)",
         "1:25: Unexpected duplicate field named `tint` in `AuraVisuals`"},
        {"(tint: Some((0.6, 0.8)))", "1:13: invalid length 2, expected an array of length 3"},
        {"(weapon_glow: (0.6, 0.8, 1.0))", "1:15: Expected option, found `(`"},
        {"(freeze: 1)", "1:10: expected `true` or `false`, found `1`"},
        {"SpellVisuals()", "1:1: Expected struct `AuraVisuals` but found `SpellVisuals`"},
        {"(shape: Some(Orbit(scale: 0.75)))", "1:14: Expected struct `Shape` but found `Orbit`"},
        {"(shape: Some((scale: 1.0, scale: 1.0)))",
         "1:27: Unexpected duplicate field named `scale` in `Shape`"},
        {R"((shape: Some((spell: "attack slam"))))", "1:22: Expected option, found a string"},
        {"(body_glow: Some((pattern: Stars, strength: 2.0)))",
         "1:48: Unexpected missing field named `color` in `BodyGlow`"},
        {"(body_glow: Some((color: (1, 1, 1), pattern: Sparks)))",
         "1:46: unknown variant `Sparks` in `GlowPattern`, expected one of `Wisps`, `Smoke`, "
         "`Stars`"},
        {"(body_glow: Some((color: (1, 1, 1), horns: Some(Wings))))",
         "1:49: unknown variant `Wings` in `Horns`, expected `Demon` or `Antlers`"},
        {"(body_glow: Some((color: (1, 1, 1), horns: Demon)))",
         "1:44: Expected option, found `Demon`"},
        {"(body_glow: Some((color: (1, 1, 1), pattern: Some(Stars))))",
         "1:46: unknown variant `Some` in `GlowPattern`, expected one of `Wisps`, `Smoke`, "
         "`Stars`"},
        {"(lasting: [(scale: 2.0)])", "1:23: Unexpected missing field named `model` in `Effect`"},
    };
    // The type argument picks the record the texts are read as, and so the struct name the
    // messages must contain.
    expect_errors<AuraVisuals>(looks);

    // An orbit has no defaults to fall back on. When several fields are missing, the first in the
    // struct's order is named: texture when only the period is given, radius when texture and
    // region are there. A region of three numbers fails at its opening parenthesis (column 24),
    // one of five at the fifth number (column 37).
    const ErrorCase orbits[] = {
        {R"((texture: "t", region: (0, 0, 1, 1)))",
         "1:36: Unexpected missing field named `radius` in `Orbit`"},
        {"(period: 2.5)", "1:13: Unexpected missing field named `texture` in `Orbit`"},
        {R"((texture: "t", region: (0, 0, 1), radius: 1, height: 1, period: 1))",
         "1:24: invalid length 3, expected an array of length 4"},
        {R"((texture: "t", region: (0, 0, 1, 1, 1), radius: 1, height: 1, period: 1))",
         "1:37: Expected closing `)`, found `1`"},
    };
    expect_errors<Orbit>(orbits);
}

}  // namespace
}  // namespace vornhall::content::visuals
