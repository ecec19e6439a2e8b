#pragma once
// Benchmark support: synthetic game-like frames (a drifting gradient, moving blocks and a
// little grain) and helpers to time the ffmpeg command-line encoder on the same frames.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace vornhall::video::bench {

/// Frame `index` of a `width` × `height` RGBA sequence.
inline std::vector<std::uint8_t> make_frame(std::uint32_t width, std::uint32_t height, int index) {
    std::vector<std::uint8_t> rgba(std::size_t{width} * height * 4);
    std::uint32_t noise = 0x9e3779b9u * static_cast<std::uint32_t>(index + 1);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            noise = noise * 1664525u + 1013904223u;
            const int grain = static_cast<int>(noise >> 30) - 2;
            std::uint8_t* p = &rgba[(std::size_t{y} * width + x) * 4];
            const int drift = (static_cast<int>(x) + 3 * index) % 512;
            int r = (drift < 256 ? drift : 511 - drift) / 2 + 40;
            int g = static_cast<int>(y * 160 / height) + 30;
            int b = 90 + static_cast<int>((x ^ y) & 31);
            // Two blocks that move across the picture.
            const std::uint32_t bx = (static_cast<std::uint32_t>(index) * 11) % width;
            const std::uint32_t by = (static_cast<std::uint32_t>(index) * 5) % height;
            if (x - bx < width / 6 && y - by < height / 5) {
                r = 230;
                g = 200;
                b = 40;
            }
            if ((width - 1 - x) - bx < width / 8 && y - (height - 1 - by) < height / 6) {
                r = 30;
                g = 200;
                b = 230;
            }
            p[0] = static_cast<std::uint8_t>(std::clamp(r + grain, 0, 255));
            p[1] = static_cast<std::uint8_t>(std::clamp(g + grain, 0, 255));
            p[2] = static_cast<std::uint8_t>(std::clamp(b + grain, 0, 255));
            p[3] = 255;
        }
    }
    return rgba;
}

/// `count` distinct frames, pushed cyclically by the benchmarks.
inline std::vector<std::vector<std::uint8_t>> make_frames(std::uint32_t width, std::uint32_t height,
                                                          int count) {
    std::vector<std::vector<std::uint8_t>> frames;
    for (int i = 0; i < count; ++i) {
        frames.push_back(make_frame(width, height, i));
    }
    return frames;
}

/// Writes the frames one after the other as a raw RGBA file for ffmpeg.
inline void write_raw(const std::filesystem::path& path,
                      const std::vector<std::vector<std::uint8_t>>& frames) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (const auto& frame : frames) {
        out.write(reinterpret_cast<const char*>(frame.data()),
                  static_cast<std::streamsize>(frame.size()));
    }
}

/// Whether the ffmpeg program is installed (scripts/install-bench-tools.sh).
inline bool has_ffmpeg() { return std::system("ffmpeg -version >/dev/null 2>&1") == 0; }

/// Runs a shell command and returns its wall-clock seconds (negative when it failed).
inline double timed_command(const std::string& command) {
    const auto start = std::chrono::steady_clock::now();
    const int status = std::system(command.c_str());
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return status == 0 ? seconds : -1.0;
}

/// The median of some timings.
inline double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

}  // namespace vornhall::video::bench
