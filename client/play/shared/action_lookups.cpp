/*
 * Turns one frame's key presses, mouse buttons and wheel step into the bound actions they trigger.
 * gather_action_bindings filters the inputs, reads the held modifiers once and sends each input
 * through press_of, which asks action_for_input up to twice. binding_is_active then searches the
 * resulting list. Nothing is kept between calls, so each question gathers the list again.
 */
#include "client/play/shared/action_lookups.hpp"

#include <algorithm>

#include "engine/input/input_state.hpp"

#include "client/settings/settings_plugin.hpp"

namespace vornhall::play {

namespace {

using input::KeyCode;

bool is_bindable_key(KeyCode key) {
    // A key without a row in KEY_NAMES triggers nothing, even if a binding names it.
    return std::ranges::any_of(KEY_NAMES, [&](const NamedKeyRow& row) { return row.key == key; });
}

bool is_bindable_button(const input::MouseButton& button) {
    return button == input::mouse_buttons::middle || button == input::mouse_buttons::back ||
           button == input::mouse_buttons::forward;
}

/// The held modifiers: either key of each.
struct Modifiers {
    bool ctrl = false;
    bool alt = false;
    bool shift = false;
};

Modifiers held_modifiers(const input::ButtonInput<KeyCode>& keys) {
    return Modifiers{keys.any_pressed({KeyCode::ControlLeft, KeyCode::ControlRight}),
                     keys.any_pressed({KeyCode::AltLeft, KeyCode::AltRight}),
                     keys.any_pressed({KeyCode::ShiftLeft, KeyCode::ShiftRight})};
}

std::optional<PressedAction> press_of(const KeyBindings& bindings, const BindInput& input,
                                      const Modifiers& held) {
    // The exact combination goes first, so an action bound to Shift+1 wins over one bound to 1. If
    // only 1 is bound, Shift+1 gives that action with focus set and Ctrl+1 gives it without.
    if (std::optional<KeyAction> exact =
            action_for_input(bindings, input, held.ctrl, held.alt, held.shift)) {
        return PressedAction{*exact, false};
    }
    if (std::optional<KeyAction> bare = action_for_input(bindings, input, false, false, false)) {
        return PressedAction{*bare, held.shift};
    }
    return std::nullopt;
}

}  // namespace

ActionInputs inputs_of(const input::InputState& state, const Wheel& wheel) {
    return ActionInputs{state.keys, state.mouse_buttons, wheel};
}

std::optional<KeyAction> action_for_input(const KeyBindings& bindings, const BindInput& input,
                                          bool ctrl, bool alt, bool shift) {
    // If two actions share a binding, the later one in ACTION_LIST is not found, so reordering
    // that list changes behaviour.
    for (const BoundAction& action : ACTION_LIST) {
        const Binding& binding = action_binding(bindings, action);
        if (binding.input == input && binding.ctrl == ctrl && binding.alt == alt &&
            binding.shift == shift) {
            return action;
        }
    }
    return std::nullopt;
}

std::vector<PressedAction> gather_action_bindings(const KeyBindings& bindings,
                                                  const ActionInputs& inputs) {
    std::vector<PressedAction> pressed;
    const bool has_button = std::ranges::any_of(inputs.buttons.pressed_this_frame,
                                                is_bindable_button);
    // This early exit has to cover the same three sources as the code below. A new sort of input
    // added only there would be lost in frames where it is the sole input.
    if (inputs.keys.pressed_this_frame.empty() && !has_button &&
        (!inputs.wheel.step || inputs.wheel.over_ui)) {
        return pressed;
    }
    const Modifiers held = held_modifiers(inputs.keys);
    const auto add = [&](const BindInput& input) {
        if (std::optional<PressedAction> found = press_of(bindings, input, held)) {
            pressed.push_back(*found);
        }
    };
    for (KeyCode key : inputs.keys.pressed_this_frame) {
        if (is_bindable_key(key)) {
            add(bind_input::Keyboard{key});
        }
    }
    for (const input::MouseButton& button : inputs.buttons.pressed_this_frame) {
        if (is_bindable_button(button)) {
            add(bind_input::Mouse{button});
        }
    }
    if (inputs.wheel.step && !inputs.wheel.over_ui) {
        add(bind_input::MouseWheel{*inputs.wheel.step});
    }
    return pressed;
}

bool binding_is_active(const KeyBindings& bindings, const ActionInputs& inputs, BoundKind kind,
                       std::uint8_t slot) {
    // For kinds not named here the slot is ignored. A new kind with several bindings must be
    // added, or a press of one slot would answer for all of them.
    const bool has_slots = kind == BoundKind::HotbarSlot || kind == BoundKind::ClassAbility ||
                           kind == BoundKind::Utility || kind == BoundKind::TargetTeammate ||
                           kind == BoundKind::TargetEnemy;
    return std::ranges::any_of(gather_action_bindings(bindings, inputs),
                               [&](const PressedAction& pressed) {
                                   return pressed.action.kind == kind &&
                                          (!has_slots || pressed.action.index == slot);
                               });
}

}  // namespace vornhall::play
