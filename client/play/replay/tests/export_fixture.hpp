#pragma once
// Test support for saving videos: the replay interface's headless app with the export's
// plugin, an image store, the built-in content, a world camera and a home folder of its own
// with a "Videos" folder, so that videos land in a temporary folder. Read-backs are handed to
// the driver by hand (`deliver`), as the renderer would.

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/time.hpp"
#include "engine/render/render_world.hpp"
#include "engine/render/window_redraw.hpp"
#include "engine/tests/support/environment.hpp"
#include "engine/tests/support/temp_dir.hpp"

#include "client/play/play_plugin.hpp"
#include "client/play/replay/export.hpp"
#include "client/play/replay/tests/replay_ui_fixture.hpp"
#include "client/play/shared/prelude.hpp"
#include "client/play/shared/world_camera.hpp"
#include "client/toolkit/hud_placement.hpp"
#include "tests/scripted_server/scenarios.hpp"

namespace vornhall::play::replay::test {

/// A home folder of the test's own: HOME points at it and holds "Videos"; USERPROFILE and the
/// cache variables are unset for the test's length.
class VideoHome {
public:
    VideoHome()
        : environment_{"USERPROFILE", "HOME", "LOCALAPPDATA", "XDG_CACHE_HOME"} {
        unsetenv("USERPROFILE");
        unsetenv("LOCALAPPDATA");
        unsetenv("XDG_CACHE_HOME");
        setenv("HOME", home_.path().c_str(), 1);
        std::filesystem::create_directories(videos());
    }
    [[nodiscard]] std::filesystem::path home() const { return home_.path(); }
    /// Where videos go: "Videos/Vornhall" in the home folder.
    [[nodiscard]] std::filesystem::path videos() const { return home_.path() / "Videos"; }
    [[nodiscard]] std::filesystem::path folder() const { return videos() / "Vornhall"; }
    /// The names of the files in the videos' folder.
    [[nodiscard]] std::vector<std::string> files() const {
        std::vector<std::string> names;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folder(), error)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    ::vornhall::test::ScopedEnvironment environment_;
    ::vornhall::test::TempDir home_;
};

/// The replay interface app with the export: Save works as in the client, headless.
class ExportApp {
public:
    /// `camera`: whether a world camera exists.
    /// `extra` runs on the app before its first frame, after the export's own set-up.
    explicit ExportApp(double length = 60.0, bool camera = true,
                       std::optional<FrameSize> frame = FrameSize{64, 36},
                       const std::function<void(ecs::App&)>& extra = {})
        : ui(length, true, [&](ecs::App& app) {
              ecs::World& world = app.world();
              world.init_resource<render::RenderWorld>();
              world.init_resource<Settings>();
              world.insert_resource(Content{scripted::builtin_pack()});
              world.insert_resource(ExportTestFrame{frame});
              app.init_resource<Toasts>().add_systems(ecs::Update, collect_toasts);
              app.add_plugins(ExportPlugin{});
              if (camera) {
                  world.spawn(render::Camera{}, WorldCamera{});
              }
              if (extra) {
                  extra(app);
              }
          }) {}

    [[nodiscard]] ecs::World& world() { return ui.world(); }
    [[nodiscard]] Exporting* exporting() { return world().get_resource<Exporting>(); }
    [[nodiscard]] ExportWriter* writer() { return world().get_resource<ExportWriter>(); }
    [[nodiscard]] std::vector<Toast>& toasts() { return world().resource<Toasts>().written; }
    [[nodiscard]] std::optional<std::chrono::nanoseconds> time_step() {
        return world().resource<ecs::TimeStep>().fixed;
    }

