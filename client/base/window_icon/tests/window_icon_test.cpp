/*
 * Checks the icon from its size arithmetic through the drawn pixels to the image the window system
 * ends up with. The first two tests call the functions directly, the third opens a real window and
 * needs a display, and the last feeds the plugin a message by hand.
 */
#include "client/base/window_icon/window_icon.hpp"

#include <string>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"
#include "engine/app/time.hpp"
#include "engine/input/input_plugin.hpp"
#include "engine/platform/window_plugin.hpp"
#include "engine/tests/support/display.hpp"

#include "client/tests/support/x_window.hpp"

namespace vornhall::base {
namespace {

TEST(WindowIcon, SizesFollowTheScaleFactor) {
    struct Case {
        double scale;
        IconSizes sizes;
    };
    // The 1.1 row rounds both ways: 17.6 goes up to 18 and 35.2 down to 35. The last row covers
    // the bounds: nothing below 0, and the largest 32-bit value instead of an overflow.
    const Case cases[] = {
        {1.0, {16, 32}}, {1.25, {20, 40}}, {1.5, {24, 48}},
        {2.0, {32, 64}}, {1.75, {28, 56}}, {1.1, {18, 35}},
        {0.0, {0, 0}},   {-1.0, {0, 0}},   {1e12, {4294967295u, 4294967295u}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(icon_sizes(c.scale), c.sizes) << c.scale;
    }
    // Halves round away from zero: 16 × 1.03125 = 16.5 and 32 × 1.015625 = 32.5.
    EXPECT_EQ(icon_sizes(1.03125).small, 17u);
    EXPECT_EQ(icon_sizes(1.015625).big, 33u);
}

// The corner check is tightest at 16 pixels: the corner pixel's innermost sample lies 0.2055 from
// the rounding's centre, just beyond the radius of 0.2, so its alpha is exactly 0.
TEST(WindowIcon, DrawsTheEmblemAtEverySizeOfTheSet) {
    for (std::uint32_t size : icon_set_sizes) {
        std::expected<platform::RgbaPixels, std::string> icon = load_window_icon(size);
        ASSERT_TRUE(icon.has_value()) << size;
        EXPECT_EQ(icon->width, static_cast<int>(size));
        EXPECT_EQ(icon->height, static_cast<int>(size));
        ASSERT_EQ(icon->rgba.size(), std::size_t(size) * size * 4);
        // Transparent corners, an opaque middle.
        EXPECT_EQ(icon->rgba[3], 0) << size;
        // Byte offset of the centre pixel, four bytes each: for size 16 it is (8 × 16 + 8) × 4 =
        // 544, with alpha at 547.
        const std::size_t middle = (std::size_t(size / 2) * size + size / 2) * 4;
        EXPECT_EQ(icon->rgba[middle + 3], 255) << size;
    }
    EXPECT_FALSE(load_window_icon(0).has_value());
    EXPECT_EQ(load_window_icon(4096).error(), "the icon set has no image of 4096 pixels");
}

TEST(WindowIcon, ANewWindowGetsTheIconOfItsScale) {
    VORNHALL_REQUIRE_DISPLAY();
    ecs::App app;
    platform::WindowConfig config;
    config.visible = false;
    config.width = 64;
    config.height = 64;
    // Fixes the scale, so the expected 48 pixels (32 × 1.5) don't depend on the display.
    config.scale_factor_override = 1.5f;
    app.add_plugins(ecs::MinimalPlugins{}, input::InputPlugin{},
                    platform::WindowPlugin{.primary_window = config}, WindowIconPlugin{});
    ecs::LogCapture log;
    app.update();
    app.update();
    EXPECT_EQ(log.count("window icon"), 0) << log.text();
    auto& primary = app.world().resource<platform::PrimaryWindow>();
    ASSERT_TRUE(primary.window.has_value());
    // The window system holds the icon set at scale 1.5: the big one, 48 pixels.
    const std::string answer =
        client::test::x_window_property(primary.window->sdl_window(), "_NET_WM_ICON");
    EXPECT_NE(answer.find("Icon (48 x 48)"), std::string::npos) << answer;
}

// The message and resource are registered without `WindowPlugin`, so the primary window is empty
// when the message for window 42 arrives, and no display is needed.
TEST(WindowIcon, AWindowAlreadyGoneIsSkippedQuietly) {
    ecs::App app;
    app.add_plugins(ecs::MinimalPlugins{})
        .add_message<platform::WindowCreated>()
        .init_resource<platform::PrimaryWindow>()
        .add_plugins(WindowIconPlugin{});
    app.world().resource<ecs::Messages<platform::WindowCreated>>().write({42});
    ecs::LogCapture log;
    app.update();
    EXPECT_EQ(log.count("icon"), 0) << log.text();
}

}  // namespace
}  // namespace vornhall::base
