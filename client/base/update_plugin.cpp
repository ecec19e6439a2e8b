/*
 * Shows the download of an update in a small window, starts the game again when it ends, and hands
 * the gate's outcome to the game. Both halves meet in `UpdateStatus`: the updater's systems take a
 * fresh reading of the `UpdateProgress` resource every frame, while `UpdatePlugin` only copies a
 * finished outcome into the game's world. In each updater frame the display system runs first and
 * the restart system second. A start that fails is written back into the same progress, so the
 * display system shows it like a failed download.
 */
#include "client/base/update_plugin.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include <fmt/format.h>

#include "engine/app/time.hpp"
#include "engine/core/log.hpp"
#include "engine/input/input_plugin.hpp"
#include "engine/platform/process.hpp"
#include "engine/platform/window_plugin.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/render/render_world.hpp"
#include "engine/transform/transform.hpp"
#include "engine/ui/color.hpp"
#include "engine/ui/decoration.hpp"
#include "engine/ui/style.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "client/base/remote_assets.hpp"

namespace vornhall::base {

using namespace ecs;

namespace {

// Declared ahead because `build_updater_app` names these systems before their definitions; the
// second unnamed namespace below is the same one within this source file.
void spawn_updater_window(Commands cmds);
void show_update_progress(Res<UpdateProgress> progress, Query<ui::Node&, With<Fill>> fills,
                          Query<ui::Text&, With<Status>> statuses);
void restart_game(Res<UpdateProgress> progress, Res<UpdaterSetup> setup, Local<bool> is_done,
                  MessageWriter<AppExit> exit);
void spawn_updater_camera(Commands cmds);

constexpr float window_width = 520.0f;
constexpr float window_height = 150.0f;
// Leaves 40 pixels free on either side of the bar: (520 − 440) / 2.
constexpr float bar_width = 440.0f;
constexpr float bar_height = 12.0f;
// Used for the renderer's setting and for the camera's own clear, so the two can't drift apart.
constexpr ui::Color clear_color = ui::srgba(0.055f, 0.06f, 0.075f, 1.0f);
constexpr ui::Color title_color = ui::srgba(1.0f, 0.82f, 0.25f, 1.0f);
constexpr ui::Color bar_color = ui::srgba(0.16f, 0.17f, 0.20f, 1.0f);
constexpr ui::Color fill_color = ui::srgba(0.95f, 0.72f, 0.20f, 1.0f);
constexpr ui::Color status_color = ui::srgba(0.8f, 0.8f, 0.82f, 1.0f);
// Decimal megabytes: 52,428,800 bytes are shown as 52.4 MB, not 50.0.
constexpr double megabyte = 1'000'000.0;

}  // namespace

void UpdatePlugin::build(App& app) const {
    const std::string server = trim_server_address(app.world().resource<LaunchOptions>().server);
    const UpdateGateOutcome* outcome = app.world().get_resource<UpdateGateOutcome>();
    // Without a gate outcome the status is still inserted, as idle, so a system that needs the
    // resource finds it.
    if (outcome == nullptr) {
        app.insert_resource(UpdateStatus::idle());
        return;
    }
    app.insert_resource(outcome->status);
    if (outcome->status.kind == UpdateStatus::Kind::Failed) {
        app.insert_resource(DownloadOffer{server + std::string(executable_download_path)});
    }
}

void build_updater_app(App& app, const UpdateProgress& progress, UpdaterSetup setup,
                       bool windowed) {
    // Stays empty when headless. There is then no window whose closing could end the run, hence
    // `DontExit` below; the end comes from the `AppExit` that `restart_game` writes.
    std::optional<platform::WindowConfig> window;
    if (windowed) {
        window = platform::WindowConfig{};
        window->title = "Updating Vornhall";
        window->width = static_cast<int>(window_width);
        window->height = static_cast<int>(window_height);
        // A fixed scale keeps the pixel sizes above valid on a scaled desktop; the layout has no
        // other sizes to fall back on.
        window->scale_factor_override = 1.0f;
        window->resizable = false;
    }
    app.add_plugins(
        MinimalPlugins{}, transform::TransformPlugin{}, input::InputPlugin{},
        platform::WindowPlugin{.primary_window = window,
                               .exit_condition = windowed ? platform::ExitCondition::OnPrimaryClosed
                                                          : platform::ExitCondition::DontExit});
    if (windowed) {
        app.add_plugins(render::RenderPlugin{});
        app.world().resource<render::RenderWorld>().settings.clear_color =
            render::srgb_color(clear_color.r, clear_color.g, clear_color.b, clear_color.a);
        app.add_systems(Startup, spawn_updater_camera);
    }
    // NOTE: the interface comes after the renderer so that it draws.
    app.add_plugins(ui::UiPlugin{});
    app.insert_resource(progress).insert_resource(std::move(setup));
    // Chained so that the frame which finds the download finished sets its text and bar before
    // `restart_game` may ask for the exit.
    app.add_systems(Startup, spawn_updater_window)
        .add_systems(Update, chain(show_update_progress, restart_game));
}

int run_updater_window(const UpdateProgress& progress, UpdaterSetup setup) {
    App app;
    build_updater_app(app, progress, std::move(setup));
    return app.run();
}

std::optional<std::string> format_update_progress(const UpdateStatus& status) {
    switch (status.kind) {
        case UpdateStatus::Kind::Downloading:
            // A missing or zero total allows no share (it would divide by zero), so only the
            // received amount is given. With 31,500,000 of 42,000,000 bytes the text is "Updating
            // the game… 75% (31.5 of 42.0 MB)".
            if (status.total && *status.total != 0) {
                const double share =
                    static_cast<double>(status.received) / static_cast<double>(*status.total);
                return fmt::format("Updating the game… {:.0f}% ({:.1f} of {:.1f} MB)",
                                   share * 100.0, static_cast<double>(status.received) / megabyte,
                                   static_cast<double>(*status.total) / megabyte);
            }
            return fmt::format("Updating the game… {:.1f} MB",
                               static_cast<double>(status.received) / megabyte);
        case UpdateStatus::Kind::Restarting:
            return std::string("Restarting the game…");
        case UpdateStatus::Kind::Idle:
        case UpdateStatus::Kind::Failed:
            return std::nullopt;
    }
    return std::nullopt;
}

namespace {

Entity spawn_text(Commands& cmds, const char* name, std::string text, float size, ui::Color color) {
    return cmds
        .spawn(Name{name}, ui::Text{std::move(text)}, ui::TextFont{{}, size}, ui::TextColor{color})
        .id();
}

// Builds the tree from the top down, because each `set_parent` needs the id of an entity spawned
// before it: root, then title, bar and status under it, and the fill under the bar.
void spawn_updater_window(Commands cmds) {
    ui::Node column;
    column.width = ui::percent(100);
    column.height = ui::percent(100);
    column.flex_direction = ui::FlexDirection::Column;
    column.align_items = ui::AlignItems::Center;
    column.justify_content = ui::JustifyContent::Center;
    column.row_gap = ui::px(14);
    const Entity root = cmds.spawn(Name{"updater root"}, column).id();
    const Entity title = spawn_text(cmds, "updater title", "Updating Vornhall", 22.0f, title_color);
    cmds.entity(title).set_parent(root);
    ui::Node track;
    track.width = ui::px(bar_width);
    track.height = ui::px(bar_height);
    const Entity bar = cmds.spawn(Name{"updater bar"}, track, ui::BackgroundColor{bar_color})
                           .set_parent(root)
                           .id();
    ui::Node filled;
    // A percentage of the parent bar, not of the window: at 50% the fill is 220 of the bar's 440
    // pixels wide.
    filled.width = ui::percent(0);
    filled.height = ui::percent(100);
    cmds.spawn(Name{"updater fill"}, Fill{}, filled, ui::BackgroundColor{fill_color})
        .set_parent(bar);
    const Entity status =
        spawn_text(cmds, "updater status", "Starting the download…", 14.0f, status_color);
    // The marker sets this text apart from the title, which is a `ui::Text` too and would
    // otherwise be overwritten with the status.
    cmds.entity(status).insert(Status{}).set_parent(root);
}

// Changes the bar only while a download with a known total runs; in every other state it keeps its
// last width. Width and text are compared before they are written, so a frame without news leaves
// the nodes untouched.
void show_update_progress(Res<UpdateProgress> progress, Query<ui::Node&, With<Fill>> fills,
                          Query<ui::Text&, With<Status>> statuses) {
    const UpdateStatus status = read_update_progress(*progress);
    if (status.kind == UpdateStatus::Kind::Downloading && status.total && *status.total != 0) {
        const double share =
            static_cast<double>(status.received) / static_cast<double>(*status.total);
        // Held at 100% so that the fill can't outgrow its bar when more bytes arrive than the
        // total announced.
        const ui::Val width = ui::percent(static_cast<float>(std::min(share, 1.0) * 100.0));
        for (Mut<ui::Node> fill : fills) {
            if (fill.get().width != width) {
                fill->width = width;
            }
        }
    }
    // The formatter gives nothing for a failure, so that text is made here; an idle status ends up
    // as an empty line.
    const std::string text = status.kind == UpdateStatus::Kind::Failed
                                 ? fmt::format("Couldn't update: {}", status.failure)
                                 : format_update_progress(status).value_or(std::string());
    for (Mut<ui::Text> status_text : statuses) {
        if (status_text.get().value != text) {
            status_text->value = text;
        }
    }
}

// Starts the game once the download has ended either way: after a failure the player still gets
// the game, along with the reason. The flag is local to the system and lasts between frames. It is
// set before the attempt, because a start that fails writes `Failed`, which would pass the check
// below and cause a new attempt every frame.
void restart_game(Res<UpdateProgress> progress, Res<UpdaterSetup> setup, Local<bool> is_done,
                  MessageWriter<AppExit> exit) {
    if (*is_done) {
        return;
    }
    const UpdateStatus status = read_update_progress(*progress);
    if (status.kind != UpdateStatus::Kind::Restarting &&
        status.kind != UpdateStatus::Kind::Failed) {
        return;
    }
    *is_done = true;
    // One environment variable tells the new process how the update went: either a plain "1" or
    // the failure's text.
    const std::pair<std::string, std::string> variable =
        status.kind == UpdateStatus::Kind::Restarting
            ? std::pair<std::string, std::string>{updated_variable, "1"}
            : std::pair<std::string, std::string>{update_failed_variable, status.failure};
    std::expected<std::filesystem::path, std::string> executable =
        setup->executable ? std::expected<std::filesystem::path, std::string>(*setup->executable)
                          : platform::executable_path();
    std::vector<std::string> arguments;
    if (setup->arguments) {
        arguments = *setup->arguments;
    } else {
        arguments = process_arguments();
        // The process's own list begins with the program name, which must not be passed on as an
        // argument; arguments from the setup come without it. The check is needed because erasing
        // from an empty vector is undefined.
        if (!arguments.empty()) {
            arguments.erase(arguments.begin());
        }
    }
    // An executable that couldn't be found takes the same path as a failed start, with its own
    // error as the reason.
    std::expected<void, std::string> started =
        executable ? platform::start_process(*executable, arguments, std::span(&variable, 1))
                   : std::expected<void, std::string>(std::unexpected(executable.error()));
    if (started) {
        log::info("client", "starting the game");
        exit.write(AppExit::success());
        return;
    }
    // No exit is requested here, so the window stays open and the next frame shows "Couldn't
    // update: the game didn't start (…); start it again".
    write_update_progress(
        *progress, UpdateStatus::failed(
                       fmt::format("the game didn't start ({}); start it again", started.error())));
}

void spawn_updater_camera(Commands cmds) {
    render::Camera camera;
    camera.kind = render::CameraKind::Ui2d;
    camera.clear = render::ClearKind::Custom;
    camera.clear_color =
        render::srgb_color(clear_color.r, clear_color.g, clear_color.b, clear_color.a);
    cmds.spawn(camera);
}

}  // namespace
}  // namespace vornhall::base
