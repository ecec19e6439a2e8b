#pragma once
// A scenery after its checks against the arena map: what the scenery builder draws.
//
// Names of map items have become indices into the map's lists, every placed model stands
// in arena coordinates, enclosures have become closed wall runs and ceilings, the edge's
// rings and the scatter groups have become ordinary props, and the ground is painted corner
// by corner. Every value here passed its check; nothing is clamped or repaired.
//
// The height of the ground is `outskirts_height_at(checked.ground, p)` (content/zizor):
// `ground` holds what that height reads and is built from `pools` and `outskirts` by the
// ground check, once.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "content/scenery/edge.hpp"
#include "content/scenery/ground.hpp"
#include "content/scenery/lighting.hpp"
#include "content/scenery/pieces.hpp"
#include "content/scenery/placement.hpp"
#include "content/scenery/surface.hpp"
#include "content/scenery/surroundings.hpp"
#include "content/scenery/walls.hpp"
#include "content/zizor/outskirts.hpp"
#include "content/zizor/shape.hpp"
#include "content/zizor/vec2.hpp"

namespace vornhall::content::scenery {

// --- Ground ---

/// A checked pool: its basin (what the ground height reads) and how its water looks.
struct CheckedPool {
    /// The checked shape, the water's surface height and its depth, metres.
    PreparedPool basin;
    /// Texture asset path of each animation frame, in order (at least one, at most 100).
    std::vector<std::string> frames;
    /// Multiplies the frames' colour, 0 to 1 a channel.
    Color tint{1.0f, 1.0f, 1.0f};
    /// Opacity of the surface, 0 to 1.
    float opacity = 0.8f;
};

/// Checked outskirts: the tile that covers them and the shape of their ground.
struct CheckedOutskirts {
    /// Index of the tile in the scenery's tiles.
    std::uint8_t tile = 0;
    /// Extent, hills, ridge and crater, metres.
    PreparedOutskirts shape;
};

// --- Looks, walls and models ---

/// The look of one obstacle of the map.
struct CheckedObstacleLook {
    /// Index of the obstacle in the map's obstacles.
    std::size_t obstacle = 0;
    /// Height of its block, metres; 0 draws only the models.
    float height = 0.0f;
    Surface surface;
    /// Its models, in arena coordinates.
    std::vector<Placement> models{};
};

/// The look of one floor of the map.
struct CheckedFloorLook {
    /// Index of the floor in the map's floors.
    std::size_t floor = 0;
    Surface surface;
    /// Its models, in arena coordinates.
    std::vector<Placement> models{};
};

/// A ceiling over an enclosed room, at the height of its walls.
struct Ceiling {
    /// The room's outline moved out by the walls' thickness, counter-clockwise.
    std::vector<Vec2> outline;
    /// Height of the ceiling, metres.
    float height = 0.0f;
    /// Asset path of its texture (none: untextured).
    std::optional<std::string> texture{};
};

/// The model in one gate of the map.
struct CheckedGate {
    /// The model, in arena coordinates.
    Placement model;
    /// The sequence played when the gates open; not empty.
    std::string open_sequence;
    /// Index of the gate in the map's gates.
    std::size_t gate = 0;
};

/// The model at one team's ready button.
struct CheckedReadyButton {
    /// The model, in arena coordinates, standing on the floor under the button.
    Placement model;
    /// The sequence played when the button is pressed; not empty.
    std::string press_sequence;
    /// The team, an index into the map's ready buttons.
    std::size_t team = 0;
    /// The map's button point of the team.
    Vec2 point;
};

// --- Pieces ---

/// A checked decal: the shape has been checked into a circle or convex polygon.
struct CheckedDecal {
    ConvexShape shape;
    std::string texture;
    Color tint{1.0f, 1.0f, 1.0f};
    /// Height of the surface it lies on, metres.
    float elevation = 0.0f;
    /// 0 covers the whole shape; above 0, a strip this wide inside the outline, metres.
    float band = 0.0f;
};

/// A direction in space: x east, y north, z up.
struct Direction {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

/// A checked light shaft: its two angles have become the unit direction toward the light.
struct CheckedShaft {
    std::optional<Light> light;
    /// Its foot, metres.
    Vec2 at;
    /// Height of the foot, metres.
    float elevation = 0.0f;
    /// Unit vector from the foot toward the light.
    Direction direction;
    float length = 0.0f;
    float radius = 0.0f;
    float spread = 1.6f;
    Color color;
    float strength = 0.5f;
    std::uint32_t motes = 24;
};

// --- The checked scenery ---

/// A scenery resolved against its arena map. Lists keep the scenery's order.
struct CheckedScenery {
    // Ground.
    /// Texture asset path of each tile, in tile order.
    std::vector<std::string> tile_textures;
    /// Each tile's grass, in tile order.
    std::vector<std::optional<Grass>> tile_grass;
    /// One tile index per corner of the painted square, line by line from the south, west
    /// to east (`corner_index`); corners_per_side² entries.
    std::vector<std::uint8_t> corners;
    /// The painted square's size, the outskirts' shape and the pools' basins: what the
    /// ground height reads.
    PreparedGround ground;
    std::vector<CheckedPool> pools;
    std::optional<CheckedOutskirts> outskirts;
    /// Share of cells drawn with a variation of their tile.
    float variations = 0.25f;
    /// Multiplies the ground's colour, 0 to 4 a channel.
    Color ground_tint{1.0f, 1.0f, 1.0f};
    /// Team colour of the scenery's models, 0 to 1 a channel.
    Color team_color = default_team_color;
    bool wet = false;

    // Looks of the map's items.
    std::vector<CheckedObstacleLook> obstacles;
    std::vector<CheckedFloorLook> floors;
    std::vector<CheckedGate> gates;
    std::vector<CheckedReadyButton> ready_buttons;

    // Edge and walls.
    /// The edge's openings.
    std::vector<Opening> openings;
    /// The edge's ring wall, if any.
    std::optional<Wall> edge_wall;
    /// The scenery's wall runs in order, then one closed run per enclosure in order.
    std::vector<WallRun> walls;
    /// One per enclosure with a ceiling, in order.
    std::vector<Ceiling> ceilings;

    /// Placed models in arena coordinates: the edge rings' models, then the scenery's
    /// props, then the scatter groups' models.
    std::vector<Placement> props;

    // Pieces.
    std::vector<Spike> spikes;
    std::vector<Tube> tubes;
    std::vector<CheckedDecal> decals;
    std::vector<Railing> railings;
    std::vector<Ledge> ledges;
    std::vector<CheckedShaft> shafts;

    // Light and sky.
    Lighting lighting = default_lighting;
    std::optional<Grade> grade;
    std::optional<Sky> sky;
};

/// The painted square of a checked scenery.
[[nodiscard]] inline PaintedSquare painted_square(const CheckedScenery& scenery) noexcept {
    return PaintedSquare{scenery.ground.corners_per_side, scenery.ground.cell_size};
}

}  // namespace vornhall::content::scenery
