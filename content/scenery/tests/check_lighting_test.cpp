/*
 * Holds the checks of sun, ambient light, fog and grade to their limits, and lighting_level to
 * figures worked out beforehand. The first two tests run tables in which each case changes a fresh
 * default and compares the resulting text, where "ok" means accepted. The third needs no error
 * texts, since lighting_level returns a plain number for a Lighting.
 */
#include "content/scenery/check_lighting.hpp"

#include <functional>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "content/scenery/tests/check_fixtures.hpp"
#include "content/tests/support/float_limits.hpp"

namespace vornhall::content::scenery {
namespace {

using testing::outcome;

using content::testing::inf;
using content::testing::nan;

// The round bracket in "(0, 90]" is meant literally: a sun at elevation 0 is refused and one at 90
// is accepted.
constexpr std::string_view sun_error =
    "invalid scenery sun: a color in 0..1, positive illuminance, and an elevation in (0, 90]";
constexpr std::string_view ambient_error =
    "invalid scenery ambient light: a color in 0..1 and a non-negative brightness";
constexpr std::string_view fog_error =
    "invalid scenery fog: a color in 0..1 and a positive visibility";

TEST(SceneryLightingCheck, SunAmbientAndFogBounds) {
    struct Case {
        std::string name;
        std::function<void(Lighting&)> change;
        std::string_view expected;
    };
    // A brightness of -0.0 compares equal to 0 and so counts as non-negative. A check that looked
    // at the sign bit instead would fail that case.
    const Case cases[] = {
        {"default", [](Lighting&) {}, "ok"},
        {"sun overhead", [](Lighting& l) { l.sun.elevation_degrees = 90.0f; }, "ok"},
        {"sun on the horizon", [](Lighting& l) { l.sun.elevation_degrees = 0.0f; }, sun_error},
        {"sun past overhead", [](Lighting& l) { l.sun.elevation_degrees = 90.5f; }, sun_error},
        // The needs text names only colour, illuminance and elevation, yet the azimuth fails.
        {"infinite azimuth", [](Lighting& l) { l.sun.azimuth_degrees = inf; }, sun_error},
        {"NaN sun channel", [](Lighting& l) { l.sun.color.g = nan; }, sun_error},
        {"no illuminance", [](Lighting& l) { l.sun.illuminance = 0.0f; }, sun_error},
        {"dark ambient", [](Lighting& l) { l.ambient.brightness = 0.0f; }, "ok"},
        {"negative zero ambient", [](Lighting& l) { l.ambient.brightness = -0.0f; }, "ok"},
        {"negative ambient", [](Lighting& l) { l.ambient.brightness = -1.0f; }, ambient_error},
        {"ambient channel past 1", [](Lighting& l) { l.ambient.color.b = 1.01f; }, ambient_error},
        {"clear fog",
         [](Lighting& l) {
             l.fog = Fog{{0.8f, 0.8f, 0.9f}, 800.0f};
         },
         "ok"},
        {"fog without visibility",
         [](Lighting& l) {
             l.fog = Fog{{0.8f, 0.8f, 0.9f}, 0.0f};
         },
         fog_error},
        {"NaN fog channel",
         [](Lighting& l) {
             l.fog = Fog{{nan, 0.8f, 0.9f}, 100.0f};
         },
         fog_error},
        // Of two failures the sun's, checked first, is reported.
        {"sun and fog both wrong",
         [](Lighting& l) {
             // The fog on the next line is invalid as well, so a check that began with the fog
             // would return the other sentence.
             l.sun.elevation_degrees = 0.0f;
             l.fog = Fog{{0.8f, 0.8f, 0.9f}, 0.0f};
         },
         sun_error},
    };
    for (const Case& c : cases) {
        Lighting lighting = default_lighting;
        c.change(lighting);
        auto checked = check_lighting(lighting);
        EXPECT_EQ(outcome(checked), c.expected) << c.name;
        // An accepted Lighting must come back equal to the one handed in, so the check may not
        // clamp or tidy values. NaN never equals itself, but the NaN cases are refused and do not
        // get here.
        if (checked) {
            EXPECT_EQ(*checked, lighting) << c.name;
        }
    }
}

TEST(SceneryLightingCheck, GradeBoundsAreInclusive) {
    constexpr std::string_view grade_error =
        "invalid scenery grade: exposure in -4..4, temperature and tint in -1..1, saturation, "
        "contrast and highlights in 0..3, shadows in -0.5..0.5";
    struct Case {
        // A pointer to member lets one table cover fields that differ only in name and limits.
        float Grade::*field;
        float value;
        std::string_view expected;
    };
    // Values on a limit pass and values just past it fail. NaN is false in every ordered
    // comparison, so a test that merely asks whether a value is below the minimum or above the
    // maximum would let it through.
    const Case cases[] = {
        {&Grade::exposure, 4.0f, "ok"},
        {&Grade::exposure, -4.0f, "ok"},
        {&Grade::exposure, 4.01f, grade_error},
        {&Grade::temperature, 1.0f, "ok"},
        {&Grade::temperature, -1.1f, grade_error},
        {&Grade::tint, -1.0f, "ok"},
        {&Grade::tint, nan, grade_error},
        {&Grade::saturation, 3.0f, "ok"},
        {&Grade::saturation, -0.1f, grade_error},
        {&Grade::contrast, 0.0f, "ok"},
        {&Grade::contrast, 3.5f, grade_error},
        {&Grade::shadows, -0.5f, "ok"},
        {&Grade::shadows, 0.51f, grade_error},
        {&Grade::highlights, 3.0f, "ok"},
        {&Grade::highlights, inf, grade_error},
    };
    for (const Case& c : cases) {
        // The other fields keep their defaults, which the last line of this test shows to be
        // valid, so a refusal comes from the one field set here.
        Grade grade;
        grade.*c.field = c.value;
        EXPECT_EQ(outcome(check_grade(grade)), c.expected) << c.value;
    }
    EXPECT_EQ(outcome(check_grade(Grade{})), "ok");
}

TEST(SceneryLightingCheck, LightingLevelDecodesTheBrightestChannels) {
    // Pins the level of the default lighting, so changing its sun or ambient light shows up here.
    EXPECT_NEAR(lighting_level(default_lighting), 3464.79f, 0.01f);

    Lighting evening = default_lighting;
    evening.sun = Sun{{1.0f, 0.84f, 0.62f}, 6000.0f, 340.0f, 36.0f};
    evening.ambient = Ambient{{0.62f, 0.70f, 0.86f}, 1100.0f};
    // The sun gives 6000 / pi = 1909.86, as its brightest channel is 1.0. The ambient light's
    // brightest channel, 0.86, decodes to about 0.7106 and gives 1100 * 0.7106 = 781.62. Together
    // they make 2691.48, and the sun's elevation of 36 degrees does not enter into it.
    EXPECT_NEAR(lighting_level(evening), 2691.48f, 0.01f);

    // Grey 0.5 decodes to 0.21404; a black ambient light adds nothing; fog plays no part.
    Lighting grey = default_lighting;
    grey.sun = Sun{{0.5f, 0.5f, 0.5f}, 1000.0f, 0.0f, 45.0f};
    grey.ambient = Ambient{{0.0f, 0.0f, 0.0f}, 0.0f};
    grey.fog = Fog{{1.0f, 1.0f, 1.0f}, 10.0f};
    // 1000 * 0.21404 / pi = 68.13, with no factor for the elevation of 45 degrees.
    EXPECT_NEAR(lighting_level(grey), 68.13f, 0.01f);
}

}  // namespace
}  // namespace vornhall::content::scenery
