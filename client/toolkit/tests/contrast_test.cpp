// Contrast of a text against its ground: the ratio's ends and symmetry, and darkening a ground
// just enough for a light text, leaving grounds that already pass or are darker than the text.

#include <gtest/gtest.h>

#include "client/toolkit/contrast.hpp"

namespace vornhall::toolkit {
namespace {

TEST(Contrast, RatioRunsFromOneToTwentyOneEitherWayRound) {
    EXPECT_NEAR(contrast_ratio(ui::white, ui::black), 21.0f, 1e-3f);
    EXPECT_NEAR(contrast_ratio(ui::black, ui::white), 21.0f, 1e-3f);
    EXPECT_NEAR(contrast_ratio(ui::srgba(0.3f, 0.5f, 0.7f), ui::srgba(0.3f, 0.5f, 0.7f)), 1.0f,
                1e-6f);
    // NOTE: green weighs most: pure green is far lighter than pure blue.
    EXPECT_GT(relative_luminance(ui::srgba(0.0f, 1.0f, 0.0f)),
              5.0f * relative_luminance(ui::srgba(0.0f, 0.0f, 1.0f)));
}

TEST(Contrast, DarkensALightGroundUntilTheTextReachesTheRatio) {
    struct Case {
        const char* what;
        ui::Color ground;
        ui::Color text;
        float ratio;
        bool changes;
    };
    const Case cases[] = {
        {"white on near white", ui::srgba(0.95f, 0.95f, 0.95f), ui::white, 4.5f, true},
        {"white on yellow", ui::srgba(1.0f, 0.96f, 0.41f), ui::white, 4.5f, true},
        {"gold on tan", ui::srgba(0.62f, 0.5f, 0.3f), ui::srgba(1.0f, 0.82f, 0.0f), 4.5f, true},
        {"white on dark red already passes", ui::srgba(0.5f, 0.05f, 0.05f), ui::white, 4.5f,
         false},
        {"a text darker than its ground is not darkened under", ui::white, ui::black, 4.5f,
         false},
    };
    for (const Case& c : cases) {
        const ui::Color got = darkened_under(c.ground, c.text, c.ratio);
        if (!c.changes) {
            EXPECT_EQ(got, c.ground) << c.what;
            continue;
        }
        EXPECT_NEAR(contrast_ratio(got, c.text), c.ratio, 0.02f) << c.what;
        // The hue is kept: each linear channel shrinks by the same factor.
        const glm::vec4 before = ui::to_linear(c.ground);
        const glm::vec4 after = ui::to_linear(got);
        const float factor = after.r / before.r;
        EXPECT_NEAR(after.g, before.g * factor, 1e-4f) << c.what;
        EXPECT_NEAR(after.b, before.b * factor, 1e-4f) << c.what;
    }
    const ui::Color translucent = darkened_under(ui::srgba(1.0f, 1.0f, 1.0f, 0.4f),
                                                 ui::srgba(1.0f, 1.0f, 1.0f, 1.0f), 3.0f);
    EXPECT_EQ(translucent.a, 0.4f) << "alpha is kept";
    EXPECT_EQ(darkened_under(ui::white, ui::white, 30.0f), ui::white)
        << "a text no lighter than the ground is left alone";
    EXPECT_EQ(darkened_under(ui::srgba(0.9f, 0.9f, 0.9f), ui::srgba(0.95f, 0.95f, 0.95f), 30.0f),
              ui::black)
        << "a ratio past reach gives black";
}

}  // namespace
}  // namespace vornhall::toolkit
