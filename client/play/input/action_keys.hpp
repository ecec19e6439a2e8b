#pragma once
// Which bound actions the player pressed in this frame, through the key bindings of the
// settings, and the action keys: the first pressed spell action of a frame (or a click on an
// action-bar cell, which wins) becomes one cast attempt at the target, or with Shift at the
// focus. The lookups serve every feature that reacts to a bound key.
//
//     if (binding_is_active(settings->keys, inputs_of(*input, *wheel), BoundKind::Sheet, 0)) {
//         toggle_sheet();
//     }

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "engine/ecs/ecs.hpp"
#include "engine/input/button_input.hpp"
#include "engine/input/keyboard.hpp"
#include "engine/input/mouse.hpp"

#include "client/settings/key_bindings.hpp"
#include "content/ids.hpp"
#include "net/message.hpp"

namespace vornhall::input {
struct InputState;
}  // namespace vornhall::input

namespace vornhall::content {
struct Pack;
struct ResolvedBuild;
}  // namespace vornhall::content

namespace vornhall::session {
struct GameSession;
}  // namespace vornhall::session

namespace vornhall::online {
struct NetState;
struct PlayerIntent;
}  // namespace vornhall::online

namespace vornhall::play {

namespace menu {
struct MenuState;
struct SheetPanel;
}  // namespace menu

struct ActionBarLink;
struct HotbarOrder;
struct SlotClick;
struct TownBar;
struct Aiming;
struct CastFeedback;
struct Content;
struct Focus;
struct Kit;
struct Settings;
struct Target;
struct Wheel;

// --- Lookups ---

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

/// What a spell action reads to find its spell.
struct SpellSources {
    const content::ResolvedBuild& kit;
    const session::GameSession& session;
    const HotbarOrder& order;
    const TownBar& town;
    const content::Pack& pack;
    net::Clock::time_point now;
};

/// The spell a pressed action stands for, with its focus flag: the spell of the action's bar
/// slot by the action bar's slot spell rule (a hotbar slot, a class ability, a utility or the
/// opener); none for other actions and empty slots.
[[nodiscard]] std::optional<std::pair<content::SpellId, bool>> action_spell(
    const SpellSources& sources, const PressedAction& pressed);

// --- System ---

/// Turns the frame's action-bar click, else its first pressed spell action, into one cast
/// attempt at the target (the focus for an action aimed at it); takes the bar's click every
/// frame and empties its pressed slot while the primary button is up. Nothing is cast without a session that knows the local hero, while the game menu
/// (or another screen) holds the keyboard, a binding is being captured or quick keybind mode
/// is on (runs in `InputSystems::ActionKeys`).
void press_action_keys(ecs::Res<input::InputState> input, ecs::Res<Wheel> wheel,
                       ecs::Res<Settings> settings, ecs::ResMut<SlotClick> click,
                       ecs::Res<HotbarOrder> order, ecs::Res<TownBar> town,
                       ecs::Res<ActionBarLink> bar, ecs::OptRes<menu::SheetPanel> sheet,
                       ecs::OptRes<menu::MenuState> menu,
                       ecs::NonSend<online::NetState> net,
                       ecs::Res<Content> content, ecs::Res<Kit> kit, ecs::Res<Target> target,
                       ecs::Res<Focus> focus, ecs::ResMut<CastFeedback> feedback,
                       ecs::ResMut<online::PlayerIntent> intent, ecs::ResMut<Aiming> aiming);

}  // namespace vornhall::play
