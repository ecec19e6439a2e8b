// The updater window's logic headless (texts, the bar, the restart), its drawing under a
// display, and `UpdatePlugin`'s resources.

#include "client/base/update_plugin.hpp"

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"
#include "engine/render/png_io.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/render/screenshot.hpp"
#include "engine/tests/support/display.hpp"
#include "engine/tests/support/temp_dir.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/style.hpp"
#include "engine/ui/text.hpp"

namespace vornhall::base {
namespace {

using Kind = UpdateStatus::Kind;

TEST(UpdaterWindow, ProgressTexts) {
    // Sizes are in decimal megabytes, so 12'345'678 bytes show as 12.3 MB. A total that is unknown
    // or 0 gives the text without a share, which also avoids dividing by zero. Otherwise 12.3 /
    // 27.1 = 0.4539 shows as 45%. Idle and failed have no progress text.
    const std::pair<UpdateStatus, std::optional<std::string>> cases[] = {
        {UpdateStatus::downloading(0, std::nullopt), "Updating the game… 0.0 MB"},
        {UpdateStatus::downloading(12'345'678, std::nullopt), "Updating the game… 12.3 MB"},
        {UpdateStatus::downloading(5, 0), "Updating the game… 0.0 MB"},
        {UpdateStatus::downloading(12'300'000, 27'100'000),
         "Updating the game… 45% (12.3 of 27.1 MB)"},
        {UpdateStatus::downloading(27'100'000, 27'100'000),
         "Updating the game… 100% (27.1 of 27.1 MB)"},
        {UpdateStatus::restarting(), "Restarting the game…"},
        {UpdateStatus::idle(), std::nullopt},
        {UpdateStatus::failed("x"), std::nullopt},
    };
    for (const auto& [status, text] : cases) {
        EXPECT_EQ(format_update_progress(status), text) << static_cast<int>(status.kind);
    }
}

struct Shown {
    // A value the bar can't have, so a fill node that wasn't found doesn't pass for an empty bar.
    float fill = -1.0f;
    std::string status;
};

// Reads the window's state from its marked nodes: the width of the Fill node, which must be in
// percent, and the text of the Status node.
Shown shown(ecs::App& app) {
    Shown now;
    ecs::World& world = app.world();
    for (const ui::Node& node : world.query<const ui::Node&, ecs::With<Fill>>()) {
        EXPECT_EQ(node.width.kind, ui::ValKind::Percent);
        now.fill = node.width.value;
    }
    for (const ui::Text& text : world.query<const ui::Text&, ecs::With<Status>>()) {
        now.status = text.value;
    }
    return now;
}

TEST(UpdaterWindow, ShowsTheDownloadHeadless) {
    UpdateProgress progress;
    ecs::App app;
    // Nothing can be started at this path, and the last argument leaves out the window, so the
    // logic runs without a display.
    build_updater_app(app, progress, UpdaterSetup{"/nonexistent/game", {}}, false);
    app.update();
    EXPECT_EQ(shown(app).fill, 0.0f);
    EXPECT_EQ(shown(app).status, "Updating the game… 0.0 MB") << "no size announced yet";

    write_update_progress(progress, UpdateStatus::downloading(12'300'000, 27'100'000));
    app.update();
    // 12.3 / 27.1 gives 45.387 %: the bar keeps the fraction that the text rounds away.
    EXPECT_NEAR(shown(app).fill, 45.39f, 0.01f);
    EXPECT_EQ(shown(app).status, "Updating the game… 45% (12.3 of 27.1 MB)");

    // More bytes than announced would give about 110.7 %; the fill stops at 100.
    write_update_progress(progress, UpdateStatus::downloading(30'000'000, 27'100'000));
    app.update();
    EXPECT_EQ(shown(app).fill, 100.0f);
}

TEST(UpdaterWindow, RestartThatFailsKeepsTheWindowWithTheReason) {
    UpdateProgress progress;
    ecs::App app;
    build_updater_app(app, progress, UpdaterSetup{"/nonexistent/game", {}}, false);
    // Set before the first update, so the app goes straight to the restart, which fails because
    // the path doesn't exist.
    write_update_progress(progress, UpdateStatus::restarting());
    ecs::LogCapture log;
    app.update();
    app.update();
    // The failure is written back into the shared progress, where the window's status text takes
    // its reason from.
    const UpdateStatus now = read_update_progress(progress);
    ASSERT_EQ(now.kind, Kind::Failed);
    EXPECT_TRUE(now.failure.starts_with("the game didn't start (")) << now.failure;
    EXPECT_TRUE(now.failure.ends_with("); start it again")) << now.failure;
    EXPECT_EQ(shown(app).status, "Couldn't update: " + now.failure);
    // No exit is requested, so the window stays open and the player can read the reason.
    EXPECT_EQ(app.exit_code(), std::nullopt);
    for (int i = 0; i < 3; ++i) {
        app.update();
    }
    EXPECT_EQ(read_update_progress(progress), now) << "the restart is not tried again";
    EXPECT_EQ(log.count("starting the game"), 0);
}

TEST(UpdaterWindow, DrawsTheBarFilledToTheShare) {
    VORNHALL_REQUIRE_DISPLAY();
    UpdateProgress progress;
    write_update_progress(progress, UpdateStatus::downloading(12'300'000, 27'100'000));
    ecs::App app;
    build_updater_app(app, progress, UpdaterSetup{"/nonexistent/game", {}}, true);
    // Several frames let layout and drawing settle before the screenshot.
    for (int i = 0; i < 4; ++i) {
        app.update();
    }
    auto& device = app.world().resource<render::RenderDevice>();
    ASSERT_TRUE(device.renderer.has_value());
    const std::filesystem::path shot = "updater_progress_screen.png";
    ASSERT_TRUE(render::save_screenshot(*device.renderer,
                                        app.world().resource<render::RenderWorld>(),
                                        render::WindowTarget{}, shot));
    std::expected<render::Image, std::string> image = render::read_png(shot);
    ASSERT_TRUE(image) << image.error();
    // The pixel lookup below uses 520 as its row length, so a wrong size has to stop the test
    // here.
    ASSERT_EQ(image->width, 520);
    ASSERT_EQ(image->height, 150);
    // Finds a pixel in tightly packed rows of four bytes and drops the alpha. Pixel (2, 1) starts
    // at (520 + 2) * 4 = 2088.
    const auto pixel = [&](int x, int y) {
        const std::span<const std::uint8_t> rgba = image->level_bytes(0);
        const std::size_t at =
            (static_cast<std::size_t>(y) * 520 + static_cast<std::size_t>(x)) * 4;
        return glm::ivec3(rgba[at], rgba[at + 1], rgba[at + 2]);
    };
    // The bar is 440 px wide; 45.4 % of it is filled from its left end.
    const ecs::Entity bar = ecs::find_named(app.world(), "updater bar");
    const ui::ComputedNode* placed = app.world().get<ui::ComputedNode>(bar);
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->size, glm::vec2(440.0f, 12.0f));
    // The computed position is the node's centre, so half of the 440 px width leads to the left
    // end.
    const int left = static_cast<int>(placed->position.x - 220.0f);
    const int y = static_cast<int>(placed->position.y);
    // The fill ends at about 440 * 0.4539 = 199.7 px. Samples at 190 and 210 lie some 10 px on
    // either side of that edge, clear of any smoothing.
    const glm::ivec3 filled = pixel(left + 190, y);
    const glm::ivec3 empty = pixel(left + 210, y);
    const glm::ivec3 outside = pixel(left - 20, y);
    EXPECT_GT(filled.r, 150);
    EXPECT_GT(filled.r, filled.b * 2);
    EXPECT_LT(empty.r, 140);
    EXPECT_GT(empty.r + empty.g + empty.b, outside.r + outside.g + outside.b)
        << "the empty bar is lighter than the window";
    EXPECT_GT(pixel(left + 5, y).r, 150) << "the fill starts at the bar's left end";
    EXPECT_LT(pixel(left + 430, y).r, 140);
    // Some text is drawn above and below the bar in the title's and the status's colours.
    int title_pixels = 0;
    int status_pixels = 0;
    for (int row = 0; row < 150; ++row) {
        for (int x = 0; x < 520; ++x) {
            const glm::ivec3 p = pixel(x, row);
            // The bar is 12 px high, so staying 10 px from its centre keeps it out of both counts.
            // The title is found by strong red and green with little blue, the status by being
            // bright in all three channels.
            title_pixels += row < y - 10 && p.r > 200 && p.g > 150 && p.b < 120 ? 1 : 0;
            status_pixels += row > y + 10 && p.r > 150 && p.g > 150 && p.b > 150 ? 1 : 0;
        }
    }
    // A low threshold only asks that some text is there, so the exact shapes of the letters don't
    // matter.
    EXPECT_GT(title_pixels, 50);
    EXPECT_GT(status_pixels, 50);
}

TEST(UpdatePlugin, InsertsTheGateOutcome) {
    struct Case {
        std::optional<UpdateStatus> outcome;
        UpdateStatus status;
        bool has_offer;
    };
    // A gate that left no outcome and one that ended idle look the same to the game. Only a
    // failure adds the offer to download by hand.
    const Case cases[] = {
        {std::nullopt, UpdateStatus::idle(), false},
        {UpdateStatus::idle(), UpdateStatus::idle(), false},
        {UpdateStatus::failed("no runtime for downloads"),
         UpdateStatus::failed("no runtime for downloads"), true},
    };
    for (const Case& c : cases) {
        ecs::App app;
        LaunchOptions options;
        // The two slashes at the end must not show up in the offered address, which has a single
        // one before "download".
        options.server = "https://play.example//";
        app.insert_resource(options);
        // Without an outcome the resource is left out altogether, so the plugin also has to cope
        // with its absence.
        if (c.outcome) {
            app.insert_resource(UpdateGateOutcome{*c.outcome});
        }
        // The checks below run without an update, so the plugin must insert its resources while it
        // is being added; the options and the outcome therefore have to be there first.
        app.add_plugins(UpdatePlugin{});
        EXPECT_EQ(app.world().resource<UpdateStatus>(), c.status);
        EXPECT_EQ(app.world().has_resource<DownloadOffer>(), c.has_offer);
        if (c.has_offer) {
            EXPECT_EQ(app.world().resource<DownloadOffer>().address,
                      "https://play.example/download/Vornhall.exe");
        }
    }
}

}  // namespace
}  // namespace vornhall::base
