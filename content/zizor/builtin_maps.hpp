#pragma once
// The eight built-in arena map texts, their short names and the arena step of the content
// assembly: read each in pack order, check it at once, keep the geometries in that order
// so that a map's index is its place in the list.

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/embedded.hpp"

#include "content/error.hpp"
#include "content/zizor/geometry.hpp"

namespace vornhall::content {

/// The number of built-in arena maps.
inline constexpr std::size_t builtin_map_count = 8;

/// The maps' short names in pack order: a map's index is its place here.
inline constexpr std::array<std::string_view, builtin_map_count> builtin_map_names = {
    "nagrand", "ruins", "town", "proving", "bladesedge", "dalaran", "ashamane", "hollow",
};

/// The map index that stands for no map.
inline constexpr std::uint8_t no_map_index = 255;

/// The index of the map whose short name is exactly `name` ("town" 2), or nothing.
[[nodiscard]] constexpr std::optional<std::uint8_t> zizor_map_by_file_name(
    std::string_view name) noexcept {
    for (std::size_t i = 0; i < builtin_map_count; ++i) {
        if (builtin_map_names[i] == name) {
            return static_cast<std::uint8_t>(i);
        }
    }
    return std::nullopt;
}

/// The built-in map texts in pack order, each by its file name ("nagrand.ron").
[[nodiscard]] std::span<const EmbeddedFile> builtin_map_texts();

/// Reads and checks the eight built-in maps in pack order; the first failure ends it. A
/// reading failure names the map's short name in place of "zizor map".
[[nodiscard]] std::expected<std::vector<ZizorGeometry>, ContentError> assemble_builtin_maps();

/// The same over any texts in pack order (at most `builtin_map_count`): text i is read,
/// and a reading failure reported, under `builtin_map_names[i]`.
[[nodiscard]] std::expected<std::vector<ZizorGeometry>, ContentError> assemble_maps(
    std::span<const EmbeddedFile> texts);

/// A map index as the server sends it: 0 to 7 names a map, 255 none; anything else is
/// outside the contract and refused with "map index {} is not one of the {} arenas".
[[nodiscard]] std::expected<std::optional<std::uint8_t>, std::string> check_map_index(
    std::uint8_t index);

}  // namespace vornhall::content
