/*
 * Publishes to the game how an update ended, and builds the small updater app that shows a
 * download's progress and then starts the game again. In that app show_update_progress and
 * restart_game both poll the UpdateProgress resource: the first turns it into the fill's width and
 * the status text, the second waits for the download to end, starts the executable and exits. The
 * boxes and texts are plain data; with a window, separate quads draw the bar and take their width
 * from the fill's box, so drawing has to follow the progress system.
 */
#include "client/src/update_plugin.hpp"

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
#include "client/src/remote_assets.hpp"

namespace vornhall::client {

using namespace ecs;

namespace {

// These systems are declared ahead because build_updater_app registers them before their
// definitions further down.
void spawn_updater_window(Commands cmds);
void show_update_progress(Res<UpdateProgress> progress, Query<UpdaterBox&, With<Fill>> fills,
                          Query<UpdaterText&, With<Status>> statuses);
void restart_game(Res<UpdateProgress> progress, Res<UpdaterSetup> setup, Local<bool> is_done,
                  MessageWriter<AppExit> exit);
void spawn_bar_quads(Commands cmds, ResMut<render::RenderWorld> render_world);
// `struct FillQuad` inside the parameter list also declares the marker type in this unnamed
// namespace, where it is defined later.
void draw_progress_bar(Query<const UpdaterBox&, With<Fill>> fills,
                       Query<transform::Transform&, With<struct FillQuad>> quads);

constexpr float window_width = 520.0f;
constexpr float window_height = 150.0f;
constexpr float bar_width = 440.0f;
constexpr float bar_height = 12.0f;
constexpr glm::vec4 title_color{1.0f, 0.82f, 0.25f, 1.0f};
constexpr glm::vec4 bar_color{0.16f, 0.17f, 0.20f, 1.0f};
constexpr glm::vec4 fill_color{0.95f, 0.72f, 0.20f, 1.0f};
constexpr glm::vec4 status_color{0.8f, 0.8f, 0.82f, 1.0f};
// Decimal megabytes: 1,500,000 bytes show as 1.5 MB.
constexpr double megabyte = 1'000'000.0;

/// The renderer's linear colour of an interface colour (given in sRGB, as the interface's are).
glm::vec4 drawn_color(glm::vec4 color) { return render::srgb_color(color.r, color.g, color.b, color.a); }

}  // namespace

// Either way an UpdateStatus resource is inserted, idle when there is no outcome to report. Only a
// failed update adds a DownloadOffer.
void UpdatePlugin::build(App& app) const {
    const std::string server = trim_server_address(app.world().resource<LaunchOptions>().server);
    const std::optional<UpdateStatus> outcome = update_outcome();
    if (!outcome) {
        app.insert_resource(UpdateStatus::idle());
        return;
    }
    app.insert_resource(*outcome);
    if (outcome->kind == UpdateStatus::Kind::Failed) {
        app.insert_resource(DownloadOffer{server + "/download/Vornhall.exe"});
    }
}

// Without a window the same systems run, but nothing is drawn and no window's closing can end the
// app; it then runs until an AppExit is written, as restart_game does once the game has started.
void build_updater_app(App& app, const UpdateProgress& progress, UpdaterSetup setup,
                       bool windowed) {
    std::optional<platform::WindowConfig> window;
    if (windowed) {
        window = platform::WindowConfig{};
        window->title = "Updating Vornhall";
        window->width = static_cast<int>(window_width);
        window->height = static_cast<int>(window_height);
        // Keeps the window's units equal to pixels on scaled displays, so the fixed sizes above
        // hold.
        window->scale_factor_override = 1.0f;
        window->resizable = false;
    }
    app.add_plugins(MinimalPlugins{}, transform::TransformPlugin{}, input::InputPlugin{},
                    platform::WindowPlugin{.primary_window = window,
                                           .exit_condition = windowed
                                                                 ? platform::ExitCondition::OnPrimaryClosed
                                                                 : platform::ExitCondition::DontExit});
    app.insert_resource(progress).insert_resource(std::move(setup));
    // Chained so that the status text for a finished download is set before restart_game acts on
    // it in the same update.
    app.add_systems(Startup, spawn_updater_window)
        .add_systems(Update, chain(show_update_progress, restart_game));
    if (windowed) {
        // NOTE: only the bar is drawn for now; the texts wait for the interface layer.
        app.add_plugins(render::RenderPlugin{});
        // Has to come after the render plugin is added, as the RenderWorld resource is looked up
        // at once.
        app.world().resource<render::RenderWorld>().settings.clear_color =
            drawn_color(updater_clear_color);
        // Drawing after show_update_progress lets the quad use the width set in this update, not
        // the one before.
        app.add_systems(Startup, system(spawn_bar_quads).after(spawn_updater_window))
            .add_systems(Update, system(draw_progress_bar).after(show_update_progress));
    }
}

int run_updater_window(const UpdateProgress& progress, UpdaterSetup setup) {
    App app;
    build_updater_app(app, progress, std::move(setup));
    return app.run();
}

std::optional<std::string> format_update_progress(const UpdateStatus& status) {
    switch (status.kind) {
        case UpdateStatus::Kind::Downloading:
            if (status.total && *status.total != 0) {
                const double share =
                    static_cast<double>(status.received) / static_cast<double>(*status.total);
                return fmt::format("Updating the game… {:.0f}% ({:.1f} of {:.1f} MB)",
                                   share * 100.0, static_cast<double>(status.received) / megabyte,
                                   static_cast<double>(*status.total) / megabyte);
            }
            return fmt::format("Updating the game… {:.1f} MB",
                               static_cast<double>(status.received) / megabyte);
        case UpdateStatus::Kind::Restarting: return std::string("Restarting the game…");
        case UpdateStatus::Kind::Idle:
        case UpdateStatus::Kind::Failed: return std::nullopt;
    }
    // Reached only if the kind holds none of the listed values.
    return std::nullopt;
}

namespace {

/// The fill quad of the drawn progress bar.
struct FillQuad {};

// Builds the tree of root, title, bar with its fill, and status line. The Fill and Status markers
// are how the later systems find the two entities that change.
void spawn_updater_window(Commands cmds) {
    const Entity root = cmds.spawn(Name{"updater root"},
                                   UpdaterBox{100.0f, true, 100.0f, true, glm::vec4(0.0f)})
                            .id();
    cmds.spawn(Name{"updater title"}, UpdaterText{"Updating Vornhall", 22.0f, title_color})
        .set_parent(root);
    const Entity bar = cmds.spawn(Name{"updater bar"},
                                  UpdaterBox{bar_width, false, bar_height, false, bar_color})
                           .set_parent(root)
                           .id();
    // The fill's width is a percentage of the bar, from 0 to 100, not a length like the bar's own.
    cmds.spawn(Name{"updater fill"}, Fill{}, UpdaterBox{0.0f, true, 100.0f, true, fill_color})
        .set_parent(bar);
    cmds.spawn(Name{"updater status"}, Status{},
               UpdaterText{"Starting the download…", 14.0f, status_color})
        .set_parent(root);
}

// Outside Downloading, or without a usable total, the fill keeps its last width; the text is
// worked out in every state.
void show_update_progress(Res<UpdateProgress> progress, Query<UpdaterBox&, With<Fill>> fills,
                          Query<UpdaterText&, With<Status>> statuses) {
    const UpdateStatus status = read_update_progress(*progress);
    if (status.kind == UpdateStatus::Kind::Downloading && status.total && *status.total != 0) {
        const double share =
            static_cast<double>(status.received) / static_cast<double>(*status.total);
        // Capped so that more bytes than announced still fill just the bar: 6 MB of 5 MB gives
        // 100, not 120.
        const float width = static_cast<float>(std::min(share, 1.0) * 100.0);
        for (Mut<UpdaterBox> fill : fills) {
            // Compared first, so an unchanged width is not written again; the status text below is
            // treated alike.
            if (fill.get().width != width) {
                fill->width = width;
            }
        }
    }
    const std::string text = status.kind == UpdateStatus::Kind::Failed
                                 ? fmt::format("Couldn't update: {}", status.failure)
                                 : format_update_progress(status).value_or(std::string());
    for (Mut<UpdaterText> status_text : statuses) {
        if (status_text.get().text != text) {
            status_text->text = text;
        }
    }
}

// Acts once, on the first update that finds the download finished or failed. A failed update
// starts the game too, with the reason handed over in an environment variable.
void restart_game(Res<UpdateProgress> progress, Res<UpdaterSetup> setup, Local<bool> is_done,
                  MessageWriter<AppExit> exit) {
    // The flag lasts between runs and is set before the attempt, so a start that fails is not
    // tried again each update.
    if (*is_done) {
        return;
    }
    const UpdateStatus status = read_update_progress(*progress);
    if (status.kind != UpdateStatus::Kind::Restarting &&
        status.kind != UpdateStatus::Kind::Failed) {
        return;
    }
    *is_done = true;
    const std::pair<std::string, std::string> variable =
        status.kind == UpdateStatus::Kind::Restarting
            ? std::pair<std::string, std::string>{"KYR_UPDATED", "1"}
            : std::pair<std::string, std::string>{"KYR_UPDATE_FAILED", status.failure};
    // A path in the setup wins over the one the platform reports. A failed lookup is kept as an
    // error and joins a failed start in `started` below, so both end in the same message.
    std::expected<std::filesystem::path, std::string> executable =
        setup->executable ? std::expected<std::filesystem::path, std::string>(*setup->executable)
                          : platform::executable_path();
    std::vector<std::string> arguments;
    if (setup->arguments) {
        arguments = *setup->arguments;
    } else {
        arguments = process_arguments();
        // The first process argument is the program itself, which start_process receives
        // separately; erasing from an empty list would be undefined. Arguments given in the setup
        // are passed unchanged.
        if (!arguments.empty()) {
            arguments.erase(arguments.begin());
        }
    }
    std::expected<void, std::string> started =
        executable ? platform::start_process(*executable, arguments, std::span(&variable, 1))
                   : std::expected<void, std::string>(std::unexpected(executable.error()));
    if (started) {
        log::info("client", "starting the game");
        exit.write(AppExit::success());
        return;
    }
    // Replaces the finished status with a failure and writes no exit, so the app keeps running and
    // show_update_progress shows the reason on its next run.
    write_update_progress(*progress,
                          UpdateStatus::failed(fmt::format(
                              "the game didn't start ({}); start it again", started.error())));
}

// Sets up a flat scene for the bar: an orthographic camera sized by the window's height, so quads
// can use the window's measures, and no tonemapping, which would shift the interface colours.
void spawn_bar_quads(Commands cmds, ResMut<render::RenderWorld> render_world) {
    render::Camera camera;
    camera.projection = render::OrthographicProjection{window_height, -100.0f, 100.0f};
    camera.tonemapping = render::Tonemapping::None;
    camera.clear = render::ClearKind::Custom;
    camera.clear_color = drawn_color(updater_clear_color);
    cmds.spawn(camera, transform::Transform::from_xyz(0.0f, 0.0f, 10.0f));
    // One unit cube serves both quads; each gets its size from its transform's scale.
    const render::Handle<render::Mesh> unit =
        render_world->meshes.add(render::make_cuboid(glm::vec3(1.0f)));
    const auto quad = [&](glm::vec4 color, float z, float width) {
        render::StandardMaterial material;
        material.base_color = drawn_color(color);
        material.unlit = true;
        material.fog_enabled = false;
        transform::Transform place = transform::Transform::from_xyz(0.0f, 0.0f, z);
        place.scale = glm::vec3(width, bar_height, 0.1f);
        return cmds.spawn(render::Mesh3d{unit},
                          render::MeshMaterial3d{render_world->materials.add(material)}, place,
                          render::NotShadowCaster{}, render::NotShadowReceiver{});
    };
    (void)quad(bar_color, 0.0f, bar_width);
    // Lies in front of the bar at z 1 and starts empty; draw_progress_bar finds it by its marker
    // and sets both its scale and position.
    quad(fill_color, 1.0f, 0.0f).insert(FillQuad{});
}

// A quad scales about its centre, so it is also moved to hold its left edge at the bar's. At 25
// percent the width is 110 and the centre is -220 + 55 = -165, so the fill spans -220 to -110.
void draw_progress_bar(Query<const UpdaterBox&, With<Fill>> fills,
                       Query<transform::Transform&, With<FillQuad>> quads) {
    for (const UpdaterBox& fill : fills) {
        const float width = bar_width * std::clamp(fill.width, 0.0f, 100.0f) / 100.0f;
        for (Mut<transform::Transform> quad : quads) {
            // The small minimum keeps the scale from becoming zero, which would make the transform
            // impossible to invert.
            const glm::vec3 scale(std::max(width, 0.001f), bar_height, 0.1f);
            const glm::vec3 at(-bar_width / 2.0f + width / 2.0f, 0.0f, 1.0f);
            if (quad.get().scale != scale || quad.get().translation != at) {
                quad->scale = scale;
                quad->translation = at;
            }
        }
    }
}

}  // namespace
}  // namespace vornhall::client
