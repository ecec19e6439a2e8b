/*
 * Runs the look checks on looks that keep or break one rule at a time and compares the outcome as
 * text, either "ok" or the full error message. Small builders make a valid missile, beam or
 * effect, a case's edit changes it, and shown turns the check's result into the string compared.
 * Cases that break two rules fix the order in which rules are tested, since the first broken one
 * is what gets reported. The spell tests also look up spells of the fixture pack by name, because
 * whether a look is allowed depends on what its spell does.
 */
#include "content/visuals/look_checks.hpp"

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "content/visuals/tests/looks_fixture.hpp"

namespace vornhall::content::visuals {
namespace {
namespace look_checks_test {

using namespace testing;

// NaN compares false with every number, so a bound written as "fail if below or above" would let
// it through. The cases that use it make sure the checks refuse it.
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
// Infinity passes a plain "greater than 0" test, so the cases with it show that scales, speeds and
// arcs must also be finite.
constexpr float inf = std::numeric_limits<float>::infinity();
// The checks put this after "invalid " and before a colon, so it appears in the messages exactly
// as written here.
constexpr std::string_view context = "visuals for spell seer.bolt";

// Folding success and failure into one string lets a table hold a single expected outcome per
// case, and a failed comparison prints the message that came instead.
std::string shown(const Tested& tested) {
    return tested ? std::string("ok") : fmt_content_error(tested.error());
}

// For checks that return the tested value. The value is dropped on success, so a test that needs
// it calls value() on the result itself.
template <typename T>
std::string shown(const std::expected<T, ContentError>& result) {
    return result ? std::string("ok") : fmt_content_error(result.error());
}

// The numbers end up in error messages, so their text is fixed digit for digit.
TEST(FormatNumberList, ShortestWithAPointOrInExponentForm) {
    // Each number gets the fewest digits that still identify the float. 123456789 can't be stored
    // as a float: the nearest one is 123456792, and 123456790 is the shortest text leading back to
    // it. Plain notation always has a point and reaches from 0.0001 up to 1e15, while 0.00001 and
    // 1e16 already switch to an exponent, which needs no point. Negative zero keeps its sign.
    const struct {
        std::vector<float> numbers;
        std::string_view text;
    } cases[] = {
        {{1.0f, 5.0f, 0.0f}, "[1.0, 5.0, 0.0]"},
        {{0.85f, 0.1f, 4.0001f}, "[0.85, 0.1, 4.0001]"},
        {{-0.0f, -2.5f, 123456789.0f}, "[-0.0, -2.5, 123456790.0]"},
        {{0.0001f, 0.00001f, -0.000015f}, "[0.0001, 1e-5, -1.5e-5]"},
        {{1e15f, 1e16f, 2.5e20f}, "[1000000000000000.0, 1e16, 2.5e20]"},
        {{nan, inf, -inf}, "[NaN, inf, -inf]"},
        {{}, "[]"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(format_number_list(c.numbers), c.text);
    }
}

// A colour passes when each channel lies between 0 and the bound, both ends included, and the
// message shows all three channels and not only the one at fault.
TEST(ColorTest, ChannelsWithinTheirBound) {
    // The value 4 passes and 4.0001 fails, so the upper end belongs to the range. Negative zero
    // equals zero and passes under both bounds. A channel of 1.2 fails here under One, though it
    // would lie within Four.
    const struct {
        Color color;
        ColorBound bound;
        std::string_view outcome;
    } cases[] = {
        {{4.0f, 0.0f, 1.0f}, ColorBound::Four, "ok"},
        {{4.0001f, 0.0f, 1.0f}, ColorBound::Four,
         "invalid visuals for spell seer.bolt: tint [4.0001, 0.0, 1.0] (0 to 4 per channel)"},
        {{1.0f, nan, 1.0f}, ColorBound::Four,
         "invalid visuals for spell seer.bolt: tint [1.0, NaN, 1.0] (0 to 4 per channel)"},
        {{-0.0f, -0.0f, -0.0f}, ColorBound::Four, "ok"},
        {{-0.0f, 1.0f, 0.0f}, ColorBound::One, "ok"},
        {{1.0f, 1.2f, 0.0f}, ColorBound::One,
         "invalid visuals for spell seer.bolt: tint [1.0, 1.2, 0.0] (0 to 1 per channel)"},
        {{-0.1f, 0.5f, 0.5f}, ColorBound::One,
         "invalid visuals for spell seer.bolt: tint [-0.1, 0.5, 0.5] (0 to 1 per channel)"},
    };
    for (const auto& c : cases) {
        // The colour is added to the failure output because the table has no names for its cases.
        EXPECT_EQ(shown(check_color(c.color, c.bound, context)), c.outcome)
            << format_number_list(c.color);
    }
    // A colour that was left out has nothing to test, so it passes under the tighter bound too.
    EXPECT_EQ(shown(check_color(std::nullopt, ColorBound::One, context)), "ok");
}

// Blank means nothing but whitespace, tabs included. Spaces around a real path are no error.
TEST(IconTest, ABlankIconFailsAndAPaddedOnePasses) {
    EXPECT_EQ(shown(check_icon(std::string(" \t"), context)),
              "invalid visuals for spell seer.bolt: empty icon");
    EXPECT_EQ(shown(check_icon(std::string(""), context)),
              "invalid visuals for spell seer.bolt: empty icon");
    EXPECT_EQ(shown(check_icon(std::string(" a.blp "), context)), "ok");
    // No icon at all is allowed; only one that is given but blank fails.
    EXPECT_EQ(shown(check_icon(std::nullopt, context)), "ok");
}

// Sets only the model and leaves the rest at the struct's defaults. The cases below rely on those
// defaults passing the check, so that the edit is the only thing that can fail.
Missile missile_of(std::string model) {
    Missile missile;
    missile.model = std::move(model);
    return missile;
}

// The width has no default here because a beam without a positive width is refused.
Beam beam_of(std::string texture, float width, std::optional<Color> tint = std::nullopt) {
    Beam beam;
    beam.texture = std::move(texture);
    beam.width = width;
    beam.tint = tint;
    return beam;
}

// The values are given in the struct's order of model, scale and tint, so a reordering of those
// members has to be followed here.
GroundLook ground_of(std::string model, float scale = 1.0f,
                     std::optional<Color> tint = std::nullopt) {
    return GroundLook{std::move(model), scale, tint};
}

/// An unattached effect of `model`, changed by `edit`.
Effect effect_of(std::string model, const std::function<void(Effect&)>& edit) {
    Effect effect;
    effect.model = std::move(model);
    // The edit runs last, so it can also replace the model. It must hold a function, since calling
    // an empty std::function throws.
    edit(effect);
    return effect;
}

// The attachment matters to the rules: follow and a lift other than 0 are allowed only on an
// attached effect, so most cases start from this one and take the attachment away where needed.
Effect attached(std::string model = "m.mdx") {
    Effect effect;
    effect.model = std::move(model);
    effect.attach = "origin";
    return effect;
}

// Covers the rules for a single effect, with both ends of each range and the order in which the
// rules are tried.
TEST(EffectListTest, RulesInTheirOrder) {
    // The model's path is part of the prefix, so the cases that empty the model can't use it and
    // write out "effect : " instead.
    const std::string prefix = "invalid visuals for spell seer.bolt: effect m.mdx: ";
    const std::string shape = "a model, a named attachment, and a positive scale and birth speed";
    const std::string tow = "(0 to 1, and not with follow, which carries them all the way)";
    // Blank and empty are not treated alike: an attachment of one space is refused, but a model of
    // one space passes because only an empty model fails. The ranges differ at their ends as well.
    // Opacity excludes 0 and includes 1, while tow includes both.
    const struct {
        const char* what;
        std::function<void(Effect&)> edit;
        std::string outcome;
    } cases[] = {
        {"attached", [](Effect&) {}, "ok"},
        {"follow without attach, model empty too",
         [](Effect& e) {
             // Three fields change, and both the follow rule and the model rule are broken. The
             // follow message is expected, so that rule has to be tested before the model, scale
             // and speed.
             e.attach.reset();
             e.follow = true;
             e.model.clear();
         },
         "invalid visuals for spell seer.bolt: effect : only an attached effect follows its unit"},
        {"a single blank attach", [](Effect& e) { e.attach = " "; }, prefix + shape},
        {"a single blank model", [](Effect& e) { e.model = " "; }, "ok"},
        {"an empty model",
         [](Effect& e) { e.model.clear(); },
         "invalid visuals for spell seer.bolt: effect : " + shape},
        {"scale 0", [](Effect& e) { e.scale = 0.0f; }, prefix + shape},
        {"birth speed infinite", [](Effect& e) { e.birth_speed = inf; }, prefix + shape},
        {"tint 4", [](Effect& e) { e.tint = Color{4.0f, 4.0f, 0.0f}; }, "ok"},
        {"tint 5",
         [](Effect& e) { e.tint = Color{5.0f, 1.0f, 1.0f}; },
         prefix + "tint [5.0, 1.0, 1.0] (0 to 4 per channel)"},
        {"lift 0.5 unattached",
         [](Effect& e) {
             // Without an attachment even a small lift of 0.5 fails. With one, the limit applies
             // in both directions: -5 passes in the next case, and 5.01 fails in the one after it.
             e.attach.reset();
             e.lift = 0.5f;
         },
         prefix + "lift 0.5 (an attached effect, up to 5 m)"},
        {"lift -5 attached", [](Effect& e) { e.lift = -5.0f; }, "ok"},
        {"lift 5.01 attached",
         [](Effect& e) { e.lift = 5.01f; },
         prefix + "lift 5.01 (an attached effect, up to 5 m)"},
        {"lift NaN attached",
         [](Effect& e) { e.lift = nan; },
         prefix + "lift NaN (an attached effect, up to 5 m)"},
        {"lift -0 unattached",
         [](Effect& e) {
             // Negative zero counts as no lift, so an unattached effect may carry it. A test on
             // the sign bit instead of the value would wrongly refuse it.
             e.attach.reset();
             e.lift = -0.0f;
         },
         "ok"},
        {"tow 0.3 with follow",
         [](Effect& e) {
             // A tow of 0.3 is in range by itself and fails only because of follow. The next case
             // has follow with tow left at its default of 0 and passes.
             e.follow = true;
             e.tow = 0.3f;
         },
         prefix + "tow 0.3 " + tow},
        {"tow 0 with follow", [](Effect& e) { e.follow = true; }, "ok"},
        {"tow 1 unfollowed", [](Effect& e) { e.tow = 1.0f; }, "ok"},
        {"tow 1.5", [](Effect& e) { e.tow = 1.5f; }, prefix + "tow 1.5 " + tow},
        {"tow NaN", [](Effect& e) { e.tow = nan; }, prefix + "tow NaN " + tow},
        {"opacity 1", [](Effect& e) { e.opacity = 1.0f; }, "ok"},
        {"opacity 0", [](Effect& e) { e.opacity = 0.0f; }, prefix + "opacity 0 (over 0, up to 1)"},
        {"opacity 1.5",
         [](Effect& e) { e.opacity = 1.5f; },
         prefix + "opacity 1.5 (over 0, up to 1)"},
        {"a blank animation",
         [](Effect& e) { e.animation = " \t "; },
         prefix + "an empty animation name"},
        // Earlier rules report first: the tint before the lift, the lift before the opacity.
        {"tint and lift",
         [](Effect& e) {
             e.tint = Color{9.0f, 0.0f, 0.0f};
             e.lift = 9.0f;
         },
         prefix + "tint [9.0, 0.0, 0.0] (0 to 4 per channel)"},
        {"lift and opacity",
         [](Effect& e) {
             // A single number is printed without a point when it is whole, as in "lift 9", unlike
             // the channels of a colour, which show as 9.0.
             e.lift = 9.0f;
             e.opacity = 0.0f;
         },
         prefix + "lift 9 (an attached effect, up to 5 m)"},
    };
    for (const auto& c : cases) {
        // A new effect for each case keeps one edit from leaking into the next.
        Effect effect = attached();
        c.edit(effect);
        // The check takes a whole list, so the effect goes in as a list of one. The case's
        // description is printed if the outcome differs.
        EXPECT_EQ(shown(check_effects({effect}, context)), c.outcome) << c.what;
    }
}

// The check also normalises: it returns the effects with their animation names trimmed and
// lowered, and callers have to use those and not the list they passed in.
TEST(EffectListTest, AnimationsAreTrimmedAndLowerCased) {
    Effect first = attached("a.mdx");
    first.animation = " Spell Alternate\t";
    Effect second = attached("b.mdx");
    // The first letter lies outside ASCII and must survive byte for byte, so the lowering may not
    // depend on a locale or touch the bytes of a multi-byte character.
    second.animation = "Ärger SLAM";
    // If the effects were refused, value() would throw and the test would fail here rather than go
    // on with an empty result.
    const std::vector<Effect> effects = check_effects({first, second}, context).value();
    ASSERT_EQ(effects.size(), 2u);
    EXPECT_EQ(effects[0].animation, "spell alternate");
    // Only ASCII capitals are lowered.
    EXPECT_EQ(effects[1].animation, "Ärger slam");
    // The other fields pass through unchanged, and the effects keep their order.
    EXPECT_EQ(effects[0].attach, "origin");
    EXPECT_EQ(effects[0].model, "a.mdx");
}

// The effects are tested in list order and the first failure ends the check, so the third effect's
// opacity is never reported, and the message carries the second effect's model and not the
// first's.
TEST(EffectListTest, TheFirstFailingEffectNamesItsOwnModel) {
    Effect bad = attached("second.mdx");
    bad.scale = -1.0f;
    Effect also_bad = attached("third.mdx");
    also_bad.opacity = 0.0f;
    EXPECT_EQ(shown(check_effects({attached("first.mdx"), bad, also_bad}, context)),
              "invalid visuals for spell seer.bolt: effect second.mdx: a model, a named "
              "attachment, and a positive scale and birth speed");
}

// A missile's model, scale, height and arc share one message, so the text doesn't tell which of
// them failed.
TEST(MissileTest, BoundsInTheirOrder) {
    // The shared message belongs to the first rule tested; lob, leaving point and trail have
    // messages of their own.
    const std::string needs = "invalid visuals for spell seer.bolt: the missile needs a model, "
                              "scale, and height, and an arc of 0 or more";
    const struct {
        const char* what;
        std::function<void(Missile&)> edit;
        std::string outcome;
    } cases[] = {
        {"height 0 and arc 0",
         [](Missile& m) {
             // Height and arc may be 0, unlike the scale, for which 0 is refused further down.
             m.height = 0.0f;
             m.arc = 0.0f;
         },
         "ok"},
        {"arc -0", [](Missile& m) { m.arc = -0.0f; }, "ok"},
        {"an empty model", [](Missile& m) { m.model.clear(); }, needs},
        {"scale 0", [](Missile& m) { m.scale = 0.0f; }, needs},
        {"height -1", [](Missile& m) { m.height = -1.0f; }, needs},
        {"infinite arc", [](Missile& m) { m.arc = inf; }, needs},
        {"lob 0.25", [](Missile& m) { m.lob = 0.25f; }, "ok"},
        {"lob 0",
         [](Missile& m) { m.lob = 0.0f; },
         "ok"},
        {"lob 0.26",
         [](Missile& m) { m.lob = 0.26f; },
         "invalid visuals for spell seer.bolt: a missile's lob is 0 to 0.25"},
        {"a blank leaving point",
         [](Missile& m) { m.leaves = " "; },
         "invalid visuals for spell seer.bolt: a missile leaves from a named point"},
        {"a trail of 1.2",
         [](Missile& m) { m.trail = Color{1.2f, 0.0f, 0.0f}; },
         "invalid visuals for spell seer.bolt: tint [1.2, 0.0, 0.0] (0 to 1 per channel)"},
        {"scale and lob", [](Missile& m) {
             // Both the scale and the lob are wrong. The shared message is expected, so the lob's
             // range is tested after it.
             m.scale = 0.0f;
             m.lob = 1.0f;
         },
         needs},
    };
    for (const auto& c : cases) {
        // Each case edits its own valid missile, so a failure comes from that edit alone.
        Missile missile = missile_of("bolt.mdx");
        c.edit(missile);
        EXPECT_EQ(shown(check_missile(missile, context)), c.outcome) << c.what;
    }
}

// Beams and ground models have different ideas of a missing name and different colour bounds,
// which the cases here set side by side.
TEST(BeamAndGroundLookTests, BoundsInTheirOrder) {
    const std::string_view spell = "invalid visuals for spell seer.bolt: ";
    EXPECT_EQ(shown(check_beam(beam_of("", 1.0f), context)),
              std::string(spell) + "a beam needs a texture");
    // Only an empty texture is refused. One space counts as a name, as with an effect's model.
    EXPECT_EQ(shown(check_beam(beam_of(" ", 1.0f), context)), "ok");
    // A width of exactly 0 fails, since the width must be greater than 0.
    EXPECT_EQ(shown(check_beam(beam_of("b.dds", 0.0f), context)),
              std::string(spell) + "a beam's width must be positive");
    // A beam's channels stop at 1. The same red of 2 would pass on a ground model, which allows up
    // to 4.
    EXPECT_EQ(shown(check_beam(beam_of("b.dds", 0.5f, Color{2, 0, 0}),
                               context)),
              std::string(spell) + "tint [2.0, 0.0, 0.0] (0 to 1 per channel)");

    const std::string needs =
        std::string(spell) + "a model on the ground needs a model and a positive scale";
    // Here a blank model does fail, unlike an effect's model or a beam's texture of one space.
    EXPECT_EQ(shown(check_ground_look(" ", 1.0f, std::nullopt, context)), needs);
    // Negative zero is not greater than 0, so it fails like 0 does.
    EXPECT_EQ(shown(check_ground_look("g.mdx", -0.0f, std::nullopt, context)), needs);
    EXPECT_EQ(shown(check_ground_look("g.mdx", 1.0f, Color{4.5f, 0, 0}, context)),
              std::string(spell) + "tint [4.5, 0.0, 0.0] (0 to 4 per channel)");
    // The model keeps its leading space: the check looks past whitespace to find a blank name but
    // stores the text as given. The fourth value of the result is 1, although no argument of the
    // call sets it.
    EXPECT_EQ(check_ground_look(" g.mdx", 0.5f, Color{4, 4, 4}, context).value(),
              (CheckedGroundLook{" g.mdx", 0.5f, Color{4, 4, 4}, 1.0f}));
}

// --- Spell looks ---

/// The outcome of a look tested against the fixture pack's spell `name`.
std::string spell_outcome(std::string_view name, SpellVisuals look) {
    // The context is built from the same name that looks up the spell, and the table test below
    // builds its expected prefix in the same way.
    const std::string spell_context = fmt::format("visuals for spell {}", name);
    return shown(check_spell_look(std::move(look), spell_entry(name), spell_context));
}

// Both helpers give parts that pass their own checks, so a case using them unchanged fails only
// through a rule about the spell.
Missile bolt_missile() { return missile_of("bolt.mdx"); }
Beam beam() { return beam_of("beam.dds", 0.5f); }

// Tests rules that depend on the spell as well as on the look, so the same look can pass on one
// spell and fail on another.
TEST(SpellLookTest, EachRuleAgainstItsSpell) {
    // The spells are picked for what they can do. A beam as channel look passes on seer.drain,
    // fails on seer.bolt, which doesn't channel, and fails with another message on seer.rain,
    // which channels without a target to reach. A strike passes on seer.blessing and seer.smite
    // but not on seer.bolt, where a projectile is in the way, nor on seer.nova, which isn't aimed
    // at a unit.
    const struct {
        const char* spell;
        std::function<void(SpellVisuals&)> edit;
        std::string_view message;  // empty: passes
    } cases[] = {
        {"seer.bolt", [](SpellVisuals& v) { v.missile = bolt_missile(); }, ""},
        // The projectile is asked for before the missile's own bounds.
        {"seer.smite",
         [](SpellVisuals& v) {
             v.missile = bolt_missile();
             v.missile->scale = 0.0f;
         },
         "a missile on a spell without a projectile"},
        {"seer.bolt",
         [](SpellVisuals& v) {
             v.missile = bolt_missile();
             v.missile->scale = 0.0f;
         },
         "the missile needs a model, scale, and height, and an arc of 0 or more"},
        {"seer.bolt", [](SpellVisuals& v) { v.animation = "  "; }, "empty animation name"},
        {"seer.nova", [](SpellVisuals& v) { v.nova = true; }, ""},
        {"seer.smite",
         [](SpellVisuals& v) { v.nova = true; },
         "a nova on a spell that reaches nothing about its caster"},
        {"seer.cone",
         [](SpellVisuals& v) { v.nova = true; },
         "a nova on a spell that reaches nothing about its caster"},
        {"seer.bolt", [](SpellVisuals& v) { v.spin = 0.5f; }, ""},
        {"seer.bolt", [](SpellVisuals& v) { v.spin = 0.0f; }, "a spin must take a positive time"},
        {"seer.bolt", [](SpellVisuals& v) { v.spin = -1.0f; }, "a spin must take a positive time"},
        {"seer.bolt",
         [](SpellVisuals& v) {
             // A still spell plays no animation, so naming one contradicts it. The name itself is
             // valid, which leaves the contradiction as the only rule broken.
             v.still = true;
             v.animation = "spell";
         },
         "an animation on a spell that plays none"},
        {"seer.bolt",
         [](SpellVisuals& v) {
             // The same contradiction without an animation name: whole_body describes how an
             // animation is played, and still rules one out.
             v.still = true;
             v.whole_body = true;
         },
         "a whole body acting on a spell that plays nothing"},
        {"seer.drain", [](SpellVisuals& v) { v.channel = channel_look::Beam{beam()}; }, ""},
        {"seer.drain",
         [](SpellVisuals& v) { v.channel = channel_look::Bolts{bolt_missile()}; },
         ""},
        {"seer.bolt",
         [](SpellVisuals& v) { v.channel = channel_look::Beam{beam()}; },
         "a channel look on a spell that doesn't channel"},
        // Whatever its target, an unchannelled spell gets the first message.
        {"seer.nova",
         [](SpellVisuals& v) { v.channel = channel_look::Beam{beam()}; },
         "a channel look on a spell that doesn't channel"},
        {"seer.rain",
         [](SpellVisuals& v) { v.channel = channel_look::Beam{beam()}; },
         "a channel look needs a target to reach"},
        {"seer.drain",
         [](SpellVisuals& v) { v.channel = channel_look::Beam{beam_of("b", 0.0f)}; },
         "a beam's width must be positive"},
        {"seer.drain",
         [](SpellVisuals& v) { v.channel = channel_look::Bolts{missile_of("")}; },
         "the missile needs a model, scale, and height, and an arc of 0 or more"},
        {"seer.blessing", [](SpellVisuals& v) { v.strike = beam(); }, ""},
        {"seer.smite", [](SpellVisuals& v) { v.strike = beam(); }, ""},
        {"seer.bolt",
         [](SpellVisuals& v) { v.strike = beam(); },
         "a strike lands on a unit as it's cast (a spell aimed at one, with no bolt)"},
        {"seer.nova",
         [](SpellVisuals& v) { v.strike = beam(); },
         "a strike lands on a unit as it's cast (a spell aimed at one, with no bolt)"},
        {"seer.cone",
         [](SpellVisuals& v) {
             // A rider is allowed only together with a cone, so both are set. The next case leaves
             // the cone out and fails.
             v.cone = true;
             v.rider = ground_of("rider.mdx");
         },
         ""},
        {"seer.cone",
         [](SpellVisuals& v) { v.rider = ground_of("rider.mdx"); },
         "a rider on a spell without a cone"},
        // Both wrong: the cone's message comes first.
        {"seer.nova",
         [](SpellVisuals& v) {
             v.cone = true;
             v.rider = ground_of(" ");
         },
         "a cone on a spell that reaches no cone of enemies"},
        {"seer.cone",
         [](SpellVisuals& v) {
             // The cone is accepted on this spell, so the check goes on to the rider, which has to
             // meet the same rules as other ground models.
             v.cone = true;
             v.rider = ground_of("rider.mdx", 0.0f);
         },
         "a model on the ground needs a model and a positive scale"},
        // The earliest step reports.
        {"seer.bolt",
         [](SpellVisuals& v) {
             // The missile and the animation name are both empty, and the missile is reported, so
             // the missile is tested before the animation.
             v.missile = missile_of("");
             v.animation = "";
         },
         "the missile needs a model, scale, and height, and an arc of 0 or more"},
        {"seer.bolt",
         [](SpellVisuals& v) {
             // A blank icon comes before any fault in the impact effects.
             v.icon = " ";
             v.impact = {effect_of("x.mdx", [](Effect& e) { e.scale = 0.0f; })};
         },
         "empty icon"},
        {"seer.bolt",
         [](SpellVisuals& v) {
             // Both lists hold a bad effect. The casting effects are tested first, so the impact's
             // scale of 0 stays unreported.
             v.casting = {effect_of("c.mdx", [](Effect& e) { e.opacity = 2.0f; })};
             v.impact = {effect_of("x.mdx", [](Effect& e) { e.scale = 0.0f; })};
         },
         "effect c.mdx: opacity 2 (over 0, up to 1)"},
        {"seer.bolt",
         [](SpellVisuals& v) {
             // The launch effects come before the impact effects as well. The effect has no
             // attachment, which is why follow alone breaks a rule here.
             v.launch = {effect_of("l.mdx", [](Effect& e) { e.follow = true; })};
             v.impact = {effect_of("x.mdx", [](Effect& e) { e.scale = 0.0f; })};
         },
         "effect l.mdx: only an attached effect follows its unit"},
    };
    for (const auto& c : cases) {
        // Each case starts from an empty look, which breaks no rule by itself.
        SpellVisuals look;
        c.edit(look);
        // An empty message in the table stands for a look that passes, and otherwise the full text
        // is put together from the spell's name and the rule's message.
        const std::string expected =
            c.message.empty() ? std::string("ok")
                              : fmt::format("invalid visuals for spell {}: {}", c.spell, c.message);
        // The look is moved into the check, so it must not be used after this line.
        EXPECT_EQ(spell_outcome(c.spell, std::move(look)), expected) << c.spell;
    }
}

// A look says only that it has a nova or a cone; how far it reaches comes from the spell's own
// effects. The nova takes the largest radius, 12 out of 8 and 12.
TEST(SpellLookTest, ReachesOfNovasAndCones) {
    const std::string_view spell = "visuals for spell seer.nova";
    // Effects of radii 8 and 12 about the caster, and one at the caster alone.
    EXPECT_EQ(nova_reach(spell_entry("seer.nova"), spell).value(), 12.0f);

    // Two cones of radius 10: the first, of 45°, wins; its cosine is what the drawing keys.
    const SpellCone cone = cone_reach(spell_entry("seer.cone"), spell).value();
    // The two cones are equally wide in reach, so the radius can't tell them apart, and the half
    // angle below shows which one was taken.
    EXPECT_EQ(cone.radius, 10.0f);
    EXPECT_EQ(cone.half_angle_degrees, 45.0f);
    // The cosine of 45° is the square root of 0.5, about 0.707107. A small tolerance is allowed
    // because a computed cosine may differ in its last bits.
    EXPECT_NEAR(cone.cos_half_angle, std::sqrt(0.5f), 1e-6f);
    // Scaled by 1000 and rounded, 707.107 becomes 707. Keeping the value in thousandths hides
    // those last bits.
    EXPECT_EQ(std::lround(cone.cos_half_angle * 1000.0f), 707);
    // Radii 5 and 10: the wider one, though it comes second.
    const SpellCone fan = cone_reach(spell_entry("seer.fan"), spell).value();
    // Together with the equal cones above this fixes the choice: a later cone replaces an earlier
    // one only when its radius is strictly larger. Here 10 beats 5, and the half angle of 30° has
    // to come from that same cone.
    EXPECT_EQ(fan.radius, 10.0f);
    EXPECT_EQ(fan.half_angle_degrees, 30.0f);
}

// Follows two passing looks to the run-time form, where the flags for nova and cone have turned
// into the measured reach.
TEST(SpellLookTest, MakesTheRunTimeLook) {
    SpellVisuals look;
    look.icon = " wow/interface/icons/spell_holy_nova.blp";
    // The capitals and the trailing space are there to show that this name comes out untouched.
    look.animation = "Spell Slam ";
    look.nova = true;
    look.spin = 0.45f;
    look.whole_body = true;
    look.launch = {effect_of("launch.mdx", [](Effect& e) { e.animation = "Birth "; })};
    look.impact = {attached("impact.mdx")};
    // The look is passed as a copy and not moved, since the lines below compare the result with
    // it.
    const SpellLook out =
        check_spell_look(look, spell_entry("seer.nova"), "visuals for spell seer.nova").value();
    // The leading space of the icon is still there, so the icon is only tested and never trimmed.
    EXPECT_EQ(out.icon, look.icon);
    // A spell's own animation is kept as written; an effect's is trimmed and lowered.
    EXPECT_EQ(out.animation, "Spell Slam ");
    // The access is checked, so a lost effect throws and fails the test instead of reading past
    // the end.
    EXPECT_EQ(out.launch.at(0).animation, "birth");
    // The impact effect names no animation, so nothing in it is changed and the lists are equal.
    EXPECT_EQ(out.impact, look.impact);
    // The true in the look has become the spell's reach of 12.
    EXPECT_EQ(out.nova, 12.0f);
    EXPECT_EQ(out.spin, 0.45f);
    EXPECT_TRUE(out.whole_body);
    EXPECT_FALSE(out.still);
    // A cone or rider that wasn't asked for stays empty, even though the spell has reach to offer.
    EXPECT_FALSE(out.cone);
    EXPECT_FALSE(out.rider);

    SpellVisuals cone;
    cone.cone = true;
    // A tint of 2 is within the ground model's bound of 4 per channel.
    cone.rider = ground_of("tornado.mdx", 0.8f, Color{2, 2, 2});
    const SpellLook swept =
        check_spell_look(cone, spell_entry("seer.cone"), "visuals for spell seer.cone").value();
    // The cone must be present before the next line reads through it.
    ASSERT_TRUE(swept.cone);
    // The first of the spell's two equal cones is used here too, as in the reach test.
    EXPECT_EQ(swept.cone->half_angle_degrees, 45.0f);
    EXPECT_EQ(swept.rider, (CheckedGroundLook{"tornado.mdx", 0.8f, Color{2, 2, 2}, 1.0f}));
    // Asking for a cone doesn't bring a nova along; each reach is filled in only when its own flag
    // is set.
    EXPECT_FALSE(swept.nova);
}

}  // namespace look_checks_test
}  // namespace
}  // namespace vornhall::content::visuals
