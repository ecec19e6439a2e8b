/*
 * Turns the movement of an instance's animation along its model's timeline into sounds, ground
 * decals and spawned models. For each instance the current place is compared with the one its
 * cursor stored, the cursor is moved on, and the event objects are then tested against the span in
 * between. An event whose key lies in that span is placed at its node's posed pivot and handled by
 * the kind of effect it holds. The cursor also remembers when each sound label last played, which
 * is what the sound gap is measured from.
 */
#include "client/wc3/effects/model_events.hpp"

#include <cmath>
#include <limits>
#include <string>
#include <variant>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/ecs/hierarchy.hpp"

#include "client/wc3/effects/decals.hpp"

namespace vornhall::wc3 {

using namespace vornhall::ecs;

namespace {

/// What an instance's events are played with this frame.
struct EventScene {
    // The references borrow from the asset store and the queries, so a scene is good for one
    // instance's turn in the loop and must not be kept.
    const ModelAsset& model;
    const ModelInstance& instance;
    EventCursor& cursor;
    /// The event volume; none on a silent model.
    std::optional<float> volume;
    /// Least seconds between two plays of one sound; 0 without a gap.
    float gap = 0.0f;
    const glm::mat4& root;
    const transform::GlobalTransform& placed;
};

/// The first key of `event` that the move passed, or none.
std::optional<std::uint32_t> passed_key(const EventObject& event, const TimelinePlace& place,
                                        std::optional<std::uint32_t> previous);
void play_sound(const EventScene& s, const event_effect::Sound& sound, glm::vec3 at, float now,
                MessageWriter<SoundCue>& cues);
void spawn_one_shot(const EventScene& s, const event_effect::Spawn& spawn, glm::vec3 at,
                    Commands& cmds);
/// The rotation of `matrix` with its scale taken out (none for a degenerate one).
glm::quat rotation_of(const glm::mat4& matrix);

}  // namespace

// With a sequence from 1000 to 2000, a time of 250.9 gives 1250 and a time of 5000 stops at 2000.
TimelinePlace timeline_place(const ModelAsset& model, const Wc3Animation& animation) noexcept {
    if (animation.sequence >= model.sequences.size()) {
        return {};
    }
    const Sequence& sequence = model.sequences[animation.sequence];
    // The largest 32-bit value rounds up to 2^32 as a float, so the comparison below must be "at
    // least": casting a float of that size to 32 bits is undefined.
    constexpr auto most = static_cast<float>(std::numeric_limits<std::uint32_t>::max());
    // NOTE: written so that NaN and negative times give 0.
    const float time = animation.time > 0.0f ? animation.time : 0.0f;
    const std::uint32_t into = time >= most ? std::numeric_limits<std::uint32_t>::max()
                                            : static_cast<std::uint32_t>(time);
    // The room left above the start is tested before adding, since the unsigned sum would wrap
    // round to a small time.
    const std::uint32_t reached = into > std::numeric_limits<std::uint32_t>::max() - sequence.start
                                      ? std::numeric_limits<std::uint32_t>::max()
                                      : sequence.start + into;
    return {sequence.start, sequence.end, std::min(reached, sequence.end)};
}

bool is_key_passed(std::uint32_t key, const TimelinePlace& place,
                   std::optional<std::uint32_t> previous) noexcept {
    if (key < place.start || key > place.end) {
        return false;
    }
    if (!previous) {
        return key <= place.now;
    }
    if (place.now >= *previous) {
        return *previous < key && key <= place.now;
    }
    // The time fell back, so the sequence wrapped. In 1000 to 2000, going from 1900 to 1100 fires
    // keys at 1950 and 1050 but not one at 1500.
    return key > *previous || key <= place.now;
}

void play_model_events(
    Query<const ModelInstance&, const Wc3Animation&, EventCursor&, Has<PlantedFeet>, Has<Silent>,
          const Hush*, const EventSoundGap*, const transform::GlobalTransform*, Without<Rehearsal>>
        instances,
    Query<const transform::GlobalTransform&> places, DecalFiles files, Res<Time> time,
    MessageWriter<SoundCue> cues, Commands cmds) {
    const ManifestAsset* manifest = files.manifests->get(files.manifest_handle->handle);
    const auto now = static_cast<float>(time->elapsed_secs());
    // The kit is built on frames that leave no decal too; borrowing the two stores past change
    // detection keeps that from counting as a change.
    DecalKit kit{cmds,
                 files.world.bypass_change_detection(),
                 files.loaded.bypass_change_detection(),
                 *files.images,
                 *files.mesh,
                 *files.server};
    for (auto [instance, animation, cursor, planted, silent, hush, gap, placed] : instances) {
        const ModelAsset* model = files.models->get(instance.model);
        if (model == nullptr) {
            continue;
        }
        const TimelinePlace place = timeline_place(*model, animation);
        const std::pair<std::uint64_t, std::uint32_t> reached{animation.sequence, place.now};
        // NOTE: a steady instance costs this one comparison.
        if (cursor.get().last == reached) {
            continue;
        }
        // A time stored for another sequence means nothing on this one, so it is dropped and the
        // keys count from the new sequence's start.
        std::optional<std::uint32_t> previous;
        if (cursor.get().last && cursor.get().last->first == animation.sequence) {
            previous = cursor.get().last->second;
        }
        // Stored before the checks below, so keys passed while the root or the node poses are not
        // ready are dropped and not played late. An instance whose model is missing never gets
        // this far and keeps its old place.
        cursor->last = reached;
        const auto root = places.get(instance.model_space);
        if (!root || placed == nullptr || instance.nodes.size() != model->nodes.size()) {
            continue;
        }
        const EventScene s{*model,
                           instance,
                           *cursor,
                           model_event_volume(hush, silent),
                           gap != nullptr ? gap->seconds : 0.0f,
                           (*root).matrix,
                           *placed};
        for (const EventObject& event : model->events) {
            if (event.global_sequence || event.node >= model->nodes.size() ||
                !passed_key(event, place, previous)) {
                continue;
            }
            // NOTE: the feet plant these; their prints come from the footsteps.
            if (planted && is_footprint_event(event, model->nodes.size())) {
                continue;
            }
            const glm::vec3 at = posed_pivot(*model, instance, event.node, s.root);
            if (const auto* sound = std::get_if<event_effect::Sound>(&event.effect)) {
                play_sound(s, *sound, at, now, cues);
            } else if (const auto* splat = std::get_if<Splat>(&event.effect)) {
                if (manifest != nullptr) {
                    spawn_event_decal(kit, *manifest, model->textures, event, *splat,
                                      {at.x, at.z}, placed->translation().y, s.root);
                }
            } else if (const auto* spawn = std::get_if<event_effect::Spawn>(&event.effect)) {
                spawn_one_shot(s, *spawn, at, cmds);
            }
        }
    }
}

namespace {

std::optional<std::uint32_t> passed_key(const EventObject& event, const TimelinePlace& place,
                                        std::optional<std::uint32_t> previous) {
    // Keys are tried in stored order and the first match ends the search, so a long frame that
    // passes three keys of one event still plays it once.
    for (const std::uint32_t key : event.times) {
        if (is_key_passed(key, place, previous)) {
            return key;
        }
    }
    return std::nullopt;
}

void play_sound(const EventScene& s, const event_effect::Sound& sound, glm::vec3 at, float now,
                MessageWriter<SoundCue>& cues) {
    if (!s.volume) {
        return;
    }
    const auto heard = s.cursor.sound_times.find(sound.label);
    // With a gap of 0.5, a sound played at 10.0 is refused at 10.3. The refusal does not store a
    // new time, so the sound can play again from 10.5. A gap of 0 refuses nothing while the clock
    // runs forward.
    if (heard != s.cursor.sound_times.end() && now - heard->second < s.gap) {
        return;
    }
    s.cursor.sound_times[sound.label] = now;
    SoundCue cue;
    cue.name = sound.label;
    cue.position = at;
    cue.volume = *s.volume;
    cues.write(std::move(cue));
}

void spawn_one_shot(const EventScene& s, const event_effect::Spawn& spawn, glm::vec3 at,
                    Commands& cmds) {
    transform::Transform placed;
    placed.translation = at;
    // The heading comes from the instance and not from the event's node. The scale is not taken
    // over, so a scaled unit does not resize what it spawns.
    placed.rotation = rotation_of(s.placed.matrix);
    // NOTE: no parent: the model stays where it was spawned when the unit moves on.
    cmds.spawn(Name{"spawned " + spawn.path}, Wc3Model{spawn.path, 1.0f, 1.0f}, OneShot{},
               placed);
}

glm::quat rotation_of(const glm::mat4& matrix) {
    glm::mat3 turn(matrix);
    for (int i = 0; i < 3; ++i) {
        const float length = glm::length(turn[i]);
        // Written as a negated comparison so that a NaN length also ends in the identity rotation.
        // The columns must have unit length before quat_cast, which expects a pure rotation.
        if (!(length > 1e-12f)) {
            return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
        }
        turn[i] /= length;
    }
    return glm::normalize(glm::quat_cast(turn));
}

}  // namespace

}  // namespace vornhall::wc3
