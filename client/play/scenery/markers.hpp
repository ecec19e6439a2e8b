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
    /// A fire (red above blue + 0.15) rather than a cold lamp.
    bool fire = false;
    bool operator==(const Lamp&) const = default;
};

/// A gate's model (component): the sequence it plays when the gates open, and whether it has.
struct GateModel {
    std::string open_sequence;
    bool opened = false;
    bool operator==(const GateModel&) const = default;
};

/// One of a light shaft's materials with the alpha it has at full strength.
struct ShaftLayer {
    render::Handle<render::StandardMaterial> material;
    float base_alpha = 0.0f;
    bool operator==(const ShaftLayer&) const = default;
};

/// A light shaft's beam (component): its beam, glow and mote materials, in that order, and
/// the phase of its slow breathing.
struct ShaftLook {
    std::array<ShaftLayer, 3> layers;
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
    glm::vec3 side_a{1.0f, 0.0f, 0.0f};
    glm::vec3 side_b{0.0f, 0.0f, 1.0f};
    /// The shaft's foot.
    glm::vec3 start{0.0f};
    /// Unit vector up the beam.
    glm::vec3 axis{0.0f, 1.0f, 0.0f};
    float length = 0.0f;
    float radius = 0.0f;
    float spread = 1.0f;
    /// Phase offset in [0, 1).
    float p0 = 0.0f;
    /// Angle round the beam, [0, 2π).
    float theta = 0.0f;
    /// Share of the radius out from the axis, [0, 0.85).
    float q = 0.0f;
    /// Cycle factor: a cycle lasts 16 × c seconds, [0.7, 1.3).
    float c = 1.0f;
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
