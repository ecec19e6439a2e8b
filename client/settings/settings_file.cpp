/*
 * Converts the whole `Settings` record to and from RON text and loads it when the game starts.
 * Each section has a table pairing field names with struct members, and that table serves both its
 * reading and its writing. The top level uses its table for reading only, while `write_settings`
 * lists the sections by hand, so a new section has to be added in both places. Loading reads the
 * config file, parses it, separately asks whether the text named an antialiasing method, then
 * repairs the callout key. Text that fails to parse leads to defaults, never to a half-filled
 * record.
 */
#include "client/settings/settings_file.hpp"

#include <algorithm>
#include <array>
#include <optional>

#include "engine/core/log.hpp"
#include "engine/ron/enum.hpp"
#include "engine/ron/reader.hpp"
#include "engine/ron/record.hpp"
#include "engine/ron/value.hpp"
#include "engine/ron/writer.hpp"
#include "client/base/config_files.hpp"

namespace vornhall::settings {
namespace {

// Names stand in enumerator order, because position is what ties a text to its value:
// `ShadowQuality::Medium` is 2 and so is the index of "Medium". Reordering the enum or the array
// alone would change the meaning of saved files.
constexpr std::array<std::string_view, 4> shadow_names = {"Off", "Low", "Medium", "High"};
constexpr std::array<std::string_view, 4> antialiasing_names = {"Off", "Fxaa", "Smaa", "Msaa"};
constexpr std::array<std::string_view, 3> screen_names = {"Windowed", "Borderless", "Fullscreen"};

}  // namespace

// The enum overloads stay outside the unnamed namespace so that argument-dependent lookup can find
// them from the record code; the `Graphics` table names no reader for its enum members.
ron::Status read_value(ron::Reader& reader, ShadowQuality& out) {
    return ron::read_unit_enum(reader, "ShadowQuality", shadow_names, out);
}
void write_value(ron::Writer& writer, ShadowQuality value) {
    ron::write_unit_enum(writer, shadow_names, value);
}
ron::Status read_value(ron::Reader& reader, Antialiasing& out) {
    return ron::read_unit_enum(reader, "Antialiasing", antialiasing_names, out);
}
void write_value(ron::Writer& writer, Antialiasing value) {
    ron::write_unit_enum(writer, antialiasing_names, value);
}
ron::Status read_value(ron::Reader& reader, Screen& out) {
    return ron::read_unit_enum(reader, "Screen", screen_names, out);
}
void write_value(ron::Writer& writer, Screen value) {
    ron::write_unit_enum(writer, screen_names, value);
}

namespace {

constexpr ron::Field<Controls> controls_fields[] = {
    ron::with_default<&Controls::camera_speed>("camera_speed"),
    ron::with_default<&Controls::field_of_view>("field_of_view"),
    ron::with_default<&Controls::deselect_on_click>("deselect_on_click"),
};
constexpr ron::RecordDesc<Controls> controls_desc{"Controls", controls_fields,
                                                  ron::UnknownFields::Skip};

// Values are stored as read, without a range check. A `master` of 3.0 stays 3.0 in the record and
// becomes 1.0 only when `sanitize_volume` applies it.
constexpr ron::Field<Volumes> volume_fields[] = {
    ron::with_default<&Volumes::master>("master"),
    ron::with_default<&Volumes::effects>("effects"),
    ron::with_default<&Volumes::voice>("voice"),
    ron::with_default<&Volumes::interface>("interface"),
    ron::with_default<&Volumes::ambience>("ambience"),
    ron::with_default<&Volumes::music>("music"),
    ron::with_default<&Volumes::stereo>("stereo"),
};
constexpr ron::RecordDesc<Volumes> volume_desc{"Volumes", volume_fields, ron::UnknownFields::Skip};

// `names_antialiasing` searches for the literal "antialiasing", so renaming that entry means
// changing the search too.
constexpr ron::Field<Graphics> graphics_fields[] = {
    ron::with_default<&Graphics::shadows>("shadows"),
    ron::with_default<&Graphics::baked_light>("baked_light"),
    ron::with_default<&Graphics::bloom>("bloom"),
    ron::with_default<&Graphics::vignette>("vignette"),
    ron::with_default<&Graphics::spell_lighting>("spell_lighting"),
    ron::with_default<&Graphics::weapon_trails>("weapon_trails"),
    ron::with_default<&Graphics::target_outline>("target_outline"),
    ron::with_alias(ron::with_default<&Graphics::weather>("weather"), "town_rain"),
    ron::with_default<&Graphics::grass>("grass"),
    ron::with_default<&Graphics::brightness>("brightness"),
    ron::with_default<&Graphics::antialiasing>("antialiasing"),
    ron::with_default<&Graphics::resolution>("resolution"),
    ron::with_default<&Graphics::vsync>("vsync"),
    ron::with_default<&Graphics::opening_fly_over>("opening_fly_over"),
    ron::with_default<&Graphics::screen>("screen"),
};
// Skipping unknown fields lets a file with extra names load, but the record has no place for them,
// so the next save drops them.
constexpr ron::RecordDesc<Graphics> graphics_desc{"Graphics", graphics_fields,
                                                  ron::UnknownFields::Skip};

constexpr ron::Field<Interface> interface_fields[] = {
    ron::with_default<&Interface::enemy_plates>("enemy_plates"),
    ron::with_default<&Interface::friendly_plates>("friendly_plates"),
    ron::with_default<&Interface::outgoing_numbers>("outgoing_numbers"),
    ron::with_default<&Interface::incoming_numbers>("incoming_numbers"),
    ron::with_default<&Interface::offscreen_arrows>("offscreen_arrows"),
    ron::with_default<&Interface::cooldown_numbers>("cooldown_numbers"),
    ron::with_default<&Interface::show_fps>("show_fps"),
    ron::with_default<&Interface::show_latency>("show_latency"),
    ron::with_default<&Interface::damage_meter>("damage_meter"),
    ron::with_default<&Interface::record_matches>("record_matches"),
    ron::with_default<&Interface::class_icons>("class_icons"),
    ron::with_default<&Interface::heroes_folded>("heroes_folded"),
    ron::with_default<&Interface::social_closed>("social_closed"),
    ron::with_default<&Interface::lock_action_bar>("lock_action_bar"),
};
constexpr ron::RecordDesc<Interface> interface_desc{"Interface", interface_fields,
                                                    ron::UnknownFields::Skip};

constexpr ron::Field<WheelChoices> wheel_fields[] = {
    ron::with_default<&WheelChoices::out_of_mana>("out_of_mana"),
    ron::with_default<&WheelChoices::controlled>("controlled"),
    ron::with_default<&WheelChoices::teammates>("teammates"),
};
constexpr ron::RecordDesc<WheelChoices> wheel_desc{"WheelChoices", wheel_fields,
                                                   ron::UnknownFields::Skip};

// The reset makes the result independent of what `out` held: a section with only `master: 0.5`
// gives effects 0.8, the struct's default. It also means `out` has lost its old contents even when
// the read fails.
ron::Status read_volumes(ron::Reader& reader, Volumes& out) {
    out = Volumes{};
    return ron::read_record(reader, volume_desc, out);
}

ron::Status read_graphics(ron::Reader& reader, Graphics& out) {
    out = Graphics{};
    return ron::read_record(reader, graphics_desc, out);
}


// Sections pass their own read function, while `ui_scale` is a plain float and needs none. The
// names here must equal those passed to `writer.field` in the write functions, or a saved section
// would be skipped as unknown on the next load.
constexpr ron::Field<Settings> settings_fields[] = {
    ron::with_default<&Settings::keys, read_key_bindings>("keys"),
    ron::with_default<&Settings::controls, read_controls>("controls"),
    ron::with_default<&Settings::volume, read_volumes>("volume"),
    ron::with_default<&Settings::graphics, read_graphics>("graphics"),
    ron::with_default<&Settings::interface, read_interface_options>("interface"),
    ron::with_default<&Settings::wheel, read_wheel_choices>("wheel"),
    ron::with_default<&Settings::ui_scale>("ui_scale"),
    ron::with_default<&Settings::hud, read_hud_layout>("hud"),
};
constexpr ron::RecordDesc<Settings> settings_desc{"Settings", settings_fields,
                                                  ron::UnknownFields::Skip};

}  // namespace

ron::Status read_controls(ron::Reader& reader, Controls& out) {
    out = Controls{};
    return ron::read_record(reader, controls_desc, out);
}

// Emits a name and a value, so it must be called inside an open record, as `write_settings` does
// between `begin_record` and `end_record`.
void write_controls(ron::Writer& writer, const Controls& controls) {
    writer.field("controls");
    ron::write_record(writer, controls_desc, controls);
}

ron::Status read_interface_options(ron::Reader& reader, Interface& out) {
    out = Interface{};
    return ron::read_record(reader, interface_desc, out);
}

void write_interface_options(ron::Writer& writer, const Interface& interface) {
    writer.field("interface");
    ron::write_record(writer, interface_desc, interface);
}

ron::Status read_wheel_choices(ron::Reader& reader, WheelChoices& out) {
    out = WheelChoices{};
    return ron::read_record(reader, wheel_desc, out);
}

void write_wheel_choices(ron::Writer& writer, const WheelChoices& wheel) {
    writer.field("wheel");
    ron::write_record(writer, wheel_desc, wheel);
}

// Starts from the defaults, so `(ui_scale: 1.2)` yields default settings with that one scale
// changed. The callout key is not repaired here; the load does that afterwards.
ron::Result<Settings> read_settings(std::string_view text) {
    ron::Reader reader(text);
    Settings settings = default_settings();
    if (ron::Status s = ron::read_record(reader, settings_desc, settings); !s) {
        return std::unexpected(s.error());
    }
    // A complete record followed by further text is refused as well, so leftovers after the
    // closing parenthesis are not silently ignored.
    if (ron::Status s = reader.expect_end(); !s) {
        return std::unexpected(s.error());
    }
    return settings;
}

std::string write_settings(const Settings& settings) {
    ron::Writer writer(ron::WriterOptions{.pretty = true, .newline = "\r\n"});
    writer.begin_record();
    write_key_bindings(writer, settings.keys);
    write_controls(writer, settings.controls);
    writer.field("volume");
    ron::write_record(writer, volume_desc, settings.volume);
    writer.field("graphics");
    ron::write_record(writer, graphics_desc, settings.graphics);
    write_interface_options(writer, settings.interface);
    write_wheel_choices(writer, settings.wheel);
    writer.field("ui_scale");
    writer.write_f32(settings.ui_scale);
    write_hud_layout(writer, settings.hud);
    writer.end_record();
    return writer.take();
}

// Parses into a generic value because a typed read fills in `Msaa` for a missing field, which then
// looks the same as a chosen `Msaa`. Only the name counts: `(graphics: (shadows: Low))` gives
// false, `(graphics: (antialiasing: Msaa))` gives true.
bool names_antialiasing(std::string_view text) {
    ron::Reader reader(text);
    ron::Value record;
    if (!ron::read_value(reader, record) || record.kind != ron::Value::Kind::Struct) {
        return false;
    }
    for (std::size_t i = 0; i < record.field_names.size(); ++i) {
        // `items` runs parallel to `field_names`, so one index selects both the name and its
        // value.
        const ron::Value& graphics = record.items[i];
        if (record.field_names[i] != "graphics" || graphics.kind != ron::Value::Kind::Struct) {
            continue;
        }
        if (std::ranges::find(graphics.field_names, "antialiasing") !=
            graphics.field_names.end()) {
            return true;
        }
    }
    return false;
}

Settings load_settings() { return load_settings_with_choices().settings; }

LoadedSettings load_settings_with_choices() {
    std::optional<std::string> text = base::read_config_file("settings");
    // Without a file the defaults are returned at once, without passing through `pick_free_key`.
    if (!text) {
        return LoadedSettings{default_settings(), false};
    }
    ron::Result<Settings> read = read_settings(*text);
    Settings settings = default_settings();
    bool chooses_antialiasing = false;
    if (read) {
        settings = std::move(*read);
        // Needs the original text, since the parsed record no longer tells which fields were
        // present. It runs only after `read_settings` accepted that text.
        chooses_antialiasing = names_antialiasing(*text);
    } else {
        const std::string reason = ron::to_string(read.error());
        log::warn("settings", "the saved settings are unreadable ({}); using defaults", reason);
        // NOTE: the first change writes the settings file; the player's own stays aside.
        base::keep_unreadable_config_file("settings", reason);
    }
    // Applies to loaded settings and to the defaults that replace an unreadable file. The repair
    // changes the record in memory; nothing is written back here.
    pick_free_key(settings.keys);
    return LoadedSettings{std::move(settings), chooses_antialiasing};
}

}  // namespace vornhall::settings
