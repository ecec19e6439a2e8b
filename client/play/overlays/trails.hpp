#pragma once
// Trails: an entity that carries `Trail` leaves a puff behind it every 0.04 s in the
// trail's colour: by default a soft glowing dot laid flat that shrinks away (missiles in
// flight), or, with `PuffStyle`, a small glossy bubble that drifts up while it shrinks (the
// fishing trophy's swimmer). Putting `Trail` on starts a trail, taking it off stops it; the
// puffs already out finish their lives.

#include <cstdint>
#include <unordered_map>
#include <variant>

#include <glm/vec3.hpp>

#include "engine/app/app.hpp"
#include "engine/app/time.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/query.hpp"
#include "engine/render/render_world.hpp"
#include "engine/transform/transform.hpp"

#include "client/play/shared/trail.hpp"

namespace vornhall::play::trails {

/// Adds `make_trail_art` at start-up and `emit_puffs` and `fade_puffs` in `PlaySet::Present`.
struct TrailsPlugin {
    void build(ecs::App& app) const;
};

/// One puff (component of a "trail puff" entity).
struct Puff {
    /// Seconds since the spawn.
    float age = 0.0f;
    /// Seconds it lives.
    float life = 0.0f;
    /// The starting scale.
    float size = 0.0f;
    /// Metres a second upwards.
    float rise = 0.0f;
    bool operator==(const Puff&) const = default;
};

/// A puff material's look: the colour as sRGB bytes, the kind and a bubble's opacity byte.
struct PuffKey {
    std::uint32_t rgba = 0;
    bool bubble = false;
    std::uint8_t opacity = 0;
    bool operator==(const PuffKey&) const = default;
};

struct PuffKeyHash {
    [[nodiscard]] std::size_t operator()(const PuffKey& key) const noexcept {
        return std::hash<std::uint64_t>{}((std::uint64_t{key.rgba} << 9U) |
                                          (std::uint64_t{key.opacity} << 1U) |
                                          static_cast<std::uint64_t>(key.bubble));
    }
};

/// The meshes, texture and puff materials every trail shares (resource, from start-up on).
struct TrailArt {
    /// A 1 m square facing up: the glow.
    render::Handle<render::Mesh> quad;
    render::Handle<render::Image> dot;
    /// A UV sphere of radius 0.5, 12 sectors and 8 stacks: the bubble.
    render::Handle<render::Mesh> sphere;
    /// One material per look; only grows.
    std::unordered_map<PuffKey, render::Handle<render::StandardMaterial>, PuffKeyHash> materials;
};

/// The material key of puffs of sRGB `color` in `kind`.
[[nodiscard]] PuffKey puff_key(glm::vec3 color, const PuffKind& kind) noexcept;

/// The material of puffs of sRGB `color` in `kind` (see the header comment).
[[nodiscard]] render::StandardMaterial puff_material(glm::vec3 color, const PuffKind& kind,
                                                     render::Handle<render::Image> dot);

/// The dot texture's alpha `texels` from the centre of its 64 × 64 texels: (1 − d / 32)²,
/// nothing from the middle of each edge out.
[[nodiscard]] float dot_alpha(float texels) noexcept;

/// The bubbles' random number for counter `n` and multiplier `m`, in [0, 1).
[[nodiscard]] float bubble_random(std::uint32_t n, std::uint32_t m) noexcept;

/// Adds the two meshes and the dot texture and inserts `TrailArt`.
void make_trail_art(ecs::OptResMut<render::RenderWorld> stores, ecs::Commands cmds);

/// Each frame while `TrailArt` exists: counts every trail's timer down and, when it runs
/// out, spawns one puff at the trail's place and adds 0.04 s to it.
void emit_puffs(ecs::Res<ecs::Time> time, ecs::OptResMut<TrailArt> art,
                ecs::Query<Trail&, const transform::Transform&, const PuffStyle*> trails,
                ecs::OptResMut<render::RenderWorld> stores, ecs::Local<std::uint32_t> bubbles,
                ecs::Commands cmds);

/// Each frame: shrinks and lifts every puff and despawns the finished ones.
void fade_puffs(ecs::Res<ecs::Time> time,
                ecs::Query<ecs::Entity, Puff&, transform::Transform&> puffs, ecs::Commands cmds);

}  // namespace vornhall::play::trails
