#pragma once
// The components the scenery build leaves on its pieces for the systems that bring them to
// life or read them: obstacle models tied to their map obstacle, ceilings, lamps with their
// day-and-night record, gate models, the light shafts' materials, motes and lamps; and, for
// features beyond the scenery, the ready buttons' models. The build fills only the fields
// below; what moves them is the business of their systems.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/render/asset_store.hpp"
#include "engine/render/material.hpp"

#include "content/zizor/vec2.hpp"

namespace vornhall::play::scenery {

/// A model placed on an obstacle look: the occlusion fades it with that obstacle (component).
struct ObstacleVisual {
    /// Index of the obstacle in the arena map's obstacles.
    std::size_t obstacle = 0;
    bool operator==(const ObstacleVisual&) const = default;
};

/// Marks a ceiling over an enclosed room.
struct Roof {
    bool operator==(const Roof&) const = default;
};

/// A scenery point light that the town's day and night drive (component).
struct Lamp {
    /// The light's own intensity, lumens.
    float intensity = 0.0f;
    /// Its world position.
    glm::vec3 position{0.0f};
    /// Its flicker phase: |sin(78.233 z + 12.9898 x)| × 100 of the placement's world x and z.
    float phase = 0.0f;
    /// A flame (red above blue + 0.15): strong flicker and sway; else it only breathes.
    bool flame = false;
    bool operator==(const Lamp&) const = default;
};

/// A gate's model (component): the sequence it plays when the gates open, and whether it has.
struct GateModel {
    std::string open_sequence;
    bool opened = false;
    bool operator==(const GateModel&) const = default;
};

/// One of a light shaft's materials with the alpha it has at full strength.
struct ShaftPart {
    render::Handle<render::StandardMaterial> material;
    float full_alpha = 0.0f;
    bool operator==(const ShaftPart&) const = default;
};

/// A light shaft's beam (component): its beam, glow and mote materials, in that order, and
/// the phase of its slow breathing.
struct ShaftLook {
    std::array<ShaftPart, 3> parts;
    /// Radians: shaft i breathes 2.4 i out of step with the first.
    float phase = 0.0f;
    bool operator==(const ShaftLook&) const = default;
};

/// A light shaft's point light (component): its base intensity, lumens.
struct ShaftLamp {
    float intensity = 0.0f;
    bool operator==(const ShaftLamp&) const = default;
};

/// A dust mote drifting down a light shaft (component): the shaft's frame and the mote's own
/// random values.
struct Mote {
    /// Two unit vectors across the beam, perpendicular to it and to each other.
    glm::vec3 axis_a{1.0f, 0.0f, 0.0f};
    glm::vec3 axis_b{0.0f, 0.0f, 1.0f};
    /// The beam's foot, from which the mote's height along the beam is measured.
    glm::vec3 foot{0.0f};
    /// Unit vector up the beam, from its foot toward the sky.
    glm::vec3 along{0.0f, 1.0f, 0.0f};
    /// The beam's length, its radius at the foot and its widening toward the far end.
    float length = 0.0f;
    float radius = 0.0f;
    float spread = 1.0f;
    /// Where in its cycle the mote starts, [0, 1).
    float phase = 0.0f;
    /// Angle round the beam, [0, 2π).
    float angle = 0.0f;
    /// Distance from the beam's axis as a share of the beam's radius there, [0, 0.85).
    float reach = 0.0f;
    /// Cycle factor: a cycle lasts 16 × pace seconds, [0.7, 1.3).
    float pace = 1.0f;
    bool operator==(const Mote&) const = default;
};

}  // namespace vornhall::play::scenery

namespace vornhall::play {

/// A team's ready-button model (component), read by the ready check.
struct ReadyButton {
    /// The sequence played when the button is pressed.
    std::string press_sequence;
    /// The map's button point (arena x, y), metres.
    content::Vec2 point;
    /// Height of the model's base, metres.
    float elevation = 0.0f;
    /// The team (larger numbers held as 255).
    std::uint8_t team = 0;
    bool operator==(const ReadyButton&) const = default;
};

}  // namespace vornhall::play
