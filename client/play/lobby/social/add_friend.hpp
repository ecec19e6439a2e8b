#pragma once
// The social panel's add-friend area, shown only while the friends list is empty: a hint, a
// one-line field with the placeholder "Add Friend" and an "Add" button. Enter (or "Add")
// sends the trimmed name as an add-friend request and empties the field; while the field has
// the keyboard focus the game's key bindings rest (`MenuState::panel_typing`), and Escape,
// Enter or a press outside the field's frame gives the focus up.
//
// Sections: Systems -- Helpers

#include <functional>
#include <optional>
#include <span>

#include "engine/app/app.hpp"
#include "engine/ecs/hierarchy.hpp"
#include "engine/input/input_state.hpp"
#include "engine/ui/text_input.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "client/online/net_plugin.hpp"
#include "client/play/lobby/lobby_screen.hpp"
#include "client/play/lobby/social/social.hpp"

namespace vornhall::toolkit {
namespace menu {
struct MenuState;
}  // namespace menu
}  // namespace vornhall::toolkit

namespace vornhall::play {

/// The "Add" button beside the add-friend field (marker).
struct AddFriendButton {
    bool operator==(const AddFriendButton&) const = default;
};

/// The add-friend keys' memory between frames.
struct AddFriendKeys {
    /// This system raised `MenuState::panel_typing`.
    bool is_typing = false;
    /// The field that held the focus last frame; null when none did.
    ecs::Entity field;
};

// --- Systems ---

/// Shows the add-friend area while `Social::friends` is empty and the placeholder while every
/// field's committed text is empty (a composition in progress keeps it); each written only on
/// change.
void show_friend_hints(ecs::Res<Social> social,
                       ecs::Query<ui::Node&, ecs::With<NoFriends>> areas,
                       ecs::Query<const ui::TextInput&, ecs::With<AddFriendField>> fields,
                       ecs::Query<ecs::Entity, const transform::Visibility*,
                                  ecs::With<AddFriendHint>>
                           hints,
                       ecs::Commands cmds);

/// The field, its frame and the buttons.
struct AddFriendWidgets : ecs::ParamGroup {
    ecs::Query<ui::TextInput&, ui::TextInputState&, ecs::With<AddFriendField>> fields;
    ecs::Query<const ecs::Parent&> parents;
    ecs::Query<ecs::Entity, ecs::With<AddFriendFrame>> frames;
    ecs::Query<ecs::Entity, ecs::With<AddFriendButton>> buttons;
};

/// While an add-friend field has the focus: raises the typing flag; Enter or keypad Enter
/// (consumed) submits and drops the focus; Escape (consumed) drops the focus and keeps the
/// text; a mouse press outside the field's frame and its "Add" button drops it. A press on
/// them that the UI layer took the focus away for gives it back. Once the focus is elsewhere the
/// flag this system raised is lowered.
void handle_add_friend_keys(ecs::ResMut<ui::InputFocus> focus, ecs::ResMut<input::InputState> input,
                            ecs::OptRes<ui::HoverMap> hover,
                            ecs::OptResMut<toolkit::menu::MenuState> menu,
                            ecs::NonSendMut<online::NetState> net, AddFriendWidgets widgets,
                            ecs::Local<AddFriendKeys> keys);

/// The "Add" button (any mouse button): `submit_add_friend` for every field; the focus stays.
void submit_add_friend_fields(ecs::Trigger<ui::Pointer<ui::Click>> click,
                              ecs::NonSendMut<online::NetState> net,
                              ecs::Query<ui::TextInput&, ui::TextInputState&,
                                         ecs::With<AddFriendField>>
                                  fields);

// --- Helpers ---

/// Sends the field's trimmed committed text as an add-friend request by name (with a
/// session) and empties the field, composition included. A blank name sends nothing and
/// leaves the field as it is. Whether a request went out.
bool submit_add_friend(ui::TextInput& field, ui::TextInputState& state,
                       session::GameSession* session);

/// Whether any mouse button went down this frame.
[[nodiscard]] bool was_mouse_pressed(const input::InputState& input);

/// Whether the pointer is over a field's frame or something inside it (`is_frame_part` says
/// which entities are the frame's); false without a hover map.
[[nodiscard]] bool is_over_frame(const ui::HoverMap* hover,
                                 const ecs::Query<const ecs::Parent&>& parents,
                                 const std::function<bool(ecs::Entity)>& is_frame_part);

/// The next of `remaining` (one pointer's hovered entities, topmost first) that `matches`, or
/// that lies under an entity that does, following `parents` upwards; `remaining` moves past
/// it, so the walk can go on. Entities no query knows (despawned ones) match nothing and stop
/// the climb. None once the entries run out.
[[nodiscard]] std::optional<ecs::Entity> next_present_entry(
    std::span<const ecs::Entity>& remaining, const ecs::Query<const ecs::Parent&>& parents,
    const std::function<bool(ecs::Entity)>& matches);

}  // namespace vornhall::play
