/*
 * Reads short texts into effect, missile, beam, ground and channel looks, and pins down both the
 * records they give and the errors they cause. Accepted texts go through `read_ok`, which fails
 * the test and hands back a default record when reading fails, so a broken text is reported there
 * before any field is compared. Refused texts are matched against the full "line:column: message",
 * so the position, the wording and the listed field names all have to agree. Reading judges form
 * only: values out of range still come through here. The tests share no state, so their order does
 * not matter.
 */
#include "content/visuals/looks.hpp"

#include <string>
#include <string_view>
#include <variant>

#include <gtest/gtest.h>

#include "content/visuals/tests/reading_support.hpp"

namespace vornhall::content::visuals {
namespace {

using testing::error_of;
using testing::ErrorCase;
using testing::expect_errors;
using testing::read_ok;

// Each text names only the fields its record cannot do without, so everything else compared here
// is a default. Texts rely on these numbers whenever they leave a field out; a missile without
// `height`, for example, gets 1.2 and not 0.
TEST(VisualLooks, LeftOutFieldsTakeTheirDefaults) {
    const Effect effect = read_ok<Effect>(R"((model: "heal.mdx"))");
    EXPECT_EQ(effect.model, "heal.mdx");
    EXPECT_FALSE(effect.attach);
    EXPECT_EQ(effect.scale, 1.0f);
    EXPECT_EQ(effect.birth_speed, 1.0f);
    EXPECT_FALSE(effect.follow);
    EXPECT_FALSE(effect.tint);
    EXPECT_FALSE(effect.animation);
    EXPECT_EQ(effect.lift, 0.0f);
    EXPECT_EQ(effect.opacity, 1.0f);
    EXPECT_EQ(effect.tow, 0.0f);

    const Missile missile = read_ok<Missile>(R"((model: "bolt.mdx"))");
    EXPECT_EQ(missile.scale, 1.0f);
    EXPECT_EQ(missile.height, 1.2f);
    EXPECT_EQ(missile.arc, 0.0f);
    // These three are optionals, so the test is whether they hold a value at all: a `lob` of
    // `Some(0.0)` would fail here just as `Some(0.04)` would.
    EXPECT_FALSE(missile.trail || missile.lob || missile.leaves);

    const Beam beam = read_ok<Beam>(R"((texture: "drain.dds", width: 0.6))");
    // Comparing the whole record also covers `tint` and `inward`, which the text leaves out.
    EXPECT_EQ(beam, (Beam{"drain.dds", 0.6f, std::nullopt, false}));

    const GroundLook ground = read_ok<GroundLook>(R"((model: "shell.mdx"))");
    EXPECT_EQ(ground, (GroundLook{"shell.mdx", 1.0f, std::nullopt}));
}

// Both spellings of a record are compared with one expected value, so neither the order of the
// fields nor the leading record name may influence the result.
TEST(VisualLooks, ReadEveryFieldInAnyOrderWithOrWithoutTheirName) {
    // The expected records are filled by position, so the values follow the order in which the
    // struct declares its fields. Swapping two float members there would still compile but make
    // these comparisons fail.
    const Effect cloud{"fire.mdx",        "chest", 0.5f,  5.0f, true, Color{4.0f, 0.75f, 0.2f},
                       "Spell Alternate", 0.75f,   0.12f, 0.7f};
    EXPECT_EQ(read_ok<Effect>(R"((model: "fire.mdx", attach: Some("chest"), scale: 0.5,
                                  birth_speed: 5.0, follow: true, tint: Some((4.0, 0.75, 0.2)),
                                  animation: Some("Spell Alternate"), lift: 0.75, opacity: 0.12,
                                  tow: 0.7))"),
              cloud);
    // Besides the reversed order, this form covers whole numbers read into floats (`4` for 4.0,
    // `5` for 5.0) and a trailing comma, both in the colour and after the last field.
    EXPECT_EQ(read_ok<Effect>(R"(Effect(tow: 0.7, opacity: 0.12, lift: 0.75,
                                  animation: Some("Spell Alternate"), tint: Some((4, 0.75, 0.2,)),
                                  follow: true, birth_speed: 5, scale: 0.5, attach: Some("chest"),
                                  model: "fire.mdx",))"),
              cloud);

    const Missile arrow{"arrow.mdx", 1.2f, 1.5f, Color{0.35f, 1.0f, 0.2f}, 2.5f, 0.04f, "weapon"};
    EXPECT_EQ(read_ok<Missile>(R"((model: "arrow.mdx", scale: 1.2, height: 1.5,
                                   trail: Some((0.35, 1.0, 0.2)), arc: 2.5, lob: Some(0.04),
                                   leaves: Some("weapon")))"),
              arrow);
    EXPECT_EQ(read_ok<Missile>(R"(Missile(lob: Some(0.04), leaves: Some("weapon"), arc: 2.5,
                                   trail: Some((0.35, 1.0, 0.2)), height: 1.5, scale: 1.2,
                                   model: "arrow.mdx"))"),
              arrow);

    EXPECT_EQ(read_ok<Beam>(R"(Beam(inward: true, tint: Some((0.75, 0.95, 1.0)), width: 0.55,
                                texture: "frost.dds"))"),
              (Beam{"frost.dds", 0.55f, Color{0.75f, 0.95f, 1.0f}, true}));
    EXPECT_EQ(read_ok<GroundLook>(R"(GroundLook(tint: Some((0.85, 1.0, 1.3)), scale: 1.6,
                                      model: "wave.mdx"))"),
              (GroundLook{"wave.mdx", 1.6f, Color{0.85f, 1.0f, 1.3f}}));
}

