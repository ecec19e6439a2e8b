/*
 * Gives a dead local player a visible body by keeping at most one ghost entity in step with the
 * walker held in `Spectating`. One system spawns or removes the entity, the next places, turns and
 * fades it, and the last picks its sequence and playback rate. They share state through
 * `GhostModel`: the smoothed velocity and the backwards flag worked out during placement drive the
 * animation, so the order of the chain matters. The walker itself is only read here, never moved.
 */
#include "client/play/death/ghost.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>
#include <string>
#include <unordered_set>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/app/time.hpp"
#include "engine/asset/assets.hpp"
#include "engine/core/log.hpp"
#include "engine/core/log_once.hpp"
#include "engine/transform/transform.hpp"

#include "client/base/play_set.hpp"
#include "client/base/states.hpp"
#include "client/online/net_state.hpp"
#include "client/play/death/death.hpp"
#include "client/play/shared/angles.hpp"
#include "client/play/shared/clock.hpp"
#include "client/play/shared/shared.hpp"
#include "client/play/shared/snapshot_reading.hpp"
#include "client/wc3/animation/clock.hpp"
#include "client/wc3/animation/feet.hpp"
#include "client/wc3/animation/sequences.hpp"
#include "client/wc3/model/records.hpp"
#include "client/wc3/sound/sound.hpp"
#include "content/pack/lookups.hpp"
#include "content/visuals/lookups.hpp"
#include "content/visuals/visuals.hpp"
#include "session/session.hpp"
#include "sim/movement.hpp"

