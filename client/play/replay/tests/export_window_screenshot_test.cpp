// The Save Video window drawn for real under a display over the replay bar, at the client's
// default 1280 × 720 and in a window shrunk to 800 × 450, where the room above it gives way so
// that the whole window, its Cancel and Save included, stays on screen below the bar.

#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "client/play/replay/tests/export_fixture.hpp"
#include "client/play/replay/tests/replay_picture_fixture.hpp"

namespace vornhall::play::replay::test {
namespace {

TEST(ExportWindowScreenshot, TheWindowFitsBelowTheBarAtTheDefaultAndASmallSize) {
    VORNHALL_REQUIRE_DISPLAY();
    std::string why;
    ReplayPainter painter;
    ASSERT_TRUE(painter.open(&why)) << why;
    struct Case {
        glm::ivec2 size;
        const char* reference;
    };
    const Case cases[] = {
        {{1280, 720}, "export_window.png"},
        {{800, 450}, "export_window_small.png"},
    };
    for (const Case& c : cases) {
        ExportApp app(300.0, true, FrameSize{64, 36}, add_replay_art);
        app.world().insert_resource(ui::UiSurface{glm::vec2(c.size), 1.0f});
        spawn_dark_ground(app.world());
        app.ui.watching().playback.time = 95.0;
        app.ui.watching().paused = true;
        app.ui.choice().clip_start = 60.0;
        for (int i = 0; i < 3; ++i) {
            app.ui.step();
        }
        app.ui.click_button("Save Video");
        // NOTE: the pointer rests away from the buttons, so no tooltip shows.
        app.ui.move_to(
            {static_cast<float>(c.size.x) - 20.0f, static_cast<float>(c.size.y) - 20.0f});
        for (int i = 0; i < 6; ++i) {
            app.ui.step();
        }
        painter.expect_picture(app.world(), c.size,
                               fmt::format("{}_screen.png", c.reference),
                               fmt::format("client/play/replay/tests/data/{}", c.reference));
    }
}

}  // namespace
}  // namespace vornhall::play::replay::test
