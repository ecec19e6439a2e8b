/*
 * Turns bindings into text and back, maps actions to the fields of `KeyBindings` and checks keys
 * for conflicts. Two name tables, one for keys and one for mouse input, serve both directions:
 * `binding_text` writes stored names that `parse_binding` takes back, while `describe_binding`
 * writes names for people. Reading the settings sets the defaults first and then lays the file's
 * record over them. A new action has to be added to `ACTION_LIST`, `action_binding`, `action_name`
 * and `key_fields` alike, since each is kept by hand.
 */
#include "client/settings/key_bindings.hpp"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "engine/ron/read.hpp"
#include "engine/ron/record.hpp"
#include "engine/ron/writer.hpp"

namespace vornhall::settings {

using input::KeyCode;

// Each row links a key to its stored name and its display name. Lookups take the first match, so
// keys and stored names must be unique, and changing a stored name makes texts saved with the old
// one unknown to `parse_binding`. F4 has no row, so a binding on it cannot be read from text.
const std::array<NamedKeyRow, 75> KEY_NAMES = {{
    {KeyCode::KeyA, "KeyA", "A"}, {KeyCode::KeyB, "KeyB", "B"}, {KeyCode::KeyC, "KeyC", "C"},
    {KeyCode::KeyD, "KeyD", "D"}, {KeyCode::KeyE, "KeyE", "E"}, {KeyCode::KeyF, "KeyF", "F"},
    {KeyCode::KeyG, "KeyG", "G"}, {KeyCode::KeyH, "KeyH", "H"}, {KeyCode::KeyI, "KeyI", "I"},
    {KeyCode::KeyJ, "KeyJ", "J"}, {KeyCode::KeyK, "KeyK", "K"}, {KeyCode::KeyL, "KeyL", "L"},
    {KeyCode::KeyM, "KeyM", "M"}, {KeyCode::KeyN, "KeyN", "N"}, {KeyCode::KeyO, "KeyO", "O"},
    {KeyCode::KeyP, "KeyP", "P"}, {KeyCode::KeyQ, "KeyQ", "Q"}, {KeyCode::KeyR, "KeyR", "R"},
    {KeyCode::KeyS, "KeyS", "S"}, {KeyCode::KeyT, "KeyT", "T"}, {KeyCode::KeyU, "KeyU", "U"},
    {KeyCode::KeyV, "KeyV", "V"}, {KeyCode::KeyW, "KeyW", "W"}, {KeyCode::KeyX, "KeyX", "X"},
    {KeyCode::KeyY, "KeyY", "Y"}, {KeyCode::KeyZ, "KeyZ", "Z"},
    {KeyCode::Digit0, "Digit0", "0"}, {KeyCode::Digit1, "Digit1", "1"},
    {KeyCode::Digit2, "Digit2", "2"}, {KeyCode::Digit3, "Digit3", "3"},
    {KeyCode::Digit4, "Digit4", "4"}, {KeyCode::Digit5, "Digit5", "5"},
    {KeyCode::Digit6, "Digit6", "6"}, {KeyCode::Digit7, "Digit7", "7"},
    {KeyCode::Digit8, "Digit8", "8"}, {KeyCode::Digit9, "Digit9", "9"},
    {KeyCode::Minus, "Minus", "-"}, {KeyCode::Equal, "Equal", "="},
    {KeyCode::BracketLeft, "BracketLeft", "["}, {KeyCode::BracketRight, "BracketRight", "]"},
    {KeyCode::Semicolon, "Semicolon", ";"}, {KeyCode::Quote, "Quote", "'"},
    {KeyCode::Backquote, "Backquote", "`"}, {KeyCode::Backslash, "Backslash", "\\"},
    {KeyCode::Comma, "Comma", ","}, {KeyCode::Period, "Period", "."},
    {KeyCode::Slash, "Slash", "/"},
    {KeyCode::Space, "Space", "Space"}, {KeyCode::Tab, "Tab", "Tab"},
    {KeyCode::CapsLock, "CapsLock", "Caps Lock"},
    {KeyCode::ArrowUp, "ArrowUp", "Up"}, {KeyCode::ArrowDown, "ArrowDown", "Down"},
    {KeyCode::ArrowLeft, "ArrowLeft", "Left"}, {KeyCode::ArrowRight, "ArrowRight", "Right"},
    {KeyCode::F1, "F1", "F1"}, {KeyCode::F2, "F2", "F2"}, {KeyCode::F3, "F3", "F3"},
    {KeyCode::F5, "F5", "F5"}, {KeyCode::F6, "F6", "F6"}, {KeyCode::F7, "F7", "F7"},
    {KeyCode::F8, "F8", "F8"}, {KeyCode::F9, "F9", "F9"}, {KeyCode::F10, "F10", "F10"},
    {KeyCode::F11, "F11", "F11"}, {KeyCode::F12, "F12", "F12"},
    {KeyCode::Numpad0, "Numpad0", "Num 0"}, {KeyCode::Numpad1, "Numpad1", "Num 1"},
    {KeyCode::Numpad2, "Numpad2", "Num 2"}, {KeyCode::Numpad3, "Numpad3", "Num 3"},
    {KeyCode::Numpad4, "Numpad4", "Num 4"}, {KeyCode::Numpad5, "Numpad5", "Num 5"},
    {KeyCode::Numpad6, "Numpad6", "Num 6"}, {KeyCode::Numpad7, "Numpad7", "Num 7"},
    {KeyCode::Numpad8, "Numpad8", "Num 8"}, {KeyCode::Numpad9, "Numpad9", "Num 9"},
}};

// The index counts from 0 within its kind, so `{HotbarSlot, 7}` is the one shown as "Action 8".
// `binding_taken` sees only the actions listed here: one left out would let its key pass as free.
const std::array<BoundAction, 35> ACTION_LIST = {{
    {BoundKind::MoveForward, 0}, {BoundKind::MoveBack, 0}, {BoundKind::MoveLeft, 0},
    {BoundKind::MoveRight, 0}, {BoundKind::Jump, 0}, {BoundKind::NextTarget, 0},
    {BoundKind::SetFocus, 0}, {BoundKind::HotbarSlot, 0}, {BoundKind::HotbarSlot, 1},
    {BoundKind::HotbarSlot, 2}, {BoundKind::HotbarSlot, 3}, {BoundKind::HotbarSlot, 4},
    {BoundKind::HotbarSlot, 5}, {BoundKind::HotbarSlot, 6}, {BoundKind::HotbarSlot, 7},
    {BoundKind::ClassAbility, 0}, {BoundKind::Utility, 0}, {BoundKind::Inspect, 0},
    {BoundKind::ClassAbility, 1}, {BoundKind::ClassAbility, 2}, {BoundKind::Sheet, 0},
    {BoundKind::FocusMouseover, 0}, {BoundKind::TargetFocus, 0}, {BoundKind::Utility, 1},
    {BoundKind::ZoomIn, 0}, {BoundKind::ZoomOut, 0}, {BoundKind::TargetSelf, 0},
    {BoundKind::TargetTeammate, 0}, {BoundKind::TargetTeammate, 1},
    {BoundKind::TargetEnemy, 0}, {BoundKind::TargetEnemy, 1}, {BoundKind::TargetEnemy, 2},
    {BoundKind::Callouts, 0}, {BoundKind::Opener, 0}, {BoundKind::SocialPanel, 0},
}};

namespace {

/// Names of the mouse buttons and wheel steps that can be bound.
struct PointerName {
    BindInput input;
    KeyName name;
};

// The left and right buttons have no row, so `parse_binding` cannot produce them and `name_key`
// finds no name for them. The third text is a short form, such as "M4".
const std::array<PointerName, 5> pointer_names = {{
    {bind_input::Mouse{input::mouse_buttons::back}, {"Mouse4", "Mouse 4", "M4"}},
    {bind_input::Mouse{input::mouse_buttons::forward}, {"Mouse5", "Mouse 5", "M5"}},
    {bind_input::Mouse{input::mouse_buttons::middle}, {"MouseMiddle", "Middle Mouse", "M3"}},
    {bind_input::MouseWheel{WheelStep::Up}, {"MouseWheelUp", "Mouse Wheel Up", "MwU"}},
    {bind_input::MouseWheel{WheelStep::Down}, {"MouseWheelDown", "Mouse Wheel Down", "MwD"}},
}};

// Never sets ctrl. The parameters go shift then alt, while `Binding` is filled in the order ctrl,
// alt, shift, so the two swap places here.
Binding key(KeyCode code, bool shift = false, bool alt = false) {
    return Binding{bind_input::Keyboard{code}, false, alt, shift};
}

// The order Ctrl, Alt, Shift is fixed, so one combination has one text. `is_browser_reserved`
// compares whole texts and relies on this: Ctrl and Shift with T must give "Ctrl-Shift-KeyT" to be
// found in its list.
std::string join_modifiers(const Binding& binding, std::string_view input_name) {
    std::string text;
    if (binding.ctrl) {
        text += "Ctrl-";
    }
    if (binding.alt) {
        text += "Alt-";
    }
    if (binding.shift) {
        text += "Shift-";
    }
    text += input_name;
    return text;
}

/// Whether a text is the stored form of one of the reserved combinations.
bool is_browser_reserved(const Binding& binding) {
    static constexpr std::string_view reserved[] = {
        "Ctrl-KeyW",      "Ctrl-KeyT",       "Ctrl-KeyN",       "Ctrl-KeyQ",
        "Ctrl-Tab",       "Ctrl-Shift-KeyT", "Ctrl-Shift-KeyN", "Ctrl-Shift-KeyW",
        "Ctrl-Shift-Tab", "Ctrl-Digit1",     "Ctrl-Digit2",     "Ctrl-Digit3",
        "Ctrl-Digit4",    "Ctrl-Digit5",     "Ctrl-Digit6",     "Ctrl-Digit7",
        "Ctrl-Digit8",    "Ctrl-Digit9",     "Alt-F4",          "Alt-Tab",
    };
    // NOTE: F4 has no stored name, so Alt-F4 is matched on the key itself.
    const auto* keyboard = std::get_if<bind_input::Keyboard>(&binding.input);
    if (keyboard && keyboard->key == KeyCode::F4) {
        // Answers for F4 in full, because its text would end in "?" and match nothing below.
        return binding.alt && !binding.ctrl && !binding.shift;
    }
    // The whole text must match, so a further modifier makes a different combination: "Ctrl-KeyW"
    // is reserved, "Ctrl-Alt-KeyW" is not.
    const std::string text = binding_text(binding);
    return std::find(std::begin(reserved), std::end(reserved), text) != std::end(reserved);
}

}  // namespace

// A key is shared here only under different modifiers: R, Shift-R and Alt-R serve the three class
// abilities, and F1 to F3 pick the player and teammates plain but enemies with Shift. A new
// default should keep to that, because `binding_taken` treats equal bindings as a conflict.
KeyBindings default_key_bindings() {
    KeyBindings keys;
    keys.forward = key(KeyCode::KeyW);
    keys.back = key(KeyCode::KeyS);
    keys.left = key(KeyCode::KeyA);
    keys.right = key(KeyCode::KeyD);
    keys.jump = key(KeyCode::Space);
    keys.next_target = key(KeyCode::Tab);
    keys.focus = key(KeyCode::KeyF);
    const KeyCode digits[] = {KeyCode::Digit1, KeyCode::Digit2, KeyCode::Digit3, KeyCode::Digit4,
                              KeyCode::Digit5, KeyCode::Digit6, KeyCode::Digit7, KeyCode::Digit8};
    // `digits` holds eight keys, so the hotbar cannot grow past eight slots without more of them;
    // `action_binding` caps its slot index at 7 to match.
    for (std::size_t i = 0; i < keys.hotbar.size(); ++i) {
        keys.hotbar[i] = key(digits[i]);
    }
    keys.stealth = key(KeyCode::KeyR);
    keys.class_2 = key(KeyCode::KeyR, true);
    keys.class_3 = key(KeyCode::KeyR, false, true);
    keys.opener = key(KeyCode::KeyE);
    keys.trinket = key(KeyCode::KeyT);
    keys.utility_2 = key(KeyCode::KeyV);
    keys.inspect = key(KeyCode::KeyI);
    keys.sheet = key(KeyCode::KeyN);
    keys.focus_mouseover = Binding{bind_input::Mouse{input::mouse_buttons::middle}};
    keys.target_focus = key(KeyCode::KeyF, true);
    keys.zoom_in = Binding{bind_input::MouseWheel{WheelStep::Up}};
    keys.zoom_out = Binding{bind_input::MouseWheel{WheelStep::Down}};
    keys.target_self = key(KeyCode::F1);
    keys.target_teammate_1 = key(KeyCode::F2);
    keys.target_teammate_2 = key(KeyCode::F3);
    keys.target_enemy_1 = key(KeyCode::F1, true);
    keys.target_enemy_2 = key(KeyCode::F2, true);
    keys.target_enemy_3 = key(KeyCode::F3, true);
    keys.callouts = key(KeyCode::KeyG);
    keys.social = key(KeyCode::KeyO);
    return keys;
}

// Looks up the input alone and ignores the modifiers. A keyboard key gets its display name as the
// short form too. The result is nullopt when the input has no row in its table, as for F4.
std::optional<KeyName> name_key(const Binding& binding) {
    if (const auto* keyboard = std::get_if<bind_input::Keyboard>(&binding.input)) {
        for (const NamedKeyRow& row : KEY_NAMES) {
            if (row.key == keyboard->key) {
                return KeyName{row.stored, row.display, row.display};
            }
        }
        return std::nullopt;
    }
    for (const PointerName& pointer : pointer_names) {
        if (pointer.input == binding.input) {
            return pointer.name;
        }
    }
    return std::nullopt;
}

// The form kept in the settings. An input without a name comes out as "?" after its modifiers,
// which `parse_binding` does not accept, so only named inputs survive writing and reading.
std::string binding_text(const Binding& binding) {
    std::optional<KeyName> name = name_key(binding);
    return join_modifiers(binding, name ? name->stored : "?");
}

// For display only: Shift with the back button gives "Shift-Mouse 4", where `binding_text` gives
// "Shift-Mouse4". Display names can differ from stored ones, so this text is not meant for
// `parse_binding`.
std::string describe_binding(const Binding& binding) {
    std::optional<KeyName> name = name_key(binding);
    return join_modifiers(binding, name ? name->display : "?");
}

std::optional<Binding> parse_binding(std::string_view text) {
    Binding binding;
    // Takes the prefixes in whatever order they come, and a repeated one changes nothing.
    // "Shift-Ctrl-KeyA" loses 6 and then 5 characters, leaving "KeyA" with both flags set;
    // `binding_text` later writes it as "Ctrl-Shift-KeyA".
    for (;;) {
        if (text.starts_with("Ctrl-")) {
            binding.ctrl = true;
            text.remove_prefix(5);
        } else if (text.starts_with("Alt-")) {
            binding.alt = true;
            text.remove_prefix(4);
        } else if (text.starts_with("Shift-")) {
            binding.shift = true;
            text.remove_prefix(6);
        } else {
            break;
        }
    }
    // The rest must equal a stored name exactly, case included: "KeyA" is found, but "keya" and
    // the display name "A" are not. An empty rest, as after a bare "Ctrl-", matches nothing and
    // ends in nullopt.
    for (const NamedKeyRow& row : KEY_NAMES) {
        if (row.stored == text) {
            binding.input = bind_input::Keyboard{row.key};
            return binding;
        }
    }
    for (const PointerName& pointer : pointer_names) {
        if (pointer.name.stored == text) {
            binding.input = pointer.input;
            return binding;
        }
    }
    return std::nullopt;
}

std::string action_name(BoundAction action) {
    // Indexes count from 0 and the shown numbers from 1; kinds with a single action ignore the
    // index.
    const int number = action.index + 1;
    switch (action.kind) {
        case BoundKind::MoveForward: return "Move forward";
        case BoundKind::MoveBack: return "Move back";
        case BoundKind::MoveLeft: return "Move left";
        case BoundKind::MoveRight: return "Move right";
        case BoundKind::Jump: return "Jump";
        case BoundKind::NextTarget: return "Target nearest enemy";
        case BoundKind::SetFocus: return "Set focus";
        case BoundKind::HotbarSlot: return fmt::format("Action {}", number);
        case BoundKind::ClassAbility: return fmt::format("Class ability {}", number);
        case BoundKind::Opener: return "Stealth opener";
        case BoundKind::Utility: return fmt::format("Utility {}", number);
        case BoundKind::Inspect: return "Inspect target";
        case BoundKind::Sheet: return "Spells & Talents";
        case BoundKind::FocusMouseover: return "Focus mouseover";
        case BoundKind::TargetFocus: return "Target focus";
        case BoundKind::ZoomIn: return "Zoom in";
        case BoundKind::ZoomOut: return "Zoom out";
        case BoundKind::TargetSelf: return "Target self";
        case BoundKind::TargetTeammate: return fmt::format("Target teammate {}", number);
        case BoundKind::TargetEnemy: return fmt::format("Target enemy {}", number);
        case BoundKind::Callouts: return "Communication wheel";
        case BoundKind::SocialPanel: return "Friends & party";
    }
    return "?";
}

// Returns a reference into `keys`, so a caller can rebind through it, and it lasts only as long as
// `keys` does. An index past the end takes the last field of its kind: `TargetEnemy` with 5 gives
// `target_enemy_3`, and `HotbarSlot` with 9 gives the slot at index 7.
Binding& action_binding(KeyBindings& keys, BoundAction action) {
    const std::uint8_t i = action.index;
    switch (action.kind) {
        case BoundKind::MoveForward: return keys.forward;
        case BoundKind::MoveBack: return keys.back;
        case BoundKind::MoveLeft: return keys.left;
        case BoundKind::MoveRight: return keys.right;
        case BoundKind::Jump: return keys.jump;
        case BoundKind::NextTarget: return keys.next_target;
        case BoundKind::SetFocus: return keys.focus;
        case BoundKind::HotbarSlot: return keys.hotbar[std::min<std::size_t>(i, 7)];
        case BoundKind::ClassAbility:
            return i == 0 ? keys.stealth : i == 1 ? keys.class_2 : keys.class_3;
        case BoundKind::Opener: return keys.opener;
        case BoundKind::Utility: return i == 0 ? keys.trinket : keys.utility_2;
        case BoundKind::Inspect: return keys.inspect;
        case BoundKind::Sheet: return keys.sheet;
        case BoundKind::FocusMouseover: return keys.focus_mouseover;
        case BoundKind::TargetFocus: return keys.target_focus;
        case BoundKind::ZoomIn: return keys.zoom_in;
        case BoundKind::ZoomOut: return keys.zoom_out;
        case BoundKind::TargetSelf: return keys.target_self;
        case BoundKind::TargetTeammate:
            return i == 0 ? keys.target_teammate_1 : keys.target_teammate_2;
        case BoundKind::TargetEnemy:
            return i == 0   ? keys.target_enemy_1
                   : i == 1 ? keys.target_enemy_2
                            : keys.target_enemy_3;
        case BoundKind::Callouts: return keys.callouts;
        case BoundKind::SocialPanel: return keys.social;
    }
    return keys.social;
}

const Binding& action_binding(const KeyBindings& keys, BoundAction action) {
    // Casting const away is valid because the other overload only selects a field; it must never
    // write to `keys`.
    return action_binding(const_cast<KeyBindings&>(keys), action);
}

// Checks the key or button alone and not the modifiers, so forward on W stays held while Shift is
// down. With the defaults, R and Shift-R therefore both count as held while R is down, and a
// caller that must tell them apart has to check the modifiers itself.
bool action_held(const KeyBindings& keys, BoundAction action,
                 const input::ButtonInput<input::KeyCode>& keys_held,
                 const input::ButtonInput<input::MouseButton>& buttons_held) {
    const Binding& binding = action_binding(keys, action);
    if (const auto* keyboard = std::get_if<bind_input::Keyboard>(&binding.input)) {
        return keys_held.pressed(keyboard->key);
    }
    if (const auto* mouse = std::get_if<bind_input::Mouse>(&binding.input)) {
        return buttons_held.pressed(mouse->button);
    }
    // A wheel step has no held state, so an action bound to the wheel is never held.
    return false;
}

// Callouts is skipped so that `pick_free_key` can ask about the callouts key without finding that
// same action. For another action's current binding the answer is true, since the action finds
// itself.
bool binding_taken(const KeyBindings& keys, const Binding& binding) {
    return std::any_of(ACTION_LIST.begin(), ACTION_LIST.end(), [&](BoundAction action) {
        return action.kind != BoundKind::Callouts && action_binding(keys, action) == binding;
    });
}

// Moves callouts off a key that another action uses and leaves the other action alone. With the
// defaults but jump put on G, V is tried first and belongs to `utility_2`, so callouts goes to B.
// When all four candidates are taken, callouts keeps its key.
void pick_free_key(KeyBindings& keys) {
    if (!binding_taken(keys, keys.callouts)) {
        return;
    }
    for (KeyCode candidate : {KeyCode::KeyV, KeyCode::KeyB, KeyCode::KeyZ, KeyCode::KeyX}) {
        if (!binding_taken(keys, key(candidate))) {
            keys.callouts = key(candidate);
            return;
        }
    }
}

std::optional<std::string> reserved_binding_message(const Binding& binding) {
    const auto* keyboard = std::get_if<bind_input::Keyboard>(&binding.input);
    // Mouse buttons and wheel steps are never reserved, whatever their modifiers.
    if (keyboard == nullptr) {
        return std::nullopt;
    }
    // Ctrl must be the only modifier, so the default F2 and F3 for teammates and Shift-F2 and
    // Shift-F3 for enemies stay usable.
    if ((keyboard->key == KeyCode::F2 || keyboard->key == KeyCode::F3) && binding.ctrl &&
        !binding.alt && !binding.shift) {
        return fmt::format("{} is kept for a debug overlay.", describe_binding(binding));
    }
    if (is_browser_reserved(binding)) {
        return fmt::format("The browser keeps {} for itself.", describe_binding(binding));
    }
    return std::nullopt;
}

// --- Text form ---

ron::Status read_binding(ron::Reader& reader, Binding& out) {
    reader.skip_blanks();
    // Taken after the blanks and before the string, so an unknown key is reported where its text
    // starts and not behind it.
    const std::size_t at = reader.offset();
    ron::Result<std::string> text = reader.read_string();
    if (!text) {
        return std::unexpected(text.error());
    }
    std::optional<Binding> binding = parse_binding(*text);
    if (!binding) {
        return reader.fail_at(at, fmt::format("unknown key {:?}", *text));
    }
    // Assigned only once the text is read and parsed, so a failed read leaves `out` as it was.
    out = *binding;
    return {};
}

ron::Status read_value(ron::Reader& reader, Binding& out) {
    return read_binding(reader, out);
}

void write_value(ron::Writer& writer, const Binding& binding) {
    writer.write_string(binding_text(binding));
}

namespace {

// The strings are the field names in the settings text, and one table serves reading and writing
// so the two cannot drift apart. Renaming a string turns the old name into an unknown field, which
// `key_desc` skips, so a binding saved under it would no longer be picked up.
constexpr ron::Field<KeyBindings> key_fields[] = {
    ron::with_default<&KeyBindings::forward>("forward"),
    ron::with_default<&KeyBindings::back>("back"),
    ron::with_default<&KeyBindings::left>("left"),
    ron::with_default<&KeyBindings::right>("right"),
    ron::with_default<&KeyBindings::jump>("jump"),
    ron::with_default<&KeyBindings::next_target>("next_target"),
    ron::with_default<&KeyBindings::focus>("focus"),
    ron::with_default<&KeyBindings::hotbar>("hotbar"),
    ron::with_default<&KeyBindings::stealth>("stealth"),
    ron::with_default<&KeyBindings::class_2>("class_2"),
    ron::with_default<&KeyBindings::class_3>("class_3"),
    ron::with_default<&KeyBindings::opener>("opener"),
    ron::with_default<&KeyBindings::trinket>("trinket"),
    ron::with_default<&KeyBindings::utility_2>("utility_2"),
    ron::with_default<&KeyBindings::inspect>("inspect"),
    ron::with_default<&KeyBindings::sheet>("sheet"),
    ron::with_default<&KeyBindings::focus_mouseover>("focus_mouseover"),
    ron::with_default<&KeyBindings::target_focus>("target_focus"),
    ron::with_default<&KeyBindings::zoom_in>("zoom_in"),
    ron::with_default<&KeyBindings::zoom_out>("zoom_out"),
    ron::with_default<&KeyBindings::target_self>("target_self"),
    ron::with_default<&KeyBindings::target_teammate_1>("target_teammate_1"),
    ron::with_default<&KeyBindings::target_teammate_2>("target_teammate_2"),
    ron::with_default<&KeyBindings::target_enemy_1>("target_enemy_1"),
    ron::with_default<&KeyBindings::target_enemy_2>("target_enemy_2"),
    ron::with_default<&KeyBindings::target_enemy_3>("target_enemy_3"),
    ron::with_default<&KeyBindings::callouts>("callouts"),
    ron::with_default<&KeyBindings::social>("social"),
};
constexpr ron::RecordDesc<KeyBindings> key_desc{"KeyBindings", key_fields,
                                                ron::UnknownFields::Skip};

}  // namespace

// Starts at the value: the "keys" name that `write_key_bindings` puts in front must already be
// consumed. After an error `out` does not hold its earlier bindings, because the defaults replace
// them before anything is read.
ron::Status read_key_bindings(ron::Reader& reader, KeyBindings& out) {
    // Has to come before the record is read, or the defaults would overwrite the player's choices.
    out = default_key_bindings();
    return ron::read_record(reader, key_desc, out);
}

void write_key_bindings(ron::Writer& writer, const KeyBindings& keys) {
    writer.field("keys");
    ron::write_record(writer, key_desc, keys);
}

}  // namespace vornhall::settings
