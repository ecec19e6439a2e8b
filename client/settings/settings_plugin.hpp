#pragma once
// The settings take effect and persist: the record is loaded into `Settings` when the app
// is built, the sound volumes, the interface scale, vertical sync and the window mode
// follow it, Alt+Enter switches between a window and full screen, and the whole file is
// written in every frame in which the record changed. The mouse wheel becomes whole steps
// that key bindings can use.
//
// Values mirrored into the audio, the UI layer and the window are compared first and
// written only when they differ. The record itself is never clamped: the file keeps what
// the record holds, and only what is applied is sanitised.

#include <optional>

#include <glm/vec2.hpp>

#include "engine/app/app.hpp"
#include "engine/platform/window.hpp"

#include "client/settings/key_bindings.hpp"
#include "client/settings/settings.hpp"
#include "client/wc3/sound/sound.hpp"

namespace vornhall::settings {

/// Loads the settings (or takes the record the application loaded already, when `Settings`
/// exists) and inserts `Settings`, `wc3::SoundVolumes` and the UI scale from them, with
/// `Wheel` and `HoldUiScale`. Adds `read_wheel` to PreUpdate after the input and the UI's
/// picking, and to Update `tell_unusable_settings_file` and the chain `toggle_full_screen`,
/// then `save_settings`, `apply_ui_scale`, `apply_vsync` and `apply_window_mode` in no order
/// among themselves, `follow_window_mode` after `apply_window_mode`. Every system runs in
/// every state; none needs a window. The UI layer's scale is the record's interface scale
/// times the window's fit (`window_fit`). The record's screen always names the mode the
/// primary window really has: one the window system refused goes back to that. Starting
/// writes nothing, not even that: a refusal when the window opened reaches the file only with
/// the player's first change.
///
/// A settings file that is there but unusable is told once on screen (a `Toast` naming the
/// copy kept aside); when its bytes could not be kept aside it is never written over and this
/// run's changes are not saved.
struct SettingsPlugin {
    void build(ecs::App& app) const;
};

/// The mouse wheel as key bindings and scroll areas see it in this frame (resource).
struct Wheel {
    /// Pixel scroll (touchpads) gathered toward the next step, positive up; it does not fade
    /// and starts again from 0 when the direction reverses.
    float pixels = 0.0f;
    /// The step that happened in this frame: a line scroll of any size, or 50 gathered pixels.
    std::optional<WheelStep> step;
    /// The pointer is over an interface node in this frame.
    bool over_ui = false;
    bool operator==(const Wheel&) const = default;
};

/// Set while the interface scale slider is held: the interface keeps its size until the
/// left mouse button is released, so it does not change under the pointer (resource).
struct HoldUiScale {
    bool on = false;
    bool operator==(const HoldUiScale&) const = default;
};

/// A volume as the audio gets it: clamped to 0..1; infinite or NaN gives 1.
[[nodiscard]] float sanitize_volume(float volume);

/// The interface scale as the UI layer gets it: clamped to 0.7..1.5; infinite or NaN gives 1.
[[nodiscard]] float sanitize_ui_scale(float scale);

/// The smallest window (logical px) the interface is laid out for at its own size; a
/// smaller window shows it laid out for this size and shrunk to fit.
inline constexpr glm::vec2 fitted_window_size{1280.0f, 720.0f};
/// The most the interface is shrunk: to fit the smallest supported window, 960 × 540; a
/// smaller window shows part of it.
inline constexpr float smallest_window_fit = 0.75f;

/// The factor that shrinks the interface to fit a window of `logical` size: 1 at
/// `fitted_window_size` and larger, else the smaller of the width's and the height's share,
/// never below `smallest_window_fit` (a window of no size counts as fitted).
[[nodiscard]] float window_fit(glm::vec2 logical);

/// The sound volumes of the record's volume section, sanitised.
[[nodiscard]] wc3::SoundVolumes sound_volumes(const Volumes& volume);

/// The window mode a screen setting names (full screen on the window's own monitor).
[[nodiscard]] platform::WindowMode window_mode(Screen screen);

/// The screen setting that names a window mode (`window_mode` the other way).
[[nodiscard]] Screen screen_of(platform::WindowMode mode);

}  // namespace vornhall::settings
