/*
 * Follows sound files from the asset server to the mixed samples. The fixture builds an app whose
 * files come from memory and whose output is a loopback mixer, so a test decides what is served
 * and how many frames are mixed. A test serves a file, requests it, steps the app until the load
 * settles, and then looks at the asset, the player's entity or the mix. Loads finish only as the
 * app is updated, so checks made straight after a request would be too early.
 */
#include "engine/audio/audio_asset.hpp"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"
#include "engine/app/time.hpp"
#include "engine/asset/tests/memory_source.hpp"
#include "engine/audio/audio_plugin.hpp"
#include "engine/audio/tests/sound_files.hpp"
#include "engine/transform/transform.hpp"

namespace vornhall::audio {
namespace {
namespace audio_asset_test {

using namespace vornhall::ecs;
using asset::Handle;
using testing::FileKind;

constexpr int rate = 48000;

/// An app with the asset system on memory files and the audio plugin on a loopback mixer.
class AudioAssets : public testing::SoundFiles {
protected:
    // The fixture keeps its own pointer to the source it gives the asset system, so tests can add
    // files after the app is built.
    AudioAssets() : source_(std::make_shared<asset::testing::MemorySource>()) {
        app_.add_plugins(MinimalPlugins{}, transform::TransformPlugin{});
        asset::testing::add_assets_on(app_, source_);
        app_.add_plugins(AudioPlugin{.output = AudioOutputKind::Loopback});
        add_audio_assets(app_);
    }

    /// Serves `samples` (mono) as a file of `kind` under `path`; gives the file's size.
    std::size_t serve(const std::string& path, const FileKind& kind,
                      const std::vector<float>& samples) {
        // The samples are encoded to `kind` first and the encoded bytes are served, so the
        // returned size is that of the file, not of the samples. The copy below only changes the
        // element type from `std::byte` to 8-bit integers.
        const std::vector<std::byte> bytes = bytes_of(write("file", kind, 1, rate, samples));
        std::vector<std::uint8_t> raw(bytes.size());
        std::memcpy(raw.data(), bytes.data(), bytes.size());
        source_->put(path, std::move(raw));
        return bytes.size();
    }

    /// Steps frames until the load of `handle` settles; true when it loaded.
    bool settle(const Handle<AudioSource>& handle) {
        // Waiting ends on failure as well as on success, because neither counts as loading. The
        // lookup afterwards tells them apart: a null pointer means that no sound arrived.
        asset::AssetServer& server = app_.world().resource<asset::AssetServer>();
        asset::testing::update_until(app_, [&] { return !server.load_state(handle).is_loading(); });
        return app_.world().resource<asset::Assets<AudioSource>>().get(handle) != nullptr;
    }

    asset::AssetServer& server() { return app_.world().resource<asset::AssetServer>(); }
    // The result is interleaved stereo: the first channel of frame i is at index 2 * i.
    std::vector<float> mix(std::size_t frames) {
        return app_.world().resource<AudioOutput>().mixer->mix(frames);
    }

