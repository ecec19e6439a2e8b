/*
 * Drives short looks texts through reading, resolution and the derived fish auras, and compares
 * the resulting record or the error it prints. Most tests go through parse_looks with a fixture
 * pack; the last one calls parse_visuals itself to pass its own fish text. Tables of Case pair a
 * text with its outcome, either `ok` or the complete message, and expect_outcomes runs through
 * them. Resolution stops at the first failure, so texts with two faults pin the order of the tests
 * as well as the rules. Reworded messages and reordered steps therefore both show up here.
 */
#include "content/visuals/visuals.hpp"

#include <limits>
#include <string>
#include <string_view>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "content/visuals/lookups.hpp"
#include "content/visuals/tests/looks_fixture.hpp"

namespace vornhall::content::visuals {
namespace {
namespace visuals_test {

using namespace testing;
using ::testing::HasSubstr;
using ::testing::StartsWith;

/// The looks of the fish's well-fed auras in the fixture pack: the mudfin's (Common) and the
/// glowfin's (Rare); the other rarities have no template, so their fish have no aura.
AuraId mudfin() { return aura_id("zizor.well_fed_mudfin"); }
AuraId glowfin() { return aura_id("zizor.well_fed_glowfin"); }

// --- Loading ---

TEST(ParseVisuals, TheEmptyRecordGivesIconOnlyFishLooks) {
    // These two lines pin the fixture before the real test: one class, and no aura for the
    // goldfin. The count of two auras further down rests on the second.
    ASSERT_EQ(looks_pack().classes.size(), 1u);
    EXPECT_FALSE(find_aura_by_name(looks_pack(), "zizor.well_fed_goldfin"));
    const Visuals visuals = parse_looks("()").value();
    EXPECT_TRUE(visuals.classes.empty() && visuals.pets.empty() && visuals.spells.empty());
    EXPECT_TRUE(visuals.traps.empty() && visuals.areas.empty() && visuals.talents.empty());
    EXPECT_TRUE(visuals.callouts.empty() && visuals.walk_pace.empty());
    EXPECT_FALSE(visuals.dummy_portrait || visuals.dampening_icon || visuals.thrown_trap);
    // The text lists no aura, so both entries come from derive_well_fed_looks. It finds no look
    // for either rarity and stores a default AuraVisuals with only the icon set.
    ASSERT_EQ(visuals.auras.size(), 2u);
    // Comparing with a whole record, not just its icon, proves that the derived look carries no
    // effect, tint or other part.
    AuraVisuals icon_only;
    icon_only.icon = "wow/interface/icons/inv_misc_fish_05.blp";
    EXPECT_EQ(visuals.auras.at(mudfin()), icon_only);
    EXPECT_EQ(visuals.auras.at(glowfin()).icon, "wow/interface/icons/inv_misc_fish_31.blp");
}

// The name may stand directly before the parenthesis, or after a comment and blanks, and each form
// must give a record equal to the one without a name. Another record's name is refused at its own
// position.
TEST(ParseVisuals, TheRecordNameIsOptionalButOnlyVisuals) {
    const std::string_view body = R"((callouts: {"danger": "wow/file/137007.blp"}))";
    const Visuals plain = parse_looks(body).value();
    EXPECT_EQ(parse_looks(std::string("Visuals") + std::string(body)).value(), plain);
    EXPECT_EQ(parse_looks(std::string("// looks\n  Visuals ") + std::string(body)).value(), plain);
    EXPECT_EQ(plain.callouts.at("danger"), "wow/file/137007.blp");

    // Positions are line:column, both counted from 1. In `()) x` the record takes columns 1 and 2,
    // so the stray parenthesis is at 1:3; in `() ()` the blank is skipped and the next parenthesis
    // is at 1:4. The text with only a comment ends in a newline, so its end is at 2:1.
    const Case refused[] = {
        {R"(Looks(callouts: {}))",
         "failed to parse visuals: 1:1: Expected struct `Visuals` but found `Looks`"},
        {"()) x", "failed to parse visuals: 1:3: Non-whitespace trailing characters, found `)`"},
        {"() ()", "failed to parse visuals: 1:4: Non-whitespace trailing characters, found `(`"},
        {"",
         "failed to parse visuals: 1:1: Expected opening `(` for struct `Visuals`, found end of "
         "text"},
        {"// only a comment\n",
         "failed to parse visuals: 2:1: Expected opening `(` for struct `Visuals`, found end of "
         "text"},
        {"(", "failed to parse visuals: 1:2: expected a field name or `)`, found end of text"},
    };
    for (const Case& c : refused) {
        const std::expected<Visuals, ContentError> visuals = parse_looks(c.text);
        // The assertion has to end the test here, since error() may only be read from an expected
        // that holds no value.
        ASSERT_FALSE(visuals) << c.text;
        EXPECT_EQ(visuals.error().kind, ContentErrorKind::Parse) << c.text;
        EXPECT_EQ(fmt_content_error(visuals.error()), c.outcome);
    }
}

TEST(ParseVisuals, AMisspeltFieldNamesItsLineAndTheTwelveFields) {
    std::string text = "Visuals(\n";
    for (int line = 2; line < 12; ++line) {
        text += "    // a comment line\n";
    }
    text += "    spels: {},\n)";
    const std::string shown = fmt_content_error(parse_looks(text).error());
    // The prefix ends after the line number, which leaves the column open.
    EXPECT_THAT(shown, StartsWith("failed to parse visuals: 12:"));
    EXPECT_THAT(shown, HasSubstr("`spels`"));
    // The names are matched as one string, so a field that is added, renamed or listed in another
    // order must be changed here too.
    EXPECT_THAT(shown,
                HasSubstr("`classes`, `pets`, `spells`, `auras`, `talents`, `traps`, `areas`, "
                          "`dummy_portrait`, `dampening_icon`, `thrown_trap`, `callouts`, "
                          "`walk_pace`"));
}

TEST(ParseVisuals, ABrokenRuleIsAnInvalidErrorOfItsEntry) {
    // The text is well formed, so reading passes and the failure comes from resolution. That is
    // why the kind is Invalid where the texts above gave Parse. Only the first channel is out of
    // range: 5.0 against a bound of 4.
    const std::expected<Visuals, ContentError> visuals = parse_looks(
        R"((spells: {"seer.smite": (launch: [(model: "war3.w3mod/a.mdx", tint: Some((5.0, 1.0, 1.0)))])}))");
    ASSERT_FALSE(visuals);
    EXPECT_EQ(visuals.error().kind, ContentErrorKind::Invalid);
    // The subject names the entry by its key and is kept apart from the rest of the message, so a
    // caller can tell which entry failed without taking the printed text to pieces.
    EXPECT_EQ(visuals.error().subject, "visuals for spell seer.smite");
    EXPECT_EQ(fmt_content_error(visuals.error()),
              "invalid visuals for spell seer.smite: effect war3.w3mod/a.mdx: tint [5.0, 1.0, "
              "1.0] (0 to 4 per channel)");
}

// --- Resolution ---

TEST(ResolveVisuals, TheFirstFailureByStepThenByKey) {
    // Where a text holds two faults, the message tells which one is met first. The order in the
    // text doesn't count: `B.mdx` comes before `b.mdx` because capitals have the lower byte
    // values, though it is written second. The three single values, which are the dummies'
    // portrait, dampening's icon and the thrown trap, are tested before any map. Talents are
    // resolved after auras, so the aura's empty icon is the one reported.
    const Case cases[] = {
        // Within one map, the key first in byte order.
        {R"((classes: {"seer": (scale: 0.0), "ranger": (scale: 1.0)}))",
         "invalid visuals for class ranger: no such class"},
        {R"((callouts: {"b": "", "a": " "}))", "invalid the a callout's icon: empty icon"},
        {R"((walk_pace: {"b.mdx": 9.0, "B.mdx": 0.1}))",
         "invalid B.mdx's walk pace: must be 0.25 to 4"},
        // Across maps, the step: walk paces, callouts, classes, pets, spells, auras.
        {R"((classes: {"seer": (scale: 0.0)}, walk_pace: {"a.mdx": 0.0}))",
         "invalid a.mdx's walk pace: must be 0.25 to 4"},
        {R"((pets: {"seer.bear": (fly: 30.0)}, classes: {"seer": (scale: 0.0)}))",
         "invalid visuals for class seer: the model's scale must be positive"},
        {R"((spells: {"seer.bolt": (icon: Some(""))}, pets: {"seer.bear": (fly: 30.0)}))",
         "invalid visuals for pet seer.bear: a flier's height is 0 to 20 m"},
        {R"((auras: {"seer.marked": (icon: Some(""))}, spells: {"seer.bolt": (icon: Some(""))}))",
         "invalid visuals for spell seer.bolt: empty icon"},
        {R"((talents: {"seer.x": ""}, auras: {"seer.marked": (icon: Some(""))}))",
         "invalid visuals for aura seer.marked: empty icon"},
        {R"((callouts: {"a": ""}, walk_pace: {"a.mdx": 0.0}, dummy_portrait: Some(" ")))",
         "invalid the dummies' portrait: empty icon"},
        {R"((walk_pace: {"a.mdx": 0.0}, dampening_icon: Some("")))",
         "invalid dampening's icon: empty icon"},
        {R"((walk_pace: {"a.mdx": 0.0}, thrown_trap: Some((model: "t.mdx", scale: 0.0))))",
         "invalid a thrown trap's look: a model on the ground needs a model and a positive "
         "scale"},
        {R"((callouts: {"danger": ""}, walk_pace: {"a.mdx": 1.0}))",
         "invalid the danger callout's icon: empty icon"},
    };
    expect_outcomes(cases);
}

TEST(ResolveVisuals, WalkPacesAndClasses) {
    // Both ends of the pace range pass, so 0.25 and 4.0 are fine and 4.001 is not; NaN fails
    // because no comparison with it holds. A scale must be above 0: 1e-45 reads as the smallest
    // float above zero and passes, while -0.0 equals 0 and fails. A shot's release may be 0, so
    // there -0.0 passes. Infinity is refused for both.
    const Case cases[] = {
        {R"((walk_pace: {"a.mdx": 0.25, "b.mdx": 4.0}))", "ok"},
        {R"((walk_pace: {"a.mdx": 4.001}))", "invalid a.mdx's walk pace: must be 0.25 to 4"},
        {R"((walk_pace: {"a.mdx": NaN}))", "invalid a.mdx's walk pace: must be 0.25 to 4"},
        {R"((walk_pace: {" ": 1.0}))", "invalid  's walk pace: no model"},
        {R"((classes: {"seer": (scale: 1e-45)}))", "ok"},
        {R"((classes: {"seer": (scale: -0.0)}))",
         "invalid visuals for class seer: the model's scale must be positive"},
        {R"((classes: {"seer": (scale: inf)}))",
         "invalid visuals for class seer: the model's scale must be positive"},
        {R"((classes: {"seer": (shot_release: -0.0)}))", "ok"},
        {R"((classes: {"seer": (shot_release: -0.1)}))",
         "invalid visuals for class seer: a shot's release can't be negative"},
        {R"((classes: {"seer": (shot_release: inf)}))",
         "invalid visuals for class seer: a shot's release can't be negative"},
        // The scale reports before the shot and trail that clash.
        {R"((classes: {"seer": (scale: 0.0, shot: Some((model: "s.mdx")), trail: Some((color: (1.0, 1.0, 1.0))))}))",
         "invalid visuals for class seer: the model's scale must be positive"},
        {R"((classes: {"seer": (shot: Some((model: "s.mdx")), trail: Some((color: (1.0, 1.0, 1.0))))}))",
         "invalid visuals for class seer: a class whose swings fly leaves no trail"},
        {R"((classes: {"seer": (portrait: Some(" "))}))",
         "invalid visuals for class seer: empty icon"},
        {R"((classes: {"seer": (icon: Some(""))}))", "invalid visuals for class seer: empty icon"},
        {R"((classes: {"seer": (shot: Some((model: "s.mdx", lob: Some(0.3))))}))",
         "invalid visuals for class seer: a missile's lob is 0 to 0.25"},
        {R"((classes: {"seer": (trail: Some((color: (1.0, 1.5, 0.85))))}))",
         "invalid visuals for class seer: trail color [1.0, 1.5, 0.85] (0 to 1 per channel)"},
        {R"((classes: {"seer": (trail: Some((color: (1.0, 1.0, 1.0), weapons: ["blade", " "])))}))",
         "invalid visuals for class seer: a trail's weapon names a node"},
    };
    expect_outcomes(cases);
}

// What a pet may have depends on its automatic attack in the pack, not on its look. A shot needs
// swings that fly and a bite needs melee swings, so the ward totem, with no attack, is refused
// both. The first case sits on two upper ends, volume 1.0 and height 20.0, and passes; 20.5 is too
// high, and a volume of 0.0 fails because that end of the range is open. An unknown pet is refused
// even with an empty look.
TEST(ResolveVisuals, PetsByTheirSwings) {
    // The bear swings in melee, the hawk's swings fly, the ward totem does neither.
    const Case cases[] = {
        {R"((pets: {"seer.hawk": (shot: Some((model: "feather.mdx")), shot_release: 0.3, volume: 1.0, fly: 20.0)}))",
         "ok"},
        {R"((pets: {"seer.bear": (shot: Some((model: "feather.mdx")))}))",
         "invalid visuals for pet seer.bear: a shot on a pet whose swings don't fly"},
        {R"((pets: {"seer.ward_totem": (shot: Some((model: "feather.mdx")))}))",
         "invalid visuals for pet seer.ward_totem: a shot on a pet whose swings don't fly"},
        {R"((pets: {"seer.hawk": (shot_release: -1.0)}))",
         "invalid visuals for pet seer.hawk: a shot's release can't be negative"},
        {R"((pets: {"seer.hawk": (volume: 0.0)}))",
         "invalid visuals for pet seer.hawk: a pet's volume is a share of its own, in (0, 1]"},
        {R"((pets: {"seer.hawk": (scale: 0.0)}))",
         "invalid visuals for pet seer.hawk: the model's scale must be positive"},
        {R"((pets: {"seer.hawk": (fly: 20.5)}))",
         "invalid visuals for pet seer.hawk: a flier's height is 0 to 20 m"},
        {R"((pets: {"seer.bear": (bite: true)}))", "ok"},
        {R"((pets: {"seer.hawk": (bite: true)}))",
         "invalid visuals for pet seer.hawk: a bite on a pet that doesn't swing in melee"},
        {R"((pets: {"seer.ward_totem": (bite: true)}))",
         "invalid visuals for pet seer.ward_totem: a bite on a pet that doesn't swing in melee"},
        {R"((pets: {"seer.bear": (portrait: Some(" "))}))",
         "invalid visuals for pet seer.bear: empty icon"},
        {R"((pets: {"seer.hawk": (shot: Some((model: "feather.mdx", height: -1.0)))}))",
         "invalid visuals for pet seer.hawk: the missile needs a model, scale, and height, and "
         "an arc of 0 or more"},
        {R"((pets: {"seer.wolf": ()}))", "invalid visuals for pet seer.wolf: no such pet"},
    };
    expect_outcomes(cases);
}

TEST(ResolveVisuals, AurasPartByPart) {
    // After the unknown aura, each text pairs two neighbouring parts in the order check_aura takes
    // them: icon, effects, animation, tint, skin, weapon glow, body glow, shape, orbit. The part
    // that loses in one text comes first in the next, so the cases form a chain and the message
    // shows which of two neighbours is tested first.
    const Case cases[] = {
        {R"((auras: {"seer.owl": ()}))", "invalid visuals for aura seer.owl: no such aura"},
        {R"((auras: {"seer.marked": (icon: Some(" "), lasting: [(model: "")])}))",
         "invalid visuals for aura seer.marked: empty icon"},
        {R"((auras: {"seer.marked": (hits: [(model: "h.mdx", scale: 0.0)], animation: Some(""))}))",
         "invalid visuals for aura seer.marked: effect h.mdx: a model, a named attachment, and "
         "a positive scale and birth speed"},
        {R"((auras: {"seer.marked": (animation: Some(" "), tint: Some((2.0, 0.0, 0.0)))}))",
         "invalid visuals for aura seer.marked: an empty animation name"},
        {R"((auras: {"seer.marked": (tint: Some((2.0, 0.0, 0.0)), skin: Some(""))}))",
         "invalid visuals for aura seer.marked: tint [2.0, 0.0, 0.0] (0 to 1 per channel)"},
        {R"((auras: {"seer.marked": (skin: Some(""), weapon_glow: Some((2.0, 0.0, 0.0)))}))",
         "invalid visuals for aura seer.marked: empty icon"},
        {R"((auras: {"seer.marked": (weapon_glow: Some((2.0, 0.0, 0.0)), body_glow: Some((color: (1.0, 1.0, 1.0), strength: 9.0)))}))",
         "invalid visuals for aura seer.marked: tint [2.0, 0.0, 0.0] (0 to 1 per channel)"},
        {R"((auras: {"seer.marked": (body_glow: Some((color: (1.0, 1.0, 1.0), strength: 9.0)), shape: Some(()))}))",
         "invalid visuals for aura seer.marked: a body glow's strength 9 (above 0, at most 3)"},
        {R"((auras: {"seer.marked": (shape: Some(()), orbit: Some((texture: "", region: (0.0, 0.0, 1.0, 1.0), radius: 1.0, height: 1.0, period: 1.0)))}))",
         "invalid visuals for aura seer.marked: a shape's look is for a form with a model"},
    };
    expect_outcomes(cases);

    // Two animation names are treated differently. The aura's own is only tested for being blank,
    // so it keeps its blanks and its capital. An effect's name comes back from check_effects in
    // lower case, and that returned list replaces the one that was read.
    const Visuals visuals = parse_looks(R"((auras: {"seer.marked": (animation: Some(" Stun "),
        applied: [(model: "a.mdx", animation: Some("Spell Alternate"))], freeze: true)}))")
                                .value();
    const AuraVisuals& marked = visuals.auras.at(aura_id("seer.marked"));
    EXPECT_EQ(marked.animation, " Stun ");
    EXPECT_EQ(marked.applied.at(0).animation, "spell alternate");
    EXPECT_TRUE(marked.freeze);
}

