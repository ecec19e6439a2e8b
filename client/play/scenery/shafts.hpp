#pragma once
// Spikes and light shafts. A spike is a ten-sided wooden stake with a sharpened point,
// leaning toward a compass direction. A light shaft is a slanting beam of four crossed glowing
// planes, a soft glow on the ground at its foot, dust motes drifting down it and, when it has
// one, a point light. Every frame in the world the shafts glow with `ShaftGlow` (the lamps at
// that share of their intensity, the materials' alphas too) and breathe between full and 85 %
// over seven seconds, and each mote sinks from 70 % up the beam to its foot once a cycle,
// growing from nothing and shrinking back, swaying round the beam and facing the camera. The
// motes keep no state: their place follows from the frame clock alone.

#include <cstdint>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/app/time.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/query.hpp"
#include "engine/render/light.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/render_world.hpp"
#include "engine/transform/transform.hpp"

#include "client/play/shared/world_camera.hpp"
#include "client/play/scenery/daylight.hpp"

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

/// A mote's place and size at one instant.
struct MotePlace {
    glm::vec3 translation{0.0f};
    /// The same on all three axes: 0 at the ends of its cycle, 1 halfway.
    float scale = 0.0f;
    bool operator==(const MotePlace&) const = default;
};

/// Where `mote` is `seconds` after the application started.
[[nodiscard]] MotePlace mote_at(const Mote& mote, float seconds) noexcept;

/// A beam's breathing at `seconds`: 1 (full) to 0.85 with a 7-second period, shifted by
/// `phase` radians.
[[nodiscard]] float beam_breath(float phase, float seconds) noexcept;

/// Spawns "spike {m}" for every spike.
void spawn_spikes(const content::scenery::CheckedScenery& scenery, PieceContext& context,
                  ecs::Commands& cmds);

/// Spawns every shaft: "shaft {k}", "shaft {k} glow", its motes "shaft {k} mote" and, when it
/// has a light, "shaft {k} light".
void spawn_shafts(const content::scenery::CheckedScenery& scenery, PieceContext& context,
                  ecs::Commands& cmds);

// --- Systems (no order between them) ---

/// Lights every shaft lamp at `ShaftLamp` × `ShaftGlow` (written only when it differs) and sets
/// every shaft material's alpha to glow × full alpha × breath when it is 1/255 or more away, or
/// to exactly 0 once the target reaches 0. Materials that are gone are skipped.
void glow_shafts(ecs::Res<ecs::Time> time, ecs::Res<ShaftGlow> glow,
                 ecs::Query<const ShaftLamp&, render::PointLight&> lamps,
                 ecs::Query<const ShaftLook&> looks, ecs::ResMut<render::RenderWorld> world);

/// Moves every mote to its place of the frame clock, turned to face the first world camera;
/// nothing without a world camera.
void drift_motes(ecs::Res<ecs::Time> time,
                 ecs::Query<const transform::GlobalTransform&, ecs::With<WorldCamera>> cameras,
                 ecs::Query<const Mote&, transform::Transform&> motes);

}  // namespace vornhall::play::scenery
