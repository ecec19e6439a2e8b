#pragma once
// The surface an interface node is laid out in: the window, or the image its root is aimed at
// (`ui::UiTargetImage`: a video being saved lays the interface out in its own picture, at that
// picture's size and scale). HUD parts that place themselves by the size of the screen ask for
// it here, so that in a video they stand where they stand in the window.

#include <glm/vec2.hpp>

#include "engine/ecs/hierarchy.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ui/node.hpp"

namespace vornhall::play {

/// The interface's nodes, each with its parent and, on a root laid out in an image, that image.
using LayoutTree =
    ecs::Query<const ecs::Parent*, const ui::UiTargetImage*, ecs::With<ui::Node>>;

/// The physical size of the surface `node`'s tree is laid out in: the image its root is aimed
/// at, else the window's `surface`. Multiplied by a node's `inverse_scale_factor` it is that
/// surface in the node's logical pixels.
[[nodiscard]] inline glm::vec2 layout_surface_size(ecs::Entity node, const LayoutTree& tree,
                                                   const ui::UiSurface& surface) {
    // NOTE: the interface's trees are a few levels deep; the bound only stops a broken chain.
    ecs::Entity at = node;
    for (int depth = 0; depth < 64; ++depth) {
        auto found = tree.get(at);
        if (!found) {
            break;
        }
        auto [parent, target] = *found;
        if (target != nullptr) {
            return target->size;
        }
        if (parent == nullptr) {
            break;
        }
        at = parent->entity;
    }
    return surface.size;
}

}  // namespace vornhall::play