TEST(ResolveVisuals, LeftOutKitsPassSilentlyAndOthersMustResolve) {
    Pack pack = make_looks_pack();
    // Keys of these kits are skipped before they are looked up or tested, so the class scale of 0,
    // the pet volume of 0 and the blank aura icon below raise no error. Of the two spells only the
    // seer's is kept.
    pack.left_out_kits = {"druid", "zizor"};
    const std::string_view text = R"((classes: {"druid": (scale: 0.0)},
        pets: {"druid.treant": (volume: 0.0)},
        spells: {"druid.wrath": (nova: true), "seer.smite": (icon: Some("smite.blp"))},
        auras: {"druid.bear_form": (shape: Some((scale: 0.0))), "zizor.well_fed_rare": (icon: Some(""))}))";
    // The auras are not counted, because the fish step takes no notice of left-out kits and may
    // add looks of its own.
    const Visuals visuals = parse_looks(text, pack).value();
    EXPECT_EQ(visuals.classes.size(), 0u);
    EXPECT_EQ(visuals.spells.size(), 1u);
    EXPECT_EQ(spell_visuals(visuals, spell_id("seer.smite"))->icon, "smite.blp");

    // The same druid keys are refused as unknown once no kit is left out. Their looks are empty,
    // so the name is the only thing that can fail.
    const Case cases[] = {
        {R"((classes: {"druid": ()}))", "invalid visuals for class druid: no such class"},
        {R"((pets: {"druid.treant": ()}))", "invalid visuals for pet druid.treant: no such pet"},
        {R"((spells: {"druid.wrath": ()}))",
         "invalid visuals for spell druid.wrath: no such spell"},
        {R"((auras: {"druid.bear_form": ()}))",
         "invalid visuals for aura druid.bear_form: no such aura"},
    };
    expect_outcomes(cases);
}