// Both sides are read from text, so this holds whatever the defaults are: an explicit `None` must
// end in the same record as a missing field.
TEST(VisualLooks, NoneEqualsLeavingTheFieldOut) {
    EXPECT_EQ(read_ok<Effect>(R"((model: "a.mdx", attach: None, tint: None, animation: None))"),
              read_ok<Effect>(R"((model: "a.mdx"))"));
    EXPECT_EQ(read_ok<Missile>(R"((model: "a.mdx", trail: None, lob: None, leaves: None))"),
              read_ok<Missile>(R"((model: "a.mdx"))"));
}

// Reading must hand over refused values unchanged, so that a later check can see and report them.
// Clamping or replacing them here would hide the mistake in the text.
TEST(VisualLooks, KeepValuesThatTheChecksRefuse) {
    const Effect effect =
        read_ok<Effect>(R"((model: "", scale: -1.0, opacity: 0.0, follow: true, tow: 0.7))");
    EXPECT_EQ(effect.model, "");
    EXPECT_EQ(effect.scale, -1.0f);
    EXPECT_EQ(effect.opacity, 0.0f);
    // A `follow` without an `attach` is a conflict between two fields, and reading does not settle
    // it: both keep what the text gave them.
    EXPECT_TRUE(effect.follow && !effect.attach);
    EXPECT_EQ(effect.tow, 0.7f);

    const Missile missile = read_ok<Missile>(R"((model: "", scale: -1.0, lob: Some(0.5),
                                                 leaves: Some("")))");
    EXPECT_EQ(missile.lob, 0.5f);
    // `Some("")` stays a present but empty string. Comparing an optional with a value is true only
    // when it holds one, so this would fail if the empty text had been turned into `None`.
    EXPECT_EQ(missile.leaves, "");
    EXPECT_EQ(read_ok<Beam>(R"((texture: "t", width: 0))").width, 0.0f);
    EXPECT_EQ(read_ok<GroundLook>(R"((model: "m", tint: Some((5.0, 0.0, 0.0))))").tint,
              (Color{5.0f, 0.0f, 0.0f}));
}

// The column shows where reading stopped. A missing field is reported at the record's closing
// parenthesis (column 24 in the first case), a duplicate or unknown one at its name. A colour with
// two numbers is reported at its opening parenthesis, column 25, but one with four at the surplus
// number, column 41.
TEST(VisualLooks, RefuseMalformedEffects) {
    const ErrorCase cases[] = {
        {R"((attach: Some("origin")))", "1:24: Unexpected missing field named `model` in `Effect`"},
        {R"((model: "a", model: "b"))",
         "1:14: Unexpected duplicate field named `model` in `Effect`"},
        {R"((model: "a", trail: None))",
         "1:14: Unexpected field named `trail` in `Effect`, expected one of `model`, `attach`, "
         "`scale`, "
         "`birth_speed`, `follow`, `tint`, `animation`, `lift`, `opacity`, `tow`"},
        {R"(Missile(model: "a"))", "1:1: Expected struct `Effect` but found `Missile`"},
        {R"((model: "a", attach: "origin"))", "1:22: Expected option, found a string"},
        {R"((model: "a", tint: Some((2.2, 0.6))))",
         "1:25: invalid length 2, expected an array of length 3"},
        {R"((model: "a", tint: Some((2.2, 0.6, 1.0, 1.0))))",
         "1:41: Expected closing `)`, found `1.0`"},
        {R"((model: "a", tint: (2.2, 0.6, 1.0)))", "1:20: Expected option, found `(`"},
        {R"((model: "a", follow: 1))", "1:22: expected `true` or `false`, found `1`"},
        {R"((model: 3))", "1:9: Expected string, found `3`"},
        {R"((model: "a" scale: 2.0))", "1:13: Expected comma, found `scale`"},
    };
    expect_errors<Effect>(cases);
}

