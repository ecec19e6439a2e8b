/*
 * Reads trap looks, area looks and domes from RON text and compares them with hand-built values or
 * exact error texts. Texts that must parse go through read_ok, and malformed ones through
 * expect_errors with the record type as its argument. One test covers defaults, one full records
 * with and without their names, and one the messages. Reading settles only the form of the text,
 * so out-of-range numbers are expected to come through unchanged.
 */
#include "content/visuals/ground_visuals.hpp"

#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "content/visuals/tests/reading_support.hpp"

namespace vornhall::content::visuals {
namespace {

using testing::ErrorCase;
using testing::expect_errors;
using testing::read_ok;

// A trap must name its model and a dome its colour, while an area can leave out everything.
TEST(GroundVisuals, LeftOutFieldsTakeTheirDefaults) {
    // The empty braces at the end are the list of sprung effects, which is empty and not absent
    // when left out.
    EXPECT_EQ(read_ok<TrapVisuals>(R"((model: "mine.mdx"))"),
              (TrapVisuals{"mine.mdx", 1.0f, std::nullopt, {}}));

    // An area from empty parentheses has neither model nor decal, and its circle is kept because
    // no_circle is false. Opacity, scale and birth speed are all 1, so the look stays neutral
    // until a field changes it.
    const AreaVisuals area = read_ok<AreaVisuals>("()");
    EXPECT_EQ(area, (AreaVisuals{std::nullopt, std::nullopt, 1.0f, 1.0f, std::nullopt, 1.0f,
                                 std::nullopt, false, std::nullopt, std::nullopt}));

    // Opacity and size both fall back to 1, and no texture is set.
    EXPECT_EQ(read_ok<Dome>("(color: (0.65, 0.35, 1.0))"),
              (Dome{Color{0.65f, 0.35f, 1.0f}, 1.0f, 1.0f, std::nullopt}));
}

// The record name is optional at the top and inside Some(...), so both spellings must give the
// same kind of value.
TEST(GroundVisuals, ReadsEveryFieldWithOrWithoutTheRecordNames) {
    const TrapVisuals freezing = read_ok<TrapVisuals>(R"(TrapVisuals(
        model: "war3.w3mod/abilities/spells/undead/undeadmine/undeadminecircle.mdx", scale: 1.1,
        tint: Some((0.6, 0.8, 1.0)),
        sprung: [(model: "war3.w3mod/doodads/cinematic/frosttrapup/frosttrapup.mdx", scale: 0.5)]))");
    // The comparison is exact: the text 1.1 has to become the very float that the literal 1.1f
    // stands for.
    EXPECT_EQ(freezing.scale, 1.1f);
    // The list must hold its one effect before the next line indexes it.
    ASSERT_EQ(freezing.sprung.size(), 1u);
    EXPECT_EQ(freezing.sprung[0].scale, 0.5f);

    const AreaVisuals zone = read_ok<AreaVisuals>(R"(AreaVisuals(no_circle: true,
        dome: Some(Dome(color: (0.65, 0.35, 1.0), opacity: 0.35, size: 0.7,
                        texture: Some("war3.w3mod/textures/energy1.dds")))))");
    EXPECT_TRUE(zone.no_circle);
    // The dome is optional, and comparing it with a plain Dome fails when it is empty, so no
    // separate check for its presence is needed.
    EXPECT_EQ(zone.dome,
              (Dome{Color{0.65f, 0.35f, 1.0f}, 0.35f, 0.7f, "war3.w3mod/textures/energy1.dds"}));
    // Giving a dome must not fill in the other optional parts of the area.
    EXPECT_FALSE(zone.model || zone.decal);