namespace vornhall::play {

using namespace ecs;

namespace {

/// The class ids whose missing pack record was already told of.
struct GhostWarnings {
    // Held in a system `Local`, so the memory of warned classes outlasts a single ghost.
    log::Once<std::uint8_t> classes;
};

using Ghosts = Query<GhostModel&, transform::Transform&, wc3::Opacity&>;
using Animated = Query<GhostModel&, const wc3::Wc3Model&, const wc3::ModelInstance&,
                       wc3::Wc3Animation&>;

void keep_ghost_model(NonSend<online::NetState> net, Res<Content> content,
                      OptRes<content::visuals::Visuals> visuals, Res<Spectating> spectating,
                      Res<RealTime> real, Query<Entity, const GhostModel&> ghosts, Commands cmds,
                      Local<GhostWarnings> warnings);
void move_ghost_model(NonSend<online::NetState> net, Res<Time> time,
                      Res<Spectating> spectating, Ghosts ghosts);
void animate_ghost_model(Res<asset::Assets<wc3::ModelAsset>> models,
                         OptRes<content::visuals::Visuals> visuals, Animated ghosts);

/// The class and team byte of the ghost wanted now, if one is.
struct WantedGhost {
    std::uint8_t class_id = 0;
    std::uint8_t team = 0;
};
std::optional<WantedGhost> wanted_ghost(const online::NetState& net, const Spectating& spectating,
                                        double elapsed);

}  // namespace

void GhostPlugin::build(App& app) const {
    // Running after `DeathSet` lets all three see this frame's death time and walker. Animating
    // before moving would use the previous frame's velocity and direction.
    app.add_systems(Update, chain(keep_ghost_model, move_ghost_model, animate_ghost_model)
                                .in_set(PlaySet::Present)
                                .after(DeathSet{}));
}

float ghost_walk_rate(float speed, float stride, bool backwards) noexcept {
    // Written as a negation so that a stride that is not a number also ends here. This exit
    // ignores `backwards` and plays forward at 1.
    if (!(stride > 0.0f)) {
        return 1.0f;
    }
    // At 5 m/s with a stride of 200 the rate is 64 × 5 / 200 = 1.6; walking backwards makes it
    // -1.6. The clamp comes before the sign, so both directions have the same limits.
    const float rate = std::clamp(64.0f * speed / stride, 0.3f, 2.5f);
    return backwards ? -rate : rate;
}

namespace {

void keep_ghost_model(NonSend<online::NetState> net, Res<Content> content,
                      OptRes<content::visuals::Visuals> visuals, Res<Spectating> spectating,
                      Res<RealTime> real, Query<Entity, const GhostModel&> ghosts, Commands cmds,
                      Local<GhostWarnings> warnings) {
    std::optional<WantedGhost> wanted = wanted_ghost(*net, *spectating, real->elapsed_secs());
    const content::ClassEntry* record =
        wanted ? content::find_class(*content->pack, wanted->class_id) : nullptr;
    if (wanted && record == nullptr) {
        // NOTE: a class the pack does not hold has no model to show; told once per class.
        if (warnings->classes.first(wanted->class_id)) {
            log::warn("death", "class {} is not in the content pack, so no ghost is shown",
                      wanted->class_id);
        }
        wanted.reset();
    }
    bool is_shown = false;
    // The first ghost of the wanted class survives; duplicates and ghosts of another class are
    // removed. When none is wanted, as after a revival, this clears them all.
    for (auto [entity, ghost] : ghosts) {
        if (wanted && ghost.class_id == wanted->class_id && !is_shown) {
            is_shown = true;
        } else {
            cmds.entity(entity).despawn();
        }
    }
    if (!wanted || is_shown) {
        return;
    }
    const float scale =
        visuals ? content::visuals::class_model_scale(*visuals, wanted->class_id) : 1.0f;
    wc3::Wc3Animation animation;
    animation.blend = 150.0f;
    GhostModel ghost;
    // The fade and the bob count from this moment, on the same clock `move_ghost_model` reads, and
    // not from the death. Full opacity therefore comes no sooner than 1.5 + 1.2 = 2.7 s after the
    // death.
    ghost.spawned = clock_now(*net);
    ghost.class_id = wanted->class_id;
    const glm::vec4 team = wanted->team != 0 ? render::srgb_color(1.0f, 0.012f, 0.012f, 1.0f)
                                             : render::srgb_color(0.0f, 0.259f, 1.0f, 1.0f);
    // The entity starts at the origin with opacity 0, so it stays unseen until `move_ghost_model`
    // has put it at the walker.
    cmds.spawn(DespawnOnExit<InWorld>{InWorld{}}, Name{"ghost"}, ghost,
               wc3::Wc3Model{record->model, scale, 1.0f}, wc3::TeamColor{team}, animation,
               wc3::Opacity{0.0f}, wc3::Tint{glm::vec3(1.3f, 1.9f, 2.6f)}, wc3::Silent{},
               wc3::PlantedFeet{}, transform::Transform{});
}

void move_ghost_model(NonSend<online::NetState> net, Res<Time> time,
                      Res<Spectating> spectating, Ghosts ghosts) {
    if (!spectating->walker) {
        return;
    }
    const LocalWalker& walker = *spectating->walker;
    const float dt = time->delta_secs();
    // `walk_locally` steps until `step_time` is 0 or less, which leaves it within one tick below
    // zero. Adding 1 turns that into the share of the last step to show: a quarter tick below zero
    // gives 0.75, three quarters of the way from the previous position to the current one.
    const float o = walker.step_time / sim::tick_seconds + 1.0f;
    const glm::vec2 previous{walker.previous.x, walker.previous.y};
    const glm::vec2 current{walker.position.x, walker.position.y};
    const glm::vec2 p = previous * (1.0f - o) + current * o;
    const float h = walker.previous_height * (1.0f - o) + walker.height * o;
    const glm::vec2 f{walker.facing.x, walker.facing.y};
    const Instant now = clock_now(*net);
    for (auto [ghost, at, opacity] : ghosts) {
        GhostModel& state = *ghost;
        // The newest velocity weighs more in longer frames: 0.2 for a frame of 0.02 s, and all of
        // it from 0.1 s on. The cap keeps the blend from overshooting.
        const float w = std::min(10.0f * dt, 1.0f);
        // A zero frame time would divide by zero, and a new ghost has no earlier position to
        // compare with. In both cases the velocity stays as it was.
        if (dt > 0.0f && state.last_position) {
            state.velocity = (p - *state.last_position) / dt * w + state.velocity * (1.0f - w);
        }
        state.last_position = p;
        const float speed = glm::length(state.velocity);
        const float f_length = glm::length(f);
        glm::vec2 face = f;
        // The motion sets the facing only from 0.5 up to 10 m/s. Outside that range, or without a
        // usable facing, the walker's own facing is taken and walking backwards ends. The checks
        // on `f_length` also guard the division below.
        if (std::isfinite(f_length) && f_length > 0.0f && std::isfinite(speed) && speed >= 0.5f &&
            speed < 10.0f) {
            const glm::vec2 d = state.velocity / speed;
            const float c = glm::dot(f / f_length, d);
            // Two thresholds keep the ghost from flipping while the player strafes. It starts
            // backing off when the cosine between facing and motion drops below -0.35 and stops
            // only at -0.2 or more; at -0.3 it keeps whichever state it had.
            state.backwards = state.backwards ? c < -0.2f : c < -0.35f;
            face = state.backwards ? -d : d;
        } else {
            state.backwards = false;
        }
        const float a = std::chrono::duration<float>(now - state.spawned).count();
        const float r = std::min(a / ghost_fade_seconds, 1.0f);
        // Smoothstep of the fade: 0.6 s after the spawn r is 0.5, s is 0.5 and the opacity 0.25.
        const float s = (3.0f - 2.0f * r) * r * r;
        opacity->value = ghost_opacity * s;
        // One bob takes two seconds. Scaling by s lets the ghost rise from the ground as it
        // appears; afterwards it floats between 0.27 and 0.43 m.
        const float lift =
            (ghost_hover + ghost_bob * std::sin(2.0f * std::numbers::pi_v<float> * 0.5f * a)) * s;
        // Ground y points north while the world's z points south, hence the minus sign; height
        // goes into the world's y.
        at->translation = glm::vec3(p.x, h + lift, -p.y);
        // A zero vector has no direction, so the last rotation is kept.
        if (face.x != 0.0f || face.y != 0.0f) {
            const float target = std::atan2(face.y, face.x);
            float yaw = target;
            if (state.yaw) {
                // Wrapping the difference makes the ghost turn the short way: from 3.0 to -3.0
                // radians it turns by about +0.28, not by -6.0.
                const float delta = wrap_angle(target - *state.yaw);
                // The exponential closes about 63% of the gap in 0.045 s however the time is cut
                // into frames. The very first turn skips this and snaps to the target.
                yaw = wrap_angle(*state.yaw + delta * (1.0f - std::exp(-dt / 0.045f)));
            }
            state.yaw = yaw;
            at->rotation = glm::angleAxis(yaw, glm::vec3(0.0f, 1.0f, 0.0f));
        }
    }
}

void animate_ghost_model(Res<asset::Assets<wc3::ModelAsset>> models,
                         OptRes<content::visuals::Visuals> visuals, Animated ghosts) {
    for (auto [ghost, request, instance, animation] : ghosts) {
        const wc3::ModelAsset* model = models->get(instance.model);
        // A model that is not there yet is tried again next frame; `is_resolved` stays false, so
        // the lookup is not lost.
        if (model == nullptr) {
            continue;
        }
        if (!ghost.get().is_resolved) {
            ghost->is_resolved = true;
            ghost->stand =
                wc3::find_sequence_for(model->sequences, wc3::AnimationKind::Stand, false);
            ghost->walk = wc3::find_sequence_for(model->sequences, wc3::AnimationKind::Walk, false);
        }
        const GhostModel& state = ghost.get();
        const float speed = glm::length(state.velocity);
        // A model without a walk sequence keeps its stand even while moving.
        const bool is_moving = speed > 0.5f && state.walk;
        const std::optional<std::size_t> chosen = is_moving ? state.walk : state.stand;
        float rate = 1.0f;
        // The bounds test comes before the sequence is indexed below. A slow ghost, or one with no
        // sequence, plays at 1.
        if (speed > 0.5f && chosen && *chosen < model->sequences.size()) {
            const float pace =
                visuals ? content::visuals::walk_pace_of(*visuals, request.path) : 1.0f;
            const float stride = model->sequences[*chosen].move_speed * request.scale / pace;
            rate = ghost_walk_rate(speed, stride, state.backwards);
        }
        animation->rate = rate;
        // Switching only on a change matters, since a switch in every frame would keep starting
        // the sequence over. The rate above is still updated each frame.
        if (chosen && state.playing != chosen) {
            wc3::switch_sequence(*animation, *chosen, 0.0f);
            ghost->playing = chosen;
        }
    }
}

std::optional<WantedGhost> wanted_ghost(const online::NetState& net, const Spectating& spectating,
                                        double elapsed) {
    // The walker and the death time are both required, and the time is tested before it is read. A
    // death at 20.0 s wants a ghost from 21.5 s on.
    if (!net.session || !spectating.walker || !spectating.died_at ||
        elapsed - *spectating.died_at < ghost_delay_seconds) {
        return std::nullopt;
    }
    const std::optional<std::uint16_t> local = session::local_unit_id(*net.session);
    const protocol::RosterEntry* entry =
        local ? detail::roster_entry(*net.session, *local) : nullptr;
    // A roster entry may carry no class, and without one there is no model to choose.
    if (entry == nullptr || !entry->class_id) {
        return std::nullopt;
    }
    return WantedGhost{*entry->class_id, entry->team};
}

}  // namespace

}  // namespace vornhall::play
