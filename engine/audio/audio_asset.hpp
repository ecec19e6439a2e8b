#pragma once
// Sound files as assets: `AudioSource`, loaded from WAV, Ogg Vorbis and MP3 files on the
// asset IO pool. A short sound is decoded whole once and shared by every voice that plays
// it; a long one (music, ambience) is kept as its encoded bytes and every voice decodes its
// own stream while it plays, so memory holds the file, never its samples.
//
//     add_audio_assets(app);                                   // after AssetPlugin
//     Handle<AudioSource> hit = server->load<AudioSource>("sounds/hit.wav");
//     Handle<AudioSource> song = server->load_with_settings<AudioSource>(
//         "music/town.ogg", AudioLoaderSettings{.stream = true});
//     cmds.spawn(AudioPlayer{.file = hit}, PlaybackSettings{.mode = PlaybackMode::Despawn});

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/asset/loader.hpp"
#include "engine/audio/sound.hpp"

namespace vornhall::audio {

/// A loaded sound file (asset): decoded whole, or kept encoded for streaming.
struct AudioSource {
    /// The decoded sound; null when the file is streamed.
    Sound sound{};
    /// The whole encoded file, which each voice streams; null when decoded.
    std::shared_ptr<const std::vector<std::byte>> encoded{};

    [[nodiscard]] bool is_streamed() const noexcept { return encoded != nullptr; }
};

/// How the sound loader keeps a file.
struct AudioLoaderSettings {
    /// Keep the encoded file and stream it per voice instead of decoding it (default off).
    bool stream = false;
    /// Most samples a decoded file may have (default `default_max_samples`).
    std::uint64_t max_samples = default_max_samples;
    bool operator==(const AudioLoaderSettings&) const = default;
};

/// The extensions the sound loader claims.
inline constexpr const char* audio_extensions[] = {"wav", "ogg", "mp3"};

/// Reads a sound file: decodes it whole, or checks that it opens as a stream and keeps its
/// bytes. Fails with the reader's or the decoder's text.
[[nodiscard]] std::expected<AudioSource, std::string> load_audio_source(
    asset::Reader& reader, const AudioLoaderSettings& settings, asset::LoadContext& context);

/// Registers the asset type `AudioSource` and its loader ("AudioLoader", for
/// `audio_extensions`); needs `AssetPlugin` first. Later calls do nothing.
void add_audio_assets(ecs::App& app);

}  // namespace vornhall::audio
