#pragma once
// Inside the effects: the systems of the chain and the operations with which they put
// things into the world (effect models on units, the went-off look of a spell, missiles
// with their lights, landings, flashes, the muting and quietening of effect sounds), with
// the look-ups they share (a unit's entity and transform, a named attachment point's
// position on a unit's model). Tests and benchmarks drive these directly.
//
// Sections: scene · colours and numbers · look-ups · spawning · missiles · systems

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/app/time.hpp"
#include "engine/asset/assets.hpp"
#include "engine/core/log_once.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/message.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system.hpp"
#include "engine/transform/transform.hpp"

#include "client/play/effects/effects.hpp"
#include "client/play/shared/moment.hpp"
#include "client/play/shared/shared.hpp"
#include "client/play/shared/sounds_record.hpp"
#include "client/play/shared/trail.hpp"
#include "client/wc3/effects/body_glow.hpp"
#include "client/wc3/effects/weapon_glow.hpp"
#include "client/wc3/format/assets_plugin.hpp"
#include "client/wc3/format/manifest.hpp"
#include "client/wc3/format/model.hpp"
#include "client/wc3/model/records.hpp"
#include "client/wc3/model/spawn.hpp"
#include "content/pack/pack.hpp"
#include "content/records/schools.hpp"
#include "content/visuals/visuals.hpp"

namespace vornhall::online {
struct NetState;
struct ServerEvent;
}  // namespace vornhall::online

namespace vornhall::session {
struct GameSession;
}  // namespace vornhall::session

