// The room the replay bar keeps and leaves: the time under the cursor stands between the
// buttons and the scrub bar at every place along the bar, a button's tooltip opens below the
// whole bar instead of over the scrub row and its clock, and the bar's edges are handed to the
// HUD parts along the top edge (none in a live match, while the idle bar hides or while a video
// is saved).

#include <chrono>
#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "client/play/replay/export_choice.hpp"
#include "client/play/replay/tests/replay_ui_fixture.hpp"
#include "client/play/shared/top_bar.hpp"
#include "client/toolkit/appear.hpp"
#include "client/toolkit/menu_state.hpp"
#include "client/toolkit/tooltip.hpp"

namespace vornhall::play::replay::test {
namespace {

constexpr const char* titles[] = {
    "Back 10 Seconds", "Play and Pause (Space)", "Forward 10 Seconds", "Speed",
    "Interface (H)",   "Camera (C)",             "Clip Start",         "Clip End",
    "Save Video",      "Leave Replay"};

bool overlap(const ui::Rect& a, const ui::Rect& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

std::string described(const ui::Rect& r) {
    return fmt::format("({}, {})-({}, {})", r.min.x, r.min.y, r.max.x, r.max.y);
}

void with_tooltips(ecs::App& app) {
    app.world().init_resource<toolkit::menu::MenuState>();
    app.add_plugins(TooltipPlugin{}, AppearPlugin{});
}

TEST(ReplayBarRoom, TheTimeUnderTheCursorNeverCoversAButton) {
    for (const glm::vec2 size : {glm::vec2(1280.0f, 720.0f), glm::vec2(1920.0f, 1080.0f)}) {
        ReplayUiApp ui(300.0);
        ui.world().insert_resource(ui::UiSurface{size, 1.0f});
        for (int i = 0; i < 3; ++i) {
            ui.step();
        }
        const ui::Rect bar = ui.rect(ui.only<Scrub>());
        for (const float fraction : {0.0f, 0.25f, 0.5f, 0.75f, 0.9f, 1.0f}) {
            ui.move_to({bar.min.x + fraction * (bar.max.x - bar.min.x) - (fraction == 1.0f),
                        (bar.min.y + bar.max.y) / 2.0f});
            ui.step();
            const ui::Rect label = ui.rect(ui.only<HoverTime>());
            SCOPED_TRACE(fmt::format("{}x{} at {}: label {}", size.x, size.y, fraction,
                                     described(label)));
            ASSERT_GT(label.max.y - label.min.y, 0.0f) << "the label shows";
            EXPECT_LE(label.max.y, bar.min.y) << "the label stands above the bar";
            for (const char* title : titles) {
                const ui::Rect button = ui.rect(ui.bar_button(title));
                EXPECT_FALSE(overlap(label, button)) << title << " " << described(button);
            }
        }
    }
}

TEST(ReplayBarRoom, AButtonsTooltipOpensBelowTheBarClearOfTheScrubRowAndClock) {
    ReplayUiApp ui(300.0, true, with_tooltips);
    const ui::Rect panel = ui.rect(ui.only<BarPanel>());
    const ui::Rect clock = ui.rect(ui.only<Clock>());
    const ui::Rect scrub = ui.rect(ui.only<Scrub>());
    for (const char* title : titles) {
        ui.move_to(ui.centre(ui.bar_button(title)));
        for (int i = 0; i < 3; ++i) {
            ui.step();
        }
        const ui::Rect tip = ui.rect(ui.only<Tooltip>());
        SCOPED_TRACE(fmt::format("{}: tooltip {}", title, described(tip)));
        ASSERT_GT(tip.max.y - tip.min.y, 0.0f);
        // NOTE: the bar's frame stands 8 px out below its panel.
        EXPECT_GE(tip.min.y, panel.max.y + 8.0f);
        EXPECT_FALSE(overlap(tip, clock)) << "the clock " << described(clock);
        EXPECT_FALSE(overlap(tip, scrub)) << "the scrub bar";
        EXPECT_LE(tip.max.x, 1280.0f - 8.0f) << "still on screen";
    }
}

TEST(ReplayBarRoom, TheBarsBottomGoesToTheTopEdgesPartsOnlyWhileItIsThere) {
    ReplayUiApp ui(300.0);
    ui.step();
    const ui::Rect panel = ui.rect(ui.only<BarPanel>());
    EXPECT_NEAR(ui.world().resource<TopBar>().bottom, panel.max.y + 0.36f * 22.0f, 0.01f)
        << "the panel's bottom and its frame";
    EXPECT_NEAR(ui.world().resource<TopBar>().left, panel.min.x - 0.36f * 22.0f, 0.01f);
    EXPECT_NEAR(ui.world().resource<TopBar>().right, panel.max.x + 0.36f * 22.0f, 0.01f);
    EXPECT_LT(ui.world().resource<TopBar>().right, 1280.0f - 200.0f)
        << "a centred bar leaves the corners free";

    ui.world().insert_resource(SavingVideo{});
    ui.step();
    EXPECT_EQ(ui.world().resource<TopBar>().bottom, 0.0f) << "a video is saved without the bar";
    ui.world().remove_resource<SavingVideo>();
    ui.step();
    EXPECT_GT(ui.world().resource<TopBar>().bottom, 0.0f);

    // Left idle, the bar hides and the parts under it go back to their own places.
    ui.step(std::chrono::milliseconds(2600));
    ui.step();
    EXPECT_EQ(ui.world().resource<TopBar>().bottom, 0.0f) << "an idle bar is not there";

    ReplayUiApp live(60.0, false);
    live.step();
    EXPECT_EQ(live.world().resource<TopBar>().bottom, 0.0f) << "a live match has no bar";
}

}  // namespace
}  // namespace vornhall::play::replay::test
