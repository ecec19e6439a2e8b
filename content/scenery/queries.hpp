#pragma once
// Small questions the client asks about a scenery while it builds and runs it: the asset keys
// of its baked lightmaps, the two side outlines of a wall run or ledge along its points, how
// far along such a line each point lies, and the phase of the town's day. None keeps state
// or fails.
//
// The ground's height is `outskirts_height_at(checked.ground, p)` (content/zizor).

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "content/zizor/vec2.hpp"

namespace vornhall::content::scenery {

// --- Lightmaps ---

/// Which baked piece of a scenery a lightmap belongs to.
enum class LightmapPieceKind : std::uint8_t {
    /// "ground"
    Ground,
    /// "obstacle{}-sides": the sides of an obstacle look's block.
    ObstacleSides,
    /// "obstacle{}-top"
    ObstacleTop,
    /// "wall-inner": the edge wall's inner face.
    WallInner,
    /// "wall-outer"
    WallOuter,
    /// "wall-top"
    WallTop,
    /// "run{}-left": the left face of a wall run, seen walking from its first point.
    RunLeft,
    /// "run{}-right"
    RunRight,
    /// "run{}-top"
    RunTop,
    /// "outskirts"
    OutskirtsGround,
};

/// A baked piece: its kind and, for obstacles and wall runs, its number from 0 (an obstacle
/// look's place in the checked obstacles, a run's place in the checked walls).
struct LightmapPiece {
    LightmapPieceKind kind = LightmapPieceKind::Ground;
    /// Ignored by the kinds without a number.
    std::uint32_t index = 0;

    bool operator==(const LightmapPiece&) const = default;
};

/// The piece's name: "ground", "obstacle3-sides", "run0-top", "outskirts", ...
[[nodiscard]] std::string piece_name(LightmapPiece piece);

/// The asset key of a piece's baked lightmap, without extension: "lightmaps/{slug}/{piece}".
/// The slug takes one byte per character of `arena`: ASCII letters in lower case, ASCII
/// digits as they are, anything else (spaces, punctuation, other letters) "-", nothing
/// merged or trimmed ("Ruins of Lordaeron" gives "ruins-of-lordaeron").
[[nodiscard]] std::string lightmap_path(std::string_view arena, LightmapPiece piece);

// --- Lines ---

/// The two sides of a line drawn `width` wide, point for point.
struct SideOutlines {
    /// Half the width to the left, seen walking from the first point to the last.
    std::vector<Vec2> left;
    /// Half the width to the right.
    std::vector<Vec2> right;
};

/// The side outlines of `points` at half `width` on either side. A line of four or more
/// points whose last lies within 0.0001 m of its first is closed, and its ends are mitred
/// like its inner corners; an open line's ends are square. A corner's mitre reaches at most
/// four half widths (a reversal gives none).
[[nodiscard]] SideOutlines outline_points(std::span<const Vec2> points, float width);

/// How far along the line each point lies, as a fraction of its whole length: 0 at the first,
/// exactly 1 at the last. One point or none gives [1].
[[nodiscard]] std::vector<float> polyline_fractions(std::span<const Vec2> points);

// --- The town's day ---

/// Length of the town's day, seconds.
inline constexpr double day_seconds = 2400.0;

/// The phase of the town's day at `seconds`, in [0, 1): 0 midnight, 0.25 sunrise, 0.5 noon,
/// 0.75 sunset. Daylight fills 62.5 % of the day, from 0.1875 to 0.8125 of it; the rest is
/// night. NaN gives NaN.
[[nodiscard]] float day_phase(double seconds) noexcept;

}  // namespace vornhall::content::scenery
