#pragma once
// The looks of the arena map's obstacles and floors. An obstacle look of some height is a
// block on the obstacle's outline: its sides (the side texture repeating a set number of times
// round the outline and up) and its top (the top texture every 4 m), both lightmapped and in
// the orbit camera's way; then its models, tied to the obstacle for the occlusion fade. A
// floor look is the floor's block, a terrain atlas showing a tile per 2 m cell, then its
// models.

#include <optional>
#include <string>
#include <vector>

#include "engine/ecs/commands.hpp"

#include "client/play/scenery/mesh_helpers.hpp"
#include "client/play/scenery/piece_context.hpp"
#include "content/scenery/checked.hpp"
#include "content/zizor/geometry.hpp"

namespace vornhall::play::scenery {

/// Points of a circle obstacle's outline.
inline constexpr int obstacle_circle_points = 48;

/// The outline of an obstacle: a circle's 48 points from due east, or the polygon's own.
[[nodiscard]] std::vector<content::Vec2> obstacle_outline(const content::ConvexShape& shape);

/// The sides of a block `height` high on `outline`: a quad per edge (a zero-length edge's
/// normal is 0), the side texture repeating `repeat.x` times round the whole outline (ending
/// at exactly `repeat.x`) and `repeat.y` times up; the lightmap's u runs once round.
[[nodiscard]] LitMesh obstacle_sides(const std::vector<content::Vec2>& outline, float height,
                                     content::Vec2 repeat);

/// The top of a block `height` high on `outline` (a fan from its first point), the texture
/// every 4 m and the lightmap over the square about the shape's bounds.
[[nodiscard]] LitMesh obstacle_top(const std::vector<content::Vec2>& outline,
                                   const content::ConvexShape& shape, float height);

/// The atlas tile a texture shows per 2 m cell: the plain tile of a terrain atlas that the
/// manifest knows, else none (the texture is mapped whole).
[[nodiscard]] std::optional<TileRect> plain_tile_of(const PieceContext& context,
                                                    const std::optional<std::string>& path);

/// The scenery's team colour, linear.
[[nodiscard]] glm::vec4 team_color_of(const content::scenery::CheckedScenery& scenery);

/// Spawns every obstacle look: "{name} sides", "{name} top" and its models.
void spawn_obstacle_looks(const content::ZizorGeometry& map,
                          const content::scenery::CheckedScenery& scenery, PieceContext& context,
                          ecs::Commands& cmds);

/// Spawns every floor look: "floor {name} top", "floor {name} sides" and its models.
void spawn_floor_looks(const content::ZizorGeometry& map,
                       const content::scenery::CheckedScenery& scenery, PieceContext& context,
                       ecs::Commands& cmds);

}  // namespace vornhall::play::scenery
