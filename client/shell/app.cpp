#include "client/shell/app.hpp"

#include <chrono>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

#include "engine/app/profile.hpp"
#include "engine/app/time.hpp"
#include "engine/asset/asset_plugin.hpp"
#include "engine/audio/audio_plugin.hpp"
#include "engine/core/log.hpp"
#include "engine/input/input_plugin.hpp"
#include "engine/platform/window_plugin.hpp"
#include "engine/render/program_cache.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/render/render_world.hpp"
#include "engine/transform/transform.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "client/account/session.hpp"
#include "client/base/config_files.hpp"
#include "client/base/crash_report.hpp"
#include "client/base/heap_trim/heap_trim.hpp"
#include "client/base/launch_options.hpp"
#include "client/base/lean_shaders/lean_shaders.hpp"
#include "client/base/log_file.hpp"
#include "client/base/remote_assets.hpp"
#include "client/base/text_entry/text_entry.hpp"
#include "client/base/underlay/underlay.hpp"
#include "client/base/update_plugin.hpp"
#include "client/base/window_icon/window_icon.hpp"
#include "client/play/play_plugin.hpp"
#include "client/settings/first_start.hpp"
#include "client/settings/settings_file.hpp"
#include "client/settings/settings_plugin.hpp"
#include "client/viewer/viewer_plugin.hpp"
#include "client/wc3/wc3_plugin.hpp"
#include "content/patch_notes/patch_notes.hpp"

namespace vornhall::client {
namespace {

/// The longest the exit waits for the session files still to be written.
constexpr std::chrono::milliseconds session_files_limit{500};

/// The sampler of every image that names none of its own.
render::Sampler default_image_sampler() {
    render::Sampler sampler;
    sampler.mag_filter = render::FilterMode::Linear;
    sampler.min_filter = render::FilterMode::Linear;
    sampler.mipmap_filter = render::FilterMode::Linear;
    sampler.address_u = render::AddressMode::Repeat;
    sampler.address_v = render::AddressMode::Repeat;
    sampler.anisotropy = 16.0f;
    return sampler;
}

}  // namespace

void build_app(ecs::App& app) { build_app(app, base::process_arguments()); }

int run_client(ecs::App& app) {
    const int status = app.run();
    // NOTE: a session kept just before the end is still written; the secret service is asked
    // no more, so this never holds the exit up for long.
    if (!account::finish_session_files(session_files_limit)) {
        log::warn("client", "the session files were still being written at the exit");
    }
    log::info("client", "exiting with status {}", status);
    return status;
}

void build_app(ecs::App& app, std::span<const std::string> args) {
    // NOTE: the version text is built before the log opening installs the crash hook, so a
    // crash never reads the patch notes on the crashing thread; building it logs nothing. The
    // log file comes next so that everything assembly logs lands in it; without one the log
    // stays on standard error.
    (void)content::game_version();
    (void)base::open_client_log();
    base::log_missing_user_folders();
    // NOTE: before the window opens: the window system's library waits on a silent bus for
    // good.
    (void)account::hide_silent_session_bus();
    std::optional<base::LaunchOptions> options;
    if (std::optional<base::ParsedOptions> parsed = base::parse_options_with_warnings(args)) {
        for (const std::string& warning : parsed->warnings) {
            log::warn("client", "{}", warning);
        }
        options = std::move(parsed->options);
    }

    const std::optional<std::filesystem::path> cache = base::cache_dir();
    if (options) {
        // NOTE: the streamed source must be the default before the asset plugin is added.
        asset::AssetSources sources;
        sources.set_default(base::streamed_asset_source(options->server, cache));
        app.insert_resource(std::move(sources));
    }

    // NOTE: the driver's linked shader programs are kept in the cache folder, so a later run
    // loads them instead of compiling.
    if (cache) {
        app.insert_resource(
            render::ProgramCache{*cache / "programs", std::string(content::game_version())});
    }
    if (options && options->profile) {
        app.insert_resource(ecs::FrameProfiler(
            ecs::FrameProfiler::Options{.window_seconds = *options->profile}));
    }

    platform::WindowConfig window;
    window.title = "Vornhall";
    std::optional<settings::Settings> settings;
    bool chooses_antialiasing = true;
    if (options) {
        settings::LoadedSettings loaded = settings::load_settings_with_choices();
        settings = std::move(loaded.settings);
        chooses_antialiasing = loaded.chooses_antialiasing;
        window.mode = settings::window_mode(settings->graphics.screen);
        window.vsync = settings->graphics.vsync;
    }

    app.add_plugins(ecs::MinimalPlugins{}, transform::TransformPlugin{}, input::InputPlugin{},
                    platform::WindowPlugin{.primary_window = window,
                                           .exit_condition = platform::ExitCondition::OnAllClosed},
                    asset::AssetPlugin{.file_path = "dist/assets"}, render::RenderPlugin{},
                    ui::UiPlugin{}, audio::AudioPlugin{});
    app.world().resource<render::RenderWorld>().settings.default_sampler = default_image_sampler();

    // NOTE: the previous run's report always goes to the official server, whatever --server says;
    // the upload logs how it ended.
    if (base::send_previous_crash_report(cache, base::OFFICIAL_SERVER)) {
        log::info("client", "sending the report of the last crash");
    }

    app.add_plugins(wc3::Wc3Plugin{}, base::UnderlayPlugin{}, base::TextEntryPlugin{},
                    base::WindowIconPlugin{});
    if (options) {
        // NOTE: the play plugin reads `LaunchOptions` while it is built.
        app.insert_resource(*options);
        // NOTE: the settings plugin takes over the record read for the window, so the file
        // is read once.
        app.insert_resource(std::move(*settings));
        if (!chooses_antialiasing) {
            app.insert_resource(settings::DefaultAntialiasing{});
        }
        app.add_plugins(base::LeanShadersPlugin{}, play::PlayPlugin{}, base::UpdatePlugin{},
                        base::HeapTrimPlugin{});
    } else {
        app.add_plugins(viewer::ViewerPlugin{});
    }
}

}  // namespace vornhall::client
