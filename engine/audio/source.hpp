#pragma once
// Where a voice's samples come from: a decoded sound in memory (`BufferSource`) or a
// file decoded piece by piece while it plays (`SoundStream`, for long music).
// A source is read by one voice at a time, on the thread that drives its device.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/audio/sound.hpp"

namespace vornhall::audio {

/// A sequence of interleaved float frames that a voice plays from.
class SampleSource {
public:
    virtual ~SampleSource() = default;

    /// Frames per second.
    [[nodiscard]] virtual std::uint32_t sample_rate() const noexcept = 0;
    /// Samples per frame.
    [[nodiscard]] virtual std::uint32_t channels() const noexcept = 0;
    /// Length in frames as far as known before reading to the end; 0 when unknown.
    [[nodiscard]] virtual std::uint64_t length() const noexcept = 0;
    /// Reads the next whole frames into `out` (at most out.size() / channels()).
    /// Returns the number of frames read; 0 means the end (or a decode error, logged).
    virtual std::size_t read(std::span<float> out) = 0;
    /// Moves the read position to `frame`; false when the source cannot.
    virtual bool seek(std::uint64_t frame) = 0;
};

/// Reads a decoded sound; many voices may share the sound, each with its own source.
class BufferSource final : public SampleSource {
public:
    /// Reads `sound`, which must not be null.
    explicit BufferSource(Sound sound);

    [[nodiscard]] std::uint32_t sample_rate() const noexcept override;
    [[nodiscard]] std::uint32_t channels() const noexcept override;
    [[nodiscard]] std::uint64_t length() const noexcept override;
    std::size_t read(std::span<float> out) override;
    bool seek(std::uint64_t frame) override;

private:
    Sound sound_;
    std::uint64_t cursor_ = 0;
};

/// Decodes a sound file while it plays, keeping only a small window in memory.
class SoundStream final : public SampleSource {
public:
    ~SoundStream() override;
    SoundStream(const SoundStream&) = delete;
    SoundStream& operator=(const SoundStream&) = delete;

    [[nodiscard]] std::uint32_t sample_rate() const noexcept override;
    [[nodiscard]] std::uint32_t channels() const noexcept override;
    [[nodiscard]] std::uint64_t length() const noexcept override;
    std::size_t read(std::span<float> out) override;
    bool seek(std::uint64_t frame) override;

private:
    struct State;
    explicit SoundStream(std::unique_ptr<State> state);
    friend std::expected<std::unique_ptr<SoundStream>, std::string> open_sound_stream(
        const std::filesystem::path& path);
    friend std::expected<std::unique_ptr<SoundStream>, std::string> open_sound_stream(
        std::shared_ptr<const std::vector<std::byte>> bytes);

    std::unique_ptr<State> state_;
};

/// Opens a sound file on disk for streaming.
[[nodiscard]] std::expected<std::unique_ptr<SoundStream>, std::string> open_sound_stream(
    const std::filesystem::path& path);

/// Streams a sound file held in memory; the stream shares ownership of `bytes`.
[[nodiscard]] std::expected<std::unique_ptr<SoundStream>, std::string> open_sound_stream(
    std::shared_ptr<const std::vector<std::byte>> bytes);

}  // namespace vornhall::audio
