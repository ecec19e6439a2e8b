// The video's own sound mix: chunk lengths, resampling, mono and pan, the soft limit, loops,
// ends, joining sounds already playing, gain ramps, vanished entities and late data.

#include "client/play/replay/sound_mix.hpp"

#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/app/time.hpp"
#include "engine/asset/assets.hpp"
#include "engine/audio/audio_asset.hpp"
#include "engine/audio/audio_plugin.hpp"
#include "engine/transform/transform.hpp"

#include "client/wc3/sound/sound.hpp"

namespace vornhall::play::replay {
namespace {

using audio::PlaybackMode;

/// A sound of `frames` frames whose sample i of channel c is `value(i, c)`.
audio::Sound make_sound(std::uint32_t rate, std::uint32_t channels, std::uint64_t frames,
                        const std::function<float(std::uint64_t, std::uint32_t)>& value) {
    auto buffer = std::make_shared<audio::SoundBuffer>();
    buffer->sample_rate = rate;
    buffer->channels = channels;
    buffer->samples.reserve(frames * channels);
    // Samples are interleaved: with two channels, frame 3 of channel 1 lands at index 3 * 2 + 1 =
    // 7.
    for (std::uint64_t i = 0; i < frames; ++i) {
        for (std::uint32_t c = 0; c < channels; ++c) {
            buffer->samples.push_back(value(i, c));
        }
    }
    return buffer;
}

// The default length is one second at 48 kHz, thirty chunks at 30 fps. The level is the same at
// every frame, so a test can read the gain straight off the output whatever the read position is.
audio::Sound constant_sound(float level, std::uint64_t frames = 48000) {
    return make_sound(48000, 1, frames, [=](std::uint64_t, std::uint32_t) { return level; });
}

/// A world whose channel volumes are all 1, so a sound's gain is its own volume.
struct MixWorld {
    MixWorld() {
        wc3::SoundVolumes full;
        full.master = full.effects = full.voice = full.interface = full.ambience = full.music =
            1.0f;
        world.insert_resource(full);
    }
    // Returns the entity so that a test can change its volume, place or fade between two chunks.
    ecs::Entity play(audio::AudioPlayer player, PlaybackMode mode = PlaybackMode::Once,
                     float volume = 1.0f, float speed = 1.0f) {
        wc3::PlayingSound playing;
        playing.volume = volume;
        audio::PlaybackSettings settings;
        settings.mode = mode;
        settings.speed = speed;
        return world.spawn(std::move(player), settings, playing);
    }
    ecs::Entity play(audio::Sound sound, PlaybackMode mode = PlaybackMode::Once,
                     float volume = 1.0f, float speed = 1.0f) {
        return play(audio::AudioPlayer{std::move(sound)}, mode, volume, speed);
    }
    // The mixer carries its voices and its count of produced frames from one call to the next, so
    // a test asks for frames 0, 1, 2 in order.
    std::vector<float> mix(std::uint32_t frame) { return mix_replay_audio(mixer, world, frame); }

