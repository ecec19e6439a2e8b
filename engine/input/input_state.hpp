#pragma once
// The input state a frame reads: keys, mouse buttons, accumulated motion and wheel,
// the cursor, this frame's text and IME events. The platform layer turns window-system
// events into `InputEvent`s; `apply_input_event` folds them in; `begin_input_frame`
// starts the next frame. Nothing here touches the window system.

#include <cstddef>
#include <initializer_list>
#include <optional>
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
    Modifiers modifiers;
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
/// the event lists. Held keys and the cursor position carry over.
void begin_input_frame(InputState& state);

/// Folds one event into the state.
void apply_input_event(InputState& state, const InputEvent& event);

/// The window lost focus: every held key and button is released (the release would never
/// arrive otherwise) and modifiers are cleared.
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
