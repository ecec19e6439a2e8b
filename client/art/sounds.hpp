#pragma once
// Placeholder sounds synthesised in code and written as 16-bit PCM WAV files, mono, 22,050
// frames a second. Loops start and end at a zero crossing with whole cycles of every tone, so
// they repeat without a click.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace vornhall::art {

/// The generated sounds.
enum class SoundKind : std::uint8_t { Click, Chime, Thump, Noise, Hum, Music };

/// Frames a second of every generated sound.
inline constexpr std::uint32_t sound_rate = 22050;

/// A generated sound's name (also its file stem): "click", "chime", "thump", "noise", "hum",
/// "music".
[[nodiscard]] std::string_view sound_name(SoundKind kind);
/// Every sound, in enum order.
[[nodiscard]] std::span<const SoundKind> all_sounds();
/// Whether the sound is made to repeat.
[[nodiscard]] bool is_loop(SoundKind kind);
/// Length in frames.
[[nodiscard]] std::uint32_t sound_frames(SoundKind kind);

/// The samples of a sound, -1 to 1.
[[nodiscard]] std::vector<float> synthesise(SoundKind kind);
/// A mono 16-bit PCM WAV file of `samples` at `rate` frames a second.
[[nodiscard]] std::vector<std::uint8_t> encode_wav(std::span<const float> samples,
                                                   std::uint32_t rate);

}  // namespace vornhall::art