    App app_;
    std::shared_ptr<asset::testing::MemorySource> source_;
};

TEST_F(AudioAssets, DecodesOrKeepsForStreamingEveryFormat) {
    for (const FileKind& kind : {testing::wav_kind, testing::ogg_kind, testing::mp3_kind}) {
        SCOPED_TRACE(kind.name);
        if (!testing::can_write(kind, 1, rate)) {
            GTEST_SKIP() << "this libsndfile cannot write " << kind.name;
        }
        const std::string path = std::string("sounds/tone.") + kind.extension;
        serve(path, kind, testing::sine(rate / 4, 1, rate));

        const Handle<AudioSource> decoded = server().load<AudioSource>(path);
        ASSERT_TRUE(settle(decoded));
        const AudioSource& whole =
            *app_.world().resource<asset::Assets<AudioSource>>().get(decoded);
        ASSERT_NE(whole.sound, nullptr);
        EXPECT_FALSE(whole.is_streamed());
        EXPECT_EQ(whole.sound->sample_rate, static_cast<std::uint32_t>(rate));
        // 12000 frames at 48000 per second last 0.25 s. The tolerance of 0.06 s, or 2880 frames,
        // leaves room for the padding that MP3 encoding adds.
        EXPECT_NEAR(whole.sound->seconds(), 0.25, 0.06);

        // A path of its own keeps this load separate from the decoded one above, which used other
        // settings.
        const std::string streamed_path = std::string("music/tone.") + kind.extension;
        const std::size_t size = serve(streamed_path, kind, testing::sine(rate / 4, 1, rate));
        const Handle<AudioSource> streamed = server().load_with_settings<AudioSource>(
            streamed_path, AudioLoaderSettings{.stream = true});
        ASSERT_TRUE(settle(streamed));
        const AudioSource& kept =
            *app_.world().resource<asset::Assets<AudioSource>>().get(streamed);
        EXPECT_EQ(kept.sound, nullptr);
        ASSERT_TRUE(kept.is_streamed());
        // The asset must hold the encoded file itself, so its size is compared with the served
        // bytes and not with a sample count.
        EXPECT_EQ(kept.encoded->size(), size);
    }
}

// Both texts begin with the marker of a real format, so looking at the first four bytes is not
// enough to refuse them. The streamed file must fail at load too, although its samples would be
// decoded only during playback.
TEST_F(AudioAssets, RefusesWhatIsNoSoundInBothModes) {
    source_->put_text("sounds/broken.wav", "RIFF, but nothing after it");
    source_->put_text("sounds/broken.ogg", "OggS and nothing more");
    LogCapture log;
    const Handle<AudioSource> decoded = server().load<AudioSource>("sounds/broken.wav");
    const Handle<AudioSource> streamed = server().load_with_settings<AudioSource>(
        "sounds/broken.ogg", AudioLoaderSettings{.stream = true});
    EXPECT_FALSE(settle(decoded));
    EXPECT_FALSE(settle(streamed));
    EXPECT_TRUE(server().load_state(decoded).is_failed());
    EXPECT_TRUE(server().load_state(streamed).is_failed());
}

TEST_F(AudioAssets, APlayerWaitsForItsFileThenPlaysIt) {
    serve("sounds/level.wav", testing::float_wav_kind, std::vector<float>(rate, 0.25f));
    // Holding the file keeps the load pending through the two updates below, so the absent
    // `AudioSink` shows a player that waits and not one that gave up. The gate is opened only
    // after that check.
    source_->hold("sounds/level.wav");
    const Handle<AudioSource> file = server().load<AudioSource>("sounds/level.wav");
    Entity e = app_.world().spawn(AudioPlayer{.file = file},
                                  PlaybackSettings{.mode = PlaybackMode::Despawn});
    app_.update();
    app_.update();
    EXPECT_FALSE(app_.world().has<AudioSink>(e)) << "still loading";
    source_->open_gate();
    ASSERT_TRUE(asset::testing::update_until(app_, [&] { return app_.world().has<AudioSink>(e); }));
    // Every sample of the file is 0.25, so this checks that the sound arrives at its own level
    // without depending on the exact playback position.
    EXPECT_FLOAT_EQ(mix(4)[0], 0.25f);
}

TEST_F(AudioAssets, AFileThatFailedEndsThePlayerAsItsModeSays) {
    LogCapture log;
    const Handle<AudioSource> missing = server().load<AudioSource>("sounds/missing.wav");
    Entity despawned = app_.world().spawn(AudioPlayer{.file = missing},
                                          PlaybackSettings{.mode = PlaybackMode::Despawn});
    Entity looping = app_.world().spawn(AudioPlayer{.file = missing},
                                        PlaybackSettings{.mode = PlaybackMode::Loop});
    EXPECT_FALSE(settle(missing));
    // `settle` returns as soon as the load has failed, which may be before the players have
    // reacted to it; this extra frame gives them the chance.
    app_.update();
    EXPECT_FALSE(app_.world().is_alive(despawned));
    // Despawn mode removes the whole entity, while Loop mode keeps the entity and takes away only
    // its `AudioPlayer`.
    ASSERT_TRUE(app_.world().is_alive(looping));
    EXPECT_FALSE(app_.world().has<AudioPlayer>(looping)) << "not tried again every frame";
    EXPECT_FALSE(app_.world().has<AudioSink>(looping));
}

TEST_F(AudioAssets, AStreamedLoopPlaysOnWithoutAGapAtItsEnd) {
    // A ramp repeats: every mixed frame must continue it, also across the file's end.
    constexpr int frames = 1000;
    std::vector<float> ramp(frames);
    for (int i = 0; i < frames; ++i) {
        // The ramp rises from 0.1 to 0.8992 without repeating a value, so a skipped or doubled
        // frame shows up as a mismatch. Starting above 0 keeps inserted silence distinct from the
        // first sample.
        ramp[i] = 0.1f + 0.8f * static_cast<float>(i) / frames;
    }
    // Float WAV stores these samples without loss; a lossy format would not survive the comparison
    // below.
    serve("music/ramp.wav", testing::float_wav_kind, ramp);
    const Handle<AudioSource> file = server().load_with_settings<AudioSource>(
        "music/ramp.wav", AudioLoaderSettings{.stream = true});
    ASSERT_TRUE(settle(file));
    Entity e =
        app_.world().spawn(AudioPlayer{.file = file}, PlaybackSettings{.mode = PlaybackMode::Loop});
    // The file has already loaded, so a single update must be enough to start the voice.
    app_.update();
    ASSERT_TRUE(app_.world().has<AudioSink>(e));
    // 3017 frames are three full passes and 17 frames more, so the mix crosses the file's end
    // three times. Frame 1000, for example, must be `ramp[0]` again, 0.1.
    const std::vector<float> out = mix(frames * 3 + 17);
    for (int i = 0; i < frames * 3 + 17; ++i) {
        ASSERT_FLOAT_EQ(out[2 * i], ramp[i % frames]) << "frame " << i;
    }
}

}  // namespace audio_asset_test
}  // namespace
}  // namespace vornhall::audio
