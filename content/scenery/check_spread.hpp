#pragma once
// The checks that expand a group into placed models: an edge ring into one model per slot
// outside the openings, a scatter group into models strewn over a ring of land.
//
// TODO: neither expansion is built yet. Until it is, both refuse every group they are given
// ("invalid scenery ring: edge rings cannot be placed yet", "invalid scenery scatter:
// scattered models cannot be placed yet"), so a scenery that has one fails its check rather
// than pass with models missing.

#include <expected>
#include <span>
#include <vector>

#include "content/error.hpp"
#include "content/scenery/checked.hpp"
#include "content/scenery/edge.hpp"
#include "content/scenery/placement.hpp"
#include "content/scenery/surroundings.hpp"
#include "content/zizor/geometry.hpp"

namespace vornhall::content::scenery {

/// The models of `ring`'s slots that lie outside every opening, in slot order.
[[nodiscard]] std::expected<std::vector<Placement>, ContentError> check_ring(
    const Ring& ring, std::span<const Opening> openings);

/// The models of a scatter group, in the order they were placed. `so_far` must hold the
/// painted ground, the pools and the outskirts: models stand on the ground's height.
[[nodiscard]] std::expected<std::vector<Placement>, ContentError> check_scatter(
    const Scatter& scatter, const CheckedScenery& so_far, const ZizorGeometry& map);

}  // namespace vornhall::content::scenery
