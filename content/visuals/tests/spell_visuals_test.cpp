/*
 * Reads the looks of spells from text, from an empty record up to one with nearly every field set,
 * and checks the nested effects, missiles, beams and ground looks inside them. Reading goes
 * through the same helpers as for the single records, and nested errors name the inner record
 * while their column counts from the start of the whole text. Combinations that make no sense
 * together are still read as written, because reading checks form and not meaning. One look is
 * also written out and read back to show that the two directions agree.
 */
#include "content/visuals/spell_visuals.hpp"

#include <string>
#include <string_view>
#include <variant>

#include <gtest/gtest.h>

#include "content/visuals/tests/reading_support.hpp"

namespace vornhall::content::visuals {
namespace {

using testing::ErrorCase;
using testing::expect_errors;
using testing::read_ok;

TEST(SpellVisuals, AnIconOnlyLookLeavesEveryOtherFieldAtItsDefault) {
    const SpellVisuals look =
        read_ok<SpellVisuals>(R"((icon: Some("wow/interface/icons/spell_nature_faeriefire.blp")))");
    // The expected record starts from the same defaults as the one read, so the equality alone
    // would not notice a changed default. The checks on the single fields after it catch that.
    SpellVisuals expected;
    expected.icon = "wow/interface/icons/spell_nature_faeriefire.blp";
    EXPECT_EQ(look, expected);
    EXPECT_FALSE(look.animation || look.missile || look.spin || look.channel || look.strike ||
                 look.rider);
    EXPECT_TRUE(look.casting.empty() && look.launch.empty() && look.impact.empty());
    EXPECT_FALSE(look.nova || look.still || look.whole_body || look.cone);

    EXPECT_EQ(read_ok<SpellVisuals>("()"), SpellVisuals{});
    EXPECT_EQ(read_ok<SpellVisuals>("SpellVisuals()"), SpellVisuals{});
    // For the three lists, an empty list and a missing field are the same thing, so a text cannot
    // tell them apart.
    EXPECT_EQ(read_ok<SpellVisuals>("(impact: [], casting: [], launch: [])"), SpellVisuals{});
}

TEST(SpellVisuals, ReadsTheLargerLooksWithTheirOwnRecords) {
    const SpellVisuals frost = read_ok<SpellVisuals>(R"((
        icon: Some("wow/interface/icons/spell_frost_frostbolt.blp"),
        channel: Some(Beam((texture: "war3.w3mod/replaceabletextures/weather/drainmanalightning.dds",
                            width: 0.55, tint: Some((0.75, 0.95, 1.0))))),
        casting: [(model: "war3.w3mod/abilities/weapons/frostwyrmmissile/frostwyrmmissile.mdx",
                   attach: Some("hand left"))],
        impact: [(model: "war3.w3mod/abilities/spells/undead/frostnova/frostnovatarget.mdx",
                  attach: Some("origin"), scale: 0.6)],
    ))");
    // The order of these checks matters: `*frost.channel` needs a value to be present, and
    // `get_if` gives null when the channel is another alternative, so both are asserted before
    // `beam` is used. The sizes below are asserted before element 0 for the same reason.
    ASSERT_TRUE(frost.channel);
    const auto* beam = std::get_if<channel_look::Beam>(&*frost.channel);
    ASSERT_NE(beam, nullptr);
    EXPECT_EQ(beam->beam, (Beam{"war3.w3mod/replaceabletextures/weather/drainmanalightning.dds",
                                0.55f, Color{0.75f, 0.95f, 1.0f}, false}));
    ASSERT_EQ(frost.casting.size(), 1u);
    EXPECT_EQ(frost.casting[0].attach, "hand left");
    ASSERT_EQ(frost.impact.size(), 1u);
    EXPECT_EQ(frost.impact[0].scale, 0.6f);

