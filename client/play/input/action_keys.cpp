#include "client/play/input/action_keys.hpp"

#include <algorithm>
#include <variant>

#include "engine/input/input_state.hpp"

#include "client/play/input/cast_attempt.hpp"
#include "client/play/shared/cast_feedback.hpp"
#include "client/play/shared/clock.hpp"
#include "client/play/shared/bar_state.hpp"
#include "client/play/shared/input_links.hpp"
#include "client/play/shared/kit.hpp"
#include "client/play/shared/world_windows.hpp"
#include "client/toolkit/menu_state.hpp"
#include "client/settings/settings.hpp"
#include "client/settings/settings_plugin.hpp"
#include "client/play/shared/shared.hpp"
#include "client/online/net_plugin.hpp"
#include "session/session.hpp"

namespace vornhall::play {

namespace {

/// The hotbar's slots; a click on another cell number stands for no spell.
constexpr std::uint8_t hotbar_slots = 8;

/// The slot key of a spell action's bar slot; none for other actions.
std::optional<SlotNumber> slot_of(const KeyAction& action) {
    switch (action.kind) {
        case BoundKind::HotbarSlot:
            return action.index < slot_keys::bar_slots ? std::optional<SlotNumber>(action.index)
                                                       : std::nullopt;
        case BoundKind::ClassAbility:
            return action.index < 3 ? std::optional(slot_keys::first_class_ability + action.index)
                                    : std::nullopt;
        case BoundKind::Utility:
            return action.index < 2 ? std::optional(slot_keys::first_utility + action.index)
                                    : std::nullopt;
        case BoundKind::Opener:
            return slot_keys::opener;
        default:
            break;
    }
    return std::nullopt;
}

/// The action a click on bar slot `slot` stands for.
KeyAction slot_action(SlotNumber slot) {
    if (is_bar_slot(slot)) {
        return KeyAction{BoundKind::HotbarSlot, static_cast<std::uint8_t>(slot)};
    }
    if (slot < slot_keys::first_utility) {
        return KeyAction{BoundKind::ClassAbility,
                         static_cast<std::uint8_t>(slot - slot_keys::first_class_ability)};
    }
    if (slot < slot_keys::opener) {
        return KeyAction{BoundKind::Utility,
                         static_cast<std::uint8_t>(slot - slot_keys::first_utility)};
    }
    if (slot == slot_keys::opener) {
        return KeyAction{BoundKind::Opener, 0};
    }
    // NOTE: a key past the opener names no slot; this action finds no spell.
    return KeyAction{BoundKind::HotbarSlot, static_cast<std::uint8_t>(hotbar_slots)};
}

/// Whether the session knows the player's own hero.
bool knows_local_hero(const online::NetState& net) {
    return net.session && net.session->match.world &&
           std::holds_alternative<protocol::HeroSeat>(net.session->match.world->seat);
}

}  // namespace

std::optional<std::pair<content::SpellId, bool>> action_spell(const SpellSources& sources,
                                                              const PressedAction& pressed) {
    const std::optional<SlotNumber> slot = slot_of(pressed.action);
    if (!slot) {
        return std::nullopt;
    }
    const SlotSources rule{sources.pack, sources.kit, &sources.session, sources.order,
                           sources.town, sources.now};
    const std::optional<content::SpellId> spell = slot_spell(rule, *slot);
    if (!spell) {
        return std::nullopt;
    }
    return std::pair{*spell, pressed.focus};
}

void press_action_keys(ActionKeys keys, ActionBar bar, ecs::NonSend<online::NetState> net,
                       ecs::Res<Content> content, ecs::Res<Target> target, ecs::Res<Focus> focus,
                       ActionOrders orders) {
    if (bar.click.get().pressed && !keys.input->mouse_buttons.pressed(input::mouse_buttons::left)) {
        bar.click->pressed.reset();
    }
    const std::optional<SlotNumber> clicked = bar.click.get().clicked;
    if (clicked) {
        bar.click->clicked.reset();
    }
    // NOTE: a click taken in a frame that cannot cast is dropped, not kept for later.
    // NOTE: in quick keybind mode a key pressed over a slot binds it; it must not also cast.
    const bool is_menu_busy =
        keys.menu && (keys.menu->menu_busy() || keys.menu->capturing || keys.menu->keys_before);
    if (!knows_local_hero(*net) || is_menu_busy || !content->pack || !bar.kit->loadout) {
        return;
    }
    const ActionInputs inputs = inputs_of(*keys.input, *keys.wheel);
    const net::Clock::time_point now = clock_now(*net);
    const SpellSources sources{*bar.kit->loadout, *net->session,  *bar.order,
                               *bar.town,         *content->pack, now};
    std::optional<std::pair<content::SpellId, bool>> chosen;
    // NOTE: while the spells-and-talents sheet shows, a bar click is dropped; keys still cast.
    const bool is_sheet_shown = keys.sheet && keys.sheet->open != 0;
    if (clicked && !is_sheet_shown) {
        const bool shift = inputs.keys.any_pressed({input::KeyCode::ShiftLeft,
                                                    input::KeyCode::ShiftRight});
        chosen = action_spell(sources, PressedAction{slot_action(*clicked), shift});
    }
    if (!chosen) {
        for (const PressedAction& pressed : gather_action_bindings(keys.settings->keys, inputs)) {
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
    const CastScene scene{*content->pack, *bar.kit->loadout, *net->session, now,
                          bar.bar->resolve_target};
    try_cast(scene, chosen->first, at, *orders.feedback, *orders.intent, *orders.aiming);
}

}  // namespace vornhall::play
