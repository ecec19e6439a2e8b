#include "client/play/input/action_keys.hpp"

#include <algorithm>
#include <variant>

#include "engine/input/input_state.hpp"

#include "client/play/input/cast_attempt.hpp"
#include "client/play/input/cast_feedback.hpp"
#include "client/play/clock.hpp"
#include "client/play/input/links.hpp"
#include "client/play/kit.hpp"
#include "client/play/menu/menu_state.hpp"
#include "client/play/settings/settings.hpp"
#include "client/play/settings/settings_plugin.hpp"
#include "client/play/shared.hpp"
#include "client/src/net/net_plugin.hpp"
#include "session/session.hpp"

namespace vornhall::play {

namespace {

using input::KeyCode;

/// The hotbar's slots; a click on another cell number stands for no spell.
constexpr std::uint8_t hotbar_slots = 8;

bool is_bindable_key(KeyCode key) {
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
    if (std::optional<KeyAction> exact =
            action_for_input(bindings, input, held.ctrl, held.alt, held.shift)) {
        return PressedAction{*exact, false};
    }
    if (std::optional<KeyAction> bare = action_for_input(bindings, input, false, false, false)) {
        return PressedAction{*bare, held.shift};
    }
    return std::nullopt;
}

/// The action a click on an action-bar cell stands for.
KeyAction cell_action(std::uint8_t cell) {
    if (cell < hotbar_slots) {
        return KeyAction{BoundKind::HotbarSlot, cell};
    }
    if (cell <= 10) {
        return KeyAction{BoundKind::ClassAbility, static_cast<std::uint8_t>(cell - 8)};
    }
    if (cell <= 12) {
        return KeyAction{BoundKind::Utility, static_cast<std::uint8_t>(cell - 11)};
    }
    if (cell == 13) {
        return KeyAction{BoundKind::Opener, 0};
    }
    return KeyAction{BoundKind::HotbarSlot, cell};
}

template <class List>
std::optional<content::SpellId> entry_of(const List& list, std::size_t index) {
    return index < list.size() ? std::optional<content::SpellId>(list[index]) : std::nullopt;
}

std::optional<content::SpellId> hotbar_spell(const SpellSources& sources, std::uint8_t slot) {
    if (slot >= hotbar_slots) {
        return std::nullopt;
    }
    if (sources.bar.town_bar) {
        return entry_of(*sources.bar.town_bar, slot);
    }
    std::optional<std::size_t> position = slot;
    if (!sources.bar.order.empty()) {
        position = slot < sources.bar.order.size()
                       ? std::optional<std::size_t>(sources.bar.order[slot])
                       : std::nullopt;
    }
    const auto* hero = sources.session.match.world
                           ? std::get_if<protocol::HeroSeat>(&sources.session.match.world->seat)
                           : nullptr;
    if (!position || hero == nullptr) {
        return std::nullopt;
    }
    const std::optional<content::SpellId> spell = entry_of(hero->loadout, *position);
    if (!spell || sources.bar.stealthed_spell == nullptr) {
        return spell;
    }
    return sources.bar.stealthed_spell(sources.pack, sources.kit, sources.session, *spell,
                                       sources.now);
}

/// Whether the session knows the player's own hero.
bool knows_local_hero(const online::NetState& net) {
    return net.session && net.session->match.world &&
           std::holds_alternative<protocol::HeroSeat>(net.session->match.world->seat);
}

}  // namespace

ActionInputs inputs_of(const input::InputState& state, const Wheel& wheel) {
    return ActionInputs{state.keys, state.mouse_buttons, wheel};
}

std::optional<KeyAction> action_for_input(const KeyBindings& bindings, const BindInput& input,
                                          bool ctrl, bool alt, bool shift) {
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
    const bool has_slots = kind == BoundKind::HotbarSlot || kind == BoundKind::ClassAbility ||
                           kind == BoundKind::Utility || kind == BoundKind::TargetTeammate ||
                           kind == BoundKind::TargetEnemy;
    return std::ranges::any_of(gather_action_bindings(bindings, inputs),
                               [&](const PressedAction& pressed) {
                                   return pressed.action.kind == kind &&
                                          (!has_slots || pressed.action.index == slot);
                               });
}

std::optional<std::pair<content::SpellId, bool>> action_spell(const SpellSources& sources,
                                                              const PressedAction& pressed) {
    const std::uint8_t slot = pressed.action.index;
    std::optional<content::SpellId> spell;
    switch (pressed.action.kind) {
        case BoundKind::HotbarSlot:
            spell = hotbar_spell(sources, slot);
            break;
        case BoundKind::ClassAbility:
            spell = entry_of(sources.kit.innate, slot);
            break;
        case BoundKind::Opener:
            spell = sources.kit.opener;
            break;
        case BoundKind::Utility:
            spell = entry_of(sources.kit.utilities, slot);
            break;
        default:
            break;
    }
    if (!spell) {
        return std::nullopt;
    }
    return std::pair{*spell, pressed.focus};
}

void press_action_keys(ecs::Res<input::InputState> input, ecs::Res<Wheel> wheel,
                       ecs::Res<Settings> settings, ecs::ResMut<ActionBarLink> bar,
                       ecs::Res<InputBlockers> blockers, ecs::OptRes<menu::MenuState> menu,
                       ecs::NonSend<online::NetState> net,
                       ecs::Res<Content> content, ecs::Res<Kit> kit, ecs::Res<Target> target,
                       ecs::Res<Focus> focus, ecs::ResMut<CastFeedback> feedback,
                       ecs::ResMut<online::PlayerIntent> intent, ecs::ResMut<Aiming> aiming) {
    if (bar.get().pressed && !input->mouse_buttons.pressed(input::mouse_buttons::left)) {
        bar->pressed = false;
    }
    const std::optional<std::uint8_t> click = bar.get().click;
    if (click) {
        bar->click.reset();
    }
    // NOTE: a click taken in a frame that cannot cast is dropped, not kept for later.
    // NOTE: in quick keybind mode a key pressed over a slot binds it; it must not also cast.
    const bool is_menu_busy =
        menu && (menu->menu_busy() || menu->capturing || menu->keys_before);
    if (!knows_local_hero(*net) || is_menu_busy || !content->pack || !kit->loadout) {
        return;
    }
    const ActionInputs inputs = inputs_of(*input, *wheel);
    const net::Clock::time_point now = clock_now(*net);
    const SpellSources sources{*kit->loadout, *net->session, bar.get(), *content->pack, now};
    std::optional<std::pair<content::SpellId, bool>> chosen;
    if (click && !blockers->sheet_shown) {
        const bool shift = inputs.keys.any_pressed({input::KeyCode::ShiftLeft,
                                                    input::KeyCode::ShiftRight});
        chosen = action_spell(sources, PressedAction{cell_action(*click), shift});
    }
    if (!chosen) {
        for (const PressedAction& pressed : gather_action_bindings(settings->keys, inputs)) {
            chosen = action_spell(sources, pressed);
            if (chosen) {
                break;
            }
        }
    }
    if (!chosen) {
        return;
    }
    const std::optional<std::uint16_t> at = chosen->second ? focus->unit : target->unit;
    const CastScene scene{*content->pack, *kit->loadout, *net->session, now,
                          bar.get().resolve_target};
    try_cast(scene, chosen->first, at, *feedback, *intent, *aiming);
}

}  // namespace vornhall::play