    ecs::World world;
    // At 30 fps a chunk is 48,000 / 30 = 1600 frames, which is 3200 floats in stereo.
    ReplayMixer mixer{30};
};

TEST(SoundMix, ChunksAddUpToTheOutputRateEachSecond) {
    struct Case {
        std::uint32_t fps;
        std::vector<std::uint64_t> first;
    };
    // At 7 fps a chunk would need 6857.14 frames. The fractions add up until the seventh chunk
    // takes one more: 6 * 6857 = 41,142, and 48,000 - 41,142 = 6858. A rate of 0 gives the chunks
    // of 1 fps instead of dividing by zero.
    for (const Case& c : {Case{30, {1600, 1600, 1600}}, Case{60, {800, 800, 800}},
                          Case{7, {6857, 6857, 6857, 6857, 6857, 6857, 6858, 6857}},
                          Case{0, {48000, 48000}}}) {
        SCOPED_TRACE(c.fps);
        ecs::World world;
        ReplayMixer mixer(c.fps);
        std::uint64_t sum = 0;
        for (std::uint32_t frame = 0; frame < c.first.size(); ++frame) {
            const std::vector<float> out = mix_replay_audio(mixer, world, frame);
            EXPECT_EQ(out.size(), c.first[frame] * 2) << "frame " << frame;
            sum += out.size() / 2;
        }
        // The mixer counts frames, not floats, which is why the sum above halves the size of the
        // output.
        EXPECT_EQ(sum, mixer.produced);
    }
    // A whole second at 7 fps is exactly 48,000 frames.
    std::uint64_t produced = 0;
    for (std::uint32_t frame = 0; frame < 7; ++frame) {
        // The length depends on what was produced before, so the running sum goes back in; a
        // constant there would lose the carried fractions.
        produced += chunk_frames(frame, 7, produced);
    }
    EXPECT_EQ(produced, 48000u);
}

TEST(SoundMix, ResamplesLinearlyAtTheSoundsRateAndSpeedAndPlaysMonoOnBothSides) {
    // A mono ramp at 22,050 Hz: value i / 1000 at source frame i.
    const audio::Sound ramp =
        make_sound(22050, 1, 4000, [](std::uint64_t i, std::uint32_t) { return i / 1000.0f; });
    for (const float speed : {1.0f, 0.0f}) {
        SCOPED_TRACE(speed);
        MixWorld mix;
        mix.play(ramp, PlaybackMode::Once, 1.0f, speed);
        const std::vector<float> out = mix.mix(0);
        // One output frame moves 22,050 / 48,000 = 0.459375 source frames. Speed 0 is expected to
        // play at a hundredth of the rate, not to stand still. At speed 1, output frame 100 reads
        // source place 45.9375, between two samples, and the ramp gives 0.0459375.
        const double step = speed == 0.0f ? 0.459375 * 0.01 : 0.459375;
        for (const int k : {1, 2, 3, 100, 1000}) {
            const double expected = k * step / 1000.0;
            EXPECT_NEAR(out[k * 2], expected, 1e-6) << k;
            EXPECT_EQ(out[k * 2 + 1], out[k * 2]) << k;
        }
    }
}

TEST(SoundMix, PansAPlacedSoundByWhereTheListenerFaces) {
    struct Case {
        glm::vec3 at;
        float left;
        float right;
    };
    // Gain 0.3: fully right plays 2/3 of it left and 4/3 right; fully left the mirror; a sound
    // on the listener, or not spatial, plays centred.
    for (const Case& c : {Case{{5.0f, 0.0f, 0.0f}, 0.2f, 0.4f},
                          Case{{-5.0f, 0.0f, 0.0f}, 0.4f, 0.2f},
                          Case{{0.0f, 0.0f, 0.0f}, 0.3f, 0.3f},
                          Case{{0.0f, 0.0f, -5.0f}, 0.3f, 0.3f}}) {
        SCOPED_TRACE(c.at.x);
        MixWorld mix;
        mix.world.spawn(wc3::Ears{}, transform::Transform{});
        const ecs::Entity sound = mix.play(constant_sound(1.0f), PlaybackMode::Once, 0.3f);
        // The flag and the place are set before the first chunk is mixed, so the pan already holds
        // at the frame read below.
        mix.world.get_mut<audio::PlaybackSettings>(sound)->spatial = true;
        mix.world.insert(sound, transform::Transform::from_xyz(c.at.x, c.at.y, c.at.z));
        const std::vector<float> out = mix.mix(0);
        // Indices 20 and 21 are the left and right samples of output frame 10.
        EXPECT_NEAR(out[20], c.left, 1e-6);
        EXPECT_NEAR(out[21], c.right, 1e-6);
    }
    // A listener turned half round hears the right-hand sound on its left.
    MixWorld turned;
    transform::Transform ears;
    // Half a turn about the vertical axis swaps the listener's left and right, so a sound at x = 5
    // should match the mirrored case above. The angle is a rounded pi, hence the wider tolerance
    // below.
    ears.rotation = glm::angleAxis(3.14159265f, glm::vec3(0.0f, 1.0f, 0.0f));
    turned.world.spawn(wc3::Ears{}, ears);
    const ecs::Entity sound = turned.play(constant_sound(1.0f), PlaybackMode::Once, 0.3f);
    turned.world.get_mut<audio::PlaybackSettings>(sound)->spatial = true;
    turned.world.insert(sound, transform::Transform::from_xyz(5.0f, 0.0f, 0.0f));
    const std::vector<float> out = turned.mix(0);
    EXPECT_NEAR(out[20], 0.4f, 1e-5);
    EXPECT_NEAR(out[21], 0.2f, 1e-5);
}

TEST(SoundMix, SoftLimitKeepsTheKneeAndBendsPeaksBelowOne) {
    // Up to 0.8 the value must come back exactly, so quiet mixes are not coloured by the limiter.
    EXPECT_EQ(soft_limit(0.8f), 0.8f);
    EXPECT_EQ(soft_limit(-0.5f), -0.5f);
    // The expected numbers fit 0.8 + 0.2 * tanh((x - 0.8) / 0.2): at 1 that is 0.8 + 0.2 * 0.7616
    // = 0.9523.
    EXPECT_NEAR(soft_limit(1.0f), 0.952, 0.0005);
    EXPECT_NEAR(soft_limit(-1.0f), -0.952, 0.0005);
    EXPECT_NEAR(soft_limit(2.0f), 0.999998, 0.000002);
    // Equality is allowed because a float this close to the limit can round to exactly 1.
    EXPECT_LE(soft_limit(100.0f), 1.0f);
    // Two loud sounds summed stay within ±1 in the mix.
    MixWorld mix;
    mix.play(constant_sound(0.9f));
    mix.play(constant_sound(0.9f));
    const std::vector<float> out = mix.mix(0);
    // The limit applies to the sum, 0.9 + 0.9 = 1.8. Two sounds limited one by one could still add
    // up to more than 1.
    EXPECT_NEAR(out[0], soft_limit(1.8f), 1e-6);
    EXPECT_LT(out[0], 1.0f);
}

TEST(SoundMix, ALoopRestartsSampleExactAndAnEndedSoundStaysSilentOrGoes) {
    // Values start at 0.001, not 0, so a played first sample can be told from silence.
    const audio::Sound short_sound =
        make_sound(48000, 1, 100, [](std::uint64_t i, std::uint32_t) { return (i + 1) / 1000.0f; });
    MixWorld mix;
    const ecs::Entity looping = mix.play(short_sound, PlaybackMode::Loop);
    std::vector<float> out = mix.mix(0);
    ASSERT_EQ(out.size(), 3200u);
    for (std::size_t i = 0; i < 1600; ++i) {
        // The chunk holds 16 rounds of the 100 samples. Output frame 100 must read 0.001 again,
        // with no gap and no sample played twice at the seam.
        ASSERT_NEAR(out[i * 2], ((i % 100) + 1) / 1000.0f, 1e-7) << i;
    }
    // The loop has to go first, or it would add to the sums checked in the next chunk.
    mix.world.despawn(looping);

    const ecs::Entity once = mix.play(short_sound, PlaybackMode::Once);
    const ecs::Entity gone = mix.play(short_sound, PlaybackMode::Despawn);
    out = mix.mix(1);
    // Both play until their data runs out, then nothing; only the despawn-when-done one's
    // entity goes.
    EXPECT_NEAR(out[98 * 2], 2 * 0.099f, 1e-6);
    EXPECT_EQ(out[100 * 2], 0.0f);
    EXPECT_TRUE(mix.world.is_alive(once));
    EXPECT_FALSE(mix.world.is_alive(gone));
    out = mix.mix(2);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float x) { return x == 0.0f; }));
    // The finished sound's entity lives on, yet the silence above shows that a later chunk does
    // not start it again.
    EXPECT_TRUE(mix.world.is_alive(once));
}

