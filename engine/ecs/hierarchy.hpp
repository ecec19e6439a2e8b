#pragma once
// Parent/child relations and names. The world keeps `Parent` and `Children` in step
// (`World::set_parent`, `Commands`' `set_parent` and `with_child`); never insert either
// by hand. Despawning an entity despawns its descendants.

#include <span>
#include <string>
#include <vector>

#include "engine/ecs/entity.hpp"

namespace vornhall::ecs {

/// The entity's parent.
struct Parent {
    Entity entity;
    bool operator==(const Parent&) const = default;
};

/// The entity's children, in the order they were attached.
struct Children {
    std::vector<Entity> list;

    [[nodiscard]] auto begin() const noexcept { return list.begin(); }
    [[nodiscard]] auto end() const noexcept { return list.end(); }
    [[nodiscard]] std::size_t size() const noexcept { return list.size(); }
    [[nodiscard]] bool empty() const noexcept { return list.empty(); }
    [[nodiscard]] Entity operator[](std::size_t i) const noexcept { return list[i]; }
    bool operator==(const Children&) const = default;
};

/// A readable name for an entity (debugging, widgets found by name in tests).
struct Name {
    std::string value;
    bool operator==(const Name&) const = default;
};

}  // namespace vornhall::ecs
