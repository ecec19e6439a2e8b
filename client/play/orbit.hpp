#pragma once
// The orbit camera's shared state, as far as other features read and steer it: `Orbit` (its
// angles and zoom), `Directed` (what another feature asks of it, the replay's camera above
// all) and `CameraPlaced`, the set after which the world camera stands where it is shown in
// the frame. The orbit camera's plugin creates `Orbit` and `Directed` unless they exist and
// places the camera in `CameraPlaced`; without it nobody reads `Directed` and `Orbit` is
// absent.

#include <cstdint>
#include <optional>

#include "engine/transform/transform.hpp"

namespace vornhall::play {

/// The orbit camera's state (resource). Angles are radians, distances metres.
struct Orbit {
    /// The heading the camera looks along, counter-clockwise from east, in [-π, π); none
    /// until the camera has been placed for the first time.
    std::optional<float> yaw;
    /// The camera's tilt above the horizontal (default 0.35).
    float pitch = 0.35f;
    /// The wanted distance, the zoom (default 10.0).
    float distance = 10.0f;
};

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

/// The set in which the world camera is placed: systems that steer the orbit camera run
/// before it; systems that need the camera's final place run after it.
struct CameraPlaced {};

}  // namespace vornhall::play
