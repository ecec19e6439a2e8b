#pragma once
// The stands check: refuses spectator stands that overlap the arena's walkable area or
// leave a spot without room, and builds the `CheckedStands` (geometry.hpp) in which the
// deck is an arena of its own that spectators walk with the arena's movement rules.

#include <expected>
#include <string_view>

#include "content/error.hpp"
#include "content/zizor/geometry.hpp"
#include "content/zizor/zizor_map.hpp"

namespace vornhall::content {

/// Checks `stands` against the arena built so far (its `name`, `area` and `rooms` are
/// read). `subject` is the arena's, "zizor {}"; errors carry "{} stands" built on it, a
/// ledge's shape errors "{} stands ledge {}" with the ledge's index.
[[nodiscard]] std::expected<CheckedStands, ContentError> check_stands(const Stands& stands,
                                                                      const ZizorGeometry& arena,
                                                                      std::string_view subject);

}  // namespace vornhall::content
