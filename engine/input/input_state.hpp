#pragma once
// The input state a frame reads: keys, mouse buttons, accumulated motion and wheel,
// the cursor, this frame's text and IME events. The platform layer turns window-system
// events into `InputEvent`s; `frame_events_end` says how many of those waiting one frame
// takes; `apply_input_event` folds them in; `begin_input_frame` starts the next frame.
// Nothing here touches the window system.

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/input/button_input.hpp"
#include "engine/input/keyboard.hpp"
#include "engine/input/mouse.hpp"

namespace vornhall::input {

/// One input event, as delivered by the platform layer.
using InputEvent =
    std::variant<KeyboardInput, TextInput, ImeEvent, ModifiersChanged, MouseButtonInput,
                 MouseMotion, MouseWheel, CursorMoved, CursorEntered, CursorLeft>;

/// One event of the frame's typing, as a text field replays it: a key, text, an input-method
/// event or a change of the modifiers.
using TypingEvent = std::variant<KeyboardInput, TextInput, ImeEvent, ModifiersChanged>;

/// Wheel movement summed over a frame, in lines and in pixels separately.
struct AccumulatedScroll {
    glm::vec2 lines{0.0f};
    glm::vec2 pixels{0.0f};
};

/// Everything the frame's systems read about input.
struct InputState {
    /// Physical keys.
    ButtonInput<KeyCode> keys;
    /// Logical keys (character or named), as the layout maps them.
    ButtonInput<Key> logical_keys;
    ButtonInput<MouseButton> mouse_buttons;
    /// This frame's mouse button events in the order they came (the pointer replays each
    /// press and release, so two clicks of a slow frame are two clicks).
    std::vector<MouseButtonInput> button_events;
    Modifiers modifiers;
    /// The modifiers held as the frame began, before its first event.
    Modifiers modifiers_before;
    /// Relative mouse motion summed over the frame.
    glm::vec2 mouse_motion{0.0f};
    AccumulatedScroll scroll;
    /// Cursor position in physical pixels; none while the cursor is outside the window.
    std::optional<glm::vec2> cursor_physical;
    /// Physical pixels per logical pixel of the window the cursor is in (default 1).
    float scale_factor = 1.0f;
    /// This frame's keyboard events in order (for the focused widget; repeats included).
    std::vector<KeyboardInput> key_events;
    /// Text produced this frame, concatenated.
    std::string text;
    /// This frame's IME events in order.
    std::vector<ImeEvent> ime_events;
    /// This frame's keyboard, text, IME and modifier events together, in the order they came.
    std::vector<TypingEvent> typing;
    /// The latest IME pre-edit text (empty when not composing).
    std::string ime_preedit;

    /// Cursor position in logical pixels; none while outside the window.
    [[nodiscard]] std::optional<glm::vec2> cursor_logical() const {
        if (!cursor_physical) {
            return std::nullopt;
        }
        return *cursor_physical / scale_factor;
    }
};

/// Starts a frame: clears just-pressed/released, accumulated motion and wheel, text and
/// the event lists. Held keys, the modifiers and the cursor position carry over.
void begin_input_frame(InputState& state);

/// How many of `events` (the oldest first) one frame takes, the cursor standing at `cursor`
/// (physical pixels; none outside the window) before them; the rest wait for the next. A
/// frame reads every button at the cursor's place at its end, and a key that moves the
/// keyboard's focus decides where the keys after it go only once the frame has run, so a
/// frame ends:
/// - before a move of the cursor to another place (or out of the window) that comes after a
///   mouse button went down or up in it, so that the press or release is read where it
///   happened;
/// - before a mouse button's press that comes after such a move, so that what the move shows
///   (a hidden bar that a move brings back, a hovered button) is laid out before the press is
///   read against it, as it is when the move and the press are frames apart;
/// - before a press of Tab (not its repeats) that follows typing (text, an input-method event
///   or a key other than a modifier), so that what was typed before it stays with the field
///   it leaves;
/// - after a press of Enter, keypad Enter or Escape (not their repeats), which may open, send
///   or close a field: what is typed after it goes where the frame sent the focus.
/// At least one event is taken when there is any, so the queue always drains.
[[nodiscard]] std::size_t frame_events_end(std::span<const InputEvent> events,
                                           std::optional<glm::vec2> cursor);

/// Folds one event into the state.
void apply_input_event(InputState& state, const InputEvent& event);

/// The window lost focus: every held key and button is released (the release would never
/// arrive otherwise), each mouse button's release also among the frame's `button_events`, and
/// modifiers are cleared.
void release_all_input(InputState& state);

/// Whether a physical key was held when the `index`-th key event of the frame came (an index
/// past the last event: now). The frame's later events are undone from the held set, so a
/// modifier pressed and let go within one frame still counts for the keys between.
[[nodiscard]] bool is_held_at(const InputState& input, std::size_t index, KeyCode key);
/// The same for a logical key.
[[nodiscard]] bool is_held_at(const InputState& input, std::size_t index, const Key& key);

/// Whether `key` went down in this frame (its press not consumed) while one of `modifiers` was
/// held. Each press is read with the modifiers as they were at its own event, so a chord
/// pressed and let go within one frame is still a chord; a press put on the state without an
/// event reads the modifiers as they are held now.
[[nodiscard]] bool just_pressed_with(const InputState& input, KeyCode key,
                                     std::initializer_list<KeyCode> modifiers);
/// Whether `key` went down in this frame (its press not consumed) while none of `modifiers`
/// was held, read as `just_pressed_with` reads them.
[[nodiscard]] bool just_pressed_without(const InputState& input, KeyCode key,
                                        std::initializer_list<KeyCode> modifiers);

}  // namespace vornhall::input
