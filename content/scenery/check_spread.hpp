#pragma once
// The checks that expand a group into placed models: an edge ring into one model per slot
// outside the openings, a scatter group into models strewn over a ring of land. Both are
// deterministic: one scenery gives the same models at the same places on every client.
//
//   scenery ring     "{models} x{count}" (the paths quoted in brackets: ["a.mdx", ""] x8):
//                    models, none empty; 1 to 1000 slots; radius and scale over 0; finite
//                    elevation and offsets. Then its light, under the same what text.
//   scenery scatter  "models, at most 2000 of them, a ring with outer past inner, positive
//                    keep-out radii, and scales from smallest to largest": models, none
//                    empty; inner 0 or more and a finite outer above it; clear 0 or more;
//                    keep-outs with a finite centre and a finite radius over 0; a finite
//                    smallest scale over 0 and a finite largest at least that.
//
// Ring models stand on the ring's circle at their slot's bearing, facing the centre (plus
// the facing offset), carry the ring's light and bake. Scatter models stand on the ground
// (its height under them), carry no light and don't bake: a 32-bit xorshift seeded from the
// group's `seed` picks each spot, evenly over the ring's area, and rejects spots nearer than
// `clear` to the arena's area or a room, or inside a keep-out, for at most 50 × count tries.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <vector>

#include "content/error.hpp"
#include "content/scenery/checked.hpp"
#include "content/scenery/edge.hpp"
#include "content/scenery/lighting.hpp"
#include "content/scenery/placement.hpp"
#include "content/scenery/surroundings.hpp"
#include "content/zizor/geometry.hpp"

namespace vornhall::content::scenery {

/// Most slots of a ring.
inline constexpr std::uint32_t most_ring_slots = 1000;
/// Most models of a scatter group.
inline constexpr std::uint32_t most_scattered = 2000;

/// The models of `ring`'s slots that lie outside every opening, in slot order.
[[nodiscard]] std::expected<std::vector<Placement>, ContentError> check_ring(
    const Ring& ring, std::span<const Opening> openings);

/// The placements of a checked ring's slots `first` up to (not including) `end`, skipping
/// those inside an opening; each carries `light`. A skipped slot still uses up its model
/// (slot i shows model i modulo their number).
[[nodiscard]] std::vector<Placement> ring_placements(const Ring& ring,
                                                     const std::optional<Light>& light,
                                                     std::span<const Opening> openings,
                                                     std::uint32_t first, std::uint32_t end);

/// The models of a scatter group, in the order they were placed; fewer than `count` when
/// the tries run out. `so_far` must hold the painted ground, the pools and the outskirts:
/// models stand on the ground's height.
[[nodiscard]] std::expected<std::vector<Placement>, ContentError> check_scatter(
    const Scatter& scatter, const CheckedScenery& so_far, const ZizorGeometry& map);

}  // namespace vornhall::content::scenery