TEST(SoundMix, TheFirstChunkJoinsASoundAtItsLivePosition) {
    ecs::App app;
    app.add_plugins(ecs::MinimalPlugins{}, transform::TransformPlugin{},
                    audio::AudioPlugin{audio::AudioOutputKind::Loopback});
    // Two seconds of 44.1 kHz data, value i / 100000 at frame i.
    const audio::Sound ramp = make_sound(44100, 1, 88200, [](std::uint64_t i, std::uint32_t) {
        return static_cast<float>(i) / 100000.0f;
    });
    wc3::PlayingSound playing;
    playing.volume = 1.0f;
    wc3::SoundVolumes full;
    full.master = full.effects = 1.0f;
    app.world().insert_resource(full);
    const ecs::Entity sound =
        app.world().spawn(audio::AudioPlayer{ramp}, audio::PlaybackSettings{}, playing);
    // The update starts the live voice and gives the entity the sink that is read below.
    app.update();
    audio::AudioOutput& output = app.world().resource<audio::AudioOutput>();
    ASSERT_NE(output.mixer, nullptr);
    std::vector<float> played(72000 * 2);
    // Pulling 72,000 stereo frames moves live playback on by 1.5 s at 48 kHz without waiting for
    // real time.
    output.mixer->mix_into(played);
    const audio::AudioSink* sink = app.world().get<audio::AudioSink>(sound);
    ASSERT_NE(sink, nullptr);
    const std::optional<double> at = output.engine->position(sink->voice);
    ASSERT_TRUE(at.has_value());
    ASSERT_NEAR(*at, 1.5, 1e-3);

    ReplayMixer mixer(30);
    const std::vector<float> out = mix_replay_audio(mixer, app.world(), 0);
    // At 1.5 s the ramp is at source frame 66,150, so the first sample should be about 0.6615. The
    // reported position is used because it may differ slightly from 1.5.
    const double skipped = std::floor(*at * 44100.0);
    EXPECT_NEAR(out[0], skipped / 100000.0, 1e-6);
    // A sound that starts after the first chunk starts at its beginning.
    const ecs::Entity later =
        app.world().spawn(audio::AudioPlayer{ramp}, audio::PlaybackSettings{}, playing);
    // With the first sound gone, the next chunk holds just the later one, and its first sample
    // shows where that one starts.
    app.world().despawn(sound);
    (void)later;
    const std::vector<float> next = mix_replay_audio(mixer, app.world(), 1);
    EXPECT_NEAR(next[0], 0.0f, 1e-7);
}

