// The settings pages' building blocks (section headers, slider rows, check box rows, menu and
// value buttons), what each check box and slider stands for, and `drag_sliders`.

#include <algorithm>
#include <array>
#include <cmath>

#include <fmt/format.h>

#include "engine/input/keyboard.hpp"
#include "engine/input/mouse.hpp"

#include "client/play/menu/menu.hpp"
#include "client/play/menu/menu_style.hpp"
#include "client/play/shared/sounds_record.hpp"
#include "client/settings/settings_plugin.hpp"
#include "client/toolkit/button.hpp"
#include "client/wc3/sound/sound.hpp"

namespace vornhall::play::menu {

using namespace vornhall::ecs;

namespace {

/// Appends `action` to `Pressed` (the observers of every menu control).
void push_action(const MenuAction& action, ResMut<Pressed>& pressed);
/// The sound channel a volume slider previews on; none for the other sliders.
std::optional<wc3::SoundChannel> preview_channel(SliderKind kind);
/// `value` snapped to twentieths of the slider's span.
float snap_to_twentieths(SliderKind kind, float value);
// Plays the interface click on the slider's own channel, so the player hears the new level at
// once.
void play_preview(SliderKind kind, const Sounds* sounds, MessageWriter<wc3::SoundCue>& cues);
/// The menu texts' shadow: black at 0.9, one pixel right and down.
ui::TextShadow menu_text_shadow() {
    return ui::TextShadow{ui::srgba(0.0f, 0.0f, 0.0f, 0.9f), {1.0f, 1.0f}};
}
/// The name of a value button (its label changes).
std::string value_name(const MenuValue& value) {
    // The label of such a button is rewritten by the refresh, so the entity is named after the
    // action it shows. Slider and quick bind texts fall through to the plain name at the end.
    if (const auto* binding = std::get_if<menu_value::BindingText>(&value.value)) {
        return fmt::format("binding {}", action_name(binding->action));
    }
    if (std::holds_alternative<menu_value::ResetPageLabel>(value.value)) {
        return "Reset Page";
    }
    return "value button";
}
/// A menu button with its label; the label shows `value` when one is given.
Entity spawn_button(ChildSpawner& parent, float width, const Label& label, MenuAction action,
                    std::optional<MenuValue> value);

// Both views point at string literals, so the `ToggleText` copies made from a row stay valid for
// the whole run.
struct ToggleRow {
    std::string_view label;
    std::string_view tip;
};

// Indexed by the numeric value of `ToggleKind::Field`, so rows must keep the order of that enum:
// `DeselectOnClick` is row 0, `WheelCallout` row 23, `Stereo` row 25. A field inserted in the enum
// needs its row at the same place, or every later check box shows its neighbour's words.
constexpr std::array<ToggleRow, 26> toggle_rows{{
    {"Deselect on click", "Clicking the ground clears your target. Off: only Esc does."},
    {"Enemy name plates", "Names and health bars over enemies."},
    {"Friendly name plates", "Names and health bars over your side."},
    {"Damage and healing you deal", "Numbers pop over your target."},
    {"Damage and healing you take", "Numbers scroll up the middle of the screen."},
    {"Off-screen enemy arrows", "Arrows at the screen's edge point to enemies out of view."},
    {"Cooldown numbers", "Seconds left on the action bar's cooldowns."},
    {"Show frame rate", "Frames per second, in the top right corner."},
    {"Show latency",
     "Your round trip to the server in milliseconds, in the top right corner."},
    {"Damage meter",
     "Your damage and healing by spell, in arena matches and in town. Drag its title bar to "
     "move it."},
    {"Record my matches",
     "Keeps your latest arena match: watch it again from the scoreboard or the menu's Watch "
     "Last Match, save it as a video, and see the scoreboard's graphs. The next match replaces "
     "it."},
    {"Class icons on unit frames",
     "Unit frames show each hero's class icon instead of their face."},
    {"Lock action bar",
     "Spells stay put on the action bar when you click them. Hold Shift to drag one anyway."},
    {"Baked lighting", "Light and shade baked into the scenery."},
    {"Bloom", "Bright spells and effects glow."},
    {"Vignette", "The screen's corners darken a little, drawing the eye to the middle."},
    {"Spell lighting", "Spells light the ground and walls around them."},
    {"Weapon trails", "Melee swings leave a brief streak behind the weapon."},
    {"Target outline",
     "A soft outline marks your target, and a fainter one what's under the cursor."},
    {"Weather",
     "The town's weather: now and then it rains, for everyone at once. Arenas stay dry."},
    {"Grass", "Short grass sways on grassy ground around you."},
    {"Vertical sync",
     "Wait for the screen's refresh. Off: as many frames as the machine can draw."},
    {"Opening fly-over",
     "As a match comes in, the camera sweeps over the arena and down behind your hero."},
    {"Out of mana", "You're out of mana (heroes on mana)."},
    {"Show teammates' pings",
     "Their markers on the floor, banners, chat lines and sound. Off: only your own."},
    {"Stereo",
     "Hear which side a sound comes from, as the camera faces. Off: the same in both ears."},
}};

/// The field a check box flips; null for the callouts without a setting.
bool* toggle_field(Settings& s, ToggleKind toggle) {
    // The one mapping from check box to setting, shared by `toggle_value` and `flip_toggle`, so
    // the tick and the click can't disagree about the field. The pointer leads into `s` and is
    // good only as long as `s` is.
    switch (toggle.field) {
        case ToggleKind::DeselectOnClick: return &s.controls.deselect_on_click;
        case ToggleKind::EnemyPlates: return &s.interface.enemy_plates;
        case ToggleKind::FriendlyPlates: return &s.interface.friendly_plates;
        case ToggleKind::OutgoingNumbers: return &s.interface.outgoing_numbers;
        case ToggleKind::IncomingNumbers: return &s.interface.incoming_numbers;
        case ToggleKind::OffscreenArrows: return &s.interface.offscreen_arrows;
        case ToggleKind::CooldownNumbers: return &s.interface.cooldown_numbers;
        case ToggleKind::ShowFps: return &s.interface.show_fps;
        case ToggleKind::ShowLatency: return &s.interface.show_latency;
        case ToggleKind::DamageMeter: return &s.interface.damage_meter;
        case ToggleKind::RecordMatches: return &s.interface.record_matches;
        case ToggleKind::ClassIcons: return &s.interface.class_icons;
        case ToggleKind::LockActionBar: return &s.interface.lock_action_bar;
        case ToggleKind::BakedLight: return &s.graphics.baked_light;
        case ToggleKind::Bloom: return &s.graphics.bloom;
        case ToggleKind::Vignette: return &s.graphics.vignette;
        case ToggleKind::SpellLighting: return &s.graphics.spell_lighting;
        case ToggleKind::WeaponTrails: return &s.graphics.weapon_trails;
        case ToggleKind::TargetOutline: return &s.graphics.target_outline;
        case ToggleKind::Weather: return &s.graphics.weather;
        case ToggleKind::Grass: return &s.graphics.grass;
        case ToggleKind::Vsync: return &s.graphics.vsync;
        case ToggleKind::OpeningFlyOver: return &s.graphics.opening_fly_over;
        case ToggleKind::WheelCallout:
            // One enumerator covers the whole wheel, so the callout index picks the field. Only 3
            // and 4 have one; 0 to 2 give null, which reads as "on" and can't be flipped.
            if (toggle.callout == 3) {
                return &s.wheel.out_of_mana;
            }
            return toggle.callout == 4 ? &s.wheel.controlled : nullptr;
        case ToggleKind::Teammates: return &s.wheel.teammates;
        case ToggleKind::Stereo: return &s.volume.stereo;
    }
    return nullptr;
}

}  // namespace

// --- What the controls stand for ---

ToggleText toggle_text(ToggleKind toggle) {
    // `WheelCallout` has a single row in the table, and it holds the words of callout 3. Callout 4
    // is therefore answered here, before the lookup.
    if (toggle.field == ToggleKind::WheelCallout && toggle.callout == 4) {
        return {"I'm CC'd", "You're stunned, feared or sheeped: your team covers you."};
    }
    // A field value beyond the table yields empty texts instead of a read past its end.
    const auto index = static_cast<std::size_t>(toggle.field);
    return index < toggle_rows.size() ? ToggleText{toggle_rows[index].label, toggle_rows[index].tip}
                                      : ToggleText{};
}

std::string_view slider_label(SliderKind kind) {
    // Indexed by the numeric value of `SliderKind`, so the order must follow that enum. A label
    // also becomes part of the track's entity name in `spawn_slider_row`.
    static constexpr std::array<std::string_view, 11> labels = {
        "Master volume",   "Effects",           "Voices",        "Interface",
        "Ambience",        "Music",             "Interface scale", "Camera turn speed",
        "Field of view",   "Resolution",        "Brightness",
    };
    return labels[static_cast<std::size_t>(kind)];
}

bool toggle_value(const Settings& settings, ToggleKind toggle) {
    // The cast lets a const caller use the same mapping as `flip_toggle`; the result is held as a
    // pointer to const and only read.
    const bool* field = toggle_field(const_cast<Settings&>(settings), toggle);
    // Null counts as on: the callouts without a setting can't be turned off.
    return field == nullptr || *field;
}

void flip_toggle(Settings& settings, ToggleKind toggle) {
    if (bool* field = toggle_field(settings, toggle)) {
        *field = !*field;
    }
}

SliderSpan slider_span(SliderKind kind) {
    // The ends are in the setting's own unit: degrees for the field of view, factors for the rest,
    // where 1.0 reads as 100%. Dragging, the arrow steps, snapping and the knob's place all derive
    // from this span, so changing an end moves all of them together. High must stay above low,
    // because the span is divided by.
    switch (kind) {
        case SliderKind::InterfaceScale: return {0.7f, 1.5f};
        case SliderKind::CameraSpeed: return {0.25f, 2.5f};
        case SliderKind::FieldOfView: return {70.0f, 110.0f};
        case SliderKind::Resolution: return {0.5f, 1.0f};
        case SliderKind::Brightness: return {0.6f, 1.6f};
        default: return {0.0f, 1.0f};
    }
}

std::string slider_text(const Settings& settings, SliderKind kind) {
    const float v = slider_value(settings, kind);
    // NOTE: nearbyint rounds halves to the even neighbour, as the texts should (12.5 → 12).
    if (kind == SliderKind::FieldOfView) {
        return fmt::format("{}°", static_cast<long>(std::nearbyint(v)));
    }
    // This is the value itself in percent, not the knob's place on the track: an interface scale
    // of 1.1 reads "110%" while its knob stands in the middle.
    const float percent = v * 100.0f;
    return fmt::format("{}%", static_cast<long>(std::nearbyint(percent)));
}

float slider_percent(const Settings& settings, SliderKind kind) {
    const SliderSpan span = slider_span(kind);
    const float v = slider_value(settings, kind);
    // Maps the value to its share of the span: interface scale 1.1 gives (1.1 - 0.7) / 0.8 = 0.5,
    // so 50. The clamp keeps the knob on the track when the stored value lies outside the span.
    const float f = std::clamp((v - span.low) / (span.high - span.low), 0.0f, 1.0f);
    return f * 100.0f;
}

bool same_action(const BoundAction& capturing, const BoundAction& action) {
    if (capturing.kind != action.kind) {
        return false;
    }
    // The index tells bindings apart only within these five kinds. For the others it is ignored,
    // so two actions of the same kind match even if their indices differ.
    switch (action.kind) {
        case BoundKind::HotbarSlot:
        case BoundKind::ClassAbility:
        case BoundKind::Utility:
        case BoundKind::TargetTeammate:
        case BoundKind::TargetEnemy: return capturing.index == action.index;
        default: return true;
    }
}

// --- Builders ---

void spawn_section_header(ChildSpawner parent, std::string_view title) {
    ui::Node node;
    node.margin.top = ui::px(10);
    // Title and divider become direct children of `parent`, without a box around them; the top
    // margin on the title's node is what sets the section off from the rows above.
    spawn_text(parent.cmds, parent.entity, std::string(title), style::section_header).insert(node);
    spawn_divider(parent);
}

void spawn_slider_row(ChildSpawner parent, SliderKind kind, std::optional<std::string_view> tip) {
    Commands& cmds = parent.cmds;
    // The row, its label column and the right group all ignore the pointer, which leaves the track
    // as the only part of the row that reacts to it.
    const Entity row = cmds.spawn(settings_row_node(), ui::Pickable::ignore())
                           .set_parent(parent.entity)
                           .id();
    ui::Node column;
    column.flex_direction = ui::FlexDirection::Column;
    const Entity labels = cmds.spawn(column, ui::Pickable::ignore()).set_parent(row).id();
    spawn_text(cmds, labels, std::string(slider_label(kind)), style::label);
    if (tip) {
        spawn_text(cmds, labels, std::string(*tip), style::tip);
    }
    const Entity right =
        cmds.spawn(right_group_node(), ui::Pickable::ignore()).set_parent(row).id();

    ui::Node track;
    track.width = ui::px(220);
    track.height = ui::px(14);
    track.margin.top = ui::px(8);
    track.margin.bottom = ui::px(8);
    // `SliderTrack` and `RelativeCursorPosition` together are what `drag_sliders` queries; without
    // either one the slider would follow neither the pointer nor the arrow keys.
    const Entity track_entity =
        cmds.spawn(track,
                   Skin{art::slider_track, std::nullopt, SkinMode::Frame, 7.0f, 0.0f, ui::white},
                   ui::RelativeCursorPosition{}, SliderTrack{kind},
                   Name{fmt::format("slider {}", slider_label(kind))})
            .set_parent(right)
            .observe([kind](Trigger<ui::Pointer<ui::Press>> press, ResMut<Pressed> pressed) {
                // Reacts to the press rather than to a finished click, so a drag can begin while
                // the button is still down. No value is set here: the press is only queued, and
                // `drag_sliders` moves the value once `dragged` names this slider.
                if (press->event.button == ui::PointerButton::Primary) {
                    push_action(menu_action::PressSlider{kind}, pressed);
                }
            })
            .id();
    // The width of 0 is only a start value, as is the knob's left offset below; the refresh writes
    // both. The top margin centres the bar in the track: (14 - 4) / 2 = 5.
    ui::Node fill;
    fill.width = ui::percent(0);
    fill.height = ui::px(4);
    fill.margin.top = ui::px(5);
    cmds.spawn(fill, ui::BackgroundColor{style::slider_fill}, ui::Pickable::ignore(),
               SliderFill{kind})
        .set_parent(track_entity);
    // The offsets centre the knob on the value. Vertically, -5 + 24 / 2 = 7 is the middle of the
    // 14 px track; horizontally, the margin of -12 takes back half the knob's width, so `left` in
    // percent marks its centre. It ignores the pointer, so a press on the knob reaches the track
    // beneath it.
    ui::Node knob;
    knob.position_type = ui::PositionType::Absolute;
    knob.top = ui::px(-5);
    knob.left = ui::percent(0);
    knob.width = ui::px(24);
    knob.height = ui::px(24);
    knob.margin.left = ui::px(-12);
    knob.border = ui::UiRect::all(ui::px(1));
    // Fill and border start transparent so that nothing shows around the art. `show_plain_look`
    // writes the `PlainLook` colours into these same components, so they have to exist from the
    // start.
    cmds.spawn(knob, Skin{art::slider_knob, std::nullopt, SkinMode::Stretch, 0.0f, 0.0f, ui::white},
               ui::Pickable::ignore(), SliderKnob{kind}, ui::BackgroundColor{ui::transparent},
               ui::BorderColor::all(ui::transparent),
               PlainLook{ui::srgba(0.85f, 0.7f, 0.35f, 1.0f), ui::srgba(0.25f, 0.17f, 0.05f, 1.0f)})
        .set_parent(track_entity)
        .observe(show_plain_look);

    // The fixed width with the text at its right end keeps the track from shifting when the value
    // changes from "5%" to "100%".
    ui::Node box;
    box.width = ui::px(48);
    box.justify_content = ui::JustifyContent::End;
    const Entity value = cmds.spawn(box, ui::Pickable::ignore()).set_parent(right).id();
    // Spawned empty; `MenuValue` is what makes the refresh fill it in.
    spawn_text(cmds, value, {}, style::label).insert(MenuValue{menu_value::SliderText{kind}});
}

void spawn_checkbox_row(ChildSpawner parent, ToggleKind toggle) {
    Commands& cmds = parent.cmds;
    const ToggleText words = toggle_text(toggle);
    ui::Node row;
    row.column_gap = ui::px(10);
    row.padding.top = ui::px(2);
    row.padding.bottom = ui::px(2);
    row.align_items = ui::AlignItems::Center;
    // The whole row is the button. The box, the tick and the texts ignore the pointer, so a click
    // on any of them counts as a click on the row.
    const Entity row_entity =
        cmds.spawn(row, ui::RelativeCursorPosition{}, UiButton{},
                   Name{fmt::format("check {}", words.label)})
            .set_parent(parent.entity)
            .observe([toggle](Trigger<Clicked>, ResMut<Pressed> pressed) {
                push_action(menu_action::Toggle{toggle}, pressed);
            })
            .id();
    ui::Node box;
    box.width = ui::px(24);
    box.height = ui::px(24);
    // Keeps the box at 24 px when a long tip competes for the row's width.
    box.flex_shrink = 0.0f;
    box.border = ui::UiRect::all(ui::px(1));
    const Entity box_entity =
        cmds.spawn(box, Skin{art::checkbox, std::nullopt, SkinMode::Stretch, 0.0f, 0.0f, ui::white},
                   ui::Pickable::ignore(), ui::BackgroundColor{ui::transparent},
                   ui::BorderColor::all(ui::transparent),
                   PlainLook{style::button_face, style::button_border})
            .set_parent(row_entity)
            .observe(show_plain_look)
            .id();
    ui::Node check;
    check.width = ui::percent(100);
    check.height = ui::percent(100);
    // Starts hidden until the refresh has compared it with the setting. It has no `BorderColor`
    // and its plain look has no border, which is why `show_plain_look` treats the border as
    // optional.
    cmds.spawn(check, Skin{art::check_mark, std::nullopt, SkinMode::Stretch, 0.0f, 0.0f, ui::white},
               transform::Visibility{transform::Visibility::Mode::Hidden}, ui::Pickable::ignore(),
               CheckMark{toggle}, ui::BackgroundColor{ui::transparent},
               PlainLook{style::gold, std::nullopt})
        .set_parent(box_entity)
        .observe(show_plain_look);
    ui::Node column;
    column.flex_direction = ui::FlexDirection::Column;
    const Entity texts = cmds.spawn(column, ui::Pickable::ignore()).set_parent(row_entity).id();
    spawn_text(cmds, texts, std::string(words.label), style::label);
    spawn_text(cmds, texts, std::string(words.tip), style::tip);
}

Entity spawn_menu_button(ChildSpawner parent, float width, const Label& label, MenuAction action) {
    return spawn_button(parent, width, label, std::move(action), std::nullopt);
}

Entity spawn_value_button(ChildSpawner parent, const Label& label, MenuValue value, float width,
                          MenuAction action) {
    // `label.text` shows only until the refresh writes the text for `value`; the size and colour
    // of `label` stay in use.
    return spawn_button(parent, width, label, std::move(action), std::move(value));
}

// --- Dragging ---

void drag_sliders(Res<input::InputState> input, ResMut<Sliding> sliding,
                  ResMut<Settings> settings, ResMut<HoldUiScale> hold,
                  Query<const SliderTrack&, const ui::RelativeCursorPosition&> tracks,
                  OptRes<Sounds> sounds, MessageWriter<wc3::SoundCue> cues) {
    // The state of the button is read instead of a release event on the track, so a drag goes on
    // when the pointer leaves the track and ends wherever the button is let go.
    const bool left_held = input->mouse_buttons.pressed(input::mouse_buttons::left);
    const std::optional<SliderKind> dragged = sliding.get().dragged;
    // True only while the interface scale itself is being dragged; in the frame of the release it
    // is already false.
    hold.set_if_neq(HoldUiScale{dragged == SliderKind::InterfaceScale && left_held});
    const bool fine = input->keys.pressed(input::KeyCode::ShiftLeft) ||
                      input->keys.pressed(input::KeyCode::ShiftRight);
    const Sounds* record = as_pointer(sounds);

    const bool left = input->keys.just_pressed(input::KeyCode::ArrowLeft);
    const bool right = input->keys.just_pressed(input::KeyCode::ArrowRight);
    // Both arrows pressed in the same frame cancel out.
    if (left != right) {
        for (auto [track, cursor] : tracks) {
            if (!cursor.is_over) {
                continue;
            }
            const SliderSpan span = slider_span(track.slider);
            const float direction = right ? 1.0f : -1.0f;
            // One press moves a twentieth of the span, or a hundredth with Shift: a volume of 0.50
            // goes to 0.55 or 0.51, a field of view of 90 to 92 or 90.4.
            float value = slider_value(settings.get(), track.slider) +
                          direction * (span.high - span.low) * (fine ? 0.01f : 0.05f);
            // Snapping brings a value set with Shift back onto the grid. Fine steps must skip it,
            // since a hundredth would be rounded straight back to where it was.
            if (!fine) {
                value = snap_to_twentieths(track.slider, value);
            }
            set_slider_value(*settings, track.slider, value);
            play_preview(track.slider, record, cues);
            // Only one hovered slider takes the key press.
            break;
        }
    }

    // The arrow keys are handled above this return because they work without a drag.
    if (!dragged) {
        return;
    }
    for (auto [track, cursor] : tracks) {
        // Without a pointer position the value stays as it is, but the release below is still
        // noticed.
        if (track.slider != *dragged || !cursor.normalized) {
            continue;
        }
        const SliderSpan span = slider_span(track.slider);
        // NOTE: the UI layer's normalised position runs from 0 at the track's left edge to 1 at
        // its right edge, and beyond while the pointer is off the track.
        const float t = std::clamp(cursor.normalized->x, 0.0f, 1.0f);
        // With the pointer at 0.52 of the field of view's track, this gives 70 + 40 * 0.52 = 90.8.
        // Snapping makes it 90; with Shift held it stays 90.8.
        float value = span.low + (span.high - span.low) * t;
        if (!fine) {
            value = snap_to_twentieths(track.slider, value);
        }
        // While the pointer rests, the value works out the same each frame, and this keeps
        // `Settings` from being written again. The tolerance absorbs float rounding.
        if (std::abs(value - slider_value(settings.get(), track.slider)) > 0.0001f) {
            set_slider_value(*settings, track.slider, value);
        }
        break;
    }
    // Comes after the value was followed, so the pointer's last position still counts and the
    // click sounds with the new value already set. `dragged` is a copy taken at the top, so it can
    // still name the slider after the reset.
    if (!left_held) {
        sliding->dragged.reset();
        play_preview(*dragged, record, cues);
    }
}

namespace {

void push_action(const MenuAction& action, ResMut<Pressed>& pressed) {
    pressed->actions.push_back(action);
}

std::optional<wc3::SoundChannel> preview_channel(SliderKind kind) {
    switch (kind) {
        // The master volume has no channel of its own, so it borrows the interface's.
        case SliderKind::MasterVolume: return wc3::SoundChannel::Interface;
        case SliderKind::EffectsVolume: return wc3::SoundChannel::Effects;
        case SliderKind::VoiceVolume: return wc3::SoundChannel::Voice;
        case SliderKind::InterfaceVolume: return wc3::SoundChannel::Interface;
        case SliderKind::AmbienceVolume: return wc3::SoundChannel::Ambience;
        case SliderKind::MusicVolume: return wc3::SoundChannel::Music;
        default: return std::nullopt;
    }
}

float snap_to_twentieths(SliderKind kind, float value) {
    const SliderSpan span = slider_span(kind);
    // Steps are counted from the low end, so both ends lie on the grid. For the field of view a
    // step is 40 * 0.05 = 2: 91.3 is 10.65 steps above 70, rounds to 11 and becomes 92. Exact
    // halves round away from zero, so 91 also becomes 92.
    const float step = (span.high - span.low) * 0.05f;
    return span.low + std::round((value - span.low) / step) * step;
}

Entity spawn_button(ChildSpawner& parent, float width, const Label& label, MenuAction action,
                    std::optional<MenuValue> value) {
    Commands& cmds = parent.cmds;
    ui::Node node;
    node.width = ui::px(width);
    node.padding = ui::UiRect{ui::px(8), ui::px(8), ui::px(7), ui::px(7)};
    node.border = ui::UiRect::all(ui::px(1));
    node.justify_content = ui::JustifyContent::Center;
    node.align_items = ui::AlignItems::Center;
    // The name is taken from `value` here, before `value` is moved into the label further down.
    const Entity button =
        cmds.spawn(node, ui::BackgroundColor{style::button_face},
                   ui::BorderColor::all(style::button_border), ui::RelativeCursorPosition{},
                   UiButton{}, MenuButton{}, Carved{false},
                   Name{value ? value_name(*value) : label.text})
            .set_parent(parent.entity)
            .observe([action = std::move(action)](Trigger<Clicked>, ResMut<Pressed> pressed) {
                push_action(action, pressed);
            })
            .id();
    EntityCommands text = spawn_text(cmds, button, label.text, TextStyle{label.size, label.color});
    // `NoWrap` keeps the label on one line, so a text that is too wide has to be shrunk.
    // `ButtonLabel` keeps the given size, colour and shadow, from which the label can be restored
    // after it was shrunk or drawn as lit.
    text.insert(ui::TextLayout{ui::Justify::Center, ui::LineBreak::NoWrap},
                ButtonLabel{label.size, label.color, menu_text_shadow()});
    if (value) {
        text.insert(std::move(*value));
    }
    return button;
}

void play_preview(SliderKind kind, const Sounds* sounds, MessageWriter<wc3::SoundCue>& cues) {
    const std::optional<wc3::SoundChannel> channel = preview_channel(kind);
    // Silent for sliders without a channel, and also when the sounds resource, its record or the
    // record's click is absent. Each test guards the dereference in the next, so their order
    // matters.
    if (!channel || sounds == nullptr || !sounds->record || !sounds->record->click) {
        return;
    }
    wc3::SoundCue cue;
    cue.name = *sounds->record->click;
    cue.volume = 1.0f;
    // Every slider plays the same click at the same cue volume; the channel is the only
    // difference.
    cue.channel = *channel;
    cues.write(std::move(cue));
}

}  // namespace

// Texts ignore the pointer, so a click on a label reaches the button or row behind it. The
// returned commands let callers add to the text, such as a `MenuValue` or a layout.
EntityCommands spawn_text(Commands& cmds, Entity parent, std::string text, TextStyle style) {
    EntityCommands spawned =
        cmds.spawn(ui::Text{std::move(text)}, ui::TextFont{{}, style.size, ui::FontWeight::Normal},
                   ui::TextColor{style.color}, menu_text_shadow(), ui::Pickable::ignore());
    spawned.set_parent(parent);
    return spawned;
}

// Observer on the knob, the check box and its tick, run when `Worn` is added to one of them. It
// only recolours what was spawned with the entity, so an entity without `PlainLook` or
// `BackgroundColor` keeps its colours.
void show_plain_look(Trigger<OnAdd<Worn>> worn, Query<const ui::ImageNode&> images,
                     Query<const PlainLook&, ui::BackgroundColor&, ui::BorderColor*> looks,
                     Query<const Children&> children,
                     Query<transform::Visibility&, With<ShownWithoutArt>> marks) {
    // NOTE: a worn skin without an image wears its plain look: the art will not come.
    if (images.get(worn.target())) {
        return;
    }
    if (auto look = looks.get(worn.target())) {
        auto [plain, fill, border] = *look;
        fill.set_if_neq(ui::BackgroundColor{plain.fill});
        // Needs both a border component on the entity and a border colour in its plain look; the
        // tick of a check box has neither.
        if (border && plain.border) {
            border.set_if_neq(ui::BorderColor::all(*plain.border));
        }
    }
    // Only children tagged `ShownWithoutArt` are revealed. The tick doesn't carry that tag, so a
    // box without art doesn't show a tick for a setting that is off.
    if (auto kids = children.get(worn.target())) {
        for (const Entity kid : *kids) {
            if (auto mark = marks.get(kid)) {
                mark->set_if_neq(transform::Visibility{transform::Visibility::Mode::Inherited});
            }
        }
    }
}

ui::Node settings_row_node() {
    ui::Node row;
    // A minimum rather than a fixed height, so a row with a tip under its label can grow.
    row.min_height = ui::px(26);
    row.column_gap = ui::px(12);
    row.align_items = ui::AlignItems::Center;
    // Pushes the label column to the left edge and the group of controls to the right, which lines
    // the controls up from row to row.
    row.justify_content = ui::JustifyContent::SpaceBetween;
    return row;
}

ui::Node right_group_node() {
    ui::Node group;
    group.column_gap = ui::px(6);
    group.align_items = ui::AlignItems::Center;
    // A long label or tip gives way instead of the controls, so the tracks keep their width.
    group.flex_shrink = 0.0f;
    return group;
}

}  // namespace vornhall::play::menu