    // `strike` holds a beam record directly, while `channel` holds a variant. So `Some((texture:
    // ...))` is enough here, and in `Some(Beam(texture: ...))` the name is the optional record
    // name with one pair of parentheses, where a channel needs `Beam((...))`.
    const SpellVisuals grip = read_ok<SpellVisuals>(R"((animation: Some("spell"),
        strike: Some((texture: "war3.w3mod/replaceabletextures/weather/possession.dds", width: 0.6,
                      inward: true))))");
    EXPECT_EQ(grip.animation, "spell");
    EXPECT_EQ(grip.strike, (Beam{"war3.w3mod/replaceabletextures/weather/possession.dds", 0.6f,
                                 std::nullopt, true}));
    EXPECT_EQ(read_ok<SpellVisuals>(R"((animation: Some("spell"),
        strike: Some(Beam(texture: "war3.w3mod/replaceabletextures/weather/possession.dds",
                          width: 0.6, inward: true))))"),
              grip);

    // Sets the four flags and each optional part except the icon and the channel, which makes it a
    // broad sample for the write and read check at the end.
    const SpellVisuals storm = read_ok<SpellVisuals>(R"((animation: Some("attack - 1"),
        spin: Some(0.45), nova: true, still: true, whole_body: true,
        launch: [(model: "war3.w3mod/abilities/spells/other/consecration/consecration.mdx",
                  scale: 0.8)],
        missile: Some((model: "war3.w3mod/abilities/weapons/poisonarrow/poisonarrowmissile.mdx",
                       scale: 1.2, lob: Some(0.04))),
        cone: true,
        rider: Some((model: "war3.w3mod/abilities/spells/other/tornado/tornadoelementalsmall.mdx",
                     scale: 0.8))))");
    EXPECT_EQ(storm.spin, 0.45f);
    EXPECT_TRUE(storm.nova && storm.still && storm.whole_body && storm.cone);
    ASSERT_EQ(storm.launch.size(), 1u);
    EXPECT_FALSE(storm.launch[0].attach);
    ASSERT_TRUE(storm.missile);
    EXPECT_EQ(storm.missile->lob, 0.04f);
    ASSERT_TRUE(storm.rider);
    EXPECT_EQ(storm.rider->scale, 0.8f);
    // What the writer puts out must be accepted by the reader and give an equal record. This also
    // covers fields not checked one by one above, and it requires floats such as 0.45 and 0.04 to
    // survive the trip through text exactly.
    EXPECT_EQ(read_ok<SpellVisuals>(ron::write_document(storm)), storm);
}

TEST(SpellVisuals, KeepsValuesThatTheChecksRefuse) {
    EXPECT_EQ(read_ok<SpellVisuals>("(spin: Some(-1.0))").spin, -1.0f);
    // A spin of 0.0 stays a present value. If it were treated as not set, the optional would be
    // empty and this comparison would fail.
    EXPECT_EQ(read_ok<SpellVisuals>("(spin: Some(0.0))").spin, 0.0f);
    const SpellVisuals gesture =
        read_ok<SpellVisuals>(R"((still: true, animation: Some("spell")))");
    EXPECT_TRUE(gesture.still);
    EXPECT_EQ(gesture.animation, "spell");
    // A rider without a cone is kept as given: reading neither drops the rider nor turns `cone` on
    // to match it.
    const SpellVisuals bolts_anywhere =
        read_ok<SpellVisuals>(R"((rider: Some((model: "m")), channel: Some(Bolts((model: "b")))))");
    EXPECT_FALSE(bolts_anywhere.cone);
    EXPECT_TRUE(bolts_anywhere.channel);
}

// Record names are optional but variant names are not: `channel: Some((texture: ...))` is refused
// at column 16, where `Beam` or `Bolts` has to stand. The reverse mistake, `strike:
// Some(Beam((...)))`, fails at column 20, because after the record name and its parenthesis a
// field name is due. The last case stops at column 38, the closing parenthesis of the effect
// inside the list, and names `Effect`, not `SpellVisuals`.
TEST(SpellVisuals, RefusesMalformedLooks) {
    const ErrorCase cases[] = {
        {R"(AuraVisuals(icon: Some("i")))",
         "1:1: Expected struct `SpellVisuals` but found `AuraVisuals`"},
        {"(lasting: [])",
         "1:2: Unexpected field named `lasting` in `SpellVisuals`, expected one of `icon`, "
         "`animation`, "
         "`casting`, `launch`, `missile`, `impact`, `nova`, `spin`, `still`, `whole_body`, "
         "`channel`, `strike`, `cone`, `rider`"},
        {R"((icon: Some("a"), icon: Some("b")))",
         "1:19: Unexpected duplicate field named `icon` in `SpellVisuals`"},
        {"(spin: 0.45)", "1:8: Expected option, found `0.45`"},
        {R"((icon: "i"))", "1:8: Expected option, found a string"},
        {"(nova: 1)", "1:8: expected `true` or `false`, found `1`"},
        {R"((impact: (model: "m")))", "1:10: Expected opening `[`, found `(`"},
        {R"((channel: Some(Ray((texture: "t", width: 1.0)))))",
         "1:16: unknown variant `Ray` in `ChannelLook`, expected `Beam` or `Bolts`"},
        {R"((channel: Some(Bolts(model: "m"))))",
         "1:22: Expected struct `Missile` but found `model`"},
        {R"((channel: Some((texture: "t", width: 1.0))))",
         "1:16: expected a variant of `ChannelLook`, found `(`"},
        {R"((strike: Some(Beam((texture: "t", width: 0.6)))))",
         "1:20: expected a field name or `)`, found `(`"},
        {R"((missile: Some((scale: 2.0))))",
         "1:27: Unexpected missing field named `model` in `Missile`"},
        {R"((rider: Some((model: "m", height: 1.0))))",
         "1:27: Unexpected field named `height` in `GroundLook`, expected one of `model`, `scale`, "
         "`tint`"},
        {R"((casting: [(attach: Some("hand left"))]))",
         "1:38: Unexpected missing field named `model` in `Effect`"},
    };
    expect_errors<SpellVisuals>(cases);
}

}  // namespace
}  // namespace vornhall::content::visuals
