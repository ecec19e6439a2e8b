/*
 * Turns SDL events into the engine's own input and window events. `translate_sdl_event` picks the
 * handler by event type and appends the results to one of two lists: keys, text, mouse and cursor
 * crossings go to `input`; quit, close, resize and focus go to `window`. What one event must know
 * about earlier ones, the last reported modifiers and whether a composition is open, lives in the
 * `SdlEventTranslator` passed in, so the same one must be used for the whole stream, in order. The
 * remaining functions are plain lookups without state.
 */
#include "engine/platform/sdl_events.hpp"

#include <array>
#include <string>
#include <utility>

namespace vornhall::platform {
namespace {

using input::KeyCode;
using input::NamedKey;

// Encodes one code point as UTF-8 in one to four bytes: the lead byte holds the length mark and
// the top bits, and each byte after it holds six more bits. U+00E9 gives 0xC0 | 3 = 0xC3 and 0x80
// | 0x29 = 0xA9; U+20AC gives E2 82 AC.
std::string utf8_from_code_point(std::uint32_t cp) {
    std::string out;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

// Factor from SDL window coordinates to physical pixels. An unset function means 1, and must be
// caught here because calling an empty `std::function` throws.
float scale_of(const SdlEventTranslator& translator, std::uint32_t window) {
    if (!translator.pixels_per_point) {
        return 1.0f;
    }
    return translator.pixels_per_point(window);
}

// Appends the key event, with a `ModifiersChanged` in front of it when the modifiers differ from
// those last reported.
void translate_key(SdlEventTranslator& translator, const SDL_KeyboardEvent& key,
                   std::vector<input::InputEvent>& input) {
    input::Modifiers modifiers = modifiers_from_sdl(key.keysym.mod);
    // NOTE: SDL reports the modifier state before a modifier key's own change on some
    // systems; the key itself is applied so the state matches what is held after it.
    const bool down = key.state == SDL_PRESSED;
    switch (key.keysym.scancode) {
        case SDL_SCANCODE_LSHIFT:
            modifiers.shift_left = down;
            break;
        case SDL_SCANCODE_RSHIFT:
            modifiers.shift_right = down;
            break;
        case SDL_SCANCODE_LCTRL:
            modifiers.control_left = down;
            break;
        case SDL_SCANCODE_RCTRL:
            modifiers.control_right = down;
            break;
        case SDL_SCANCODE_LALT:
            modifiers.alt_left = down;
            break;
        case SDL_SCANCODE_RALT:
            modifiers.alt_right = down;
            break;
        case SDL_SCANCODE_LGUI:
            modifiers.super_left = down;
            break;
        case SDL_SCANCODE_RGUI:
            modifiers.super_right = down;
            break;
        case SDL_SCANCODE_MODE:
            modifiers.alt_graph = down;
            break;
        default:
            break;
    }
    // The change goes first so that a reader taking the events in order knows the modifiers that
    // apply to this key. Left Shift going down gives two events, the change and the key; its
    // repeats leave the modifiers equal and give only the key.
    if (modifiers != translator.modifiers) {
        translator.modifiers = modifiers;
        input.emplace_back(input::ModifiersChanged{modifiers, key.windowID});
    }
    input.emplace_back(input::KeyboardInput{
        .key_code = key_code_from_sdl(key.keysym.scancode),
        .logical_key = logical_key_from_sdl(key.keysym.sym),
        .state = down ? input::ButtonState::Pressed : input::ButtonState::Released,
        .repeat = key.repeat != 0,
        .window = key.windowID,
    });
}

// Cursor crossings go to the input list, the other handled kinds to the window list; the rest are
// dropped.
void translate_window_event(const SDL_WindowEvent& event, std::vector<input::InputEvent>& input,
                            std::vector<WindowEvent>& window) {
    switch (event.event) {
        case SDL_WINDOWEVENT_CLOSE:
            window.emplace_back(WindowCloseRequested{event.windowID});
            break;
        // SDL sends this kind for size changes made by the program as well as by the user.
        // `SDL_WINDOWEVENT_RESIZED` may accompany it and is left to the default case, so one
        // change isn't reported twice.
        case SDL_WINDOWEVENT_SIZE_CHANGED: {
            int width = event.data1;
            int height = event.data2;
            // The event carries window coordinates, while the drawable size is in pixels: a 1280
            // by 720 window at double density reports 2560 by 1440. If the id no longer names a
            // window, the event's own numbers stand.
            if (SDL_Window* sdl_window = SDL_GetWindowFromID(event.windowID)) {
                SDL_GL_GetDrawableSize(sdl_window, &width, &height);
            }
            window.emplace_back(WindowResized{event.windowID, width, height});
            break;
        }
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            window.emplace_back(WindowFocused{event.windowID, true});
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            window.emplace_back(WindowFocused{event.windowID, false});
            break;
        case SDL_WINDOWEVENT_ENTER:
            input.emplace_back(input::CursorEntered{event.windowID});
            break;
        case SDL_WINDOWEVENT_LEAVE:
            input.emplace_back(input::CursorLeft{event.windowID});
            break;
        default:
            break;
    }
}

// SDL's two extra buttons become back and forward. Higher numbers keep their SDL value in `other`,
// so that such buttons can still be told apart.
input::MouseButton mouse_button_from_sdl(std::uint8_t button) {
    switch (button) {
        case SDL_BUTTON_LEFT:
            return input::mouse_buttons::left;
        case SDL_BUTTON_RIGHT:
            return input::mouse_buttons::right;
        case SDL_BUTTON_MIDDLE:
            return input::mouse_buttons::middle;
        case SDL_BUTTON_X1:
            return input::mouse_buttons::back;
        case SDL_BUTTON_X2:
            return input::mouse_buttons::forward;
        default:
            return input::MouseButton{input::MouseButtonKind::Other, button};
    }
}

}  // namespace

// Only appends, so emptying both lists is left to the caller. One SDL event may yield nothing, one
// event or two, and where there are two their order is part of the result.
void translate_sdl_event(SdlEventTranslator& translator, const SDL_Event& event,
                         std::vector<input::InputEvent>& input, std::vector<WindowEvent>& window) {
    switch (event.type) {
        case SDL_QUIT:
            window.emplace_back(AppQuitRequested{});
            break;
        case SDL_WINDOWEVENT:
            translate_window_event(event.window, input, window);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            translate_key(translator, event.key, input);
            break;
        case SDL_TEXTEDITING: {
            std::string text = event.edit.text;
            // Empty text with no composition open has nothing to clear. With one open it does
            // pass, as an empty preedit that tells the reader to drop the shown text.
            if (text.empty() && !translator.composing) {
                break;
            }
            // Must be read before `text` is moved into the event below, as its content can't be
            // relied on afterwards.
            translator.composing = !text.empty();
            const int start = event.edit.start;
            // SDL gives a start and a length, the engine event a start and an end: start 2 with
            // length 3 becomes 2 and 5.
            input.emplace_back(input::ImeEvent{input::ImeKind::Preedit, std::move(text), start,
                                               start + event.edit.length, event.edit.windowID});
            break;
        }
        case SDL_TEXTINPUT:
            // NOTE: SDL2 delivers an IME's committed text as ordinary text input; while a
            // composition was open it is also reported as the commit that closes it.
            if (translator.composing) {
                // Closing the composition here makes the next ordinary text arrive without a
                // commit. The commit carries -1 for both cursor ends, and the same text follows as
                // `TextInput`, so a reader that inserts on both would insert it twice.
                translator.composing = false;
                input.emplace_back(input::ImeEvent{input::ImeKind::Commit, event.text.text, -1, -1,
                                                   event.text.windowID});
            }
            input.emplace_back(input::TextInput{event.text.text, event.text.windowID});
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            input.emplace_back(input::MouseButtonInput{mouse_button_from_sdl(event.button.button),
                                                       event.button.state == SDL_PRESSED,
                                                       event.button.windowID});
            break;
        case SDL_MOUSEMOTION: {
            // Both the relative motion and the position are scaled: at 2 pixels per point, a step
            // of (3, 1) ending at (20, 10) is reported as (6, 2) and (40, 20).
            const float scale = scale_of(translator, event.motion.windowID);
            input.emplace_back(input::MouseMotion{glm::vec2(static_cast<float>(event.motion.xrel),
                                                            static_cast<float>(event.motion.yrel)) *
                                                  scale});
            // The relative motion comes first and names no window; this second event gives the
            // place and the window.
            input.emplace_back(input::CursorMoved{
                glm::vec2(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)) *
                    scale,
                event.motion.windowID});
            break;
        }
        case SDL_MOUSEWHEEL: {
            glm::vec2 delta(event.wheel.preciseX, event.wheel.preciseY);
            // With flipped ("natural") scrolling SDL reports the opposite signs; negating them
            // restores +y as away from the user.
            if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) {
                delta = -delta;
            }
            // The precise deltas can be fractions of a line, so a step may be smaller than 1; the
            // unit is still `Line`.
            input.emplace_back(
                input::MouseWheel{input::ScrollUnit::Line, delta, event.wheel.windowID});
            break;
        }
        default:
            break;
    }
}

