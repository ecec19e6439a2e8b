/*
 * Checks the engine's mixing arithmetic sample by sample on a loopback device, which produces
 * frames when a test asks for them. Sounds are built in memory by `ramp`, or written to a file for
 * the streaming test, so the expected output can be worked out beforehand. A `Rig` holds engine
 * and device together; its `mix` pulls a block and then runs `update()`, so the checks after it
 * see which voices ended in that block. Output is interleaved stereo: frame n has its left sample
 * at index 2n and its right one at 2n + 1.
 */
#include "engine/audio/audio_engine.hpp"

#include <cmath>
#include <numeric>

#include <gtest/gtest.h>

#include "engine/audio/loopback_device.hpp"
#include "engine/audio/tests/sound_files.hpp"

namespace vornhall::audio {
namespace {

constexpr std::uint32_t mix_rate = 48000;

/// A mono sound of `frames` frames counting up from `first` in steps of `step`.
Sound ramp(std::uint64_t frames, float first = 0.01f, float step = 0.0f,
           std::uint32_t sample_rate = mix_rate, std::uint32_t channels = 1) {
    auto sound = std::make_shared<SoundBuffer>();
    sound->sample_rate = sample_rate;
    sound->channels = channels;
    // Each value is computed from the frame index instead of being summed up, so rounding errors
    // do not pile up over long ramps. With the default step of 0 the sound is a constant level,
    // and every channel of a frame gets the same value.
    for (std::uint64_t i = 0; i < frames; ++i) {
        for (std::uint32_t c = 0; c < channels; ++c) {
            sound->samples.push_back(first + step * static_cast<float>(i));
        }
    }
    return sound;
}

/// An engine on a loopback device, with the device at hand.
struct Rig {
    // Must stay declared before `engine`: members are initialised in this order, and the engine's
    // initialiser writes this pointer. Declared after it, the `nullptr` default would run last and
    // wipe the pointer out.
    LoopbackDevice* device = nullptr;
    AudioEngine engine;

    explicit Rig(std::uint32_t sample_rate = mix_rate)
        : engine([this, sample_rate] {
              auto owned = std::make_unique<LoopbackDevice>(LoopbackConfig{sample_rate});
              // The bare pointer is taken before ownership moves on to the engine, so it may be
              // used only while `engine` lives.
              device = owned.get();
              return owned;
          }()) {}

