#pragma once
// The writer of the eight built-in scenery texts (content/scenery/texts/{name}.ron). The
// texts are content laid out by code: the big corner grids come from shapes, prop rings,
// clusters and paths from a few numbers and a fixed seed, so the same program always writes
// the same bytes. `vornhall-scenery-texts --out content/scenery/texts` rewrites them; a unit
// test holds the committed texts to this writer's output.

#include <optional>
#include <string>
#include <string_view>

namespace vornhall::content::scenery {

/// The scenery text of the arena with this short name ("nagrand", ..., "hollow"), or nothing
/// for a name that is not one of the eight.
[[nodiscard]] std::optional<std::string> generate_scenery_text(std::string_view name);

}  // namespace vornhall::content::scenery
