/*
 * Turns written stands into a deck that is a small arena of its own, or explains why they are
 * refused. The entry point picks one of two builders, a set of ledges or a ring with gaps, and
 * passes the builder's result to the spot check. Each builder validates the numbers, builds the
 * deck geometry and samples points of it against the arena's walkable area. The spot check runs
 * last because it measures against the finished deck, to which it then adds the spots as a spawn
 * group. The first failure ends the work and becomes the returned error.
 */
#include "content/zizor/stands.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <fmt/format.h>

namespace vornhall::content {

namespace {

constexpr float degrees_to_radians = 0.017453292f;
// Metres. The tolerance is positive, so a ledge that merely touches the walkable area is refused
// too; the ring check samples with 0 instead.
constexpr float ledge_tolerance = 0.01f;
// Metres a spot must keep from the deck's edge and from each obstacle on it.
constexpr float spot_clearance = 0.6f;

/// A rounded-up count, at least 1, saturating at the u32 limit.
std::uint32_t ceil_count(float value) noexcept {
    const double c = std::ceil(static_cast<double>(value));
    // The negated comparison also catches not-a-number, so the result can divide safely: 0, a
    // negative or NaN gives 1, while 12.8 gives 13.
    if (!(c >= 1.0)) {
        return 1;
    }
    // Converting a double beyond the u32 range is undefined, so the limit is applied before the
    // cast. The limit is exact in a double but not in a float, hence the widening above.
    if (c >= 4294967295.0) {
        return 4294967295u;
    }
    return static_cast<std::uint32_t>(c);
}

/// The shape of the arena's walkable area or any room lies within `tolerance` of p.
bool in_arena(const ZizorGeometry& arena, Vec2 p, float tolerance) noexcept {
    return is_walkable(arena, p, tolerance);
}

ContentError in_walkable_area(std::string_view subject, Vec2 p) {
    return make_invalid(subject, fmt::format("{} is in the arena's walkable area", fmt_point(p)));
}

// Walks each ledge's outline in steps of about half a metre at most, then tries its middle.
// Expects shapes that passed `check_shape`, whose outlines have at least three points, so neither
// the modulo nor the division by the count meets zero.
std::expected<void, ContentError> check_ledges_outside(const std::vector<ConvexShape>& ledges,
                                                       const ZizorGeometry& arena,
                                                       std::string_view subject) {
    for (const ConvexShape& ledge : ledges) {
        const std::vector<Vec2> outline = shape_outline(ledge);
        const std::size_t n = outline.size();
        for (std::size_t k = 0; k < n; ++k) {
            const Vec2 from = outline[k];
            const Vec2 to = outline[(k + 1) % n];
            // Two samples per metre: a 44 m side gets 88 steps. An edge shorter than half a metre
            // still gets one, its starting corner.
            const std::uint32_t steps = ceil_count(2.0f * length(to - from));
            // Stops before t reaches 1, because the end corner is the first sample of the next
            // edge.
            for (std::uint32_t a = 0; a < steps; ++a) {
                const float t = static_cast<float>(a) / static_cast<float>(steps);
                const Vec2 sample = from * (1.0f - t) + to * t;
                if (in_arena(arena, sample, ledge_tolerance)) {
                    return std::unexpected(in_walkable_area(subject, sample));
                }
            }
        }
        // The mean of a convex outline's points lies inside it, so this catches a ledge whose
        // edges miss the walkable area but whose middle covers it.
        Vec2 centroid{};
        for (const Vec2 point : outline) {
            centroid = centroid + point;
        }
        const float count = static_cast<float>(n);
        centroid = Vec2{centroid.x / count, centroid.y / count};
        if (in_arena(arena, centroid, ledge_tolerance)) {
            return std::unexpected(in_walkable_area(subject, centroid));
        }
    }
    return {};
}

// Builds the deck from ledges; the caller comes here only with at least one, which the use of
// `ledges[0]` relies on.
std::expected<CheckedStands, ContentError> check_ledges(const Stands& stands,
                                                        const ZizorGeometry& arena,
                                                        const std::string& subject) {
    // NOTE: a not-a-number radius is "not 0.0" here, so it is refused with the others.
    if (!(stands.inner == 0.0f) || !(stands.outer == 0.0f) || !stands.gaps.empty()) {
        return std::unexpected(make_invalid(subject, "both ledges and a ring's radii or gaps"));
    }
    if (!std::isfinite(stands.elevation) || stands.elevation < 0.0f) {
        return std::unexpected(
            make_invalid(subject, fmt::format("elevation {}", fmt_number(stands.elevation))));
    }
    std::vector<ConvexShape> ledges;
    for (std::size_t i = 0; i < stands.ledges.size(); ++i) {
        auto ledge = check_shape(stands.ledges[i], fmt::format("{} ledge {}", subject, i));
        if (!ledge) {
            return std::unexpected(std::move(ledge.error()));
        }
        ledges.push_back(std::move(*ledge));
    }
    // Must run before the deck is built, since the shapes are moved out of `ledges` below.
    if (auto outside = check_ledges_outside(ledges, arena, subject); !outside) {
        return std::unexpected(std::move(outside.error()));
    }
    CheckedStands out;
    out.elevation = stands.elevation;
    out.geometry = std::make_unique<ZizorGeometry>();
    out.geometry->name = arena.name + " stands";
    // The first ledge serves as the deck's main area and the others as rooms. Names keep the index
    // from the text, so the second ledge is "ledge 1".
    out.geometry->area = std::move(ledges[0]);
    for (std::size_t i = 1; i < ledges.size(); ++i) {
        out.geometry->rooms.push_back(
            CheckedRoom{fmt::format("ledge {}", i), std::move(ledges[i]), std::nullopt});
    }
    return out;
}

/// True when the direction of p lies inside a gap (centre, half width in radians).
bool in_gap(const std::vector<Vec2>& gaps, Vec2 p) noexcept {
    constexpr float pi = std::numbers::pi_v<float>;
    const float phi = std::atan2(p.y, p.x);
    for (const Vec2 gap : gaps) {
        // Wraps the angle difference so that |h - pi| is the shortest turn between the two
        // directions. In degrees, p due south has phi -90; for a gap at 270 that gives -90 - 270 +
        // 180 = -180, wrapped to 180, and so a distance of 0.
        float h = std::fmod(phi - gap.x + pi, 2.0f * pi);
        if (h < 0.0f) {
            h += 2.0f * pi;
        }
        const float d = std::fabs(h - pi);
        // Strict, so a direction exactly on the gap's edge still counts as part of the ring.
        if (gap.y > d) {
            return true;
        }
    }
    return false;
}

// Builds the polygon that cuts a gap out of the ring: one inner corner, an arc counter-clockwise,
// the other inner corner. The corners sit at 0.9 of the inner radius and the arc 1 m past the
// outer one, so the wedge overlaps both edges and leaves no sliver of deck.
std::expected<ConvexShape, std::string> gap_wedge(Vec2 gap, float inner, float outer) {
    const float from = gap.x - gap.y;
    const float to = gap.x + gap.y;
    const float span = to - from;
    // Arc steps of at most 3 degrees: a 56 degree gap gives 18.67, rounded up to 19 steps and 20
    // arc points, 22 points with the two inner corners.
    const std::uint32_t n = ceil_count(span * 57.29578f / 3.0f);
    std::vector<Vec2> points;
    points.reserve(n + 3);
    points.push_back(Vec2{std::cos(from), std::sin(from)} * (0.9f * inner));
    for (std::uint32_t i = 0; i <= n; ++i) {
        const float theta = from + span * static_cast<float>(i) / static_cast<float>(n);
        points.push_back(Vec2{std::cos(theta), std::sin(theta)} * (outer + 1.0f));
    }
    points.push_back(Vec2{std::cos(to), std::sin(to)} * (0.9f * inner));
    auto checked = check_convex_polygon(std::move(points));
    if (!checked) {
        return std::unexpected(std::move(checked.error()));
    }
    return convex::Polygon{std::move(*checked)};
}

// Samples the inner, middle and outer circles at each whole degree from east, inner circle first,
// which decides the point an error names.
std::expected<void, ContentError> check_ring_outside(const CheckedStands& ring,
                                                     const ZizorGeometry& arena,
                                                     const std::string& subject) {
    // Added as doubles so that two very large finite radii cannot overflow to infinity.
    const float middle = static_cast<float>(
        (static_cast<double>(ring.inner) + static_cast<double>(ring.outer)) * 0.5);
    for (const float r : {ring.inner, middle, ring.outer}) {
        for (int k = 0; k < 360; ++k) {
            const float theta = static_cast<float>(k) * degrees_to_radians;
            const Vec2 p = Vec2{std::cos(theta), std::sin(theta)} * r;
            const float distance = length(p);
            // Rounding in cos and sin can put a sample a hair inside the inner or outside the
            // outer radius; such points are off the ring and are skipped, like those in a gap.
            if (distance < ring.inner || distance > ring.outer || in_gap(ring.gaps, p)) {
                continue;
            }
            if (in_arena(arena, p, 0.0f)) {
                return std::unexpected(in_walkable_area(subject, p));
            }
        }
    }
    return {};
}

std::expected<CheckedStands, ContentError> check_ring(const Stands& stands,
                                                      const ZizorGeometry& arena,
                                                      const std::string& subject) {
    if (!std::isfinite(stands.inner) || !std::isfinite(stands.outer) ||
        !std::isfinite(stands.elevation)) {
        return std::unexpected(make_invalid(subject, "non-finite radius or elevation"));
    }
    if (!(stands.inner > 0.0f) || !(stands.outer > stands.inner)) {
        return std::unexpected(
            make_invalid(subject, fmt::format("radii {} to {}: the inner must be smaller",
                                              fmt_number(stands.inner), fmt_number(stands.outer))));
    }
    if (stands.elevation < 0.0f) {
        return std::unexpected(
            make_invalid(subject, fmt::format("elevation {}", fmt_number(stands.elevation))));
    }
    CheckedStands out;
    out.inner = stands.inner;
    out.outer = stands.outer;
    out.elevation = stands.elevation;
    for (const Gap& gap : stands.gaps) {
        // Written as a negated range so that a not-a-number width fails as well. A width below 180
        // is needed for the wedge to be convex.
        if (!(gap.width_degrees > 0.0f && gap.width_degrees < 180.0f) ||
            !std::isfinite(gap.angle_degrees)) {
            return std::unexpected(make_invalid(
                subject,
                fmt::format("gap of {}° at {}°: 0 to 180° wide", fmt_number(gap.width_degrees),
                            fmt_number(gap.angle_degrees))));
        }
        // Stored as centre and half width in radians, the form `in_gap` and `gap_wedge` expect:
        // 56° at 90° becomes about (1.571, 0.489).
        out.gaps.push_back(Vec2{gap.angle_degrees * degrees_to_radians,
                                gap.width_degrees * 0.5f * degrees_to_radians});
    }
    out.geometry = std::make_unique<ZizorGeometry>();
    ZizorGeometry& deck = *out.geometry;
    deck.name = arena.name + " stands";
    // The ring is expressed as the full outer disc with the inner disc and the gap wedges as
    // obstacles, since a checked shape has to be convex.
    deck.area = make_circle({}, stands.outer);
    deck.obstacles.push_back(CheckedObstacle{"inside the stands", make_circle({}, stands.inner),
                                             std::nullopt, 0.0f, false});
    for (std::size_t k = 0; k < out.gaps.size(); ++k) {
        auto wedge = gap_wedge(out.gaps[k], stands.inner, stands.outer);
        if (!wedge) {
            return std::unexpected(make_invalid(subject, wedge.error()));
        }
        deck.obstacles.push_back(CheckedObstacle{fmt::format("gap {}", k), std::move(*wedge),
                                                 std::nullopt, 0.0f, false});
    }
    if (auto outside = check_ring_outside(out, arena, subject); !outside) {
        return std::unexpected(std::move(outside.error()));
    }
    return out;
}

std::expected<void, ContentError> check_spots(const Stands& stands, CheckedStands& checked,
                                              const std::string& subject) {
    if (stands.spots.empty()) {
        return std::unexpected(make_invalid(subject, "no spots for spectators"));
    }
    const ZizorGeometry& deck = *checked.geometry;
    for (const Vec2 spot : stands.spots) {
        if (auto finite = check_finite_point(spot, subject); !finite) {
            return std::unexpected(std::move(finite.error()));
        }
        // The negative tolerance shrinks the deck: the spot must lie at least the clearance inside
        // its edge. Obstacles are measured separately below; a deck of ledges has none.
        const bool on_deck = is_walkable(deck, spot, -spot_clearance);
        const bool clear = std::all_of(deck.obstacles.begin(), deck.obstacles.end(),
                                       [&](const CheckedObstacle& o) {
                                           return shape_distance(o.shape, spot) >= spot_clearance;
                                       });
        if (!on_deck || !clear) {
            return std::unexpected(make_invalid(
                subject, fmt::format("spot {} has no room on the stands", fmt_point(spot))));
        }
    }
    // Written only after each spot has passed, so a refused set leaves `checked` as it was.
    checked.spots = stands.spots;
    checked.geometry->spawns.push_back(stands.spots);
    return {};
}

}  // namespace

std::expected<CheckedStands, ContentError> check_stands(const Stands& stands,
                                                        const ZizorGeometry& arena,
                                                        std::string_view subject) {
    const std::string stands_subject = fmt::format("{} stands", subject);
    // Any ledge selects the ledge form. Stands with neither ledges nor radii go to the ring check
    // and are refused there for their radii.
    auto checked = stands.ledges.empty() ? check_ring(stands, arena, stands_subject)
                                         : check_ledges(stands, arena, stands_subject);
    if (!checked) {
        return checked;
    }
    if (auto spots = check_spots(stands, *checked, stands_subject); !spots) {
        return std::unexpected(std::move(spots.error()));
    }
    return checked;
}

}  // namespace vornhall::content