    std::vector<float> mix(std::size_t frames) {
        auto out = device->mix(frames);
        engine.update();
        return out;
    }
};

// Sums squares, so positive and negative samples do not cancel out. Channel 0 is left and 1 is
// right.
float channel_energy(const std::vector<float>& stereo, int channel) {
    float sum = 0.0f;
    for (std::size_t i = channel; i < stereo.size(); i += 2) {
        sum += stereo[i] * stereo[i];
    }
    return sum;
}

TEST(AudioEngine, GainOfTwoDoublesTheAmplitude) {
    const Sound sound = ramp(2000, 0.1f, 0.0001f);
    std::vector<float> at[3];
    // The ramp reaches about 0.25 by frame 1499, so at volume 16 the output climbs to about 4.0. A
    // mix that clipped at 1.0 would break the ratio.
    const float volumes[] = {1.0f, 2.0f, 16.0f};
    for (int i = 0; i < 3; ++i) {
        // A fresh rig per volume makes each run start at the sound's first frame, so equal indices
        // can be compared.
        Rig rig;
        rig.engine.play(sound, {.volume = volumes[i]});
        at[i] = rig.mix(1500);
    }
    // Also guards the ratios below, which an all-zero output would satisfy.
    EXPECT_FLOAT_EQ(at[0][0], 0.1f);
    for (std::size_t s = 0; s < at[0].size(); ++s) {
        ASSERT_FLOAT_EQ(at[1][s], 2.0f * at[0][s]) << s;
        ASSERT_FLOAT_EQ(at[2][s], 16.0f * at[0][s]) << s;
    }
}

TEST(AudioEngine, GroupAndMasterVolumesMultiply) {
    Rig rig;
    const GroupId music = rig.engine.create_group(0.5f);
    const VoiceId voice = rig.engine.play(ramp(4000, 0.2f), {.volume = 2.0f, .group = music});
    // 0.2 * 2.0 * 0.5 = 0.2: the voice's gain and the group's cancel out here.
    EXPECT_FLOAT_EQ(rig.mix(10)[0], 0.2f);
    ASSERT_TRUE(rig.engine.set_group_volume(music, 0.25f));
    rig.engine.set_master_volume(3.0f);
    EXPECT_FLOAT_EQ(rig.mix(10)[1], 0.2f * 2.0f * 0.25f * 3.0f);
    // A default `GroupId` means no group, so the factor 0.25 drops out and 0.2 * 2 * 3 = 1.2 is
    // left.
    ASSERT_TRUE(rig.engine.set_group(voice, GroupId{}));
    EXPECT_FLOAT_EQ(rig.mix(10)[0], 0.2f * 2.0f * 3.0f);
    // Ids that no group has are refused, and the refused calls leave the volume of `music` at
    // 0.25.
    EXPECT_FALSE(rig.engine.set_group_volume(GroupId{99}, 1.0f));
    EXPECT_FALSE(rig.engine.set_group(voice, GroupId{99}));
    EXPECT_EQ(rig.engine.group_volume(music), 0.25f);
    EXPECT_EQ(rig.engine.group_volume(GroupId{99}), std::nullopt);
}

TEST(AudioEngine, OneShotFinishesOnceAndLoopPlaysPastItsLength) {
    Rig rig;
    const Sound sound = ramp(1000, 0.0f, 0.001f);
    const VoiceId once = rig.engine.play(sound);
    const VoiceId loop = rig.engine.play(sound, {.looping = true, .group = GroupId{}});
    ASSERT_TRUE(rig.engine.set_position(loop, std::nullopt));

    // 2500 frames take the one-shot past its end at 1000 and the loop through two whole rounds and
    // half of a third.
    const auto out = rig.mix(2500);
    // Frame 2400 holds the one-shot's silence plus the loop's frame 400 of its third round.
    EXPECT_FLOAT_EQ(out[2 * 2400], 0.4f);
    // In the last frame of the first round both voices add up. One frame later the loop is back at
    // its first sample, which is 0, and the one-shot adds nothing.
    EXPECT_FLOAT_EQ(out[2 * 999], 2 * 0.999f);
    EXPECT_FLOAT_EQ(out[2 * 1000], 0.0f);

    EXPECT_FALSE(rig.engine.is_playing(once));
    EXPECT_TRUE(rig.engine.is_playing(loop));
    // Taking the list empties it, so each ended voice is reported once.
    EXPECT_EQ(rig.engine.take_finished(), std::vector<VoiceId>{once});
    EXPECT_TRUE(rig.engine.take_finished().empty());
    // The position counts within the current round: 2500 - 2 * 1000 = 500 frames.
    EXPECT_NEAR(*rig.engine.position(loop), 500.0 / mix_rate, 1e-9);
    EXPECT_EQ(rig.engine.position(once), std::nullopt);

    // Ending the loop turns it into a one-shot that finishes at the end of its round.
    ASSERT_TRUE(rig.engine.set_looping(loop, false));
    // 500 frames of the round are left, so 3000 are more than enough to reach its end.
    rig.mix(3000);
    EXPECT_EQ(rig.engine.voice_count(), 0u);
}

TEST(AudioEngine, PauseHoldsThePosition) {
    Rig rig;
    const VoiceId voice = rig.engine.play(ramp(48000, 0.5f));
    rig.mix(480);
    const double before = *rig.engine.position(voice);
    EXPECT_NEAR(before, 0.01, 1e-9);

    ASSERT_TRUE(rig.engine.pause(voice));
    EXPECT_TRUE(rig.engine.is_paused(voice));
    const auto silent = rig.mix(4800);
    EXPECT_EQ(channel_energy(silent, 0) + channel_energy(silent, 1), 0.0f);
    EXPECT_EQ(*rig.engine.position(voice), before);

    ASSERT_TRUE(rig.engine.resume(voice));
    // The first frame after resuming is at full level already. The 480 frames mixed here bring the
    // position from 0.01 s to 0.02 s; the 4800 paused ones add nothing.
    EXPECT_FLOAT_EQ(rig.mix(480)[0], 0.5f);
    EXPECT_NEAR(*rig.engine.position(voice), 0.02, 1e-9);

    // Only 10 frames long, so it would be over within the next 100 if a voice started paused moved
    // on at all.
    const VoiceId held = rig.engine.play(ramp(10, 0.5f), {.paused = true});
    rig.mix(100);
    EXPECT_TRUE(rig.engine.is_playing(held));
    EXPECT_EQ(*rig.engine.position(held), 0.0);
}

TEST(AudioEngine, StopEndsAVoiceWithoutAFinishedNotice) {
    Rig rig;
    const VoiceId voice = rig.engine.play(ramp(100));
    EXPECT_TRUE(rig.engine.stop(voice));
    // Once stopped, the id is unknown to the engine, and each later call on it reports false.
    EXPECT_FALSE(rig.engine.stop(voice));
    EXPECT_FALSE(rig.engine.set_volume(voice, 1.0f));
    EXPECT_FALSE(rig.engine.pause(voice));
    const auto out = rig.mix(50);
    EXPECT_EQ(out[0], 0.0f);
    // The finished list is for voices that reach their own end, so callers that stop a voice must
    // do their own bookkeeping.
    EXPECT_TRUE(rig.engine.take_finished().empty());
}

TEST(AudioEngine, SpeedAndSampleRateSetThePace) {
    struct Case {
        const char* name;
        std::uint32_t sound_rate;
        float speed;
        std::size_t frames_to_finish;
    };
    // The last column is 1000 * mix_rate / sound_rate / speed. A half rate sound at normal speed
    // gives 1000 * 2 / 1 = 2000 output frames.
    const Case cases[] = {
        {"same rate", mix_rate, 1.0f, 1000},
        {"double speed", mix_rate, 2.0f, 500},
        {"half rate sound", mix_rate / 2, 1.0f, 2000},
        {"half rate at double speed", mix_rate / 2, 2.0f, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        const VoiceId voice =
            rig.engine.play(ramp(1000, 0.0f, 0.001f, c.sound_rate), {.speed = c.speed});
        // Checks two frames before the computed end and two after it, which leaves the resampler a
        // little room at the edge.
        rig.mix(c.frames_to_finish - 2);
        EXPECT_TRUE(rig.engine.is_playing(voice));
        rig.mix(4);
        EXPECT_FALSE(rig.engine.is_playing(voice));
    }

    // Halfway between two frames the resampler gives their mean.
    Rig rig;
    rig.engine.play(ramp(10, 0.0f, 0.1f, mix_rate / 2));
    const auto out = rig.mix(4);
    // At half the rate, output frame 1 falls at sound frame 0.5, between 0.0 and 0.1, and output
    // frame 2 falls on sound frame 1.
    EXPECT_FLOAT_EQ(out[2], 0.05f);
    EXPECT_FLOAT_EQ(out[4], 0.1f);
}

TEST(AudioEngine, BadVolumesAndSpeedsAreTamed) {
    Rig rig;
    const VoiceId voice =
        rig.engine.play(ramp(100000, 0.5f), {.volume = std::nanf(""), .speed = -3.0f});
    // A NaN volume is heard as 0, as is the negative one below. The voice still moves on while it
    // is silent.
    EXPECT_EQ(rig.mix(10)[0], 0.0f);
    ASSERT_TRUE(rig.engine.set_volume(voice, -1.0f));
    EXPECT_EQ(rig.mix(10)[0], 0.0f);
    ASSERT_TRUE(rig.engine.set_volume(voice, 1.0f));
    ASSERT_TRUE(rig.engine.set_speed(voice, std::numeric_limits<float>::infinity()));
    rig.mix(480);
    // The two silent mixes ran 20 frames at 1/64, the speed that -3 was raised to. Infinity then
    // counts as speed 1, so 480 frames add 480, which gives 480.3125 frames in all.
    EXPECT_NEAR(*rig.engine.position(voice), (20.0 / 64.0 + 480.0) / mix_rate, 1e-6);
}

TEST(AudioEngine, PanningMovesEnergyBetweenChannels) {
    struct Case {
        const char* name;
        PanLaw law;
        glm::vec3 where;
        float left;
        float right;
    };
    // Ear distance gives the nearer ear 1.0, the farther 0.5 and both 0.75 when centred. Equal
    // power keeps the sum of the squared gains at 1, hence sqrt(0.5) twice. Ahead is -z.
    const Case cases[] = {
        {"ear distance, centred ahead", PanLaw::EarDistance, {0, 0, -5}, 0.75f, 0.75f},
        {"ear distance, straight left", PanLaw::EarDistance, {-5, 0, 0}, 1.0f, 0.5f},
        {"ear distance, straight right", PanLaw::EarDistance, {7, 0, 0}, 0.5f, 1.0f},
        {"equal power, centred behind",
         PanLaw::EqualPower,
         {0, 0, 5},
         std::sqrt(0.5f),
         std::sqrt(0.5f)},
        {"equal power, straight left", PanLaw::EqualPower, {-5, 0, 0}, 1.0f, 0.0f},
        {"equal power, straight right", PanLaw::EqualPower, {5, 0, 0}, 0.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.engine.set_listener(Listener{.law = c.law});
        rig.engine.play(ramp(1000, 0.5f), {.position = c.where});
        const auto out = rig.mix(10);
        EXPECT_NEAR(out[0], 0.5f * c.left, 1e-5f);
        EXPECT_NEAR(out[1], 0.5f * c.right, 1e-5f);
    }

    // Moving the voice, or turning the listener, moves the energy over.
    Rig rig;
    const VoiceId voice =
        rig.engine.play(ramp(100000, 0.5f), {.looping = true, .position = glm::vec3(-3, 0, -1)});
    const auto before = rig.mix(100);
    EXPECT_GT(channel_energy(before, 0), channel_energy(before, 1));
    ASSERT_TRUE(rig.engine.set_position(voice, glm::vec3(3, 0, -1)));
    const auto moved = rig.mix(100);
    EXPECT_LT(channel_energy(moved, 0), channel_energy(moved, 1));
    // Turned half round about y, the right ear is where the left one was.
    rig.engine.set_listener(
        listener_at(glm::vec3(0), glm::angleAxis(std::numbers::pi_v<float>, glm::vec3(0, 1, 0))));
    const auto turned = rig.mix(100);
    EXPECT_GT(channel_energy(turned, 0), channel_energy(turned, 1));
    // A voice without a position is heard unpanned at its own volume.
    ASSERT_TRUE(rig.engine.set_position(voice, std::nullopt));
    const auto plain = rig.mix(10);
    // Exactly 0.5, not the 0.375 that a centred position would give under the ear distance law.
    EXPECT_FLOAT_EQ(plain[0], 0.5f);
    EXPECT_FLOAT_EQ(plain[1], 0.5f);
}

TEST(AudioEngine, StereoSoundsKeepTheirChannels) {
    auto sound = std::make_shared<SoundBuffer>(SoundBuffer{
        .sample_rate = mix_rate, .channels = 2, .samples = {0.25f, -0.5f, 0.25f, -0.5f}});
    Rig rig;
    rig.engine.play(sound, {.volume = 2.0f});
    // Asks for one frame more than the sound has; the third must be silent. The channels differ in
    // sign and size, so swapping or blending them would show.
    const auto out = rig.mix(3);
    EXPECT_EQ(out, (std::vector<float>{0.5f, -1.0f, 0.5f, -1.0f, 0.0f, 0.0f}));
}

TEST(Spatial, EarsAtOnePointHearEverythingCentred) {
    // With both ears at one point there is no left or right to measure along, so the gains fall
    // back to the centred 0.75 instead of dividing by zero. A NaN position takes the same way out.
    const Listener deaf{.left_ear = glm::vec3(1, 2, 3), .right_ear = glm::vec3(1, 2, 3)};
    EXPECT_EQ(pan_gains(deaf, glm::vec3(-100, 0, 0)), (EarGains{0.75f, 0.75f}));
    const Listener normal{};
    const float nan = std::nanf("");
    EXPECT_EQ(pan_gains(normal, glm::vec3(nan, 0, 0)), (EarGains{0.75f, 0.75f}));
    // The last argument is the distance from the head to each ear, so 10 - 2 and 10 + 2 along x.
    const Listener placed = listener_at(glm::vec3(10, 0, 0), glm::quat(1, 0, 0, 0), 2.0f);
    EXPECT_EQ(placed.left_ear, glm::vec3(8, 0, 0));
    EXPECT_EQ(placed.right_ear, glm::vec3(12, 0, 0));
}

class StreamedPlayback : public testing::SoundFiles {};

TEST_F(StreamedPlayback, MusicStreamsToItsEnd) {
    const auto samples = testing::sine(30000, 2, 44100);
    auto stream = open_sound_stream(write("music", testing::float_wav_kind, 2, 44100, samples));
    ASSERT_TRUE(stream) << stream.error();
    // Runs at the file's own rate, so nothing is resampled and output sample i is file sample i,
    // doubled.
    Rig rig(44100);
    const VoiceId voice = rig.engine.play(std::move(*stream), {.volume = 2.0f});
    const auto out = rig.mix(29990);
    EXPECT_TRUE(rig.engine.is_playing(voice));
    // The odd step lands on left and right samples in turn, so both channels are covered.
    for (std::size_t i = 0; i < out.size(); i += 997) {
        ASSERT_FLOAT_EQ(out[i], 2.0f * samples[i]) << i;
    }
    // 29990 frames are played already; these 20 cross the end at 30000.
    rig.mix(20);
    EXPECT_EQ(rig.engine.take_finished(), std::vector<VoiceId>{voice});
}

}  // namespace
}  // namespace vornhall::audio
