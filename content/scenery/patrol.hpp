#pragma once
// Walking town NPCs: the check of a walk (npc.hpp's `NpcWalk`), the loop of timed legs it
// becomes when its NPC is placed (`PatrolPlan`), and where the NPC stands on that loop at
// any time.
//
//     const PatrolPlan plan = build_patrol_plan(placed.position, placed.facing_degrees,
//                                               *npc.walk, patrol_seed(npc.name, placed.position));
//     if (plan.loop_seconds > 0.0) {                        // else it just stands at home
//         const PatrolPose pose = patrol_position_at(plan, clock_seconds);
//     }
//
// A plan is a pure function of the walk, the home place and the seed, so every client lays
// out the same loop: a wander's stops are drawn from SplitMix64 seeded by the NPC's name and
// place. Wander stops know nothing of the arena: they may fall on obstacles or beyond walls.
// The queries take any time, wrap it into the loop and never fail.
//
// The walk check's messages (the NPC's what text first, "invalid {what}: {needs}"), in the
// order the check meets them; numbers print in their shortest form ("7", "0.3"):
//   "walking speed {} m/s is outside 0.3..=7"
//   "a patrol needs at least one waypoint", "a patrol has at most 64 waypoints", "rest {} s"
//   "waypoint {n} has a bad position, wait or facing", "waypoint {n} names an empty animation"
//   "wander radius {} m is outside 0.5..=40", "wander rest {}..{} s"

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "content/error.hpp"
#include "content/scenery/npc.hpp"
#include "content/zizor/vec2.hpp"

namespace vornhall::content::scenery {

// --- The check ---

/// Slowest and fastest walking speed a walk may ask for, metres a second.
inline constexpr float slowest_walk = 0.3f;
inline constexpr float fastest_walk = 7.0f;
/// Most waypoints of a patrol.
inline constexpr std::size_t most_waypoints = 64;

/// Checks a walk; errors carry `what` (the NPC's placement, "prop {model}").
[[nodiscard]] std::expected<void, ContentError> check_npc_walk(const NpcWalk& walk,
                                                               std::string_view what);

// --- The plan ---

namespace leg {
/// The NPC stays at `position` facing `facing_degrees`.
struct Stand {
    /// The waypoint it waits at (an index into the patrol's points and the plan's actions);
    /// none for the pause at home and every stop of a wander.
    std::optional<std::size_t> waypoint;
    Vec2 position;
    float facing_degrees = 0.0f;
    /// Above 0.
    float seconds = 0.0f;

    bool operator==(const Stand&) const = default;
};
/// The NPC walks a straight line at constant speed.
struct Walk {
    Vec2 from;
    Vec2 to;
    float seconds = 0.0f;

    bool operator==(const Walk&) const = default;
};
}  // namespace leg

/// One leg of a loop: `Stand` or `Walk`.
using PatrolLeg = std::variant<leg::Stand, leg::Walk>;

/// Seconds a leg lasts.
[[nodiscard]] float leg_seconds(const PatrolLeg& leg) noexcept;

/// A walk laid out as a closed loop starting at home; built once, read-only after.
struct PatrolPlan {
    std::vector<PatrolLeg> legs;
    /// Each waypoint's action, in waypoint order; empty for a wander.
    std::vector<std::optional<std::string>> actions;
    /// The legs' seconds summed in order in doubles; not above 0 when there are no legs (the
    /// NPC then stands still).
    double loop_seconds = 0.0;
    /// The NPC's placed position and facing.
    Vec2 home;
    float home_facing_degrees = 0.0f;

    bool operator==(const PatrolPlan&) const = default;
};

/// The seed of an NPC's plan: FNV-1a 64 of its name's bytes, then the little-endian bytes of
/// its placed x and y as 32-bit floats. One name at one place always gives one seed.
[[nodiscard]] std::uint64_t patrol_seed(std::string_view name, Vec2 position) noexcept;

/// Lays out `walk` from home. A patrol runs home, its waypoints (and back through them when
/// `back_and_forth`) and home again; a wander pauses at home, then visits 12 random stops in
/// the disc of its radius drawn from `seed`. A stop's rest above 0 is a stand leg; a move
/// over 0.001 m is a walk leg, after which the NPC faces where it walked. Speed: the walk's,
/// raised to at least 0.3 (NaN gives 0.3), or 2 m/s.
[[nodiscard]] PatrolPlan build_patrol_plan(Vec2 home, float home_facing_degrees,
                                           const NpcWalk& walk, std::uint64_t seed);

// --- Queries ---

/// Where an NPC is on its loop.
struct PatrolPose {
    /// The stand leg's waypoint; none while walking and at home.
    std::optional<std::size_t> waypoint;
    Vec2 position;
    float facing_degrees = 0.0f;
    bool walking = false;

    bool operator==(const PatrolPose&) const = default;
};

/// A leg of a loop and the seconds into it.
struct PatrolLegTime {
    std::size_t leg = 0;
    double seconds = 0.0;

    bool operator==(const PatrolLegTime&) const = default;
};

/// The pose at `seconds` (wrapped into the loop; a time exactly at a leg's end belongs to the
/// next leg). A time that is not finite, or a plan without legs or loop, gives home, the
/// placed facing, not walking. One pass over the legs; allocates nothing.
[[nodiscard]] PatrolPose patrol_position_at(const PatrolPlan& plan, double seconds) noexcept;

/// The leg that holds `seconds` and the time into it (never past the leg's length); none
/// where `patrol_position_at` falls back to home.
[[nodiscard]] std::optional<PatrolLegTime> patrol_leg_at(const PatrolPlan& plan,
                                                         double seconds) noexcept;

}  // namespace vornhall::content::scenery
