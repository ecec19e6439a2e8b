#include "engine/audio/audio_asset.hpp"

#include <cstring>
#include <span>
#include <utility>

#include "engine/asset/asset_plugin.hpp"
#include "engine/audio/source.hpp"

namespace vornhall::audio {

std::expected<AudioSource, std::string> load_audio_source(asset::Reader& reader,
                                                          const AudioLoaderSettings& settings,
                                                          asset::LoadContext& /*context*/) {
    std::vector<std::uint8_t> bytes;
    if (auto read = reader.read_to_end(bytes); !read) {
        return std::unexpected(std::move(read.error()));
    }
    if (!settings.stream) {
        std::expected<Sound, std::string> sound =
            decode_sound(std::as_bytes(std::span(bytes)), settings.max_samples);
        if (!sound) {
            return std::unexpected(std::move(sound.error()));
        }
        return AudioSource{.sound = std::move(*sound), .encoded = nullptr};
    }
    auto encoded = std::make_shared<std::vector<std::byte>>(bytes.size());
    std::memcpy(encoded->data(), bytes.data(), bytes.size());
    // NOTE: opening it once here refuses a file that could never play at load time, not at
    // each start.
    if (auto probe = open_sound_stream(encoded); !probe) {
        return std::unexpected(std::move(probe.error()));
    }
    return AudioSource{.sound = nullptr, .encoded = std::move(encoded)};
}

void add_audio_assets(ecs::App& app) {
    if (app.world().has_resource<asset::Assets<AudioSource>>()) {
        return;
    }
    asset::init_asset<AudioSource>(app);
    asset::register_loader<AudioSource, AudioLoaderSettings>(
        app, "AudioLoader",
        std::vector<std::string>(std::begin(audio_extensions), std::end(audio_extensions)),
        load_audio_source);
}

}  // namespace vornhall::audio
