/*
 * Short texts go through the looks fixture, and the one string that comes back, "ok" or a single
 * error, is compared whole, so both the wording and the choice of error are pinned. A row that
 * breaks two rules fixes which check runs first. Where acceptance alone says too little, a test
 * parses the text again and looks at the finished values, which are keyed by ids for traps and
 * areas and by plain names for talents. The names under seer come from the fixture's pack, and the
 * last test changes a pack of its own to leave a kit out.
 */
#include "content/visuals/stage_checks.hpp"

#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "content/visuals/tests/looks_fixture.hpp"

namespace vornhall::content::visuals {
namespace {
namespace stage_checks_test {

using namespace testing;

// Strength runs from just above 0 up to and including 3: 3.0 passes, 3.01 and 0.0 fail. Trunk
// includes both of its ends, 0.0 and 1.0, and -0.5 is refused. The second row names no strength
// and still passes, so the value used for a missing one must stay inside the range. A bad colour
// is reported by the tint rule, whose message does not mention the glow.
TEST(AuraPartTests, BodyGlows) {
    const Case cases[] = {
        {R"((auras: {"seer.marked": (body_glow: Some((color: (1.0, 0.5, 0.0), strength: 3.0, trunk: 0.0)))}))",
         "ok"},
        {R"((auras: {"seer.marked": (body_glow: Some((color: (1.0, 0.5, 0.0), trunk: 1.0)))}))",
         "ok"},
        {R"((auras: {"seer.marked": (body_glow: Some((color: (1.0, 0.5, 0.0), strength: 3.01)))}))",
         "invalid visuals for aura seer.marked: a body glow's strength 3.01 (above 0, at most 3)"},
        {R"((auras: {"seer.marked": (body_glow: Some((color: (1.0, 0.5, 0.0), strength: 0.0)))}))",
         "invalid visuals for aura seer.marked: a body glow's strength 0 (above 0, at most 3)"},
        {R"((auras: {"seer.marked": (body_glow: Some((color: (1.0, 0.5, 0.0), trunk: -0.5)))}))",
         "invalid visuals for aura seer.marked: a body glow's trunk -0.5 (0 to 1)"},
        {R"((auras: {"seer.marked": (body_glow: Some((color: (1.2, 0.5, 0.0))))}))",
         "invalid visuals for aura seer.marked: tint [1.2, 0.5, 0.0] (0 to 1 per channel)"},
    };
    expect_outcomes(cases);
}

// The bad scale and the blank spell name are tried on seer.owl_form because seer.marked is refused
// for not being such a form before its scale is looked at. A spell name made only of spaces counts
// as empty.
TEST(AuraPartTests, ShapesOnlyOnFormsWithAModel) {
    const Case cases[] = {
        {R"((auras: {"seer.owl_form": (shape: Some((scale: 0.8, alternate: true, spell: Some("Attack Slam"))))}))",
         "ok"},
        // The form comes first, even with a bad scale.
        {R"((auras: {"seer.marked": (shape: Some((scale: 0.0)))}))",
         "invalid visuals for aura seer.marked: a shape's look is for a form with a model"},
        {R"((auras: {"seer.owl_form": (shape: Some((scale: 0.0)))}))",
         "invalid visuals for aura seer.owl_form: shape scale 0"},
        {R"((auras: {"seer.owl_form": (shape: Some((spell: Some(" "))))}))",
         "invalid visuals for aura seer.owl_form: an empty spell sequence name"},
    };
    expect_outcomes(cases);
}

TEST(AuraPartTests, Orbits) {
    // Doubled braces come out of the formatter as single ones, so only the empty pair inside Some
    // is filled. The field list keeps its own parentheses and needs no escaping, being an argument
    // and not part of the format.
    const auto orbit = [](std::string_view fields) {
        return fmt::format(R"((auras: {{"seer.marked": (orbit: Some(({})))}}))", fields);
    };
    // Each row owns its text because the lambda returns a temporary string; a view of it would
    // dangle as soon as the table was built. The expected outcomes are literals, which live for
    // the whole program, so views are enough for them. Radius, height and period share one message
    // that prints all three, whichever is wrong. An infinite period is refused although it is
    // above zero. The region's edges are compared strictly, so left 0.5 with right 0.5 fails as an
    // empty strip, and 1.01 or -0.1 leaves the unit square.
    const struct {
        std::string text;
        std::string_view outcome;
    } cases[] = {
        {orbit(
             R"(texture: "bones.dds", region: (0.0, 0.0, 1.0, 1.0), radius: 0.9, height: 1.3, period: 2.5)"),
         "ok"},
        {orbit(
             R"(texture: "bones.dds", region: (0.0, 0.0, 1.0, 1.0), radius: 0.0, height: 1.3, period: 2.5)"),
         "invalid visuals for aura seer.marked: an orbit's radius 0, height 1.3 and period 2.5 "
         "(each "
         "positive)"},
        {orbit(
             R"(texture: "bones.dds", region: (0.0, 0.0, 1.0, 1.0), radius: 0.9, height: 1.3, period: inf)"),
         "invalid visuals for aura seer.marked: an orbit's radius 0.9, height 1.3 and period inf "
         "(each positive)"},
        {orbit(
             R"(texture: "  ", region: (0.0, 0.0, 1.0, 1.0), radius: 0.9, height: 1.3, period: 2.5)"),
         "invalid visuals for aura seer.marked: an orbit names a texture"},
        {orbit(
             R"(texture: "b.dds", region: (0.5, 0.0, 0.5, 1.0), radius: 0.9, height: 1.3, period: 2.5)"),
         "invalid visuals for aura seer.marked: an orbit's region [0.5, 0.0, 0.5, 1.0] (left < "
         "right, top < bottom, 0 to 1)"},
        {orbit(
             R"(texture: "b.dds", region: (0.0, 0.0, 1.01, 1.0), radius: 0.9, height: 1.3, period: 2.5)"),
         "invalid visuals for aura seer.marked: an orbit's region [0.0, 0.0, 1.01, 1.0] (left < "
         "right, top < bottom, 0 to 1)"},
        {orbit(
             R"(texture: "b.dds", region: (0.0, -0.1, 1.0, 1.0), radius: 0.9, height: 1.3, period: 2.5)"),
         "invalid visuals for aura seer.marked: an orbit's region [0.0, -0.1, 1.0, 1.0] (left < "
         "right, top < bottom, 0 to 1)"},
    };
    // The rows have no names, so the text itself is printed to show which one failed.
    for (const auto& c : cases) {
        EXPECT_EQ(outcome(c.text), c.outcome) << c.text;
    }
}

TEST(TalentStage, KeysAreTalentIdsOfSomeSpec) {
    const Case cases[] = {
        {R"((talents: {"seer.oracle.omen": "wow/interface/icons/omen.blp", "seer.augur.e3": "e3.blp"}))",
         "ok"},
        {R"((talents: {"seer.oracle.e3": "e3.blp"}))",
         "invalid visuals for talent seer.oracle.e3: no such talent"},
        {R"((talents: {"seer.omen": "omen.blp"}))",
         "invalid visuals for talent seer.omen: no such talent"},
        {R"((talents: {"seer.oracle.omen": " "}))",
         "invalid visuals for talent seer.oracle.omen: empty icon"},
        // The unknown key sorts first.
        {R"((talents: {"seer.oracle.omen": "", "seer.augur.zz": "zz.blp"}))",
         "invalid visuals for talent seer.augur.zz: no such talent"},
        {R"((talents: {}, traps: {}, areas: {}))", "ok"},
    };
    expect_outcomes(cases);
    // The first row is parsed again because its text has just been shown to pass. The size check
    // then proves that the second entry was kept as well.
    const Visuals visuals = parse_looks(cases[0].text).value();
    EXPECT_EQ(visuals.talents.at("seer.oracle.omen"), "wow/interface/icons/omen.blp");
    EXPECT_EQ(visuals.talents.size(), 2u);
}

// A trap's tint may go up to 4 per channel, unlike a body glow's colour, which stops at 1. An
// empty model and a scale of zero give the same message, so the last row proves its order through
// the trap's name: the area is written first in the text, yet the trap is the one reported.
TEST(TrapAndAreaStage, Traps) {
    const Case cases[] = {
        {R"((traps: {"seer.snare": (model: "snare.mdx", scale: 1.1, tint: Some((4.0, 0.0, 1.0)))}))",
         "ok"},
        {R"((traps: {"seer.net": (model: "net.mdx")}))",
         "invalid visuals for trap seer.net: no such trap"},
        // The first sprung effect fails before the model's scale is tested.
        {R"((traps: {"seer.snare": (model: "snare.mdx", scale: 0.0, sprung: [(model: "up.mdx", opacity: 0.0)])}))",
         "invalid visuals for trap seer.snare: effect up.mdx: opacity 0 (over 0, up to 1)"},
        {R"((traps: {"seer.snare": (model: "snare.mdx", scale: 0.0)}))",
         "invalid visuals for trap seer.snare: a model on the ground needs a model and a positive "
         "scale"},
        // Traps are tested before areas.
        {R"((areas: {"seer.sigil": (opacity: 0.0)}, traps: {"seer.snare": (model: "")}))",
         "invalid visuals for trap seer.snare: a model on the ground needs a model and a positive "
         "scale"},
    };
    expect_outcomes(cases);

    const Visuals visuals = parse_looks(R"((traps: {"seer.snare": (model: "snare.mdx", scale: 1.1,
        sprung: [(model: "up.mdx", animation: Some("Stand Alternate"))])}))")
                                .value();
    // The checked map is keyed by trap id, so the written name has to be turned into one before
    // the lookup.
    const TrapLook& snare = visuals.traps.at(trap_id("seer.snare"));
    // The last member is the birth speed, which comes out as 1 here because the text gives none;
    // the gateway's look further down carries 3 in the same place.
    EXPECT_EQ(snare.model, (CheckedGroundLook{"snare.mdx", 1.1f, std::nullopt, 1.0f}));
    // Animation names are lowercased on the way in, so "Stand Alternate" is stored as "stand
    // alternate". Code that looks a sequence up by this name has to compare in lower case.
    EXPECT_EQ(snare.sprung.at(0).animation, "stand alternate");
}

