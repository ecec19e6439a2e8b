#pragma once
// Keyboard vocabulary: physical key codes (where the key sits, layout independent),
// logical keys (what the layout makes of it: a character or a named key), modifiers,
// produced text and input-method composition.

#include <compare>
#include <cstdint>
#include <string>

namespace vornhall::input {

/// A physical key, named after its place on a US keyboard.
enum class KeyCode : std::uint16_t {
    Unidentified,
    KeyA,
    KeyB,
    KeyC,
    KeyD,
    KeyE,
    KeyF,
    KeyG,
    KeyH,
    KeyI,
    KeyJ,
    KeyK,
    KeyL,
    KeyM,
    KeyN,
    KeyO,
    KeyP,
    KeyQ,
    KeyR,
    KeyS,
    KeyT,
    KeyU,
    KeyV,
    KeyW,
    KeyX,
    KeyY,
    KeyZ,
    Digit0,
    Digit1,
    Digit2,
    Digit3,
    Digit4,
    Digit5,
    Digit6,
    Digit7,
    Digit8,
    Digit9,
    Enter,
    Escape,
    Backspace,
    Tab,
    Space,
    Minus,
    Equal,
    BracketLeft,
    BracketRight,
    Backslash,
    Semicolon,
    Quote,
    Backquote,
    Comma,
    Period,
    Slash,
    CapsLock,
    IntlBackslash,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    F13,
    F14,
    F15,
    F16,
    F17,
    F18,
    F19,
    F20,
    F21,
    F22,
    F23,
    F24,
    PrintScreen,
    ScrollLock,
    Pause,
    Insert,
    Home,
    PageUp,
    Delete,
    End,
    PageDown,
    ArrowRight,
    ArrowLeft,
    ArrowDown,
    ArrowUp,
    NumLock,
    NumpadDivide,
    NumpadMultiply,
    NumpadSubtract,
    NumpadAdd,
    NumpadEnter,
    Numpad0,
    Numpad1,
    Numpad2,
    Numpad3,
    Numpad4,
    Numpad5,
    Numpad6,
    Numpad7,
    Numpad8,
    Numpad9,
    NumpadDecimal,
    ContextMenu,
    ControlLeft,
    ShiftLeft,
    AltLeft,
    SuperLeft,
    ControlRight,
    ShiftRight,
    AltRight,
    SuperRight,
};

/// Keys that have a name rather than a character.
enum class NamedKey : std::uint16_t {
    /// Not a named key: the key produces `Key::character`.
    Character,
    Unidentified,
    Enter,
    Escape,
    Backspace,
    Tab,
    Space,
    Delete,
    Insert,
    Home,
    End,
    PageUp,
    PageDown,
    ArrowLeft,
    ArrowRight,
    ArrowUp,
    ArrowDown,
    CapsLock,
    NumLock,
    ScrollLock,
    PrintScreen,
    Pause,
    ContextMenu,
    Control,
    Shift,
    Alt,
    AltGraph,
    Super,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    F13,
    F14,
    F15,
    F16,
    F17,
    F18,
    F19,
    F20,
    F21,
    F22,
    F23,
    F24,
    /// The keyboard's own Paste key.
    Paste,
};

/// A logical key: a named key, or the character the layout puts on the key (UTF-8).
struct Key {
    NamedKey named = NamedKey::Unidentified;
    std::string character;

    friend bool operator==(const Key&, const Key&) = default;
};

/// The logical key that is the character `text`.
[[nodiscard]] inline Key character_key(std::string text) {
    return Key{NamedKey::Character, std::move(text)};
}
/// The logical key that is the named key `named`.
[[nodiscard]] inline Key named_key(NamedKey named) { return Key{named, {}}; }

/// Whether a key or button went down or up.
enum class ButtonState : std::uint8_t { Pressed, Released };

/// Left/right modifier keys held, and AltGr (the layout's third level).
struct Modifiers {
    bool shift_left = false;
    bool shift_right = false;
    bool control_left = false;
    bool control_right = false;
    bool alt_left = false;
    bool alt_right = false;
    bool super_left = false;
    bool super_right = false;
    bool alt_graph = false;

    [[nodiscard]] bool shift() const { return shift_left || shift_right; }
    [[nodiscard]] bool control() const { return control_left || control_right; }
    [[nodiscard]] bool alt() const { return alt_left || alt_right; }
    [[nodiscard]] bool super() const { return super_left || super_right; }
    friend bool operator==(const Modifiers&, const Modifiers&) = default;
};

/// A key went down or up in a window.
struct KeyboardInput {
    KeyCode key_code = KeyCode::Unidentified;
    Key logical_key;
    ButtonState state = ButtonState::Pressed;
    /// True for presses the system repeats while the key stays down.
    bool repeat = false;
    std::uint32_t window = 0;
};

/// Text the keyboard produced (after layout and dead keys), UTF-8.
struct TextInput {
    std::string text;
    std::uint32_t window = 0;
};

/// What an input-method event says.
enum class ImeKind : std::uint8_t { Enabled, Preedit, Commit, Disabled };

/// Input-method composition: the pre-edit text while composing, then the committed text.
struct ImeEvent {
    ImeKind kind = ImeKind::Preedit;
    std::string text;
    /// Cursor (start, end) in bytes inside the pre-edit text; -1 when hidden.
    int cursor_start = -1;
    int cursor_end = -1;
    std::uint32_t window = 0;
};

/// Modifiers changed (sent with every key event whose modifiers differ from before).
struct ModifiersChanged {
    Modifiers modifiers;
    std::uint32_t window = 0;
};

}  // namespace vornhall::input
