#pragma once
// The painted ground: for every tile in tile order, a "full" layer of the cells whose lowest
// corner it is and a "transitions" layer of the cells where it covers some corners above a
// lower tile, each one mesh over the whole painted square textured from the tile's atlas.
// Transitions are lifted a millimetre per tile index and drawn in the render underlay in tile
// order, so higher tiles blend over lower ones.

#include <cstdint>
#include <optional>
#include <string>

#include "engine/ecs/commands.hpp"

#include "client/play/scenery/mesh_helpers.hpp"
#include "client/play/scenery/piece_context.hpp"
#include "content/scenery/checked.hpp"

namespace vornhall::play::scenery {

/// Tiles past this many draw above spell decals.
inline constexpr std::size_t decal_safe_tiles = 16;

/// The layout of a terrain atlas: 4 rows of square cells, each an inner tile padded by a
/// sixth of the cell's side.
struct TileAtlas {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t pad = 0;
    std::uint32_t inner = 0;
    std::uint32_t pitch = 1;
    std::uint32_t columns = 0;
};

/// The atlas of a texture `width` × `height` pixels (integer arithmetic).
[[nodiscard]] TileAtlas tile_atlas(std::uint32_t width, std::uint32_t height) noexcept;

/// The inner tile of atlas column `column`, row `row` (v grows downward in the image).
[[nodiscard]] TileRect atlas_tile(const TileAtlas& atlas, std::uint32_t column,
                                  std::uint32_t row) noexcept;

/// The seed of row `row` of tile `tile`'s cells (wrapping 64-bit arithmetic).
[[nodiscard]] std::uint64_t ground_row_seed(std::uint64_t row, std::uint64_t tile) noexcept;

/// A cell's number in [0, 1) from its column and its row's seed.
[[nodiscard]] float cell_random(std::uint64_t column, std::uint64_t row_seed) noexcept;

/// The atlas column and row of a full cell: the whole tile (3, 3), or one of 16 variations
/// (columns 4 to 7) when `q` is below `chance`.
struct AtlasCell {
    std::uint32_t column = 3;
    std::uint32_t row = 3;
    bool operator==(const AtlasCell&) const = default;
};
[[nodiscard]] AtlasCell full_cell(float q, float chance) noexcept;

/// The ground's height at (x, y) of the arena plane.
[[nodiscard]] float ground_height(const content::scenery::CheckedScenery& scenery, float x,
                                  float y) noexcept;

/// The corners of a ground cell that carry a tile, each true or false.
struct CoveredCorners {
    bool south_west = false;
    bool south_east = false;
    bool north_west = false;
    bool north_east = false;
    bool operator==(const CoveredCorners&) const = default;
};

/// Appends one square ground cell from (x0, y0) to (x1, y1) showing `tile`, with lightmap
/// coordinates over the square of half side `lightmap_half`: the two triangles between its
/// corners (SW, SE, NE, NW) on the ground's heights, with normals from its slope. A level cell
/// is four vertices showing the tile once. A steep one (its surface more than a quarter longer
/// than the cell along its slope) keeps the tile at its size on the surface: the triangles are
/// cut where the repeated tile's edges cross them, so the tile is not drawn out into streaks.
void add_ground_cell(LitMesh& lit, const content::scenery::CheckedScenery& scenery, float x0,
                     float y0, float x1, float y1, const TileRect& tile, float lightmap_half);

/// Appends one square cell of a tile's transitions, as `add_ground_cell` does: a level cell
/// shows the atlas piece of its `covered` corners (column 2·SW + SE, row 2·NW + NE). On a steep
/// one each tile-sized piece of the surface shows the piece of its own corners, each corner
/// covered as the cell's corner nearest to it on the surface is.
void add_transition_cell(LitMesh& lit, const content::scenery::CheckedScenery& scenery, float x0,
                         float y0, float x1, float y1, const TileAtlas& atlas,
                         CoveredCorners covered, float lightmap_half);

/// Spawns the ground layers of the painted square (warning once when there are more than 16
/// tiles, and once for each tile whose texture is not in the manifest).
void spawn_ground_layers(const content::scenery::CheckedScenery& scenery, PieceContext& context,
                         ecs::Commands& cmds);

}  // namespace vornhall::play::scenery
