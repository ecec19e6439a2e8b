#include <algorithm>
#include <cmath>
#include <tuple>

#include "engine/core/stable_sort.hpp"
#include "engine/ui/ui_internal.hpp"

namespace vornhall::ui::detail {

namespace {

struct StackEntry {
    Entity entity;
    int z = 0;
    std::uint32_t order = 0;
};

using StackNodes = Query<Entity, const Node&, const Children*, const Parent*, const ZIndex*,
                         const GlobalZIndex*, const UiTransform*, const transform::Visibility*>;

/// What a node passes down to its children.
struct Inherited {
    bool is_visible = true;
    std::optional<Rect> clip;
    UiGlobalTransform transform;
    glm::vec2 center{0.0f};
    render::Handle<render::Image> target;
};

/// The layer roots (tree roots and nodes with a global z) in draw order, and the node count.
struct Layers {
    std::vector<StackEntry> roots;
    std::uint32_t node_count = 0;
};

Layers sorted_layers(StackNodes& nodes);
/// What the walk from `layer` starts with: its parent's passing, else its tree's target.
Inherited layer_start(StackNodes& nodes, Query<const UiTargetImage&>& targets,
                      const std::unordered_map<Entity, Inherited>& passed, Entity layer);
/// Writes the node's computed visibility, clip, target, stack index and global transform;
/// gives what it passes to its children.
Inherited place_node(Entity at, const Node& style, const UiTransform* own_transform,
                     const transform::Visibility* own_visibility, const Inherited& from_parent,
                     std::uint32_t stack_index, Query<ComputedNode&>& computed,
                     Query<UiGlobalTransform&>& globals);
/// The area an overflow-clipping node leaves its children, in surface pixels as drawn.
Rect clip_area(const Node& style, const ComputedNode& next, const UiGlobalTransform& global);
/// Queues the children without a global z of their own, the lowest z to be walked first.
void push_children(StackNodes& nodes, const Children& kids, const Inherited& down,
                   std::vector<StackEntry>& siblings,
                   std::vector<std::pair<Entity, Inherited>>& walk);

/// The node's own transform; `inverse_scale_factor` turns its pixel lengths (logical pixels,
/// like every other pixel length) into physical ones.
UiGlobalTransform local_transform(const UiTransform* transform, glm::vec2 size,
                                  float inverse_scale_factor) {
    UiGlobalTransform out;
    if (transform == nullptr) {
        return out;
    }
    const float factor = inverse_scale_factor > 0.0f ? 1.0f / inverse_scale_factor : 1.0f;
    out.translation = glm::vec2(resolve_length(transform->translation.x, factor, size.x),
                                resolve_length(transform->translation.y, factor, size.y));
    const float c = std::cos(transform->rotation);
    const float s = std::sin(transform->rotation);
    out.x_axis = glm::vec2(c, s) * transform->scale.x;
    out.y_axis = glm::vec2(-s, c) * transform->scale.y;
    return out;
}

/// `area` (laid-out surface pixels) as the node centred at `center` draws it through `global`:
/// the bounding box of its mapped corners.
Rect transformed_area(const Rect& area, glm::vec2 center, const UiGlobalTransform& global) {
    const glm::vec2 corners[] = {area.min, {area.max.x, area.min.y}, area.max,
                                 {area.min.x, area.max.y}};
    Rect mapped{glm::vec2(INFINITY), glm::vec2(-INFINITY)};
    for (const glm::vec2 corner : corners) {
        const glm::vec2 at = global.apply(corner - center);
        mapped.min = glm::min(mapped.min, at);
        mapped.max = glm::max(mapped.max, at);
    }
    return mapped;
}

Layers sorted_layers(StackNodes& nodes) {
    // NOTE: spawn order is the order of the node storage, which follows insertion.
    Layers layers;
    for (auto [entity, node, children, parent, z, global_z, transform, visibility] : nodes) {
        const std::uint32_t order = layers.node_count++;
        const bool is_root = parent == nullptr || !nodes.contains(parent->entity);
        if (is_root || global_z != nullptr) {
            layers.roots.push_back(
                StackEntry{entity, global_z != nullptr ? global_z->value : 0, order});
        }
    }
    core::stable_sort(layers.roots.begin(), layers.roots.end(),
                      [](const StackEntry& a, const StackEntry& b) {
                          return a.z != b.z ? a.z < b.z : a.order < b.order;
                      });
    return layers;
}

Inherited layer_start(StackNodes& nodes, Query<const UiTargetImage&>& targets,
                      const std::unordered_map<Entity, Inherited>& passed, Entity layer) {
    Inherited start;
    auto [entity, node, children, parent, z, global_z, transform, visibility] = *nodes.get(layer);
    if (parent != nullptr) {
        if (auto found = passed.find(parent->entity); found != passed.end()) {
            start = found->second;
        } else {
            // NOTE: a layer lifted below its tree's root (a negative global z) is walked
            // before the root passes anything down; it still draws where its tree does.
            Entity root = parent->entity;
            while (auto above = nodes.get(root)) {
                const Parent* up = std::get<3>(*above);
                if (up == nullptr || !nodes.contains(up->entity)) {
                    break;
                }
                root = up->entity;
            }
            if (auto target = targets.get(root)) {
                start.target = target->image;
            }
        }
    }
    if (auto target = targets.get(layer)) {
        start.target = target->image;
    }
    return start;
}

Inherited place_node(Entity at, const Node& style, const UiTransform* own_transform,
                     const transform::Visibility* own_visibility, const Inherited& from_parent,
                     std::uint32_t stack_index, Query<ComputedNode&>& computed,
                     Query<UiGlobalTransform&>& globals) {
    ecs::Mut<ComputedNode> node_state = *computed.get(at);
    ComputedNode next = node_state.get();
    bool is_visible = from_parent.is_visible && style.display != Display::None;
    if (own_visibility != nullptr) {
        using Mode = transform::Visibility::Mode;
        if (own_visibility->mode == Mode::Hidden) {
            is_visible = false;
        } else if (own_visibility->mode == Mode::Visible && style.display != Display::None) {
            is_visible = true;
        }
    }
    next.is_visible = is_visible;
    next.clip = from_parent.clip;
    next.target = from_parent.target;
    next.stack_index = stack_index;
    node_state.set_if_neq(next);

    const UiGlobalTransform local =
        local_transform(own_transform, next.size, next.inverse_scale_factor);
    const glm::vec2 offset = next.position - from_parent.center;
    UiGlobalTransform global;
    global.x_axis = from_parent.transform.x_axis * local.x_axis.x +
                    from_parent.transform.y_axis * local.x_axis.y;
    global.y_axis = from_parent.transform.x_axis * local.y_axis.x +
                    from_parent.transform.y_axis * local.y_axis.y;
    global.translation = from_parent.transform.apply(offset + local.translation);
    if (auto slot = globals.get(at)) {
        slot->set_if_neq(global);
    }

    Inherited down;
    down.is_visible = is_visible;
    down.transform = global;
    down.center = next.position;
    down.clip = from_parent.clip;
    down.target = from_parent.target;
    if (style.overflow.x != OverflowAxis::Visible || style.overflow.y != OverflowAxis::Visible) {
        const Rect area = clip_area(style, next, global);
        down.clip = down.clip ? down.clip->intersect(area) : area;
    }
    return down;
}

Rect clip_area(const Node& style, const ComputedNode& next, const UiGlobalTransform& global) {
    const Rect box = next.rect();
    Rect area{box.min + glm::vec2(next.border.left, next.border.top),
              box.max - glm::vec2(next.border.right, next.border.bottom) - next.scrollbar_size};
    constexpr float far = 1e9f;
    if (style.overflow.x == OverflowAxis::Visible) {
        area.min.x = -far;
        area.max.x = far;
    }
    if (style.overflow.y == OverflowAxis::Visible) {
        area.min.y = -far;
        area.max.y = far;
    }
    // NOTE: the area moves, scales and turns with the node's drawing (a moved HUD part, a
    // plate placed over a unit); a turned area clips to its bounding box.
    return transformed_area(area, next.position, global);
}

void push_children(StackNodes& nodes, const Children& kids, const Inherited& down,
                   std::vector<StackEntry>& siblings,
                   std::vector<std::pair<Entity, Inherited>>& walk) {
    siblings.clear();
    for (Entity child : kids) {
        if (auto found = nodes.get(child)) {
            auto [ce, cs, cc, cp, cz, cgz, ct, cv] = *found;
            if (cgz != nullptr) {
                continue;
            }
            siblings.push_back(StackEntry{child, cz != nullptr ? cz->value : 0,
                                          static_cast<std::uint32_t>(siblings.size())});
        }
    }
    core::stable_sort(siblings.begin(), siblings.end(),
                      [](const StackEntry& a, const StackEntry& b) { return a.z < b.z; });
    // NOTE: pushed in reverse so the lowest sibling is walked (drawn) first.
    for (auto it = siblings.rbegin(); it != siblings.rend(); ++it) {
        walk.emplace_back(it->entity, down);
    }
}

}  // namespace

void update_stack(Query<Entity, const Node&, const Children*, const Parent*, const ZIndex*,
                        const GlobalZIndex*, const UiTransform*, const transform::Visibility*>
                      nodes,
                  Query<Entity, Changed<ComputedNode>> laid_out,
                  Query<Entity, Changed<ZIndex>> z_changed,
                  Query<Entity, Changed<GlobalZIndex>> global_z_changed,
                  Query<Entity, Changed<UiTransform>> transformed,
                  Query<Entity, Changed<transform::Visibility>, With<Node>> visibility_changed,
                  Query<Entity, Changed<Children>, With<Node>> changed_children,
                  RemovedComponents<Children> childless, Query<const UiTargetImage&> targets,
                  Query<Entity, Changed<UiTargetImage>> retargeted, RemovedComponents<Node> removed,
                  RemovedComponents<ZIndex> removed_z,
                  RemovedComponents<GlobalZIndex> removed_global_z, Query<ComputedNode&> computed,
                  Query<UiGlobalTransform&> globals, ResMut<UiStack> stack) {
    const bool is_dirty = !laid_out.is_empty() || !z_changed.is_empty() ||
                          !global_z_changed.is_empty() || !transformed.is_empty() ||
                          !visibility_changed.is_empty() || !changed_children.is_empty() ||
                          !childless.is_empty() || !removed.is_empty() || !removed_z.is_empty() ||
                          !removed_global_z.is_empty() || !retargeted.is_empty();
    if (!is_dirty) {
        return;
    }
    const Layers layers = sorted_layers(nodes);
    // Walks the tree from each layer root in draw order, carrying what parents pass down.
    std::vector<Entity> order_out;
    order_out.reserve(layers.node_count);
    std::unordered_map<Entity, Inherited> passed;
    std::vector<StackEntry> siblings;
    std::vector<std::pair<Entity, Inherited>> walk;
    for (const StackEntry& layer : layers.roots) {
        walk.clear();
        walk.emplace_back(layer.entity, layer_start(nodes, targets, passed, layer.entity));
        while (!walk.empty()) {
            auto [at, from_parent] = walk.back();
            walk.pop_back();
            auto [e, style, kids, p, zi, gz, own_transform, own_visibility] = *nodes.get(at);
            order_out.push_back(at);
            const Inherited down =
                place_node(at, style, own_transform, own_visibility, from_parent,
                           static_cast<std::uint32_t>(order_out.size() - 1), computed, globals);
            passed[at] = down;
            if (kids != nullptr) {
                push_children(nodes, *kids, down, siblings, walk);
            }
        }
    }
    if (stack.get().nodes != order_out) {
        stack->nodes = std::move(order_out);
    }
}

}  // namespace vornhall::ui::detail
