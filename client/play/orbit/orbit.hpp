#pragma once
// The orbit camera: mouse drags turn and tilt the world camera around its subject, the zoom
// keys bring it nearer or farther, and while the hero walks it swings back behind the hero.
// `steer_orbit` also decides once for every feature which mouse presses were clicks (less than
// 4 pixels of motion) and which were drags; readers take `Orbit`'s click and drag fields
// instead of the raw buttons. Each frame the camera follows its subject (the own hero, the
// ghost, the stands walker, a watched teammate or a unit another feature names), glides
// between subjects, stays out of the arena's walls and of the scenery that blocks it (rising
// over its subject where they leave less room than the nearest zoom), takes its field of view
// from the settings and opens a match with a short fly-over.
//
// Sections: Plugin and sets -- State -- What other features ask -- Markers -- Queries

#include <cstdint>
#include <optional>

#include <glm/vec3.hpp>

#include "engine/app/app.hpp"
#include "engine/transform/transform.hpp"

#include "net/message.hpp"
#include "sim/vec2.hpp"

namespace vornhall::session {
struct GameSession;
}  // namespace vornhall::session

namespace vornhall::play {

struct Spectating;

// --- Plugin and sets ---

/// Adds `Orbit` and `Directed` (unless they exist), their reset and the cursor's release on
/// leaving `InWorld`; in `PlaySet::Input` the chain `face_after_step_behind` then
/// `steer_orbit` (in `OrbitSteered`, before the input chain); in `PlaySet::Present` after the
/// scene has placed its units `place_camera` (in `CameraPlaced`), then `mark_camera_blockers`,
/// so that a mesh counts from the frame after it appeared, once it stands where it is drawn.
/// Needs the play plugin's resources, the settings, the network module and
/// `Spectating`.
struct OrbitPlugin {
    void build(ecs::App& app) const;
};

/// The set of `steer_orbit`: after it `Orbit` holds this frame's clicks, drags and heading.
/// The input chain and the world-cursor pick order after it.
struct OrbitSteered {
    bool operator==(const OrbitSteered&) const = default;
};

/// The set in which the world camera is placed: systems that steer the orbit camera run
/// before it; systems that need the camera's final place run after it.
struct CameraPlaced {
    bool operator==(const CameraPlaced&) const = default;
};

// --- State ---

/// What the camera followed.
enum class SubjectKind : std::uint16_t {
    LocalUnit = 0,
    GhostWalker = 1,
    StandsWalker = 2,
    /// A unit given by id: the directed unit or the watched teammate.
    Unit = 3,
    /// Nothing followed yet (after a reset).
    NoneYet = 0xFFFF,
};

/// The camera's subject: its kind and, for `SubjectKind::Unit`, the unit's id.
struct Subject {
    SubjectKind kind = SubjectKind::NoneYet;
    std::uint16_t unit = 0xFFFF;
    bool operator==(const Subject&) const = default;
};

/// A glide from the last focus to a new subject.
enum class Blend : std::uint8_t {
    None,
    /// From any subject but the stands walker.
    Plain,
    /// From the stands walker (the wall test stays off until it ends).
    FromStands,
};

/// The opening fly-over's state.
struct FlyOver {
    enum class Stage : std::uint8_t {
        /// Not decided until the loading curtain shows.
        Undecided,
        /// Waiting for the curtain to lift.
        Waiting,
        /// Sweeping in: `fly_time` seconds into its 2, five times faster when `hurry`.
        Flying,
        Done,
    };
    Stage stage = Stage::Undecided;
    /// The player walks or drags: the sweep runs five times faster (default false).
    bool hurry = false;
    /// Seconds flown (default 0).
    float fly_time = 0.0f;
    bool operator==(const FlyOver&) const = default;
};

/// The orbit camera's state (resource, reset on leaving `InWorld`). Angles are radians,
/// counter-clockwise from east; distances metres.
struct Orbit {
    /// The heading the camera looks along, in [-π, π); the camera sits behind the subject.
    /// None until the first heading is known: the camera is not placed and the movement keys
    /// do nothing until then.
    std::optional<float> yaw;
    /// The heading the yaw swings back to while the hero walks (the hero's facing as the
    /// camera knows it).
    std::optional<float> facing;
    /// The smoothed yaw and pitch the camera was placed with (x yaw, y pitch).
    std::optional<sim::Vec2> shown;
    /// The point (x east, y north, height) the camera followed in the last placed frame.
    std::optional<glm::vec3> focus;
    /// What the camera followed in the last placed frame.
    Subject subject;
    /// Where the running glide started (x, y, height).
    glm::vec3 blend_from{0.0f};
    /// Seconds into the running glide.
    float blend_time = 0.0f;
    /// The running glide, if any.
    Blend blend = Blend::None;
    /// Pixels moved since the left button went down outside the interface; present while it
    /// is held.
    std::optional<float> left_drag;
    /// The same for the right button.
    std::optional<float> right_drag;
    /// The opening fly-over.
    FlyOver fly_over;
    /// Tilt above the horizontal, -0.6 to 1.45 by the mouse (default 0.35).
    float pitch = 0.35f;
    /// The wanted distance, the zoom: 2 to 28, to 45 in the stands (default 10).
    float distance = 10.0f;
    /// The distance used after obstacles pulled the camera in (default 10).
    float reach = 10.0f;
    /// Seconds during which the camera may not move back out after a blocker (default 0).
    float block_hold = 0.0f;
    /// Seconds after a subject change during which pull-ins are smooth (default 0).
    float settle_hold = 0.0f;
    /// A left click was completed in this frame.
    bool left_click = false;
    /// A right click was completed in this frame.
    bool right_click = false;
    /// The right button was used while the left was down: its release is no click.
    bool left_spoiled = false;
    /// The left button was used while the right was down: its release is no click.
    bool right_spoiled = false;
    /// The cursor is hidden and locked by a drag.
    bool grabbed = false;

