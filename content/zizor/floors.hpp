#pragma once
// The arena map checks: turn a read `ZizorMap` into the `ZizorGeometry` that the content
// pack keeps, or stop at the first broken rule with an invalid-kind content error that
// names the offending item ("zizor {}", "room {}", "floor {}", "floors {} and {}",
// "obstacle {}", "gate {}", "zizor {} team {} spawn", ...) and says what is wrong.
//
// Order of the rules: walkable area, rooms, exits, floors one by one, floor pairs,
// obstacles, gates, spawns, dummies, fishing waters, ready buttons, stands.

#include <expected>

#include "content/error.hpp"
#include "content/zizor/geometry.hpp"
#include "content/zizor/zizor_map.hpp"

namespace vornhall::content {

/// Checks the map rule by rule and gives its geometry, or the first failure.
[[nodiscard]] std::expected<ZizorGeometry, ContentError> check_zizor_floors(ZizorMap map);

}  // namespace vornhall::content
