#pragma once
// Render layers: which cameras see an item or are lit by a light.

#include <cstdint>

namespace vornhall::render {

/// Which items a camera sees and which cameras see an item: a bit mask of layers 0..31.
struct RenderLayers {
    /// Default: layer 0 only.
    std::uint32_t mask = 1;

    /// Only layer `layer` (0..31).
    [[nodiscard]] static RenderLayers layer(int layer) {
        return RenderLayers{std::uint32_t{1} << layer};
    }
    /// Adds layer `layer`.
    [[nodiscard]] RenderLayers with(int layer) const {
        return RenderLayers{mask | (std::uint32_t{1} << layer)};
    }
    [[nodiscard]] bool intersects(RenderLayers other) const { return (mask & other.mask) != 0; }
    friend bool operator==(const RenderLayers&, const RenderLayers&) = default;
};

}  // namespace vornhall::render
