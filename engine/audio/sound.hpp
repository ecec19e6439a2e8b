#pragma once
// Decoded sounds: whole files decoded into interleaved float samples in memory, for
// short effects and for anyone who mixes audio without an output device (video export).
// WAV, Ogg Vorbis and MP3 are read through libsndfile, which tells the format from the
// bytes themselves, not from a file name.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace vornhall::audio {

/// A whole decoded sound: interleaved float samples in -1..1, `channels` per frame.
struct SoundBuffer {
    /// Frames per second.
    std::uint32_t sample_rate = 0;
    /// Samples per frame (1 mono, 2 stereo; more are kept as decoded).
    std::uint32_t channels = 0;
    /// Interleaved samples; the size is a multiple of `channels`.
    std::vector<float> samples;

    /// Number of frames.
    [[nodiscard]] std::uint64_t frames() const noexcept {
        return channels == 0 ? 0 : samples.size() / channels;
    }
    /// Length in seconds.
    [[nodiscard]] double seconds() const noexcept {
        return sample_rate == 0 ? 0.0 : static_cast<double>(frames()) / sample_rate;
    }
    /// The samples of frame `frame` (`channels` of them); the frame must exist.
    [[nodiscard]] std::span<const float> frame(std::uint64_t frame) const noexcept {
        return std::span<const float>(samples).subspan(frame * channels, channels);
    }
};

/// A decoded sound shared by every voice that plays it; never changes once decoded.
using Sound = std::shared_ptr<const SoundBuffer>;

/// Most samples (frames times channels) a sound may decode to by default: 256 MiB of
/// floats, about 11 minutes of 48 kHz stereo. Longer sounds are for streaming.
inline constexpr std::uint64_t default_max_samples = std::uint64_t{1} << 26;

/// Decodes a whole sound file held in memory. Refuses bytes libsndfile cannot read,
/// sounds without frames, and sounds of more than `max_samples` samples; memory grows
/// with what is decoded, never with what a header claims.
[[nodiscard]] std::expected<Sound, std::string> decode_sound(
    std::span<const std::byte> bytes, std::uint64_t max_samples = default_max_samples);

/// Decodes a whole sound file from disk (see `decode_sound`).
[[nodiscard]] std::expected<Sound, std::string> load_sound(
    const std::filesystem::path& path, std::uint64_t max_samples = default_max_samples);

}  // namespace vornhall::audio
