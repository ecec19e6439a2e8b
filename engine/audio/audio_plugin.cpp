#include "engine/audio/audio_plugin.hpp"

#include <algorithm>
#include <chrono>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/app/time.hpp"
#include "engine/asset/assets.hpp"
#include "engine/asset/server.hpp"
#include "engine/audio/openal_device.hpp"
#include "engine/audio/source.hpp"
#include "engine/core/log.hpp"
#include "engine/transform/transform.hpp"

namespace vornhall::audio {

using namespace vornhall::ecs;
using transform::GlobalTransform;
using transform::TransformSystems;

namespace {

void place_listener(Query<const SpatialListener&, const GlobalTransform&> listeners,
                    NonSend<AudioOutput> audio);
void start_audio_players(Query<Entity, const AudioPlayer&, const PlaybackSettings*,
                               const GlobalTransform*, Without<AudioSink>>
                             players,
                         NonSend<AudioOutput> audio, OptRes<asset::Assets<AudioSource>> files,
                         OptRes<asset::AssetServer> server, Commands cmds);
void apply_sink_changes(Query<const AudioSink&, Changed<AudioSink>> sinks,
                        NonSend<AudioOutput> audio);
void move_spatial_sounds(
    Query<const AudioSink&, const GlobalTransform&, Changed<GlobalTransform>> sounds,
    NonSend<AudioOutput> audio);
void advance_audio_output(NonSend<AudioOutput> audio, OptRes<RealTime> time,
                          Local<std::vector<float>> scratch, Local<double> owed_frames);
void end_finished_sounds(Query<Entity, const AudioSink&, const PlaybackSettings*> sinks,
                         NonSend<AudioOutput> audio, Commands cmds);
void on_audio_sink_removed(Trigger<OnRemove<AudioSink>> trigger, Query<const AudioSink&> sinks,
                           OptRes<AudioOutput> audio);

AudioOutput open_output(AudioOutputKind kind, std::uint32_t mixer_rate);
void end_player(Commands& cmds, Entity e, PlaybackMode mode, bool started);

}  // namespace

void AudioPlugin::build(App& app) const {
    app.insert_non_send_resource(open_output(output, mixer_rate))
        .configure_sets(PostUpdate, sets(AudioSystems::Play).after(TransformSystems::Propagate))
        .add_systems(PostUpdate,
                     chain(place_listener, start_audio_players, apply_sink_changes,
                           move_spatial_sounds, advance_audio_output, end_finished_sounds)
                         .in_set(AudioSystems::Play))
        .add_observer(on_audio_sink_removed);
}

namespace {

// NOTE: a clock-pulled mixer never mixes more than a second in one frame, so a long
// stall cannot make one frame allocate without bound.
constexpr double max_clock_frames_per_frame_seconds = 1.0;

void place_listener(Query<const SpatialListener&, const GlobalTransform&> listeners,
                    NonSend<AudioOutput> audio) {
    // NOTE: with several listeners the first in query order hears.
    auto first = listeners.begin();
    if (first == listeners.end()) {
        return;
    }
    auto [listener, global] = *first;
    const Listener placed{
        .left_ear = glm::vec3(global.matrix * glm::vec4(listener.left_ear, 1.0f)),
        .right_ear = glm::vec3(global.matrix * glm::vec4(listener.right_ear, 1.0f)),
        .law = listener.law,
    };
    if (!(placed == audio->engine->listener())) {
        audio->engine->set_listener(placed);
    }
}

/// What a player starts from: a decoded sound or a stream; neither while it waits.
struct PlayerSource {
    Sound sound{};
    std::unique_ptr<SampleSource> stream{};
    /// The player cannot start, ever.
    bool failed = false;
};

PlayerSource source_of(const AudioPlayer& player, const asset::Assets<AudioSource>* files,
                       const asset::AssetServer* server) {
    Sound sound = player.sound;
    std::shared_ptr<const std::vector<std::byte>> encoded = player.stream;
    if (sound == nullptr && encoded == nullptr && !player.file.id().is_null()) {
        const AudioSource* file = files != nullptr ? files->get(player.file) : nullptr;
        if (file == nullptr) {
            return {.failed = server != nullptr && server->load_state(player.file).is_failed()};
        }
        sound = file->sound;
        encoded = file->encoded;
    }
    if (sound != nullptr) {
        return {.sound = std::move(sound)};
    }
    if (encoded == nullptr) {
        return {};
    }
    auto stream = open_sound_stream(std::move(encoded));
    if (!stream) {
        log::warn("audio", "couldn't stream a sound: {}", stream.error());
        return {.failed = true};
    }
    return {.stream = std::move(*stream)};
}

void start_audio_players(Query<Entity, const AudioPlayer&, const PlaybackSettings*,
                               const GlobalTransform*, Without<AudioSink>>
                             players,
                         NonSend<AudioOutput> audio, OptRes<asset::Assets<AudioSource>> files,
                         OptRes<asset::AssetServer> server, Commands cmds) {
    for (auto [e, player, given, global] : players) {
        const PlaybackSettings settings = given != nullptr ? *given : PlaybackSettings{};
        PlayerSource source =
            source_of(player, files ? &files.get() : nullptr, server ? &server.get() : nullptr);
        if (source.failed) {
            end_player(cmds, e, settings.mode, false);
            continue;
        }
        if (source.sound == nullptr && source.stream == nullptr) {
            continue;
        }
        std::optional<glm::vec3> position;
        if (settings.spatial && global != nullptr) {
            position = global->translation();
        }
        const PlaySettings play{.looping = settings.mode == PlaybackMode::Loop,
                                .volume = settings.volume,
                                .speed = settings.speed,
                                .paused = settings.paused,
                                .group = settings.group,
                                .position = position};
        const VoiceId voice = source.sound != nullptr
                                  ? audio->engine->play(std::move(source.sound), play)
                                  : audio->engine->play(std::move(source.stream), play);
        cmds.entity(e).insert(AudioSink{.voice = voice,
                                        .volume = settings.volume,
                                        .speed = settings.speed,
                                        .paused = settings.paused,
                                        .spatial = settings.spatial});
    }
}

void apply_sink_changes(Query<const AudioSink&, Changed<AudioSink>> sinks,
                        NonSend<AudioOutput> audio) {
    AudioEngine& engine = *audio->engine;
    for (const AudioSink& sink : sinks) {
        if (!engine.is_playing(sink.voice)) {
            continue;
        }
        engine.set_volume(sink.voice, sink.volume);
        engine.set_speed(sink.voice, sink.speed);
        if (sink.paused) {
            engine.pause(sink.voice);
        } else {
            engine.resume(sink.voice);
        }
    }
}

void move_spatial_sounds(
    Query<const AudioSink&, const GlobalTransform&, Changed<GlobalTransform>> sounds,
    NonSend<AudioOutput> audio) {
    for (auto [sink, global] : sounds) {
        if (sink.spatial) {
            audio->engine->set_position(sink.voice, global.translation());
        }
    }
}

void advance_audio_output(NonSend<AudioOutput> audio, OptRes<RealTime> time,
                          Local<std::vector<float>> scratch, Local<double> owed_frames) {
    if (audio->mixes_by_clock && audio->mixer != nullptr && time) {
        const double rate = audio->mixer->sample_rate();
        *owed_frames += std::chrono::duration<double>(time->delta).count() * rate;
        *owed_frames = std::min(*owed_frames, rate * max_clock_frames_per_frame_seconds);
        const auto frames = static_cast<std::size_t>(*owed_frames);
        *owed_frames -= static_cast<double>(frames);
        scratch->resize(frames * 2);
        audio->mixer->mix_into(*scratch);
    }
    audio->engine->update();
}

void end_finished_sounds(Query<Entity, const AudioSink&, const PlaybackSettings*> sinks,
                         NonSend<AudioOutput> audio, Commands cmds) {
    const std::vector<VoiceId> finished = audio->engine->take_finished();
    if (finished.empty()) {
        return;
    }
    std::unordered_map<std::uint64_t, std::pair<Entity, PlaybackMode>> owners;
    for (auto [e, sink, settings] : sinks) {
        owners[sink.voice.value] = {e, settings != nullptr ? settings->mode : PlaybackMode::Once};
    }
    for (const VoiceId voice : finished) {
        const auto it = owners.find(voice.value);
        if (it == owners.end()) {
            continue;
        }
        const auto [e, mode] = it->second;
        end_player(cmds, e, mode, true);
    }
}

void on_audio_sink_removed(Trigger<OnRemove<AudioSink>> trigger, Query<const AudioSink&> sinks,
                           OptRes<AudioOutput> audio) {
    if (!audio || audio->engine == nullptr) {
        return;
    }
    if (auto sink = sinks.get(trigger.target())) {
        audio->engine->stop(sink->voice);
    }
}

AudioOutput mixer_output(std::uint32_t mixer_rate, bool mixes_by_clock) {
    auto mixer = std::make_unique<LoopbackDevice>(LoopbackConfig{.sample_rate = mixer_rate});
    AudioOutput output;
    output.mixer = mixer.get();
    output.mixes_by_clock = mixes_by_clock;
    output.engine = std::make_unique<AudioEngine>(std::move(mixer));
    return output;
}

AudioOutput open_output(AudioOutputKind kind, std::uint32_t mixer_rate) {
    switch (kind) {
        case AudioOutputKind::Loopback:
            return mixer_output(mixer_rate, false);
        case AudioOutputKind::Silent:
            return mixer_output(mixer_rate, true);
        case AudioOutputKind::SoundCard:
            break;
    }
    auto device = open_openal_device();
    if (!device) {
        log::warn("audio", "no sound output, sounds play silently: {}", device.error());
        return mixer_output(mixer_rate, true);
    }
    log::info("audio", "sound output on {}", (*device)->name());
    AudioOutput output;
    output.engine = std::make_unique<AudioEngine>(std::move(*device));
    return output;
}

void end_player(Commands& cmds, Entity e, PlaybackMode mode, bool started) {
    switch (mode) {
        case PlaybackMode::Despawn:
            cmds.entity(e).despawn();
            return;
        case PlaybackMode::Remove:
            cmds.entity(e).remove<AudioPlayer, PlaybackSettings, AudioSink>();
            return;
        case PlaybackMode::Once:
        case PlaybackMode::Loop:
            break;
    }
    // NOTE: a player that could never start is not tried again every frame.
    if (!started) {
        cmds.entity(e).remove<AudioPlayer>();
    }
}

}  // namespace
}  // namespace vornhall::audio