// Keeps left and right apart. The lock bits, such as Caps Lock, are left out, so toggling a lock
// alone doesn't produce a `ModifiersChanged`.
input::Modifiers modifiers_from_sdl(std::uint16_t mod) {
    return input::Modifiers{
        .shift_left = (mod & KMOD_LSHIFT) != 0,
        .shift_right = (mod & KMOD_RSHIFT) != 0,
        .control_left = (mod & KMOD_LCTRL) != 0,
        .control_right = (mod & KMOD_RCTRL) != 0,
        .alt_left = (mod & KMOD_LALT) != 0,
        .alt_right = (mod & KMOD_RALT) != 0,
        .super_left = (mod & KMOD_LGUI) != 0,
        .super_right = (mod & KMOD_RGUI) != 0,
        .alt_graph = (mod & KMOD_MODE) != 0,
    };
}

// Maps a key by its physical place, whatever the layout prints on it. The ranges are mapped by
// offset, which needs `KeyCode` to list the same keys in SDL's order without gaps:
// `SDL_SCANCODE_C` is A + 2 and so becomes `KeyA` + 2. Adding a value in the middle of such a run
// would shift the keys after it.
KeyCode key_code_from_sdl(SDL_Scancode scancode) {
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
        return static_cast<KeyCode>(static_cast<int>(KeyCode::KeyA) + (scancode - SDL_SCANCODE_A));
    }
    // SDL numbers its digit row 1 to 9 and then 0, so 0 falls outside the range and is found in
    // the table; the keypad digits work the same way.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) {
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Digit1) +
                                    (scancode - SDL_SCANCODE_1));
    }
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12) {
        return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (scancode - SDL_SCANCODE_F1));
    }
    // SDL's codes for F13 to F24 don't follow on from F12, so they need a range and a base of
    // their own.
    if (scancode >= SDL_SCANCODE_F13 && scancode <= SDL_SCANCODE_F24) {
        return static_cast<KeyCode>(static_cast<int>(KeyCode::F13) + (scancode - SDL_SCANCODE_F13));
    }
    if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9) {
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Numpad1) +
                                    (scancode - SDL_SCANCODE_KP_1));
    }
    // Keys without a usable run. Several scancodes may share a code, as both equals keys do.
    // `SDL_SCANCODE_MODE` has no code here, yet `translate_key` still records it as the
    // `alt_graph` modifier.
    static constexpr std::array<std::pair<SDL_Scancode, KeyCode>, 56> table{{
        {SDL_SCANCODE_0, KeyCode::Digit0},
        {SDL_SCANCODE_RETURN, KeyCode::Enter},
        {SDL_SCANCODE_ESCAPE, KeyCode::Escape},
        {SDL_SCANCODE_BACKSPACE, KeyCode::Backspace},
        {SDL_SCANCODE_TAB, KeyCode::Tab},
        {SDL_SCANCODE_SPACE, KeyCode::Space},
        {SDL_SCANCODE_MINUS, KeyCode::Minus},
        {SDL_SCANCODE_EQUALS, KeyCode::Equal},
        {SDL_SCANCODE_LEFTBRACKET, KeyCode::BracketLeft},
        {SDL_SCANCODE_RIGHTBRACKET, KeyCode::BracketRight},
        {SDL_SCANCODE_BACKSLASH, KeyCode::Backslash},
        {SDL_SCANCODE_SEMICOLON, KeyCode::Semicolon},
        {SDL_SCANCODE_APOSTROPHE, KeyCode::Quote},
        {SDL_SCANCODE_GRAVE, KeyCode::Backquote},
        {SDL_SCANCODE_COMMA, KeyCode::Comma},
        {SDL_SCANCODE_PERIOD, KeyCode::Period},
        {SDL_SCANCODE_SLASH, KeyCode::Slash},
        {SDL_SCANCODE_CAPSLOCK, KeyCode::CapsLock},
        {SDL_SCANCODE_NONUSBACKSLASH, KeyCode::IntlBackslash},
        {SDL_SCANCODE_PRINTSCREEN, KeyCode::PrintScreen},
        {SDL_SCANCODE_SCROLLLOCK, KeyCode::ScrollLock},
        {SDL_SCANCODE_PAUSE, KeyCode::Pause},
        {SDL_SCANCODE_INSERT, KeyCode::Insert},
        {SDL_SCANCODE_HOME, KeyCode::Home},
        {SDL_SCANCODE_PAGEUP, KeyCode::PageUp},
        {SDL_SCANCODE_DELETE, KeyCode::Delete},
        {SDL_SCANCODE_END, KeyCode::End},
        {SDL_SCANCODE_PAGEDOWN, KeyCode::PageDown},
        {SDL_SCANCODE_RIGHT, KeyCode::ArrowRight},
        {SDL_SCANCODE_LEFT, KeyCode::ArrowLeft},
        {SDL_SCANCODE_DOWN, KeyCode::ArrowDown},
        {SDL_SCANCODE_UP, KeyCode::ArrowUp},
        {SDL_SCANCODE_NUMLOCKCLEAR, KeyCode::NumLock},
        {SDL_SCANCODE_KP_DIVIDE, KeyCode::NumpadDivide},
        {SDL_SCANCODE_KP_MULTIPLY, KeyCode::NumpadMultiply},
        {SDL_SCANCODE_KP_MINUS, KeyCode::NumpadSubtract},
        {SDL_SCANCODE_KP_PLUS, KeyCode::NumpadAdd},
        {SDL_SCANCODE_KP_ENTER, KeyCode::NumpadEnter},
        {SDL_SCANCODE_KP_0, KeyCode::Numpad0},
        {SDL_SCANCODE_KP_PERIOD, KeyCode::NumpadDecimal},
        {SDL_SCANCODE_APPLICATION, KeyCode::ContextMenu},
        {SDL_SCANCODE_LCTRL, KeyCode::ControlLeft},
        {SDL_SCANCODE_LSHIFT, KeyCode::ShiftLeft},
        {SDL_SCANCODE_LALT, KeyCode::AltLeft},
        {SDL_SCANCODE_LGUI, KeyCode::SuperLeft},
        {SDL_SCANCODE_RCTRL, KeyCode::ControlRight},
        {SDL_SCANCODE_RSHIFT, KeyCode::ShiftRight},
        {SDL_SCANCODE_RALT, KeyCode::AltRight},
        {SDL_SCANCODE_RGUI, KeyCode::SuperRight},
        {SDL_SCANCODE_KP_EQUALS, KeyCode::Equal},
        {SDL_SCANCODE_MENU, KeyCode::ContextMenu},
        {SDL_SCANCODE_UNKNOWN, KeyCode::Unidentified},
        {SDL_SCANCODE_AC_BACK, KeyCode::Unidentified},
        {SDL_SCANCODE_AC_FORWARD, KeyCode::Unidentified},
        {SDL_SCANCODE_MUTE, KeyCode::Unidentified},
        {SDL_SCANCODE_MODE, KeyCode::Unidentified},
    }};
    for (const auto& [sdl, code] : table) {
        if (sdl == scancode) {
            return code;
        }
    }
    // Unlisted keys get the same answer as the rows that say `Unidentified`, so an unfamiliar key
    // still produces an event.
    return KeyCode::Unidentified;
}

