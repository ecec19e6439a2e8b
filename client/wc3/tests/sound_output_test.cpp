// What the player hears: the sound module over the audio output's loopback mixer.

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include "engine/audio/tests/sound_files.hpp"
#include "engine/render/camera.hpp"

#include "client/wc3/sound/sound.hpp"
#include "client/wc3/tests/sound_app.hpp"

namespace vornhall::wc3 {
namespace {
namespace sound_output_test {

using namespace vornhall::ecs;
using testing::HeardSound;
using testing::SoundApp;

// Gives an unplaced cue that plays once; tests that need a loop or a position set it on the
// result.
SoundCue output_cue(std::string name, SoundChannel channel = SoundChannel::Effects,
               float volume = 1.0f) {
    SoundCue cue;
    cue.name = std::move(name);
    cue.channel = channel;
    cue.volume = volume;
    return cue;
}

/// The left and right sample of the next mixed frame.
std::pair<float, float> heard_now(SoundApp& sounds) {
    // One frame is two interleaved samples. Mixing moves playback on, so two calls hear two
    // different frames.
    const std::vector<float> out = sounds.mix(1);
    return {out[0], out[1]};
}

class SoundOutput : public audio::testing::SoundFiles {
protected:
    SoundOutput() : sounds(true) {}
    // The volumes are left as the app sets them, so each test here chooses its own before it
    // listens.
    void SetUp() override { ASSERT_TRUE(sounds.start()); }

    /// Plays a cue until it sounds; its entity.
    Entity start(SoundCue cue) {
        const std::vector<HeardSound> heard = sounds.play(std::move(cue));
        EXPECT_EQ(heard.size(), 1u);
        EXPECT_TRUE(sounds.until_started());
        // After a failed check there may be no sound to index, and an empty entity is returned in
        // its place.
        return heard.empty() ? Entity{} : heard[0].entity;
    }

