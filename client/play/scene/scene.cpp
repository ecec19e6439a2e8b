/*
 * Registers the scene's systems and observers and handles the two jobs that need no module of
 * their own: turning act messages into clips and clearing away a model that has been replaced. A
 * form change leaves the old model's root in `Outgoing`; the insert of `ModelInstance` or
 * `FailedModel` on the same unit then triggers an observer here, and both observers end in one
 * shared helper. Acts reach a unit through the `UnitEntities` map, which the spawn step fills
 * earlier in the frame.
 */
#include "client/play/scene/scene.hpp"

#include <chrono>
#include <functional>

#include "client/base/play_set.hpp"
#include "client/base/states.hpp"
#include "client/online/net_state.hpp"
#include "client/play/scene/animation.hpp"
#include "client/play/scene/blows.hpp"
#include "client/play/scene/contact_shadows.hpp"
#include "client/play/scene/placement.hpp"
#include "client/play/scene/shapeshift.hpp"
#include "client/play/scene/spawning.hpp"
#include "client/play/scene/target_circle.hpp"
#include "client/play/shared/clock.hpp"
#include "client/play/shared/world_camera.hpp"
#include "client/wc3/model/records.hpp"
#include "client/wc3/model/spawn.hpp"

namespace vornhall::play {

using namespace ecs;

namespace {

void play_acts(MessageReader<Act> acts, NonSend<online::NetState> net,
               Res<UnitEntities> units, Query<ZizorUnit&> shown);
void on_model_shown(Trigger<OnInsert<wc3::ModelInstance>> shown, Query<const Outgoing&> outgoing,
                    Commands cmds);
void on_model_failed(Trigger<OnInsert<wc3::FailedModel>> failed,
                     Query<const Outgoing&> outgoing, Commands cmds);

void retire_outgoing_model(Entity unit, const Query<const Outgoing&>& outgoing, Commands& cmds);

}  // namespace

void ScenePlugin::build(App& app) const {
    // `build_shadow_look` has to run at start-up because `sync_unit_entities` takes `ShadowLook`
    // as a plain `Res`, not an optional one.
    app.add_message<Act>()
        .init_resource<Blows>()
        .init_resource<ImpactFrames>()
        .add_systems(Startup, build_shadow_look)
        .add_systems(OnEnter{InWorld{}}, spawn_world_camera);
    // Acts come before Animate so that a clip set by a message is there when sequences are chosen
    // in the same frame.
    app.configure_sets(Update, chain_sets(SceneSet::Spawn, SceneSet::Forms, SceneSet::Place,
                                          SceneSet::Shadows, SceneSet::TargetCircle,
                                          BlowTiming{}, SceneSet::Acts, SceneSet::Animate)
                                   .in_set(PlaySet::Present));
    app.add_systems(Update, system(sync_unit_entities).in_set(SceneSet::Spawn))
        .add_systems(Update, system(change_unit_forms).in_set(SceneSet::Forms))
        .add_systems(Update, system(place_units).in_set(SceneSet::Place))
        .add_systems(Update, system(follow_contact_shadows).in_set(SceneSet::Shadows))
        .add_systems(Update, system(update_target_circle).in_set(SceneSet::TargetCircle))
        .add_systems(Update, system(start_event_clips).in_set(BlowTiming{}))
        .add_systems(Update, system(play_acts).in_set(SceneSet::Acts))
        .add_systems(Update,
                     chain(animate_units, space_aura_pose_sounds).in_set(SceneSet::Animate))
        .add_systems(Update, system(apply_camera_options).in_set(PlaySet::Present))
        .add_observer(on_model_shown)
        .add_observer(on_model_failed)
        .add_observer(free_ring_material);
}

// The product wraps modulo 2^64. Two sequences of one model share the product and differ in the
// second operand, so the value passed to `std::hash` always differs between them.
std::size_t ImpactKeyHash::operator()(const ImpactKey& key) const noexcept {
    return std::hash<std::uint64_t>{}(key.model.value * 0x9E3779B97F4A7C15ull ^ key.sequence);
}

namespace {

void play_acts(MessageReader<Act> acts, NonSend<online::NetState> net, Res<UnitEntities> units,
               Query<ZizorUnit&> shown) {
    if (acts.is_empty()) {
        return;
    }
    const Instant now = clock_now(*net);
    // Messages are taken in order, so with two acts for one unit in a frame the later clip
    // replaces the earlier. Act 0 maps to `AnimKind` value 3 and act 1 to value 4.
    for (const Act& act : acts.read()) {
        const auto entity = units->units.find(act.unit);
        if (entity == units->units.end()) {
            continue;
        }
        Maybe<Mut<ZizorUnit>> unit = shown.get(entity->second);
        if (!unit) {
            continue;
        }
        (*unit)->clip = event_clip(now, static_cast<AnimKind>(act.act + 3));
    }
}

void on_model_shown(Trigger<OnInsert<wc3::ModelInstance>> shown, Query<const Outgoing&> outgoing,
                    Commands cmds) {
    retire_outgoing_model(shown.target(), outgoing, cmds);
}

void on_model_failed(Trigger<OnInsert<wc3::FailedModel>> failed,
                     Query<const Outgoing&> outgoing, Commands cmds) {
    retire_outgoing_model(failed.target(), outgoing, cmds);
}

// A unit's first model also triggers the observers; it has no `Outgoing`, so nothing happens.
void retire_outgoing_model(Entity unit, const Query<const Outgoing&>& outgoing, Commands& cmds) {
    const Maybe<const Outgoing&> previous = outgoing.get(unit);
    if (!previous) {
        return;
    }
    cmds.despawn(previous->model);
    // Without this removal the next form change would despawn the same root again.
    cmds.entity(unit).remove<Outgoing>();
}

}  // namespace

}  // namespace vornhall::play
