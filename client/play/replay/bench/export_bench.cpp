// The saved video's costly parts on the main thread: mixing one video frame's sound from 64
// playing sounds (1,600 frames at 30 fps, looping 44.1 kHz stereo data, placed around the
// listener), and cutting the padded rows of a read-back picture 1,080 pixels wide to tight ones.

#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/audio/audio_plugin.hpp"
#include "engine/transform/transform.hpp"

#include "client/play/replay/export.hpp"
#include "client/play/replay/sound_mix.hpp"
#include "client/wc3/sound/sound.hpp"

namespace vornhall::play::replay {
namespace {

// The generator starts from a fixed state, so every run mixes the same samples.
audio::Sound noise_sound(std::uint32_t rate, std::uint64_t frames) {
    auto buffer = std::make_shared<audio::SoundBuffer>();
    buffer->sample_rate = rate;
    buffer->channels = 2;
    // Two floats for each frame, one per channel: the 88,200 frames asked for below make 176,400
    // samples, two seconds of sound.
    buffer->samples.resize(frames * 2);
    std::uint32_t state = 12345;
    for (float& sample : buffer->samples) {
        state = state * 1664525u + 1013904223u;
        // The top 24 bits fit a float exactly; divided by 2^24 and shifted, they give values from
        // -0.5 up to just below 0.5.
        sample = static_cast<float>(state >> 8) / 16777216.0f - 0.5f;
    }
    return buffer;
}

void BM_MixSixtyFourVoices(benchmark::State& state) {
    ecs::World world;
    world.insert_resource(wc3::SoundVolumes{});
    world.spawn(wc3::Ears{}, transform::Transform{});
    const audio::Sound sound = noise_sound(44100, 44100 * 2);
    for (int i = 0; i < 64; ++i) {
        audio::PlaybackSettings settings;
        // Looping keeps all 64 voices playing however many frames the benchmark asks for.
        settings.mode = audio::PlaybackMode::Loop;
        settings.spatial = true;
        // Speeds run from 0.9 to 1.215, so the voices step through the one shared buffer at
        // different rates.
        settings.speed = 0.9f + 0.005f * static_cast<float>(i);
        wc3::PlayingSound playing;
        playing.volume = 0.2f;
        // An 8 × 8 grid with x and z from -4 to 3: voice 10 stands at x = -2, z = -3.
        world.spawn(audio::AudioPlayer{sound}, settings, playing,
                    transform::Transform::from_xyz(static_cast<float>(i % 8) - 4.0f, 0.0f,
                                                   static_cast<float>(i / 8) - 4.0f));
    }
    // One mixer serves all iterations, with frame numbers rising by one, as in a continuous
    // export.
    ReplayMixer mixer(30);
    std::uint32_t frame = 0;
    for (auto _ : state) {
        std::vector<float> out = mix_replay_audio(mixer, world, frame++);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * 64 * 1600);
}
BENCHMARK(BM_MixSixtyFourVoices)->Unit(benchmark::kMicrosecond);

void BM_TightRowsFullHd(benchmark::State& state) {
    // A tight row is 1080 × 4 = 4,320 bytes, so each padded row carries 32 bytes to drop.
    const std::vector<std::uint8_t> padded(std::size_t{4352} * 1080, 7);
    for (auto _ : state) {
        // `tight_rows` is handed its input by move, so each iteration needs a fresh copy, and that
        // copy is timed too.
        std::vector<std::uint8_t> bytes = padded;
        std::vector<std::uint8_t> tight = tight_rows(std::move(bytes), 1080, 1080, 4352);
        benchmark::DoNotOptimize(tight.data());
    }
    // The rate counts the padded input bytes, not the smaller output.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(padded.size()));
}
BENCHMARK(BM_TightRowsFullHd)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vornhall::play::replay
