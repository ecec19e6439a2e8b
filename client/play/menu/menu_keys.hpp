#pragma once
// The game menu's keys: the next bindable input captured for a key row's action, quick
// keybind mode (pointing at an action bar button and pressing an input binds it there, and
// the bar's note says what happened), and Escape in the world, which closes one open thing
// per press, the topmost first, and opens the menu only when nothing is left to close.
// `MenuPlugin` places the three systems in `PlaySet::Input` (the capture also in the lobby).
//
// Index: Bindings · Quick keybind · Escape

#include <cstdint>
#include <optional>
#include <string>

#include "engine/app/app.hpp"
#include "engine/input/input_state.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "client/online/net_plugin.hpp"
#include "client/online/net_state.hpp"
#include "client/play/menu/menu.hpp"
#include "client/play/shared/callout_wheel.hpp"
#include "client/play/shared/cast_feedback.hpp"
#include "client/play/shared/input_links.hpp"
#include "client/play/shared/inspecting.hpp"
#include "client/play/shared/prelude.hpp"
#include "client/play/shared/shared.hpp"
#include "client/settings/settings_plugin.hpp"
#include "client/toolkit/tooltip.hpp"
#include "net/message.hpp"
#include "session/session.hpp"

namespace vornhall::play::scoreboard {
struct FinalScore;
}

namespace vornhall::play::menu {

// --- Bindings ---

/// The binding pressed in this frame, with the modifiers held now (either key of each): the
/// first key that went down and has a name, else the first middle, back or forward button
/// that went down, else the wheel's step; none when nothing bindable went down. Modifier keys,
/// Escape and other unnamed keys never make a binding, nor do the left and right buttons.
[[nodiscard]] std::optional<Binding> pressed_binding(const input::InputState& input,
                                                     const Wheel& wheel);

/// Stores `binding` for `action`: a wheel step offered to a hold action changes nothing, a
/// movement action drops the modifiers, and the first other action that held the binding
/// takes `action`'s old one (a swap; older clashes stay as they were).
void assign_binding(KeyBindings& keys, BoundAction action, Binding binding);

/// Arms nothing itself: while `capturing` holds an action, binds it to the first bindable
/// input pressed (a reserved combination, or a wheel step for a hold action, leaves it
/// waiting) and disarms the capture.
void bind_captured_action(ecs::Res<input::InputState> input, ecs::Res<Wheel> wheel,
                          ecs::ResMut<toolkit::menu::MenuState> state,
                          ecs::ResMut<Settings> settings);

// --- Quick keybind ---

/// The action bar's slot buttons as quick keybind mode reads them.
using KeyTargets =
    ecs::Query<const KeyTarget&, const ui::RelativeCursorPosition&, const Tip*>;

/// The words that name `action` in the quick keybind notes: the spell that its slot button's
/// tip names (when the pack is at hand), else the action's name ("Action 3", "Jump").
[[nodiscard]] std::string action_label(KeyTargets& targets, const content::Pack* pack,
                                       BoundAction action);

/// While quick keybind mode is on, binds the input pressed to the action of the slot button
/// under the cursor and writes what happened (or why nothing did) into `QuickBindNote`.
void quick_bind_hovered(ecs::Res<input::InputState> input, ecs::Res<Wheel> wheel,
                        ecs::Res<toolkit::menu::MenuState> state, ecs::OptRes<Content> content,
                        KeyTargets targets, ecs::ResMut<Settings> settings,
                        ecs::ResMut<QuickBindNote> note);

// --- Escape ---

/// Empties the final score, which closes the scoreboard.
void close_final_score(scoreboard::FinalScore& score);

/// 1 while the player attempted a cast less than a second before `now` (also for an attempt
/// that lies after it); otherwise the spell of the local unit's cast in the newest snapshot,
/// or 0 when there is none.
[[nodiscard]] std::uint16_t recent_cast(const session::GameSession& session,
                                        const CastFeedback& feedback, net::Clock::time_point now);

/// What escape ends first: aiming, the callout wheel, a cast.
struct EscapeBusy : ecs::ParamGroup {
    ecs::OptRes<Aiming> aiming;
    ecs::OptRes<CalloutWheel> wheel;
    ecs::OptRes<CastFeedback> feedback;
};

/// What escape clears in the world: the target, the intent and the final score.
struct EscapeTargets : ecs::ParamGroup {
    ecs::OptRes<online::NetState> net;
    ecs::OptResMut<Target> target;
    ecs::OptResMut<online::PlayerIntent> intent;
    ecs::OptResMut<scoreboard::FinalScore> score;
};

/// The world's Escape: on a press, unless the chat, a panel's field, a staff dialog, the
/// ground aim or the callout wheel holds it, closes the first of these that is open: the
/// capture, the layout editing, quick keybind mode, the menu, the inspect window, the hero
/// sheet, an NPC dialog, the player's cast, the target, the final score; with none open it
/// opens the menu and drops the movement request. The press used is consumed from both key
/// views. Runs in `PlaySet::Input` after `WindowSet::Keys`.
void handle_world_escape(ecs::ResMut<input::InputState> input,
                         ecs::ResMut<toolkit::menu::MenuState> state, EscapeBusy busy,
                         ecs::OptResMut<Inspecting> inspect, ecs::ResMut<SheetPanel> sheet,
                         ecs::ResMut<WorldDialog> dialog, EscapeTargets targets);

}  // namespace vornhall::play::menu
