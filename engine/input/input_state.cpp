#include "engine/input/input_state.hpp"

#include <algorithm>

namespace vornhall::input {
namespace {

/// Whether a key was held before `event`, given whether it is held after it.
bool undo_event(const KeyboardInput& event, bool is_that_key, bool held_after) {
    if (!is_that_key) {
        return held_after;
    }
    if (event.state == ButtonState::Released) {
        return true;
    }
    // NOTE: a repeated press comes while the key is held already.
    return event.repeat && held_after;
}

/// Whether this frame's press of `key` came with one of `modifiers` held (`is_held`) or with
/// none of them held.
bool just_pressed_where(const InputState& input, KeyCode key,
                        std::initializer_list<KeyCode> modifiers, bool is_held) {
    if (!input.keys.just_pressed(key)) {
        return false;
    }
    const auto any_held = [&](std::size_t index) {
        return std::ranges::any_of(modifiers,
                                   [&](KeyCode held) { return is_held_at(input, index, held); });
    };
    bool has_event = false;
    for (std::size_t i = 0; i < input.key_events.size(); ++i) {
        const KeyboardInput& event = input.key_events[i];
        if (event.key_code != key || event.state != ButtonState::Pressed ||
            is_held_at(input, i, key)) {
            continue;
        }
        has_event = true;
        if (any_held(i) == is_held) {
            return true;
        }
    }
    return !has_event && any_held(input.key_events.size()) == is_held;
}

/// Whether a key event is a press that the frame cut looks at: a new press of `key`, not the
/// window system's repeat of a held one.
bool is_first_press_of(const InputEvent& event, std::initializer_list<KeyCode> keys) {
    const auto* key = std::get_if<KeyboardInput>(&event);
    return key != nullptr && key->state == ButtonState::Pressed && !key->repeat &&
           std::ranges::find(keys, key->key_code) != keys.end();
}

/// Whether a focused field would take `event`: text, an input-method event or the press of a
/// key other than a modifier.
bool is_typing(const InputEvent& event) {
    if (std::holds_alternative<TextInput>(event) || std::holds_alternative<ImeEvent>(event)) {
        return true;
    }
    const auto* key = std::get_if<KeyboardInput>(&event);
    const std::initializer_list<KeyCode> modifiers = {
        KeyCode::ShiftLeft, KeyCode::ShiftRight, KeyCode::ControlLeft, KeyCode::ControlRight,
        KeyCode::AltLeft,   KeyCode::AltRight,   KeyCode::SuperLeft,   KeyCode::SuperRight};
    return key != nullptr && key->state == ButtonState::Pressed &&
           std::ranges::find(modifiers, key->key_code) == modifiers.end();
}

/// Where the cursor stands while a frame's events are read (none outside the window).
struct CursorPlace {
    bool is_in = false;
    glm::vec2 at{0.0f};
};

/// Whether `event` moves the cursor from where it stands to another place or out of the
/// window; `place` follows it.
bool moves_cursor(const InputEvent& event, CursorPlace& place) {
    if (const auto* motion = std::get_if<MouseMotion>(&event)) {
        return motion->delta != glm::vec2(0.0f);
    }
    if (const auto* moved = std::get_if<CursorMoved>(&event)) {
        const bool is_elsewhere = !place.is_in || place.at != moved->physical_position;
        place = CursorPlace{true, moved->physical_position};
        return is_elsewhere;
    }
    if (std::holds_alternative<CursorLeft>(event)) {
        const bool was_in = place.is_in;
        place = CursorPlace{};
        return was_in;
    }
    return false;
}

struct EventApplier {
    InputState& state;

