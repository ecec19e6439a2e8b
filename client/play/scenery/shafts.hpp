#pragma once
// Spikes and light shafts. A spike is a ten-sided wooden stake with a sharpened point,
// leaning toward a compass direction. A light shaft is a slanting beam of four crossed glowing
// planes, a soft glow on the ground at its foot, dust motes drifting down it and, when it has
// one, a point light; the shaft systems breathe its alphas and move its motes from the values
// left in `ShaftLook`, `Mote` and `ShaftLamp`.

#include <cstdint>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/ecs/commands.hpp"
#include "engine/render/mesh.hpp"

#include "client/play/scenery/markers.hpp"
#include "client/play/scenery/piece_context.hpp"
#include "content/scenery/checked.hpp"

namespace vornhall::play::scenery {

/// A spike's mesh in its own frame (foot at the origin, y up): the round shaft up to
/// length − point, then the point's ten triangles up to the tip.
[[nodiscard]] render::Mesh spike_mesh(const content::scenery::Spike& spike);

/// A spike's rotation: `lean_degrees` toward the arena direction `facing_degrees`.
[[nodiscard]] glm::quat spike_lean(float lean_degrees, float facing_degrees) noexcept;

/// A shaft's frame: its foot, the unit vector up the beam and two unit vectors across it.
struct ShaftFrame {
    glm::vec3 start{0.0f};
    glm::vec3 axis{0.0f, 1.0f, 0.0f};
    glm::vec3 side_a{1.0f, 0.0f, 0.0f};
    glm::vec3 side_b{0.0f, 0.0f, 1.0f};
};
[[nodiscard]] ShaftFrame shaft_frame(const content::scenery::CheckedShaft& shaft) noexcept;

/// The beam: four planes through the axis, 17 rows of 5 vertices each, fading in over the
/// first 6 % and out toward the far end.
[[nodiscard]] render::Mesh beam_mesh(const content::scenery::CheckedShaft& shaft,
                                     const ShaftFrame& frame);

/// The glow's half axes and the arena direction of its long axis.
struct GlowShape {
    float a = 0.0f;
    float b = 0.0f;
    float u = 1.0f;
    float v = 0.0f;
};
[[nodiscard]] GlowShape glow_shape(const content::scenery::CheckedShaft& shaft) noexcept;

/// Mote `mote` of shaft `shaft`: its own random values (they depend on the two numbers alone)
/// in the shaft's frame.
[[nodiscard]] Mote make_mote(const content::scenery::CheckedShaft& shaft, const ShaftFrame& frame,
                             std::uint64_t shaft_number, std::uint64_t mote);

/// Where a mote stands when its phase is its offset.
[[nodiscard]] glm::vec3 mote_start(const Mote& mote) noexcept;

/// Spawns "spike {m}" for every spike.
void spawn_spikes(const content::scenery::CheckedScenery& scenery, PieceContext& context,
                  ecs::Commands& cmds);

/// Spawns every shaft: "shaft {k}", "shaft {k} glow", its motes "shaft {k} mote" and, when it
/// has a light, "shaft {k} light".
void spawn_shafts(const content::scenery::CheckedScenery& scenery, PieceContext& context,
                  ecs::Commands& cmds);

}  // namespace vornhall::play::scenery
