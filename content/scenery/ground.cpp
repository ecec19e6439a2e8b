/*
 * Reads grass and tile records through constant field tables and does the arithmetic of the corner
 * lattice. painted_square fixes the corner count first; the position, index and row functions all
 * derive from that count, so they agree only when given the same square. Nothing here keeps state.
 */
#include "content/scenery/ground.hpp"

#include <cassert>
#include <cmath>
#include <limits>

#include "engine/core/number.hpp"
#include "engine/ron/record.hpp"

namespace vornhall::content::scenery {

namespace {

constexpr ron::Field<Grass> grass_fields[] = {
    ron::required<&Grass::color>("color"),
    ron::required<&Grass::density>("density"),
    ron::required<&Grass::height>("height"),
};
constexpr ron::RecordDesc<Grass> grass_desc{"Grass", grass_fields};

constexpr ron::Field<Tile> tile_fields[] = {
    ron::required<&Tile::id>("id"),
    ron::required<&Tile::texture>("texture"),
    ron::with_default<&Tile::grass>("grass"),
};
constexpr ron::RecordDesc<Tile> tile_desc{"Tile", tile_fields};

}  // namespace

ron::Status read_value(ron::Reader& reader, Grass& out) {
    return ron::read_record(reader, grass_desc, out);
}

ron::Status read_value(ron::Reader& reader, Tile& out) {
    return ron::read_record(reader, tile_desc, out);
}

PaintedSquare painted_square(float extent, float cell_size) noexcept {
    // Rounding up makes the square cover the extent: extent 50 with cells of 8 gives 12.5, so 13
    // cells, 14 corners and a half side of 52.
    const std::uint32_t cells = saturating_u32(std::ceil(2.0f * extent / cell_size));
    // NOTE: every float below 2^32 is a whole number of at most 2^32 − 256, so only the
    // saturated count has no room for the added corner.
    const std::uint32_t corners =
        cells == std::numeric_limits<std::uint32_t>::max() ? cells : cells + 1;
    return PaintedSquare{corners, cell_size};
}

float half_side(const PaintedSquare& square) noexcept {
    // The subtraction is unsigned, so a count of 0 would wrap; one corner gives 0.
    return static_cast<float>(square.corners_per_side - 1) * square.cell_size * 0.5f;
}

Vec2 corner_position(const PaintedSquare& square, std::uint32_t column,
                     std::uint32_t line) noexcept {
    const float half = half_side(square);
    return Vec2{static_cast<float>(column) * square.cell_size - half,
                static_cast<float>(line) * square.cell_size - half};
}

std::size_t corner_index(const PaintedSquare& square, std::uint32_t column,
                         std::uint32_t line) noexcept {
    // Widening before the multiplication keeps the product from wrapping at 32 bits where size_t
    // is wider.
    return static_cast<std::size_t>(line) * square.corners_per_side + column;
}

std::uint32_t grid_row_line(const PaintedSquare& square, std::size_t row) noexcept {
    assert(row < square.corners_per_side && "a grid has one text per line of corners");
    return square.corners_per_side - 1 - static_cast<std::uint32_t>(row);
}

}  // namespace vornhall::content::scenery
