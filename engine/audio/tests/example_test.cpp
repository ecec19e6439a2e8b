// How the audio service is used: decode a short effect, stream a long track, play both
// on an engine, drive it once per frame and forget voices that ended by themselves.
// The loopback device stands in for the sound card; a game opens `open_openal_device()`.

#include <set>

#include <gtest/gtest.h>

#include "engine/audio/audio_engine.hpp"
#include "engine/audio/loopback_device.hpp"
#include "engine/audio/tests/sound_files.hpp"

namespace vornhall::audio {
namespace {

class AudioExample : public testing::SoundFiles {};

TEST_F(AudioExample, EffectAndMusicOverSeveralFrames) {
    const auto effect_path =
        write("hit", testing::wav_kind, 1, 44100, testing::sine(4410, 1, 44100));
    const auto music_path =
        write("track", testing::float_wav_kind, 2, 44100, testing::sine(88200, 2, 44100));

    // Short effects are decoded once and shared; long music is streamed.
    auto effect = load_sound(effect_path);
    ASSERT_TRUE(effect) << effect.error();
    auto music = open_sound_stream(music_path);
    ASSERT_TRUE(music) << music.error();

    auto owned = std::make_unique<LoopbackDevice>(LoopbackConfig{.sample_rate = 44100});
    LoopbackDevice& device = *owned;
    AudioEngine engine(std::move(owned));
    const GroupId effects = engine.create_group(0.8f);
    const GroupId tracks = engine.create_group(0.3f);
    engine.set_listener(listener_at(glm::vec3(0, 1.8f, 0), glm::quat(1, 0, 0, 0)));

    std::set<VoiceId> alive;
    alive.insert(engine.play(std::move(*music), {.group = tracks}));
    alive.insert(engine.play(
        *effect, {.volume = 4.0f / 3.0f, .group = effects, .position = glm::vec3(-2, 1.8f, -4)}));

    // One frame of a 60-frames-a-second game: mix (the sound card would pull), then upkeep.
    for (int frame = 0; frame < 120; ++frame) {
        [[maybe_unused]] const auto mixed = device.mix(735);
        engine.update();
        for (const VoiceId ended : engine.take_finished()) {
            alive.erase(ended);
        }
    }
    EXPECT_TRUE(alive.empty());
}

}  // namespace
}  // namespace vornhall::audio
