/*
 * Computes values derived from scenery data: lightmap names and paths, the two side outlines of a
 * line with width, how far along a line each point lies, and the phase of the day. The functions
 * keep no state, so a result depends only on the arguments and constants. Paths combine a slug of
 * the arena's name with the piece's name, and outlines use mitred corners so that both sides stay
 * parallel to the line's segments.
 */
#include "content/scenery/queries.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/unicode.hpp"

namespace vornhall::content::scenery {

namespace {

constexpr float closed_line_gap = 0.0001f;
// Least cosine of half the turn at a corner that the mitre divides by; it takes effect for turns
// sharper than about 151 degrees.
constexpr float sharpest_mitre = 0.25f;

// One byte per character: ASCII letters lower-cased, ASCII digits kept, the rest "-".
std::string slug(std::string_view name) {
    std::string out;
    // Walks code points, not bytes, so a character of several bytes gives one dash: "Café 2"
    // becomes "caf--2".
    for (const Utf8Step& step : code_points(name)) {
        const char32_t c = step.code_point;
        if (c >= U'A' && c <= U'Z') {
            out.push_back(static_cast<char>(c - U'A' + U'a'));
        } else if ((c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9')) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('-');
        }
    }
    return out;
}

// v turned a quarter counter-clockwise.
Vec2 left_of(Vec2 v) noexcept { return Vec2{-v.y, v.x}; }

// The offset of a corner between the incoming direction `in` and the outgoing `out`.
Vec2 mitre(Vec2 in, Vec2 out, float half) noexcept {
    // `u` is the normal of the corner's bisector. Turning from east (1, 0) to north (0, 1) gives u
    // = (-0.707, 0.707) and a dot product of 0.707, so the offset is (-half, half), exactly half a
    // width from both segments.
    const Vec2 u = unit_or_zero(left_of(in + out));
    // NOTE: the floor keeps a sharp corner's mitre within four half widths.
    return u * (half / std::max(dot(u, left_of(in)), sharpest_mitre));
}

}  // namespace

// `index` counts only for obstacles and runs; the other kinds ignore it.
std::string piece_name(LightmapPiece piece) {
    switch (piece.kind) {
        case LightmapPieceKind::Ground:
            return "ground";
        case LightmapPieceKind::ObstacleSides:
            return fmt::format("obstacle{}-sides", piece.index);
        case LightmapPieceKind::ObstacleTop:
            return fmt::format("obstacle{}-top", piece.index);
        case LightmapPieceKind::WallInner:
            return "wall-inner";
        case LightmapPieceKind::WallOuter:
            return "wall-outer";
        case LightmapPieceKind::WallTop:
            return "wall-top";
        case LightmapPieceKind::RunLeft:
            return fmt::format("run{}-left", piece.index);
        case LightmapPieceKind::RunRight:
            return fmt::format("run{}-right", piece.index);
        case LightmapPieceKind::RunTop:
            return fmt::format("run{}-top", piece.index);
        case LightmapPieceKind::OutskirtsGround:
            return "outskirts";
    }
    // Reached only by a kind value outside the listed enumerators.
    return "ground";
}

// Arena "Frost Keep" with the left side of run 2 gives "lightmaps/frost-keep/run2-left", with no
// file extension.
std::string lightmap_path(std::string_view arena, LightmapPiece piece) {
    return fmt::format("lightmaps/{}/{}", slug(arena), piece_name(piece));
}

SideOutlines outline_points(std::span<const Vec2> points, float width) {
    const std::size_t n = points.size();
    const float half = width * 0.5f;
    // Four points are the least for a closed line: a triangle's three corners and the first one
    // repeated.
    const bool closed = n >= 4 && length(points[0] - points[n - 1]) < closed_line_gap;
    SideOutlines sides;
    sides.left.reserve(n);
    sides.right.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        Vec2 offset;
        if (i > 0 && i + 1 < n) {
            offset = mitre(unit_or_zero(points[i] - points[i - 1]),
                           unit_or_zero(points[i + 1] - points[i]), half);
        } else if (closed) {
            // NOTE: both ends of a closed line are the corner between its last segment and
            // its first.
            offset = mitre(unit_or_zero(points[n - 1] - points[n - 2]),
                           unit_or_zero(points[1] - points[0]), half);
        } else if (n >= 2) {
            // An open end has one neighbouring segment, so it is offset squarely. With width 2, a
            // line from (0, 0) to (4, 0) has its left side at y = 1 and its right side at y = -1.
            const Vec2 along = i == 0 ? points[1] - points[0] : points[n - 1] - points[n - 2];
            offset = unit_or_zero(left_of(along)) * half;
        }
        sides.left.push_back(points[i] + offset);
        sides.right.push_back(points[i] - offset);
    }
    return sides;
}

std::vector<float> polyline_fractions(std::span<const Vec2> points) {
    const std::size_t n = points.size();
    if (n <= 1) {
        // An empty line also gives one entry, so the result is never empty.
        return {1.0f};
    }
    float total = 0.0f;
    for (std::size_t k = 1; k < n; ++k) {
        total += length(points[k] - points[k - 1]);
    }
    std::vector<float> fractions;
    fractions.reserve(n);
    fractions.push_back(0.0f);
    float walked = 0.0f;
    for (std::size_t k = 1; k < n; ++k) {
        walked += length(points[k] - points[k - 1]);
        fractions.push_back(walked / total);
    }
    // Pins the end to exactly 1, whatever the division gave. Points at 0, 3 and 4 m along a
    // straight line give 0, 0.75 and 1.
    fractions.back() = 1.0f;
    return fractions;
}

float day_phase(double seconds) noexcept {
    double a = std::fmod(seconds / day_seconds, 1.0);
    // `fmod` keeps the sign of its input, so a time a quarter day before zero gives -0.25, which
    // becomes 0.75.
    if (a < 0.0) {
        a += 1.0;
    }
    double phase = 0.0;
    // The phase runs unevenly: the first and last 0.1875 of the day each cover a quarter of it,
    // and the 0.625 between covers half. The pieces meet at 0.25 and 0.75, so there is no jump; a
    // = 0.5 gives 0.5.
    if (a < 0.1875) {
        phase = a / 0.1875 * 0.25;
    } else if (a < 0.8125) {
        phase = (a - 0.1875) / 0.625 * 0.5 + 0.25;
    } else {
        phase = (a - 0.1875 - 0.625) / 0.1875 * 0.25 + 0.75;
    }
    // NOTE: the end of the day wraps to midnight; a NaN passes through every step.
    return std::fmod(static_cast<float>(std::clamp(phase, 0.0, 1.0)), 1.0f);
}

}  // namespace vornhall::content::scenery
