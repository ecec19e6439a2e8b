#pragma once
// The ground of the outskirts out to the horizon: one mesh of cells over the outskirts'
// square, leaving out the cells whose centre lies on the painted square, all in the outskirts'
// tile with its variations (seeded apart from the painted ground's).

#include "engine/ecs/commands.hpp"

#include "client/play/scenery/piece_context.hpp"
#include "content/scenery/checked.hpp"

namespace vornhall::play::scenery {

/// The outskirts' grid: `cells` a side starting at `start` (x and y), each `cell_size` wide.
struct OutskirtsGrid {
    std::uint32_t cells = 0;
    float start = 0.0f;
    float cell_size = 2.0f;
};

/// The grid that covers outskirts of half side `extent` with cells of `cell_size`.
[[nodiscard]] OutskirtsGrid outskirts_grid(float extent, float cell_size) noexcept;

/// Whether the outskirts cell from (x0, y0) is left out: its centre lies strictly inside the
/// painted square of half side `painted_half`.
[[nodiscard]] bool is_painted_cell(float x0, float y0, float cell_size,
                                   float painted_half) noexcept;

/// Spawns the "outskirts" ground; nothing without outskirts, with a tile index past the tiles
/// or without the tile's texture in the manifest.
void spawn_outskirts_ground(const content::scenery::CheckedScenery& scenery,
                            PieceContext& context, ecs::Commands& cmds);

}  // namespace vornhall::play::scenery
