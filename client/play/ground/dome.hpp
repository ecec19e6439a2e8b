#pragma once
// Breathing domes: the translucent hemisphere some ground areas raise over themselves. The
// ground marks spawn a dome flat (vertical scale 0) with its own material and a `Breathing`;
// `breathe_domes` raises it to a full hemisphere in 0.3 s with an ease-out, then swings its
// opacity by 12 % of its value once every 2.4 s and drifts its texture slowly.

#include "engine/app/app.hpp"
#include "engine/app/time.hpp"
#include "engine/ecs/query.hpp"
#include "engine/render/asset_store.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/render_world.hpp"
#include "engine/transform/transform.hpp"

#include "content/visuals/ground_visuals.hpp"

namespace vornhall::play {

/// Adds `breathe_domes` to `PlaySet::Present`.
struct DomePlugin {
    void build(ecs::App& app) const;
};

/// Seconds a dome takes to rise from flat to its full height.
inline constexpr float dome_rise_seconds = 0.3f;
/// Seconds of one swing of a dome's opacity.
inline constexpr float dome_breath_seconds = 2.4f;

/// A dome that grows and breathes (component, beside its transform and mesh).
struct Breathing {
    /// The area's dome look; its colour and opacity are read here (texture and size were
    /// applied by the spawner).
    content::visuals::Dome dome;
    /// The dome's own material, shared with no other dome; may have been removed.
    render::Handle<render::StandardMaterial> material;
    /// Seconds since the dome was spawned.
    float elapsed = 0.0f;
    bool operator==(const Breathing&) const = default;
};

/// The dome's vertical scale as a share of its horizontal one: 1 − (1 − g)², g = elapsed / 0.3
/// clamped to 0..1.
[[nodiscard]] float dome_height_share(float elapsed) noexcept;

/// The dome's alpha: (1 + 0.12 sin(2π elapsed / 2.4)) × opacity, clamped to 0..1.
[[nodiscard]] float dome_alpha(float opacity, float elapsed) noexcept;

/// The hemisphere of radius 1 over the origin: 11 rings of 33 vertices, vertex alpha fading
/// from 1 at the foot to 0.3 at the top, the texture wrapped 8 times round and twice up.
[[nodiscard]] render::Mesh make_dome_mesh();

/// Each frame, for every dome: ages it, sets its vertical scale from its horizontal one and,
/// while its material exists, its breathing colour and its texture's drift.
void breathe_domes(ecs::Res<ecs::Time> time, ecs::Query<Breathing&, transform::Transform&> domes,
                   ecs::OptResMut<render::RenderWorld> stores);

}  // namespace vornhall::play
