#pragma once
// The murmur of the fishing waters: every fishing water of the map being shown loops a soft
// water sound at its middle, at the height of its surface, held by one entity per water. The
// murmurs of a map are replaced all at once when the map changes, as soon as the new map's
// scenery is ready and the asset manifest has loaded; until then the old ones go on.

#include <cstdint>

#include "engine/app/app.hpp"

namespace vornhall::play::fishing {

/// Inserts `Murmuring` (255), runs `place_murmurs` in `PlaySet::Present` and puts `Murmuring`
/// back to 255 when the world is left.
struct WaterPlugin {
    void build(ecs::App& app) const;
};

/// Marks the holder of one fishing water's murmur (component); the loop lasts as long as it.
struct Murmur {
    bool operator==(const Murmur&) const = default;
};

/// The map whose murmurs exist (resource); 255 for none.
struct Murmuring {
    std::uint8_t map = 255;
    bool operator==(const Murmuring&) const = default;
};

}  // namespace vornhall::play::fishing
