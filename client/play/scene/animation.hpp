#pragma once
// Every frame each unit chooses what its model shows and plays it: death, a cast stretched to
// its cast time, a swing held at its wind-up until the server's blow, an action clip, walking
// matched to the ground speed, an aura's pose, the winners' victory stance, an idle fidget, or
// standing in its server pose. Melee auto attacks are predicted so that the weapon lands on
// the server's blow. An action seen while the unit runs plays on the upper body while the legs
// walk; a sequence restarts only when the pose's identity changes, cross-fading from the pose
// shown. Components are written only when a value changes.

#include <cstdint>
#include <unordered_set>

#include "engine/app/app.hpp"
#include "engine/asset/assets.hpp"
#include "engine/core/log_once.hpp"

#include "client/play/scene/scene.hpp"
#include "client/play/scene/zizor_unit.hpp"
#include "client/play/shared/cast_feedback.hpp"
#include "client/play/shared/shared.hpp"
#include "client/wc3/animation/gesture.hpp"
#include "client/wc3/effects/model_events.hpp"
#include "client/wc3/format/assets_plugin.hpp"
#include "client/wc3/model/records.hpp"
#include "content/visuals/visuals.hpp"

namespace vornhall::session {
struct GameSession;
}  // namespace vornhall::session

namespace vornhall::online {
struct NetState;
}  // namespace vornhall::online

namespace vornhall::play {

/// Whether a unit's target lies within reach of it and in front of it.
enum class Reach : std::uint8_t { No, Yes, Unknown };

/// Whether `unit`'s current target (from the latest snapshot; the local unit at its predicted
/// place) lies within `reach` + `slack` metres beyond both radii and not behind it. Moving
/// units chasing a moving target reach 2.4 m further when `reach` is 5 m or less. Unknown
/// without a snapshot, a record of the unit, a target or a record of the target.
[[nodiscard]] Reach unit_in_reach(const session::GameSession& session, const content::Pack& pack,
                                  std::uint16_t unit, float reach, float slack, Instant now);

/// What `animate_units` remembers: the server ids it has warned of.
struct AnimateMemory {
    log::Once<std::uint16_t> warned_spells;
    log::Once<std::uint16_t> warned_auras;
};

/// The units' query of `animate_units`.
using AnimatedUnits = ecs::Query<ZizorUnit&, const wc3::Wc3Model&, const wc3::ModelInstance&,
                                 wc3::Wc3Animation&, wc3::Gesture*>;

/// `SceneSet::Animate`: chooses and plays each unit's pose. Does nothing while the session
/// holds no snapshot; a unit whose model has not loaded or that the latest snapshot lacks keeps
/// its pose untouched.
void animate_units(ecs::NonSend<online::NetState> net,
                   ecs::Res<asset::Assets<wc3::ModelAsset>> models, ecs::Res<Content> content,
                   ecs::Res<content::visuals::Visuals> visuals,
                   ecs::OptRes<CastFeedback> feedback, ecs::ResMut<ImpactFrames> frames,
                   AnimatedUnits units, ecs::Local<AnimateMemory> memory);

/// How seldom a unit showing an aura's pose plays each of its model's event sounds, seconds.
inline constexpr float aura_pose_sound_gap = 1.0f;

/// `SceneSet::Animate`, after `animate_units`: a unit's model that shows an aura's pose plays
/// each of its event sounds at most once every `aura_pose_sound_gap` (`wc3::EventSoundGap`,
/// so that a spinning pose does not ring out on every turn); the gap goes with the pose.
void space_aura_pose_sounds(
    ecs::Query<ecs::Entity, const ZizorUnit&, ecs::Has<wc3::EventSoundGap>> units,
    ecs::Commands cmds);

}  // namespace vornhall::play