namespace vornhall::play::fx {

/// The trail a missile leaves while it flies.
using trails::Trail;

// --- Scene ---

/// Unit entities' own placement (effect models excluded).
using UnitPlaces = ecs::Query<const transform::Transform&, ecs::Without<EffectLife>>;
/// Unit entities' model instances and world placement, for attachment points.
using UnitModels = ecs::Query<const wc3::ModelInstance&, const transform::GlobalTransform&>;
/// World placement of any entity (a model's node entities).
using WorldPlaces = ecs::Query<const transform::GlobalTransform&>;
/// The effect lives that `end_effects` ends.
using Lives = ecs::Query<EffectLife&>;

/// Where the points of units' models are found.
struct ModelPoints {
    const UnitModels& models;
    const WorldPlaces& places;
    const asset::Assets<wc3::ModelAsset>& assets;
};

/// What the operations work on: the command queue, the session, the content, the visuals,
/// the units and, when given, the sounds record, the asset manifest and the units' models.
struct EffectScene {
    ecs::Commands& cmds;
    /// None without a session.
    const session::GameSession* session = nullptr;
    const content::Pack& pack;
    const content::visuals::Visuals& visuals;
    const UnitEntities& units;
    const UnitPlaces& places;
    /// None: no unit has a launch point.
    const ModelPoints* points = nullptr;
    /// None: no spell goes off with a sound row or file.
    const content::sounds::ResolvedSounds* sounds = nullptr;
    /// None while the manifest is not loaded: no spell has a WoW sound.
    const wc3::ManifestAsset* manifest = nullptr;
};

/// The session of a network state: the live one or a replay's; none without.
[[nodiscard]] const session::GameSession* session_of(const online::NetState& net) noexcept;

/// The loaded asset manifest, or none.
[[nodiscard]] const wc3::ManifestAsset* loaded_manifest(
    const wc3::ManifestHandle* handle, const asset::Assets<wc3::ManifestAsset>* manifests);

/// Ids from the server that the content does not hold, each warned of once.
struct UnknownIds {
    log::Once<std::uint32_t> spells;
    log::Once<std::uint32_t> auras;
    log::Once<std::uint32_t> traps;
    log::Once<std::uint32_t> classes;
    log::Once<std::uint32_t> pets;
};

/// The pack's spell of `id`, or none with "the content has no spell {}" logged once per id.
[[nodiscard]] const content::SpellEntry* checked_spell(const content::Pack& pack,
                                                       content::SpellId id, UnknownIds& unknown);
/// The pack's aura of `id`, or none with "the content has no aura {}" logged once per id.
[[nodiscard]] const content::AuraEntry* checked_aura(const content::Pack& pack,
                                                     content::AuraId id, UnknownIds& unknown);
/// The pack's trap of `id`, or none with "the content has no trap {}" logged once per id.
[[nodiscard]] const content::TrapEntry* checked_trap(const content::Pack& pack,
                                                     content::TrapId id, UnknownIds& unknown);

// --- Colours and numbers ---

/// The grey that effect models show where a model would show its team colour (linear).
[[nodiscard]] glm::vec4 effect_team_color();

/// The speed of a missile that waits `delay` seconds and still lands when it would have at
/// `speed` over `distance` metres: distance / max(distance / speed − delay, 0.05); `speed`
/// itself without a wait.
[[nodiscard]] float catch_up_speed(float distance, float speed, float delay) noexcept;

/// The arc height of a flight over `distance` metres at `per_metre`: capped at 1.5 m.
[[nodiscard]] float lob_height(float distance, float per_metre) noexcept;

/// The length of the final dash from `distance` metres at `speed`: 0 within 0.1 m, else
/// distance / max(speed, 0.001) clamped to [0.05, 0.08] seconds.
[[nodiscard]] float dash_duration(float distance, float speed) noexcept;

/// The volume factor of an effect of `owner` at `base`: × 0.35 in the town for a unit that
/// is not the player's own (the local unit or its pet); `base` elsewhere.
[[nodiscard]] float foreign_volume(const session::GameSession* session, std::uint16_t owner,
                                   float base);

/// Whether the spell goes off with a sound of its own: a WoW spell sound in the manifest,
/// a goes-off row or a goes-off file.
[[nodiscard]] bool has_own_sound(const EffectScene& scene, content::SpellId spell);
/// Whether the manifest lists a WoW sound for the spell.
[[nodiscard]] bool has_wow_sound(const EffectScene& scene, content::SpellId spell);

// --- Look-ups ---

/// A unit's entity and its transform.
struct UnitPlace {
    ecs::Entity entity;
    transform::Transform transform;
};

/// The unit's entity and transform when it has both and is no effect model.
[[nodiscard]] std::optional<UnitPlace> find_unit_transform(const EffectScene& scene,
                                                           std::uint16_t unit);

/// An attachment point found on a unit's model.
struct PointFound {
    std::string name;
    glm::vec3 position{0.0f};
};

/// The first of `names` that the unit's loaded model has, and its world position carried
/// with `place`'s transform (the world transforms may still hold the last frame's
/// placement); none without a built, loaded model or when no name gives a finite point.
[[nodiscard]] std::optional<PointFound> attachment_point_position(
    const ModelPoints& points, const UnitPlace& place, std::span<const std::string> names);

// --- Spawning ---

/// Spawns one effect model per record on the unit, `held` or not, in the records' order;
/// nothing when the unit has no entity with a transform.
std::vector<ecs::Entity> spawn_effects(EffectScene& scene,
                                       std::span<const content::visuals::Effect> effects,
                                       std::uint16_t unit, bool held);

/// Gives every entity `Hush` with `foreign_volume` when that is below 1.
void hush_foreign_effects(EffectScene& scene, std::span<const ecs::Entity> effects,
                          std::uint16_t owner, float base);

/// Gives every entity `wc3::Silent`.
void silence(EffectScene& scene, std::span<const ecs::Entity> effects);

/// Sets `ending` on every entity of the list that still has an `EffectLife`.
void end_effects(Lives& lives, std::span<const ecs::Entity> effects);

/// Spawns the "spell flash": a point light of the sRGB `color` at `position`, fading over
/// 0.25 s.
ecs::Entity spawn_spell_flash(ecs::Commands& cmds, glm::vec3 position, glm::vec3 color);

/// A flash of the spell's school colour at the unit's chest height; none for a Physical
/// spell or a unit without an entity.
void flash_unit(EffectScene& scene, std::uint16_t unit, const content::SpellEntry& spell);

/// The spell's went-off look: its launch effects, a nova's flash, a channel's bolts or the
/// impact of a spell without a projectile.
void spell_went_off(EffectScene& scene, std::uint16_t caster, content::SpellId spell_id,
                    const content::SpellEntry& spell, std::optional<std::uint16_t> target);

// --- Missiles ---

/// What a missile is launched with.
struct LaunchRequest {
    /// The unit it leaves from when it is not the shooter.
    std::optional<std::uint16_t> from;
    std::optional<content::SpellId> spell;
    /// Nominal metres a second.
    float speed = 0.0f;
    /// Seconds it waits before it leaves.
    float delay = 0.0f;
    float curve = 0.0f;
    std::uint16_t source = 0;
    std::uint16_t target = 0;
    bool ends_at_aim = false;
    bool impact = false;
    bool physical = false;
};

/// Spawns a missile of `look` with its light of the sRGB `color`; none when the starting
/// unit has no entity with a transform.
std::optional<ecs::Entity> launch_missile(EffectScene& scene,
                                          const content::visuals::Missile& look,
                                          glm::vec3 color, const LaunchRequest& request);

/// Lands a missile at `point`: ends its life, takes its flight, trail and hit away, leaves
/// or swaps its light, and shows the spell's impact.
void finish_missile(EffectScene& scene, ecs::Entity missile, const Missile& flight,
                    EffectLife& life, glm::vec3 point);

// --- Systems ---

/// The manifest and the models an effect or a missile is made from.
struct EffectModels : ecs::ParamGroup {
    ecs::OptRes<wc3::ManifestHandle> manifest_handle;
    ecs::OptRes<asset::Assets<wc3::ManifestAsset>> manifests;
    ecs::Res<asset::Assets<wc3::ModelAsset>> assets;
};

/// The units and the effects' places in the world.
struct MatchEventScene : ecs::ParamGroup {
    ecs::Res<UnitEntities> units;
    UnitPlaces places;
    UnitModels models;
    WorldPlaces world;
    Lives lives;
};

/// What an effect looks and sounds like: the content, the visuals and the sounds.
struct EventLooks : ecs::ParamGroup {
    ecs::Res<Content> content;
    ecs::Res<content::visuals::Visuals> visuals;
    ecs::OptRes<Sounds> sounds;
};

/// The tick events of the frame become effects, missiles, hits and ended casts.
void play_match_events(ecs::MessageReader<online::ServerEvent> events,
                       ecs::NonSend<online::NetState> net, EventLooks looks, MatchEventScene bodies,
                       EffectModels loading, ecs::ResMut<Effects> effects, ecs::Commands cmds,
                       ecs::Local<UnknownIds> unknown);

/// The current auras of one frame, sorted by (unit, aura), and the entries gone; kept
/// between frames so a steady frame allocates nothing.
struct AuraScratch {
    std::vector<std::pair<AuraOnUnit, std::uint16_t>> current;
    std::vector<AuraOnUnit> gone;
};

/// The manifest an aura's effect is made from.
struct AuraEffectModels : ecs::ParamGroup {
    ecs::OptRes<wc3::ManifestHandle> manifest_handle;
    ecs::OptRes<asset::Assets<wc3::ManifestAsset>> manifests;
};

/// The units, where they stand and the effects' lives.
struct AuraEffectScene : ecs::ParamGroup {
    ecs::Res<UnitEntities> units;
    UnitPlaces places;
    Lives lives;
};

/// The content and the visuals the effects are made from.
struct AuraEffectLooks : ecs::ParamGroup {
    ecs::Res<Content> content;
    ecs::Res<content::visuals::Visuals> visuals;
};

/// Keeps the aura effects of units in step with the auras of the newest snapshot.
void keep_aura_effects(ecs::NonSend<online::NetState> net, AuraEffectLooks art,
                       AuraEffectScene bodies, AuraEffectModels loading,
                       ecs::ResMut<Effects> effects, ecs::Commands cmds,
                       ecs::Local<AuraScratch> scratch, ecs::Local<UnknownIds> unknown);

/// The unit entities whose transform and team colour a substitute copies.
using StandInSources = ecs::Query<const transform::Transform&, const wc3::TeamColor&,
                                  ecs::Without<EffectLife>>;

/// The units that want a substitute this frame and its model, by unit id; kept between
/// frames so a steady frame allocates nothing.
struct WantedStandIns {
    std::vector<std::pair<std::uint16_t, std::string_view>> units;
};

/// Spawns and removes the substitute models of transformed units.
void keep_stand_ins(ecs::NonSend<online::NetState> net, ecs::Res<Content> content,
                    ecs::Res<UnitEntities> units, ecs::ResMut<Effects> effects,
                    StandInSources sources, ecs::Commands cmds,
                    ecs::Local<WantedStandIns> wanted, ecs::Local<UnknownIds> unknown);

/// The game's clock and whether the moment shown was left, which the aura looks fade by.
struct LookClock : ecs::ParamGroup {
    ecs::Res<ecs::Time> time;
    ecs::OptRes<MomentLeft> moment;
};

/// Keeps each unit's `SkinBlend` in step with the first skin of its auras, fading it over
/// 0.6 s; a change of skin keeps the weight where it was.
void blend_aura_skins(ecs::NonSend<online::NetState> net,
                      ecs::Res<content::visuals::Visuals> visuals, ecs::Res<UnitEntities> units,
                      LookClock clock, ecs::Query<wc3::SkinBlend&> skins,
                      ecs::Query<ecs::Entity> alive, ecs::Commands cmds);
/// Keeps each unit's `WeaponGlow` in step with the first weapon glow of its auras.
void request_weapon_glows(ecs::NonSend<online::NetState> net,
                          ecs::Res<content::visuals::Visuals> visuals, ecs::Res<UnitEntities> units,
                          LookClock clock, ecs::Query<wc3::WeaponGlow&> glows,
                          ecs::Query<ecs::Entity> alive, ecs::Commands cmds);
/// Keeps each unit's `BodyGlow` in step with the first body glow of its auras.
void request_body_glows(ecs::NonSend<online::NetState> net,
                        ecs::Res<content::visuals::Visuals> visuals, ecs::Res<UnitEntities> units,
                        LookClock clock, ecs::Query<wc3::BodyGlow&> glows,
                        ecs::Query<ecs::Entity> alive, ecs::Commands cmds);

/// The missiles' query of `fly_missiles`.
using Flights = ecs::Query<ecs::Entity, Missile&, transform::Transform&, EffectLife&,
                           const Struck*>;

/// The units, the flights and the missiles' places in the world.
struct MissileScene : ecs::ParamGroup {
    ecs::Res<UnitEntities> units;
    Flights flights;
    UnitPlaces places;
    UnitModels models;
    WorldPlaces world;
};

/// Flies the missiles and lands them.
void fly_missiles(ecs::Res<ecs::Time> time, ecs::NonSend<online::NetState> net,
                  ecs::Res<Content> content, ecs::Res<content::visuals::Visuals> visuals,
                  MissileScene bodies, EffectModels loading, ecs::Commands cmds);

/// The substitutes' query of `follow_stand_ins`.
using Substitutes = ecs::Query<ecs::Entity, StandIn&, transform::Transform&,
                               wc3::Wc3Animation&, const wc3::Wc3Model&,
                               const wc3::ModelInstance*>;
/// The unit entities a substitute follows.
using FollowedUnits =
    ecs::Query<const transform::Transform&, ecs::Without<StandIn>, ecs::Without<EffectLife>>;

/// Moves and animates the substitute models with their units.
void follow_stand_ins(ecs::Res<ecs::Time> time, ecs::Res<UnitEntities> units,
                      ecs::Res<content::visuals::Visuals> visuals,
                      ecs::Res<asset::Assets<wc3::ModelAsset>> assets, Substitutes substitutes,
                      FollowedUnits followed, ecs::Commands cmds);

/// The effect models' query of `age_effects`: built or still waiting for their model.
using AgedEffects = ecs::Query<ecs::Entity, EffectLife&, wc3::Wc3Animation*,
                               const wc3::ModelInstance*, ecs::Has<wc3::FailedModel>,
                               ecs::Has<Missile>, ecs::Has<EndEffect>>;

/// Advances every effect life, plays its sequences and despawns finished effects; in the
/// frame the moment shown was left (`MomentLeft`), despawns at once every effect of the moment
/// left that would only play out: ending ones and those that go by themselves.
void age_effects(ecs::Res<ecs::Time> time, ecs::Res<asset::Assets<wc3::ModelAsset>> assets,
                 ecs::OptRes<MomentLeft> moment, AgedEffects effects, ecs::Commands cmds);

/// Whether a unit moving at `velocity` (m/s, x east, y north) against its level `facing`
/// backs away: only between 0.5 and 10 m/s, when the cosine between them is below −0.35,
/// or below −0.2 for a unit that was backing already.
[[nodiscard]] bool is_backing(bool was_backing, glm::vec2 facing, glm::vec2 velocity) noexcept;

/// The rate a substitute's walk plays at for a ground speed of `speed` m/s when its walk
/// covers `stride` (move speed × scales / pace): speed × 64 / stride within [0.3, 2.5]; 1
/// for a stride that is not above 0.
[[nodiscard]] float walk_rate(float speed, float stride) noexcept;

}  // namespace vornhall::play::fx
