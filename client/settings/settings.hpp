#pragma once
// The player's settings: key bindings, camera controls, volumes, graphics and interface
// options, the callout wheel's choices, the interface scale and the moved HUD parts.
// One value lives in the world as the `Settings` resource; it holds whatever values it was
// given (nothing here clamps), and the features that apply a value clamp what they read.

#include <cstdint>

#include "client/settings/hud_layout.hpp"
#include "client/settings/key_bindings.hpp"

namespace vornhall::settings {

/// Camera and targeting controls.
struct Controls {
    /// How fast dragging turns the camera (default 1.0).
    float camera_speed = 1.0f;
    /// The world camera's view width in degrees across a 16:9 screen (default 90.0).
    float field_of_view = 90.0f;
    /// A click on the ground clears the target (default false).
    bool deselect_on_click = false;

    bool operator==(const Controls&) const = default;
};

/// Sound volumes, 0 silent to 1 full.
struct Volumes {
    /// Overall volume (default 1.0).
    float master = 1.0f;
    /// Sound effects (default 0.8).
    float effects = 0.8f;
    /// Voices (default 0.9).
    float voice = 0.9f;
    /// Interface sounds (default 0.6).
    float interface = 0.6f;
    /// Ambient sound (default 0.35).
    float ambience = 0.35f;
    /// Music (default 0.3).
    float music = 0.3f;
    /// Sounds come from their side as the camera faces (default true).
    bool stereo = true;

    bool operator==(const Volumes&) const = default;
};

/// How far shadows reach.
enum class ShadowQuality : std::uint8_t { Off, Low, Medium, High };
/// The edge smoothing method.
enum class Antialiasing : std::uint8_t { Off, Fxaa, Smaa, Msaa };
/// The window mode.
enum class Screen : std::uint8_t { Windowed, Borderless, Fullscreen };

/// Rendering quality and display options.
struct Graphics {
    /// Default `High`.
    ShadowQuality shadows = ShadowQuality::High;
    /// Light baked into the scenery is shown (default true).
    bool baked_light = true;
    /// Bright spells glow (default true).
    bool bloom = true;
    /// The screen's corners are darkened a little (default true).
    bool vignette = true;
    /// Spells light the ground and walls (default true).
    bool spell_lighting = true;
    /// Melee swings leave a streak (default true).
    bool weapon_trails = true;
    /// Outlines on the target and what is under the cursor (default true).
    bool target_outline = true;
    /// The town's weather (default true; read also as `town_rain`).
    bool weather = true;
    /// Short grass sways around the hero (default true).
    bool grass = true;
    /// Brightness factor of the 3D world (default 1.0).
    float brightness = 1.0f;
    /// Default `Msaa`.
    Antialiasing antialiasing = Antialiasing::Msaa;
    /// Rendering resolution in percent (default 100).
    std::uint8_t resolution = 100;
    /// Frames wait for the screen's refresh (default true).
    bool vsync = true;
    /// The camera sweeps over the arena as a match comes in (default true).
    bool opening_fly_over = true;
    /// Default `Windowed`.
    Screen screen = Screen::Windowed;

    bool operator==(const Graphics&) const = default;
};

/// Interface options and two remembered panel states.
struct Interface {
    bool enemy_plates = true;
    bool friendly_plates = true;
    bool outgoing_numbers = true;
    bool incoming_numbers = true;
    bool offscreen_arrows = true;
    bool cooldown_numbers = true;
    bool show_fps = false;
    bool show_latency = true;
    bool damage_meter = true;
    bool record_matches = true;
    bool class_icons = false;
    /// The lobby's hero list is folded (remembered panel state).
    bool heroes_folded = false;
    /// The social panel is closed (remembered panel state).
    bool social_closed = false;
    bool lock_action_bar = false;

    bool operator==(const Interface&) const = default;
};

/// What the callout wheel offers and whose pings are shown.
struct WheelChoices {
    /// Offer "out of mana" (default false).
    bool out_of_mana = false;
    /// Offer "controlled" (default false).
    bool controlled = false;
    /// Teammates' pings are shown (default true).
    bool teammates = true;

    bool operator==(const WheelChoices&) const = default;
};

/// Everything the player can set (resource).
struct Settings {
    KeyBindings keys = default_key_bindings();
    Controls controls;
    Volumes volume;
    Graphics graphics;
    Interface interface;
    WheelChoices wheel;
    /// Scale factor of the whole interface (default 1.0).
    float ui_scale = 1.0f;
    /// The moved HUD parts (default empty).
    HudLayout hud;

    bool operator==(const Settings&) const = default;
};

/// The numeric options the settings pages show as sliders.
enum class SliderKind : std::uint8_t {
    MasterVolume, EffectsVolume, VoiceVolume, InterfaceVolume, AmbienceVolume, MusicVolume,
    InterfaceScale, CameraSpeed, FieldOfView, Resolution, Brightness,
};

/// A new record with every default.
[[nodiscard]] Settings default_settings();

/// The value the slider of `kind` shows, clamped to the kind's range.
[[nodiscard]] float slider_value(const Settings& settings, SliderKind kind);

/// Stores a slider's value, snapped to the kind's step and kept in its range; a value
/// that is not finite changes nothing.
void set_slider_value(Settings& settings, SliderKind kind, float value);

}  // namespace vornhall::settings
