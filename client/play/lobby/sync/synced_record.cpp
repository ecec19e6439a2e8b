/*
 * Converts the account's record between its RON text and `Synced`, and moves the synced part in
 * and out of the local `Settings`. Reading is driven by two field tables, one nested in the other,
 * and starts from the defaults, so the text only has to name what differs. Writing spells out the
 * same names by hand. A further synced field therefore needs a place in the inner table, in
 * `write_synced`, in `extract_account_settings` and in `apply_account_settings`; left out of one
 * of them, it would be lost on the way without an error.
 */
#include "client/play/lobby/sync/synced_record.hpp"

#include <utility>

#include "engine/core/log.hpp"
#include "engine/ron/read.hpp"
#include "engine/ron/reader.hpp"
#include "engine/ron/record.hpp"
#include "engine/ron/writer.hpp"

#include "client/settings/settings_file.hpp"

namespace vornhall::play {
namespace {

constexpr std::string_view log_module = "sync";

// Declared ahead because `synced_fields` takes it as a template argument before its body appears.
ron::Status read_account_settings(ron::Reader& reader, AccountSettings& out);

// NOTE: the section readers are the settings file's own, so a section reads alike in both.
constexpr ron::Field<AccountSettings> account_settings_fields[] = {
    ron::with_default<&AccountSettings::keys, read_key_bindings>("keys"),
    ron::with_default<&AccountSettings::controls, read_controls>("controls"),
    ron::with_default<&AccountSettings::interface, read_interface_options>("interface"),
    ron::with_default<&AccountSettings::wheel, read_wheel_choices>("wheel"),
    ron::with_default<&AccountSettings::ui_scale>("ui_scale"),
    ron::with_default<&AccountSettings::hud, read_hud_layout>("hud"),
};
constexpr ron::RecordDesc<AccountSettings> account_settings_desc{
    "AccountSettings", account_settings_fields, ron::UnknownFields::Skip};

constexpr ron::Field<Synced> synced_fields[] = {
    ron::with_default<&Synced::settings, read_account_settings>("settings"),
    ron::with_default<&Synced::hero>("hero"),
    ron::with_default<&Synced::bracket>("bracket"),
};
constexpr ron::RecordDesc<Synced> synced_desc{"Synced", synced_fields, ron::UnknownFields::Skip};

// Reads the inner record over a full set of defaults, so `(ui_scale:1.2)` gives a scale of 1.2 and
// leaves the other five sections at their default values.
ron::Status read_account_settings(ron::Reader& reader, AccountSettings& out) {
    out = default_account_settings();
    return ron::read_record(reader, account_settings_desc, out);
}

}  // namespace

// Derived from `default_settings()`, so the synced defaults can't drift from the local ones.
AccountSettings default_account_settings() { return extract_account_settings(default_settings()); }

ron::Result<Synced> try_read_synced(std::string_view text) {
    ron::Reader reader(text);
    if (ron::Status s = reader.read_attributes(); !s) {
        return std::unexpected(s.error());
    }
    Synced synced{default_account_settings(), std::nullopt, std::nullopt};
    if (ron::Status s = ron::read_record(reader, synced_desc, synced); !s) {
        return std::unexpected(s.error());
    }
    // Without this check a complete record followed by stray text, such as `() x`, would be
    // accepted.
    if (ron::Status s = reader.expect_end(); !s) {
        return std::unexpected(s.error());
    }
    return synced;
}

std::optional<Synced> read_synced(const std::optional<std::string>& text) {
    if (!text) {
        return std::nullopt;
    }
    ron::Result<Synced> synced = try_read_synced(*text);
    if (!synced) {
        log::warn(log_module, "the account's settings are unreadable ({})",
                  ron::to_string(synced.error()));
        return std::nullopt;
    }
    return std::move(*synced);
}

// The sync keeps this text as `Sync::synced_text`, so the order of the fields matters beyond
// reading: moving one changes the text of an unchanged record. The section writers put down their
// own field names; `ui_scale`, `hero` and `bracket` need the explicit `field` call.
std::string write_synced(const Synced& synced) {
    ron::Writer writer;
    writer.begin_record();
    writer.field("settings");
    writer.begin_record();
    write_key_bindings(writer, synced.settings.keys);
    write_controls(writer, synced.settings.controls);
    write_interface_options(writer, synced.settings.interface);
    write_wheel_choices(writer, synced.settings.wheel);
    writer.field("ui_scale");
    writer.write_f32(synced.settings.ui_scale);
    write_hud_layout(writer, synced.settings.hud);
    writer.end_record();
    writer.field("hero");
    ron::write_value(writer, synced.hero);
    writer.field("bracket");
    ron::write_value(writer, synced.bracket);
    writer.end_record();
    return writer.take();
}

bool has_default_settings(const Synced& synced) {
    return synced.settings == default_account_settings();
}

AccountSettings extract_account_settings(const Settings& settings) {
    return AccountSettings{settings.keys,  settings.controls, settings.interface,
                           settings.wheel, settings.ui_scale, settings.hud};
}

// Takes the part by value so the key bindings and the HUD map can be moved instead of copied.
void apply_account_settings(Settings& settings, AccountSettings synced) {
    settings.keys = std::move(synced.keys);
    pick_free_key(settings.keys);
    settings.controls = synced.controls;
    settings.interface = synced.interface;
    settings.wheel = synced.wheel;
    settings.ui_scale = synced.ui_scale;
    settings.hud = std::move(synced.hud);
}

}  // namespace vornhall::play
