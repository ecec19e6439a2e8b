/*
 * Single class and pet records are read from text and compared as whole values, or refused with
 * the exact position and message. The tests cover three things for both types: what a missing
 * field becomes, that written values arrive unchanged, and how malformed text is reported. Reading
 * looks at one field at a time, so values that make no sense together, or are out of range, still
 * read here. Writing a record and reading it back must give an equal one.
 */
#include "content/visuals/unit_visuals.hpp"

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "content/visuals/tests/reading_support.hpp"

namespace vornhall::content::visuals {
namespace {

using testing::ErrorCase;
using testing::expect_errors;
using testing::read_ok;

// Every field of both records may be left out, and the struct's name in front of the parentheses
// is optional. A trail is stricter: its colour must be given, and only the weapon list falls back
// to empty.
TEST(ClassVisuals, LeftOutFieldsTakeTheirDefaults) {
    const ClassVisuals empty = read_ok<ClassVisuals>("()");
    // Comparing the whole value means that a change to any one default fails here. Scale starts at
    // 1 and the release at 0.
    EXPECT_EQ(empty,
              (ClassVisuals{std::nullopt, std::nullopt, 1.0f, std::nullopt, 0.0f, std::nullopt}));
    EXPECT_EQ(read_ok<ClassVisuals>("ClassVisuals()"), empty);

    const WeaponTrail colour_only = read_ok<WeaponTrail>("(color: (1.0, 0.85, 0.45))");
    EXPECT_EQ(colour_only, (WeaponTrail{Color{1.0f, 0.85f, 0.45f}, {}}));
    // Fields may come in any order, and an explicitly empty list equals one left out.
    EXPECT_EQ(read_ok<WeaponTrail>("WeaponTrail(weapons: [], color: (1.0, 0.85, 0.45))"),
              colour_only);
}

TEST(ClassVisuals, ReadsShotsAndTrailsAsWritten) {
    const ClassVisuals hunter = read_ok<ClassVisuals>(R"((
        portrait: Some("war3.w3mod/replaceabletextures/commandbuttons/btnsylvanuswindrunner.dds"),
        icon: Some("wow/interface/icons/classicon_hunter.blp"),
        scale: 1.0,
        shot: Some((model: "war3.w3mod/abilities/weapons/rangermissile/rangermissile.mdx")),
        shot_release: 0.73))");
    // A fatal assertion is needed because the next lines look inside the optional, which must not
    // be done when it is empty.
    ASSERT_TRUE(hunter.shot);
    EXPECT_EQ(hunter.shot->model, "war3.w3mod/abilities/weapons/rangermissile/rangermissile.mdx");
    // The text gives only a model, so 1.2 is the height a shot gets by default.
    EXPECT_EQ(hunter.shot->height, 1.2f);
    EXPECT_EQ(hunter.shot_release, 0.73f);
    EXPECT_FALSE(hunter.trail);

    const ClassVisuals rogue = read_ok<ClassVisuals>(
        R"((scale: 0.85, trail: Some((color: (0.8, 0.85, 0.95),
                                       weapons: ["blade_base", "stand_blade_L"]))))");
    ASSERT_TRUE(rogue.trail);
    // The weapon names keep their written order and their upper-case letters.
    EXPECT_EQ(rogue.trail->weapons, (std::vector<std::string>{"blade_base", "stand_blade_L"}));

    // NOTE: the reader relates no field to another; resolution refuses these.
    const ClassVisuals both = read_ok<ClassVisuals>(
        R"((shot: Some((model: "m")), trail: Some((color: (1, 1, 1))), scale: -2))");
    // Whole numbers such as 1 and -2 are accepted where floats are stored, and the negative scale
    // is kept as it is.
    EXPECT_TRUE(both.shot && both.trail);
    // A release without a shot also reads.
    EXPECT_EQ(read_ok<ClassVisuals>("(shot_release: 0.5)").shot_release, 0.5f);
    EXPECT_EQ(read_ok<ClassVisuals>(ron::write_document(rogue)), rogue);
}

