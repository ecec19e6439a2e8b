#pragma once
// The action keys: the first pressed spell action of a frame (or a click on an action-bar
// cell, which wins) becomes one cast attempt at the target, or with Shift at the focus. Which
// bound actions were pressed, the lookups every feature that reacts to a bound key shares, is
// `shared/action_lookups.hpp`.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "engine/ecs/ecs.hpp"
#include "engine/input/button_input.hpp"
#include "engine/input/keyboard.hpp"
#include "engine/input/mouse.hpp"

#include "client/play/shared/action_lookups.hpp"
#include "client/play/shared/prelude.hpp"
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

namespace vornhall::toolkit {
namespace menu {
struct MenuState;
}  // namespace menu
}  // namespace vornhall::toolkit

namespace vornhall::settings {
struct Settings;
struct Wheel;
}  // namespace vornhall::settings

namespace vornhall::play {

namespace menu {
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
struct Target;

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

/// The keys and their bindings, and the menu or sheet that may be holding them.
struct ActionKeys : ecs::ParamGroup {
    ecs::Res<input::InputState> input;
    ecs::Res<Wheel> wheel;
    ecs::Res<Settings> settings;
    ecs::OptRes<toolkit::menu::MenuState> menu;
    ecs::OptRes<menu::SheetPanel> sheet;
};

/// The action bar: its slots' order, the clicked slot and the kit.
struct ActionBar : ecs::ParamGroup {
    ecs::ResMut<SlotClick> click;
    ecs::Res<HotbarOrder> order;
    ecs::Res<TownBar> town;
    ecs::Res<ActionBarLink> bar;
    ecs::Res<Kit> kit;
};

/// What a pressed key writes: the cast feedback, the intent and aiming.
struct ActionOrders : ecs::ParamGroup {
    ecs::ResMut<CastFeedback> feedback;
    ecs::ResMut<online::PlayerIntent> intent;
    ecs::ResMut<Aiming> aiming;
};

/// Turns the frame's action-bar click, else its first pressed spell action, into one cast
/// attempt at the target (the focus for an action aimed at it); takes the bar's click every
/// frame and empties its pressed slot while the primary button is up. Nothing is cast without a
/// session that knows the local hero, while the game menu (or another screen) holds the keyboard, a
/// binding is being captured or quick keybind mode is on (runs in `InputSystems::ActionKeys`).
void press_action_keys(ActionKeys keys, ActionBar bar, ecs::NonSend<online::NetState> net,
                       ecs::Res<Content> content, ecs::Res<Target> target, ecs::Res<Focus> focus,
                       ActionOrders orders);

}  // namespace vornhall::play
