// Ending an export from outside the driver (Stop, leaving the world, twice), the read-backs'
// first-result rule, and the view rules while an export runs.

#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "engine/audio/audio_plugin.hpp"

#include "client/play/replay/tests/export_fixture.hpp"

namespace vornhall::play::replay::test {
namespace {
namespace export_end_test {

using namespace std::chrono_literals;

// Runs stop_export as a one-shot system, the way ExportApp::save runs start_export, then one
// frame, because toasts are collected by a system in Update.
void stop(ExportApp& app) {
    (void)app.world().run_system(app.world().register_system_cached(stop_export));
    app.ui.step();
}

/// Runs past the warm-up until two frames were asked for.
void start_capturing(ExportApp& app) {
    app.save();
    app.step_until_issued(2);
    // step_until_issued gives up after 50 frames or once no export runs, so both conditions are
    // checked here. A failed ASSERT returns from this helper alone; the calling test carries on.
    ASSERT_NE(app.exporting(), nullptr);
    ASSERT_GE(app.exporting()->issued, 2u);
}

TEST(ExportEnd, StoppingWhileTakingFramesDropsTheVideoWithANotice) {
    ExportApp app(1.0);
    // Half speed, so that an ending that put back normal speed instead of the saved one would
    // show.
    app.ui.watching().speed = 0.5f;
    start_capturing(app);
    // Frame 0 now lies in Taken while read-back entities still exist, so expect_restored has both
    // kinds of leftovers to find gone.
    app.deliver(0);
    EXPECT_FALSE((app.world().query<ecs::Entity, ecs::With<FrameReadback>>().is_empty()));
    // Copied out because Exporting is gone after the stop, and the image is looked up once more at
    // the end.
    const render::Handle<render::Image> image = app.exporting()->image;
    EXPECT_NE(app.world().resource<render::RenderWorld>().images.get(image), nullptr);
    stop(app);
    app.expect_restored();
    EXPECT_EQ(app.ui.watching().speed, 0.5f);
    ASSERT_EQ(app.toasts().size(), 1u);
    EXPECT_EQ(app.toasts()[0], (Toast{"Stopped saving the video.", 5.0f, ToastKind::Info}));
    // The file is handled on a worker thread, so the folder is read once the workers are done.
    // files() lists hidden names too, so an empty list also rules out a leftover temporary.
    ASSERT_TRUE(video::wait_for_video_workers(10s));
    EXPECT_TRUE(app.home.files().empty());
    // The image is freed.
    EXPECT_EQ(app.world().resource<render::RenderWorld>().images.get(image), nullptr);
}

TEST(ExportEnd, StoppingWhileFinishingKeepsTheFileWithoutANotice) {
    ExportApp app(0.1);
    app.save();
    for (int i = 0; i < 5000 && (app.writer() == nullptr || app.writer()->finishing == 0); ++i) {
        // Plays the renderer's part: answers the pending frames that have no image yet and aren't
        // already waiting in Taken.
        for (const PendingFrame& frame : app.exporting()->pending) {
            if (!frame.image && !app.world().resource<Taken>().frames.contains(frame.index)) {
                app.deliver(frame.index);
            }
        }
        app.ui.step();
        app.let_writer_work();
    }
    // Catches a loop that ran out of its 5000 turns; stopping then would repeat the frame-taking
    // case above instead of this one.
    ASSERT_NE(app.writer(), nullptr);
    ASSERT_EQ(app.writer()->finishing, 1u);
    stop(app);
    app.expect_restored();
    EXPECT_TRUE(app.toasts().empty());
    // ExportWriter is already gone from the app, yet the worker still completes the file, so the
    // test waits before counting. Exactly one entry means no temporary lies beside the video.
    ASSERT_TRUE(video::wait_for_video_workers(10s));
    ASSERT_EQ(app.home.files().size(), 1u);
    EXPECT_TRUE(app.home.files()[0].ends_with(".mp4"));
}

TEST(ExportEnd, EndingTwiceOrLeavingTheWorldPutsTheSameBack) {
    {
        ExportApp app;
        start_capturing(app);
        end_export(app.world(), true);
        // The second call finds nothing left to end, so it must not add another toast; the count
        // of 1 below checks that.
        end_export(app.world(), true);
        app.ui.step();
        app.expect_restored();
        EXPECT_EQ(app.toasts().size(), 1u);
    }
    {
        ExportApp app;
        start_capturing(app);
        app.ui.go(AppState::Lobby);
        EXPECT_FALSE(app.world().has_resource<Exporting>());
        EXPECT_FALSE(app.world().has_resource<SavingVideo>());
        EXPECT_TRUE(app.world().resource<Taken>().frames.empty());
        EXPECT_FALSE(app.time_step().has_value());
        ASSERT_EQ(app.toasts().size(), 1u);
        EXPECT_EQ(app.toasts()[0].text, "Stopped saving the video.");
    }
    {
        // Nothing runs: nothing changes.
        ExportApp app;
        // A real ending leaves the replay paused, as expect_restored checks. Starting unpaused
        // shows whether end_export restores anything when no export runs.
        app.ui.watching().paused = false;
        end_export(app.world(), true);
        EXPECT_FALSE(app.ui.watching().paused);
    }
}

TEST(ExportEnd, TheFirstReadBackOfAFrameWinsAndStrangersAreLeftAlone) {
    ExportApp app;
    ecs::World& world = app.world();
    const ecs::Entity first = world.spawn(FrameReadback{4});
    const ecs::Entity second = world.spawn(FrameReadback{4});
    const ecs::Entity stranger = world.spawn(ui::Node{});
    render::Image one;
    // Four bytes of value 1, against four of value 2 below, so the stored bytes tell which result
    // was kept. The 4 here is a length; in FrameReadback it is the frame.
    one.data.emplace(4, 1);
    render::Image two;
    two.data.emplace(4, 2);
    world.write_message(render::ReadbackFinished{first.to_bits(), one});
    world.write_message(render::ReadbackFinished{second.to_bits(), two});
    world.write_message(render::ReadbackFinished{stranger.to_bits(), two});
    app.ui.step();
    EXPECT_EQ(world.resource<Taken>().frames.at(4), std::vector<std::uint8_t>(4, 1));
    // The later duplicate loses its bytes but is despawned like the first, so no read-back entity
    // stays behind.
    EXPECT_FALSE(world.is_alive(first));
    EXPECT_FALSE(world.is_alive(second));
    EXPECT_TRUE(world.is_alive(stranger));
}

TEST(ExportEnd, LiveSoundIsPausedForTheExportAndPlaysAgainAfter) {
    ExportApp app;
    const ecs::Entity sound = app.world().spawn(audio::AudioSink{});
    start_capturing(app);
    EXPECT_TRUE(app.world().get<audio::AudioSink>(sound)->paused);
    stop(app);
    EXPECT_FALSE(app.world().get<audio::AudioSink>(sound)->paused);
}

TEST(ExportViewRules, APortraitExportKeepsALandscapeViewAngle) {
    struct Case {
        float setting;
        float expected;
    };
    // The expected angles are 2 · atan(tan(setting / 2) × 9 / 16): 90 degrees gives 2 ·
    // atan(0.5625) = 1.02478 radians. 30 gives the result of 70 and 170 that of 110, so settings
    // are held to 70..110, while NaN and infinity count as 90.
    for (const Case& c : {Case{90.0f, 1.02478f}, Case{std::nanf(""), 1.02478f},
                          Case{INFINITY, 1.02478f}, Case{70.0f, 0.75042f}, Case{30.0f, 0.75042f},
                          Case{110.0f, 1.35354f}, Case{170.0f, 1.35354f}}) {
        EXPECT_NEAR(export_vertical_fov(c.setting), c.expected, 0.00001f) << c.setting;
    }

    for (const bool vertical : {false, true}) {
        SCOPED_TRACE(vertical);
        // nullopt drops the fixture's fixed 64 × 36 frame, so that choice.size decides between
        // landscape and portrait.
        ExportApp app(60.0, true, std::nullopt);
        app.ui.choice().size = vertical ? vertical_size : 0;
        app.save();
        app.ui.step();
        for (const render::Camera& camera :
             app.world().query<const render::Camera&, ecs::With<WorldCamera>>()) {
            const float fov = std::get<render::PerspectiveProjection>(camera.projection).fov_y;
            EXPECT_NEAR(fov, vertical ? 1.02478f : render::PerspectiveProjection{}.fov_y, 1e-5f);
        }
    }
    // A value within 0.00001 of the target is left as it is.
    ExportApp app(60.0, true, std::nullopt);
    app.ui.choice().size = vertical_size;
    app.save();
    // Half the tolerance away from the target. The exact comparison below would fail if the frame
    // wrote the target itself.
    const float near_target = export_vertical_fov(90.0f) + 0.000005f;
    for (ecs::Mut<render::Camera> camera :
         app.world().query<render::Camera&, ecs::With<WorldCamera>>()) {
        std::get<render::PerspectiveProjection>(camera->projection).fov_y = near_target;
    }
    app.ui.step();
    for (const render::Camera& camera :
         app.world().query<const render::Camera&, ecs::With<WorldCamera>>()) {
        EXPECT_EQ(std::get<render::PerspectiveProjection>(camera.projection).fov_y, near_target);
    }
}

TEST(ExportViewRules, ReplayRootsAreHiddenAndDrawIntoTheVideoButTheProgressPanel) {
    ExportApp app;
    const ecs::Entity bar = app.ui.only<BarRoot>();
    ASSERT_NE(bar, ecs::Entity::null());
    app.save();
    app.ui.step();
    const ecs::Entity progress = app.ui.only<ProgressRoot>();
    ASSERT_NE(progress, ecs::Entity::null());
    EXPECT_EQ(app.world().get<transform::Visibility>(bar)->mode,
              transform::Visibility::Mode::Hidden);
    EXPECT_NE(app.world().get<transform::Visibility>(progress)->mode,
              transform::Visibility::Mode::Hidden);
    ASSERT_NE(app.world().get<ui::UiTargetImage>(bar), nullptr);
    EXPECT_EQ(app.world().get<ui::UiTargetImage>(bar)->image, app.exporting()->image);
    EXPECT_EQ(app.world().get<ui::UiTargetImage>(bar)->size, glm::vec2(64.0f, 36.0f));
    // Without a target image the panel stays out of the video and is drawn to the window.
    EXPECT_EQ(app.world().get<ui::UiTargetImage>(progress), nullptr);
    // A root spawned during the export draws into the video too.
    const ecs::Entity late = app.world().spawn(ui::Node{}, ReplayUi{}, transform::Visibility{});
    // The rules reach a new root when the next frame runs, not at its spawn.
    app.ui.step();
    EXPECT_EQ(app.world().get<transform::Visibility>(late)->mode,
              transform::Visibility::Mode::Hidden);
    EXPECT_NE(app.world().get<ui::UiTargetImage>(late), nullptr);
    stop(app);
    // Both changes are undone: the bar is visible again and, with its target image removed, no
    // longer draws into the video.
    EXPECT_EQ(app.world().get<transform::Visibility>(bar)->mode,
              transform::Visibility::Mode::Inherited);
    EXPECT_EQ(app.world().get<ui::UiTargetImage>(bar), nullptr);
}

}  // namespace export_end_test
}  // namespace
}  // namespace vornhall::play::replay::test
