#pragma once
// The record that follows a player's account from device to device: the synced part of the
// settings (everything but the volumes and the graphics options), the hero last chosen and
// the chosen bracket. Plain values only: the record's compact RON text, reading that text
// back, equality, the test against the defaults, and the two conversions between the synced
// part and the local `Settings`. Nothing here keeps state or talks to the server.
//
// Reading is strict: any error anywhere (bad syntax, a wrong kind of value, a wrong record
// name, a field given twice, text after the record, nesting deeper than 128) rejects the
// whole text. Unknown fields at either level are skipped when their value is well-formed,
// missing fields take their defaults, and values are kept as they stand (an odd interface
// scale included: the UI layer sanitises what it applies).

#include <optional>
#include <string>
#include <string_view>

#include "engine/ron/error.hpp"

#include "client/play/shared/prelude.hpp"
#include "client/settings/hud_layout.hpp"
#include "client/settings/key_bindings.hpp"
#include "client/settings/settings.hpp"

namespace vornhall::play {

/// The synced part of the settings: `Settings` without `volume` and `graphics`, its fields in
/// the same order.
struct AccountSettings {
    KeyBindings keys = default_key_bindings();
    Controls controls;
    Interface interface;
    WheelChoices wheel;
    /// The interface scale as set on the settings pages; no bounds here (default 1.0).
    float ui_scale = 1.0f;
    /// The moved HUD parts (default empty).
    HudLayout hud;

    /// Field by field; floats compare as numbers, so a NaN equals nothing and 0.0 equals -0.0.
    bool operator==(const AccountSettings&) const = default;
};

/// What the account keeps: the synced settings, the hero last chosen and the bracket.
struct Synced {
    AccountSettings settings;
    /// The class name of the hero last chosen; none when the account has none (default).
    std::optional<std::string> hero;
    /// The chosen bracket's key ("1v1", "2v2", "3v3", "shuffle"); none when none is (default).
    std::optional<std::string> bracket;

    bool operator==(const Synced&) const = default;
};

/// The synced part of `default_settings()`.
[[nodiscard]] AccountSettings default_account_settings();

/// Reads a record text; the first error with its position otherwise. Logs nothing.
[[nodiscard]] ron::Result<Synced> try_read_synced(std::string_view text);

/// The record an account's settings text holds. No text gives none silently; an unreadable
/// one gives none and logs "the account's settings are unreadable ({position}: {error})".
[[nodiscard]] std::optional<Synced> read_synced(const std::optional<std::string>& text);

/// The record's compact text: no blanks, no record names, every field written,
/// `(settings:(keys:…,controls:…,interface:…,wheel:…,ui_scale:…,hud:{…}),hero:…,bracket:…)`.
[[nodiscard]] std::string write_synced(const Synced& synced);

/// True when the record's settings equal `default_account_settings()`; the hero and the
/// bracket are not looked at.
[[nodiscard]] bool has_default_settings(const Synced& synced);

/// The synced part of local settings (the HUD map copied).
[[nodiscard]] AccountSettings extract_account_settings(const Settings& settings);

/// Puts a synced part into local settings: the key bindings first, repaired at once with
/// `pick_free_key`, then every other synced field. `volume` and `graphics` stay as they are.
void apply_account_settings(Settings& settings, AccountSettings synced);

}  // namespace vornhall::play
