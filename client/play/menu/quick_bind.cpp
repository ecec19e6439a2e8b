// Binding an action to the input the player presses: a key row's capture
// (`bind_captured_action`) and quick keybind mode over the action bar's slot buttons
// (`quick_bind_hovered`). Both read the pressed input with `pressed_binding`, refuse the
// reserved combinations and store with `assign_binding`, which swaps a clashing binding.

#include <fmt/format.h>

#include "client/play/menu/menu_keys.hpp"

namespace vornhall::play::menu {

using namespace vornhall::ecs;

namespace {

using input::KeyCode;

/// Movement and the callout wheel act while held.
bool is_hold_action(BoundAction action);
/// The four movement actions.
bool is_movement_action(BoundAction action);
bool is_wheel_step(const Binding& binding);
/// The first action other than `action`, in `ACTION_LIST` order, bound to `binding`.
std::optional<BoundAction> holder_of(const KeyBindings& keys, BoundAction action,
                                     const Binding& binding);
/// The slot button under the cursor, if any.
std::optional<BoundAction> hovered_target(KeyTargets& targets);
/// The spell a slot button's tip names.
std::optional<std::uint16_t> tip_spell(const Tip* tip);

}  // namespace

std::optional<Binding> pressed_binding(const input::InputState& input, const Wheel& wheel) {
    const input::ButtonInput<KeyCode>& keys = input.keys;
    Binding pressed;
    pressed.ctrl = keys.any_pressed({KeyCode::ControlLeft, KeyCode::ControlRight});
    pressed.alt = keys.any_pressed({KeyCode::AltLeft, KeyCode::AltRight});
    pressed.shift = keys.any_pressed({KeyCode::ShiftLeft, KeyCode::ShiftRight});
    for (KeyCode key : keys.pressed_this_frame) {
        pressed.input = bind_input::Keyboard{key};
        if (name_key(pressed)) {
            return pressed;
        }
    }
    for (const input::MouseButton& button : input.mouse_buttons.pressed_this_frame) {
        if (button == input::mouse_buttons::middle || button == input::mouse_buttons::back ||
            button == input::mouse_buttons::forward) {
            pressed.input = bind_input::Mouse{button};
            return pressed;
        }
    }
    if (wheel.step) {
        pressed.input = bind_input::MouseWheel{*wheel.step};
        return pressed;
    }
    return std::nullopt;
}

void assign_binding(KeyBindings& keys, BoundAction action, Binding binding) {
    if (is_hold_action(action) && is_wheel_step(binding)) {
        return;
    }
    if (is_movement_action(action)) {
        binding.ctrl = binding.alt = binding.shift = false;
    }
    Binding& slot = action_binding(keys, action);
    if (std::optional<BoundAction> holder = holder_of(keys, action, binding)) {
        action_binding(keys, *holder) = slot;
    }
    slot = binding;
}

std::string action_label(KeyTargets& targets, const content::Pack* pack, BoundAction action) {
    for (auto [target, cursor, tip] : targets) {
        if (!same_action(target.action, action)) {
            continue;
        }
        const std::optional<std::uint16_t> spell = tip_spell(tip);
        if (spell && pack != nullptr && *spell < pack->spells.size()) {
            return pack->spells[*spell].name;
        }
        break;
    }
    return action_name(action);
}

void bind_captured_action(Res<input::InputState> input, Res<Wheel> wheel,
                          ResMut<toolkit::menu::MenuState> state, ResMut<Settings> settings) {
    const std::optional<BoundAction> capturing = state.get().capturing;
    if (!capturing) {
        return;
    }
    const std::optional<Binding> pressed = pressed_binding(*input, *wheel);
    // NOTE: a refused combination or a wheel step for a hold action leaves the capture armed,
    // so the player can simply press something else.
    if (!pressed || reserved_binding_message(*pressed) ||
        (is_hold_action(*capturing) && is_wheel_step(*pressed))) {
        return;
    }
    assign_binding(settings->keys, *capturing, *pressed);
    state->capturing.reset();
}

void quick_bind_hovered(Res<input::InputState> input, Res<Wheel> wheel,
                        Res<toolkit::menu::MenuState> state, OptRes<Content> content,
                        KeyTargets targets, ResMut<Settings> settings, ResMut<QuickBindNote> note) {
    if (!state->keys_before) {
        return;
    }
    std::optional<Binding> pressed = pressed_binding(*input, *wheel);
    if (!pressed) {
        return;
    }
    if (std::optional<std::string> refusal = reserved_binding_message(*pressed)) {
        note->text = std::move(*refusal);
        return;
    }
    const std::optional<BoundAction> hovered = hovered_target(targets);
    if (!hovered) {
        note->text = "Point at an action button, then press a key.";
        return;
    }
    if (is_movement_action(*hovered)) {
        pressed->ctrl = pressed->alt = pressed->shift = false;
    }
    const content::Pack* pack = content ? content->pack.get() : nullptr;
    const Binding old = action_binding(settings.get().keys, *hovered);
    if (old == *pressed) {
        note->text = fmt::format("{} is already on {}.", action_label(targets, pack, *hovered),
                                 describe_binding(*pressed));
        return;
    }
    const std::optional<BoundAction> moved = holder_of(settings.get().keys, *hovered, *pressed);
    assign_binding(settings->keys, *hovered, *pressed);
    std::string text = fmt::format("{} bound to {}.", action_label(targets, pack, *hovered),
                                   describe_binding(*pressed));
    if (moved) {
        text += fmt::format(" {} moved to {}.", action_label(targets, pack, *moved),
                            describe_binding(old));
    }
    note->text = std::move(text);
}

namespace {

bool is_movement_action(BoundAction action) {
    return action.kind == BoundKind::MoveForward || action.kind == BoundKind::MoveBack ||
           action.kind == BoundKind::MoveLeft || action.kind == BoundKind::MoveRight;
}

bool is_hold_action(BoundAction action) {
    return is_movement_action(action) || action.kind == BoundKind::Callouts;
}

bool is_wheel_step(const Binding& binding) {
    return std::holds_alternative<bind_input::MouseWheel>(binding.input);
}

std::optional<BoundAction> holder_of(const KeyBindings& keys, BoundAction action,
                                     const Binding& binding) {
    for (const BoundAction& other : ACTION_LIST) {
        if (!same_action(other, action) && action_binding(keys, other) == binding) {
            return other;
        }
    }
    return std::nullopt;
}

std::optional<BoundAction> hovered_target(KeyTargets& targets) {
    for (auto [target, cursor, tip] : targets) {
        // NOTE: the subtree flag, so that a pickable part of the button (an icon, a count)
        // under the cursor still counts as the button.
        if (cursor.is_over_subtree) {
            return target.action;
        }
    }
    return std::nullopt;
}

std::optional<std::uint16_t> tip_spell(const Tip* tip) {
    if (tip == nullptr) {
        return std::nullopt;
    }
    if (const auto* own = std::get_if<tip::OwnSpell>(&tip->kind)) {
        return own->spell;
    }
    if (const auto* spell = std::get_if<tip::Spell>(&tip->kind)) {
        return spell->spell;
    }
    return std::nullopt;
}

}  // namespace
}  // namespace vornhall::play::menu
