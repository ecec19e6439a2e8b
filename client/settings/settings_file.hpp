#pragma once
// The settings as the config file "settings": the exact pretty RON text written (CR LF,
// four-space indentation, trailing commas, no record names) and the reading rules
// (fields in any order, unknown fields skipped, a field given twice refused, missing
// fields defaulted, nesting capped at 128).

#include <string>
#include <string_view>

#include "engine/ron/error.hpp"
#include "engine/ron/fwd.hpp"
#include "client/settings/settings.hpp"

namespace vornhall::settings {

/// The settings to start with: the file's, else the defaults (with a warning when the
/// file is unreadable, and the file kept as "settings.ron.unreadable"), with the
/// communication wheel's key repaired after a file was found.
[[nodiscard]] Settings load_settings();

/// The settings to start with (as `load_settings`) and whether the player chose their
/// antialiasing: false without a file, with an unreadable one, and with one that does not
/// name `antialiasing` in its `graphics` section.
struct LoadedSettings {
    Settings settings;
    bool chooses_antialiasing = false;
};
[[nodiscard]] LoadedSettings load_settings_with_choices();

/// Whether a settings text names `antialiasing` in its `graphics` section (false for a text
/// that is not well-formed).
[[nodiscard]] bool names_antialiasing(std::string_view text);

/// The settings a text holds, or the error with its line and column.
[[nodiscard]] ron::Result<Settings> read_settings(std::string_view text);

/// The text of the settings file.
[[nodiscard]] std::string write_settings(const Settings& settings);

/// Reads the `controls` section (the value after its field name and colon).
[[nodiscard]] ron::Status read_controls(ron::Reader& reader, Controls& out);
/// Writes the `controls` field.
void write_controls(ron::Writer& writer, const Controls& controls);

/// Reads the `interface` section (the value after its field name and colon).
[[nodiscard]] ron::Status read_interface_options(ron::Reader& reader, Interface& out);
/// Writes the `interface` field.
void write_interface_options(ron::Writer& writer, const Interface& interface);

/// Reads the `wheel` section (the value after its field name and colon).
[[nodiscard]] ron::Status read_wheel_choices(ron::Reader& reader, WheelChoices& out);
/// Writes the `wheel` field.
void write_wheel_choices(ron::Writer& writer, const WheelChoices& wheel);

}  // namespace vornhall::settings
