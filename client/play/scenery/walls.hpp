#pragma once
// The arena's walls and what stands in them: the round edge wall with its openings, the wall
// runs (the scenery's own, then the enclosures'), the ceilings over enclosed rooms, and the
// models of the gates, the ready buttons and the props.

#include <cstddef>
#include <optional>
#include <span>

#include "engine/ecs/commands.hpp"

#include "client/play/scenery/mesh_helpers.hpp"
#include "client/play/scenery/piece_context.hpp"
#include "content/scenery/checked.hpp"

namespace vornhall::play::scenery {

/// Segments of the edge wall's full circle.
inline constexpr std::size_t edge_wall_segments = 192;
/// Thickness of a ceiling's slab, metres.
inline constexpr float ceiling_thickness = 0.4f;

/// Whether edge-wall segment `segment` lies in an opening: its middle angle strictly within
/// half an opening's width of the opening's angle.
[[nodiscard]] bool is_segment_open(std::size_t segment,
                                   std::span<const content::scenery::Opening> openings) noexcept;

/// The edge wall's inside, outside and top faces.
struct EdgeWallMeshes {
    LitMesh inside;
    LitMesh outside;
    LitMesh top;
};
[[nodiscard]] EdgeWallMeshes edge_wall_meshes(const content::scenery::Wall& wall,
                                              std::span<const content::scenery::Opening> openings);

/// A wall run's left face (with both end caps), right face and top.
struct WallRunMeshes {
    LitMesh left;
    LitMesh right;
    LitMesh top;
};
/// The faces of `run`; `side` and `top` are the tile rectangles of terrain-atlas textures.
[[nodiscard]] WallRunMeshes wall_run_meshes(const content::scenery::WallRun& run,
                                            std::optional<TileRect> side,
                                            std::optional<TileRect> top);

/// A ceiling's slab, 0.4 m thick over its height: underside, top and sides.
[[nodiscard]] LitMesh ceiling_slab(const content::scenery::Ceiling& ceiling,
                                   std::optional<TileRect> tile);

/// Spawns the edge wall ("edge wall, inside", "edge wall, outside", "edge wall top") when the
/// scenery has one.
void spawn_edge_wall(const content::scenery::CheckedScenery& scenery, PieceContext& context,
                     ecs::Commands& cmds);
/// Spawns every wall run: "wall run {n}, left", "…, right", "…, top".
void spawn_wall_runs(const content::scenery::CheckedScenery& scenery, PieceContext& context,
                     ecs::Commands& cmds);
/// Spawns every ceiling: "ceiling {n}", blocking the camera and marked `Roof`.
void spawn_ceilings(const content::scenery::CheckedScenery& scenery, PieceContext& context,
                    ecs::Commands& cmds);
/// Spawns the gates' models (`GateModel`), the ready buttons' (`ReadyButton`) and the props
/// (blocking the camera, and town NPCs where they carry one).
void spawn_placed_models(const content::scenery::CheckedScenery& scenery, PieceContext& context,
                         ecs::Commands& cmds);

}  // namespace vornhall::play::scenery
