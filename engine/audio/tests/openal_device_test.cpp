/*
 * Runs the engine on OpenAL, on the default device in real time and on a loopback device that
 * renders on request. `AlRig` opens the loopback kind, gives it to an engine and keeps a pointer
 * to it; `render` then alternates small blocks with `update()`. Real-time tests poll with a sleep
 * and a deadline instead. If no device can be opened, a test is skipped, not failed. OpenAL does
 * the mixing, so the checks compare peaks and positions within tolerances, and often pass over the
 * first frames.
 */
#include "engine/audio/openal_device.hpp"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"
#include "engine/audio/audio_engine.hpp"
#include "engine/audio/tests/sound_files.hpp"

namespace vornhall::audio {
namespace {

constexpr std::uint32_t device_rate = 48000;

// NOTE: OpenAL Soft reads its driver list once, on its first call in the process; set
// before any test runs, the tests never reach a real sound card (a set value is kept).
const bool null_driver_chosen = ::setenv("ALSOFT_DRIVERS", "null", 0) == 0;

Sound tone(std::uint64_t frames, float amplitude, std::uint32_t sample_rate = device_rate) {
    auto sound = std::make_shared<SoundBuffer>();
    sound->sample_rate = sample_rate;
    sound->channels = 1;
    for (std::uint64_t i = 0; i < frames; ++i) {
        // One period is 2 * pi / 0.05, about 126 frames, so a window of 1024 frames holds several
        // crests and its peak comes close to `amplitude`.
        sound->samples.push_back(amplitude * std::sin(static_cast<float>(i) * 0.05f));
    }
    return sound;
}

// `from` counts frames, not samples, and is doubled to get an index into the interleaved output.
float peak(const std::vector<float>& stereo, int channel, std::size_t from = 0) {
    float most = 0.0f;
    for (std::size_t i = from * 2 + channel; i < stereo.size(); i += 2) {
        most = std::max(most, std::abs(stereo[i]));
    }
    return most;
}

/// An engine on an OpenAL loopback device, rendering on request.
struct AlRig {
    OpenAlDevice* device = nullptr;
    std::unique_ptr<AudioEngine> engine;

    // Opening is apart from construction so that a failure can be handed back, with its reason in
    // `message`, and turned into a skip.
    [[nodiscard]] bool open() {
        auto opened = open_openal_device({.loopback = true, .loopback_rate = device_rate});
        if (!opened) {
            message = opened.error();
            return false;
        }
        // Taken before the move below, which leaves `opened` holding a null pointer. The engine
        // owns the device from then on.
        device = opened->get();
        engine = std::make_unique<AudioEngine>(std::move(*opened));
        return true;
    }

    /// Renders `frames` frames in blocks, with the frame upkeep between blocks.
    std::vector<float> render(std::size_t frames) {
        std::vector<float> out;
        while (frames > 0) {
            // 1300 frames, for instance, go as 512, 512 and 276. Small blocks let `update()`
            // refill the queued buffers before they run dry.
            const std::size_t block = std::min<std::size_t>(frames, 512);
            auto part = device->render(block);
            EXPECT_TRUE(part) << part.error();
            out.insert(out.end(), part->begin(), part->end());
            engine->update();
            frames -= block;
        }
        return out;
    }

