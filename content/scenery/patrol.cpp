/*
 * Checks an NPC's walk, turns it into a closed loop of timed stand and walk legs, and answers
 * where the NPC is at a given time. A patrol or a wander first becomes a list of stops, starting
 * at home; one loop then turns the stops of either kind into legs. The queries wrap the time into
 * the loop and search the legs, reading the plan without changing it. A pose therefore depends
 * only on plan and time, and a wander's plan only on its inputs and seed. The checks do not run
 * while a plan is built, so callers make them beforehand.
 */
#include "content/scenery/patrol.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

#include <fmt/format.h>

#include "engine/core/hash.hpp"
#include "engine/core/unicode.hpp"

#include "content/scenery/check_support.hpp"

namespace vornhall::content::scenery {

using detail::invalid;
using detail::is_within;

namespace {

using Check = std::expected<void, ContentError>;

// Seconds; bounds a patrol's rest at home, the wait at a waypoint and both ends of a wander's
// rest.
constexpr float longest_rest = 600.0f;
constexpr float smallest_wander = 0.5f;
constexpr float largest_wander = 40.0f;
constexpr float default_walk_speed = 2.0f;
constexpr int wander_stops = 12;
/// Moves no longer than this add no walk leg.
constexpr float shortest_walk = 0.001f;
constexpr float degrees_per_radian = 57.29578f;
/// The smallest leg length a walk leg's fraction divides by.
constexpr double shortest_leg = 2.220446049250313e-16;

// Stops at the first problem found, so one message is given even if several waypoints are bad.
// Waypoints are counted from 1 in the messages.
Check check_patrol(const walk::Patrol& patrol, std::string_view what) {
    if (patrol.points.empty()) {
        return invalid(what, "a patrol needs at least one waypoint");
    }
    if (patrol.points.size() > most_waypoints) {
        return invalid(what, fmt::format("a patrol has at most {} waypoints", most_waypoints));
    }
    if (!is_within(patrol.rest, 0.0f, longest_rest)) {
        return invalid(what, fmt::format("rest {} s", fmt_number(patrol.rest)));
    }
    for (std::size_t i = 0; i < patrol.points.size(); ++i) {
        const Waypoint& point = patrol.points[i];
        if (!is_finite(point.at) || (point.face && !std::isfinite(*point.face)) ||
            !is_within(point.wait, 0.0f, longest_rest)) {
            return invalid(what,
                           fmt::format("waypoint {} has a bad position, wait or facing", i + 1));
        }
        // Leaving the action out is allowed; giving one that is blank is not.
        if (point.action && is_blank(*point.action)) {
            return invalid(what, fmt::format("waypoint {} names an empty animation", i + 1));
        }
    }
    return {};
}

Check check_wander(const walk::Wander& wander, std::string_view what) {
    if (!is_within(wander.radius, smallest_wander, largest_wander)) {
        return invalid(
            what, fmt::format("wander radius {} m is outside {}..={}", fmt_number(wander.radius),
                              fmt_number(smallest_wander), fmt_number(largest_wander)));
    }
    const float least = wander.rest.x;
    const float most = wander.rest.y;
    // Equal ends are accepted: (5, 5) makes every pause 5 seconds. The negated comparison also
    // rejects NaN.
    if (!is_within(least, 0.0f, longest_rest) || !is_within(most, 0.0f, longest_rest) ||
        !(least <= most)) {
        return invalid(what,
                       fmt::format("wander rest {}..{} s", fmt_number(least), fmt_number(most)));
    }
    return {};
}

// A stop of the loop before it becomes legs.
struct PatrolStop {
    // None keeps the direction the NPC arrived in.
    std::optional<float> facing;
    Vec2 position;
    float rest = 0.0f;
    // Index into the patrol's points; none for home and for a wander's stops.
    std::optional<std::size_t> waypoint;
};

// Lists home first, then the waypoints in order. The closing walk home is not a stop;
// `build_patrol_plan` adds it.
std::vector<PatrolStop> patrol_stops(Vec2 home, float home_facing_degrees,
                                     const walk::Patrol& patrol) {
    std::vector<PatrolStop> stops;
    stops.reserve(1 + 2 * patrol.points.size());
    stops.push_back({home_facing_degrees, home, patrol.rest, std::nullopt});
    const auto visit = [&](std::size_t i) {
        const Waypoint& point = patrol.points[i];
        stops.push_back({point.face, point.at, point.wait, i});
    };
    for (std::size_t i = 0; i < patrol.points.size(); ++i) {
        visit(i);
    }
    if (patrol.back_and_forth) {
        // Starts at the point before the last, so the far end is not visited twice in a row: three
        // points give home, 1, 2, 3, 2, 1. A single point adds nothing. Points passed on the way
        // back repeat their wait, facing and action.
        for (std::size_t i = patrol.points.size(); i-- > 1;) {
            visit(i - 1);
        }
    }
    return stops;
}

std::vector<PatrolStop> wander_stops_from(Vec2 home, float home_facing_degrees,
                                          const walk::Wander& wander, std::uint64_t seed) {
    // The draws come in a fixed order: the rest at home, then distance, angle and rest for each
    // stop. Adding or reordering a draw changes the wander that a given seed produces.
    SplitMix64 random{seed};
    const float least = wander.rest.x;
    const float most = wander.rest.y;
    std::vector<PatrolStop> stops;
    stops.reserve(1 + wander_stops);
    stops.push_back(
        {home_facing_degrees, home, least + random.next_f32() * (most - least), std::nullopt});
    for (int j = 0; j < wander_stops; ++j) {
        // The square root spreads stops evenly over the disc's area; without it they would crowd
        // near home. A draw of 0.25 with radius 6 gives 3 m, as half the radius encloses a quarter
        // of the area.
        const float r = std::sqrt(random.next_f32()) * wander.radius;
        const float a = random.next_f32() * 2.0f * std::numbers::pi_v<float>;
        const float rest = least + random.next_f32() * (most - least);
        stops.push_back(
            {std::nullopt, Vec2{home.x + r * std::cos(a), home.y + r * std::sin(a)}, rest, {}});
    }
    return stops;
}

// Counter-clockwise from the positive x axis, from -180 to 180: a move straight along positive y
// gives 90.
float bearing_degrees(Vec2 from, Vec2 to) noexcept {
    return std::atan2(to.y - from.y, to.x - from.x) * degrees_per_radian;
}

// The time wrapped into the loop, or none where the queries fall back to home.
std::optional<double> loop_time(const PatrolPlan& plan, double seconds) noexcept {
    // The negated comparison also catches a NaN loop length. A plan has no legs when nothing in it
    // rests or moves.
    if (!std::isfinite(seconds) || !(plan.loop_seconds > 0.0) || plan.legs.empty()) {
        return std::nullopt;
    }
    double t = std::fmod(seconds, plan.loop_seconds);
    // `fmod` keeps the sign of the time, so earlier times need one loop added: -3 s in a 10 s loop
    // becomes 7. A tiny negative time can round up to the full loop length, which `find_leg`
    // leaves in the last leg.
    if (t < 0.0) {
        t += std::fabs(plan.loop_seconds);
    }
    return t;
}

// The leg holding `t` and the time left into it: a time equal to a leg's length belongs to
// the next; what rounding leaves past the last leg stays in it.
PatrolLegTime find_leg(const PatrolPlan& plan, double t) noexcept {
    std::size_t i = 0;
    // Stops before the last leg so that the index stays valid; `legs` has to be non-empty, which
    // `loop_time` ensures. With legs of 2, 3 and 4 s, time 6 gives the third leg, 1 s in.
    for (; i + 1 < plan.legs.size(); ++i) {
        const double length = leg_seconds(plan.legs[i]);
        if (length > t) {
            break;
        }
        t -= length;
    }
    return {i, t};
}

}  // namespace

// Speed is common to both kinds and is checked first; one left out passes, since the plan then
// uses its default.
std::expected<void, ContentError> check_npc_walk(const NpcWalk& walk, std::string_view what) {
    const std::optional<float>& speed = std::visit(
        [](const auto& kind) -> const std::optional<float>& { return kind.speed; }, walk);
    if (speed && !is_within(*speed, slowest_walk, fastest_walk)) {
        return invalid(what,
                       fmt::format("walking speed {} m/s is outside {}..={}", fmt_number(*speed),
                                   fmt_number(slowest_walk), fmt_number(fastest_walk)));
    }
    if (const auto* patrol = std::get_if<walk::Patrol>(&walk)) {
        return check_patrol(*patrol, what);
    }
    return check_wander(std::get<walk::Wander>(walk), what);
}

float leg_seconds(const PatrolLeg& leg) noexcept {
    return std::visit([](const auto& kind) { return kind.seconds; }, leg);
}

// Gives the same seed for the same name and place. The name goes in first, then x, then y, and
// this order is part of the result.
std::uint64_t patrol_seed(std::string_view name, Vec2 position) noexcept {
    Fnv1a64 hasher;
    hasher.update(name);
    for (const float coordinate : {position.x, position.y}) {
        const auto bits = std::bit_cast<std::uint32_t>(coordinate);
        // Bytes are taken by shifting, lowest first, so the hash does not depend on the machine's
        // byte order. Using the raw bits makes 0.0 and -0.0 hash differently.
        const std::uint8_t bytes[] = {
            static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8),
            static_cast<std::uint8_t>(bits >> 16), static_cast<std::uint8_t>(bits >> 24)};
        hasher.update(std::span<const std::uint8_t>(bytes));
    }
    return hasher.value();
}

