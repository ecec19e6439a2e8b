/*
 * Pins down the default settings record, how sliders read and store values, and how the HUD offset
 * map behaves. Slider tests start from a fresh `default_settings()` and the HUD test from an empty
 * `HudLayout`, so no test depends on another. Reading is tested by writing bad values straight
 * into the fields, and storing by passing them through the setters, so both directions must cope
 * with out-of-range and non-finite numbers.
 */
#include "client/settings/settings.hpp"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace vornhall::settings {
namespace {

constexpr float inf = std::numeric_limits<float>::infinity();
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

TEST(Settings, Defaults) {
    Settings s = default_settings();
    EXPECT_EQ(s.graphics.shadows, ShadowQuality::High);
    EXPECT_EQ(s.graphics.antialiasing, Antialiasing::Msaa);
    EXPECT_EQ(s.graphics.resolution, 100);
    EXPECT_EQ(s.graphics.screen, Screen::Windowed);
    EXPECT_EQ(s.volume.ambience, 0.35f);
    EXPECT_EQ(s.controls.field_of_view, 90.0f);
    EXPECT_FALSE(s.interface.show_fps);
    EXPECT_TRUE(s.interface.show_latency);
    EXPECT_TRUE(s.wheel.teammates);
    EXPECT_TRUE(s.hud.empty());
    EXPECT_EQ(s.ui_scale, 1.0f);
}

TEST(Settings, SlidersShowClampedValues) {
    Settings s = default_settings();
    s.graphics.resolution = 30;
    // The field holds a percentage and the slider a fraction: 30 is raised to 50 and reads as 0.5.
    EXPECT_EQ(slider_value(s, SliderKind::Resolution), 0.5f);
    s.controls.field_of_view = 200.0f;
    EXPECT_EQ(slider_value(s, SliderKind::FieldOfView), 110.0f);
    s.controls.field_of_view = nan;
    // NaN reads as the default of 90, not as a bound of the range.
    EXPECT_EQ(slider_value(s, SliderKind::FieldOfView), 90.0f);
    s.ui_scale = inf;
    EXPECT_EQ(slider_value(s, SliderKind::InterfaceScale), 1.0f);
    s.volume.master = 7.5f;
    EXPECT_EQ(slider_value(s, SliderKind::MasterVolume), 1.0f);
    s.volume.music = -inf;
    EXPECT_EQ(slider_value(s, SliderKind::MusicVolume), 0.0f);
}

TEST(Settings, SlidersStoreSnappedValues) {
    struct Case {
        SliderKind kind;
        float value;
        // The lambdas below capture nothing, so they convert to this plain function pointer.
        float (*stored)(const Settings&);
        float expected;
    };
    const auto fov = [](const Settings& s) { return s.controls.field_of_view; };
    const auto resolution = [](const Settings& s) { return float(s.graphics.resolution); };
    const auto scale = [](const Settings& s) { return s.ui_scale; };
    const auto brightness = [](const Settings& s) { return s.graphics.brightness; };
    const auto voice = [](const Settings& s) { return s.volume.voice; };
    const auto speed = [](const Settings& s) { return s.controls.camera_speed; };
    const Case cases[] = {
        {SliderKind::FieldOfView, 93.6f, fov, 94.0f},
        {SliderKind::Resolution, 0.73f, resolution, 75.0f},
        {SliderKind::Resolution, 0.1f, resolution, 50.0f},
        {SliderKind::InterfaceScale, 2.0f, scale, 1.5f},
        {SliderKind::Brightness, 1.23f, brightness, 1.25f},
        {SliderKind::Brightness, inf, brightness, 1.0f},
        {SliderKind::VoiceVolume, -0.2f, voice, 0.0f},
        {SliderKind::VoiceVolume, nan, voice, 0.9f},
        {SliderKind::CameraSpeed, 0.26f, speed, 0.25f},
    };
    for (const Case& c : cases) {
        Settings s = default_settings();
        set_slider_value(s, c.kind, c.value);
        EXPECT_FLOAT_EQ(c.stored(s), c.expected) << int(c.kind) << " " << c.value;
        // Storing the same value again in a copy must change nothing, so a snapped value has to be
        // stable under a second store.
        Settings other_fields = s;
        set_slider_value(other_fields, c.kind, c.value);
        EXPECT_EQ(other_fields, s);
    }
}

TEST(HudLayout, PlacesAndStoresOffsets) {
    HudLayout hud;
    EXPECT_EQ(hud_place(hud, HudPart::Chat), glm::vec2(0.0f));
    set_hud_place(hud, HudPart::Chat, {0.5f, 0.0f});
    EXPECT_EQ(hud_place(hud, HudPart::Chat), glm::vec2(0.5f, 0.0f));
    set_hud_place(hud, HudPart::Chat, {0.3f, 0.3f});
    // Chat had an entry, so this small offset must erase it, not merely be ignored.
    EXPECT_FALSE(hud.contains(HudPart::Chat));
    set_hud_place(hud, HudPart::Hotbar, {4.0f, 2.0f});
    set_hud_place(hud, HudPart::Hotbar, {3.0f, nan});
    EXPECT_FALSE(hud.contains(HudPart::Hotbar));
    // Writing through the map bypasses `set_hud_place`, so `hud_place` must itself reject the NaN;
    // the finite 5.0 is dropped with it.
    hud[HudPart::Player] = {nan, 5.0f};
    EXPECT_EQ(hud_place(hud, HudPart::Player), glm::vec2(0.0f));
}

}  // namespace
}  // namespace vornhall::settings