TEST(ResolveVisuals, TextsAreTestedForBlanksAndKeptAsWritten) {
    // Blank tests refuse a text made of nothing but blanks and trim nothing, so blanks at either
    // end must come through resolution unchanged.
    const Visuals visuals = parse_looks(R"((
        classes: {"seer": (portrait: Some("  btnseer.dds "), scale: 1.3)},
        pets: {"seer.bear": (portrait: Some(" btnbear.dds"))},
        callouts: {"danger": " wow/file/137007.blp"},
        walk_pace: {" War3.mdx ": 0.6},
        dummy_portrait: Some(" golem.dds"),
        dampening_icon: Some("skull.blp "),
        thrown_trap: Some((model: "mortar.mdx", tint: Some((4.0, 2.0, 1.0)))),
    ))")
                                .value();
    EXPECT_EQ(visuals.classes.at(class_id("seer")).portrait, "  btnseer.dds ");
    EXPECT_EQ(visuals.pets.at(pet_id("seer.bear")).portrait, " btnbear.dds");
    EXPECT_EQ(visuals.callouts.at("danger"), " wow/file/137007.blp");
    // The path is a map key and is kept as written too: a lookup has to use the same blanks and
    // the same capital.
    EXPECT_EQ(visuals.walk_pace.at(" War3.mdx "), 0.6f);
    EXPECT_EQ(visuals.dummy_portrait, " golem.dds");
    EXPECT_EQ(visuals.dampening_icon, "skull.blp ");
    // The text gives only the model and the tint, so both 1.0f values are defaults. A first
    // channel of 4.0 passes here, though an aura's own tint may not go above 1.
    EXPECT_EQ(visuals.thrown_trap,
              (CheckedGroundLook{"mortar.mdx", 1.0f, Color{4.0f, 2.0f, 1.0f}, 1.0f}));
}