    SoundApp sounds;
};

TEST_F(SoundOutput, ChannelGainsUnderTheMasterReachTheMix) {
    sounds.volumes() = SoundVolumes{0.5f, 0.8f, 0.6f, 0.4f, 0.2f, 1.0f, true};
    struct Case {
        SoundChannel channel;
        float gain;
    };
    // The expected gains are the master of 0.5 times the channel: 0.8 gives 0.4 for effects, 0.6
    // gives 0.3 for voice, and so on to 0.5 for music at 1.
    for (const Case c : {Case{SoundChannel::Effects, 0.4f}, Case{SoundChannel::Voice, 0.3f},
                         Case{SoundChannel::Interface, 0.2f}, Case{SoundChannel::Ambience, 0.1f},
                         Case{SoundChannel::Music, 0.5f}}) {
        const Entity e = start(output_cue("one", c.channel));
        const auto [left, right] = heard_now(sounds);
        EXPECT_FLOAT_EQ(left, 0.5f * c.gain) << static_cast<int>(c.channel);
        EXPECT_FLOAT_EQ(right, 0.5f * c.gain);
        // The sound must be gone before the next channel is tried, or both would add up in the
        // mix.
        sounds.world().despawn(e);
        sounds.frame(0.1);
    }
}

TEST_F(SoundOutput, TheMasterAndEveryChannelChangeWhatIsPlaying) {
    sounds.full_volumes();
    SoundCue effect = output_cue("one");
    effect.looping = true;
    SoundCue music = output_cue("two", SoundChannel::Music);
    music.looping = true;
    music.volume = 2.0f;
    start(effect);
    start(music);
    const float before = heard_now(sounds).first;
    // 0.5 from the effect, 2 × 0.125 or 2 × 0.25 from the music.
    EXPECT_TRUE(std::abs(before - 0.75f) < 1e-6f || std::abs(before - 1.0f) < 1e-6f) << before;
    sounds.volumes().master = 0.5f;
    sounds.frame();
    // The music's share may be either of two values, so later checks compare with what was first
    // heard.
    EXPECT_FLOAT_EQ(heard_now(sounds).first, before / 2.0f);
    sounds.volumes().music = 0.0f;
    sounds.frame();
    // With the music at 0 just the effect is left: its sample of 0.5 times the master of 0.5.
    EXPECT_FLOAT_EQ(heard_now(sounds).first, 0.25f);
}

TEST_F(SoundOutput, APlacedSoundIsLouderOnItsSide) {
    sounds.full_volumes();
    // Listener and sound are at the same height, so the sound lies exactly sideways and the
    // panning is at its limit.
    sounds.world().resource<Listener>().position = glm::vec3(0.0f, 1.8f, 0.0f);
    SoundCue cue = output_cue("near");
    cue.position = glm::vec3(3.0f, 1.8f, 0.0f);
    cue.looping = true;
    start(cue);
    // 3 m on a row full to 2 m and silent from 10 m: 7/8; all the way right: ears 0.5 and 1.
    const float heard = 0.5f * 7.0f / 8.0f * 4.0f / 3.0f;
    auto [left, right] = heard_now(sounds);
    EXPECT_NEAR(left, heard * 0.5f, 1e-5f);
    EXPECT_NEAR(right, heard, 1e-5f);

    // A camera turned half round swaps the sides.
    render::Camera camera;
    transform::Transform turned;
    turned.rotation = glm::angleAxis(glm::radians(180.0f), glm::vec3(0, 1, 0));
    // Until now there was no camera and the ears had their default direction, with +x on the
    // right. After the half turn the same place is on the left.
    sounds.world().spawn(camera, turned);
    sounds.frame();
    sounds.frame();
    std::tie(left, right) = heard_now(sounds);
    EXPECT_NEAR(left, heard, 1e-5f);
    EXPECT_NEAR(right, heard * 0.5f, 1e-5f);
}

TEST_F(SoundOutput, AVolumeOfSixteenIsSixteenTimesOne) {
    sounds.full_volumes();
    const Entity once = start(output_cue("quiet", SoundChannel::Effects, 1.0f));
    const float one = heard_now(sounds).first;
    EXPECT_FLOAT_EQ(one, 1.0f / 32.0f);
    sounds.world().despawn(once);
    sounds.frame(0.1);
    // The file's sample is 1/32, so sixteen times it is 0.5 and still fits the output range. A
    // volume capped at 1 would be caught here.
    start(output_cue("quiet", SoundChannel::Effects, 16.0f));
    EXPECT_FLOAT_EQ(heard_now(sounds).first, 16.0f * one);
}

TEST_F(SoundOutput, ALoopGoesOnAcrossItsEnd) {
    sounds.full_volumes();
    SoundCue cue = output_cue("ramp");
    cue.looping = true;
    start(cue);
    // The file is 1000 frames long, so 3017 frames cross its end three times and stop inside the
    // fourth pass.
    const std::vector<float> out = sounds.mix(3 * 1000 + 17);
    for (std::size_t i = 0; i < 3 * 1000 + 17; ++i) {
        // Frame 1017 is frame 17 of the second pass: 0.1 + 0.5 × 0.017 = 0.1085. The tolerance is
        // two steps of a 16-bit sample. A gap or a repeated frame at the seam would shift the ramp
        // from there on.
        const float ramp = 0.1f + 0.5f * static_cast<float>(i % 1000) / 1000.0f;
        ASSERT_NEAR(out[2 * i], ramp, 2.0f / 32768.0f) << "frame " << i;
    }
}

TEST_F(SoundOutput, MusicIsStreamedAndPlays) {
    sounds.full_volumes();
    start(output_cue("big", SoundChannel::Music));
    // The module keeps its handles by asset path, which leads from the cue's file to the loaded
    // source.
    const auto& kept =
        sounds.world().resource<SoundState>().handles.at(testing::path_of(sounds.pack, "big.wav"));
    const audio::AudioSource* source =
        sounds.world().resource<asset::Assets<audio::AudioSource>>().get(kept);
    ASSERT_NE(source, nullptr);
    EXPECT_TRUE(source->is_streamed());
    EXPECT_FLOAT_EQ(heard_now(sounds).first, 0.5f);
}

/// Sound files written by libsndfile, played through the sound module.
class SoundFileFormats : public audio::testing::SoundFiles {};

TEST_F(SoundFileFormats, WavOggAndMp3LoadAndPlay) {
    constexpr int rate = static_cast<int>(testing::sound_test_rate);
    for (const audio::testing::FileKind& kind :
         {audio::testing::wav_kind, audio::testing::ogg_kind, audio::testing::mp3_kind}) {
        SCOPED_TRACE(kind.name);
        // Which formats can be written depends on how the installed libsndfile was built.
        if (!audio::testing::can_write(kind, 1, rate)) {
            GTEST_SKIP() << "this libsndfile cannot write " << kind.name;
        }
        const std::vector<std::byte> bytes =
            bytes_of(write("tone", kind, 1, rate, audio::testing::sine(rate, 1, rate, 440.0f)));
        std::vector<std::uint8_t> raw(bytes.size());
        std::memcpy(raw.data(), bytes.data(), bytes.size());
        for (const SoundChannel channel : {SoundChannel::Effects, SoundChannel::Music}) {
            // A new app for each channel means the file is loaded afresh and no earlier sound is
            // left in the mix.
            SoundApp sounds(true);
            sounds.add_file("tone", std::string("sounds/tone.") + kind.extension, raw, "tone");
            ASSERT_TRUE(sounds.start());
            sounds.full_volumes();
            ASSERT_EQ(sounds.play(output_cue("tone", channel)).size(), 1u);
            ASSERT_TRUE(sounds.until_started());
            // A quarter second of a 440 Hz sine at 0.5 has a mean square near 1/8.
            const std::vector<float> out = sounds.mix(rate / 4);
            double square = 0.0;
            // The samples are interleaved, so steps of two read the left side alone. The mean
            // square is 0.5² / 2 = 0.125. It is compared instead of single samples because lossy
            // formats do not give back the exact wave.
            for (std::size_t i = 0; i < out.size(); i += 2) {
                square += static_cast<double>(out[i]) * out[i];
            }
            EXPECT_NEAR(square / static_cast<double>(out.size() / 2), 0.125, 0.03)
                << static_cast<int>(channel);
        }
    }
}

}  // namespace sound_output_test
}  // namespace
}  // namespace vornhall::wc3
