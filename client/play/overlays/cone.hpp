#pragma once
// Cones: when a spell whose look asks for a cone goes off, a translucent fan of its school's
// colour sweeps out over the floor in front of the caster to the spell's reach in 0.25 s and
// fades away by 0.6 s. A rider model the look names (a tornado, a wave of frost) slides out
// from the caster's feet along the cone's axis to its edge in 0.8 s and then ends as every
// effect model ends. The cone shows the shape, hit or miss.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/app/app.hpp"
#include "engine/app/time.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/message.hpp"
#include "engine/ecs/query.hpp"
#include "engine/render/render_world.hpp"
#include "engine/transform/transform.hpp"

#include "client/online/net_plugin.hpp"
#include "client/play/overlays/overlay_art.hpp"
#include "client/play/shared/shared.hpp"
#include "content/visuals/visuals.hpp"

namespace vornhall::play::cone {

/// Adds `make_cone_art` at start-up and `spawn_cones`, then `grow_cones` and `ride_cones`,
/// chained, in `PlaySet::Present`.
struct ConePlugin {
    void build(ecs::App& app) const;
};

/// Seconds a cone lives.
inline constexpr float cone_seconds = 0.6f;
/// Seconds a rider slides out.
inline constexpr float ride_seconds = 0.8f;
/// Metres above the floor under the caster where the fan lies.
inline constexpr float cone_lift = 0.05f;

/// A cone's fan (component of a "cone" entity).
struct Cone {
    /// The cone's own material.
    render::Handle<render::StandardMaterial> material;
    /// Seconds since the spawn.
    float age = 0.0f;
    /// The reach, metres; the mesh has radius 1 and is scaled by it.
    float radius = 0.0f;
    /// The school's colour, sRGB, alpha 1.
    glm::vec4 color{1.0f};
    bool operator==(const Cone&) const = default;
};

/// An effect model riding out along a cone (component).
struct Rider {
    /// Seconds since the spawn.
    float age = 0.0f;
    /// The cone's apex.
    glm::vec3 origin{0.0f};
    /// The cone's axis, a unit vector: the caster's rotation applied to +X.
    glm::vec3 direction{1.0f, 0.0f, 0.0f};
    /// The cone's radius.
    float reach = 0.0f;
    bool operator==(const Rider&) const = default;
};

/// The texture and the fan meshes every cone shares (resource, from start-up on).
struct ConeArt {
    render::Handle<render::Image> texture;
    /// The fan of each half angle, by the cosine × 1000 to the nearest integer; only grows.
    std::unordered_map<std::int32_t, render::Handle<render::Mesh>> meshes;
};

/// The mesh key of a half angle's cosine: c × 1000 to the nearest integer, saturating at
/// the 32-bit range, 0 for not-a-number.
[[nodiscard]] std::int32_t cone_key(float cosine) noexcept;

/// The fan of radius 1 opening around +X in the XZ plane for the cosine `cosine` of its half
/// angle: 25 rim and 24 apex vertices, 24 triangles, 32-bit indices.
[[nodiscard]] render::Mesh make_cone_mesh(float cosine);

/// The cone texture's alpha bytes, 128 × 128, row 0 first: u along the radius, v across.
[[nodiscard]] std::vector<std::uint8_t> cone_fan_alpha();

/// The fan's uniform scale `age` seconds in: max(1 − (1 − min(4 age, 1))³, 0.01) × radius.
[[nodiscard]] float cone_scale(float radius, float age) noexcept;
/// The fan's alpha at `age`: 0.6 while growing, then falling to 0 at 0.6 s.
[[nodiscard]] float cone_alpha(float age) noexcept;

/// Adds the cone texture and inserts `ConeArt` with no meshes.
void make_cone_art(ecs::OptResMut<render::RenderWorld> stores, ecs::Commands cmds);

/// Each frame: a cone, and its rider when the look names one, for each spell of the unread
/// tick events that goes off with a cone, at its caster (who has an entity with a world
/// transform and `ZizorUnit`).
void spawn_cones(ecs::MessageReader<online::ServerEvent> events, ecs::Res<Content> content,
                 ecs::Res<content::visuals::Visuals> visuals, ecs::OptResMut<ConeArt> art,
                 ecs::Res<UnitEntities> units, overlay::Casters casters,
                 ecs::OptResMut<render::RenderWorld> stores, ecs::Commands cmds);

/// Each frame, after the spawns: grows and fades every cone and despawns the finished ones.
void grow_cones(ecs::Res<ecs::Time> time,
                ecs::Query<ecs::Entity, Cone&, transform::Transform&> cones,
                ecs::OptResMut<render::RenderWorld> stores, ecs::Commands cmds);

/// Each frame, after the spawns: slides every rider out; at 0.8 s it rests on the edge,
/// loses `Rider` and gets `EndEffect`.
void ride_cones(ecs::Res<ecs::Time> time,
                ecs::Query<ecs::Entity, Rider&, transform::Transform&> riders,
                ecs::Commands cmds);

}  // namespace vornhall::play::cone
