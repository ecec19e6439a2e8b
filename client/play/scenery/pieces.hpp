#pragma once
// The scenery's hand-placed pieces: half-pipe tubes (closed at their `from` end) with a rim
// round their `to` end, decals floating 3 cm over a floor (filled, or a band inside the
// outline), ledges (a top and the sides), railings with rails, posts and pointed caps, and
// pools whose water flips through its frames 15 times a second (`animate_water`). Every mesh
// is built once in world coordinates and keeps the identity transform; none gets a lightmap.
//
//     spawn_scenery_pieces(scenery, context, cmds);   // once per build, after the spikes

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/app/time.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/render_world.hpp"

#include "client/play/scenery/mesh_helpers.hpp"
#include "client/play/scenery/piece_context.hpp"
#include "content/scenery/checked.hpp"

namespace vornhall::play::scenery {

/// A pool's water (component): its frame images in order and the material that shows them.
struct Water {
    std::vector<render::Handle<render::Image>> frames;
    render::Handle<render::StandardMaterial> material;
};

/// The water's frames a second.
inline constexpr double water_frame_rate = 15.0;
/// Decals float this far over their floor, metres.
inline constexpr float decal_lift = 0.03f;

// --- Meshes ---

/// The trough of a tube: round(length ÷ 2) segments (at least one) of 12 quads each over
/// the lower half, faces toward the axis, and a half disc closing the `from` end. None when
/// its ends coincide (it has no direction).
[[nodiscard]] std::optional<render::Mesh> tube_mesh(const content::scenery::Tube& tube,
                                                    std::optional<TileRect> tile);

/// The rim round a tube's `to` end: the mouth face between the radius and the radius plus
/// the rim's width, looking out along the tube, and the outer skin `depth` back from the
/// mouth. None when the tube's ends coincide.
[[nodiscard]] std::optional<render::Mesh> rim_mesh(const content::scenery::Tube& tube,
                                                   const content::scenery::Rim& rim,
                                                   std::optional<TileRect> tile);

/// The mitred inset of a closed outline by `band` to the left of its direction (inward for a
/// counter-clockwise outline): each point moved along the sum of its edges' left normals
/// divided by max(1 + cosine of the turn, 0.1).
[[nodiscard]] std::vector<content::Vec2> band_inset(std::span<const content::Vec2> outline,
                                                    float band);

/// A decal's faces 3 cm over its elevation, all facing up: the whole outline, or with a band
/// one four-point strip per edge between the outline and its inset.
[[nodiscard]] render::Mesh decal_mesh(const content::scenery::CheckedDecal& decal,
                                      std::optional<TileRect> tile);

/// A ledge's two meshes.
struct LedgeMeshes {
    render::Mesh top;
    render::Mesh sides;
};

/// A ledge: its top at `top`, its two long walls from `bottom` to `top` and, unless it is a
/// closed ring (four points or more, the last within 1e-4 m of the first), a wall at each
/// end. One point gives two empty meshes.
[[nodiscard]] LedgeMeshes ledge_meshes(const content::scenery::Ledge& ledge,
                                       std::optional<TileRect> top_tile,
                                       std::optional<TileRect> side_tile);

/// The intervals between posts on a segment `length` long: max(1, round(length ÷ spacing)),
/// saturated to 32 bits.
[[nodiscard]] std::uint32_t post_intervals(float length, float spacing) noexcept;

/// The most posts a railing gets: a tiny spacing would otherwise build a mesh of billions.
inline constexpr std::uint64_t max_railing_posts = 4096;

/// A railing: on every segment a top rail (6 cm square, its top at elevation + height), a
/// bottom rail 12 to 18 cm over the foot and posts (7 cm square) with caps rising 16 cm over
/// the top; the first segment also has a post at its start. Fewer than two points give an
/// empty mesh. A spacing that would give more than `max_railing_posts` posts is widened so the
/// railing has about that many (at least one interval per segment), with a warning naming it
/// by `name`.
[[nodiscard]] render::Mesh railing_mesh(const content::scenery::Railing& railing,
                                        std::string_view name = "railing");

/// A pool's water surface: the outline's mean and its points at `surface`, normals up, UVs
/// the arena point ÷ 4, and a fan of one triangle per outline point facing up.
[[nodiscard]] render::Mesh pool_mesh(const content::ConvexShape& shape, float surface);

/// The frame shown at `elapsed` seconds among `count`: floor(elapsed × 15) mod count (0 when
/// there are none).
[[nodiscard]] std::size_t water_frame(float elapsed, std::size_t count) noexcept;

// --- Spawning ---

/// Spawns, in this order, each tube ("tube {}") and its rim ("tube {} rim"), the decals
/// ("decal {}"), the ledges ("ledge {} top", "ledge {} sides"), the railings ("railing {}")
/// and the pools ("pool {}", with `Water`), numbered by their place in their list.
void spawn_scenery_pieces(const content::scenery::CheckedScenery& scenery, PieceContext& context,
                          ecs::Commands& cmds);

// --- Systems ---

/// Shows every pool's frame of the frame clock, writing a material only when its frame
/// changes; a pool without frames keeps its tint alone.
void animate_water(ecs::Res<ecs::Time> time, ecs::Query<const Water&> waters,
                   ecs::ResMut<render::RenderWorld> world);

}  // namespace vornhall::play::scenery