TEST(ResolveVisuals, TwoKeysOfOneIdKeepTheLaterLook) {
    Pack pack = make_looks_pack();
    // The extra names make two keys lead to one id. Entries are stored in byte order of their keys
    // and a later one overwrites, so `seer.bolt` beats `seer.alias_of_bolt` and `seer.ursa` beats
    // `seer.bear`. Both winners are written first in the text, which proves that the order in the
    // text doesn't decide.
    pack.spell_ids.emplace("seer.alias_of_bolt", spell_id("seer.bolt"));
    pack.pet_ids.emplace("seer.ursa", pet_id("seer.bear"));
    const Visuals visuals = parse_looks(R"((
        spells: {"seer.bolt": (icon: Some("later.blp")), "seer.alias_of_bolt": (icon: Some("earlier.blp"))},
        pets: {"seer.ursa": (scale: 2.0), "seer.bear": (scale: 1.5)},
    ))",
                                        pack)
                                .value();
    EXPECT_EQ(visuals.spells.at(spell_id("seer.bolt")).icon, "later.blp");
    EXPECT_EQ(visuals.pets.at(pet_id("seer.bear")).scale, 2.0f);
}

// --- The fish's well-fed looks ---

TEST(WellFedLooks, CopyTheRarityLookWithTheFishsIcon) {
    // The mudfin is Common, so its look starts as a copy of `zizor.well_fed_common`. The glowfin
    // has an entry of its own, which must win over the derived one.
    const Visuals visuals = parse_looks(R"((auras: {
        "zizor.well_fed_common": (icon: Some("wow/interface/icons/inv_misc_food_15.blp"),
                                  applied: [(model: "war3.w3mod/eat.mdx", attach: Some("origin"))],
                                  tint: Some((1.0, 0.9, 0.8))),
        "zizor.well_fed_glowfin": (icon: Some("own.blp")),
    }))")
                                .value();
    const AuraVisuals& common = visuals.auras.at(aura_id("zizor.well_fed_common"));
    // Building the expected value from the rarity's look means that every part must match, effects
    // and tint included, and that only the food icon gives way to the fish's.
    AuraVisuals expected = common;
    expected.icon = "wow/interface/icons/inv_misc_fish_05.blp";
    EXPECT_EQ(visuals.auras.at(mudfin()), expected);
    EXPECT_EQ(aura_visuals(visuals, mudfin())->applied.at(0).model, "war3.w3mod/eat.mdx");
    // The text's own look for a fish's aura stays; the derived one is dropped.
    AuraVisuals own;
    // The glowfin's entry is stored by the aura step, before the fish step runs, and try_emplace
    // leaves a key that is already there alone.
    own.icon = "own.blp";
    EXPECT_EQ(visuals.auras.at(glowfin()), own);
}

