#include "client/settings/settings_plugin.hpp"

#include <algorithm>
#include <cmath>
#include <expected>
#include <initializer_list>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "engine/core/log_once.hpp"
#include "engine/input/input_plugin.hpp"
#include "engine/input/input_state.hpp"
#include "engine/platform/window_plugin.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "client/base/config_files.hpp"
#include "client/base/toast_message.hpp"
#include "client/settings/first_start.hpp"
#include "client/settings/settings_file.hpp"

namespace vornhall::settings {

using namespace ecs;

namespace {

/// Gathered pixel scroll that makes one wheel step.
constexpr float PIXELS_PER_STEP = 50.0f;
/// How far the UI layer's scale may be from the record's before it is written (2^-23).
constexpr float UI_SCALE_TOLERANCE = 1.1920929e-7f;

/// The settings file as this run found it (resource).
struct SettingsFile {
    /// The file was there but unusable (and was kept aside when it could be).
    std::optional<base::UnusableConfigFile> unusable;
    /// The player was told about the unusable file.
    bool is_told = false;
    /// Saving was refused (logged once), as the unusable file could not be kept.
    log::Once<> refusal{};
    /// The file was written (or a write tried) in this run.
    bool is_written = false;
    /// The record as `follow_window_mode` left it, when its only change since the start was
    /// the screen going back to the mode the window really opened in; not saved while the
    /// record stays so.
    std::optional<Settings> followed_at_start{};
};

void fit_defaults_to_driver(OptRes<render::RenderDriver> driver,
                            OptRes<DefaultAntialiasing> unchosen, ResMut<Settings> settings,
                            Commands cmds);
void read_wheel(OptRes<input::InputState> input, OptRes<ui::HoverMap> hover,
                Query<Entity, With<ui::Node>> nodes, ResMut<Wheel> wheel);
void toggle_full_screen(OptRes<input::InputState> input, ResMut<Settings> settings,
                        Local<std::optional<Screen>> last_full_screen);
void tell_unusable_settings_file(ResMut<SettingsFile> file, MessageWriter<base::Toast> toasts);
void save_settings(Res<Settings> settings, ResMut<wc3::SoundVolumes> volumes,
                   ResMut<SettingsFile> file);
void apply_ui_scale(Res<Settings> settings, Res<HoldUiScale> hold, OptRes<input::InputState> input,
                    OptRes<ui::UiSurface> surface, OptResMut<ui::UiScale> scale);
void apply_vsync(Res<Settings> settings, OptResMut<platform::PrimaryWindow> primary,
                 Local<std::optional<bool>> refused);
void apply_window_mode(Res<Settings> settings, OptResMut<platform::PrimaryWindow> primary);
void follow_window_mode(ResMut<Settings> settings, OptRes<platform::PrimaryWindow> primary,
                        ResMut<SettingsFile> file);

/// Whether a settings text reads as settings.
std::expected<void, std::string> accepts_settings(std::string_view text) {
    ron::Result<Settings> read = read_settings(text);
    if (!read) {
        return std::unexpected(ron::to_string(read.error()));
    }
    return {};
}

/// The line that tells the player about an unusable settings file.
std::string unusable_settings_text(const base::UnusableConfigFile& unusable) {
    if (unusable.copy) {
        return fmt::format(
            "Your settings file couldn't be read, so the game started with the default "
            "settings. A copy of it is kept at {}",
            unusable.copy->string());
    }
    return fmt::format(
        "Your settings file couldn't be read or copied, so the game leaves it as it is and "
        "won't save settings this time. The file is {}",
        unusable.file.string());
}

/// Changed since the system last ran, and not inserted anew in that time.
bool changed(const Res<Settings>& settings) {
    return settings.is_changed() && !settings.is_added();
}

}  // namespace

float sanitize_volume(float volume) {
    return std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 1.0f;
}

float window_fit(glm::vec2 logical) {
    if (!(logical.x > 0.0f) || !(logical.y > 0.0f)) {
        return 1.0f;
    }
    const glm::vec2 share = logical / fitted_window_size;
    return std::clamp(std::min(share.x, share.y), smallest_window_fit, 1.0f);
}

float sanitize_ui_scale(float scale) {
    return std::isfinite(scale) ? std::clamp(scale, 0.7f, 1.5f) : 1.0f;
}

wc3::SoundVolumes sound_volumes(const Volumes& volume) {
    return wc3::SoundVolumes{
        .master = sanitize_volume(volume.master),
        .effects = sanitize_volume(volume.effects),
        .voice = sanitize_volume(volume.voice),
        .interface = sanitize_volume(volume.interface),
        .ambience = sanitize_volume(volume.ambience),
        .music = sanitize_volume(volume.music),
        .stereo = volume.stereo,
    };
}

Screen screen_of(platform::WindowMode mode) {
    switch (mode) {
        case platform::WindowMode::Windowed:
            return Screen::Windowed;
        case platform::WindowMode::BorderlessFullscreen:
            return Screen::Borderless;
        case platform::WindowMode::Fullscreen:
            return Screen::Fullscreen;
    }
    return Screen::Windowed;
}

platform::WindowMode window_mode(Screen screen) {
    switch (screen) {
        case Screen::Windowed:
            return platform::WindowMode::Windowed;
        case Screen::Borderless:
            return platform::WindowMode::BorderlessFullscreen;
        case Screen::Fullscreen:
            return platform::WindowMode::Fullscreen;
    }
    return platform::WindowMode::Windowed;
}

void SettingsPlugin::build(App& app) const {
    // NOTE: the application reads the record once to open its window in the right mode and
    // leaves it in `Settings`; that read is the load, so the file is read once per start.
    World& world = app.world();
    Settings settings =
        world.has_resource<Settings>() ? std::move(world.resource<Settings>()) : load_settings();
    // NOTE: the load kept an unusable file aside already; this finds out whether it could,
    // before anything may write over it.
    SettingsFile file{base::check_config_file("settings", accepts_settings)};
    app.insert_resource(std::move(file))
        .add_message<base::Toast>()
        .insert_resource(sound_volumes(settings.volume))
        .insert_resource(ui::UiScale{sanitize_ui_scale(settings.ui_scale)})
        .insert_resource(std::move(settings))
        .init_resource<Wheel>()
        .init_resource<HoldUiScale>()
        .add_systems(
            PreUpdate,
            system(read_wheel).after(input::InputSystems::Update).after(ui::UiSystems::Input))
        .add_systems(Update, tell_unusable_settings_file)
        .add_systems(Update, chain(fit_defaults_to_driver, toggle_full_screen,
                                   systems(save_settings, apply_ui_scale, apply_vsync,
                                           chain(apply_window_mode, follow_window_mode))));
}

Graphics fit_graphics_to_driver(Graphics graphics, const render::RenderDriver& driver) {
    if (render::is_software_renderer(driver.renderer) &&
        graphics.antialiasing == Antialiasing::Msaa) {
        graphics.antialiasing = Antialiasing::Fxaa;
    }
    return graphics;
}

namespace {

void fit_defaults_to_driver(OptRes<render::RenderDriver> driver,
                            OptRes<DefaultAntialiasing> unchosen, ResMut<Settings> settings,
                            Commands cmds) {
    if (!unchosen || !driver || !driver->is_known()) {
        return;
    }
    cmds.remove_resource<DefaultAntialiasing>();
    const Graphics fitted = fit_graphics_to_driver(settings.get().graphics, driver.get());
    if (fitted != settings.get().graphics) {
        log::info("settings", "{} draws in software, so the default antialiasing is fxaa",
                  driver->renderer);
        settings->graphics = fitted;
    }
}

void read_wheel(OptRes<input::InputState> input, OptRes<ui::HoverMap> hover,
                Query<Entity, With<ui::Node>> nodes, ResMut<Wheel> wheel) {
    Wheel next = wheel.get();
    next.step.reset();
    // NOTE: a notched wheel and a touchpad rarely both scroll in one frame; the lines win.
    float v = 0.0f;
    input::ScrollUnit unit = input::ScrollUnit::Pixel;
    if (input) {
        const input::AccumulatedScroll& scroll = input->scroll;
        if (scroll.lines.y != 0.0f) {
            v = scroll.lines.y;
            unit = input::ScrollUnit::Line;
        } else {
            v = scroll.pixels.y;
        }
    }
    if (v != 0.0f && std::isfinite(v)) {
        if (unit == input::ScrollUnit::Pixel) {
            if (next.pixels * v < 0.0f) {
                next.pixels = 0.0f;
            }
            next.pixels += v;
            if (std::abs(next.pixels) >= PIXELS_PER_STEP) {
                next.step = next.pixels > 0.0f ? WheelStep::Up : WheelStep::Down;
                next.pixels = 0.0f;
            }
        } else {
            next.step = v > 0.0f ? WheelStep::Up : WheelStep::Down;
        }
    }
    next.over_ui =
        hover && std::ranges::any_of(hover->hits, [&](Entity hit) { return nodes.contains(hit); });
    wheel.set_if_neq(next);
}

void toggle_full_screen(OptRes<input::InputState> input, ResMut<Settings> settings,
                        Local<std::optional<Screen>> last_full_screen) {
    if (!input) {
        return;
    }
    using input::KeyCode;
    // NOTE: Alt as it was at the Enter, so a quick Alt+Enter whose keys went down and up
    // within one frame still switches.
    const std::initializer_list<KeyCode> alt = {KeyCode::AltLeft, KeyCode::AltRight};
    if (!input::just_pressed_with(*input, KeyCode::Enter, alt) &&
        !input::just_pressed_with(*input, KeyCode::NumpadEnter, alt)) {
        return;
    }
    const Screen screen = settings.get().graphics.screen;
    if (screen != Screen::Windowed) {
        *last_full_screen = screen;
        settings->graphics.screen = Screen::Windowed;
    } else {
        settings->graphics.screen = last_full_screen->value_or(Screen::Borderless);
    }
}

void tell_unusable_settings_file(ResMut<SettingsFile> file, MessageWriter<base::Toast> toasts) {
    if (!file.get().unusable || file.get().is_told) {
        return;
    }
    toasts.write(
        base::Toast{unusable_settings_text(*file.get().unusable), 10.0f, base::ToastKind::Bad});
    file->is_told = true;
}

void save_settings(Res<Settings> settings, ResMut<wc3::SoundVolumes> volumes,
                   ResMut<SettingsFile> file) {
    if (!changed(settings)) {
        return;
    }
    volumes.set_if_neq(sound_volumes(settings->volume));
    // NOTE: a file whose bytes could not be kept aside is never written over: the player's
    // own settings are worth more than this run's changes.
    if (file.get().unusable && !file.get().unusable->copy) {
        // NOTE: asked through `get` first, so that a refusal told of already marks no change.
        if (!file.get().refusal.has_told() && file->refusal.first()) {
            log::warn("settings", "the settings aren't saved: {} couldn't be kept aside",
                      file.get().unusable->file.string());
        }
        return;
    }
    // NOTE: starting the program writes nothing, not even the window's real mode where the
    // window system refused the saved full screen: the record (and so the game menu) names
    // the window as it is, and the file keeps the player's choice until the player changes
    // something.
    if (file.get().followed_at_start && *settings == *file.get().followed_at_start) {
        return;
    }
    file->followed_at_start.reset();
    file->is_written = true;
    if (std::expected<void, std::string> written =
            base::write_config_file("settings", write_settings(*settings));
        !written) {
        log::warn("settings", "couldn't save the settings: {}", written.error());
    }
}

void apply_ui_scale(Res<Settings> settings, Res<HoldUiScale> hold, OptRes<input::InputState> input,
                    OptRes<ui::UiSurface> surface, OptResMut<ui::UiScale> scale) {
    if (!scale) {
        return;
    }
    if (hold->on && input && input->mouse_buttons.pressed(input::mouse_buttons::left)) {
        return;
    }
    float wanted = sanitize_ui_scale(settings->ui_scale);
    // NOTE: the UI layer's scale is not the record's interface scale alone: it is multiplied
    // by the window's fit, so that a window smaller than `fitted_window_size` shows the
    // interface laid out for that size and shrunk, not cut off at its edges.
    if (surface && surface.get().scale_factor > 0.0f) {
        wanted *= window_fit(surface.get().size / surface.get().scale_factor);
    }
    if (std::abs(wanted - scale.get().value) > UI_SCALE_TOLERANCE) {
        scale->value = wanted;
    }
}

void apply_vsync(Res<Settings> settings, OptResMut<platform::PrimaryWindow> primary,
                 Local<std::optional<bool>> refused) {
    // NOTE: the primary window is the only window there is.
    if (!primary || !primary.get().window) {
        return;
    }
    const bool wanted = settings->graphics.vsync;
    if (primary.get().window->vsync() == wanted) {
        refused->reset();
        return;
    }
    if (*refused == wanted) {
        return;
    }
    // NOTE: a driver that refuses is asked again only after the setting changes, so the log
    // gets one line and not one a frame.
    if (std::expected<void, std::string> set = primary->window->set_vsync(wanted); !set) {
        log::warn("settings", "{}", set.error());
        *refused = wanted;
        return;
    }
    refused->reset();
}

void apply_window_mode(Res<Settings> settings, OptResMut<platform::PrimaryWindow> primary) {
    if (!changed(settings) || !primary || !primary.get().window) {
        return;
    }
    const platform::WindowMode wanted = window_mode(settings->graphics.screen);
    if (primary.get().window->mode() == wanted) {
        return;
    }
    if (std::expected<void, std::string> set = primary->window->set_mode(wanted); !set) {
        log::warn("settings", "{}", set.error());
    }
}

void follow_window_mode(ResMut<Settings> settings, OptRes<platform::PrimaryWindow> primary,
                        ResMut<SettingsFile> file) {
    if (!primary || !primary.get().window) {
        return;
    }
    // NOTE: a mode the window system refused, at a switch or when the window opened, is not
    // shown: the record names the mode the window really has. A refusal at a switch is saved
    // with the switch; one at the start is not (see `save_settings`).
    const Screen real = screen_of(primary.get().window->mode());
    if (settings.get().graphics.screen == real) {
        return;
    }
    const bool is_only_change = !settings.is_changed() || settings.is_added();
    settings->graphics.screen = real;
    if (!is_only_change) {
        file->followed_at_start.reset();
    } else if (!file.get().is_written) {
        file->followed_at_start = settings.get();
    }
}

}  // namespace

}  // namespace vornhall::settings
