#pragma once
// Test fixtures: sound files written at test time with libsndfile, in a private
// temporary folder removed when the fixture ends.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sndfile.h>

#include "engine/tests/support/temp_dir.hpp"

namespace vornhall::audio::testing {

/// A file format libsndfile can write, as the tests name it.
struct FileKind {
    const char* name;
    const char* extension;
    int format;
};

inline constexpr FileKind wav_kind{"wav", "wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16};
inline constexpr FileKind float_wav_kind{"float wav", "wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT};
inline constexpr FileKind ogg_kind{"ogg vorbis", "ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS};
inline constexpr FileKind mp3_kind{"mp3", "mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III};

/// Whether this libsndfile can write `kind` with these channels and rate.
[[nodiscard]] inline bool can_write(const FileKind& kind, int channels, int rate) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = kind.format;
    return sf_format_check(&info) == SF_TRUE;
}

/// `frames` frames of a sine of `hz` at `amplitude` on every channel.
[[nodiscard]] inline std::vector<float> sine(std::uint64_t frames, int channels, int rate,
                                             float hz = 440.0f, float amplitude = 0.5f) {
    std::vector<float> samples(frames * channels);
    for (std::uint64_t i = 0; i < frames; ++i) {
        const float value = amplitude * std::sin(2.0f * std::numbers::pi_v<float> * hz *
                                                 static_cast<float>(i) / rate);
        for (int c = 0; c < channels; ++c) {
            samples[i * channels + c] = value;
        }
    }
    return samples;
}

/// A temporary folder for one test, removed at its end.
class SoundFiles : public ::testing::Test {
protected:
    /// Writes `samples` (interleaved) as a file of `kind`; fails the test when it cannot.
    [[nodiscard]] std::filesystem::path write(const std::string& stem, const FileKind& kind,
                                              int channels, int rate,
                                              const std::vector<float>& samples) {
        const std::filesystem::path path = dir_ / (stem + "." + kind.extension);
        SF_INFO info{};
        info.samplerate = rate;
        info.channels = channels;
        info.format = kind.format;
        SNDFILE* file = sf_open(path.string().c_str(), SFM_WRITE, &info);
        EXPECT_NE(file, nullptr) << kind.name << ": " << sf_strerror(nullptr);
        if (file == nullptr) {
            return path;
        }
        const sf_count_t frames = static_cast<sf_count_t>(samples.size() / channels);
        EXPECT_EQ(sf_writef_float(file, samples.data(), frames), frames);
        sf_close(file);
        return path;
    }

    /// The bytes of a file.
    [[nodiscard]] static std::vector<std::byte> bytes_of(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::vector<char> chars((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
        std::vector<std::byte> bytes(chars.size());
        std::memcpy(bytes.data(), chars.data(), chars.size());
        return bytes;
    }

    test::TempDir dir_;
};

}  // namespace vornhall::audio::testing
