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

struct EventApplier {
    InputState& state;

    void operator()(const KeyboardInput& event) const {
        state.key_events.push_back(event);
        if (event.state == ButtonState::Pressed) {
            state.keys.press(event.key_code);
            state.logical_keys.press(event.logical_key);
        } else {
            state.keys.release(event.key_code);
            state.logical_keys.release(event.logical_key);
        }
    }
    void operator()(const TextInput& event) const { state.text += event.text; }
    void operator()(const ImeEvent& event) const {
        state.ime_events.push_back(event);
        if (event.kind == ImeKind::Preedit) {
            state.ime_preedit = event.text;
        } else {
            state.ime_preedit.clear();
        }
    }
    void operator()(const ModifiersChanged& event) const { state.modifiers = event.modifiers; }
    void operator()(const MouseButtonInput& event) const {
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
    state.key_events.clear();
    state.text.clear();
    state.ime_events.clear();
}

void apply_input_event(InputState& state, const InputEvent& event) {
    std::visit(EventApplier{state}, event);
}

void release_all_input(InputState& state) {
    state.keys.release_all();
    state.logical_keys.release_all();
    state.mouse_buttons.release_all();
    state.modifiers = Modifiers{};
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
