#pragma once
// A raised floor of the arena map (a platform, a bridge, a ramp) as two meshes: its top, and
// its sides together with a slab's underside. Flat-shaded facets facing away from the middle
// of the block; planar texture coordinates (a repeat every 4 m) unless a tile rectangle asks
// for one terrain tile per 2 m cell.
//
//     FloorBlock block = build_floor_block(map.floors[i], {.top = tile, .sides = std::nullopt});

#include <optional>
#include <vector>

#include "engine/render/mesh.hpp"

#include "client/play/scenery/mesh_helpers.hpp"
#include "content/zizor/geometry.hpp"

namespace vornhall::play::scenery {

/// Which faces of a floor block show a terrain tile per cell (none: planar mapping).
struct FloorTiling {
    std::optional<TileRect> top;
    /// The sides and a slab's underside.
    std::optional<TileRect> sides;
};

/// A floor block's two meshes (either may be empty).
struct FloorBlock {
    render::Mesh top;
    render::Mesh sides;
};

/// Points of a circle floor's outline: 24, from due east counter-clockwise.
inline constexpr int floor_circle_points = 24;

/// The floor's outline in the arena plane: a circle's 24 points or the polygon's own.
[[nodiscard]] std::vector<content::Vec2> floor_outline(const content::ConvexShape& shape);

/// The height of the floor's top at `p`: flat, or a ramp's height clamped beyond its ends.
[[nodiscard]] float floor_top_at(const content::CheckedFloor& floor, content::Vec2 p) noexcept;

/// The floor block's top and sides (with a slab's underside).
[[nodiscard]] FloorBlock build_floor_block(const content::CheckedFloor& floor,
                                           const FloorTiling& tiling);

}  // namespace vornhall::play::scenery
