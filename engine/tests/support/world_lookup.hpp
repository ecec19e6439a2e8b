#pragma once
// Test support: finding entities by a marker component, as the feature fixtures' checks do.

#include <string>
#include <vector>

#include "engine/ecs/entity.hpp"
#include "engine/ecs/hierarchy.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/world.hpp"
#include "engine/ui/text.hpp"

namespace vornhall::test {

/// Every entity with `Marker`, in query order.
template <class Marker>
[[nodiscard]] std::vector<ecs::Entity> entities_with(ecs::World& world) {
    std::vector<ecs::Entity> found;
    for (ecs::Entity entity : world.query<ecs::Entity, ecs::With<Marker>>()) {
        found.push_back(entity);
    }
    return found;
}

/// The first entity with `Marker`, or null.
template <class Marker>
[[nodiscard]] ecs::Entity first_with(ecs::World& world) {
    for (ecs::Entity entity : world.query<ecs::Entity, ecs::With<Marker>>()) {
        return entity;
    }
    return ecs::Entity::null();
}

/// Every text of `root` and below, depth first in child order (the order they are laid out);
/// nothing for a null root.
[[nodiscard]] inline std::vector<std::string> texts_below(ecs::World& world, ecs::Entity root) {
    std::vector<std::string> out;
    std::vector<ecs::Entity> waiting{root};
    while (!waiting.empty()) {
        const ecs::Entity at = waiting.back();
        waiting.pop_back();
        if (at.is_null()) {
            continue;
        }
        if (const ui::Text* text = world.get<ui::Text>(at)) {
            out.push_back(text->value);
        }
        if (const ecs::Children* children = world.get<ecs::Children>(at)) {
            waiting.insert(waiting.end(), children->list.rbegin(), children->list.rend());
        }
    }
    return out;
}

}  // namespace vornhall::test
