#include "client/toolkit/window.hpp"

#include <algorithm>
#include <vector>

#include "engine/input/input_state.hpp"
#include "engine/transform/transform.hpp"

#include "client/base/play_set.hpp"
#include "client/toolkit/button.hpp"
#include "client/toolkit/menu_state.hpp"
#include "client/toolkit/skin.hpp"

namespace vornhall::toolkit {

using namespace vornhall::ecs;

namespace {

/// The art of a window's close button.
constexpr std::string_view close_art = "wow/interface/buttons/ui-panel-minimizebutton-up.blp";

/// Marker of the close button's cross, shown when the button's art is missing for good.
struct PlainCross {};

void show_plain_cross(Trigger<OnAdd<Worn>> worn, Query<const ui::ImageNode&> images,
                      Query<const Children&> children,
                      Query<transform::Visibility&, With<PlainCross>> crosses);

/// The windows Escape or Enter may reach: entity, global z-index and which of the two
/// markers it carries.
using KeyedWindows = Query<Entity, const ui::GlobalZIndex*, Has<Dismissable>, Has<Confirmable>,
                           Or<With<Dismissable>, With<Confirmable>>>;
/// What decides whether an entity is shown: its own visibility and its node's display.
using Looks = Query<Entity, const transform::Visibility*, const ui::Node*>;

void window_keys(ResMut<input::InputState> input, Res<menu::MenuState> menu, KeyedWindows windows,
                 Hierarchy tree, Looks looks, Commands cmds);
void dismiss_popovers(
    Res<input::InputState> input, OptRes<ui::UiStack> stack,
    Query<Entity, Ref<Popover>, const ui::RelativeCursorPosition&> popovers, Hierarchy tree,
    Looks looks, Commands cmds);

bool is_shown(Entity window, const Hierarchy& tree, Looks& looks);
std::optional<Entity> topmost_with(KeyedWindows& windows, const Hierarchy& tree, Looks& looks,
                                   bool confirming);
}  // namespace

void WindowPlugin::build(App& app) const {
    app.configure_sets(Update, sets(WindowSet::Keys).in_set(base::PlaySet::Input))
        .add_systems(Update, systems(window_keys, dismiss_popovers).in_set(WindowSet::Keys));
}

std::optional<Entity> topmost_window(std::span<const StackedWindow> windows) {
    const StackedWindow* best = nullptr;
    for (const StackedWindow& window : windows) {
        if (!window.is_visible) {
            continue;
        }
        // NOTE: the identifier is the entity's number with its generation in the high half,
        // so a reused slot counts as newer than every entity of an older generation.
        if (best == nullptr || window.z > best->z ||
            (window.z == best->z && window.entity.to_bits() > best->entity.to_bits())) {
            best = &window;
        }
    }
    return best != nullptr ? std::optional(best->entity) : std::nullopt;
}

namespace {

void window_keys(ResMut<input::InputState> input, Res<menu::MenuState> menu, KeyedWindows windows,
                 Hierarchy tree, Looks looks, Commands cmds) {
    // NOTE: the open chat line holds back only Escape (it closes the line); Enter goes to a
    // window first, so a question shown while the player types is answered, not typed over.
    const bool is_only_typing = menu->chat_typing && !menu->open && !menu->editing_layout &&
                                !menu->panel_typing && !menu->moderating;
    if ((menu->menu_busy() && !is_only_typing) || menu->capturing) {
        return;
    }
    // NOTE: reading through `get()` first keeps a frame without Escape or Enter from marking
    // the input state changed.
    const input::ButtonInput<input::KeyCode>& keys = input.get().keys;
    const bool escape = keys.just_pressed(input::KeyCode::Escape);
    const bool enter =
        keys.just_pressed(input::KeyCode::Enter) || keys.just_pressed(input::KeyCode::NumpadEnter);
    if (escape && !is_only_typing) {
        if (std::optional<Entity> window = topmost_with(windows, tree, looks, false)) {
            consume_key_press(*input, input::KeyCode::Escape, input::NamedKey::Escape);
            cmds.trigger_target(Dismiss{}, *window);
        }
    }
    if (enter) {
        if (std::optional<Entity> window = topmost_with(windows, tree, looks, true)) {
            consume_key_press(*input, input::KeyCode::Enter, input::NamedKey::Enter);
            consume_key_press(*input, input::KeyCode::NumpadEnter, input::NamedKey::Enter);
            cmds.trigger_target(Confirm{}, *window);
        }
    }
}

void dismiss_popovers(
    Res<input::InputState> input, OptRes<ui::UiStack> stack,
    Query<Entity, Ref<Popover>, const ui::RelativeCursorPosition&> popovers, Hierarchy tree,
    Looks looks, Commands cmds) {
    const input::ButtonInput<input::MouseButton>& mouse = input->mouse_buttons;
    if (!mouse.just_pressed(input::mouse_buttons::left) &&
        !mouse.just_pressed(input::mouse_buttons::right)) {
        return;
    }
    // NOTE: the press is left in place, so the same click still acts on what lies under the
    // cursor. A press on the popover's own contents counts as inside: its children block it
    // from the picking layer's hits, so the subtree flag is the one to ask.
    // NOTE: a popover the UI layer has not laid out before this frame's picking (say, one
    // opened by this very press) has no cursor position yet, so the press cannot have been
    // outside it. One spawned after the picking of an earlier frame is picked by now.
    for (auto [popover, marker, cursor] : popovers) {
        const bool is_picked = stack ? std::find(stack->nodes.begin(), stack->nodes.end(),
                                                 popover) != stack->nodes.end()
                                     : !marker.is_added();
        if (is_picked && !cursor.is_over_subtree && is_shown(popover, tree, looks)) {
            cmds.trigger_target(Dismiss{}, popover);
        }
    }
}

/// Whether a window is on screen as of now: neither it nor an ancestor is hidden or has
/// `Display::None`, unless a nearer one is shown `Visible` (as the UI layer draws them).
/// NOTE: walked here rather than read from the propagated visibility, which a window
/// spawned, hidden or shown earlier in this frame does not have yet.
bool is_shown(Entity window, const Hierarchy& tree, Looks& looks) {
    using Mode = transform::Visibility::Mode;
    for (Entity at = window; !at.is_null(); at = tree.parent(at)) {
        auto found = looks.get(at);
        if (!found) {
            continue;
        }
        auto [entity, visibility, node] = *found;
        if (node != nullptr && node->display == ui::Display::None) {
            return false;
        }
        if (visibility != nullptr && visibility->mode == Mode::Hidden) {
            return false;
        }
        if (visibility != nullptr && visibility->mode == Mode::Visible) {
            return true;
        }
    }
    return true;
}

/// The topmost `Confirmable` window when `confirming`, else the topmost `Dismissable` one.
std::optional<Entity> topmost_with(KeyedWindows& windows, const Hierarchy& tree, Looks& looks,
                                   bool confirming) {
    std::vector<StackedWindow> stacked;
    for (auto [entity, z, dismissable, confirmable] : windows) {
        if (confirming ? confirmable : dismissable) {
            stacked.push_back(
                {entity, is_shown(entity, tree, looks), z != nullptr ? z->value : 0});
        }
    }
    return topmost_window(stacked);
}

}  // namespace

void consume_key_press(input::InputState& input, input::KeyCode code, input::NamedKey named) {
    input.keys.clear_just_pressed(code);
    input.logical_keys.clear_just_pressed(input::named_key(named));
}

Entity spawn_close_button(Commands& cmds, Entity panel, std::string_view name) {
    ui::Node close_node;
    close_node.position_type = ui::PositionType::Absolute;
    close_node.right = ui::px(3);
    close_node.top = ui::px(3);
    close_node.width = ui::px(28);
    close_node.height = ui::px(28);
    close_node.justify_content = ui::JustifyContent::Center;
    close_node.align_items = ui::AlignItems::Center;
    Skin close_skin;
    close_skin.art = close_art;
    close_skin.rect = ui::Rect{glm::vec2(5.0f, 6.0f), glm::vec2(26.0f, 27.0f)};
    // NOTE: a clear background keeps the skin's plain look (a fill of its white tint) off the
    // button when the art never comes; the cross shows instead.
    const Entity close =
        cmds.spawn(close_node, close_skin, CloseArt{}, UiButton{}, ui::ZIndex{3}, CloseX{},
                   ui::BackgroundColor{ui::transparent}, Name{std::string(name)})
            .set_parent(panel)
            .observe(show_plain_cross)
            .id();
    cmds.spawn(ui::Text{"\u00d7"}, ui::TextFont{{}, 22.0f, ui::FontWeight::Normal},
               ui::TextColor{ui::srgba(1.0f, 0.82f, 0.0f, 1.0f)}, interface_shadow(),
               ui::Pickable::ignore(), PlainCross{},
               transform::Visibility{transform::Visibility::Mode::Hidden})
        .set_parent(close);
    return close;
}

namespace {

void show_plain_cross(Trigger<OnAdd<Worn>> worn, Query<const ui::ImageNode&> images,
                      Query<const Children&> children,
                      Query<transform::Visibility&, With<PlainCross>> crosses) {
    // NOTE: a worn skin without an image wears its plain look: the art will not come.
    if (images.get(worn.target())) {
        return;
    }
    if (auto kids = children.get(worn.target())) {
        for (const Entity kid : *kids) {
            if (auto cross = crosses.get(kid)) {
                cross->set_if_neq(transform::Visibility{transform::Visibility::Mode::Inherited});
            }
        }
    }
}

}  // namespace

}  // namespace vornhall::toolkit