// Example at 2 m/s: home (0, 0) with rest 2 and one waypoint (3, 4) with wait 1 gives a 2 s stand,
// a 5 m walk of 2.5 s, a 1 s stand and 2.5 s back, a loop of 8 s.
PatrolPlan build_patrol_plan(Vec2 home, float home_facing_degrees, const NpcWalk& walk,
                             std::uint64_t seed) {
    PatrolPlan plan;
    plan.home = home;
    plan.home_facing_degrees = home_facing_degrees;
    const std::optional<float>& given_speed = std::visit(
        [](const auto& kind) -> const std::optional<float>& { return kind.speed; }, walk);
    // NOTE: std::max keeps its first argument when the comparison is NaN, so NaN walks slowest.
    const float speed = given_speed ? std::max(slowest_walk, *given_speed) : default_walk_speed;

    std::vector<PatrolStop> stops;
    if (const auto* patrol = std::get_if<walk::Patrol>(&walk)) {
        stops = patrol_stops(home, home_facing_degrees, *patrol);
        plan.actions.reserve(patrol->points.size());
        // Points without an action get an empty entry too, so that a stand leg's waypoint index
        // also finds its action.
        for (const Waypoint& point : patrol->points) {
            plan.actions.push_back(point.action);
        }
    } else {
        stops = wander_stops_from(home, home_facing_degrees, std::get<walk::Wander>(walk), seed);
    }

    // Carried from stop to stop: a walk sets it to its direction, and a stop's own facing
    // overrides that.
    float facing = home_facing_degrees;
    plan.legs.reserve(2 * stops.size());
    for (std::size_t i = 0; i < stops.size(); ++i) {
        const PatrolStop& stop = stops[i];
        if (stop.facing) {
            facing = *stop.facing;
        }
        // Zero rests add no leg, so a facing given without a wait is not shown by a stand at that
        // stop.
        if (stop.rest > 0.0f) {
            plan.legs.emplace_back(leg::Stand{stop.waypoint, stop.position, facing, stop.rest});
        }
        // After the last stop the target is home, which closes the loop.
        const Vec2 next = i + 1 < stops.size() ? stops[i + 1].position : home;
        const float distance = length(next - stop.position);
        // Skipping tiny moves keeps the last facing, as a bearing between nearly equal points
        // means little.
        if (distance > shortest_walk) {
            plan.legs.emplace_back(leg::Walk{stop.position, next, distance / speed});
            facing = bearing_degrees(stop.position, next);
        }
    }
    for (const PatrolLeg& leg : plan.legs) {
        // Summed in double from the same values that `find_leg` subtracts, so the loop length and
        // the search agree up to rounding.
        plan.loop_seconds += static_cast<double>(leg_seconds(leg));
    }
    return plan;
}