TEST(SoundMix, GainChangesRampAcrossAChunkAndAVanishedSoundFallsSilentAtOnce) {
    MixWorld mix;
    const ecs::Entity sound = mix.play(constant_sound(0.5f), PlaybackMode::Loop);
    std::vector<float> out = mix.mix(0);
    EXPECT_NEAR(out[1598 * 2], 0.5f, 1e-6);
    mix.world.get_mut<wc3::PlayingSound>(sound)->volume = 0.0f;
    out = mix.mix(1);
    for (const std::size_t i : {0u, 400u, 800u, 1599u}) {
        // The gain runs from the last chunk's 1 down to the new 0 across 1600 frames, which avoids
        // a click: frame 400 plays 0.5 * 0.75 = 0.375 and frame 800 plays 0.25.
        EXPECT_NEAR(out[i * 2], 0.5f * (1.0f - i / 1600.0f), 1e-5) << i;
    }
    // A fading sound plays at the fade's share of its volume.
    mix.world.get_mut<wc3::PlayingSound>(sound)->volume = 1.0f;
    mix.world.insert(sound, wc3::Stopping{0.05f, 0.2f});
    out = mix.mix(2);
    // The fade's share is 0.05 / 0.2 = 0.25. The gain ramps up to it from the 0 of the chunk
    // before, so it is checked at the last frame, where the ramp is all but done.
    EXPECT_NEAR(out[1599 * 2], 0.5f * 0.25f, 1e-3);

    mix.world.despawn(sound);
    out = mix.mix(3);
    EXPECT_TRUE(mix.mixer.voices.empty());
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float x) { return x == 0.0f; }));
}

TEST(SoundMix, DataNotLoadedYetStartsFromItsBeginningOnceItIs) {
    MixWorld mix;
    auto& files = mix.world.init_resource<asset::Assets<audio::AudioSource>>();
    // The handle is valid as an id, but no data stands behind it until the insert below.
    const asset::Handle<audio::AudioSource> file = files.reserve_handle();
    audio::AudioPlayer player;
    player.file = file;
    mix.play(player);
    std::vector<float> out = mix.mix(0);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float x) { return x == 0.0f; }));
    // No voice may exist yet: one made now could run on through the silence and skip the start of
    // the sound.
    EXPECT_TRUE(mix.mixer.voices.empty());

    const audio::Sound ramp =
        make_sound(48000, 1, 4000, [](std::uint64_t i, std::uint32_t) { return i / 10000.0f; });
    mix.world.resource<asset::Assets<audio::AudioSource>>().insert(file.id(),
                                                                    audio::AudioSource{ramp});
    out = mix.mix(1);
    // Had the waiting chunk counted as played, this sample would be source frame 1600, or 0.16.
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_NEAR(out[10 * 2], 10 / 10000.0f, 1e-7);
}

}  // namespace
}  // namespace vornhall::play::replay
