#pragma once
// Cutting a polygon of the ground plane into the world's 2 m cells: textured floor tops and
// flat polygon caps lay a terrain tile per cell, cells aligned to even metres.

#include <span>
#include <vector>

#include "content/zizor/vec2.hpp"

namespace vornhall::play {

/// Side of a ground cell, metres.
inline constexpr float ground_cell_size = 2.0f;

/// The part of the polygon `points` (in order around it) inside the cell
/// [cell_x, cell_x + 2) × [cell_y, cell_y + 2): four passes against x = cell_x, x = cell_x + 2,
/// y = cell_y and y = cell_y + 2, in that order, each keeping a point on the cell's side and
/// adding the crossing of every edge that crosses the line. A polygon wholly inside comes back
/// unchanged, in its order; the result may have fewer than 3 points, or none.
[[nodiscard]] std::vector<content::Vec2> clip_polygon_to_cell(std::span<const content::Vec2> points,
                                                              float cell_x, float cell_y);

}  // namespace vornhall::play