    /// Whether a left drag has moved 4 pixels or more.
    [[nodiscard]] bool left_dragged() const noexcept { return left_drag && *left_drag >= 4.0f; }
    /// Whether a right drag has moved 4 pixels or more.
    [[nodiscard]] bool right_dragged() const noexcept { return right_drag && *right_drag >= 4.0f; }
    bool operator==(const Orbit&) const = default;
};

/// Lets the next placement stand the camera at once where its subject's surroundings put it,
/// for a jump in time (a replay's): the distance back to the zoom for that frame's walls and
/// blockers to pull in, and no hold and no glide left from before.
void settle_orbit(Orbit& orbit) noexcept;

// --- What other features ask ---

/// The orbit camera's yaw, pitch and distance, as another feature asks for them.
struct CameraAngles {
    float yaw = 0.0f;
    float pitch = 0.0f;
    float distance = 0.0f;

    bool operator==(const CameraAngles&) const = default;
};

/// What another feature asks of the orbit camera (resource); all empty: nothing is asked.
struct Directed {
    /// The camera is put exactly here and does no orbiting.
    std::optional<transform::Transform> pose;
    /// Taken into `Orbit` before the camera is placed.
    std::optional<CameraAngles> angles;
    /// The unit to follow instead of the player's own.
    std::optional<std::uint16_t> follow;
    /// While not dragging, the yaw swings round behind the followed unit's facing.
    bool swing = false;

    bool operator==(const Directed&) const = default;
};

// --- Markers ---

/// On a mesh entity that the camera's ray cast tests (component); `mark_camera_blockers`
/// puts it on every mesh below a scenery piece marked `scenery::BlocksCamera`.
struct Blocker {
    bool operator==(const Blocker&) const = default;
};

// --- Queries ---

/// The point (x, y) of a dead or watching player's subject: the watched unit at the render
/// tick of `now`, else the walker between its last two steps; none while alive outside the
/// stands, and none for a watched unit without a session or not in its snapshots.
[[nodiscard]] std::optional<sim::Vec2> render_state_of_unit(const Spectating& spectating,
                                                            const session::GameSession* session,
                                                            net::Clock::time_point now);

}  // namespace vornhall::play
