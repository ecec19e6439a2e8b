/*
 * Each item check takes its record by value, tests it and gives it back, or returns the first
 * failure, so a caller gets either a whole checked item or an error. Ledges run the shared surface
 * check and shafts the shared light check under their own what text, while a decal's shape goes
 * through `check_shape`. Most items come back as the type that went in; decals and shafts are
 * rebuilt as checked types, with the shape or the angles converted. `offset_outline` stands apart:
 * it tests nothing and has no error path.
 */
#include "content/scenery/check_items.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "content/scenery/check_support.hpp"
#include "content/zizor/shape.hpp"

namespace vornhall::content::scenery {

using detail::invalid;
using detail::is_non_negative;
using detail::is_positive;
using detail::is_within;

namespace {

// An inclusive limit that the spike message also prints, so a change here reaches both the test
// and the text.
constexpr float steepest_lean_degrees = 75.0f;
constexpr std::uint32_t most_motes = 200;
constexpr float degrees_to_radians = 0.017453292f;

// At least two points, no two neighbours exactly equal.
bool is_distinct_line(std::span<const Vec2> points) noexcept {
    // One point gives no segment, so a line of it has no direction or length.
    if (points.size() < 2) {
        return false;
    }
    // Only neighbours are compared: A, A, B fails at i = 1, but A, B, A passes, so a line may come
    // back to its start.
    for (std::size_t i = 1; i < points.size(); ++i) {
        if (points[i] == points[i - 1]) {
            return false;
        }
    }
    return true;
}

// True for an empty list, so callers also need `is_distinct_line` to turn away a line without
// points.
bool all_finite(std::span<const Vec2> points) noexcept {
    return std::ranges::all_of(points, [](Vec2 p) { return is_finite(p); });
}

}  // namespace

// --- Shared checks ---

std::expected<Surface, ContentError> check_surface(Surface surface, std::string_view what) {
    if (!is_positive(surface.side_repeat.x) || !is_positive(surface.side_repeat.y)) {
        return invalid(what, "side repeat must be positive");
    }
    if (!is_within(surface.tint, 0.0f, 1.0f)) {
        return invalid(what, "a tint's channels run from 0 to 1");
    }
    return surface;
}

std::expected<std::optional<Light>, ContentError> check_light(std::optional<Light> light,
                                                              std::string_view what) {
    // Having no light is valid, and this return also guards the dereferences below.
    if (!light) {
        return light;
    }
    // The flame is tested only when there is one: a missing flame passes, a flame of 0 fails.
    const bool good = is_within(light->color, 0.0f, 1.0f) && is_positive(light->intensity) &&
                      is_positive(light->range) && std::isfinite(light->height) &&
                      (!light->flame || is_positive(*light->flame));
    if (!good) {
        return invalid(what,
                       "a light needs a color in 0..1, positive intensity and range, and a "
                       "positive flame size");
    }
    return light;
}

// --- Items ---

std::expected<Spike, ContentError> check_spike(Spike spike) {
    // Built ahead of the tests, so the message names the position even when the position is what
    // fails.
    const std::string what = fmt::format("spike at {}", detail::fmt_decimal_point(spike.position));
    // The point must be strictly shorter than the spike: with a length of 1.5, a point of 0.5
    // passes and one of 1.5 fails.
    const bool good = is_finite(spike.position) && std::isfinite(spike.elevation) &&
                      std::isfinite(spike.facing_degrees) && is_positive(spike.length) &&
                      is_positive(spike.radius) && is_positive(spike.point) &&
                      spike.point < spike.length &&
                      is_within(spike.lean_degrees, 0.0f, steepest_lean_degrees);
    if (!good) {
        return invalid(what, fmt::format("a positive length, radius and point (shorter than the "
                                         "length), and a lean from 0 to {} degrees",
                                         fmt_number(steepest_lean_degrees)));
    }
    if (spike.texture.empty()) {
        return invalid(what, "no texture");
    }
    return spike;
}

std::expected<Tube, ContentError> check_tube(Tube tube) {
    const std::string what = fmt::format("tube from {}", detail::fmt_decimal_point(tube.from));
    // Taken before the ends are known to be finite. That does no harm, because the finiteness
    // tests below come first and already fail such a tube. The squared length also counts ends as
    // equal when they are so close that their squares underflow to 0.
    const Vec2 axis = tube.to - tube.from;
    if (!is_finite(tube.from) || !is_finite(tube.to) || !std::isfinite(tube.elevation) ||
        dot(axis, axis) == 0.0f || !is_positive(tube.radius)) {
        return invalid(what, "two different ends, a height and a positive radius");
    }
    if (tube.texture.empty()) {
        return invalid(what, "no texture");
    }
    // The depth may equal the tube's length: from (0, 0) to (3, 4) the tube is 5 long, so a depth
    // of 5 passes and 5.1 fails.
    if (tube.rim && (!is_positive(tube.rim->width) || !is_positive(tube.rim->depth) ||
                     !(tube.rim->depth <= length(axis)) || tube.rim->texture.empty())) {
        return invalid(what,
                       "a rim with a positive width, a depth no longer than the tube, and a "
                       "texture");
    }
    return tube;
}

std::expected<CheckedDecal, ContentError> check_decal(Decal decal) {
    constexpr std::string_view what = "decal";
    // The shape goes first, so its error wins over a bad band or a missing texture. From here on
    // the result is built from the checked shape, not from `decal.shape`.
    auto shape = check_shape(decal.shape, what);
    if (!shape) {
        return std::unexpected(std::move(shape.error()));
    }
    if (!std::isfinite(decal.elevation) || !is_non_negative(decal.band)) {
        return invalid(what, "a height and a band of 0 m or more");
    }
    if (decal.texture.empty()) {
        return invalid(what, "no texture");
    }
    if (!is_within(decal.tint, 0.0f, 1.0f)) {
        return invalid(what, "a tint's channels run from 0 to 1");
    }
    return CheckedDecal{std::move(*shape), std::move(decal.texture), decal.tint, decal.elevation,
                        decal.band};
}

std::expected<Ledge, ContentError> check_ledge(Ledge ledge) {
    constexpr std::string_view what = "ledge";
    // The finiteness test is needed beside the distinctness test: NaN never equals itself, so two
    // NaN points would count as distinct. Likewise an infinite top would pass as being over its
    // bottom.
    const bool good = all_finite(ledge.points) && is_distinct_line(ledge.points) &&
                      is_positive(ledge.width) && std::isfinite(ledge.bottom) &&
                      std::isfinite(ledge.top) && ledge.top > ledge.bottom;
    if (!good) {
        return invalid(what,
                       "two or more distinct points, a positive width, and a top over its bottom");
    }
    // The surface is moved out for its check and put back below, so `ledge.surface` must not be
    // read in between.
    auto surface = check_surface(std::move(ledge.surface), what);
    if (!surface) {
        return std::unexpected(std::move(surface.error()));
    }
    ledge.surface = std::move(*surface);
    return ledge;
}

std::expected<Railing, ContentError> check_railing(Railing railing) {
    // The six tests share one message, so a NaN elevation reports the same text as a repeated
    // point.
    const bool good = all_finite(railing.points) && std::isfinite(railing.elevation) &&
                      is_within(railing.color, 0.0f, 1.0f) && is_distinct_line(railing.points) &&
                      is_positive(railing.height) && is_positive(railing.spacing);
    if (!good) {
        return invalid("railing",
                       "two or more distinct points, a positive height and spacing, and a color");
    }
    return railing;
}

std::expected<CheckedShaft, ContentError> check_shaft(Shaft shaft) {
    constexpr std::string_view what = "shaft";
    // The lower bound of 1 degree keeps the sine of the elevation above 0, so the direction built
    // below always points upward.
    if (!is_finite(shaft.at) || !std::isfinite(shaft.elevation) ||
        !std::isfinite(shaft.azimuth_degrees) || !is_within(shaft.elevation_degrees, 1.0f, 90.0f)) {
        return invalid(what,
                       "a place, a height and a direction from 1 to 90 degrees over the horizon");
    }
    if (!is_positive(shaft.length) || !is_positive(shaft.radius) || !is_positive(shaft.spread)) {
        return invalid(what, "a length, a radius and a spread over 0");
    }
    if (!is_within(shaft.color, 0.0f, 1.0f) || !is_within(shaft.strength, 0.0f, 1.0f)) {
        return invalid(what, "color channels and strength run from 0 to 1");
    }
    if (shaft.motes > most_motes) {
        return invalid(what, fmt::format("at most {} motes", most_motes));
    }
    auto light = check_light(std::move(shaft.light), what);
    if (!light) {
        return std::unexpected(std::move(light.error()));
    }
    // Elevation e sets the height sin(e) and leaves cos(e) for the ground plane, which the azimuth
    // splits into x and y. The squares add up to 1, so no normalizing is needed. Azimuth 90 and
    // elevation 30 give about (0, 0.87, 0.5).
    const float a = shaft.azimuth_degrees * degrees_to_radians;
    const float e = shaft.elevation_degrees * degrees_to_radians;
    const Direction toward_light{std::cos(e) * std::cos(a), std::cos(e) * std::sin(a), std::sin(e)};
    return CheckedShaft{std::move(*light), shaft.at,     shaft.elevation, toward_light,
                        shaft.length,      shaft.radius, shaft.spread,    shaft.color,
                        shaft.strength,    shaft.motes};
}

// --- Outlines ---

namespace {

// The unit normal on the right of the edge from a to b.
Vec2 right_normal(Vec2 a, Vec2 b) noexcept {
    // An edge going east, (1, 0), gives (0, -1), south. On a counter-clockwise outline the right
    // side is the outside.
    const Vec2 edge = b - a;
    return unit_or_zero(Vec2{edge.y, -edge.x});
}

}  // namespace

std::vector<Vec2> offset_outline(std::span<const Vec2> outline, float distance) {
    // An empty outline gives an empty result: the loop never runs, so the remainders by n never
    // divide by 0.
    const std::size_t n = outline.size();
    std::vector<Vec2> moved;
    moved.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        // Adding n before subtracting keeps the unsigned index from wrapping below 0: with 4
        // points, corner 0 takes point 3 as its predecessor.
        const Vec2 q = outline[(i + n - 1) % n];
        const Vec2 p = outline[i];
        const Vec2 r = outline[(i + 1) % n];
        const Vec2 in = right_normal(q, p);
        // The dot product below is the cosine between an edge's normal and the bisector; dividing
        // by it lengthens the step until both edges have moved by the full distance. For the
        // corner (1, 0) between (0, 0) and (1, 1), the normals (0, -1) and (1, 0) give a cosine of
        // 0.707, so a distance of 1 becomes a step of 1.414, to (2, -1).
        const Vec2 bisector = unit_or_zero(in + right_normal(p, r));
        // NOTE: the 0.25 floor keeps a sharp corner within 4 × distance of its point.
        moved.push_back(p + bisector * (distance / std::max(dot(in, bisector), 0.25f)));
    }
    return moved;
}

}  // namespace vornhall::content::scenery