// An optional field needs its `Some(...)` written out: a bare `0.04` for `lob` is refused at the
// value, column 19, although its type would fit.
TEST(VisualLooks, RefuseMalformedMissilesBeamsAndGroundLooks) {
    const ErrorCase missiles[] = {
        {"()", "1:2: Unexpected missing field named `model` in `Missile`"},
        {R"((scale: 2.0))", "1:12: Unexpected missing field named `model` in `Missile`"},
        {R"(Effect(model: "a"))", "1:1: Expected struct `Missile` but found `Effect`"},
        {R"((model: "a", lob: 0.04))", "1:19: Expected option, found `0.04`"},
        {R"((model: "a", leaves: "weapon"))", "1:22: Expected option, found a string"},
        {R"((model: "a", trail: Some((1.0, 0.5))))",
         "1:26: invalid length 2, expected an array of length 3"},
        {R"((model: "a", trail: Some((1.0, 0.5, 0.2, 0.1))))",
         "1:42: Expected closing `)`, found `0.1`"},
        {R"((model: "a", trail: (1.0, 0.5, 0.2)))", "1:21: Expected option, found `(`"},
        {R"((model: "a", arc: 1.0, arc: 2.0))",
         "1:24: Unexpected duplicate field named `arc` in `Missile`"},
    };
    expect_errors<Missile>(missiles);

    // A beam has two required fields. When both are absent, as in `()`, only `texture` is
    // reported, so an author who adds it meets the error about `width` next.
    const ErrorCase beams[] = {
        {R"((texture: "t"))", "1:14: Unexpected missing field named `width` in `Beam`"},
        {R"((width: 0.6))", "1:12: Unexpected missing field named `texture` in `Beam`"},
        {"()", "1:2: Unexpected missing field named `texture` in `Beam`"},
        {R"((texture: "t", width: 0.6, inward: 1))", "1:36: expected `true` or `false`, found `1`"},
        {R"((texture: "t", width: 0.6, model: "m"))",
         "1:28: Unexpected field named `model` in `Beam`, expected one of `texture`, `width`, "
         "`tint`, "
         "`inward`"},
    };
    expect_errors<Beam>(beams);

    // `height` is a missile field, so this shows that each record accepts only its own names. If
    // the text did read, `error_of` would return "read" and the comparison would fail.
    EXPECT_EQ(
        error_of<GroundLook>(R"((model: "m", height: 1.0))"),
        "1:14: Unexpected field named `height` in `GroundLook`, expected one of `model`, `scale`, "
        "`tint`");
    EXPECT_EQ(error_of<GroundLook>(R"((scale: 1.0))"),
              "1:12: Unexpected missing field named `model` in `GroundLook`");
}

// The doubled parentheses have separate jobs: the outer pair belongs to the variant, the inner
// pair to the record it carries. The inner record may be written with its name, and a comma may
// follow it.
TEST(ChannelLook, ReadsABeamOrBoltsAroundTheirOwnRecord) {
    const ChannelLook bolts = read_ok<ChannelLook>(R"(Bolts((model: "holybolt.mdx")))");
    // The assertion ends the test on the wrong alternative; without it, `std::get` would throw
    // `std::bad_variant_access` on the next statement.
    ASSERT_TRUE(std::holds_alternative<channel_look::Bolts>(bolts));
    EXPECT_EQ(std::get<channel_look::Bolts>(bolts).bolt,
              read_ok<Missile>(R"((model: "holybolt.mdx"))"));
    EXPECT_EQ(read_ok<ChannelLook>(R"(Bolts(Missile(model: "holybolt.mdx"),))"), bolts);

    const ChannelLook beam = read_ok<ChannelLook>(R"(Beam((texture: "t.dds", width: 0.55)))");
    // Two types are called `Beam`: `channel_look::Beam` is the alternative of the variant, and the
    // plain `Beam` is the record in its `beam` member. In `Beam(Beam(...))` the outer name picks
    // the alternative and the inner one is the optional record name.
    ASSERT_TRUE(std::holds_alternative<channel_look::Beam>(beam));
    EXPECT_EQ(std::get<channel_look::Beam>(beam).beam, (Beam{"t.dds", 0.55f, std::nullopt, false}));
    EXPECT_EQ(read_ok<ChannelLook>(R"(Beam(Beam(width: 0.55, texture: "t.dds")))"), beam);
}

// With a single pair of parentheses, as in `Bolts(model: "m")`, the reader is already at the place
// of the inner record, so it takes `model` at column 7 for a record name and refuses it. A second
// record after the comma is refused too, since a variant carries exactly one.
TEST(ChannelLook, RefusesOtherVariantsAndTheSingleParenthesisForm) {
    const ErrorCase cases[] = {
        {R"(Ray((texture: "t", width: 1.0)))",
         "1:1: unknown variant `Ray` in `ChannelLook`, expected `Beam` or `Bolts`"},
        {R"(Bolts(model: "m"))", "1:7: Expected struct `Missile` but found `model`"},
        {"Beam", "1:5: Expected opening `(`, found end of text"},
        {R"(Beam((model: "m")))",
         "1:7: Unexpected field named `model` in `Beam`, expected one of `texture`, `width`, "
         "`tint`, "
         "`inward`"},
        {R"(Bolts((scale: 2.0)))", "1:18: Unexpected missing field named `model` in `Missile`"},
        {R"(Beam((texture: "t")))", "1:19: Unexpected missing field named `width` in `Beam`"},
        {R"(Bolts((model: "m"), (model: "n")))", "1:21: Expected closing `)`, found `(`"},
    };
    expect_errors<ChannelLook>(cases);
}

}  // namespace
}  // namespace vornhall::content::visuals
