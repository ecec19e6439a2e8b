#pragma once
// The materials of a built scenery that carry baked light (`BakedSurfaces`): the scenery
// fills them in when it builds an arena and switches their lightmaps with the lighting
// setting; the town's weather wets them when it rains.

#include <vector>

#include "engine/render/asset_store.hpp"
#include "engine/render/material.hpp"

namespace vornhall::play::scenery {

/// The scenery's lightmapped materials and the baked-light switch's state (resource).
struct BakedSurfaces {
    /// The material of every piece that received a lightmap, in spawn order.
    std::vector<render::Handle<render::StandardMaterial>> materials;
    /// Their lightmap exposure: the scenery's lighting level.
    float exposure = 0.0f;
    /// Share of `exposure` taken off while the lightmaps are on (0 when built).
    float exposure_cut = 0.0f;
    /// The lightmaps were last switched off (false when built).
    bool flat = false;
};

}  // namespace vornhall::play::scenery
