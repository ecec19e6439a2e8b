#include "engine/input/input_state.hpp"

namespace vornhall::input {
namespace {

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

}  // namespace vornhall::input