    void operator()(const KeyboardInput& event) const {
        state.typing.emplace_back(event);
        state.key_events.push_back(event);
        if (event.state == ButtonState::Pressed) {
            state.keys.press(event.key_code);
            state.logical_keys.press(event.logical_key);
        } else {
            state.keys.release(event.key_code);
            state.logical_keys.release(event.logical_key);
        }
    }
    void operator()(const TextInput& event) const {
        state.typing.emplace_back(event);
        state.text += event.text;
    }
    void operator()(const ImeEvent& event) const {
        state.typing.emplace_back(event);
        state.ime_events.push_back(event);
        if (event.kind == ImeKind::Preedit) {
            state.ime_preedit = event.text;
        } else {
            state.ime_preedit.clear();
        }
    }
    void operator()(const ModifiersChanged& event) const {
        state.typing.emplace_back(event);
        state.modifiers = event.modifiers;
    }
    void operator()(const MouseButtonInput& event) const {
        state.button_events.push_back(event);
        if (event.pressed) {
            state.mouse_buttons.press(event.button);
        } else {
            state.mouse_buttons.release(event.button);
        }
    }
    void operator()(const MouseMotion& event) const { state.mouse_motion += event.delta; }
    void operator()(const MouseWheel& event) const {
        if (event.unit == ScrollUnit::Line) {
            state.scroll.lines += event.delta;
        } else {
            state.scroll.pixels += event.delta;
        }
    }
    void operator()(const CursorMoved& event) const {
        state.cursor_physical = event.physical_position;
    }
    void operator()(const CursorEntered&) const {}
    void operator()(const CursorLeft&) const { state.cursor_physical.reset(); }
};

}  // namespace

void begin_input_frame(InputState& state) {
    state.keys.clear();
    state.logical_keys.clear();
    state.mouse_buttons.clear();
    state.mouse_motion = glm::vec2(0.0f);
    state.scroll = AccumulatedScroll{};
    state.button_events.clear();
    state.modifiers_before = state.modifiers;
    state.key_events.clear();
    state.text.clear();
    state.ime_events.clear();
    state.typing.clear();
}

std::size_t frame_events_end(std::span<const InputEvent> events, std::optional<glm::vec2> cursor) {
    CursorPlace place{cursor.has_value(), cursor.value_or(glm::vec2(0.0f))};
    bool has_button_event = false;
    bool has_cursor_move = false;
    bool has_typing = false;
    for (std::size_t i = 0; i < events.size(); ++i) {
        const InputEvent& event = events[i];
        const auto* button = std::get_if<MouseButtonInput>(&event);
        const bool is_move = moves_cursor(event, place);
        if ((is_move && has_button_event) ||
            (button != nullptr && button->pressed && has_cursor_move) ||
            (has_typing && is_first_press_of(event, {KeyCode::Tab}))) {
            return i;
        }
        if (is_first_press_of(event, {KeyCode::Enter, KeyCode::NumpadEnter, KeyCode::Escape})) {
            return i + 1;
        }
        has_button_event = has_button_event || button != nullptr;
        has_cursor_move = has_cursor_move || is_move;
        has_typing = has_typing || is_typing(event);
    }
    return events.size();
}

void apply_input_event(InputState& state, const InputEvent& event) {
    std::visit(EventApplier{state}, event);
}

void release_all_input(InputState& state) {
    state.keys.release_all();
    state.logical_keys.release_all();
    // NOTE: each held mouse button's release is also an event of the frame, so the pointer ends
    // its press (and a drag) as at a release in the window.
    for (const MouseButton& button : state.mouse_buttons.held) {
        state.button_events.push_back(MouseButtonInput{button, false, 0});
    }
    state.mouse_buttons.release_all();
    state.modifiers = Modifiers{};
    // NOTE: typing replays from the modifiers held as the frame began; after a focus loss none
    // are held from the start.
    state.modifiers_before = Modifiers{};
}

bool is_held_at(const InputState& input, std::size_t index, KeyCode key) {
    bool held = input.keys.pressed(key);
    for (std::size_t at = input.key_events.size(); at > index; --at) {
        held = undo_event(input.key_events[at - 1], input.key_events[at - 1].key_code == key, held);
    }
    return held;
}

bool is_held_at(const InputState& input, std::size_t index, const Key& key) {
    bool held = input.logical_keys.pressed(key);
    for (std::size_t at = input.key_events.size(); at > index; --at) {
        held =
            undo_event(input.key_events[at - 1], input.key_events[at - 1].logical_key == key, held);
    }
    return held;
}

bool just_pressed_with(const InputState& input, KeyCode key,
                       std::initializer_list<KeyCode> modifiers) {
    return just_pressed_where(input, key, modifiers, true);
}

bool just_pressed_without(const InputState& input, KeyCode key,
                          std::initializer_list<KeyCode> modifiers) {
    return just_pressed_where(input, key, modifiers, false);
}

}  // namespace vornhall::input
