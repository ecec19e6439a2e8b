#pragma once
// Which bound actions the player pressed in this frame, through the key bindings of the
// settings. The lookups serve every feature that reacts to a bound key; the input's action
// keys (`input/action_keys.hpp`) turn the spell actions among them into cast attempts.
//
//     if (binding_is_active(settings->keys, inputs_of(*input, *wheel), BoundKind::Sheet, 0)) {
//         toggle_sheet();
//     }

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/input/button_input.hpp"
#include "engine/input/keyboard.hpp"
#include "engine/input/mouse.hpp"

#include "client/play/shared/prelude.hpp"
#include "client/settings/key_bindings.hpp"

namespace vornhall::input {
struct InputState;
}  // namespace vornhall::input

namespace vornhall::settings {
struct Wheel;
}  // namespace vornhall::settings

namespace vornhall::play {

/// An action a binding triggers: a kind and, for the kinds with several bindings, a slot.
using KeyAction = BoundAction;

/// One input of this frame that triggered a binding.
struct PressedAction {
    KeyAction action;
    /// Found only by ignoring the held modifiers while Shift was held: aimed at the focus.
    bool focus = false;
    bool operator==(const PressedAction&) const = default;
};

/// This frame's inputs as the lookups read them.
struct ActionInputs {
    const input::ButtonInput<input::KeyCode>& keys;
    const input::ButtonInput<input::MouseButton>& buttons;
    const Wheel& wheel;
};

/// The inputs of `state` with this frame's wheel step.
[[nodiscard]] ActionInputs inputs_of(const input::InputState& state, const Wheel& wheel);

/// The first action, in the bindings' fixed search order, bound to `input` with exactly these
/// modifiers; inputs of different sorts never match.
[[nodiscard]] std::optional<KeyAction> action_for_input(const KeyBindings& bindings,
                                                        const BindInput& input, bool ctrl,
                                                        bool alt, bool shift);

/// Every input of this frame that triggers a binding: the bindable keys pressed in it, then
/// the middle, back and forward mouse buttons pressed in it, then the wheel's step unless the
/// wheel is taken. Each gives at most one action: first with the held modifiers, else with
/// none held (then aimed at the focus when Shift is held).
[[nodiscard]] std::vector<PressedAction> gather_action_bindings(const KeyBindings& bindings,
                                                                const ActionInputs& inputs);

/// Whether an action of `kind` was pressed in this frame; for the kinds with slots (hotbar,
/// class abilities, utilities, teammates, enemies) of that `slot` too.
[[nodiscard]] bool binding_is_active(const KeyBindings& bindings, const ActionInputs& inputs,
                                     BoundKind kind, std::uint8_t slot);

}  // namespace vornhall::play
