#pragma once
// A headless app for the sound tests: the model plugin on an in-memory asset source with a
// pack of small constant-level sound files and rows, optionally over the audio output's
// loopback mixer so the test can read back what is heard.

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "engine/app/testing.hpp"
#include "engine/audio/audio_plugin.hpp"
#include "engine/ecs/hierarchy.hpp"

#include "client/art/pack.hpp"
#include "client/art/sounds.hpp"
#include "client/wc3/format/manifest_file.hpp"
#include "client/wc3/sound/sound.hpp"
#include "client/wc3/tests/model_app.hpp"

namespace vornhall::wc3::testing {

/// Frames a second of the test sounds and of the loopback mixer.
inline constexpr std::uint32_t sound_test_rate = 48000;

/// Levels of the constant test files, by file source name.
struct LevelFile {
    const char* source;
    float level;
    std::uint32_t frames;
};
inline constexpr LevelFile level_files[] = {
    {"level.wav", 0.5f, sound_test_rate},
    {"quiet.wav", 1.0f / 32.0f, sound_test_rate},
    {"a.wav", 0.125f, sound_test_rate},
    {"b.wav", 0.25f, sound_test_rate},
    {"c.wav", 0.375f, sound_test_rate},
    // Over the preload limit of 512 KiB as 16-bit mono.
    {"big.wav", 0.5f, 270'000},
};

/// A row playing `files` at volume 1, pitch 1, not positional.
[[nodiscard]] inline SoundRow plain_row(std::vector<std::string> files) {
    SoundRow row;
    row.sound_files = std::move(files);
    row.volume = 1.0f;
    row.pitch = 1.0f;
    return row;
}

/// A positional row: full up to `near` metres, silent from `far` metres on.
[[nodiscard]] inline SoundRow placed_row(std::vector<std::string> files, float near, float far) {
    SoundRow row = plain_row(std::move(files));
    row.positional = true;
    row.min_distance = near * 64.0f;
    row.max_distance = far * 64.0f;
    return row;
}

/// The test pack: the level files and the rows "one", "two", "three", "near" (2 m to 10 m),
/// "flat" (near 5 m, far 3 m), "quiet", "big", "empty" (no files), "lost" (a file the file
/// table lacks), "model" (a file that is a model), "ramp" (a rising ramp of 1000 frames)
/// and "voice0" to "voice39".
[[nodiscard]] inline art::AssetPack sound_pack() {
    art::PackBuilder builder;
    for (const LevelFile& file : level_files) {
        const std::vector<float> samples(file.frames, file.level);
        builder.add_sound(file.source, art::encode_wav(samples, sound_test_rate));
    }
    std::vector<float> ramp(1000);
    for (std::size_t i = 0; i < ramp.size(); ++i) {
        ramp[i] = 0.1f + 0.5f * static_cast<float>(i) / static_cast<float>(ramp.size());
    }
    builder.add_sound("ramp.wav", art::encode_wav(ramp, sound_test_rate));
    ManifestAsset& manifest = builder.manifest();
    manifest.files["box.mdx"] = ManifestFile{"models/box.bin", file_kind::Model{}, 10};
    manifest.sounds["one"] = plain_row({"level.wav"});
    manifest.sounds["two"] = plain_row({"a.wav", "b.wav"});
    manifest.sounds["three"] = plain_row({"a.wav", "b.wav", "c.wav"});
    manifest.sounds["near"] = placed_row({"level.wav"}, 2.0f, 10.0f);
    manifest.sounds["flat"] = placed_row({"level.wav"}, 5.0f, 3.0f);
    manifest.sounds["quiet"] = plain_row({"quiet.wav"});
    manifest.sounds["big"] = plain_row({"big.wav"});
    manifest.sounds["ramp"] = plain_row({"ramp.wav"});
    manifest.sounds["empty"] = plain_row({});
    manifest.sounds["lost"] = plain_row({"nowhere.wav"});
    manifest.sounds["model"] = plain_row({"box.mdx"});
    for (int i = 0; i < 40; ++i) {
        manifest.sounds[fmt::format("voice{}", i)] = plain_row({"level.wav"});
    }
    return std::move(builder).finish();
}

/// A sound entity as a test sees it.
struct HeardSound {
    ecs::Entity entity;
    std::string name;
    PlayingSound sound;
    audio::PlaybackSettings settings;
    /// The asset path of its file.
    std::string path;
    std::optional<glm::vec3> at;
};

/// The model plugin with the sound test pack, with or without the loopback output.
class SoundApp {
public:
    explicit SoundApp(bool with_output = false) {
        if (with_output) {
            model.app.add_plugins(audio::AudioPlugin{.output = audio::AudioOutputKind::Loopback,
                                                     .mixer_rate = sound_test_rate});
        }
        model.add_plugin();
        pack = sound_pack();
        model.serve(pack);
    }

    /// Adds a file under `source` at the asset path `path` (its extension picks the loader) and
    /// the row `row` playing it; before `start`.
    void add_file(const std::string& source, const std::string& path,
                  std::vector<std::uint8_t> bytes, const std::string& row) {
        pack.manifest.files[source] = ManifestFile{path, file_kind::Sound{}, bytes.size()};
        pack.manifest.sounds[row] = plain_row({source});
        pack.files[path] = std::move(bytes);
        pack.files[std::string(art::manifest_file_name)] = write_manifest_file(pack.manifest);
        model.serve(pack);
    }

    /// Loads the manifest; false when it did not load.
    [[nodiscard]] bool start() { return model.settle_manifest(); }

    ecs::World& world() { return model.world(); }
    void cue(SoundCue cue) { world().resource<ecs::Messages<SoundCue>>().write(std::move(cue)); }
    void stop(ecs::Entity holder) { world().resource<ecs::Messages<StopHeld>>().write({holder}); }
    void frame(double seconds = 1.0 / 60.0) { model.frame(seconds); }
    /// Plays one cue in one frame; the sounds it added.
    std::vector<HeardSound> play(SoundCue one) {
        std::vector<ecs::Entity> before;
        for (const HeardSound& heard : sounds()) {
            before.push_back(heard.entity);
        }
        cue(std::move(one));
        frame();
        std::vector<HeardSound> now = sounds();
        std::erase_if(now, [&](const HeardSound& heard) {
            return std::ranges::find(before, heard.entity) != before.end();
        });
        return now;
    }

    /// Every sound entity, oldest first.
    std::vector<HeardSound> sounds() {
        std::vector<HeardSound> out;
        for (auto [e, name, sound, settings, player, placed] :
             world()
                 .query<ecs::Entity, const ecs::Name&, const PlayingSound&,
                        const audio::PlaybackSettings&, const audio::AudioPlayer&,
                        const transform::Transform*>()) {
            HeardSound heard{
                e,           name.value.substr(6), sound, settings, player.file.path().value_or(""),
                std::nullopt};
            if (placed != nullptr) {
                heard.at = placed->translation;
            }
            out.push_back(std::move(heard));
        }
        std::ranges::sort(out, [](const HeardSound& a, const HeardSound& b) {
            return a.entity.to_bits() < b.entity.to_bits();
        });
        return out;
    }

    /// Steps frames until every sound entity has started on the output; true when they did.
    bool until_started() {
        return asset::testing::update_until(model.app, [&] {
            for (auto started :
                 world().query<ecs::Has<audio::AudioSink>, ecs::With<PlayingSound>>()) {
                if (!started) {
                    return false;
                }
            }
            return true;
        });
    }

    audio::AudioOutput& output() { return world().resource<audio::AudioOutput>(); }
    /// The next `frames` stereo frames of the loopback mixer.
    std::vector<float> mix(std::size_t frames) { return output().mixer->mix(frames); }
    /// The volumes, marked changed as the settings plugin would.
    SoundVolumes& volumes() { return *world().resource_mut<SoundVolumes>(); }
    /// The loading fade, marked changed as its systems would.
    LoadingFade& loading_fade() { return *world().resource_mut<LoadingFade>(); }
    /// Every channel and the master at 1.
    void full_volumes() { volumes() = SoundVolumes{1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, true}; }

    ModelApp model;
    art::AssetPack pack;
};

/// The path of a test file in the pack.
[[nodiscard]] inline std::string path_of(const art::AssetPack& pack, const std::string& source) {
    return pack.manifest.files.at(source).path;
}

}  // namespace vornhall::wc3::testing