// Each message starts with line and column, both counted from 1. A tuple that is too short is
// reported at its opening parenthesis, column 22 for (1, 1), but one that is too long at the first
// surplus element, column 32 for (1, 1, 1, 1). A missing field is reported where its record
// closes, which is column 15 for the empty trail. In the repeated scale it is the second name, at
// column 14, that is at fault.
TEST(ClassVisuals, RefusesMalformedLooks) {
    const ErrorCase cases[] = {
        {"PetVisuals()", "1:1: Expected struct `ClassVisuals` but found `PetVisuals`"},
        {"(scale: 1.0, scale: 1.0)",
         "1:14: Unexpected duplicate field named `scale` in `ClassVisuals`"},
        {"(scael: 1.0)",
         "1:2: Unexpected field named `scael` in `ClassVisuals`, expected one of `portrait`, "
         "`icon`, "
         "`scale`, `shot`, `shot_release`, `trail`"},
        {"(trail: Some(()))", "1:15: Unexpected missing field named `color` in `WeaponTrail`"},
        {"(trail: Some((color: (1, 1))))", "1:22: invalid length 2, expected an array of length 3"},
        {"(trail: Some((color: (1, 1, 1, 1))))", "1:32: Expected closing `)`, found `1`"},
        {"(trail: Some((color: [1, 1, 1])))", "1:22: Expected opening `(`, found `[`"},
        {"(trail: Some((color: (1, 1, 1), width: 2)))",
         "1:33: Unexpected field named `width` in `WeaponTrail`, expected `color` or `weapons`"},
        {R"((trail: Some((color: (1, 1, 1), weapons: "blade"))))",
         "1:42: Expected opening `[`, found a string"},
        {"(trail: (color: (1, 1, 1)))", "1:9: Expected option, found `(`"},
        {R"((portrait: "p.dds"))", "1:12: Expected option, found a string"},
    };
    expect_errors<ClassVisuals>(cases);
}

TEST(PetVisuals, LeftOutFieldsTakeTheirDefaults) {
    const PetVisuals empty = read_ok<PetVisuals>("()");
    // Scale and volume start at 1, while release and fly start at 0, so neutral values differ from
    // field to field.
    EXPECT_EQ(empty, (PetVisuals{std::nullopt, 1.0f, std::nullopt, 0.0f, 1.0f, 0.0f, false}));
    EXPECT_EQ(read_ok<PetVisuals>("PetVisuals()"), empty);
}

TEST(PetVisuals, ReadsEveryFieldAndKeepsValuesThatResolutionRefuses) {
    const PetVisuals gargoyle = read_ok<PetVisuals>(R"((
        portrait: Some("war3.w3mod/replaceabletextures/commandbuttons/btngargoyle.dds"),
        fly: 3.5,
        shot: Some((model: "war3.w3mod/abilities/weapons/gargoylemissile/gargoylemissile.mdx")),
        shot_release: 0.63))");
    EXPECT_EQ(gargoyle.fly, 3.5f);
    ASSERT_TRUE(gargoyle.shot);
    EXPECT_EQ(gargoyle.shot_release, 0.63f);

    const PetVisuals totem = read_ok<PetVisuals>(R"((
        shot: Some((model: "war3.w3mod/abilities/weapons/serpentwardmissile/serpentwardmissile.mdx",
                    height: 1.0)),
        shot_release: 0.3, volume: 0.5))");
    // The written height replaces the default of 1.2 that a shot without one gets.
    EXPECT_EQ(totem.shot->height, 1.0f);
    EXPECT_EQ(totem.volume, 0.5f);

    const PetVisuals odd = read_ok<PetVisuals>(
        "(volume: 0.0, fly: 25.0, scale: -1.0, shot_release: -0.0, bite: true)");
    // Each number here is unusual on purpose, and none is clamped or replaced by a default: the
    // volume stays 0 and the scale stays -1.
    EXPECT_EQ(odd, (PetVisuals{std::nullopt, -1.0f, std::nullopt, -0.0f, 0.0f, 25.0f, true}));
    // The comparison above cannot tell -0.0 from 0.0, since they are equal as floats, so the sign
    // has to be tested by itself.
    EXPECT_TRUE(std::signbit(odd.shot_release));
    EXPECT_EQ(read_ok<PetVisuals>(ron::write_document(gargoyle)), gargoyle);
}

// A pet has no trail, so a field that is valid for a class is unknown here, and the message lists
// the pet's own fields. A flag takes only the words true and false, not 1. An optional field needs
// its Some written out, even around a whole record.
TEST(PetVisuals, RefusesMalformedLooks) {
    const ErrorCase cases[] = {
        {"ClassVisuals()", "1:1: Expected struct `PetVisuals` but found `ClassVisuals`"},
        {"(trail: None)",
         "1:2: Unexpected field named `trail` in `PetVisuals`, expected one of `portrait`, "
         "`scale`, "
         "`shot`, `shot_release`, `volume`, `fly`, `bite`"},
        {"(bite: 1)", "1:8: expected `true` or `false`, found `1`"},
        {R"((portrait: "p.dds"))", "1:12: Expected option, found a string"},
        {R"((shot: (model: "m")))", "1:8: Expected option, found `(`"},
        {"(fly: 1.0, fly: 2.0)", "1:12: Unexpected duplicate field named `fly` in `PetVisuals`"},
    };
    expect_errors<PetVisuals>(cases);
}

}  // namespace
}  // namespace vornhall::content::visuals
