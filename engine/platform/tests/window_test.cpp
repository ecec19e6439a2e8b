/*
 * Opens windows on the display and checks that what a window reports matches what the window
 * system and the driver really did. Window managers and drivers differ between machines, so the
 * mode and vertical sync tests find out what is possible and then follow one of two paths. A
 * refused change has to come back as an error and leave the earlier setting reported. The exit
 * rules and the clipboard are checked here as well.
 */
#include "engine/platform/window.hpp"

#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"
#include "engine/platform/window_frame.hpp"
#include "engine/tests/support/display.hpp"

namespace vornhall::platform {
namespace {

WindowConfig hidden_config() {
    WindowConfig config;
    config.title = "window test";
    config.width = 200;
    config.height = 100;
    config.visible = false;
    config.vsync = false;
    return config;
}

RgbaPixels square(int size) {
    RgbaPixels pixels;
    pixels.width = size;
    pixels.height = size;
    // Four bytes a pixel; the cast comes first so that the product is worked out in size_t and not
    // in int.
    pixels.rgba.assign(static_cast<std::size_t>(size) * size * 4, 200);
    return pixels;
}

TEST(Window, OpensWithSizeScaleOverrideIconAndCursor) {
    VORNHALL_REQUIRE_DISPLAY();
    WindowConfig config = hidden_config();
    // The override changes only the scale: the physical size stays 200x100, and the logical size
    // is 200 / 2 by 100 / 2.
    config.scale_factor_override = 2.0f;
    std::expected<Window, std::string> window = Window::open(config);
    ASSERT_TRUE(window.has_value()) << window.error();
    EXPECT_EQ(window->physical_size(), glm::ivec2(200, 100));
    EXPECT_FLOAT_EQ(window->scale_factor(), 2.0f);
    EXPECT_EQ(window->logical_size(), glm::vec2(100.0f, 50.0f));
    window->set_scale_factor_override(std::nullopt);
    EXPECT_FLOAT_EQ(window->scale_factor(), 1.0f);

    EXPECT_TRUE(window->set_icon(square(16)).has_value());
    RgbaPixels short_icon = square(16);
    // A 16x16 icon needs 16 × 16 × 4 = 1024 bytes; with 1023 it is refused.
    short_icon.rgba.pop_back();
    EXPECT_FALSE(window->set_icon(short_icon).has_value());
    EXPECT_TRUE(window->set_custom_cursor(square(8), glm::ivec2(4, 4)).has_value());
    // The hot spot has to lie within the picture: with 8 pixels x runs from 0 to 7, so 8 is just
    // outside.
    EXPECT_FALSE(window->set_custom_cursor(square(8), glm::ivec2(8, 0)).has_value());
    window->set_system_cursor(SystemCursor::Hand);
    window->request_attention();
    window->cancel_attention();
}

/// A shown 1280×720 window: a window system carries a change of mode out only for a window
/// it shows.
WindowConfig shown_config(WindowMode mode) {
    WindowConfig config = hidden_config();
    config.width = 1280;
    config.height = 720;
    config.visible = true;
    config.mode = mode;
    return config;
}

/// Whether a window manager runs on the display: one names its check window on the root.
bool has_window_manager() {
    std::string answer;
    // Error output is read too, so a missing xprop yields an error message in place of an answer.
    // Neither that nor a failed popen gives the words looked for, and both count as no window
    // manager.
    if (FILE* pipe = popen("xprop -root _NET_SUPPORTING_WM_CHECK 2>&1", "r")) {
        char line[256];
        // fgets takes at most 255 characters at a time, so a longer line is joined from its
        // pieces.
        while (fgets(line, sizeof line, pipe) != nullptr) {
            answer += line;
        }
        pclose(pipe);
    }
    return answer.find("window id") != std::string::npos;
}

/// The size of the window's frame as the window system holds it.
glm::ivec2 real_size(const Window& window) {
    const std::optional<WindowFrame> frame = window_system_frame(window.sdl_window());
    EXPECT_TRUE(frame.has_value()) << "the test display is an X server";
    // A size of -1 matches no window, so the caller's comparison fails as well.
    return frame ? glm::ivec2(frame->width, frame->height) : glm::ivec2(-1);
}

// Compared word for word, so the size in it must match the one set in shown_config.
constexpr std::string_view kept_as_a_window =
    "couldn't change the window mode: the window system kept the window at 1280x720";

TEST(Window, AFullScreenModeIsTakenOnlyWhenTheWindowSystemCarriesItOut) {
    // With no window manager, as on the test display, nothing carries a full screen out: the
    // window stays a window of its own size, and says so, rather than giving the screen's size
    // for a drawable that never grew.
    VORNHALL_REQUIRE_DISPLAY();
    std::expected<Window, std::string> window = Window::open(shown_config(WindowMode::Windowed));
    ASSERT_TRUE(window.has_value()) << window.error();
    const bool is_carried_out = has_window_manager();
    for (const WindowMode mode : {WindowMode::BorderlessFullscreen, WindowMode::Fullscreen}) {
        // A scoped enum has no stream output of its own, so the failure messages show its number.
        const int asked = static_cast<int>(mode);
        const std::expected<void, std::string> set = window->set_mode(mode);
        EXPECT_EQ(window->physical_size(), real_size(*window)) << asked;
        if (is_carried_out) {
            // Even with a window manager a mode may be refused. That is accepted as long as the
            // window then says it is windowed.
            EXPECT_EQ(window->mode(), set ? mode : WindowMode::Windowed) << asked;
        } else {
            ASSERT_FALSE(set.has_value()) << asked;
            EXPECT_EQ(set.error(), kept_as_a_window) << asked;
            EXPECT_EQ(window->mode(), WindowMode::Windowed) << asked;
            EXPECT_EQ(window->physical_size(), glm::ivec2(1280, 720)) << asked;
        }
        // Going back has to succeed even after a refused full screen, and it gives the next mode
        // the same 1280x720 start.
        ASSERT_TRUE(window->set_mode(WindowMode::Windowed).has_value()) << asked;
        EXPECT_EQ(window->mode(), WindowMode::Windowed) << asked;
        EXPECT_EQ(window->physical_size(), real_size(*window)) << asked;
        EXPECT_EQ(window->physical_size(), glm::ivec2(1280, 720)) << asked << ": its own size";
    }
    window->set_title("renamed");
}

TEST(Window, OpenedInAFullScreenModeTheWindowSystemLeavesAsAWindowItStaysOne) {
    // The saved mode may ask for full screen where nothing carries it out: the window opens
    // all the same, as the window it really is, with one warning.
    VORNHALL_REQUIRE_DISPLAY();
    const bool is_carried_out = has_window_manager();
    for (const WindowMode mode : {WindowMode::BorderlessFullscreen, WindowMode::Fullscreen}) {
        const int asked = static_cast<int>(mode);
        // A new capture for each mode, so the count of one below belongs to this opening alone.
        ecs::LogCapture log;
        std::expected<Window, std::string> window = Window::open(shown_config(mode));
        ASSERT_TRUE(window.has_value()) << asked << ": " << window.error();
        EXPECT_EQ(window->physical_size(), real_size(*window)) << asked;
        // With a window manager the mode reached is left open and only the size is compared.
        if (is_carried_out) {
            continue;
        }
        EXPECT_EQ(window->mode(), WindowMode::Windowed) << asked;
        EXPECT_EQ(window->physical_size(), glm::ivec2(1280, 720)) << asked;
        EXPECT_EQ(log.count("the window opens as a window: " + std::string(kept_as_a_window)), 1)
            << asked << ": " << log.text();
    }
}

TEST(Window, SwitchesVerticalSyncWhereTheDriverCan) {
    VORNHALL_REQUIRE_DISPLAY();
    std::expected<Window, std::string> window = Window::open(hidden_config());
    ASSERT_TRUE(window.has_value()) << window.error();
    EXPECT_FALSE(window->vsync()) << "opened without, as its config asks";
    std::expected<void, std::string> on = window->set_vsync(true);
    if (!on) {
        // A driver without swap control (the software one of a virtual display) refuses.
        EXPECT_NE(on.error().find("couldn't change the vertical sync"), std::string::npos);
        EXPECT_FALSE(window->vsync()) << "a refused change is not reported as made";
        return;
    }
    EXPECT_TRUE(window->vsync());
    // The setting goes along with the move, and the window moved from is not used again.
    Window moved = std::move(*window);
    EXPECT_TRUE(moved.vsync()) << "a moved window keeps its setting";
    std::expected<void, std::string> off = moved.set_vsync(false);
    ASSERT_TRUE(off.has_value()) << off.error();
    EXPECT_FALSE(moved.vsync());
}

TEST(Window, PacesFramesInSoftwareOnlyWhenARefusedVsyncWasAskedFor) {
    VORNHALL_REQUIRE_DISPLAY();
    std::expected<Window, std::string> window = Window::open(hidden_config());
    ASSERT_TRUE(window.has_value()) << window.error();
    EXPECT_FALSE(window->paces_frames()) << "vsync off: frames run as fast as they come";
    const bool driver_syncs = window->set_vsync(true).has_value();
    // Software pacing has to stand in exactly when the driver refused: both at once would wait
    // twice, and neither would leave the frames unpaced.
    EXPECT_EQ(window->paces_frames(), !driver_syncs);
    if (driver_syncs) {
        ASSERT_TRUE(window->set_vsync(false).has_value());
        EXPECT_FALSE(window->paces_frames());
        return;
    }
    // Four paced frames span three refresh periods of the display, whatever its rate: at least
    // three periods of a 240 Hz one.
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 4; ++i) {
        window->present();
    }
    // Four frames have three gaps, as the first does not wait: 3 × 1/240 s = 12.5 ms. At 60 Hz the
    // gaps take 50 ms. Only a lower bound is checked, so a slow machine does not fail it.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 3 * FramePacer::period_for(240));
    Window moved = std::move(*window);
    EXPECT_TRUE(moved.paces_frames()) << "a moved window keeps pacing";
    (void)moved.set_vsync(false);
    EXPECT_FALSE(moved.paces_frames()) << "asking for no vsync stops the pacing";
}

TEST(Window, RefusesAnEmptySize) {
    WindowConfig config = hidden_config();
    // One empty side is enough; the height stays 100.
    config.width = 0;
    EXPECT_FALSE(Window::open(config).has_value());
}

TEST(Window, ExitConditions) {
    // The number counts the open windows and the flag tells whether the primary one is open. With
    // the primary closed, two other windows do not keep the app running, while under OnAllClosed a
    // single one left does.
    EXPECT_TRUE(should_exit(ExitCondition::OnPrimaryClosed, 2, false));
    EXPECT_FALSE(should_exit(ExitCondition::OnPrimaryClosed, 1, true));
    EXPECT_FALSE(should_exit(ExitCondition::OnAllClosed, 1, false));
    EXPECT_TRUE(should_exit(ExitCondition::OnAllClosed, 0, false));
    EXPECT_FALSE(should_exit(ExitCondition::DontExit, 0, false));
}

TEST(Clipboard, WrittenTextIsReadBackOnce) {
    VORNHALL_REQUIRE_DISPLAY();
    std::expected<Window, std::string> window = Window::open(hidden_config());
    ASSERT_TRUE(window.has_value()) << window.error();
    Clipboard clipboard;
    ASSERT_TRUE(clipboard.set_text("Vornhall \xE2\x9C\x93").has_value());
    // The ticket stands for this one read, and the read is already done at the first poll, with no
    // frame in between. That poll hands out the text; a second one with the same ticket is also
    // done but holds an error, so a caller must keep the first result.
    const std::uint64_t ticket = clipboard.request_text();
    ClipboardRead read = clipboard.poll(ticket);
    ASSERT_TRUE(read.is_done);
    ASSERT_TRUE(read.result.has_value()) << read.result.error();
    // Text outside ASCII has to come back byte for byte.
    EXPECT_EQ(*read.result, "Vornhall \xE2\x9C\x93");
    ClipboardRead again = clipboard.poll(ticket);
    EXPECT_TRUE(again.is_done);
    EXPECT_FALSE(again.result.has_value());
}

}  // namespace
}  // namespace vornhall::platform
