/*
 * Turns typing, key presses and clicks in the add-friend field into requests on the live session.
 * Enter reaches `submit_add_friend` through `handle_add_friend_keys`, a click on "Add" through
 * `submit_add_friend_fields`, and both mark `NetState` changed only if a request went out.
 * `AddFriendKeys` carries the focused field from one frame to the next, which lets a press inside
 * the frame win the focus back. The pointer test walks the hovered entities and their ancestors
 * through `next_present_entry`.
 */
#include "client/play/lobby/social/add_friend.hpp"

#include <string>

#include "engine/core/unicode.hpp"
#include "engine/ui/picking.hpp"

#include "client/toolkit/menu_state.hpp"
#include "client/toolkit/window.hpp"
#include "session/requests.hpp"

namespace vornhall::play {

using namespace ecs;

namespace {

void set_typing(OptResMut<toolkit::menu::MenuState>& menu, AddFriendKeys& keys, bool is_typing);

}  // namespace

// --- Systems ---

void show_friend_hints(Res<Social> social, Query<ui::Node&, With<NoFriends>> areas,
                       Query<const ui::TextInput&, With<AddFriendField>> fields,
                       Query<Entity, const transform::Visibility*, With<AddFriendHint>> hints,
                       Commands cmds) {
    const ui::Display display = social->friends.empty() ? ui::Display::Flex : ui::Display::None;
    for (auto node : areas) {
        if (node.get().display != display) {
            node->display = display;
        }
    }
    // Starts true, so with no field at all the hints are shown; a single field with text hides
    // every hint.
    bool is_empty = true;
    for (const ui::TextInput& field : fields) {
        // NOTE: the composition lives outside `value`, so it never hides the placeholder.
        is_empty = is_empty && field.value.empty();
    }
    const transform::Visibility wanted{is_empty ? transform::Visibility::Mode::Inherited
                                                : transform::Visibility::Mode::Hidden};
    for (auto [hint, visibility] : hints) {
        // NOTE: a hint without a visibility of its own is shown.
        if ((visibility != nullptr ? *visibility : transform::Visibility{}) != wanted) {
            cmds.entity(hint).insert(wanted);
        }
    }
}

void handle_add_friend_keys(ResMut<ui::InputFocus> focus, ResMut<input::InputState> input,
                            OptRes<ui::HoverMap> hover, OptResMut<toolkit::menu::MenuState> menu,
                            NonSendMut<online::NetState> net, AddFriendWidgets widgets,
                            Local<AddFriendKeys> keys) {
    // NOTE: "Add" counts as inside, so a click on it submits without losing the focus.
    const auto is_frame_part = [&](Entity entity) {
        return widgets.frames.contains(entity) || widgets.fields.contains(entity) ||
               widgets.buttons.contains(entity);
    };
    const bool was_pressed = was_mouse_pressed(*input);
    const bool is_inside =
        was_pressed && is_over_frame(as_pointer(hover), widgets.parents, is_frame_part);
    // NOTE: the UI layer drops the focus on a press over anything that takes none, the
    // frame's padding, the placeholder and "Add" included; such a press keeps it here.
    if (!widgets.fields.contains(focus.get().entity) && is_inside &&
        widgets.fields.contains(keys->field)) {
        // Works only for a field that held the focus when this system last ran and still exists. A
        // press on the padding of a field that was never focused gives it nothing.
        focus->entity = keys->field;
    }
    // Read again because the restore above may just have changed it.
    const Entity field = focus.get().entity;
    if (!widgets.fields.contains(field)) {
        // Forgetting the field here keeps a later press on the frame from pulling the focus back
        // after it went elsewhere.
        keys->field = Entity::null();
        // Only a flag raised by this system is lowered, so one set by other code survives.
        if (keys->is_typing) {
            set_typing(menu, *keys, false);
        }
        return;
    }
    keys->field = field;
    // Without `MenuState` the memory stays false, so the raise is tried again each frame until the
    // resource exists.
    if (!keys->is_typing) {
        set_typing(menu, *keys, true);
    }
    input::InputState& pressed = input.bypass_change_detection();
    const bool is_enter = pressed.keys.just_pressed(input::KeyCode::Enter) ||
                          pressed.keys.just_pressed(input::KeyCode::NumpadEnter);
    bool is_dropped = was_pressed && !is_inside;
    if (is_enter) {
        // Both keys are consumed whichever of them was pressed.
        consume_key_press(pressed, input::KeyCode::Enter, input::NamedKey::Enter);
        consume_key_press(pressed, input::KeyCode::NumpadEnter, input::NamedKey::Enter);
        auto [text, edit] = *widgets.fields.get(field);
        // The session is fetched past change detection, so a blank name or a missing session
        // leaves `NetState` unmarked.
        if (submit_add_friend(*text, *edit, online::live_session(net.bypass_change_detection()))) {
            net.set_changed();
        }
        // The focus goes even when the name was blank and nothing was sent.
        is_dropped = true;
    }
    // Checked independently of Enter, so with both in one frame the name is submitted and Escape
    // is consumed too.
    if (pressed.keys.just_pressed(input::KeyCode::Escape)) {
        consume_key_press(pressed, input::KeyCode::Escape, input::NamedKey::Escape);
        is_dropped = true;
    }
    if (!is_dropped) {
        return;
    }
    focus->entity = Entity::null();
    // Cleared along with the focus; otherwise the next press on "Add" would restore the focus that
    // was just given up.
    keys->field = Entity::null();
    if (keys->is_typing) {
        set_typing(menu, *keys, false);
    }
}

void submit_add_friend_fields(
    Trigger<ui::Pointer<ui::Click>>, NonSendMut<online::NetState> net,
    Query<ui::TextInput&, ui::TextInputState&, With<AddFriendField>> fields) {
    // The click isn't matched to a particular field; blank fields are skipped by
    // `submit_add_friend` itself.
    for (auto [text, edit] : fields) {
        if (submit_add_friend(*text, *edit, online::live_session(net.bypass_change_detection()))) {
            net.set_changed();
        }
    }
}

// --- Helpers ---

bool was_mouse_pressed(const input::InputState& input) {
    return input.mouse_buttons.just_pressed(input::mouse_buttons::left) ||
           input.mouse_buttons.just_pressed(input::mouse_buttons::right) ||
           input.mouse_buttons.just_pressed(input::mouse_buttons::middle) ||
           input.mouse_buttons.just_pressed(input::mouse_buttons::back) ||
           input.mouse_buttons.just_pressed(input::mouse_buttons::forward);
}

bool is_over_frame(const ui::HoverMap* hover, const Query<const Parent&>& parents,
                   const std::function<bool(Entity)>& is_frame_part) {
    if (hover == nullptr) {
        return false;
    }
    // A local view of the hits: the search shortens the span and leaves the hover map untouched.
    std::span<const Entity> remaining(hover->hits);
    return next_present_entry(remaining, parents, is_frame_part).has_value();
}

bool submit_add_friend(ui::TextInput& field, ui::TextInputState& state,
                       session::GameSession* session) {
    // An own copy, since the field is cleared further down. "  Rook " is sent as "Rook", while a
    // field of three spaces returns false and keeps its spaces.
    const std::string name(trim_white_space(field.value));
    if (name.empty()) {
        return false;
    }
    if (session != nullptr) {
        session::add_friend(*session, protocol::FriendName{name});
    }
    // Reached without a session too: the text is then lost although the result is false.
    field.value.clear();
    // Caret and selection anchor are positions in the old text and must not outlive it.
    state.caret = 0;
    state.anchor.reset();
    state.preedit.clear();
    return session != nullptr;
}

std::optional<Entity> next_present_entry(std::span<const Entity>& remaining,
                                         const Query<const Parent&>& parents,
                                         const std::function<bool(Entity)>& matches) {
    while (!remaining.empty()) {
        const Entity entry = remaining.front();
        // Advanced before any test, so a returned entry is already behind the span and a repeated
        // call continues with the one after it.
        remaining = remaining.subspan(1);
        if (entry.is_null()) {
            continue;
        }
        if (matches(entry)) {
            return entry;
        }
        // Climbs from the entry to the root and returns the hovered entry, not the ancestor that
        // matched: for a label inside the frame, the label comes back. A missing or null parent
        // ends the climb and the next entry is tried.
        for (Entity at = entry; auto parent = parents.get(at);) {
            at = parent->entity;
            if (at.is_null()) {
                break;
            }
            if (matches(at)) {
                return entry;
            }
        }
    }
    return std::nullopt;
}

namespace {

/// Raises or lowers the typing flag together with the memory of having raised it; without
/// `MenuState` neither changes.
void set_typing(OptResMut<toolkit::menu::MenuState>& menu, AddFriendKeys& keys, bool is_typing) {
    if (!menu) {
        return;
    }
    keys.is_typing = is_typing;
    menu->panel_typing = is_typing;
}

}  // namespace

}  // namespace vornhall::play
