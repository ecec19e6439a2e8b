/*
 * Turns sound requests into playing entities and keeps their volumes right until they end.
 * `play_sound_cues` passes each cue through the repeat, placement, burst and voice filters and
 * spawns what is left as an entity with a `PlayingSound`, whose volume `follow_playing_sounds`
 * then recomputes from the distance to the listener. Inserting `Stopping` hands a sound over to
 * `fade_out_stopping_sounds`, as the other systems that write sinks leave such entities out. Sinks
 * carry the sound's own volume and the loading fade, while channel and master gains are set on the
 * output by `apply_sound_volumes`. `SoundState` keeps the filters' memory, the random state and
 * the file handles between frames.
 */
#include "client/wc3/sound/sound.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/asset/server.hpp"
#include "engine/ecs/hierarchy.hpp"

namespace vornhall::wc3 {

using namespace vornhall::ecs;
using namespace sound_limits;
using transform::GlobalTransform;
using transform::Transform;

namespace {

/// Per second of frame time.
constexpr float fall_rate = 2.0f;
// Length of a full rise from 0 to 1: frame time is divided by it, whereas `fall_rate` multiplies,
// so a full fall takes 0.5 s and a full rise 1.5 s.
constexpr float rise_seconds = 1.5f;
/// Volume changes smaller than this are not passed on to the output.
constexpr float volume_step = 0.0001f;

// A one-shot competing for the `max_one_shots` places. Its volume includes the channel's gain, so
// sounds of different channels compare fairly, but not the loading fade.
struct Playing {
    Entity entity;
    float volume = 0.0f;
};

/// What one cue plays after the filters.
struct CuePlan {
    SoundPlacement placement = SoundPlacement::Unplaced;
    /// Cue volume times row volume.
    float base = 0.0f;
    /// After falloff and burst.
    float volume = 0.0f;
};

// Rows keep their own units and are converted at each falloff; 640 units become 10 m.
[[nodiscard]] float row_metres(float units) noexcept { return units / units_per_metre; }

[[nodiscard]] Transform transform_at(glm::vec3 position) {
    Transform placed;
    placed.translation = position;
    return placed;
}

// Takes the local transform as the world one, which holds only for an entity without a parent.
[[nodiscard]] GlobalTransform global_of(const Transform& placed) {
    return GlobalTransform{placed.to_matrix()};
}

// The matrix columns are normalized first because a quaternion can't express scale; each axis must
// therefore have a length above zero.
[[nodiscard]] glm::quat rotation_of(const GlobalTransform& global) {
    const glm::mat3 axes(glm::normalize(glm::vec3(global.matrix[0])),
                         glm::normalize(glm::vec3(global.matrix[1])),
                         glm::normalize(glm::vec3(global.matrix[2])));
    return glm::normalize(glm::quat_cast(axes));
}

void preload_all_small_files(const ManifestAsset& manifest, const asset::AssetServer& server,
                             SoundState& state);
void preload_rows(std::span<const std::string> names, const ManifestAsset& manifest,
                  const asset::AssetServer& server, SoundState& state);
[[nodiscard]] bool is_repeat(const SoundState& state, const SoundCue& cue, double now);
[[nodiscard]] std::optional<CuePlan> place_cue(const SoundCue& cue, const SoundRow& row,
                                               const Listener& listener);
[[nodiscard]] std::optional<float> burst_factor_of(SoundState& state, const std::string& name,
                                                   double now);
[[nodiscard]] std::uint64_t choose_variant(SoundState& state, const std::string& name,
                                           std::size_t files);
[[nodiscard]] float speed_of(const SoundCue& cue, const SoundRow& row, SoundState& state);
[[nodiscard]] asset::Handle<audio::AudioSource> file_handle(const asset::AssetServer& server,
                                                            SoundState& state,
                                                            const std::string& path, bool stream);

}  // namespace

// --- Helpers ---

float channel_gain(const SoundVolumes& volumes, SoundChannel channel) noexcept {
    // Starting from the effects volume gives a value outside the enum a defined result.
    float volume = volumes.effects;
    switch (channel) {
        case SoundChannel::Effects:
            break;
        case SoundChannel::Voice:
            volume = volumes.voice;
            break;
        case SoundChannel::Interface:
            volume = volumes.interface;
            break;
        case SoundChannel::Ambience:
            volume = volumes.ambience;
            break;
        case SoundChannel::Music:
            volume = volumes.music;
            break;
    }
    const float gain = volume * volumes.master;
    // The finite test comes first because a clamp does not turn NaN into a number. With volume 0.8
    // and master 0.5 the gain is 0.4.
    return std::isfinite(gain) ? std::clamp(gain, 0.0f, 1.0f) : 0.0f;
}

// Both distances must be in the same unit as `distance`. With near 10 and far 20, a distance of 15
// gives 0.5.
float falloff(float distance, float near, float far) noexcept {
    if (distance <= near) {
        return 1.0f;
    }
    // Testing near against far here also keeps the division below from having a zero divisor.
    if (near >= far || distance >= far) {
        return 0.0f;
    }
    return 1.0f - (distance - near) / (far - near);
}

// The state must not be zero, since the shifts and xors would then give zero forever. A 24-bit
// integer fits a float exactly, so the largest result is 16777215/16777216 and 1 is never reached.
float next_random(std::uint64_t& state) noexcept {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return static_cast<float>(state >> 40) * 0x1.0p-24f;
}

float sink_volume(const PlayingSound& sound, const LoadingFade& fade, bool spatial) noexcept {
    return sound.volume * fade.level * (spatial ? spatial_gain : 1.0f);
}

std::optional<float> model_event_volume(const Hush* hush, bool silent) noexcept {
    // Silence wins over a `Hush`. No value is different from 0: it tells the caller there is no
    // volume to cue at.
    if (silent) {
        return std::nullopt;
    }
    return hush != nullptr ? hush->volume : 1.0f;
}

// --- Systems ---

void count_down_loading_hold(ResMut<LoadingFade> fade) {
    // Leaving at zero keeps the unsigned count from wrapping to 255, and reading through `get`
    // does not mark the resource changed, which would make `apply_sound_volumes` run its full
    // pass.
    if (fade.get().hold == 0) {
        return;
    }
    --fade->hold;
}

void fade_loading_volume(Res<Time> time, ResMut<LoadingFade> fade) {
    const float dt = time->delta_secs();
    const LoadingFade& now = fade.get();
    float level = now.level;
    // Fading out is tested before the hold, so a hold delays only the rise. At level 1 a frame of
    // 0.1 s falls to 0.8; from 0 it would rise to about 0.067.
    if (now.fading_out) {
        level = std::max(now.level - fall_rate * dt, 0.0f);
    } else if (now.hold == 0) {
        level = std::min(now.level + dt / rise_seconds, 1.0f);
    }
    if (std::abs(level - now.level) > std::numeric_limits<float>::epsilon()) {
        fade->level = level;
    }
}

void place_ears(Res<Listener> listener,
                Query<const render::Camera&, const GlobalTransform&> cameras,
                Query<Transform&, With<Ears>> ears, Commands cmds) {
    if (!listener->position) {
        return;
    }
    // Identity rotation (w comes first), kept when no active 3D camera exists.
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    // NOTE: of several active 3D cameras the first in query order turns the ears.
    for (auto [camera, global] : cameras) {
        if (camera.is_active && camera.kind == render::CameraKind::Camera3d) {
            rotation = rotation_of(global);
            break;
        }
    }
    Transform placed = transform_at(*listener->position);
    placed.rotation = rotation;
    // The first ears entity is updated and ends the function, so the spawn below is reached only
    // when there is none.
    for (Mut<Transform> ear : ears) {
        ear.set_if_neq(placed);
        return;
    }
    cmds.spawn(Name{"ears"}, Ears{}, placed, global_of(placed), audio::SpatialListener{});
}

void stop_held_sounds(MessageReader<StopHeld> stops,
                      Query<Entity, const HeldBy&, Without<Stopping>> held, Query<Entity> alive,
                      Local<std::vector<Entity>> holders, Commands cmds) {
    // The list is a buffer reused between runs, so last run's holders must be cleared out before
    // the new ones are gathered.
    holders->clear();
    for (const StopHeld& stop : stops.read()) {
        holders->push_back(stop.holder);
    }
    for (auto [e, by] : held) {
        // A sound is left alone only if no stop names its holder and that holder still exists.
        if (std::ranges::find(*holders, by.holder) == holders->end() && alive.contains(by.holder)) {
            continue;
        }
        // `Stopping` takes the sound out of this query, so the fade is not restarted next frame,
        // and also out of `follow_playing_sounds`, so it fades at the place it last had.
        cmds.entity(e).remove<HeldBy>().insert(
            Stopping{.left = held_fade_seconds, .total = held_fade_seconds});
    }
}

void play_sound_cues(SoundRequests requests, SoundCueFiles files, Res<Time> time, SoundMix mix,
                     ResMut<SoundState> state,
                     Query<Entity, const PlayingSound&, Without<Stopping>> playing, Commands cmds) {
    // Names are copied into the system's local list so that they outlast frames without a
    // manifest.
    for (const PreloadSound& preload : requests.preloads.read()) {
        requests.waiting_preloads->push_back(preload.name);
    }
    const ManifestAsset* manifest = files.manifest_handle && files.manifests
                                        ? files.manifests->get(files.manifest_handle->handle)
                                        : nullptr;
    if (manifest == nullptr) {
        // NOTE: cues are dropped, not delayed, while there is no manifest; preloads wait.
        requests.cues.clear();
        return;
    }
    // NOTE: the clock is the player's own bookkeeping; counting it is no change to others.
    state.bypass_change_detection().clock += time->delta_secs();
    // The flag is set before loading and is never cleared here, so the pass over the manifest runs
    // once, in the first frame that has a manifest and the setting enabled.
    if (!state.get().preloaded && mix.preload_all->enabled) {
        state->preloaded = true;
        preload_all_small_files(*manifest, *files.server, *state);
    }
    if (!requests.waiting_preloads->empty()) {
        preload_rows(*requests.waiting_preloads, *manifest, *files.server, *state);
        requests.waiting_preloads->clear();
    }
    if (requests.cues.is_empty()) {
        return;
    }
    const double now = state.get().clock;
    // Snapshot of the one-shots already playing. Sounds that are stopping are not counted, and the
    // loop below updates the list itself so that cues of the same frame see each other.
    std::vector<Playing> voices;
    for (auto [e, sound] : playing) {
        if (sound.one_shot) {
            voices.push_back({e, channel_gain(*mix.volumes, sound.channel) * sound.volume});
        }
    }
    SoundState& memory = *state;
    for (const SoundCue& cue : requests.cues.read()) {
        const SoundRow* row = find_sound(*manifest, cue.name);
        // An unknown name or a repeat ends here, before the burst count or the random state is
        // touched.
        if (row == nullptr || is_repeat(memory, cue, now)) {
            continue;
        }
        std::optional<CuePlan> plan = place_cue(cue, *row, *mix.listener);
        if (!plan) {
            continue;
        }
        const float gain = channel_gain(*mix.volumes, cue.channel);
        if (!cue.looping) {
            // Counted after placement, so a cue that could not be placed uses up none of its
            // name's burst, while one found too quiet just below does.
            const std::optional<float> factor = burst_factor_of(memory, cue.name, now);
            if (!factor) {
                continue;
            }
            plan->volume *= *factor;
            // With a gain of 0.8, a volume of 0.006 gives 0.0048 and is dropped. Loops skip this
            // test because their volume can rise again as the listener comes nearer.
            if (gain * plan->volume < audible) {
                continue;
            }
        }
        if (row->sound_files.empty()) {
            continue;
        }
        const float final_volume = gain * plan->volume;
        if (!cue.looping && voices.size() >= max_one_shots) {
            // NOTE: of equally quiet sounds the first in the list goes.
            const auto quietest = std::ranges::min_element(
                voices, [](const Playing& a, const Playing& b) { return a.volume < b.volume; });
            // An equally loud newcomer loses, so a run of equal cues does not keep cutting off
            // sounds that have already begun.
            if (!(final_volume > quietest->volume)) {
                continue;
            }
            // The list entry is removed by copying the last one over it; its order carries no
            // meaning beyond breaking ties.
            cmds.despawn(quietest->entity);
            *quietest = voices.back();
            voices.pop_back();
        }
        const std::uint64_t variant = choose_variant(memory, cue.name, row->sound_files.size());
        const ManifestFile* file = find_file(*manifest, row->sound_files[variant]);
        if (file == nullptr || !std::holds_alternative<file_kind::Sound>(file->kind)) {
            continue;
        }
        const float speed = speed_of(cue, *row, memory);
        // Recorded only for cues that got this far, so a dropped cue does not make the next one of
        // its name count as a repeat.
        memory.last_played[cue.name] = {now, cue.position};
        // Takes effect only on the first load of a path, as `file_handle` returns a kept handle
        // whatever is asked for later.
        const bool streamed =
            cue.channel == SoundChannel::Ambience || cue.channel == SoundChannel::Music;
        const asset::Handle<audio::AudioSource> handle =
            file_handle(*files.server, memory, file->path, streamed);
        // Panning needs a place, the stereo switch and a positional row. It is decided at the
        // start; later volume updates read the flag from the sink.
        const bool spatial = cue.position && mix.volumes->stereo && row->positional;
        const PlayingSound sound{
            .placement = plan->placement,
            .offset = glm::vec3(0.0f),
            .position = cue.position.value_or(glm::vec3(0.0f)),
            .near = row->min_distance,
            .far = row->max_distance,
            .base_volume = plan->base,
            .volume = plan->volume,
            .one_shot = !cue.looping,
            .channel = cue.channel,
        };
        EntityCommands spawned =
            cmds.spawn(Name{fmt::format("sound {}", cue.name)}, audio::AudioPlayer{.file = handle},
                       audio::PlaybackSettings{.mode = cue.looping ? audio::PlaybackMode::Loop
                                                                   : audio::PlaybackMode::Despawn,
                                               .volume = sink_volume(sound, *mix.fade, spatial),
                                               .speed = speed,
                                               .paused = false,
                                               .spatial = spatial,
                                               .group = mix.channels->of(cue.channel)},
                       sound);
        // Only panned sounds get a transform, which is why `follow_playing_sounds` takes it as
        // optional. The distance falloff uses `PlayingSound::position` and works without one.
        if (spatial) {
            const Transform placed = transform_at(*cue.position);
            spawned.insert(placed, global_of(placed));
        }
        if (cue.held_by) {
            spawned.insert(HeldBy{*cue.held_by});
        }
        if (!cue.looping) {
            // The `playing` query was read before the loop, so the new sound is added by hand to
            // count toward the limit and to be replaceable by a louder cue of this frame.
            voices.push_back({spawned.id(), final_volume});
        }
    }
}

void follow_playing_sounds(
    Res<Listener> listener, Res<LoadingFade> fade,
    Query<PlayingSound&, const HeldBy*, Transform*, audio::AudioSink*, Without<Stopping>> sounds,
    Query<const GlobalTransform&> holders) {
    for (auto [sound, held, placed, sink] : sounds) {
        // One-shots and loops without a place keep their starting volume and do not move, even
        // when held.
        if (sound.get().placement == SoundPlacement::Unplaced) {
            continue;
        }
        if (held != nullptr) {
            // If the holder has no global transform to read, the sound keeps its last position and
            // still follows the listener's distance.
            if (auto holder = holders.get(held->holder)) {
                const glm::vec3 at = holder->translation();
                // The first sight of the holder fixes the offset. A sound at x = 3 with its holder
                // at x = 1 gets offset 2, and sits at x = 7 once the holder is at x = 5. The
                // holder's rotation plays no part.
                if (sound.get().placement == SoundPlacement::Fixed) {
                    sound->offset = sound.get().position - at;
                    sound->placement = SoundPlacement::Following;
                }
                const glm::vec3 position = at + sound.get().offset;
                if (sound.get().position != position) {
                    sound->position = position;
                }
                if (placed) {
                    placed.set_if_neq(transform_at(position));
                }
            }
        }
        const PlayingSound& now = sound.get();
        float volume = 0.0f;
        if (listener->position) {
            // Computed from `base_volume`, not from the current volume, so a loop that fell silent
            // comes back when the listener returns.
            volume = now.base_volume * falloff(glm::distance(now.position, *listener->position),
                                               row_metres(now.near), row_metres(now.far));
        }
        // The comparison is with the last volume passed on, so slow drift adds up until it passes
        // the step and is not lost.
        if (std::abs(volume - now.volume) <= volume_step) {
            continue;
        }
        sound->volume = volume;
        if (sink) {
            sink->volume = sink_volume(sound.get(), *fade, sink.get().spatial);
        }
    }
}

void fade_out_stopping_sounds(
    Res<Time> time, Res<LoadingFade> fade,
    Query<Entity, Stopping&, const PlayingSound&, audio::AudioSink*> sounds, Commands cmds) {
    const float dt = time->delta_secs();
    for (auto [e, stopping, sound, sink] : sounds) {
        stopping->left -= dt;
        const Stopping& now = stopping.get();
        // Checked before the sink is used below, which relies on it being present.
        if (!sink || now.left <= 0.0f) {
            cmds.despawn(e);
            continue;
        }
        // `PlayingSound::volume` stays as it was, so the share applies to the starting loudness
        // and the fade is linear: with 0.05 s of 0.15 s left, a third remains.
        const float share = now.total > 0.0f ? now.left / now.total : 0.0f;
        sink->volume = sink_volume(sound, *fade, sink.get().spatial) * share;
    }
}

void apply_sound_volumes(Res<SoundVolumes> volumes, Res<LoadingFade> fade,
                         Res<SoundChannels> channels, OptRes<audio::AudioOutput> output,
                         Query<const PlayingSound&, audio::AudioSink&, Without<Stopping>> sinks) {
    // A loading fade in motion changes the resource each frame, so the sinks follow it; at rest
    // the work is skipped.
    if (!volumes.is_changed() && !fade.is_changed()) {
        return;
    }
    if (output && output->engine != nullptr) {
        // Clamped like `channel_gain`, since the group volumes below are divided by this value.
        const float master =
            std::isfinite(volumes->master) ? std::clamp(volumes->master, 0.0f, 1.0f) : 0.0f;
        output->engine->set_master_volume(master);
        for (std::size_t i = 0; i < sound_channel_count; ++i) {
            const auto channel = static_cast<SoundChannel>(i);
            // NOTE: under the master, the group gives the channel's gain exactly, also
            // where the clamp of their product differs from the product of the clamps.
            const float gain = channel_gain(*volumes, channel);
            // With master 0.5 and effects 0.8 the gain is 0.4 and the group gets 0.8, which the
            // master brings back to 0.4. A master of 0 can't be divided by, so the gain is passed
            // as it is.
            output->engine->set_group_volume(channels->of(channel),
                                             master > 0.0f ? gain / master : gain);
        }
    }
    for (auto [sound, sink] : sinks) {
        const float volume = sink_volume(sound, *fade, sink.get().spatial);
        // Writing only on a difference avoids marking unchanged sinks as changed.
        if (sink.get().volume != volume) {
            sink->volume = volume;
        }
    }
}

void make_sound_channels(World& world) {
    audio::AudioOutput* output = world.get_resource<audio::AudioOutput>();
    if (output == nullptr || output->engine == nullptr) {
        return;
    }
    SoundChannels channels;
    // Groups are made in array order, and that index is the `SoundChannel` value by which
    // `SoundChannels::of` looks them up.
    for (audio::GroupId& group : channels.groups) {
        group = output->engine->create_group();
    }
    world.insert_resource(channels);
}

namespace {

void preload_all_small_files(const ManifestAsset& manifest, const asset::AssetServer& server,
                             SoundState& state) {
    for (const auto& [name, file] : manifest.files) {
        // The size limit is inclusive: a file of exactly 524,288 bytes is loaded.
        if (std::holds_alternative<file_kind::Sound>(file.kind) && file.size <= max_preload_bytes) {
            state.handles.insert_or_assign(file.path, server.load<audio::AudioSource>(file.path));
        }
    }
}

void preload_rows(std::span<const std::string> names, const ManifestAsset& manifest,
                  const asset::AssetServer& server, SoundState& state) {
    for (const std::string& name : names) {
        const SoundRow* row = find_sound(manifest, name);
        if (row == nullptr) {
            continue;
        }
        for (const std::string& file_name : row->sound_files) {
            if (const ManifestFile* file = find_file(manifest, file_name)) {
                // NOTE: the state keeps the handle: loading it now is the point.
                (void)file_handle(server, state, file->path, false);
            }
        }
    }
}

bool is_repeat(const SoundState& state, const SoundCue& cue, double now) {
    const auto last = state.last_played.find(cue.name);
    if (last == state.last_played.end()) {
        return false;
    }
    const auto& [time, where] = last->second;
    // Two placed cues match when less than 1 m apart, and two unplaced ones match; a placed and an
    // unplaced cue never do.
    const bool same_place =
        (where && cue.position && glm::distance(*where, *cue.position) < repeat_distance) ||
        (!where && !cue.position);
    // Strictly less: 0.04 s after the last play is a repeat, 0.05 s is not.
    return same_place && now - time < repeat_seconds;
}

std::optional<CuePlan> place_cue(const SoundCue& cue, const SoundRow& row,
                                 const Listener& listener) {
    // NOTE: a volume that is not a number plays as silence rather than poisoning the mix.
    const float requested = std::isfinite(cue.volume) ? cue.volume : 0.0f;
    // A cue volume of 20 is cut to 16, and with a row volume of 0.5 the base is 8. The row's
    // volume is not clamped.
    CuePlan plan{.base = std::clamp(requested, 0.0f, max_cue_volume) * row.volume};
    float reach = 1.0f;
    // Reads both optional positions unchecked, so each call must first make sure that the cue and
    // the listener have one.
    const auto heard = [&] {
        return falloff(glm::distance(*cue.position, *listener.position),
                       row_metres(row.min_distance), row_metres(row.max_distance));
    };
    if (cue.position && row.positional && cue.looping) {
        plan.placement = SoundPlacement::Fixed;
        // NOTE: without a listener the loop starts silent and is raised once there is one.
        reach = listener.position ? heard() : 0.0f;
    } else if (cue.position) {
        plan.placement = SoundPlacement::Unplaced;
        // A positional one-shot nobody can hear is refused, because its volume is set once and
        // would never be raised later. A row that is not positional plays at full reach.
        if (!listener.position) {
            if (row.positional) {
                return std::nullopt;
            }
        } else if (row.positional) {
            reach = heard();
        }
    }
    plan.volume = reach * plan.base;
    return plan;
}

std::optional<float> burst_factor_of(SoundState& state, const std::string& name, double now) {
    // An existing entry is left as it is; a new name starts a window now with count 0, which the
    // step below raises to 1.
    auto [at, added] = state.bursts.try_emplace(name, now, std::uint8_t{0});
    auto& [window, count] = at->second;
    // The window runs from its first cue and is not extended by later ones. Five cues at once get
    // 1, 1, 0.35, 0.35 and nothing.
    if (now - window >= burst_seconds) {
        window = now;
        count = 1;
        return 1.0f;
    }
    // The count stops at 255, since wrapping to 0 would let a long burst through again.
    if (count < std::numeric_limits<std::uint8_t>::max()) {
        ++count;
    }
    if (count <= 2) {
        return 1.0f;
    }
    if (count <= 4) {
        return burst_factor;
    }
    return std::nullopt;
}

std::uint64_t choose_variant(SoundState& state, const std::string& name, std::size_t files) {
    const std::uint64_t n = files;
    const auto last = state.last_variant.find(name);
    // The remembered index is checked against the present number of files, and a row with one file
    // has to repeat it.
    const bool avoid = last != state.last_variant.end() && last->second < n && n >= 2;
    // To avoid the last file, the draw is over one fewer and indices from the last one on move up.
    // With 3 files and last 1, a draw of 0 stays 0 and a draw of 1 becomes 2.
    const std::uint64_t m = avoid ? n - 1 : n;
    const float u = next_random(state.random);
    // The upper bound keeps the index below `m` however the float product rounds, and the inner
    // maximum keeps the subtraction from wrapping when `m` is 0.
    std::uint64_t i = std::min(static_cast<std::uint64_t>(std::floor(u * static_cast<float>(m))),
                               std::max<std::uint64_t>(m, 1) - 1);
    if (avoid && i >= last->second) {
        ++i;
    }
    state.last_variant[name] = i;
    return i;
}

float speed_of(const SoundCue& cue, const SoundRow& row, SoundState& state) {
    float speed = 0.0f;
    if (cue.pitch) {
        speed = *cue.pitch;
    } else {
        const float u = next_random(state.random);
        // Maps the draw from [0, 1) to [-1, 1) around the row's pitch: pitch 1, variance 0.1 and a
        // draw of 0.75 give 1.05. A cue with its own pitch uses no draw.
        speed = row.pitch * (1.0f + row.pitch_variance * (2.0f * u - 1.0f));
    }
    return std::max(speed, min_speed);
}

asset::Handle<audio::AudioSource> file_handle(const asset::AssetServer& server, SoundState& state,
                                              const std::string& path, bool stream) {
    if (const auto kept = state.handles.find(path); kept != state.handles.end()) {
        return kept->second;
    }
    asset::Handle<audio::AudioSource> handle =
        stream ? server.load_with_settings<audio::AudioSource>(
                     path, audio::AudioLoaderSettings{.stream = true})
               : server.load<audio::AudioSource>(path);
    // The stored copy keeps the file loaded after the sounds that played it are gone, and later
    // requests for this path find it above.
    state.handles.emplace(path, handle);
    return handle;
}

}  // namespace

}  // namespace vornhall::wc3
