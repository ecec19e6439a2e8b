/*
 * Reads and checks map texts one at a time and stops at the first failure, so a caller gets either
 * every geometry or one error. Position ties a text to its short name and its index, and
 * `check_map_index` holds an incoming index to the same count.
 */
#include "content/zizor/builtin_maps.hpp"

#include <cassert>

#include <fmt/format.h>

#include "content/zizor/floors.hpp"
#include "content/zizor/zizor_map.hpp"

namespace vornhall::content {

std::expected<std::vector<ZizorGeometry>, ContentError> assemble_builtin_maps() {
    return assemble_maps(builtin_map_texts());
}

std::expected<std::vector<ZizorGeometry>, ContentError> assemble_maps(
    std::span<const EmbeddedFile> texts) {
    // A reading failure looks up `builtin_map_names[i]`, so a text beyond the names would index
    // past the array.
    assert(texts.size() <= builtin_map_count && "one short name for each map text");
    std::vector<ZizorGeometry> maps;
    maps.reserve(texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        auto map = read_zizor_map(texts[i].bytes);
        if (!map) {
            ContentError error = std::move(map.error());
            error.subject = std::string(builtin_map_names[i]);
            return std::unexpected(std::move(error));
        }
        auto geometry = check_zizor_floors(std::move(*map));
        if (!geometry) {
            return std::unexpected(std::move(geometry.error()));
        }
        maps.push_back(std::move(*geometry));
    }
    return maps;
}

std::expected<std::optional<std::uint8_t>, std::string> check_map_index(std::uint8_t index) {
    // Tested before the range, since 255 would fail it: 7 comes back as 7, 255 as no map, and 8 is
    // refused.
    if (index == no_map_index) {
        return std::nullopt;
    }
    if (index >= builtin_map_count) {
        return std::unexpected(
            fmt::format("map index {} is not one of the {} arenas", index, builtin_map_count));
    }
    return index;
}

}  // namespace vornhall::content
