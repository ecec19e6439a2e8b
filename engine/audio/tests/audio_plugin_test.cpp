/*
 * Runs the audio plugin in a small app and checks that entities, their sinks and the engine's
 * voices stay in step. A test spawns an `AudioPlayer` with `PlaybackSettings` and calls
 * `app.update()`, which starts a voice and puts an `AudioSink` on the entity; then it pulls frames
 * and compares levels. Sounds that ended and edits to a sink are picked up by the next `update()`,
 * so the order of mixing and updating matters in each test. Removing a sink or despawning its
 * entity silences the voice at once.
 */
#include "engine/audio/audio_plugin.hpp"

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"
#include "engine/app/time.hpp"
#include "engine/transform/transform.hpp"

namespace vornhall::audio {
namespace {
namespace audio_plugin_test {

using namespace vornhall::ecs;
using transform::Transform;
using transform::TransformPlugin;

constexpr std::uint32_t rate = 48000;

// A constant level makes the expected sum the same at whatever frame the sound has reached.
Sound level(std::uint64_t frames, float value) {
    auto sound = std::make_shared<SoundBuffer>();
    sound->sample_rate = rate;
    sound->channels = 1;
    sound->samples.assign(frames, value);
    return sound;
}

/// An app with the audio plugin on a loopback mixer that the test pulls.
struct AudioApp {
    App app;

