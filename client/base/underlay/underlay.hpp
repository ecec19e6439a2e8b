#pragma once
// Underlays: transparent meshes drawn behind every other transparent surface whatever
// their distance (the horizon haze of an arena's outskirts is one). In every view their
// items sort before all ordinary transparent items, and among themselves by order.

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "engine/app/app.hpp"

namespace vornhall::base {

/// Draws the entity's transparent mesh behind every ordinary transparent item; a larger
/// order is drawn later, over a smaller one.
struct Underlay {
    std::uint16_t order = 0;
    bool operator==(const Underlay&) const = default;
};

/// The underlays of this frame's extract step: entity bits to order (resource). The map
/// is shared with the renderer's transparent sort hook.
struct Underlays {
    std::shared_ptr<std::unordered_map<std::uint64_t, std::uint16_t>> orders =
        std::make_shared<std::unordered_map<std::uint64_t, std::uint16_t>>();
};

/// The sort value an underlay of `order` gets: order × 1000 − 1,000,000, far before any
/// ordinary transparent item whose depth stays well inside a million metres.
[[nodiscard]] float underlay_sort_value(std::uint16_t order);

/// Adds the extraction of `Underlay` and the transparent sort hook. Does nothing when the
/// application has no renderer.
struct UnderlayPlugin {
    void build(ecs::App& app) const;
};

}  // namespace vornhall::base
