#pragma once
// Test support: finding entities by a marker component, as the feature fixtures' checks do.

#include <vector>

#include "engine/ecs/entity.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/world.hpp"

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

}  // namespace vornhall::test
