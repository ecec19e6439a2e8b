#pragma once
// How the arena map's obstacles and floors are dressed: a textured block raised on an
// obstacle's shape, the surface of a floor's block, and the models set on either.
//
// Text forms:
//   ObstacleLook(obstacle: "north pillar", height: 1.4, surface: (top_texture: Some("rock.dds")))
//   FloorLook(floor: "bridge", models: [Placement(model: "plank.mdx", position: (0, 1.5))])
// The names are the map's, compared exactly; the reader resolves nothing, and two looks
// may name the same item. A model's position in a look is an offset from the anchor of
// the item's shape (`shape_anchor`), not turned with the shape.

#include <string>
#include <vector>

#include "engine/ron/reader.hpp"

#include "content/scenery/placement.hpp"
#include "content/scenery/surface.hpp"
#include "content/zizor/shape.hpp"
#include "content/zizor/vec2.hpp"

namespace vornhall::content::scenery {

/// How one obstacle of the arena map looks.
struct ObstacleLook {
    /// The obstacle's name in the map (required).
    std::string obstacle;
    /// Height of the block on the obstacle's shape, metres; 0 draws models only (default 0).
    float height = 0.0f;
    /// The block's faces (default the plain surface).
    Surface surface;
    /// Models set on the obstacle, placed from its anchor (default none).
    std::vector<Placement> models;

    bool operator==(const ObstacleLook&) const = default;
};

/// How one floor of the arena map looks.
struct FloorLook {
    /// The floor's name in the map (required).
    std::string floor;
    /// The floor block's faces (default the plain surface).
    Surface surface;
    /// Models set on the floor, placed from its anchor (default none).
    std::vector<Placement> models;

    bool operator==(const FloorLook&) const = default;
};

/// Reads an `ObstacleLook` record (name `ObstacleLook` optional).
[[nodiscard]] ron::Status read_value(ron::Reader& reader, ObstacleLook& out);
/// Reads a `FloorLook` record (name `FloorLook` optional).
[[nodiscard]] ron::Status read_value(ron::Reader& reader, FloorLook& out);

/// The point a look's model offsets start from: a circle's centre, the mean of a
/// polygon's points (a box's centre, once checked into its four corners); the origin for
/// a polygon without points.
[[nodiscard]] Vec2 shape_anchor(const ConvexShape& shape) noexcept;

}  // namespace vornhall::content::scenery