PatrolPose patrol_position_at(const PatrolPlan& plan, double seconds) noexcept {
    const std::optional<double> t = loop_time(plan, seconds);
    if (!t) {
        // A time that is not finite, or a plan without legs, leaves the NPC standing at home in
        // its home facing.
        return PatrolPose{std::nullopt, plan.home, plan.home_facing_degrees, false};
    }
    const PatrolLegTime at = find_leg(plan, *t);
    const PatrolLeg& leg = plan.legs[at.leg];
    if (const auto* stand = std::get_if<leg::Stand>(&leg)) {
        return PatrolPose{stand->waypoint, stand->position, stand->facing_degrees, false};
    }
    const auto& walk = std::get<leg::Walk>(leg);
    // The floor keeps the division below from dividing by zero, and the clamp holds a time past
    // the leg's end at its target. One second into a 2.5 s walk from (0, 0) to (3, 4), the
    // fraction is 0.4 and the place (1.2, 1.6).
    const double length = std::max(static_cast<double>(walk.seconds), shortest_leg);
    const auto f = static_cast<float>(std::clamp(at.seconds / length, 0.0, 1.0));
    return PatrolPose{std::nullopt, walk.from * (1.0f - f) + walk.to * f,
                      bearing_degrees(walk.from, walk.to), true};
}

// Uses the same wrapping and search as `patrol_position_at`, so both name the same leg for a given
// time. It returns none where that function falls back to home.
std::optional<PatrolLegTime> patrol_leg_at(const PatrolPlan& plan, double seconds) noexcept {
    const std::optional<double> t = loop_time(plan, seconds);
    if (!t) {
        return std::nullopt;
    }
    PatrolLegTime at = find_leg(plan, *t);
    // NOTE: std::min keeps its first argument when the comparison is NaN.
    at.seconds = std::min(at.seconds, static_cast<double>(leg_seconds(plan.legs[at.leg])));
    return at;
}

}  // namespace vornhall::content::scenery
