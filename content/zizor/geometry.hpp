#pragma once
// The checked arena geometry that the content pack keeps for each arena, and the run-time
// questions asked of it: is a point walkable, which floor is under it and how high, the
// slope of the ramp a unit stands on, the fishing water near a point, and whether a point
// is a place for a unit to stand.
//
// `check_zizor_floors` (floors.hpp) builds every `ZizorGeometry` and guarantees: every
// coordinate finite and every shape a valid `ConvexShape`; a `Flat` height above 0; a
// `Ramp` with 0 <= low < high, from != to and at most 1 m of rise a metre; only `Flat`
// floors have a slab, at least 2.5 m above the ground; an obstacle's bottom 0 or more and
// its top above it; at least two spawn teams, none empty; no more ready buttons than teams.
//
// Every query is a plain scan in list order and allocates nothing, except the message of a
// failing `check_placement`; any thread may ask a shared geometry.

#include <cstddef>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/zizor/shape.hpp"
#include "content/zizor/vec2.hpp"
#include "content/zizor/zizor_map.hpp"

namespace vornhall::content {

/// Distance within which a floor counts as joining another or as under a unit's feet.
inline constexpr float floor_join_tolerance = 0.35f;
/// Head room a unit needs to walk under a slab or an obstacle.
inline constexpr float head_room = 2.5f;
/// How far inside the walkable area and away from obstacles a standing unit must be.
inline constexpr float standing_clearance = 0.6f;

/// A checked room.
struct CheckedRoom {
    std::string name;
    ConvexShape shape;
    /// The point the room leads out to, if any.
    std::optional<Vec2> exit{};
};

/// A checked floor.
struct CheckedFloor {
    std::string name;
    ConvexShape shape;
    /// The thickness of a `Slab` underside, which units may walk under; none when solid.
    std::optional<float> underside;
    /// `Flat` or `Ramp` height.
    Height height = height::Flat{};
    /// The velocity at which the floor carries units, metres a second.
    std::optional<Vec2> flush;
};

/// A checked obstacle; a gate is one with no top, bottom 0 and blocking sight.
struct CheckedObstacle {
    std::string name;
    ConvexShape shape;
    /// Top height in metres; none reaches up without limit.
    std::optional<float> top{};
    /// Base height in metres.
    float bottom = 0.0f;
    bool blocks_sight = true;
};

/// A checked training dummy.
struct CheckedDummy {
    Vec2 position;
    /// Unit direction of its facing.
    Vec2 facing;
    bool friendly = false;
};

struct ZizorGeometry;

/// The checked spectator stands.
struct CheckedStands {
    /// Per gap: its middle direction and half its width, radians (empty for ledges).
    std::vector<Vec2> gaps;
    /// Where spectators arrive, in order.
    std::vector<Vec2> spots;
    /// The stands as an arena of their own: the deck is its walkable area, the ring's
    /// cut-outs its obstacles, the spots its only spawn team.
    std::unique_ptr<ZizorGeometry> geometry;
    /// The ring's radii; both 0 for ledges.
    float inner = 0.0f;
    float outer = 0.0f;
    /// The deck's height.
    float elevation = 0.0f;
};

/// The checked arena map that the content pack keeps.
struct ZizorGeometry {
    /// The map's display name.
    std::string name;
    std::vector<CheckedRoom> rooms;
    std::vector<CheckedFloor> floors;
    std::vector<CheckedObstacle> obstacles;
    /// Each gate as a solid obstacle from the ground up with no top, blocking sight.
    std::vector<CheckedObstacle> gates;
    /// Per team in order, its spawn points.
    std::vector<std::vector<Vec2>> spawns;
    std::vector<CheckedDummy> dummies;
    /// Fishing waters; a water's index is its place here.
    std::vector<ConvexShape> fishing;
    /// Button i belongs to team i.
    std::vector<Vec2> ready_buttons;
    /// The main walkable area.
    ConvexShape area = convex::Circle{};
    std::optional<CheckedStands> stands;
};

/// True when p lies within `tolerance` of the area (`shape_distance` <= tolerance) or of
/// some room, tried in order. The checks use 0 (exits, buttons) and 0.001 (outlines).
[[nodiscard]] bool is_walkable(const ZizorGeometry& geometry, Vec2 p, float tolerance) noexcept;

/// The floor's surface height at p; a ramp is clamped at its ends.
[[nodiscard]] float floor_height_at(const CheckedFloor& floor, Vec2 p) noexcept;

/// The highest solid floor whose shape holds p (the later one on a tie); floors with a
/// slab underside are passed over. Null when none.
[[nodiscard]] const CheckedFloor* floor_at(const ZizorGeometry& geometry, Vec2 p) noexcept;

/// The rise per metre along x and y of the floor that a unit with its feet at `h` stands
/// on at p: the highest floor holding p within 0.35 m of h (slabs included, the later on a
/// tie). (0, 0) for a flat floor, no floor, or a point beyond either end of a ramp.
[[nodiscard]] Vec2 floor_slope_at(const ZizorGeometry& geometry, Vec2 p, float h) noexcept;

/// The index of the first fishing water within 3 m of p.
[[nodiscard]] std::optional<std::size_t> fishing_water_at(const ZizorGeometry& geometry,
                                                          Vec2 p) noexcept;

/// Whether a unit may stand at p; otherwise why not: "{} is too close to the edge of the
/// walkable area", "{} is on a ramp, {}", "{} is too close to the edge of {}",
/// "{} overlaps {}".
[[nodiscard]] std::expected<void, std::string> check_placement(const ZizorGeometry& geometry,
                                                               Vec2 p);

}  // namespace vornhall::content
