#pragma once
// Test support: reads written videos back with libavformat and giflib.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vornhall::video::test {

/// What an MP4 holds, as libavformat and libavcodec read it.
struct Mp4Contents {
    /// Empty when the file was read; else why not.
    std::string error;
    int video_streams = 0;
    int sound_streams = 0;
    int profile = 0;
    int width = 0;
    int height = 0;
    /// Frames a second of the video stream (its average frame rate).
    double fps = 0.0;
    /// Video packets in file order, and which of them are key frames.
    int video_packets = 0;
    std::vector<int> key_frames;
    int sample_rate = 0;
    int channels = 0;
    /// The first decoded picture as packed RGB (when asked for).
    std::vector<std::uint8_t> first_picture;
    /// The first sound channel, decoded (when asked for).
    std::vector<float> sound;
};

/// Reads an MP4; decodes the first picture and the sound when `decode` is set.
[[nodiscard]] Mp4Contents read_mp4(const std::filesystem::path& path, bool decode);

/// One image of a GIF.
struct GifImage {
    int delay = 0;
    int colors = 0;
    bool has_transparency = false;
    /// The image's pixels as packed RGB.
    std::vector<std::uint8_t> rgb;
};

/// What a GIF holds, as giflib reads it.
struct GifContents {
    std::string error;
    int width = 0;
    int height = 0;
    bool has_global_palette = false;
    /// The NETSCAPE2.0 loop count; -1 when the block is missing.
    int loop_count = -1;
    std::vector<GifImage> images;
};

[[nodiscard]] GifContents read_gif(const std::filesystem::path& path);

}  // namespace vornhall::video::test
