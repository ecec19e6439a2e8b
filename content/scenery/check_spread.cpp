#include "content/scenery/check_spread.hpp"

#include "content/scenery/check_support.hpp"

namespace vornhall::content::scenery {

std::expected<std::vector<Placement>, ContentError> check_ring(const Ring&,
                                                               std::span<const Opening>) {
    return detail::invalid("scenery ring", "edge rings cannot be placed yet");
}

std::expected<std::vector<Placement>, ContentError> check_scatter(const Scatter&,
                                                                  const CheckedScenery&,
                                                                  const ZizorGeometry&) {
    return detail::invalid("scenery scatter", "scattered models cannot be placed yet");
}

}  // namespace vornhall::content::scenery
