#pragma once
// Novas: when a spell whose look marks it as a nova goes off, a faint ring of its school's
// colour sweeps out over the floor around the caster to the spell's reach in 0.3 s and
// fades away by 0.55 s. It shows the reach, hit or miss.

#include <cstdint>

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

namespace vornhall::play::nova {

/// Adds `make_nova_art` at start-up and `spawn_novas` then `grow_novas` (chained) in
/// `PlaySet::Present`.
struct NovaPlugin {
    void build(ecs::App& app) const;
};

/// Seconds a nova lives.
inline constexpr float nova_seconds = 0.55f;
/// Metres above the floor under the caster where the ring lies.
inline constexpr float nova_lift = 0.04f;

/// A nova ring (component of a "nova" entity).
struct Nova {
    /// The nova's own material.
    render::Handle<render::StandardMaterial> material;
    /// Seconds since the spawn.
    float age = 0.0f;
    /// The spell's reach, metres.
    float radius = 0.0f;
    /// The school's colour, sRGB, alpha 1.
    glm::vec4 color{1.0f};
    bool operator==(const Nova&) const = default;
};

/// The mesh and ring texture every nova shares (resource, from start-up on).
struct NovaArt {
    /// A 1 m square facing up.
    render::Handle<render::Mesh> mesh;
    render::Handle<render::Image> texture;
};

/// The ring texture's alpha `texels` from the centre of its 256 × 256 texels: a thin bright
/// circle at 0.95 of the half size over a faint fill from 0.7 out, nothing beyond the half
/// size.
[[nodiscard]] float nova_ring_alpha(float texels) noexcept;

/// The transform's uniform scale of a nova `age` seconds old: 2 × radius × the growth
/// (1 − (1 − t)³ at t = min(age / 0.3, 1), at least 0.01).
[[nodiscard]] float nova_scale(float radius, float age) noexcept;
/// The ring's alpha at `age`: 0.35 while growing, then falling to 0 at 0.55 s.
[[nodiscard]] float nova_alpha(float age) noexcept;

/// Adds the ring texture and the square and inserts `NovaArt`.
void make_nova_art(ecs::OptResMut<render::RenderWorld> stores, ecs::Commands cmds);

/// Each frame: a nova for each spell of the unread tick events that goes off with a nova
/// reach, under its caster (who has an entity with a world transform and `ZizorUnit`).
void spawn_novas(ecs::MessageReader<online::ServerEvent> events, ecs::Res<Content> content,
                 ecs::Res<content::visuals::Visuals> visuals, ecs::OptRes<NovaArt> art,
                 ecs::Res<UnitEntities> units, overlay::Casters casters,
                 ecs::OptResMut<render::RenderWorld> stores, ecs::Commands cmds);

/// Each frame, after the spawns: grows and fades every nova and despawns the finished ones.
void grow_novas(ecs::Res<ecs::Time> time,
                ecs::Query<ecs::Entity, Nova&, transform::Transform&> novas,
                ecs::OptResMut<render::RenderWorld> stores, ecs::Commands cmds);

}  // namespace vornhall::play::nova
