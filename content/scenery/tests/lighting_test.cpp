/*
 * Checks the defaults and the refusals for sun, ambient light, fog and point lights. Some texts
 * are read alone with `read_text`; others are a body of fields that `scenery_with` places in a
 * complete scenery for `parse_scenery`, which also covers a lighting block that is absent or given
 * twice. Sun and ambient light fall back to fixed values field by field, whereas fog and flame are
 * optional and stay empty when left out.
 */
#include "content/scenery/lighting.hpp"

#include <string>

#include <gtest/gtest.h>

#include "content/scenery/tests/read_support.hpp"

namespace vornhall::content::scenery {
namespace {

using testing::read_text;
using testing::scenery_error;
using testing::scenery_with;

TEST(SceneryLighting, EveryFormOfNothingIsTheDefaultLighting) {
    // The numbers are spelled out, in the order colour, illuminance, azimuth, elevation for the
    // sun, so that changing a default has to be done knowingly here too.
    const Lighting white{Sun{{1.0f, 1.0f, 1.0f}, 9000.0f, 304.0f, 54.0f},
                         Ambient{{1.0f, 1.0f, 1.0f}, 600.0f}, std::nullopt};
    EXPECT_EQ(default_lighting, white);
    // The bodies run from no lighting field at all to one with the sun and ambient defaults
    // written out, and they must be indistinguishable once parsed.
    for (const char* body : {
             "",
             "lighting: ()",
             "lighting: Lighting()",
             "lighting: (sun: (), ambient: ())",
             "lighting: (sun: Sun(), ambient: Ambient(), fog: None)",
             "lighting: (sun: (color: (1, 1, 1), illuminance: 9000, azimuth_degrees: 304, "
             "elevation_degrees: 54), ambient: (color: (1, 1, 1), brightness: 600))",
         }) {
        auto scenery = parse_scenery(scenery_with(body));
        // The text is parsed a second time to get its error, but the streamed part is evaluated
        // only when the assertion fails.
        ASSERT_TRUE(scenery) << body << ": " << scenery_error(scenery_with(body));
        EXPECT_EQ(scenery->lighting, white) << body;
    }
}

TEST(SceneryLighting, EachFieldDefaultsOnItsOwn) {
    auto dim = read_text<Lighting>("(sun: (illuminance: 4000.0))");
    ASSERT_TRUE(dim) << dim.error().message;
    // Giving the illuminance alone replaces 9000 with 4000 and leaves the white colour, azimuth
    // 304 and elevation 54 as they were. A partly written sun does not lose its other defaults.
    EXPECT_EQ(dim->sun, (Sun{{1.0f, 1.0f, 1.0f}, 4000.0f, 304.0f, 54.0f}));
    EXPECT_EQ(dim->ambient, default_lighting.ambient);
    EXPECT_FALSE(dim->fog);

    // Fields in any order; an elevation over 90 is the checks' to refuse.
    auto afternoon = read_text<Lighting>(
        R"(Lighting(fog: Some(Fog(visibility: 800, color: (0.8, 0.84, 0.9))),
                    ambient: (brightness: 1100, color: (0.62, 0.7, 0.86)),
                    sun: (elevation_degrees: 120, azimuth_degrees: 340, color: (1, 0.84, 0.62))))");
    ASSERT_TRUE(afternoon) << afternoon.error().message;
    // The illuminance is the field left out this time and returns to 9000. The elevation of 120
    // arrives unchanged, since reading neither clamps nor rejects it.
    EXPECT_EQ(afternoon->sun, (Sun{{1.0f, 0.84f, 0.62f}, 9000.0f, 340.0f, 120.0f}));
    EXPECT_EQ(afternoon->ambient, (Ambient{{0.62f, 0.7f, 0.86f}, 1100.0f}));
    EXPECT_EQ(afternoon->fog, (Fog{{0.8f, 0.84f, 0.9f}, 800.0f}));
}

TEST(SceneryLighting, PointLightsTakeTheirDefaults) {
    auto light = read_text<Light>("Light(color: (1, 0.7, 0.4), intensity: 60000)");
    ASSERT_TRUE(light) << light.error().message;
    // Colour and intensity are given; range 8, height 1 and no flame are filled in.
    EXPECT_EQ(*light, (Light{{1.0f, 0.7f, 0.4f}, 60000.0f, 8.0f, 1.0f, std::nullopt}));

    auto none = read_text<Light>("(color: (1, 1, 1), intensity: 1, flame: None)");
    ASSERT_TRUE(none) << none.error().message;
    EXPECT_FALSE(none->flame);
    auto flame = read_text<Light>(
        "(flame: Some(1.5), intensity: 1, color: (1, 1, 1), range: 12, height: 2)");
    ASSERT_TRUE(flame) << flame.error().message;
    // The fields are written in a different order from the struct, and distinct values for range
    // (12) and height (2) would reveal a mix-up of the two.
    EXPECT_EQ(*flame, (Light{{1.0f, 1.0f, 1.0f}, 1.0f, 12.0f, 2.0f, 1.5f}));
}

TEST(SceneryLighting, RefusesMalformedLighting) {
    struct Case {
        const char* body;
        const char* error;
    };
    // The message names the innermost struct at fault, such as `Fog` or `Sun`, even though the
    // whole scenery is parsed. `lighting` itself is a plain struct with defaults, so `Some(())` is
    // taken for a wrong struct name, while `fog` and `flame` are options and insist on `Some`.
    const Case cases[] = {
        {"lighting: (fog: Some((color: (0, 0, 0))))",
         "Unexpected missing field named `visibility` in `Fog`"},
        {"lighting: (fog: Some((visibility: 100)))",
         "Unexpected missing field named `color` in `Fog`"},
        {"lighting: (fog: (color: (0, 0, 0), visibility: 100))", "Expected option, found `(`"},
        {"lighting: (sun: (), sun: ())", "Unexpected duplicate field named `sun` in `Lighting`"},
        {"lighting: (sun: (color: (1, 1, 1), color: (1, 1, 1)))",
         "Unexpected duplicate field named `color` in `Sun`"},
        {"lighting: (sun: Ambient())", "Expected struct `Sun` but found `Ambient`"},
        {"lighting: Some(())", "Expected struct `Lighting` but found `Some`"},
        {"lighting: (ambient: (brightness: \"bright\"))", "expected a number, found a string"},
        {"lighting: (), lighting: ()", "Unexpected duplicate field named `lighting` in `Scenery`"},
        {"props: [(model: \"m\", position: (0, 0), light: Some((color: (1, 1, 1))))]",
         "Unexpected missing field named `intensity` in `Light`"},
        {"props: [(model: \"m\", position: (0, 0), light: Some((color: (1, 1, 1), intensity: 1, "
         "flame: 1.5)))]",
         "Expected option, found `1.5`"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(scenery_error(scenery_with(c.body)), c.error) << c.body;
    }
    // A bare fog or flame reads only where the text switches on implicit options.
    auto bare = parse_scenery("#![enable(implicit_some)]\n" +
                              scenery_with("lighting: (fog: (color: (0, 0, 0), visibility: 100))"));
    // The attribute has to come before the scenery text, which is why it is put in front of the
    // finished string and not into the body.
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->lighting.fog, (Fog{{0.0f, 0.0f, 0.0f}, 100.0f}));
}

}  // namespace
}  // namespace vornhall::content::scenery