// Maps a key by what the current layout makes of it: function keys by offset, then the table, then
// plain characters. SDL's keycode ignores Shift, so Shift with A still gives "a"; the text as
// typed comes through `TextInput`.
input::Key logical_key_from_sdl(SDL_Keycode keycode) {
    if (keycode >= SDLK_F1 && keycode <= SDLK_F12) {
        return input::named_key(
            static_cast<NamedKey>(static_cast<int>(NamedKey::F1) + (keycode - SDLK_F1)));
    }
    if (keycode >= SDLK_F13 && keycode <= SDLK_F24) {
        return input::named_key(
            static_cast<NamedKey>(static_cast<int>(NamedKey::F13) + (keycode - SDLK_F13)));
    }
    // Left and right modifiers fold into one name, as do both Enter keys; which one it was can be
    // read from `key_code`. Space is named here too and so never reaches the character case.
    static constexpr std::array<std::pair<SDL_Keycode, NamedKey>, 34> table{{
        {SDLK_RETURN, NamedKey::Enter},
        {SDLK_KP_ENTER, NamedKey::Enter},
        {SDLK_ESCAPE, NamedKey::Escape},
        {SDLK_BACKSPACE, NamedKey::Backspace},
        {SDLK_TAB, NamedKey::Tab},
        {SDLK_SPACE, NamedKey::Space},
        {SDLK_DELETE, NamedKey::Delete},
        {SDLK_INSERT, NamedKey::Insert},
        {SDLK_HOME, NamedKey::Home},
        {SDLK_END, NamedKey::End},
        {SDLK_PAGEUP, NamedKey::PageUp},
        {SDLK_PAGEDOWN, NamedKey::PageDown},
        {SDLK_LEFT, NamedKey::ArrowLeft},
        {SDLK_RIGHT, NamedKey::ArrowRight},
        {SDLK_UP, NamedKey::ArrowUp},
        {SDLK_DOWN, NamedKey::ArrowDown},
        {SDLK_CAPSLOCK, NamedKey::CapsLock},
        {SDLK_NUMLOCKCLEAR, NamedKey::NumLock},
        {SDLK_SCROLLLOCK, NamedKey::ScrollLock},
        {SDLK_PRINTSCREEN, NamedKey::PrintScreen},
        {SDLK_PAUSE, NamedKey::Pause},
        {SDLK_APPLICATION, NamedKey::ContextMenu},
        {SDLK_LCTRL, NamedKey::Control},
        {SDLK_RCTRL, NamedKey::Control},
        {SDLK_LSHIFT, NamedKey::Shift},
        {SDLK_RSHIFT, NamedKey::Shift},
        {SDLK_LALT, NamedKey::Alt},
        {SDLK_RALT, NamedKey::Alt},
        {SDLK_MODE, NamedKey::AltGraph},
        {SDLK_LGUI, NamedKey::Super},
        {SDLK_RGUI, NamedKey::Super},
        {SDLK_MENU, NamedKey::ContextMenu},
        {SDLK_PASTE, NamedKey::Paste},
        {SDLK_UNKNOWN, NamedKey::Unidentified},
    }};
    for (const auto& [sdl, named] : table) {
        if (sdl == keycode) {
            return input::named_key(named);
        }
    }
    // SDL sets the mask bit on keycodes that stand for no character, and values below 0x20 are
    // control codes. This must follow the table, because Enter, Tab, Escape and Backspace are
    // below 0x20 themselves and would be lost.
    if ((keycode & SDLK_SCANCODE_MASK) != 0 || keycode < 0x20 || keycode == 0x7F) {
        return input::named_key(NamedKey::Unidentified);
    }
    // What is left is a Unicode code point: 0x61 becomes "a", and a layout's own letter such as
    // U+00E9 becomes its two UTF-8 bytes.
    return input::character_key(utf8_from_code_point(static_cast<std::uint32_t>(keycode)));
}

}  // namespace vornhall::platform
