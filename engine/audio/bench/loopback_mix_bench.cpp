// Software mixing cost: many voices mixed into one block of stereo frames, as video
// export and the tests do.

#include <cmath>
#include <memory>

#include <benchmark/benchmark.h>

#include "engine/audio/audio_engine.hpp"
#include "engine/audio/loopback_device.hpp"

namespace {

using namespace vornhall::audio;

Sound noise_sound(std::uint32_t channels) {
    auto sound = std::make_shared<SoundBuffer>();
    sound->sample_rate = 44100;
    sound->channels = channels;
    sound->samples.resize(44100 * 2 * channels);
    for (std::size_t i = 0; i < sound->samples.size(); ++i) {
        sound->samples[i] = std::sin(static_cast<float>(i) * 0.01f) * 0.1f;
    }
    return sound;
}

/// Mixes `range(0)` looping spatial voices at slightly different speeds, 1024 frames a block.
void mix_voices(benchmark::State& state) {
    auto owned = std::make_unique<LoopbackDevice>(LoopbackConfig{48000});
    LoopbackDevice* device = owned.get();
    AudioEngine engine(std::move(owned));
    const Sound mono = noise_sound(1);
    const Sound stereo = noise_sound(2);
    for (int i = 0; i < state.range(0); ++i) {
        PlaySettings settings;
        settings.looping = true;
        settings.speed = 0.9f + 0.01f * static_cast<float>(i);
        settings.position = glm::vec3(static_cast<float>(i) - 16.0f, 0.0f, -3.0f);
        engine.play(i % 4 == 0 ? stereo : mono, settings);
    }
    std::vector<float> out(1024 * 2);
    for (auto _ : state) {
        device->mix_into(out);
        engine.update();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * 1024 * state.range(0));
}
BENCHMARK(mix_voices)->Arg(1)->Arg(32)->Arg(128);

}  // namespace