    /// Presses Save as its click would: the one-shot system runs (and its commands apply).
    void save() { (void)world().run_system(world().register_system_cached(start_export)); }
    /// Runs frames until the export asked for `frames` captures (at most `limit` frames).
    void step_until_issued(std::uint32_t frames, int limit = 50) {
        for (int i = 0; i < limit && exporting() != nullptr && exporting()->issued < frames; ++i) {
            ui.step();
        }
    }
    /// Hands the driver the read-back of `frame` as the renderer would: tight RGBA rows of
    /// the frame's size, filled with `value`.
    void deliver(std::uint32_t frame, std::uint8_t value = 128) {
        ASSERT_NE(exporting(), nullptr);
        const std::size_t bytes = std::size_t{exporting()->width} * exporting()->height * 4;
        world().resource<Taken>().frames.emplace(frame, std::vector<std::uint8_t>(bytes, value));
    }
    /// Gives the video's worker a moment while it holds frames or finishes the file, so that
    /// loops of frames wait for it rather than run out.
    void let_writer_work() {
        const ExportWriter* running = writer();
        if (running != nullptr &&
            (running->finishing != 0 ||
             (running->recorder && running->recorder->frames_in_flight() > 0))) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    /// Whether the state of plain replay watching holds (after any ending).
    void expect_restored() {
        ecs::World& w = world();
        EXPECT_FALSE(w.has_resource<Exporting>());
        EXPECT_FALSE(w.has_resource<SavingVideo>());
        EXPECT_FALSE(w.has_resource<ExportWriter>());
        EXPECT_FALSE(w.has_resource<render::WindowRedrawInterval>());
        EXPECT_TRUE(w.resource<Taken>().frames.empty());
        EXPECT_FALSE(w.resource<ecs::TimeStep>().fixed.has_value());
        for (const render::Camera& camera :
             w.query<const render::Camera&, ecs::With<WorldCamera>>()) {
            EXPECT_TRUE(std::holds_alternative<render::WindowTarget>(camera.target));
        }
        EXPECT_TRUE((w.query<ecs::Entity, ecs::With<FrameReadback>>().is_empty()));
        EXPECT_TRUE((w.query<ecs::Entity, ecs::With<ProgressRoot>>().is_empty()));
        EXPECT_TRUE((w.query<ecs::Entity, ecs::With<ui::UiTargetImage>>().is_empty()));
        for (auto [visibility, parent] :
             w.query<const transform::Visibility&, const ecs::Parent*, ecs::With<ReplayUi>>()) {
            if (parent == nullptr) {
                EXPECT_NE(visibility.mode, transform::Visibility::Mode::Hidden);
            }
        }
        EXPECT_TRUE(ui.watching().paused);
    }

    VideoHome home;
    ReplayUiApp ui;
};

/// Paints a picture to export: the world cameras clear to blue and a red HUD panel covers the
/// top left quarter.
inline void paint_export_stage(ecs::World& world) {
    for (ecs::Mut<render::Camera> camera : world.query<render::Camera&, ecs::With<WorldCamera>>()) {
        camera->clear = render::ClearKind::Custom;
        camera->clear_color = glm::vec4(0.05f, 0.2f, 0.8f, 1.0f);
    }
    ui::Node corner;
    corner.position_type = ui::PositionType::Absolute;
    corner.width = ui::percent(50);
    corner.height = ui::percent(50);
    world.spawn(corner, ui::BackgroundColor{ui::srgba(0.9f, 0.1f, 0.1f, 1.0f)}, HudMovable{},
                transform::Visibility{});
}

/// Marks the green panel of `add_sweeping_panel`.
struct Sweeper {};

/// Moves the sweeping panel along the picture's lower half as game time goes on.
inline void sweep(ecs::Res<ecs::Time> time, ecs::Query<ui::Node&, ecs::With<Sweeper>> nodes) {
    const auto at = static_cast<float>(std::fmod(time->elapsed_secs() * 0.5, 1.0));
    for (ecs::Mut<ui::Node> node : nodes) {
        node->left = ui::percent(at * 80.0f);
    }
}

/// A green HUD panel that crosses the picture as game time goes on, so that no two frames of
/// an export are alike.
inline void add_sweeping_panel(ecs::App& app) {
    app.add_systems(ecs::Update, sweep);
    ui::Node moving;
    moving.position_type = ui::PositionType::Absolute;
    moving.top = ui::percent(60);
    moving.width = ui::percent(20);
    moving.height = ui::percent(30);
    app.world().spawn(moving, ui::BackgroundColor{ui::srgba(0.1f, 0.9f, 0.2f, 1.0f)},
                      HudMovable{}, Sweeper{}, transform::Visibility{});
}

}  // namespace vornhall::play::replay::test
