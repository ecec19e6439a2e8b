#pragma once
// Beams: a textured ribbon between two units. A channel beam joins a caster to its target
// while it channels a spell whose look asks for one; a strike beam flashes for 0.35 s from
// a caster to its target when a spell with a strike look goes off or launches. Beams fade
// in, flicker, follow both units every frame, bend towards the camera and fade out over
// 0.12 s when they end; a beam that loses a unit freezes where it was and fades out.

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/app/app.hpp"
#include "engine/app/time.hpp"
#include "engine/asset/assets.hpp"
#include "engine/asset/server.hpp"
#include "engine/core/log_once.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/ecs/message.hpp"
#include "engine/ecs/query.hpp"
#include "engine/render/loaded_images.hpp"
#include "engine/render/render_world.hpp"
#include "engine/transform/transform.hpp"

#include "client/online/net_plugin.hpp"
#include "client/play/shared/shared.hpp"
#include "client/wc3/format/assets_plugin.hpp"
#include "content/visuals/visuals.hpp"

namespace vornhall::play {
struct WorldCamera;
}  // namespace vornhall::play

namespace vornhall::play::beam {

/// Adds `Beams`, `reset_beams` on leaving `InWorld`, and `start_beams` then `update_beams`
/// (chained) in `PlaySet::Present`.
struct BeamPlugin {
    void build(ecs::App& app) const;
};

/// The channel beam each unit runs, by unit id (resource); strike beams are never here.
struct Beams {
    std::unordered_map<std::uint16_t, ecs::Entity> by_unit;
    bool operator==(const Beams&) const = default;
};

/// Asks a beam to end (component, no data): it fades out and is despawned.
struct EndBeam {
    bool operator==(const EndBeam&) const = default;
};

/// Seconds a strike beam lives.
inline constexpr float strike_seconds = 0.35f;
/// Seconds an ending beam takes to fade out.
inline constexpr float beam_fade_out_seconds = 0.12f;
/// Metres above a unit's origin where a beam touches it.
inline constexpr float beam_touch_height = 1.2f;

/// A beam between two units (component of a "beam" entity).
struct Beam {
    /// None for a channel beam; 0.35 s for a strike beam.
    std::optional<float> lifetime;
    /// Seconds since the beam began to end; none while it is live.
    std::optional<float> ending;
    /// The beam's own ribbon mesh, rewritten every frame.
    render::Handle<render::Mesh> mesh;
    /// The beam's own material, whose alpha is set every frame.
    render::Handle<render::StandardMaterial> material;
    /// The start and end points found most recently (world); none until both were found.
    std::optional<std::pair<glm::vec3, glm::vec3>> last_ends;
    /// Linear tint, alpha 1.
    glm::vec4 color{1.0f};
    /// The ribbon's full width, metres.
    float width = 0.0f;
    /// The texture's width / height.
    float aspect = 1.0f;
    /// +1: the texture flows from start to end; −1 (an inward look): from end to start.
    float scroll = 1.0f;
    /// Seconds since the spawn.
    float age = 0.0f;
    /// The caster's unit id.
    std::uint16_t from = 0;
    /// The target's unit id.
    std::uint16_t to = 0;
    bool operator==(const Beam&) const = default;
};

/// The beam's alpha: flicker × fade-in (and, with a lifetime, fade-out) × the end's fade ×
/// 0.9.
[[nodiscard]] float beam_alpha(const Beam& beam) noexcept;

/// What `spawn_beam` makes a beam with: the manifest and asset server for its texture, the
/// render images and stores, and the texture names already warned of.
struct BeamMaking {
    /// None while the manifest was not requested.
    const wc3::ManifestHandle* manifest = nullptr;
    const asset::Assets<wc3::ManifestAsset>& manifests;
    const asset::AssetServer& asset_server;
    /// None: the texture stays the renderer's default.
    render::LoadedImages* loaded = nullptr;
    const asset::Assets<render::Image>* images = nullptr;
    /// None: the beam gets empty mesh and material handles.
    render::RenderWorld* stores = nullptr;
    log::Once<std::string>& warned;
};

/// Queues the spawn of a beam of `look` from unit `from` to unit `to` (`lifetime` none for a
/// channel beam) and returns its entity at once; none, with "beam texture {} is not in the
/// manifest" logged once per texture name, when the manifest (loaded) lists no texture of
/// the look's name.
std::optional<ecs::Entity> spawn_beam(BeamMaking& making, ecs::Commands& cmds,
                                      std::optional<float> lifetime,
                                      const content::visuals::Beam& look, std::uint16_t from,
                                      std::uint16_t to);

/// Where a beam touches `unit`: its entity's world translation raised by 1.2 m; none when
/// the unit has no entity or the entity no world transform.
using BeamPlaces = ecs::Query<const transform::GlobalTransform&, ecs::Without<Beam>>;
[[nodiscard]] std::optional<glm::vec3> beam_end_point(const UnitEntities& units,
                                                      const BeamPlaces& places,
                                                      std::uint16_t unit);

/// What a beam's look is loaded from: the manifest, the images and the render stores.
struct BeamLoading : ecs::ParamGroup {
    ecs::OptRes<wc3::ManifestHandle> manifest;
    ecs::Res<asset::Assets<wc3::ManifestAsset>> manifests;
    ecs::Res<asset::AssetServer> asset_server;
    ecs::OptResMut<render::LoadedImages> loaded;
    ecs::OptRes<asset::Assets<render::Image>> images;
    ecs::OptResMut<render::RenderWorld> stores;
};

/// Each frame: starts, ends and strikes beams from the unread tick events.
void start_beams(ecs::MessageReader<online::ServerEvent> events, ecs::Res<Content> content,
                 ecs::Res<content::visuals::Visuals> visuals, BeamLoading loading,
                 ecs::ResMut<Beams> beams, ecs::Local<log::Once<std::string>> warned,
                 ecs::Commands cmds);

/// Each frame, after `start_beams`, while there is exactly one world camera: ages, moves,
/// fades and despawns the beams.
void update_beams(ecs::Res<ecs::Time> time, ecs::Res<UnitEntities> units,
                  ecs::Query<const transform::GlobalTransform&, ecs::With<WorldCamera>> cameras,
                  BeamPlaces places, ecs::Query<ecs::Entity, Beam&, ecs::Has<EndBeam>> shown,
                  ecs::ResMut<Beams> beams, ecs::OptResMut<render::RenderWorld> stores,
                  ecs::Commands cmds);

/// Puts an empty `Beams` back (on leaving `InWorld`; the beams go with the state).
void reset_beams(ecs::Commands cmds);

}  // namespace vornhall::play::beam
