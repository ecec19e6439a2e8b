/*
 * Turns the frame's mouse input into a hit list, pointer events, scroll offsets and per-node
 * pointer state. update_hover_map tests the cursor against the UI stack and writes the HoverMap;
 * the other three systems only read it, so they see this frame's hits only if they run after it.
 * send_pointer_events keeps the hovered entity and one optional press per button in a PointerState
 * that lives from run to run, and from these derives hover changes, clicks and drags.
 * scroll_hovered_areas and update_interactions climb the hierarchy from the hits, so that
 * ancestors react to what lies over their descendants.
 */
#include <algorithm>
#include <cmath>

#include "engine/ui/ui_internal.hpp"

namespace vornhall::ui::detail {

namespace {

/// Lines of a notched wheel step, in logical pixels of scrolling.
constexpr float line_height = 20.0f;

// Buttons outside these three give nullopt, which the event loop skips, so they never press, click
// or drag.
std::optional<PointerButton> pointer_button(input::MouseButton button) {
    switch (button.kind) {
        case input::MouseButtonKind::Left:
            return PointerButton::Primary;
        case input::MouseButtonKind::Right:
            return PointerButton::Secondary;
        case input::MouseButtonKind::Middle:
            return PointerButton::Middle;
        default:
            return std::nullopt;
    }
}

// Must agree with the numeric values of PointerButton (0 Primary, 1 Secondary, 2 Middle), because
// the same index selects the entry in PointerState::presses. Any index other than 0 or 1 gives the
// middle button.
constexpr input::MouseButton mouse_of(int index) {
    return index == 0   ? input::mouse_buttons::left
           : index == 1 ? input::mouse_buttons::right
                        : input::mouse_buttons::middle;
}

// The walk starts at the node itself, so an entity counts as within itself. A null node or a null
// ancestor gives false.
bool is_within(const Hierarchy& tree, Entity node, Entity ancestor) {
    for (Entity at = node; !at.is_null(); at = tree.parent(at)) {
        if (at == ancestor) {
            return true;
        }
    }
    return false;
}

/// The topmost hit that is not the dragged entity or inside it.
Entity drop_target(const HoverMap& hover, const Hierarchy& tree, Entity dragged) {
    // Hits are topmost first, so the first one outside the dragged subtree wins. What is being
    // dragged usually lies under the pointer itself and would otherwise be its own drop target.
    for (Entity hit : hover.hits) {
        if (!is_within(tree, hit, dragged)) {
            return hit;
        }
    }
    return Entity::null();
}

/// Whether `at` (content-box pixels) lies on glyph `i`: from its pen to the next glyph's pen
/// on the same baseline (or about half its size for a line's last glyph), from the ascent
/// above the baseline to the descent below it.
bool is_on_glyph(const std::vector<PositionedGlyph>& glyphs, std::size_t i, glm::vec2 at) {
    const PositionedGlyph& glyph = glyphs[i];
    // The next glyph bounds this one only when it is further right on the same baseline; after a
    // line break its pen would give a meaningless right edge.
    const bool has_next = i + 1 < glyphs.size() && glyphs[i + 1].pen.y == glyph.pen.y &&
                          glyphs[i + 1].pen.x > glyph.pen.x;
    const float right = has_next ? glyphs[i + 1].pen.x : glyph.pen.x + glyph.size * 0.6f;
    // Right and bottom edges are exclusive, so neighbouring glyphs never both match at their
    // shared edge. A line's last glyph of size 20 with its pen at (100, 50) covers x from 100 to
    // 112 and y from 33 to 55.
    return at.x >= glyph.pen.x && at.x < right && at.y >= glyph.pen.y - glyph.size * 0.85f &&
           at.y < glyph.pen.y + glyph.size * 0.25f;
}

/// The pickable span of a text node whose glyphs hold `local` (a node-local point), or null:
/// only spans that carry a hoverable `Pickable` are ever hit on their own.
Entity span_under(const ComputedNode& node, glm::vec2 local, const TextLayoutInfo* info,
                  const Query<const Pickable&, With<TextSpan>>& spans) {
    if (info == nullptr || info->sections.size() < 2) {
        return Entity::null();
    }
    // Node-local points have their origin at the centre of the border box, while glyph pens count
    // from the content box's top left. For a node 200 wide with a left border of 1 and padding of
    // 9, the origin is at x = -90, so local x = -80 becomes 10.
    const glm::vec2 origin = -node.size * 0.5f + glm::vec2(node.border.left + node.padding.left,
                                                           node.border.top + node.padding.top);
    const glm::vec2 at = local - origin;
    for (std::size_t i = 0; i < info->glyphs.size(); ++i) {
        const std::uint32_t section = info->glyphs[i].section;
        // Section 0 is never reported as a span, so its glyphs leave the hit to the text node
        // alone. The range check guards the lookup in sections below.
        if (section == 0 || section >= info->sections.size() || !is_on_glyph(info->glyphs, i, at)) {
            continue;
        }
        // The first matching glyph settles the answer: if its span has no hoverable Pickable,
        // later glyphs are not tried.
        auto pickable = spans.get(info->sections[section]);
        return pickable && pickable->is_hoverable ? info->sections[section] : Entity::null();
    }
    return Entity::null();
}

/// The topmost hit under the pointer and the pointer's place, as this frame's button events
/// read them.
struct PointerPlace {
    Entity top;
    glm::vec2 position{0.0f};
};

/// A button went down: `Press` on the topmost hit, which the press then holds.
void press_pointer(std::optional<PointerState::Press>& press, PointerButton button,
                   const PointerPlace& place, Commands& cmds) {
    if (place.top.is_null()) {
        return;
    }
    cmds.trigger_target(Pointer<Press>{place.position, {button}}, place.top);
    // Start and last both begin at the press position, so a drag begins only once the cursor
    // differs from it.
    press = PointerState::Press{place.top, place.position, place.position, false, Entity::null()};
}

/// A button went up: `Release` on the topmost hit, `Click` when that is the pressed entity, and
/// the end of a drag.
void release_pointer(std::optional<PointerState::Press>& press, PointerButton button,
                     const PointerPlace& place, Commands& cmds) {
    // Release goes to whatever is on top now, even if the button went down elsewhere or over
    // nothing.
    if (!place.top.is_null()) {
        cmds.trigger_target(Pointer<Release>{place.position, {button}}, place.top);
    }
    if (press) {
        if (!place.top.is_null() && place.top == press->target) {
            cmds.trigger_target(Pointer<Click>{place.position, {button}}, place.top);
        }
        // A dragged entity gets its DragEnd even when the pointer is over nothing. The entity
        // under it is told first, with DragLeave and then DragDrop.
        if (press->is_dragging) {
            if (!press->drag_over.is_null()) {
                cmds.trigger_target(Pointer<DragLeave>{place.position, {press->target}},
                                    press->drag_over);
                cmds.trigger_target(Pointer<DragDrop>{place.position, {press->target, button}},
                                    press->drag_over);
            }
            cmds.trigger_target(
                Pointer<DragEnd>{place.position, {button, press->last - press->start}},
                press->target);
        }
    }
    // Clears the press whatever happened above, so the next frame's movement no longer drags.
    press.reset();
}

/// The pointer moved while `press` holds its entity: the drag's start, its move, and what it
/// is dragged over.
void drag_press(PointerState::Press& press, PointerButton button, const HoverMap& hover,
                const Hierarchy& tree, glm::vec2 position, Commands& cmds) {
    // Needs a hover position, which the caller checks. The delta must be taken before last is
    // overwritten: a press at x = 10 moved to 14 and then 20 gives deltas of 4 and 6, and
    // distances of 4 and 10.
    const glm::vec2 delta = *hover.position - press.last;
    press.last = *hover.position;
    if (!press.is_dragging) {
        press.is_dragging = true;
        cmds.trigger_target(Pointer<DragStart>{position, {button}}, press.target);
    }
    cmds.trigger_target(Pointer<Drag>{position, {button, delta, press.last - press.start}},
                        press.target);
    // The old target gets DragLeave before the new one gets DragEnter. DragOver follows on each
    // move over a target, including the one that entered it.
    const Entity over = drop_target(hover, tree, press.target);
    if (over != press.drag_over) {
        if (!press.drag_over.is_null()) {
            cmds.trigger_target(Pointer<DragLeave>{position, {press.target}}, press.drag_over);
        }
        if (!over.is_null()) {
            cmds.trigger_target(Pointer<DragEnter>{position, {press.target}}, over);
        }
        press.drag_over = over;
    }
    if (!over.is_null()) {
        cmds.trigger_target(Pointer<DragOver>{position, {press.target}}, over);
    }
}

}  // namespace

void update_hover_map(Res<input::InputState> input, Res<UiStack> stack,
                      Query<const ComputedNode&, const UiGlobalTransform&, const Pickable*> nodes,
                      Query<const TextLayoutInfo&> texts,
                      Query<const Pickable&, With<TextSpan>> spans, OptRes<WorldHits> world,
                      ResMut<HoverMap> hover) {
    // Built from scratch, so without a cursor the hits are empty and is_over_interface is false.
    HoverMap next;
    next.position = input->cursor_physical;
    if (next.position) {
        const glm::vec2 point = *next.position;
        bool is_blocked = false;
        const std::vector<Entity>& order = stack->nodes;
        // The stack is stored back to front, so it is walked in reverse to meet the topmost node
        // first. The walk ends after the first node that blocks.
        for (auto it = order.rbegin(); it != order.rend() && !is_blocked; ++it) {
            auto found = nodes.get(*it);
            if (!found) {
                continue;
            }
            auto [node, global, pickable] = *found;
            // Nodes drawn into an image are not on the window's surface and are skipped. The clip
            // region is in surface pixels, so it is tested with the untransformed point.
            if (!node.is_visible || node.target.is_valid() ||
                (node.clip && !node.clip->contains(point))) {
                continue;
            }
            // Undoing the node's transform lets a rotated or scaled node be tested as a plain box
            // centred on the origin.
            const std::optional<glm::vec2> local = global.inverse(point);
            if (!local || std::abs(local->x) > node.size.x * 0.5f ||
                std::abs(local->y) > node.size.y * 0.5f) {
                continue;
            }
            const Pickable flags = pickable != nullptr ? *pickable : Pickable{};
            if (flags.is_hoverable) {
                auto text = texts.get(*it);
                const Entity span = span_under(node, *local, text ? &*text : nullptr, spans);
                // The span goes in before its text node and so becomes the topmost hit; the text
                // node stays in the list behind it.
                if (!span.is_null()) {
                    next.hits.push_back(span);
                }
                next.hits.push_back(*it);
            }
            // A node that blocks without being hoverable adds no hit but still counts as
            // interface, so the pointer can be over the interface with an empty hit list.
            if (flags.is_hoverable || flags.should_block_lower) {
                next.is_over_interface = true;
            }
            is_blocked = flags.should_block_lower;
        }
        if (!is_blocked && world) {
            next.hits.insert(next.hits.end(), world->hits.begin(), world->hits.end());
        }
    }
    // Writes only on a difference, so an unchanged map is not marked as changed.
    hover.set_if_neq(std::move(next));
}

void send_pointer_events(Res<input::InputState> input, Res<HoverMap> hover, Hierarchy tree,
                         Commands cmds, Local<PointerState> state_param) {
    PointerState& state = *state_param;
    const Entity top = hover->hits.empty() ? Entity::null() : hover->hits.front();
    // When the cursor has just left the window, the position from the previous run stands in, so
    // that Out still carries a place.
    const glm::vec2 position =
        hover->position.value_or(state.last_position.value_or(glm::vec2(0.0f)));
    if (top != state.hovered) {
        if (!state.hovered.is_null()) {
            cmds.trigger_target(Pointer<Out>{position, {}}, state.hovered);
        }
        if (!top.is_null()) {
            cmds.trigger_target(Pointer<Over>{position, {}}, top);
        }
        state.hovered = top;
    }
    // NOTE: the input ends a frame before a move that follows a button event, so the cursor
    // moved, if at all, before this frame's presses and releases: a press held from an earlier
    // frame is dragged first, then the frame's button events are replayed in order, each at
    // the cursor's place, so that two clicks a slow frame takes together are two clicks.
    for (int index = 0; index < 3; ++index) {
        std::optional<PointerState::Press>& press = state.presses[index];
        // Compared with the press's own last position, so a still cursor sends no drag events.
        if (press && hover->position && *hover->position != press->last) {
            drag_press(*press, *pointer_button(mouse_of(index)), *hover, tree, position, cmds);
        }
    }
    const PointerPlace place{top, position};
    for (const input::MouseButtonInput& event : input->button_events) {
        const std::optional<PointerButton> button = pointer_button(event.button);
        if (!button) {
            continue;
        }
        std::optional<PointerState::Press>& press =
            state.presses[static_cast<std::size_t>(*button)];
        if (event.pressed) {
            press_pointer(press, *button, place, cmds);
        } else {
            release_pointer(press, *button, place, cmds);
        }
    }
    const input::AccumulatedScroll& wheel = input->scroll;
    if (!top.is_null() && (wheel.lines != glm::vec2(0.0f) || wheel.pixels != glm::vec2(0.0f))) {
        cmds.trigger_target(Pointer<Scroll>{position, {wheel.lines, wheel.pixels}}, top);
    }
    state.last_position = hover->position;
}

void scroll_hovered_areas(Res<input::InputState> input, Res<HoverMap> hover, Hierarchy tree,
                          Query<const Node&, const ComputedNode&, ScrollPosition*> areas,
                          Commands cmds) {
    const input::AccumulatedScroll& wheel = input->scroll;
    if (hover->hits.empty() ||
        (wheel.lines == glm::vec2(0.0f) && wheel.pixels == glm::vec2(0.0f))) {
        return;
    }
    // Climbs from the topmost hit to the nearest ancestor that scrolls on some axis. Entities the
    // query does not match, such as spans, are passed over.
    for (Entity at = hover->hits.front(); !at.is_null(); at = tree.parent(at)) {
        auto found = areas.get(at);
        if (!found) {
            continue;
        }
        auto [node, computed, position] = *found;
        const bool scrolls_x = node.overflow.x == OverflowAxis::Scroll;
        const bool scrolls_y = node.overflow.y == OverflowAxis::Scroll;
        if (!scrolls_x && !scrolls_y) {
            continue;
        }
        // NOTE: +y on the wheel scrolls up, towards the start of the content.
        glm::vec2 delta =
            -(wheel.lines * line_height + wheel.pixels * computed.inverse_scale_factor);
        if (!scrolls_x) {
            delta.x = 0.0f;
        }
        if (!scrolls_y) {
            delta.y = 0.0f;
        }
        const glm::vec2 current = position ? position.get().offset : glm::vec2(0.0f);
        // The limit is the content beyond the visible content box, in logical pixels. Content of
        // 900 in a node of 400 with 20 of border and padding leaves 520 physical, or 260 logical
        // at an inverse scale of 0.5; content that fits gives 0.
        const glm::vec2 limit =
            glm::max(computed.content_size - (computed.size - computed.border.sum() -
                                              computed.padding.sum() - computed.scrollbar_size),
                     glm::vec2(0.0f)) *
            computed.inverse_scale_factor;
        // From an offset of 250 with a limit of 260, a step of 20 stops at 260.
        const glm::vec2 next = glm::clamp(current + delta, glm::vec2(0.0f), limit);
        if (position) {
            position.set_if_neq(ScrollPosition{next});
        } else {
            cmds.entity(at).insert(ScrollPosition{next});
        }
        // The first scroll area found takes the wheel even when it is already at its limit; outer
        // areas do not move.
        return;
    }
}

void update_interactions(
    Res<input::InputState> input, Res<HoverMap> hover, Hierarchy tree,
    Query<Entity, Interaction&> interactions,
    Query<Entity, const ComputedNode&, const UiGlobalTransform&, RelativeCursorPosition&>
        relative) {
    // This is the button's current state, not where it went down, so a node the pointer enters
    // with the button held becomes Pressed.
    const bool is_held = input->mouse_buttons.pressed(input::mouse_buttons::left);
    for (auto [entity, interaction] : interactions) {
        bool is_hovered = false;
        // Any hit counts, not just the topmost, so nodes beneath a non-blocking one are hovered
        // too.
        for (Entity hit : hover->hits) {
            if (is_within(tree, hit, entity)) {
                is_hovered = true;
                break;
            }
        }
        const Interaction next = !is_hovered ? Interaction::None
                                 : is_held   ? Interaction::Pressed
                                             : Interaction::Hovered;
        interaction.set_if_neq(next);
    }
    for (auto [entity, node, global, cursor] : relative) {
        // Starts from the defaults, so losing the cursor clears all three fields.
        RelativeCursorPosition next;
        if (hover->position) {
            if (std::optional<glm::vec2> local = global.inverse(*hover->position)) {
                // Shifts the centre origin to the top left: in a node 200 wide, local x = -50
                // becomes 0.25. A node without area gives none instead of dividing by zero.
                next.normalized = node.size.x > 0.0f && node.size.y > 0.0f
                                      ? std::optional<glm::vec2>(*local / node.size + 0.5f)
                                      : std::nullopt;
            }
            next.is_over =
                std::find(hover->hits.begin(), hover->hits.end(), entity) != hover->hits.end();
            next.is_over_subtree =
                std::any_of(hover->hits.begin(), hover->hits.end(),
                            [&](Entity hit) { return is_within(tree, hit, entity); });
        }
        cursor.set_if_neq(next);
    }
}

}  // namespace vornhall::ui::detail
