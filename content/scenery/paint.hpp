#pragma once
// The ground paint: an ordered list of entries, each laying one tile on a set of corners
// of the painted square (ground.hpp), the later entry winning where two select a corner.
//
// Text forms, one per kind, in declared order:
//   Fill("dirt")
//   Circle(tile: "rough", center: (6.983, 6.983), radius: 3.026)
//   Ring(tile: "grass", center: (0.0, 0.0), inner: 30.682, outer: 92.0)
//   Rect(tile: "flagstones", min: (-3.491, -31.423), max: (3.491, -15.129))
//   Scatter(tile: "rough", share: 0.07, seed: 11, on: Some("grass"))
// Every field is required but a scatter's `on` (default none); field errors name the
// kind ("Unexpected missing field named `radius` in `Circle`"). Tile ids stay texts here:
// the ground check resolves them and then lays each entry with `lay_paint`.
//
// Which corners an entry selects (distances in f32 as sqrt(dx² + dy²), every bound
// inclusive, a comparison with NaN selecting nothing):
//   Fill     every corner
//   Circle   distance from `center` at most `radius`
//   Ring     distance from `center` from `inner` to `outer`
//   Rect     min.x <= x <= max.x and min.y <= y <= max.y
//   Scatter  corners whose tile at the start of the entry is `on` (all when none) and
//            whose `corner_hash` is below `share`
// A corner's selection depends only on the entry, the corner's own place and its own
// tile, so the order in which corners are visited never matters.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "engine/ron/reader.hpp"

#include "content/scenery/ground.hpp"
#include "content/zizor/vec2.hpp"

namespace vornhall::content::scenery {

namespace paint {
/// Every corner takes the tile.
struct Fill {
    std::string tile;
    bool operator==(const Fill&) const = default;
};
/// The corners of a disc.
struct Circle {
    std::string tile;
    Vec2 center;
    /// Metres.
    float radius = 0.0f;
    bool operator==(const Circle&) const = default;
};
/// The corners between two radii about a centre.
struct Ring {
    std::string tile;
    Vec2 center;
    /// Metres.
    float inner = 0.0f;
    /// Metres.
    float outer = 0.0f;
    bool operator==(const Ring&) const = default;
};
/// The corners of an axis-aligned rectangle.
struct Rect {
    std::string tile;
    /// South-west corner.
    Vec2 min;
    /// North-east corner.
    Vec2 max;
    bool operator==(const Rect&) const = default;
};
/// A seeded share of the corners, optionally only those of one tile.
struct Scatter {
    std::string tile;
    /// The fraction of the candidates that take the tile, 0 to 1.
    float share = 0.0f;
    /// Seed of `corner_hash`.
    std::uint64_t seed = 0;
    /// Only corners of this tile are candidates (default none: every corner).
    std::optional<std::string> on;
    bool operator==(const Scatter&) const = default;
};
}  // namespace paint

/// One paint entry: `Fill`, `Circle`, `Ring`, `Rect` or `Scatter`, in that order.
using Paint = std::variant<paint::Fill, paint::Circle, paint::Ring, paint::Rect, paint::Scatter>;

namespace paint {
/// Reads one paint entry (its kind's name first).
[[nodiscard]] ron::Status read_value(ron::Reader& reader, Paint& out);
}  // namespace paint

/// The id of the tile the entry lays.
[[nodiscard]] std::string_view paint_tile(const Paint& paint) noexcept;

/// The scatter value of corner (`column`, `line`) under `seed`: a fraction in [0, 1)
/// from a 64-bit mix of the three (the top 24 bits of the mixed value, times 2^-24).
[[nodiscard]] float corner_hash(std::uint64_t seed, std::uint64_t column,
                                std::uint64_t line) noexcept;

/// Whether `paint` selects corner (`column`, `line`) of `square`; `on_matches` says
/// whether the corner's tile at the start of the entry is a scatter's `on` tile (ignored
/// for the other kinds and for a scatter without `on`).
[[nodiscard]] bool paint_selects(const Paint& paint, const PaintedSquare& square,
                                 std::uint32_t column, std::uint32_t line,
                                 bool on_matches) noexcept;

/// Lays one entry on `corners`, the table of `square` (one tile index per corner, line by
/// line from the south, as `corner_index`): every selected corner takes `tile`. `on` is
/// the resolved index of a scatter's `on` tile (none when it has none).
/// `corners` must hold corners_per_side² entries.
void lay_paint(const Paint& paint, std::uint8_t tile, std::optional<std::uint8_t> on,
               const PaintedSquare& square, std::span<std::uint8_t> corners) noexcept;

}  // namespace vornhall::content::scenery
