/*
 * Supplies voices with frames, either copied from a shared decoded sound or decoded on demand
 * through libsndfile. Both kinds of source work in whole frames and keep a read position of their
 * own, which `read` advances and `seek` sets. The `open_sound_stream` functions do the opening and
 * checking first, so a `SoundStream` is built only around a usable handle and its methods use that
 * handle without testing it.
 */
#include "engine/audio/source.hpp"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "engine/audio/sndfile_internal.hpp"
#include "engine/core/log.hpp"

namespace vornhall::audio {

// --- BufferSource ---

BufferSource::BufferSource(Sound sound) : sound_(std::move(sound)) {
    assert(sound_ != nullptr && "a buffer source needs a sound");
}

std::uint32_t BufferSource::sample_rate() const noexcept { return sound_->sample_rate; }

std::uint32_t BufferSource::channels() const noexcept { return sound_->channels; }

std::uint64_t BufferSource::length() const noexcept { return sound_->frames(); }

std::size_t BufferSource::read(std::span<float> out) {
    const std::uint32_t channels = sound_->channels;
    if (channels == 0) {
        return 0;
    }
    const std::uint64_t total = sound_->frames();
    const std::uint64_t left = total > cursor_ ? total - cursor_ : 0;
    // Integer division drops a partial frame: 7 floats of room hold 3 stereo frames, and with only
    // 2 frames left `n` is 2. At the end `n` is 0 and nothing is copied.
    const std::uint64_t n = std::min<std::uint64_t>(left, out.size() / channels);
    std::memcpy(out.data(), sound_->samples.data() + cursor_ * channels,
                n * channels * sizeof(float));
    cursor_ += n;
    return static_cast<std::size_t>(n);
}

// Seeking to exactly the frame count is allowed and makes the next `read` return 0; a refused seek
// leaves the position unchanged.
bool BufferSource::seek(std::uint64_t frame) {
    if (frame > sound_->frames()) {
        return false;
    }
    cursor_ = frame;
    return true;
}

// --- SoundStream ---

struct SoundStream::State {
    detail::SndFile file;
    // Set with the first logged decode error and not cleared, even by `seek`, so a voice that
    // keeps reading a broken stream logs it once.
    bool reported_error = false;
};

SoundStream::SoundStream(std::unique_ptr<State> state) : state_(std::move(state)) {}

// Defined here because destroying the `unique_ptr` needs the complete `State`, which the header
// only declares.
SoundStream::~SoundStream() = default;

std::uint32_t SoundStream::sample_rate() const noexcept {
    return static_cast<std::uint32_t>(state_->file.info.samplerate);
}

std::uint32_t SoundStream::channels() const noexcept {
    return static_cast<std::uint32_t>(state_->file.info.channels);
}

std::uint64_t SoundStream::length() const noexcept {
    return state_->file.info.frames > 0 ? static_cast<std::uint64_t>(state_->file.info.frames) : 0;
}

std::size_t SoundStream::read(std::span<float> out) {
    // The channel count is at least 1 here, since `open_path` and `open_memory` refuse anything
    // less.
    const auto frames = static_cast<sf_count_t>(out.size() / channels());
    if (frames == 0) {
        return 0;
    }
    const sf_count_t got = sf_readf_float(state_->file.handle.get(), out.data(), frames);
    if (got <= 0) {
        const int error = sf_error(state_->file.handle.get());
        if (error != SF_ERR_NO_ERROR && !state_->reported_error) {
            state_->reported_error = true;
            log::warn("audio", "sound stream ended on a decode error: {}", sf_error_number(error));
        }
        return 0;
    }
    return static_cast<std::size_t>(got);
}

bool SoundStream::seek(std::uint64_t frame) {
    // `sf_seek` counts in frames, not samples, and returns -1 when it cannot move.
    return sf_seek(state_->file.handle.get(), static_cast<sf_count_t>(frame), SEEK_SET) >= 0;
}

std::expected<std::unique_ptr<SoundStream>, std::string> open_sound_stream(
    const std::filesystem::path& path) {
    auto file = detail::open_path(path);
    if (!file) {
        return std::unexpected(file.error());
    }
    auto state = std::make_unique<SoundStream::State>();
    state->file = std::move(*file);
    // The constructor is private and open to this friend function only, so `std::make_unique`
    // could not call it.
    return std::unique_ptr<SoundStream>(new SoundStream(std::move(state)));
}

std::expected<std::unique_ptr<SoundStream>, std::string> open_sound_stream(
    std::shared_ptr<const std::vector<std::byte>> bytes) {
    if (bytes == nullptr) {
        return std::unexpected(std::string("no sound bytes to stream"));
    }
    // The view must be taken before `bytes` is moved from. Moving the pointer leaves the vector
    // where it is, so the view stays valid while the handle's owner holds it.
    const std::span<const std::byte> view(*bytes);
    auto file = detail::open_memory(view, std::move(bytes));
    if (!file) {
        return std::unexpected(file.error());
    }
    auto state = std::make_unique<SoundStream::State>();
    state->file = std::move(*file);
    return std::unique_ptr<SoundStream>(new SoundStream(std::move(state)));
}

}  // namespace vornhall::audio
