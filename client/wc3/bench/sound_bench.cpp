// The sound player under load: a frame of 500 cues with 32 sounds playing, how often each
// file is read, and the memory a 20-minute session with three streamed music tracks holds.

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <malloc.h>
#include <sndfile.h>

#include "client/wc3/sound/sound.hpp"
#include "client/wc3/tests/sound_app.hpp"

namespace {

using namespace vornhall;
using namespace vornhall::wc3;

/// Heap bytes in use, as the C library counts them.
std::size_t heap_in_use() { return mallinfo2().uordblks; }

/// 500 cues a frame over 40 names at scattered places, with 32 sounds already playing and a
/// listener: the repeat filter, bursts, falloff, the voice limit and spawning all work.
void play_500_cues_with_32_playing(benchmark::State& state) {
    testing::SoundApp sounds;
    if (!sounds.start()) {
        state.SkipWithError("the test manifest did not load");
        return;
    }
    sounds.world().resource<Listener>().position = glm::vec3(0.0f);
    for (int i = 0; i < 32; ++i) {
        SoundCue cue;
        cue.name = fmt::format("voice{}", i);
        cue.volume = 0.5f;
        sounds.cue(std::move(cue));
    }
    sounds.frame();
    std::uint64_t seed = 1;
    std::size_t played = 0;
    for (auto _ : state) {
        for (int i = 0; i < 500; ++i) {
            SoundCue cue;
            cue.name = i % 5 == 0 ? "near" : fmt::format("voice{}", i % 40);
            cue.position = glm::vec3(next_random(seed) * 20.0f - 10.0f, 0.0f,
                                     next_random(seed) * 20.0f - 10.0f);
            cue.volume = 0.2f + next_random(seed);
            sounds.cue(std::move(cue));
        }
        // NOTE: a tenth of a second a frame, so every frame starts new burst windows.
        sounds.frame(0.1);
        played = sounds.world().query<ecs::Entity, ecs::With<PlayingSound>>().count();
    }
    state.counters["sounds_after"] = static_cast<double>(played);
    int most_reads = 0;
    for (const auto& [source, file] : sounds.pack.manifest.files) {
        most_reads = std::max(most_reads, sounds.model.source().reads(file.path));
    }
    state.counters["most_reads_of_a_file"] = most_reads;
}
BENCHMARK(play_500_cues_with_32_playing)->Unit(benchmark::kMicrosecond);

/// The same frame without cues, for comparison.
void frame_without_cues(benchmark::State& state) {
    testing::SoundApp sounds;
    if (!sounds.start()) {
        state.SkipWithError("the test manifest did not load");
        return;
    }
    for (auto _ : state) {
        sounds.frame(0.1);
    }
}
BENCHMARK(frame_without_cues)->Unit(benchmark::kMicrosecond);

/// A minute of a stereo 48 kHz chord as an Ogg Vorbis file.
std::vector<std::uint8_t> music_file(float base_hz) {
    constexpr int rate = 48000;
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / fmt::format("vornhall-music-{}.ogg", ::getpid());
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 2;
    info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    SNDFILE* file = sf_open(path.string().c_str(), SFM_WRITE, &info);
    if (file == nullptr) {
        return {};
    }
    std::vector<float> block(2 * rate);
    for (int second = 0; second < 60; ++second) {
        for (int i = 0; i < rate; ++i) {
            const float t = static_cast<float>(second) + static_cast<float>(i) / rate;
            const float value =
                0.2f * std::sin(2.0f * std::numbers::pi_v<float> * base_hz * t) +
                0.1f * std::sin(2.0f * std::numbers::pi_v<float> * base_hz * 1.5f * t);
            block[2 * i] = value;
            block[2 * i + 1] = value;
        }
        sf_writef_float(file, block.data(), rate);
    }
    sf_close(file);
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    std::filesystem::remove(path);
    return bytes;
}

/// Twenty minutes at 60 frames a second, mixed as played, three music tracks one after
/// another (each looping until the next starts, then faded out). Reports the heap held two
/// seconds into the first and the third track, after five minutes and at the end, its peak,
/// the tracks' file bytes and the bytes the kept sound assets hold (every file played stays
/// loaded for the run, encoded).
void twenty_minutes_of_three_music_tracks(benchmark::State& state) {
    for (auto _ : state) {
        testing::SoundApp sounds(true);
        // NOTE: as in the game client, whose warm-up turns the preload off.
        sounds.world().resource<PreloadSounds>().enabled = false;
        std::size_t file_bytes = 0;
        for (int track = 0; track < 3; ++track) {
            std::vector<std::uint8_t> bytes = music_file(220.0f + 55.0f * track);
            if (bytes.empty()) {
                state.SkipWithError("this libsndfile cannot write Ogg Vorbis");
                return;
            }
            file_bytes += bytes.size();
            sounds.add_file(fmt::format("music{}", track), fmt::format("music/track{}.ogg", track),
                            std::move(bytes), fmt::format("music{}", track));
        }
        if (!sounds.start()) {
            state.SkipWithError("the test manifest did not load");
            return;
        }
        constexpr int fps = 60;
        constexpr int frames = 20 * 60 * fps;
        constexpr int track_frames = frames / 3;
        const std::size_t mix_frames = testing::sound_test_rate / fps;
        std::size_t at_start = 0;
        std::size_t at_five_minutes = 0;
        std::size_t third_begun = 0;
        std::size_t peak = 0;
        ecs::Entity playing;
        for (int frame = 0; frame < frames; ++frame) {
            if (frame % track_frames == 0) {
                if (!playing.is_null()) {
                    sounds.world().insert(playing, Stopping{0.15f, 0.15f});
                }
                SoundCue cue;
                cue.name = fmt::format("music{}", frame / track_frames);
                cue.looping = true;
                cue.channel = SoundChannel::Music;
                playing = sounds.play(std::move(cue)).at(0).entity;
            } else {
                sounds.frame(1.0 / fps);
            }
            (void)sounds.mix(mix_frames);
            if (frame == fps * 2) {
                at_start = heap_in_use();
            }
            if (frame == 5 * 60 * fps) {
                at_five_minutes = heap_in_use();
            }
            if (frame == 2 * track_frames + 2 * fps) {
                third_begun = heap_in_use();
            }
            peak = std::max(peak, heap_in_use());
        }
        const std::size_t at_end = heap_in_use();
        state.counters["heap_after_2s_kib"] = static_cast<double>(at_start) / 1024.0;
        state.counters["heap_after_5min_kib"] = static_cast<double>(at_five_minutes) / 1024.0;
        state.counters["heap_third_track_2s_kib"] = static_cast<double>(third_begun) / 1024.0;
        state.counters["heap_at_20min_kib"] = static_cast<double>(at_end) / 1024.0;
        state.counters["heap_peak_kib"] = static_cast<double>(peak) / 1024.0;
        state.counters["music_file_kib"] = static_cast<double>(file_bytes) / 1024.0;
        std::size_t kept = 0;
        for (const auto& [path, handle] : sounds.world().resource<SoundState>().handles) {
            const audio::AudioSource* source =
                sounds.world().resource<asset::Assets<audio::AudioSource>>().get(handle);
            if (source == nullptr) {
                continue;
            }
            kept += source->encoded ? source->encoded->size() : 0;
            kept += source->sound ? source->sound->samples.size() * sizeof(float) : 0;
        }
        state.counters["sound_assets_kib"] = static_cast<double>(kept) / 1024.0;
    }
}
BENCHMARK(twenty_minutes_of_three_music_tracks)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
