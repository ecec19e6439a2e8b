#pragma once
// Cast telegraphs: while a unit casts a spell with a cast time, a ring of the spell school's
// colour lies under its feet with a small light of that colour above it. The ring fades in
// and turns slowly while the cast lasts; when the spell goes off it flashes (widens and fades
// in 0.35 s), and when the cast stops, is interrupted, is replaced or its caster dies it fades
// out in 0.18 s. An instant spell that goes off shows the flash alone, unless it is Physical.

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include <glm/vec4.hpp>

#include "engine/app/app.hpp"
#include "engine/app/time.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/ecs/message.hpp"
#include "engine/ecs/query.hpp"
#include "engine/render/light.hpp"
#include "engine/render/render_world.hpp"
#include "engine/transform/transform.hpp"

#include "client/online/net_plugin.hpp"
#include "client/play/replay/replay.hpp"
#include "client/play/shared/shared.hpp"

namespace vornhall::play::telegraph {

/// Adds `Telegraphs`, `make_telegraph_art` at start-up, `clear_telegraphs` on leaving
/// `InWorld`, and `cancel_telegraphs_at_jump`, `telegraph_casts` then `animate_telegraphs`
/// (chained) in `PlaySet::Present`.
struct TelegraphPlugin {
    void build(ecs::App& app) const;
};

/// Where a telegraph is in its life.
enum class TelegraphPhase : std::uint8_t {
    /// The cast is under way.
    Casting = 0,
    /// The spell went off: the ring widens and fades.
    Completed = 1,
    /// The cast stopped, was interrupted or replaced: the ring fades.
    Cancelled = 2,
};

/// Seconds the went-off flash lasts.
inline constexpr float completed_seconds = 0.35f;
/// Seconds a cancelled ring takes to fade.
inline constexpr float cancelled_seconds = 0.18f;
/// The ring's scale while casting.
inline constexpr float telegraph_scale = 1.8f;

/// A cast telegraph (component of a "cast telegraph" entity, a child of the caster's).
struct Telegraph {
    /// The telegraph's point light, its child.
    ecs::Entity light;
    /// The telegraph's own material.
    render::Handle<render::StandardMaterial> material;
    /// Seconds since the current phase began.
    float age = 0.0f;
    /// The visible strength, 0..1, when the current phase began.
    float strength = 1.0f;
    /// The school's colour, sRGB, alpha 1.
    glm::vec4 color{1.0f};
    TelegraphPhase phase = TelegraphPhase::Casting;
    bool operator==(const Telegraph&) const = default;
};

/// Each unit's telegraph in `Casting`, by unit id (resource).
struct Telegraphs {
    std::unordered_map<std::uint16_t, ecs::Entity> by_unit;
    bool operator==(const Telegraphs&) const = default;
};

/// The square and the ring texture every telegraph shares (resource, from start-up on).
struct TelegraphArt {
    render::Handle<render::Mesh> mesh;
    render::Handle<render::Image> texture;
};

/// The ring texture's alpha bytes, 128 × 128, row 0 first: an outer ring, a wide band, an
/// inner ring and 12 short spokes.
[[nodiscard]] std::vector<std::uint8_t> telegraph_ring_alpha();

/// The visible strength of `telegraph` now, from its phase and age.
[[nodiscard]] float telegraph_strength(const Telegraph& telegraph) noexcept;

/// Moves `telegraph` into `phase`, starting it from the strength it shows now.
void end_telegraph(Telegraph& telegraph, TelegraphPhase phase) noexcept;

/// What `spawn_telegraph` needs.
struct TelegraphMaking {
    const TelegraphArt& art;
    const UnitEntities& units;
    /// None: the telegraph gets an empty material handle.
    render::RenderWorld* stores = nullptr;
};

/// Queues a telegraph of sRGB `color` in `phase` under the caster's unit entity with its
/// light, and returns it at once; none when the caster has no entity.
std::optional<ecs::Entity> spawn_telegraph(TelegraphMaking& making, ecs::Commands& cmds,
                                           std::uint16_t caster, glm::vec4 color,
                                           TelegraphPhase phase);

/// Adds the ring texture and the square and inserts `TelegraphArt`.
void make_telegraph_art(ecs::OptResMut<render::RenderWorld> stores, ecs::Commands cmds);

/// At a replay's jump, takes every telegraph away at once, those of a cast under way and
/// those still fading: the events that would end them lie in the stretch jumped over, and a
/// fade plays by the game's clock, which stands while the replay is paused.
void cancel_telegraphs_at_jump(ecs::MessageReader<replay::Jumped> jumps,
                               ecs::Query<ecs::Entity, ecs::With<Telegraph>> shown,
                               ecs::ResMut<Telegraphs> telegraphs, ecs::Commands cmds);

/// Each frame while `TelegraphArt` exists: starts, completes and cancels telegraphs from the
/// unread tick events.
void telegraph_casts(ecs::MessageReader<online::ServerEvent> events, ecs::Res<Content> content,
                     ecs::OptRes<TelegraphArt> art, ecs::Res<UnitEntities> units,
                     ecs::ResMut<Telegraphs> telegraphs,
                     ecs::OptResMut<render::RenderWorld> stores, ecs::Commands cmds);

/// Each frame, after the casts: ages, widens, turns and fades every telegraph and its light,
/// and despawns the finished ones.
void animate_telegraphs(ecs::Res<ecs::Time> time,
                        ecs::Query<ecs::Entity, Telegraph&, transform::Transform&> shown,
                        ecs::Query<render::PointLight&> lights,
                        ecs::OptResMut<render::RenderWorld> stores, ecs::Commands cmds);

/// Empties `Telegraphs` (on leaving `InWorld`; the telegraphs go with the state).
void clear_telegraphs(ecs::ResMut<Telegraphs> telegraphs);

}  // namespace vornhall::play::telegraph
