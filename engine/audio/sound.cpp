/*
 * Decodes a whole sound into one block of interleaved floats. `decode_sound` and `load_sound`
 * differ in how they open the file and in the path that `load_sound` puts before its decode
 * errors; both hand the open file to `decode_all`. That reads chunk by chunk until libsndfile
 * gives no more, then tells a real end from a decode error. The buffer is handed out, as const,
 * only after all checks have passed.
 */
#include "engine/audio/sound.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "engine/audio/sndfile_internal.hpp"

namespace vornhall::audio {
namespace {

// NOTE: a header's frame count is only trusted this far when reserving memory.
constexpr std::uint64_t max_reserved_samples = std::uint64_t{1} << 22;

std::expected<Sound, std::string> decode_all(detail::SndFile& file, std::uint64_t max_samples) {
    const auto channels = static_cast<std::uint32_t>(file.info.channels);
    auto sound = std::make_shared<SoundBuffer>();
    sound->sample_rate = static_cast<std::uint32_t>(file.info.samplerate);
    sound->channels = channels;
    // NOTE: the header's frame count is only a hint (MP3 counts can be estimates), so
    // the decoder reads until libsndfile gives no more frames.
    if (file.info.frames > 0) {
        const std::uint64_t claimed = static_cast<std::uint64_t>(file.info.frames);
        // Dividing the cap by the channel count bounds the reservation: stereo reserves at most
        // 2097152 frames, which is 4194304 samples. Longer sounds grow the vector as they are
        // read.
        const std::uint64_t hint = std::min(claimed, max_reserved_samples / channels);
        sound->samples.reserve(hint * channels);
    }
    constexpr std::size_t chunk_frames = 16384;
    std::vector<float> chunk(chunk_frames * channels);
    std::uint64_t frames = 0;
    while (true) {
        const sf_count_t got =
            sf_readf_float(file.handle.get(), chunk.data(), static_cast<sf_count_t>(chunk_frames));
        if (got <= 0) {
            break;
        }
        frames += static_cast<std::uint64_t>(got);
        // Tested before the chunk is appended, so the stored samples stay within the limit; a
        // sound of exactly `max_samples` passes.
        if (frames * channels > max_samples) {
            return std::unexpected(fmt::format("sound has more than {} samples", max_samples));
        }
        sound->samples.insert(sound->samples.end(), chunk.begin(),
                              chunk.begin() + static_cast<std::ptrdiff_t>(got * channels));
    }
    // The loop ends the same way at the end of the sound and on a failure. Only the handle's error
    // number tells them apart, so a sound that breaks off midway is refused, not returned short.
    if (const int error = sf_error(file.handle.get()); error != SF_ERR_NO_ERROR) {
        return std::unexpected(fmt::format("cannot decode sound: {}", sf_error_number(error)));
    }
    if (frames == 0) {
        return std::unexpected(std::string("sound has no frames"));
    }
    return Sound(std::move(sound));
}

}  // namespace

std::expected<Sound, std::string> decode_sound(std::span<const std::byte> bytes,
                                               std::uint64_t max_samples) {
    // No owner is needed: the handle is closed before this function returns, so the caller's bytes
    // only have to last for the call.
    auto file = detail::open_memory(bytes, nullptr);
    if (!file) {
        return std::unexpected(file.error());
    }
    return decode_all(*file, max_samples);
}

std::expected<Sound, std::string> load_sound(const std::filesystem::path& path,
                                             std::uint64_t max_samples) {
    auto file = detail::open_path(path);
    if (!file) {
        return std::unexpected(file.error());
    }
    auto sound = decode_all(*file, max_samples);
    if (!sound) {
        return std::unexpected(fmt::format("{}: {}", path.string(), sound.error()));
    }
    return sound;
}

}  // namespace vornhall::audio
