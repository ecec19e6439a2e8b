#pragma once
// The ground of a scenery: its tiles (terrain textures, optionally grown with grass) and
// the painted square of corners that they are laid on.
//
// The painted square is centred on the arena's origin and reaches at least `extent` on
// every side. It has n = ceil(2 × extent ÷ cell_size) + 1 corners a side, computed in
// f32 (a negative or NaN quotient counts as 0, so the smallest square has one corner).
// Corner (column c, line l) lies at (c × cell_size − half, l × cell_size − half) with
// half = (n − 1) × cell_size × 0.5: column 0 is the west edge, line 0 the south edge.
// A scenery's `grid` lists the lines from north to south, each from west to east, so its
// first text begins at the north-west corner.
//
// Every corner starts as tile 0, the first tile; the grid, then the paint entries in
// order (paint.hpp), lay the others.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/ron/reader.hpp"

#include "content/zizor/vec2.hpp"

namespace vornhall::content::scenery {

// --- Tiles ---

/// Grass grown where a tile lies; every field is required.
struct Grass {
    /// Blade colour, sRGB.
    Color color;
    /// Tufts a square metre.
    float density = 0.0f;
    /// Blade height, metres.
    float height = 0.0f;

    bool operator==(const Grass&) const = default;
};

/// One ground texture; its index in the scenery's `tiles` is what a corner stores.
struct Tile {
    /// The name by which the grid, the paint and the outskirts refer to it (required).
    std::string id;
    /// Asset path of its terrain texture (required).
    std::string texture;
    /// Grass where it lies (default none).
    std::optional<Grass> grass;

    bool operator==(const Tile&) const = default;
};

/// Reads a `Grass` record (name `Grass` optional).
[[nodiscard]] ron::Status read_value(ron::Reader& reader, Grass& out);
/// Reads a `Tile` record (name `Tile` optional).
[[nodiscard]] ron::Status read_value(ron::Reader& reader, Tile& out);

// --- The painted square ---

/// The lattice of ground corners, centred on the arena's origin.
struct PaintedSquare {
    /// Corners a side, at least 1.
    std::uint32_t corners_per_side = 1;
    /// Side of one cell, metres.
    float cell_size = 2.0f;

    bool operator==(const PaintedSquare&) const = default;
};

/// The square that reaches at least `extent` from the origin with cells of `cell_size`.
/// A quotient too large for 32 bits gives the largest count.
[[nodiscard]] PaintedSquare painted_square(float extent, float cell_size) noexcept;

/// Half the side of the square, metres: (corners_per_side − 1) × cell_size × 0.5.
[[nodiscard]] float half_side(const PaintedSquare& square) noexcept;

/// Where corner (`column`, `line`) lies in the arena, metres.
[[nodiscard]] Vec2 corner_position(const PaintedSquare& square, std::uint32_t column,
                                   std::uint32_t line) noexcept;

/// The corner's place in a corner table stored line by line from the south:
/// line × corners_per_side + column.
[[nodiscard]] std::size_t corner_index(const PaintedSquare& square, std::uint32_t column,
                                       std::uint32_t line) noexcept;

/// The line of corners that text number `row` of a grid describes (row 0 is the north
/// line). `row` must be below corners_per_side.
[[nodiscard]] std::uint32_t grid_row_line(const PaintedSquare& square, std::size_t row) noexcept;

}  // namespace vornhall::content::scenery
