/*
 * Decides which entity holds the keyboard focus and hands it the keyboard events. Auto-focus
 * markers, left presses and Tab write the shared `InputFocus`; `send_key_events` reads it, and
 * `drop_dead_focus` empties it once its entity is no longer a node. Writers replace the whole
 * value through `set_if_neq`, so the entity and its focus ring flag change together.
 */
#include <algorithm>

#include "engine/core/stable_sort.hpp"
#include "engine/ui/ui_internal.hpp"

namespace vornhall::ui::detail {

void focus_auto_focused(Query<Entity, Added<AutoFocus>> added, ResMut<InputFocus> focus) {
    for (Entity entity : added) {
        // When several markers appear in one run, the last one visited keeps the focus.
        focus.set_if_neq(InputFocus{entity, false});
    }
}

void focus_on_press(Res<input::InputState> input, Res<HoverMap> hover, Hierarchy tree,
                    Query<Entity, With<TabIndex>> focusable, ResMut<InputFocus> focus) {
    if (!input->mouse_buttons.just_pressed(input::mouse_buttons::left)) {
        return;
    }
    // NOTE: a press on the 3D world or on a node that takes no focus clears the focus.
    Entity target;
    if (!hover->hits.empty()) {
        // Climbs from the first hit to the nearest node with a `TabIndex`, so a press on a label
        // inside a button focuses the button; a negative index counts too.
        for (Entity at = hover->hits.front(); !at.is_null(); at = tree.parent(at)) {
            if (focusable.contains(at)) {
                target = at;
                break;
            }
        }
    }
    focus.set_if_neq(InputFocus{target, false});
}

void navigate_tabs(Res<input::InputState> input,
                   Query<Entity, const Node&, const Children*, const Parent*, const TabIndex*,
                         const TabGroup*, const ComputedNode&>
                       nodes,
                   ResMut<InputFocus> focus) {
    int steps = 0;
    for (const input::KeyboardInput& key : input->key_events) {
        if (key.key_code == input::KeyCode::Tab && key.state == input::ButtonState::Pressed) {
            // The modifier state is one value for the whole run, so two Tab presses with Shift
            // held give -2.
            steps += input->modifiers.shift() ? -1 : 1;
        }
    }
    if (steps == 0) {
        return;
    }
    struct Stop {
        Entity entity;
        int group_order = 0;
        std::uint32_t group_position = 0;
        Entity group;
        bool is_modal = false;
        int index = 0;
        std::uint32_t position = 0;
    };
    std::vector<Stop> stops;
    std::uint32_t position = 0;
    // Tree order from each root; the nearest `TabGroup` above a node is its group.
    std::vector<std::pair<Entity, Stop>> walk;
    for (auto [entity, node, children, parent, index, group, computed] : nodes) {
        if (parent != nullptr && nodes.contains(parent->entity)) {
            continue;
        }
        walk.emplace_back(entity, Stop{});
        while (!walk.empty()) {
            // Copied, because `pop_back` destroys the element.
            auto [at, inherited] = walk.back();
            walk.pop_back();
            auto [e, n, kids, p, tab, own_group, state] = *nodes.get(at);
            // A node that is not visible takes its whole subtree out of the Tab order.
            if (!state.is_visible) {
                continue;
            }
            Stop here = inherited;
            // The nearest group replaces the outer one entirely, its modal flag included. Nodes
            // outside any group keep order 0 and position 0.
            if (own_group != nullptr) {
                here.group = at;
                here.group_order = own_group->order;
                here.group_position = position;
                here.is_modal = own_group->is_modal;
            }
            if (tab != nullptr && tab->value >= 0) {
                Stop stop = here;
                stop.entity = at;
                stop.index = tab->value;
                stop.position = position;
                stops.push_back(stop);
            }
            ++position;
            if (kids != nullptr) {
                // Pushed in reverse so that the first child is popped first.
                for (auto it = kids->list.rbegin(); it != kids->list.rend(); ++it) {
                    if (nodes.contains(*it)) {
                        walk.emplace_back(*it, here);
                    }
                }
            }
        }
    }
    core::stable_sort(stops.begin(), stops.end(), [](const Stop& a, const Stop& b) {
        if (a.group_order != b.group_order) {
            return a.group_order < b.group_order;
        }
        // Groups of equal order stay apart, sorted by where they start in the tree, instead of
        // mixing their indices.
        if (a.group_position != b.group_position) {
            return a.group_position < b.group_position;
        }
        return a.index != b.index ? a.index < b.index : a.position < b.position;
    });
    const Entity current = focus.get().entity;
    auto at = std::find_if(stops.begin(), stops.end(),
                           [&](const Stop& s) { return s.entity == current; });
    if (at != stops.end() && at->is_modal) {
        // Copied before the erase, which invalidates `at`; hence the second search.
        const Entity group = at->group;
        std::erase_if(stops, [&](const Stop& s) { return s.group != group; });
        at = std::find_if(stops.begin(), stops.end(),
                          [&](const Stop& s) { return s.entity == current; });
    }
    if (stops.empty()) {
        return;
    }
    const int count = static_cast<int>(stops.size());
    // Without a current stop, -1 makes one step forward land on the first stop, and `count` makes
    // one step back land on the last.
    int index = at == stops.end() ? (steps > 0 ? -1 : count) : static_cast<int>(at - stops.begin());
    // Adding `count` again handles C++'s negative remainder: from stop 0 of 3, one step back gives
    // -1, then 2.
    index = ((index + steps) % count + count) % count;
    focus.set_if_neq(InputFocus{stops[static_cast<std::size_t>(index)].entity, true});
}

void send_key_events(Res<input::InputState> input, Res<InputFocus> focus, Commands cmds) {
    if (focus->entity.is_null()) {
        return;
    }
    for (const input::KeyboardInput& key : input->key_events) {
        cmds.trigger_target(FocusedInput<input::KeyboardInput>{key}, focus->entity);
    }
}

void drop_dead_focus(Query<Entity, With<Node>> nodes, ResMut<InputFocus> focus) {
    const Entity entity = focus.get().entity;
    // Without this, `send_key_events` would go on targeting an entity that is gone or has lost its
    // `Node`.
    if (!entity.is_null() && !nodes.contains(entity)) {
        focus.set_if_neq(InputFocus{});
    }
}

}  // namespace vornhall::ui::detail