// Most rows break one rule, and the rows that break two fix the order: a birth speed of 0 is
// reported before an opacity of 7, and an opacity without a decal before the complaint that
// nothing is shown. For a dome's opacity and size the lower end is excluded and the upper
// included: 0.0 fails and 1.0 passes. A near tint needs two things at once, the gateway and a
// model, so a gateway with a decal and a sigil with a model are both refused.
TEST(TrapAndAreaStage, AreasInTheirOrder) {
    // The first slot takes the area's key inside its quotes and the second takes the fields, so a
    // row states only what differs.
    const auto area = [](std::string_view key, std::string_view fields) {
        return fmt::format(R"((areas: {{"{}": ({})}}))", key, fields);
    };
    // These are strings and not literals because two literals cannot be joined with a plus sign.
    const std::string sigil = "invalid visuals for area seer.sigil: ";
    const std::string gateway = "invalid visuals for area seer.gateway: ";
    // Unlike the orbit table, the outcome is owned here too: a prefix joined to a literal is a
    // temporary, and a view of it would not outlive the table's construction.
    const struct {
        std::string text;
        std::string outcome;
    } cases[] = {
        {area("seer.sigil", R"(model: Some("sigil.mdx"), scale: 2.0, tint: Some((4.0, 4.0, 4.0)))"),
         "ok"},
        {area("seer.pool", R"(model: Some("pool.mdx"))"),
         "invalid visuals for area seer.pool: no such area"},
        // The birth speed is tested before anything else.
        {area("seer.sigil", R"(birth_speed: 0.0, opacity: 7.0)"),
         sigil + "birth speed 0 (positive)"},
        {area("seer.sigil", R"(model: Some(" "))"),
         sigil + "a model on the ground needs a model and a positive scale"},
        {area("seer.sigil", R"(model: Some("sigil.mdx"), tint: Some((9.0, 1.0, 1.0)))"),
         sigil + "tint [9.0, 1.0, 1.0] (0 to 4 per channel)"},
        {area("seer.sigil", R"(decal: Some("d.dds"), opacity: 0.0)"), sigil + "opacity 0 (0 to 1)"},
        {area("seer.sigil", R"(decal: Some("d.dds"), opacity: 0.5)"), "ok"},
        {area("seer.sigil", R"(model: Some("sigil.mdx"), opacity: 0.5)"),
         sigil + "only a decal has an opacity"},
        // Nothing shown and a faded look: the opacity's rule reports first.
        {area("seer.sigil", R"(opacity: 0.5)"), sigil + "only a decal has an opacity"},
        {area("seer.sigil", R"(no_circle: true)"),
         sigil + "an area shows a model, a decal or a dome"},
        {area("seer.sigil", R"(decal: Some("  "))"), sigil + "a decal names a texture"},
        {area("seer.sigil", R"(decal: Some("d.dds"), tint: Some((4.5, 1.0, 1.0)))"),
         sigil + "tint [4.5, 1.0, 1.0] (0 to 4 per channel)"},
        // A dome-only area's tint is never tested.
        {area("seer.sigil", R"(tint: Some((9.0, 9.0, 9.0)), dome: Some((color: (0.5, 0.5, 1.0))))"),
         "ok"},
        {area("seer.sigil", R"(dome: Some((color: (0.5, 1.5, 1.0))))"),
         sigil + "a dome's color [0.5, 1.5, 1.0] (0 to 1 per channel)"},
        {area("seer.sigil", R"(dome: Some((color: (0.5, 0.5, 1.0), opacity: 0.0)))"),
         sigil + "a dome's opacity 0 (0 to 1)"},
        {area("seer.sigil", R"(dome: Some((color: (0.5, 0.5, 1.0), opacity: 1.0, size: 1.0)))"),
         "ok"},
        {area("seer.sigil", R"(dome: Some((color: (0.5, 0.5, 1.0), size: 0.0)))"),
         sigil + "a dome's size 0 (a share of its reach, 0 to 1)"},
        {area("seer.sigil", R"(dome: Some((color: (0.5, 0.5, 1.0), texture: Some(""))))"),
         sigil + "a dome's texture names one"},
        {area("seer.gateway", R"(model: Some("portal.mdx"), near_tint: Some((0.45, 4.0, 0.6)))"),
         "ok"},
        {area("seer.gateway", R"(model: Some("portal.mdx"), near_tint: Some((0.45, 4.01, 0.6)))"),
         gateway + "tint [0.45, 4.01, 0.6] (0 to 4 per channel)"},
        {area("seer.gateway", R"(decal: Some("d.dds"), near_tint: Some((1.0, 1.0, 1.0)))"),
         gateway + "only a gateway's model has a near end to tint"},
        {area("seer.sigil", R"(model: Some("sigil.mdx"), near_tint: Some((1.0, 1.0, 1.0)))"),
         sigil + "only a gateway's model has a near end to tint"},
        {area("seer.sigil", R"(decal: Some("d.dds"), light: Some((1.0, 0.5, 1.01)))"),
         sigil + "light [1.0, 0.5, 1.01] (0 to 1 per channel)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(outcome(c.text), c.outcome) << c.text;
    }
}

// The two areas are opposites, one a model with tints and a speed, the other a decal with a light,
// so that a field copied to the wrong place shows up in one of them.
TEST(TrapAndAreaStage, MakesTheAreaLook) {
    const Visuals visuals = parse_looks(R"((areas: {
        "seer.gateway": (model: Some("portal.mdx"), scale: 0.4, birth_speed: 3.0,
                         near_tint: Some((0.45, 3.0, 0.6)), tint: Some((1.0, 0.5, 2.0))),
        "seer.sigil": (decal: Some("rune.dds"), opacity: 0.4, no_circle: true,
                       light: Some((0.35, 0.7, 0.25))),
    }))")
                                .value();
    const AreaLook& gate = visuals.areas.at(area_id("seer.gateway"));
    // The model's name, scale, tint and birth speed are gathered into one ground look, while the
    // near tint stays beside it on the area. The text gives the speed before the tint, so the
    // order here is the struct's own.
    EXPECT_EQ(gate.model,
              (CheckedGroundLook{"portal.mdx", 0.4f, Color{1.0f, 0.5f, 2.0f}, 3.0f}));
    EXPECT_EQ(gate.near_tint, (Color{0.45f, 3.0f, 0.6f}));
    // The flag is turned round between text and look: no_circle left out gives true here, and
    // no_circle: true gives false for the sigil below.
    EXPECT_TRUE(gate.circle);
    const AreaLook& rune = visuals.areas.at(area_id("seer.sigil"));
    // An area with only a decal holds no ground look at all, so code that draws areas has to test
    // for the model first.
    EXPECT_FALSE(rune.model);
    EXPECT_EQ(rune.decal, "rune.dds");
    // Exact comparison works only while the reader rounds the written 0.4 to the same float as the
    // literal.
    EXPECT_EQ(rune.opacity, 0.4f);
    EXPECT_EQ(rune.light, (Color{0.35f, 0.7f, 0.25f}));
    EXPECT_FALSE(rune.circle);
}

// An entry under a left-out kit is skipped whole, not merely excused for its unknown name: the
// empty model, the zero opacity and the empty icon would each be an error elsewhere. The hunter
// row shows that the silence covers only listed kits, since that kit is missing from the list and
// its trap is still reported.
TEST(TrapAndAreaStage, LeftOutKitsPassSilently) {
    Pack pack = make_looks_pack();
    // The list is set on a local copy before any text is checked, so the other tests keep their
    // full pack.
    pack.left_out_kits = {"druid"};
    const Case cases[] = {
        {R"((traps: {"druid.bramble": (model: "")}, areas: {"druid.grove": (opacity: 0.0)},
             talents: {"druid.restoration.omen_of_clarity": ""}))",
         "ok"},
        {R"((traps: {"hunter.net": (model: "net.mdx")}))",
         "invalid visuals for trap hunter.net: no such trap"},
    };
    expect_outcomes(cases, pack);
}

}  // namespace stage_checks_test
}  // namespace
}  // namespace vornhall::content::visuals
