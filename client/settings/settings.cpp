#include "client/settings/settings.hpp"

#include <algorithm>
#include <cmath>

namespace vornhall::settings {
namespace {

/// A slider's range, step and the value it shows for a stored value that is not finite.
struct SliderRange {
    float min;
    float max;
    float step;
    float fallback;
};

SliderRange range_of(SliderKind kind) {
    switch (kind) {
        case SliderKind::InterfaceScale: return {0.7f, 1.5f, 0.05f, 1.0f};
        case SliderKind::CameraSpeed: return {0.25f, 2.5f, 0.05f, 1.0f};
        case SliderKind::FieldOfView: return {70.0f, 110.0f, 1.0f, 90.0f};
        case SliderKind::Resolution: return {0.5f, 1.0f, 0.05f, 1.0f};
        case SliderKind::Brightness: return {0.6f, 1.6f, 0.05f, 1.0f};
        default: return {0.0f, 1.0f, 0.01f, 1.0f};
    }
}

/// The float field a kind addresses; null for `Resolution`, which is stored in percent.
float* field_of(Settings& settings, SliderKind kind) {
    switch (kind) {
        case SliderKind::MasterVolume: return &settings.volume.master;
        case SliderKind::EffectsVolume: return &settings.volume.effects;
        case SliderKind::VoiceVolume: return &settings.volume.voice;
        case SliderKind::InterfaceVolume: return &settings.volume.interface;
        case SliderKind::AmbienceVolume: return &settings.volume.ambience;
        case SliderKind::MusicVolume: return &settings.volume.music;
        case SliderKind::InterfaceScale: return &settings.ui_scale;
        case SliderKind::CameraSpeed: return &settings.controls.camera_speed;
        case SliderKind::FieldOfView: return &settings.controls.field_of_view;
        case SliderKind::Brightness: return &settings.graphics.brightness;
        case SliderKind::Resolution: return nullptr;
    }
    return nullptr;
}

}  // namespace

Settings default_settings() {
    return Settings{};
}

float slider_value(const Settings& settings, SliderKind kind) {
    const SliderRange range = range_of(kind);
    if (kind == SliderKind::Resolution) {
        return std::clamp(static_cast<float>(settings.graphics.resolution) / 100.0f, range.min,
                          range.max);
    }
    const float stored = *field_of(const_cast<Settings&>(settings), kind);
    // NOTE: std::clamp keeps a NaN, so a stored value that is not finite shows the
    // slider's own default (volumes clamp infinities to their ends).
    if (std::isnan(stored) || (std::isinf(stored) && kind >= SliderKind::InterfaceScale)) {
        return range.fallback;
    }
    return std::clamp(stored, range.min, range.max);
}

void set_slider_value(Settings& settings, SliderKind kind, float value) {
    if (!std::isfinite(value)) {
        return;
    }
    const SliderRange range = range_of(kind);
    float snapped = std::round(std::clamp(value, range.min, range.max) / range.step) * range.step;
    snapped = std::clamp(snapped, range.min, range.max);
    if (kind == SliderKind::Resolution) {
        settings.graphics.resolution =
            static_cast<std::uint8_t>(std::clamp(std::round(snapped * 100.0f), 0.0f, 255.0f));
        return;
    }
    *field_of(settings, kind) = snapped;
}

}  // namespace vornhall::settings
