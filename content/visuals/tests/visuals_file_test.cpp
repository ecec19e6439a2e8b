/*
 * Whole visuals texts are read into one record, and either that record or the formatted error is
 * compared. Two small helpers carry most of the tests: one insists that a text reads and returns
 * the record, the other turns any result into a string. They pin down what counts as one complete
 * text, where errors are placed, how the name maps order and overwrite their entries, and when an
 * optional needs its Some. The last test runs a full fixture text through the reader, then through
 * the writer and back.
 */
#include "content/visuals/visuals_file.hpp"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "content/tests/support/fixtures.hpp"

namespace vornhall::content::visuals {
namespace {

/// The whole file a text reads as; a reading error fails the test.
VisualsFile read_ok(std::string_view text) {
    auto file = read_visuals_file(text);
    if (!file) {
        // The failure is recorded without stopping, because the fatal assertions can only be used
        // in functions that return nothing.
        ADD_FAILURE() << fmt_content_error(file.error()) << " in " << text;
        // The caller goes on with an empty record. A test that expects an empty record would find
        // it equal, but the failure recorded above still counts.
        return {};
    }
    // The record is moved out of the result, as returning the dereferenced value directly would
    // copy all its maps.
    return std::move(*file);
}

/// The displayed error of a text, or "read" when it reads.
std::string error_of(std::string_view text) {
    auto file = read_visuals_file(text);
    // A text that reads by mistake yields "read", which matches none of the expected messages, so
    // one string comparison covers both a wrong error and a missing one.
    return file ? std::string("read") : fmt_content_error(file.error());
}

// The names come out in the map's own iteration order. Sorting them here would hide the very order
// that the tests are after.
template <typename V>
std::vector<std::string> keys(const NameMap<V>& map) {
    std::vector<std::string> names;
    for (const auto& [name, value] : map) {
        names.push_back(name);
    }
    return names;
}

// All of these equal a default record: the struct's name, comments, spacing and a leading
// directive add nothing, and writing every field out as {} or None is the same as leaving it away.
TEST(VisualsFile, AnEmptyRecordIsAWholeText) {
    const std::string_view texts[] = {
        "()",
        "Visuals()",
        "// cosmetic only\nVisuals ( /* nothing yet */ )\n\n// end\n",
        "#![enable(implicit_some)]\n()",
        "(classes: {}, pets: {}, spells: {}, auras: {}, talents: {}, traps: {}, areas: {},\n"
        " dummy_portrait: None, dampening_icon: None, thrown_trap: None, callouts: {},\n"
        " walk_pace: {})",
    };
    for (const std::string_view text : texts) {
        EXPECT_EQ(read_ok(text), VisualsFile{}) << text;
    }
}

// Errors from nested records come back with the same "failed to parse visuals" prefix and a
// position in the whole text, not one relative to the inner record.
TEST(VisualsFile, RefusesTextsThatAreNotOneWellFormedRecord) {
    struct Case {
        std::string_view text;
        std::string_view error;
    };
    // Comments and spaces are skipped before a position is taken: the text with only a comment
    // fails at 2:1, after its newline, while the bare name fails at 1:8, just behind its seven
    // letters. After the closing parenthesis only spaces and comments may follow, so the x on the
    // third line is reported at 3:1. Talents and callouts are maps to plain strings, so a Some
    // around the value is an error there.
    const Case cases[] = {
        {"",
         "failed to parse visuals: 1:1: Expected opening `(` for struct `Visuals`, found end of "
         "text"},
        {"// only a comment\n",
         "failed to parse visuals: 2:1: Expected opening `(` for struct `Visuals`, found end of "
         "text"},
        {"Visuals",
         "failed to parse visuals: 1:8: Expected opening `(` for struct `Visuals`, found end of "
         "text"},
        {"Sounds()", "failed to parse visuals: 1:1: Expected struct `Visuals` but found `Sounds`"},
        {"() ()", "failed to parse visuals: 1:4: Non-whitespace trailing characters, found `(`"},
        {"()\n// done\nx",
         "failed to parse visuals: 3:1: Non-whitespace trailing characters, found `x`"},
        {"(spells: {}, spells: {})",
         "failed to parse visuals: 1:14: Unexpected duplicate field named `spells` in `Visuals`"},
        {R"((dummy_portrait: "x"))",
         "failed to parse visuals: 1:18: Expected option, found a string"},
        {R"((callouts: {"danger": "a" "attack": "b"}))",
         "failed to parse visuals: 1:27: Expected comma, found a string"},
        {R"((callouts: {"danger": Some("a")}))",
         "failed to parse visuals: 1:23: Expected string, found `Some`"},
        {R"((talents: {"druid.balance.a": Some("a")}))",
         "failed to parse visuals: 1:31: Expected string, found `Some`"},
        {R"((talents: {druid: "a"}))",
         "failed to parse visuals: 1:12: Expected string, found `druid`"},
        {R"((talents: {"a" "b"}))",
         "failed to parse visuals: 1:16: Expected colon, found a string"},
        {R"((walk_pace: {"m.mdx": "fast"}))",
         "failed to parse visuals: 1:23: expected a number, found a string"},
        {"(spells: [])", "failed to parse visuals: 1:10: Expected opening `{`, found `[`"},
        {R"((spells: {"druid.wrath": AuraVisuals()}))",
         "failed to parse visuals: 1:26: Expected struct `SpellVisuals` but found `AuraVisuals`"},
        {R"((thrown_trap: Some((model: "m", height: 1.0))))",
         "failed to parse visuals: 1:33: Unexpected field named `height` in `GroundLook`, expected "
         "one of "
         "`model`, `scale`, `tint`"},
        {R"((pets: {"hunter.wolf": (trail: None)}))",
         "failed to parse visuals: 1:25: Unexpected field named `trail` in `PetVisuals`, expected "
         "one of "
         "`portrait`, `scale`, `shot`, `shot_release`, `volume`, `fly`, `bite`"},
        {R"((traps: {"hunter.tar_trap": ()}))",
         "failed to parse visuals: 1:30: Unexpected missing field named `model` in `TrapVisuals`"},
        {"(walk_pace: {\"m\": 1.0}",
         "failed to parse visuals: 1:23: Expected closing `)`, found end of text"},
    };
    for (const Case& c : cases) {
        // The text is printed with a mismatch, since the rows carry no names.
        EXPECT_EQ(error_of(c.text), c.error) << c.text;
    }
}

TEST(VisualsFile, AMisspeltFieldIsPlacedAtItsLineAndListsTheTwelveFields) {
    const std::string text =
        "// line 1\n"
        "Visuals(\n"
        "    classes: {},\n"
        "    dummy_portrait: None,\n"
        "    dampening_icon: None,\n"
        "    thrown_trap: None,\n"
        "    walk_pace: {},\n"
        "    callouts: {},\n"
        "    pets: {},\n"
        "    // the spells follow\n"
        "\n"
        "    spell: {},\n"
        ")\n";
    auto file = read_visuals_file(text);
    // The error may only be read once the result is known to hold one, so the test stops here
    // otherwise.
    ASSERT_FALSE(file);
    // Kind and subject are checked apart from the formatted message, so that code which branches
    // on them is covered as well.
    EXPECT_EQ(file.error().kind, ContentErrorKind::Parse);
    EXPECT_EQ(file.error().subject, "visuals");
    // The twelve names appear in a fixed order, not in the order of the text above, which puts
    // walk_pace before pets.
    EXPECT_EQ(fmt_content_error(file.error()),
              "failed to parse visuals: 12:5: Unexpected field named `spell` in `Visuals`, "
              "expected one of "
              "`classes`, `pets`, `spells`, `auras`, `talents`, `traps`, `areas`, "
              "`dummy_portrait`, `dampening_icon`, `thrown_trap`, `callouts`, `walk_pace`");
}

// A name repeated inside a map is accepted and the later entry wins, whereas a repeated field of a
// record is an error. Names sort by byte, so the capital Z (0x5a) comes before the small d (0x64).
TEST(VisualsFile, MapsHoldNamesInByteOrderAndKeepTheLaterEntry) {
    // The last member is a function because the maps hold different value types, so no single
    // pointer to member could reach them all.
    struct Case {
        std::string_view field;
        std::string_view earlier;
        std::string_view later;
        std::function<std::vector<std::string>(const VisualsFile&)> names;
    };
    // The two values of a row must differ, or keeping the wrong entry would go unnoticed. Several
    // pairs also set different fields, which tells replacing from merging.
    const Case cases[] = {
        {"classes", "(scale: 2.0)", "(scale: 0.5)",
         [](const VisualsFile& f) { return keys(f.classes); }},
        {"pets", "(fly: 2.0)", "(bite: true)", [](const VisualsFile& f) { return keys(f.pets); }},
        {"spells", "(nova: true)", "(cone: true)",
         [](const VisualsFile& f) { return keys(f.spells); }},
        {"auras", "(freeze: true)", R"((icon: Some("i")))",
         [](const VisualsFile& f) { return keys(f.auras); }},
        {"talents", R"("a.blp")", R"("b.blp")",
         [](const VisualsFile& f) { return keys(f.talents); }},
        {"traps", R"((model: "a"))", R"((model: "b"))",
         [](const VisualsFile& f) { return keys(f.traps); }},
        {"areas", "(scale: 2.0)", "(no_circle: true)",
         [](const VisualsFile& f) { return keys(f.areas); }},
        {"callouts", R"("a.blp")", R"("b.blp")",
         [](const VisualsFile& f) { return keys(f.callouts); }},
        {"walk_pace", "2.0", "0.5", [](const VisualsFile& f) { return keys(f.walk_pace); }},
    };
    // NOTE: "été" begins with a byte above 0x7f, which sorts last only when bytes compare
    // unsigned; "druid" sorts before "druid.wrath" as the shorter.
    const std::vector<std::string> in_byte_order = {"Zeta", "druid", "druid.wrath",
                                                    "warrior.charge", "été"};
    for (const Case& c : cases) {
        // The names are deliberately out of order, and warrior.charge comes first with the earlier
        // value and last with the later one. For walk_pace it is written as 2.0 and then 0.5, and
        // must end as 0.5. The comma after the last entry is allowed.
        const std::string text =
            "(" + std::string(c.field) + ": {\"warrior.charge\": " + std::string(c.earlier) +
            ", \"été\": " + std::string(c.earlier) + ", \"druid.wrath\": " + std::string(c.later) +
            ", \"Zeta\": " + std::string(c.earlier) + ", \"druid\": " + std::string(c.earlier) +
            ", \"warrior.charge\": " + std::string(c.later) + ",})";
        // This is the expected result written as a text of its own: each name once, already
        // sorted, with the later value for warrior.charge.
        const std::string once = "(" + std::string(c.field) +
                                 ": {\"Zeta\": " + std::string(c.earlier) +
                                 ", \"druid\": " + std::string(c.earlier) +
                                 ", \"druid.wrath\": " + std::string(c.later) +
                                 ", \"warrior.charge\": " + std::string(c.later) +
                                 ", \"été\": " + std::string(c.earlier) + "})";
        const VisualsFile file = read_ok(text);
        EXPECT_EQ(c.names(file), in_byte_order) << c.field;
        // Equality shows that the later entry replaces the earlier one completely. For pets, the
        // first entry sets fly to 2.0 and the second only bite, so a merge would leave a fly of
        // 2.0 that this side does not have.
        EXPECT_EQ(file, read_ok(once)) << c.field;
        // Without this, a reader that dropped the field altogether would make the comparison above
        // hold between two empty records.
        EXPECT_NE(file, VisualsFile{}) << c.field;
        EXPECT_EQ(read_ok("(" + std::string(c.field) + ": {})"), VisualsFile{}) << c.field;
    }
}

// An optional is normally written as Some or None, and the directive at the top of a text lifts
// that for the whole of it, for strings and nested records alike.
TEST(VisualsFile, TopLevelOptionalsNeedTheirSomeUnlessTheTextTurnsItOff) {
    EXPECT_EQ(read_ok(R"((dummy_portrait: None, dampening_icon: Some("")))").dampening_icon, "");
    EXPECT_FALSE(read_ok("(dummy_portrait: None)").dummy_portrait);
    // The values of a map are not optional, so they are written bare even without the directive.
    EXPECT_EQ(read_ok(R"((walk_pace: {"m.mdx": 9.0}))").walk_pace.at("m.mdx"), 9.0f);

    const VisualsFile bare = read_ok(
        "#![enable(implicit_some)]\n"
        R"((dummy_portrait: "face.dds", thrown_trap: (model: "shell.mdx"),
            spells: {"a.b": (spin: 0.45)}))");
    EXPECT_EQ(bare.dummy_portrait, "face.dds");
    // The test must stop here if the look is absent, because the next line reaches into it.
    ASSERT_TRUE(bare.thrown_trap);
    EXPECT_EQ(bare.thrown_trap->model, "shell.mdx");
    EXPECT_EQ(bare.spells.at("a.b").spin, 0.45f);
}

// Besides the order of names, single values are sampled from nearly every part of the record, so
// that a field read into the wrong place is noticed.
TEST(VisualsFile, ReadsAWholeTextInItsNameOrder) {
    const VisualsFile file = read_ok(content::testing::fixture_visuals_text());
    EXPECT_EQ(keys(file.callouts), (std::vector<std::string>{"assist", "attack", "controlled",
                                                             "danger", "out_of_mana"}));
    EXPECT_EQ(keys(file.classes),
              (std::vector<std::string>{"death_knight", "hunter", "rogue", "warrior"}));
    // First and last name are enough here, since the order itself is proven in full for the
    // shorter maps.
    EXPECT_EQ(keys(file.areas).front(), "death_knight.anti_magic_zone");
    EXPECT_EQ(keys(file.areas).back(), "warlock.demonic_gateway");
    EXPECT_EQ(keys(file.pets).front(), "death_knight.bloodworm");
    EXPECT_EQ(file.dummy_portrait,
              "war3.w3mod/replaceabletextures/commandbuttons/btnrockgolem.dds");
    EXPECT_EQ(file.thrown_trap, (GroundLook{"war3.w3mod/abilities/weapons/mortar/mortarmissile.mdx",
                                            1.0f, std::nullopt}));
    EXPECT_EQ(file.walk_pace.at("war3.w3mod/units/human/priest/priest.mdx"), 0.85f);
    EXPECT_EQ(file.talents.at("druid.restoration.omen_of_clarity"),
              "wow/interface/icons/spell_nature_crystalball.blp");
    EXPECT_EQ(file.pets.at("death_knight.bloodworm").scale, 0.7f);
    EXPECT_EQ(file.spells.at("paladin.divine_storm").spin, 0.45f);
    // The reference points into the record, which lives until the test ends, and the checked
    // access throws if the aura or its first lasting effect is missing.
    const Effect& cloud = file.auras.at("warlock.demon_armor").lasting.at(0);
    // A channel of 4.0 arrives as written; reading does not clamp colours to 1.
    EXPECT_EQ(cloud.tint, (Color{4.0f, 0.75f, 0.2f}));
    EXPECT_EQ(cloud.tow, 0.7f);

    // NOTE: both layouts of the writer read back to the same record.
    EXPECT_EQ(read_ok(ron::write_document(file)), file);
    EXPECT_EQ(read_ok(ron::write_document(file, ron::WriterOptions{.pretty = true})), file);
}

}  // namespace
}  // namespace vornhall::content::visuals
