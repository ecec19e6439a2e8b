#pragma once
// The eight built-in scenery texts (content/scenery/texts, written by vornhall-scenery-texts),
// one for each arena in pack order: text i dresses arena map i.

#include <expected>
#include <span>
#include <vector>

#include "engine/core/embedded.hpp"

#include "content/error.hpp"
#include "content/scenery/checked.hpp"
#include "content/zizor/geometry.hpp"

namespace vornhall::content::scenery {

/// The built-in scenery texts in pack order, each by its file name ("nagrand.ron").
[[nodiscard]] std::span<const EmbeddedFile> builtin_scenery_texts();

/// Reads each built-in scenery text and checks it against the map of the same place in
/// `maps` (the built-in maps in pack order); the first failure ends it. A reading failure
/// names the arena's short name in place of "scenery".
[[nodiscard]] std::expected<std::vector<CheckedScenery>, ContentError> assemble_builtin_scenery(
    std::span<const ZizorGeometry> maps);

}  // namespace vornhall::content::scenery