    std::string message;
};

// A macro because GTEST_SKIP returns from the function it stands in; in a helper it would leave
// only the helper and the test would go on. It also declares `rig` in the caller's scope.
#define VORNHALL_OPEN_AL_RIG(rig)                                     \
    AlRig rig;                                                        \
    if (!rig.open()) {                                                \
        GTEST_SKIP() << "no openal loopback device: " << rig.message; \
    }

TEST(OpenAlDevice, OpensTheDefaultDeviceAndPlaysToTheEnd) {
    // NOTE: without a sound card OpenAL Soft's null backend still mixes in real time.
    ASSERT_TRUE(null_driver_chosen);
    auto device = open_openal_device();
    if (!device) {
        GTEST_SKIP() << "no sound device: " << device.error();
    }
    EXPECT_GE((*device)->gain_limit(), 1.0f);
    // Asked before the device moves into the engine, after which `device` no longer holds it.
    EXPECT_FALSE((*device)->render(16)) << "only loopback devices render on request";
    AudioEngine engine(std::move(*device));
    const VoiceId voice = engine.play(tone(4800, 0.5f), {.volume = 2.0f});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    double furthest = 0.0;
    while (engine.is_playing(voice) && std::chrono::steady_clock::now() < deadline) {
        furthest = std::max(furthest, engine.position(voice).value_or(0.0));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        engine.update();
    }
    EXPECT_FALSE(engine.is_playing(voice));
    EXPECT_EQ(engine.take_finished(), std::vector<VoiceId>{voice});
    // The sound is 4800 frames or 0.1 s long, and no position read along the way may lie beyond
    // that.
    EXPECT_LE(furthest, 0.1);
}

TEST(OpenAlDevice, LoopRecoversAfterTheQueueRanDry) {
    ASSERT_TRUE(null_driver_chosen);
    auto device = open_openal_device({.buffer_frames = 512, .buffer_count = 2});
    if (!device) {
        GTEST_SKIP() << "no sound device: " << device.error();
    }
    AudioEngine engine(std::move(*device));
    const VoiceId loop = engine.play(tone(44100, 0.5f), {.looping = true});
    // Two buffers of 512 frames last about 23 ms; a stall ten times longer empties them.
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    engine.update();
    // A source that stopped because its queue ran empty must not be taken for a voice that reached
    // its end.
    ASSERT_TRUE(engine.is_playing(loop));
    const double after_stall = *engine.position(loop);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    double now = after_stall;
    while (now == after_stall && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        engine.update();
        now = *engine.position(loop);
    }
    // Tests for a different position, not a later one, since a loop may have wrapped round to a
    // smaller value.
    EXPECT_NE(now, after_stall) << "the loop did not start again";
    EXPECT_TRUE(engine.is_playing(loop));
}

TEST(OpenAlDevice, GainsAboveOneReachTheMix) {
    std::vector<float> out[3];
    const float volumes[] = {1.0f, 2.0f, 40.0f};
    // Kept outside the loop because each pass builds and destroys its own rig.
    float limit = 1.0f;
    for (int i = 0; i < 3; ++i) {
        VORNHALL_OPEN_AL_RIG(rig);
        limit = rig.device->gain_limit();
        // The tone is faint so that even 40 times its amplitude, 0.4, stays below full scale and
        // clipping cannot distort the ratio.
        rig.engine->play(tone(48000, 0.01f), {.volume = volumes[i]});
        out[i] = rig.render(4096);
    }
    ASSERT_LT(limit, 40.0f) << "the test wants a gain beyond OpenAL's own limit";
    // Leaves out the first 1024 frames, in which OpenAL may still be easing the gain in.
    const float base = peak(out[0], 0, 1024);
    // Keeps the divisions below from running on silence.
    ASSERT_GT(base, 0.009f);
    EXPECT_NEAR(peak(out[1], 0, 1024) / base, 2.0f, 0.02f);
    EXPECT_NEAR(peak(out[1], 1, 1024) / base, 2.0f, 0.02f);
    EXPECT_NEAR(peak(out[2], 0, 1024) / base, 40.0f, 0.4f);
}

TEST(OpenAlDevice, PanningMovesEnergyBetweenChannels) {
    VORNHALL_OPEN_AL_RIG(rig);
    rig.engine->play(tone(48000, 0.2f), {.position = glm::vec3(-10, 0, 0)});
    const auto out = rig.render(2048);
    // Straight to the left the near ear has gain 1.0 and the far one 0.5, hence the ratio of 2.
    EXPECT_NEAR(peak(out, 0, 1024) / peak(out, 1, 1024), 2.0f, 0.05f);
}

TEST(OpenAlDevice, LoopPlaysPastItsLengthAndPauseHoldsThePosition) {
    VORNHALL_OPEN_AL_RIG(rig);
    const VoiceId loop = rig.engine->play(tone(1000, 0.2f), {.looping = true});
    const VoiceId once = rig.engine->play(tone(1000, 0.2f));
    // Five rounds of 1000 frames and 120 more, which is the position expected below.
    const auto out = rig.render(5120);
    // The one-shot ended at frame 1000, so whatever sounds from 4000 on is the loop.
    EXPECT_GT(peak(out, 0, 4000), 0.1f);
    EXPECT_TRUE(rig.engine->is_playing(loop));
    EXPECT_FALSE(rig.engine->is_playing(once));
    EXPECT_EQ(rig.engine->take_finished(), std::vector<VoiceId>{once});
    EXPECT_NEAR(*rig.engine->position(loop) * device_rate, 120.0, 1.0);

    ASSERT_TRUE(rig.engine->pause(loop));
    const double held = *rig.engine->position(loop);
    const auto silent = rig.render(2048);
    // Only the output from frame 512 on has to be silent, which leaves room for the sound to die
    // away after the pause.
    EXPECT_LT(peak(silent, 0, 512), 1e-6f);
    EXPECT_EQ(*rig.engine->position(loop), held);
    ASSERT_TRUE(rig.engine->resume(loop));
    rig.render(512);
    // 120 + 512 = 632: the 2048 frames rendered during the pause do not count.
    EXPECT_NEAR(*rig.engine->position(loop) * device_rate, 632.0, 1.0);
}

TEST(OpenAlDevice, SpeedSetsThePace) {
    VORNHALL_OPEN_AL_RIG(rig);
    const VoiceId fast = rig.engine->play(tone(4096, 0.2f), {.speed = 2.0f});
    const VoiceId slow = rig.engine->play(tone(4096, 0.2f, device_rate / 2));
    rig.render(1024);
    // Positions are in seconds of the sound, so each is turned into frames with the sound's own
    // rate: 1024 * 2 = 2048 for the fast one and 1024 / 2 = 512 for the slow one.
    EXPECT_NEAR(*rig.engine->position(fast) * device_rate, 2048.0, 2.0);
    EXPECT_NEAR(*rig.engine->position(slow) * (device_rate / 2), 512.0, 2.0);
    // After 2560 frames in all the fast voice would be at 5120, past its 4096, and the slow one is
    // only at 1280.
    rig.render(1536);
    EXPECT_FALSE(rig.engine->is_playing(fast));
    EXPECT_TRUE(rig.engine->is_playing(slow));
}

TEST(OpenAlDevice, VoicesBeyondItsSourcesEndAtOnce) {
    VORNHALL_OPEN_AL_RIG(rig);
    ecs::LogCapture log;
    const Sound sound = tone(48000, 0.001f);
    std::vector<VoiceId> voices;
    for (int i = 0; i < 400; ++i) {
        voices.push_back(rig.engine->play(sound, {.looping = true}));
    }
    rig.render(512);
    // Voices that got no source are reported through the same list as those that ended, so callers
    // forget them in the usual way.
    const std::vector<VoiceId> refused = rig.engine->take_finished();
    EXPECT_FALSE(refused.empty()) << "openal gave out 400 sources";
    // No voice may get lost: each is either still counted or among the refused.
    EXPECT_EQ(rig.engine->voice_count() + refused.size(), voices.size());
    // One message for the whole batch, not one per refused voice.
    EXPECT_EQ(log.count("openal refused"), 1) << log.text();
    // Stopping the others frees their sources for new voices.
    for (const VoiceId voice : voices) {
        // The list still holds the refused ids; stopping a voice that is gone just returns false.
        rig.engine->stop(voice);
    }
    const VoiceId late = rig.engine->play(sound);
    rig.render(512);
    EXPECT_TRUE(rig.engine->is_playing(late));
}

class OpenAlStreaming : public testing::SoundFiles {};

TEST_F(OpenAlStreaming, MusicStreamsThroughQueuedBuffersToItsEnd) {
    VORNHALL_OPEN_AL_RIG(rig);
    const auto samples = testing::sine(20000, 2, device_rate, 300.0f, 0.25f);
    auto stream =
        open_sound_stream(write("music", testing::float_wav_kind, 2, device_rate, samples));
    ASSERT_TRUE(stream) << stream.error();
    const VoiceId voice = rig.engine->play(std::move(*stream), {.volume = 2.0f});
    // 38 blocks of 512 frames, which is 544 frames short of the end at 20000.
    const auto out = rig.render(19456);
    EXPECT_TRUE(rig.engine->is_playing(voice));
    // NOTE: OpenAL may ease a new source's gain in; the rest is the file, doubled.
    for (std::size_t i = 2048; i < out.size(); ++i) {
        ASSERT_NEAR(out[i], 2.0f * samples[i], 1e-4f) << i;
    }
    // Brings the total to 20480 frames, past the end of the file, and the updates in `render`
    // record the voice as finished.
    rig.render(1024);
    EXPECT_EQ(rig.engine->take_finished(), std::vector<VoiceId>{voice});
}

}  // namespace
}  // namespace vornhall::audio
