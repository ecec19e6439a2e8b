#pragma once
// Every angler's line as everyone at the water sees it: a red and white bobber thrown from the
// hero's hand onto the point where the server says the cast landed, floating with a slow bob,
// dipping at nibbles and pulled under at the bite, and a thin straight line from the hero's
// right hand to the top of the bobber. The water answers with splash models, the angler alone
// hears the splashes, and a caught fish leaps from the bobber into the angler's hands.
//
// Sections: Plugin -- Resources -- Components -- Shapes of the motion

#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/app/app.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/render_world.hpp"

namespace vornhall::play::fishing {

// --- Plugin ---

/// Adds an empty `Lines` (emptied again whenever the world is left), makes `Tackle` at
/// start-up and runs, in `PlaySet::Present`, the chain `show_fishing_events`, `move_bobbers`,
/// `draw_fishing_lines`, `move_leaps`.
struct LinesPlugin {
    void build(ecs::App& app) const;
};

/// Seconds a bobber flies from the hand to the water.
inline constexpr float flight_seconds = 0.55f;
/// Seconds between two ripple rings around a floating bobber.
inline constexpr float ripple_seconds = 2.8f;
/// How high a bobber floats above the water's surface, metres.
inline constexpr float float_height = 0.04f;
/// The top of the bobber's cap above its origin, metres: where the line ends.
inline constexpr float cap_top = 0.15f;
/// Seconds a caught fish takes from the water into the angler's hands.
inline constexpr float leap_seconds = 0.9f;
/// How much louder than its record the angler eating the fish sounds.
inline constexpr float eat_loudness = 2.5f;

// --- Resources ---

/// The entities of one unit's line.
struct LineEntities {
    ecs::Entity bobber;
    ecs::Entity line;
    ecs::Entity hand;
    bool operator==(const LineEntities&) const = default;
};

/// Every unit's line out, by the unit's id (resource); at most one a unit.
struct Lines {
    std::unordered_map<std::uint16_t, LineEntities> units;
    bool operator==(const Lines&) const = default;
};

/// The meshes and materials every bobber and line shares (resource, from start-up on; empty
/// handles in an app without a render world).
struct Tackle {
    /// Sphere of 0.1 m, 16 sectors and 10 stacks.
    render::Handle<render::Mesh> body_mesh;
    /// Sphere of 0.05 m, 12 sectors and 8 stacks.
    render::Handle<render::Mesh> cap_mesh;
    /// Lit red.
    render::Handle<render::StandardMaterial> body_material;
    /// Lit off-white.
    render::Handle<render::StandardMaterial> cap_material;
    /// A capped five-sided cylinder of radius 0.008 and height 1, centred on its origin.
    render::Handle<render::Mesh> line_mesh;
    /// Unlit pale grey.
    render::Handle<render::StandardMaterial> line_material;
};

// --- Components ---

/// Where a bobber in the air was thrown from, and when.
struct BobberFlight {
    glm::vec3 from{0.0f};
    float started = 0.0f;
    bool operator==(const BobberFlight&) const = default;
};

/// A bobber (component); times are the frame clock's seconds.
struct Bobber {
    /// Set while it flies; none once it has landed.
    std::optional<BobberFlight> flight;
    /// When a fish bit.
    std::optional<float> bite;
    /// When a fish last nibbled.
    std::optional<float> nibble;
    /// The landing point on the water (world).
    glm::vec3 target{0.0f};
    /// When it landed (the cast's time until then).
    float landed_at = 0.0f;
    /// When the next ripple ring is due (+infinity while it flies).
    float next_ripple = 0.0f;
    /// It is the local player's.
    bool mine = false;
    bool operator==(const Bobber&) const = default;
};

/// The line between a hand and a bobber (component of the line's cylinder).
struct FishingLine {
    ecs::Entity bobber;
    ecs::Entity hand;
    bool operator==(const FishingLine&) const = default;
};

/// Marks the invisible point that follows the angler's right hand (component).
struct Hand {
    bool operator==(const Hand&) const = default;
};

/// A caught fish leaping into the angler's hands (component); times are the frame clock's.
struct Leap {
    /// Where it left the water: the bobber's landing point.
    glm::vec3 from{0.0f};
    /// The angler's hands, followed every frame; `from` at first.
    glm::vec3 to{0.0f};
    /// When it left the water.
    float started = 0.0f;
    /// The family's scale.
    float scale = 1.0f;
    /// The angler.
    std::uint16_t unit = 0;
    /// The angler is the local player.
    bool mine = false;
    bool operator==(const Leap&) const = default;
};

/// What a splash marks.
enum class SplashKind : std::uint8_t {
    Landing,
    LandingRing,
    Ripple,
    Nibble,
    Bite,
    Caught,
    GotAway
};

/// How a splash looks: its model, its scale and whether it is the faint ring (drawn at 40 %
/// opacity) rather than a splash that keeps its own sounds quiet.
struct SplashLook {
    std::string_view model;
    float scale = 1.0f;
    bool is_ring = false;
    bool operator==(const SplashLook&) const = default;
};

/// The splash model of a heavy splash.
inline constexpr std::string_view splash_model =
    "war3.w3mod/objects/spawnmodels/naga/nagadeath/nagadeath.mdx";
/// The ring model.
inline constexpr std::string_view ring_model =
    "war3.w3mod/objects/spawnmodels/other/illidanfootprint/illidanwaterspawnfootprint.mdx";

/// The look of each kind of splash.
[[nodiscard]] SplashLook splash_look(SplashKind kind) noexcept;

// --- Shapes of the motion ---

/// A floating bobber's offset from its landing point and its uniform scale.
struct BobberPose {
    glm::vec3 offset{0.0f};
    float scale = 1.0f;
    bool operator==(const BobberPose&) const = default;
};

/// The pose of a landed bobber at `now`: a slow bob, dips after a nibble that die away, and
/// after a bite the pull under with a shake and a brief swell, which replaces the rest.
[[nodiscard]] BobberPose bobber_pose(const Bobber& bobber, float now) noexcept;

/// A bobber in flight at share `w` (0..1) of the throw: the straight path raised by an arc
/// 1.4 m high at its middle.
[[nodiscard]] glm::vec3 flight_point(glm::vec3 from, glm::vec3 to, float w) noexcept;

/// A leaping fish at share `t` (0..1) of its leap: the straight path raised by a parabola
/// 2.2 m high at its middle.
[[nodiscard]] glm::vec3 leap_point(glm::vec3 from, glm::vec3 to, float t) noexcept;

/// The shortest rotation that turns the unit vector `axis` onto the unit vector `direction`:
/// the identity when they (nearly) agree, a half turn about `half_turn_axis` when they (nearly)
/// oppose.
[[nodiscard]] glm::quat turn_onto(glm::vec3 axis, glm::vec3 direction,
                                  glm::vec3 half_turn_axis) noexcept;

}  // namespace vornhall::play::fishing
