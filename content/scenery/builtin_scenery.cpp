/*
 * Turns the embedded scenery texts into checked sceneries: each text is read, then checked against
 * the map with the same index, and the first error is returned in place of the list.
 */
#include "content/scenery/builtin_scenery.hpp"

#include <string>

#include "content/scenery/check.hpp"
#include "content/scenery/scenery.hpp"
#include "content/zizor/builtin_maps.hpp"

namespace vornhall::content::scenery {

std::expected<std::vector<CheckedScenery>, ContentError> assemble_builtin_scenery(
    std::span<const ZizorGeometry> maps) {
    const std::span<const EmbeddedFile> texts = builtin_scenery_texts();
    std::vector<CheckedScenery> checked;
    checked.reserve(texts.size());
    // The shorter span bounds the loop: with eight texts and five maps, five sceneries come back
    // and no error is raised.
    for (std::size_t i = 0; i < texts.size() && i < maps.size(); ++i) {
        auto scenery = parse_scenery(texts[i].bytes);
        if (!scenery) {
            ContentError error = std::move(scenery.error());
            error.subject = std::string(builtin_map_names[i]);
            return std::unexpected(std::move(error));
        }
        auto resolved = check_scenery(std::move(*scenery), maps[i]);
        if (!resolved) {
            return std::unexpected(std::move(resolved.error()));
        }
        checked.push_back(std::move(*resolved));
    }
    return checked;
}

}  // namespace vornhall::content::scenery
