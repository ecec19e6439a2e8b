#pragma once
// The ground check: the first step of the scenery check. It checks the tiles and their
// grass, the ground settings, the grid text, the paint entries, the pools and the
// outskirts, paints the corners, and starts the `CheckedScenery` with the ground filled in
// (every other list empty, the default lighting).
//
// Order and messages, the first failure winning ("invalid {what}: {needs}"):
//   1. scenery tiles            "{} tiles (1 to 255 allowed)"
//   2. scenery tiles            "tile id {} (one word, without '*')"
//   3. scenery tile {} grass    "color {} (0 to 1 per channel)", "density {} (above 0, up to
//                               12 a square meter)", "height {} (0.05 to 0.35 m)"
//   4. scenery                  "cell size {}" (at least 0.25), "extent {}" (over 0, at most
//                               512 cells each way), "variations {} (0 to 1 allowed)", "team
//                               color {} (0 to 1 per channel)", "ground tint {} (0 to 4 per
//                               channel)"
//   5. scenery grid             "{} rows for a painted square {} corners a side", "run {} in
//                               row {}", "row {} has {} corners, not {}"; scenery paint
//                               "unknown tile {}" for a run's id
//   6. paint, in order          scenery scatter "share {}"; scenery paint "unknown tile {}"
//   7. pool                     the shape check's message, "a surface height and a depth over
//                               0 m", "opacity and tint channels run from 0 to 1", "at least
//                               one frame", "frames count up from a texture ending 00.dds",
//                               "no texture"
//   8. scenery paint            "unknown tile {}" for the outskirts' tile; scenery outskirts;
//                               scenery crater (check_outskirts)
// The corner table is allocated only after step 4, so it never exceeds 1025 × 1025.
//
// A grid row is runs separated by Unicode white space; a run is a tile id, or an id, "*" and
// a count (split at the last "*"; the count is digits with an optional leading "+", 0
// allowed). Row 0 is the north line of corners, each row west to east.

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "content/error.hpp"
#include "content/scenery/checked.hpp"
#include "content/scenery/ground.hpp"
#include "content/scenery/scenery.hpp"
#include "content/scenery/surroundings.hpp"

namespace vornhall::content::scenery {

/// The most tiles a scenery may have: a corner stores its tile in one byte.
inline constexpr std::size_t most_tiles = 255;
/// The most pool frames; later frames are dropped silently.
inline constexpr std::uint32_t most_pool_frames = 100;

/// Checks the ground of `scenery` and paints it (see the order above).
[[nodiscard]] std::expected<CheckedScenery, ContentError> check_ground(const Scenery& scenery);

/// The index of the first tile whose id equals `name` byte for byte, or the error "invalid
/// scenery paint: unknown tile {}".
[[nodiscard]] std::expected<std::uint8_t, ContentError> tile_index(std::span<const Tile> tiles,
                                                                   std::string_view name);

/// "{stem}{n}.dds" for each n from `first` up to but not including `end`, n written with at
/// least two digits ("00", "07", "44", "100"); empty when `first` is not below `end`.
[[nodiscard]] std::vector<std::string> pool_frame_names(std::string_view stem, std::uint32_t first,
                                                        std::uint32_t end);

/// Checks the outskirts against the painted square: first the tile ("scenery paint"), then
/// every number ("scenery outskirts": heights of 0 or more, rise, hill size and ridge width
/// over 0, an extent past the square's half side and at most 1024 cells, a ridge narrower
/// than the band of outskirts), then the crater.
[[nodiscard]] std::expected<CheckedOutskirts, ContentError> check_outskirts(
    const Outskirts& outskirts, const PaintedSquare& square, std::span<const Tile> tiles);

/// A floor over 0, a rim past floor + 2 and inside `extent`, a height over 0 and at most
/// 200 m; else "invalid scenery crater: ...". The rim may lie inside the painted square.
[[nodiscard]] std::expected<PreparedCrater, ContentError> check_crater(float extent,
                                                                       const Crater& crater);

}  // namespace vornhall::content::scenery
