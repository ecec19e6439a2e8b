// The player's hero's feet: a step for every 1.7 m run on the ground (or at each foot plant
// of a model that plants its feet), a push-off and the jump sound on leaving the ground and
// a heavier step on landing. Every unit's foot plants leave footprints.

#include <cmath>
#include <limits>

#include "client/play/sound/sound_internal.hpp"
#include "client/wc3/sound/sound_names.hpp"
#include "session/session.hpp"

namespace vornhall::play::sound {

using namespace vornhall::ecs;

namespace {

/// A unit this close to its floor (metres) is on the ground.
constexpr float on_ground = 0.05f;
/// Metres between two steps.
constexpr float stride_length = 1.7f;
/// A move longer than this in one frame (metres) is a jump of the scene, not a walk.
constexpr float longest_move = 2.0f;
/// The step volumes: a stride, a push-off, a landing.
constexpr float step_volume = 1.4f;
constexpr float push_off_volume = 0.8f;
constexpr float landing_volume = 1.6f;

/// The unit's height above its floor: the model's lift less a flying pet's hover.
[[nodiscard]] float height_above_floor(const ZizorUnit& unit) noexcept {
    return unit.lift - unit.hover;
}

/// The point under the unit's feet.
[[nodiscard]] glm::vec3 feet_of(const ZizorUnit& unit, const transform::GlobalTransform& placed) {
    return placed.translation() - glm::vec3{0.0f, height_above_floor(unit), 0.0f};
}

[[nodiscard]] glm::vec2 ground_plane(const transform::GlobalTransform& placed) {
    const glm::vec3 at = placed.translation();
    return {at.x, at.z};
}

/// No unit is heard stepping (a spectator, no session).
constexpr int nobody = -1;

/// The unit heard stepping: the local unit, else `nobody`.
[[nodiscard]] int heard_unit(const online::NetState& net) {
    const session::GameSession* session = session_of(net);
    const std::optional<std::uint16_t> local =
        session != nullptr ? session::local_unit_id(*session) : std::nullopt;
    return local ? static_cast<int>(*local) : nobody;
}

/// Whether a step of `unit` is heard: the footstep row is set and it is the heard unit.
[[nodiscard]] bool is_heard(const content::sounds::ResolvedSounds& sounds, int heard,
                            const ZizorUnit& unit) {
    return sounds.footstep.has_value() && static_cast<int>(unit.unit) == heard;
}

}  // namespace

void play_footsteps(NonSend<online::NetState> net, Res<content::sounds::ResolvedSounds> sounds,
                    Query<Entity, const ZizorUnit&, const transform::GlobalTransform&, Stride*,
                          const wc3::FootClock*>
                        walkers,
                    MessageReader<wc3::FootPlant> plants, MessageWriter<wc3::SoundCue> cues,
                    MessageWriter<wc3::Footprint> prints, Commands cmds) {
    const int local = heard_unit(*net);
    for (const wc3::FootPlant& plant : plants.read()) {
        auto walker = walkers.get(plant.entity);
        if (!walker) {
            continue;
        }
        auto [entity, unit, placed, stride, clock] = *walker;
        if (height_above_floor(unit) > on_ground) {
            continue;
        }
        prints.write(wc3::Footprint{plant.entity, plant.event, plant.node});
        if (is_heard(sounds.get(), local, unit)) {
            cues.write(effect_cue(*sounds->footstep, placed.translation(), step_volume));
        }
    }
    for (auto [entity, unit, placed, stride, clock] : walkers) {
        const glm::vec2 now_at = ground_plane(placed);
        if (!stride) {
            cmds.entity(entity).insert(Stride{now_at, 0.85f}, wc3::PlantedFeet{});
            continue;
        }
        const glm::vec2 was = stride->position;
        stride->position = now_at;
        if (height_above_floor(unit) > on_ground) {
            continue;
        }
        const float d = glm::length(now_at - was);
        if (d > longest_move) {
            continue;
        }
        stride->walked += d;
        if (stride->walked < stride_length) {
            continue;
        }
        stride->walked = std::fmod(stride->walked, stride_length);
        // NOTE: a model that plants its feet is heard at its plants instead.
        const bool planting = clock && clock->planting;
        if (!planting && is_heard(sounds.get(), local, unit)) {
            cues.write(effect_cue(*sounds->footstep, feet_of(unit, placed), step_volume));
        }
    }
}

void play_jumps_and_landings(
    NonSend<online::NetState> net, Res<content::sounds::ResolvedSounds> sounds,
    Query<Entity, const ZizorUnit&, const transform::GlobalTransform&, Has<InAir>> walkers,
    MessageWriter<wc3::SoundCue> cues, Commands cmds) {
    const int local = heard_unit(*net);
    if (!sounds->footstep || local == nobody) {
        return;
    }
    for (auto [entity, unit, placed, in_air] : walkers) {
        if (static_cast<int>(unit.unit) != local) {
            continue;
        }
        const float height = height_above_floor(unit);
        const glm::vec3 at = feet_of(unit, placed);
        if (height > on_ground && !in_air) {
            cmds.entity(entity).insert(InAir{});
            cues.write(effect_cue(*sounds->footstep, at, push_off_volume));
            if (sounds->jump) {
                cues.write(
                    effect_cue(wc3::to_asset_path(sounds->jump->file), at, sounds->jump->volume));
            }
        } else if (height <= std::numeric_limits<float>::epsilon() && in_air) {
            cmds.entity(entity).remove<InAir>();
            cues.write(effect_cue(*sounds->footstep, at, landing_volume));
        }
    }
}

}  // namespace vornhall::play::sound
