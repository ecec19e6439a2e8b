// What the water and the angler do around a line: the splash models, the sounds that only the
// angler hears, and the caught fish leaping from the bobber into the angler's hands.

#include <algorithm>
#include <cmath>
#include <string>

#include <fmt/format.h>

#include "engine/ecs/hierarchy.hpp"
#include "engine/render/material.hpp"

#include "client/base/states.hpp"
#include "client/play/fishing/fishing_internal.hpp"
#include "client/play/fishing/lines.hpp"
#include "client/play/scene/shapeshift.hpp"
#include "client/play/shared/shared.hpp"
#include "client/play/shared/sounds_record.hpp"
#include "client/wc3/model/records.hpp"
#include "client/wc3/sound/sound_names.hpp"

namespace vornhall::play::fishing::detail {

using namespace vornhall::ecs;
using transform::GlobalTransform;
using transform::Transform;

namespace {

/// The angler's hands above the hero's feet, metres.
constexpr float hands_height = 1.1f;
/// Over this last share of the leap the fish shrinks away to nothing.
constexpr float shrink_share = 0.2f;
/// How far ahead along its path the fish looks, as a share of the leap.
constexpr float look_ahead = 0.02f;

}  // namespace

void splash_at(Commands& cmds, glm::vec3 at, SplashKind kind) {
    const SplashLook look = splash_look(kind);
    const Entity splash = spawn_model_entity(cmds, look.model, at, look.scale, std::nullopt);
    // The two kinds of splash differ here: a ring is drawn at 0.4 opacity and does not get
    // `Silent`, while any other splash gets `Silent` and no opacity override.
    if (look.is_ring) {
        cmds.entity(splash).insert(wc3::Opacity{0.4f});
    } else {
        cmds.entity(splash).insert(wc3::Silent{});
    }
}

void angler_sound(MessageWriter<wc3::SoundCue>& cues,
                  const std::optional<content::sounds::FileSound>& sound, glm::vec3 at,
                  float loudness, bool mine) {
    // Both conditions are checked here so that callers can pass an unset sound or another player's
    // line without testing first.
    if (!mine || !sound) {
        return;
    }
    wc3::SoundCue cue;
    cue.name = wc3::to_asset_path(sound->file);
    cue.position = at;
    // The loudness scales the file's own volume: a sound at 0.8 with loudness 0.5 plays at 0.4.
    cue.volume = sound->volume * loudness;
    cues.write(std::move(cue));
}

// `now` must come from the same clock as in `move_leaps`, the elapsed seconds of `Time`, because
// the leap's progress is the difference of the two. Model and scale come from the family, the tint
// from the single fish.
void spawn_leap(Commands& cmds, glm::vec3 from, std::uint16_t unit, bool mine, float now,
                const content::fishing::Fish& fish, const content::fishing::Family& family) {
    Transform placed = Transform::from_xyz(from.x, from.y, from.z);
    placed.scale = glm::vec3(family.scale);
    // Tied to the world state, so a fish still in the air is removed when the player leaves. The
    // leap's target starts as its own origin until `move_leaps` finds the angler, and the family
    // scale is stored in `Leap` because the transform's scale is overwritten on each step.
    cmds.spawn(DespawnOnExit<InWorld>{InWorld{}}, Name{fmt::format("caught {}", fish.id)},
               wc3::Wc3Model{family.model, 1.0f, 1.0f},
               wc3::TeamColor{render::srgb_color(1.0f, 1.0f, 1.0f, 1.0f)},
               wc3::Tint{glm::vec3(fish.tint.r, fish.tint.g, fish.tint.b)}, wc3::Wc3Animation{},
               wc3::PlaySequence{"stand"}, wc3::Silent{}, placed,
               Leap{from, from, now, family.scale, unit, mine});
}

void move_leaps(Res<Time> time, OptRes<UnitEntities> units, OptRes<Sounds> sounds,
                Query<Entity, Leap&, Transform&> leaps, Query<const GlobalTransform&> placed,
                MessageWriter<wc3::SoundCue> cues, Commands cmds) {
    const float now = static_cast<float>(time->elapsed_secs());
    for (auto [entity, leap, at] : leaps) {
        // The target follows the hero while the fish flies. If the unit or its transform cannot be
        // found, the last known target stays, so the leap still runs to its end.
        if (units) {
            if (const auto hero = units->units.find(leap.get().unit); hero != units->units.end()) {
                if (auto world = placed.get(hero->second)) {
                    leap->to = world->translation() + glm::vec3(0.0f, hands_height, 0.0f);
                }
            }
        }
        // The clamp keeps progress at 0 if the start lies ahead of `now`, and at 1 after a long
        // frame.
        const float t = std::clamp((now - leap.get().started) / leap_seconds, 0.0f, 1.0f);
        // An arrived fish is despawned and skipped, so its transform is not written again. The
        // eating sound plays at the hands, and `angler_sound` drops it for other players' fish.
        if (t >= 1.0f) {
            cmds.despawn(entity);
            if (sounds && sounds->record) {
                angler_sound(cues, sounds->record->fishing.eat, leap.get().to, eat_loudness,
                             leap.get().mine);
            }
            continue;
        }
        const glm::vec3 p = leap_point(leap.get().from, leap.get().to, t);
        // The heading comes from the path itself: the difference between the point slightly ahead
        // and the present one. Near the end the look-ahead stops at 1, so at t = 0.99 it spans
        // only 0.01.
        const float ahead = std::min(t + look_ahead, 1.0f);
        const glm::vec3 d = leap_point(leap.get().from, leap.get().to, ahead) - p;
        const float inverse = 1.0f / glm::length(d);
        // If both points coincide, the inverse length is infinite and the fish keeps its previous
        // rotation, which avoids writing NaN into the transform.
        if (std::isfinite(inverse) && inverse > 0.0f) {
            at->rotation =
                turn_onto(glm::vec3(1.0f, 0.0f, 0.0f), d * inverse, glm::vec3(0.0f, 1.0f, 0.0f));
        }
        at->translation = p;
        // Full size until 0.8 of the leap, then a linear shrink: at t = 0.9 the factor is 0.1 /
        // 0.2 = 0.5, so the fish has half its family scale.
        at->scale = glm::vec3(std::min((1.0f - t) / shrink_share, 1.0f) * leap.get().scale);
    }
}

}  // namespace vornhall::play::fishing::detail