    explicit AudioApp(AudioOutputKind output = AudioOutputKind::Loopback) {
        app.add_plugins(MinimalPlugins{}, TransformPlugin{}, AudioPlugin{.output = output});
    }
    World& world() { return app.world(); }
    AudioOutput& output() { return world().resource<AudioOutput>(); }
    AudioEngine& engine() { return *output().engine; }
    // Only for the loopback output: `mixer` may be null when a sound card plays, and the tests of
    // the other outputs do not call this.
    std::vector<float> mix(std::size_t frames) { return output().mixer->mix(frames); }
};

TEST(AudioPlugin, EndsOneShotsAsTheirModeSays) {
    AudioApp audio;
    const Sound sound = level(1000, 0.25f);
    // With default settings the entity keeps both its player and its sink after the sound has
    // ended.
    Entity once = audio.world().spawn(AudioPlayer{sound}, PlaybackSettings{});
    Entity despawned =
        audio.world().spawn(AudioPlayer{sound}, PlaybackSettings{.mode = PlaybackMode::Despawn});
    Entity cleared =
        audio.world().spawn(AudioPlayer{sound}, PlaybackSettings{.mode = PlaybackMode::Remove});
    Entity looping =
        audio.world().spawn(AudioPlayer{sound}, PlaybackSettings{.mode = PlaybackMode::Loop});
    audio.app.update();
    for (Entity e : {once, despawned, cleared, looping}) {
        ASSERT_TRUE(audio.world().has<AudioSink>(e));
        EXPECT_TRUE(audio.engine().is_playing(audio.world().get<AudioSink>(e)->voice));
    }
    EXPECT_FLOAT_EQ(audio.mix(500)[0], 4 * 0.25f);
    audio.app.update();
    // An update in the middle of the sounds must not start second voices for players that have a
    // sink already.
    EXPECT_EQ(audio.engine().voice_count(), 4u);

    // 500 + 600 = 1100 frames take the three one-shots past their end at 1000, while the loop is
    // in its second round.
    audio.mix(600);
    audio.app.update();
    // The sink stays on as the mark that this player has had its turn; a player without one would
    // be started again.
    EXPECT_TRUE(audio.world().has<AudioSink>(once));
    EXPECT_FALSE(audio.world().is_alive(despawned));
    EXPECT_TRUE(audio.world().is_alive(cleared));
    // The player has to go along with the sink, or the next update would take the entity for a new
    // sound.
    EXPECT_FALSE(audio.world().has<AudioPlayer>(cleared));
    EXPECT_FALSE(audio.world().has<AudioSink>(cleared));
    EXPECT_EQ(audio.engine().voice_count(), 1u);
    // The finished one-shot is not started again.
    audio.app.update();
    EXPECT_EQ(audio.engine().voice_count(), 1u);
    EXPECT_FLOAT_EQ(audio.mix(10)[0], 0.25f);
}

TEST(AudioPlugin, SinkChangesReachTheMixAndRemovingItStopsTheSound) {
    AudioApp audio;
    Entity e = audio.world().spawn(AudioPlayer{level(100000, 0.25f)},
                                   PlaybackSettings{.mode = PlaybackMode::Loop, .volume = 2.0f});
    audio.app.update();
    EXPECT_FLOAT_EQ(audio.mix(10)[0], 0.5f);

    // The sink's volume replaces the one from the settings: 0.25 * 16 = 4.0, not 8.0. The value
    // above 1.0 also shows that the plugin does not cap it.
    audio.world().get_mut<AudioSink>(e)->volume = 16.0f;
    audio.app.update();
    EXPECT_FLOAT_EQ(audio.mix(10)[1], 4.0f);

    audio.world().get_mut<AudioSink>(e)->paused = true;
    audio.app.update();
    // The id is copied out now because the sink that holds it is removed further down.
    const VoiceId voice = audio.world().get<AudioSink>(e)->voice;
    const double held = *audio.engine().position(voice);
    EXPECT_EQ(audio.mix(10)[0], 0.0f);
    EXPECT_EQ(*audio.engine().position(voice), held);

    audio.world().remove<AudioSink>(e);
    // There is no `update()` in between: removing the sink stops the voice by itself, and so does
    // the despawn below.
    EXPECT_FALSE(audio.engine().is_playing(voice));
    // The player is still there, so it starts afresh.
    audio.app.update();
    EXPECT_TRUE(audio.world().has<AudioSink>(e));
    audio.world().despawn(e);
    EXPECT_EQ(audio.engine().voice_count(), 0u);
    EXPECT_EQ(audio.mix(10)[0], 0.0f);
}

TEST(AudioPlugin, SpatialSoundsFollowTheirEntityBetweenTheEars) {
    AudioApp audio;
    // Ears and sound share the height 1.8, so the sound lies exactly along one axis and the gains
    // come out round.
    Transform facing = Transform::from_xyz(0, 1.8f, 0);
    Entity ears = audio.world().spawn(facing, SpatialListener{});
    Entity sound = audio.world().spawn(
        Transform::from_xyz(-10, 1.8f, 0), AudioPlayer{level(100000, 0.5f)},
        PlaybackSettings{.mode = PlaybackMode::Loop, .volume = 4.0f / 3.0f, .spatial = true});
    // Has a `Transform` but is not spatial, so it adds 0.25 to both ears wherever it stands.
    Entity plain =
        audio.world().spawn(Transform::from_xyz(-10, 0, 0), AudioPlayer{level(100000, 0.25f)},
                            PlaybackSettings{.mode = PlaybackMode::Loop});
    audio.app.update();
    auto out = audio.mix(4);
    // The left ear has gain 1.0 and the right 0.5. With the volume of 4/3 that gives about 0.917
    // and 0.583.
    EXPECT_NEAR(out[0], 0.5f * 4.0f / 3.0f + 0.25f, 1e-5f);
    EXPECT_NEAR(out[1], 0.5f * 4.0f / 3.0f * 0.5f + 0.25f, 1e-5f);

    audio.world().get_mut<Transform>(sound)->translation = glm::vec3(0, 1.8f, -5);
    audio.app.update();
    out = audio.mix(4);
    EXPECT_NEAR(out[0], 0.5f + 0.25f, 1e-5f) << "centred: the 4/3 gives back the volume";
    EXPECT_NEAR(out[1], 0.5f + 0.25f, 1e-5f);

    // Turning the listener about y by a quarter to the left puts the sound on the right.
    audio.world().get_mut<Transform>(ears)->rotation =
        glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
    audio.app.update();
    out = audio.mix(4);
    EXPECT_LT(out[0], out[1]);
    // The listener now faces -x, so the sound at -z is straight to the right and that ear gets the
    // full gain.
    EXPECT_NEAR(out[1], 0.5f * 4.0f / 3.0f + 0.25f, 1e-5f);
    (void)plain;
}

TEST(AudioPlugin, ASteadyFrameWritesNothing) {
    AudioApp audio;
    audio.world().spawn(Transform{}, SpatialListener{});
    audio.world().spawn(Transform::from_xyz(1, 0, 0), AudioPlayer{level(100000, 0.5f)},
                        PlaybackSettings{.mode = PlaybackMode::Loop, .spatial = true});
    // The first updates start the voice and add the sink, which are writes; the count begins once
    // that has settled.
    audio.app.update();
    audio.app.update();
    FrameWrites steady = count_frame_writes(audio.app, 3);
    EXPECT_EQ(steady.total, 0u) << steady.describe();
}

TEST(AudioPlugin, PlayersWithoutASoundWait) {
    AudioApp audio;
    // A player with an empty sound gets no sink, so it stays eligible and starts in the first
    // update after a sound is set.
    Entity e = audio.world().spawn(AudioPlayer{}, PlaybackSettings{});
    audio.app.update();
    EXPECT_FALSE(audio.world().has<AudioSink>(e));
    audio.world().get_mut<AudioPlayer>(e)->sound = level(10, 0.5f);
    audio.app.update();
    EXPECT_TRUE(audio.world().has<AudioSink>(e));
}

TEST(AudioPlugin, SilentOutputEndsSoundsOnTime) {
    AudioApp audio(AudioOutputKind::Silent);
    // The clock is put in before the first update, so no real time gets into the count.
    ManualClock& clock = use_manual_clock(audio.app);
    // 48000 / 10 = 4800 frames, or 100 ms. Three steps of 30 ms reach frame 4320 and the fourth
    // passes the end.
    Entity e = audio.world().spawn(AudioPlayer{level(rate / 10, 0.5f)},
                                   PlaybackSettings{.mode = PlaybackMode::Despawn});
    audio.app.update();
    for (int frame = 0; frame < 3; ++frame) {
        clock.advance(std::chrono::milliseconds(30));
        audio.app.update();
    }
    EXPECT_TRUE(audio.world().is_alive(e)) << "90 ms of a 100 ms sound";
    clock.advance(std::chrono::milliseconds(30));
    audio.app.update();
    // The same update that mixes past the end also despawns the entity.
    EXPECT_FALSE(audio.world().is_alive(e));
}

TEST(AudioPlugin, SoundCardOutputPlaysOrFallsBackToSilence) {
    // NOTE: the OpenAL tests of this program choose OpenAL Soft's null driver, so this
    // never reaches a real sound card.
    AudioApp audio(AudioOutputKind::SoundCard);
    ASSERT_NE(audio.output().engine, nullptr);
    // Either the device pulls the sound itself and there is no mixer, or there is a mixer and the
    // clock drives it.
    EXPECT_EQ(audio.output().mixer == nullptr, !audio.output().mixes_by_clock);
    Entity e = audio.world().spawn(AudioPlayer{level(480, 0.5f)},
                                   PlaybackSettings{.mode = PlaybackMode::Despawn});
    // The sound lasts 10 ms; the long limit only turns a hang into a failure on a slow machine.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (audio.world().is_alive(e) && std::chrono::steady_clock::now() < deadline) {
        audio.app.update();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_FALSE(audio.world().is_alive(e));
}

}  // namespace audio_plugin_test
}  // namespace
}  // namespace vornhall::audio