TEST(WellFedLooks, WithoutARarityLookOnlyTheIcon) {
    const Visuals visuals =
        parse_looks(R"((auras: {"zizor.well_fed_common": (tint: Some((1.0, 0.9, 0.8)))}))")
            .value();
    // The Common look in this text has a tint but no icon. The fish still gets the tint, and its
    // own icon is set whether or not the rarity had one.
    EXPECT_EQ(visuals.auras.at(mudfin()).tint, (Color{1.0f, 0.9f, 0.8f}));
    // The glowfin is Rare and the text has no look for that rarity. It does not fall back to the
    // Common look, so the tint must be missing here.
    AuraVisuals icon_only;
    icon_only.icon = "wow/interface/icons/inv_misc_fish_31.blp";
    EXPECT_EQ(visuals.auras.at(glowfin()), icon_only);
}

TEST(WellFedLooks, AnUnreadableFishTextSkipsTheStep) {
    // The third argument replaces the built-in fish text. `File(` breaks off inside its record and
    // can't be read, yet the looks themselves must still parse.
    const std::expected<Visuals, ContentError> visuals =
        parse_visuals(R"((auras: {"zizor.well_fed_common": (icon: Some("food.blp"))}))",
                      looks_pack(), "File(");
    ASSERT_TRUE(visuals);
    // The single aura is the Common one from the text. Had the fish step run, the mudfin and the
    // glowfin would have brought the count to three.
    EXPECT_EQ(visuals->auras.size(), 1u);
    EXPECT_FALSE(visuals->auras.contains(mudfin()));
}

}  // namespace visuals_test
}  // namespace
}  // namespace vornhall::content::visuals