    // This text has no record name and leaves out only no_circle and dome, which the comparison
    // expects as false and empty.
    const AreaVisuals gateway = read_ok<AreaVisuals>(R"((
        model: Some("war3.w3mod/doodads/cinematic/shimmeringportal/shimmeringportal.mdx"),
        decal: Some("war3.w3mod/textures/aurarune7green.dds"), opacity: 0.4, scale: 0.4,
        tint: Some((1.6, 0.35, 2.4)), birth_speed: 3.0, near_tint: Some((0.45, 3.0, 0.6)),
        light: Some((0.7, 0.35, 1.0))))");
    EXPECT_EQ(gateway,
              (AreaVisuals{"war3.w3mod/doodads/cinematic/shimmeringportal/shimmeringportal.mdx",
                           "war3.w3mod/textures/aurarune7green.dds", 0.4f, 0.4f,
                           Color{1.6f, 0.35f, 2.4f}, 3.0f, Color{0.45f, 3.0f, 0.6f}, false,
                           Color{0.7f, 0.35f, 1.0f}, std::nullopt}));
    // The round trip through the writer has to keep both the given fields and the two left at
    // their defaults.
    EXPECT_EQ(read_ok<AreaVisuals>(ron::write_document(gateway)), gateway);

    // NOTE: bounds are the checks' concern.
    const AreaVisuals odd = read_ok<AreaVisuals>(R"((scale: -1.0, opacity: 2.0, decal: Some("")))");
    EXPECT_EQ(odd.scale, -1.0f);
    EXPECT_EQ(odd.opacity, 2.0f);
    // An empty string inside Some is still a value. The comparison would fail for a missing decal,
    // so the two stay distinct for whatever tests the look later.
    EXPECT_EQ(odd.decal, "");
}

// Traps and areas have overlapping fields but separate records, so each must refuse the other's
// name and the fields only the other has: dome on a trap, sprung on an area.
TEST(GroundVisuals, RefusesMalformedTrapsAreasAndDomes) {
    // Even a single sprung effect has to stand in brackets, so the last case fails at column 22,
    // where a parenthesis comes instead of the opening bracket.
    const ErrorCase traps[] = {
        {"(scale: 1.2)", "1:12: Unexpected missing field named `model` in `TrapVisuals`"},
        {R"((model: "m", dome: None))",
         "1:14: Unexpected field named `dome` in `TrapVisuals`, expected one of `model`, `scale`, "
         "`tint`, "
         "`sprung`"},
        {R"(AreaVisuals(model: "m"))",
         "1:1: Expected struct `TrapVisuals` but found `AreaVisuals`"},
        {R"((model: "m", scale: 1.0, scale: 2.0))",
         "1:26: Unexpected duplicate field named `scale` in `TrapVisuals`"},
        {R"((model: "m", tint: (1, 1, 1)))", "1:20: Expected option, found `(`"},
        {R"((model: "m", sprung: (model: "n")))", "1:22: Expected opening `[`, found `(`"},
    };
    expect_errors<TrapVisuals>(traps);

    // Errors inside a nested record name that record and not the area: a dome without colour is
    // reported as a missing field in Dome, at the dome's closing parenthesis (column 26). A fourth
    // colour channel fails at the surplus number itself (column 28). A flag takes only true or
    // false, so 0 is refused.
    const ErrorCase areas[] = {
        {"(sprung: [])",
         "1:2: Unexpected field named `sprung` in `AreaVisuals`, expected one of `model`, `decal`, "
         "`opacity`, `scale`, `tint`, `birth_speed`, `near_tint`, `no_circle`, `light`, `dome`"},
        {R"(TrapVisuals(model: "m"))",
         "1:1: Expected struct `AreaVisuals` but found `TrapVisuals`"},
        {"(light: Some((1, 1)))", "1:14: invalid length 2, expected an array of length 3"},
        {"(near_tint: Some((1, 1, 1, 1)))", "1:28: Expected closing `)`, found `1`"},
        {"(dome: Some((opacity: 0.5)))", "1:26: Unexpected missing field named `color` in `Dome`"},
        {"(dome: Some(Orbit(color: (1, 1, 1))))", "1:13: Expected struct `Dome` but found `Orbit`"},
        {"(dome: Some((color: (1, 1, 1), model: None)))",
         "1:32: Unexpected field named `model` in `Dome`, expected one of `color`, `opacity`, "
         "`size`, "
         "`texture`"},
        {"(no_circle: 0)", "1:13: expected `true` or `false`, found `0`"},
    };
    expect_errors<AreaVisuals>(areas);
}

}  // namespace
}  // namespace vornhall::content::visuals
