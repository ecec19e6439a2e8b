#pragma once
// Town NPC motion. The scenery places each town NPC with an `NpcMotion`; from there the NPC
// walks its loop (a patrol or a wander, `content::scenery::PatrolPlan`) in step with the
// town's shared clock (`NpcClock`, the server's time), so every client shows it at the same
// spot at the same moment. When its own time along the loop drifts from the clock it slows
// down or catches up (skipping waits, walking at twice its pace) instead of jumping; only a
// jump of over 3 m is shown as one. It follows the floors (`NpcGround`), turns toward whoever
// talks to it, and plays its idle, walk (at a rate that matches its speed), talk and stop
// actions. Without the clock an NPC keeps its place; without the ground, its placed height.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/app/app.hpp"

#include "content/scenery/patrol.hpp"

namespace vornhall::play {

/// Inserts `NpcClock` and `NpcGround` (both empty) and adds `move_npcs` then
/// `play_npc_sequences` to the update schedule in `NpcMotionSystems`, with no run condition:
/// they act on whatever entities carry `NpcMotion`.
struct NpcMotionPlugin {
    void build(ecs::App& app) const;
};

/// The NPC motion's systems (set): after it every NPC stands, faces and plays where its loop
/// and its talk put it this frame. The town's NPC feature sets `NpcClock`, `look_at` and
/// `talk_started` before it.
struct NpcMotionSystems {
    bool operator==(const NpcMotionSystems&) const = default;
};

/// The town's shared clock, seconds of the server's time (resource); none while unknown.
struct NpcClock {
    std::optional<double> seconds;
    bool operator==(const NpcClock&) const = default;
};

/// The ground's height under a point (x east, y north), metres (resource); empty while the
/// arena's floors are unknown.
struct NpcGround {
    std::function<float(glm::vec2)> height_at;
};

/// The model sequences an NPC plays, as indices into its model's sequence table.
struct NpcSequences {
    std::optional<std::size_t> stand;
    std::optional<std::size_t> walk;
    std::optional<std::size_t> talk;
    /// The talk sequence's length, seconds (0 without one).
    float talk_length = 0.0f;
    /// One per loop action index (the loop's waypoint).
    std::vector<std::optional<std::size_t>> actions;
    bool operator==(const NpcSequences&) const = default;
};

/// A town NPC's motion (component beside `TownNpc`, inserted by the scenery build). The
/// fields from `home` on are what the placement gives; the rest starts at rest.
struct NpcMotion {
    /// The NPC's own time along its loop, seconds; none until first placed on it.
    std::optional<double> loop_time;
    /// The loop action (waypoint index) being played now.
    std::optional<std::size_t> action;
    /// The model's sequences; none until resolved, once the model has loaded.
    std::optional<NpcSequences> sequences;
    /// Its loop; none for an NPC that stays home.
    std::optional<content::scenery::PatrolPlan> patrol;
    /// The record's sequence names for standing and talking.
    std::optional<std::string> idle;
    std::optional<std::string> talk;
    /// It walks this frame, at `speed` metres a second.
    bool walking = false;
    float speed = 0.0f;
    /// Its talk sequence is playing, for `talk_left` more seconds.
    bool talking = false;
    float talk_left = 0.0f;
    /// Where it was placed and where it stands now (x east, y north), metres.
    glm::vec2 home{0.0f};
    glm::vec2 position{0.0f};
    /// Where the player talking to it stands; present only while someone does.
    std::optional<glm::vec2> look_at;
    /// The placement's facing (radians counter-clockwise from east), height and model scale.
    float home_facing = 0.0f;
    float home_height = 0.0f;
    float scale = 1.0f;
    /// Its height and facing now.
    float height = 0.0f;
    float facing = 0.0f;
    /// It turns toward whoever talks to it.
    bool turns = false;
    /// A player has just opened its dialog; cleared when the talk starts.
    bool talk_started = false;
};

/// The loop time an NPC walking `plan` takes this frame when its own time is `had` and the
/// clock says `clock` (both present, nobody talking to it): the clock when they agree within
/// 0.05 s (or the loop or the difference is unusable); half speed while it is less than 2 s
/// ahead; else it catches up forward along the loop, skipping waits and walking at most
/// 2 × `dt` seconds of its walk legs.
[[nodiscard]] double npc_loop_time(const content::scenery::PatrolPlan& plan, double had,
                                   double clock, float dt);

/// The rate an NPC's walk sequence plays at: 1 when the sequence does not move (`move_speed`
/// × `scale` ÷ `pace` not above 0), else 64 × `speed` over that, clamped to 0.3..2.5.
[[nodiscard]] float npc_walk_rate(float move_speed, float scale, float pace, float speed) noexcept;

}  // namespace vornhall::play
