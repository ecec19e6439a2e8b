#pragma once
// RGBA to 8-bit 4:2:0 Y'CbCr in BT.709 limited range (Y' 16–235, Cb and Cr 16–240), the
// pictures the MP4's H.264 stream carries. Luma per pixel; chroma from the average of each
// 2 × 2 block. Alpha is ignored, so every picture is opaque.

#include <cstddef>
#include <cstdint>

namespace vornhall::video::detail {

/// Where one converted picture goes: three planes with their row strides in bytes.
struct Yuv420Planes {
    std::uint8_t* y = nullptr;
    std::uint8_t* cb = nullptr;
    std::uint8_t* cr = nullptr;
    std::ptrdiff_t y_stride = 0;
    std::ptrdiff_t cb_stride = 0;
    std::ptrdiff_t cr_stride = 0;
};

/// Converts the rows [first_row, end_row) (both even) of a `width` × … picture (`width`
/// even) whose source rows lie `source_stride` bytes apart; source columns past `width` are
/// not read.
void rgba_to_yuv420(const std::uint8_t* rgba, std::ptrdiff_t source_stride, std::uint32_t width,
                    std::uint32_t first_row, std::uint32_t end_row, const Yuv420Planes& planes);

}  // namespace vornhall::video::detail

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace vornhall::video::detail {

/// Converts whole pictures in horizontal bands on the calling thread and a few helper threads
/// of its own, which wait between pictures; nothing is allocated per picture.
class Yuv420Converter {
public:
    /// Starts `helpers` helper threads (0 converts on the calling thread alone).
    explicit Yuv420Converter(int helpers);
    Yuv420Converter(const Yuv420Converter&) = delete;
    Yuv420Converter& operator=(const Yuv420Converter&) = delete;
    ~Yuv420Converter();

    /// `rgba_to_yuv420` over every row of a `width` × `height` picture (both even); returns
    /// when every band is done.
    void convert(const std::uint8_t* rgba, std::ptrdiff_t source_stride, std::uint32_t width,
                 std::uint32_t height, const Yuv420Planes& planes);

private:
    void help(std::size_t band);
    void convert_band(std::size_t band);

    std::vector<std::thread> helpers_;
    std::mutex mutex_;
    std::condition_variable started_;
    std::condition_variable finished_;
    std::uint64_t generation_ = 0;
    std::size_t running_ = 0;
    bool is_stopping_ = false;
    // The picture being converted.
    const std::uint8_t* rgba_ = nullptr;
    std::ptrdiff_t source_stride_ = 0;
    std::uint32_t width_ = 0;
    std::uint32_t height_ = 0;
    Yuv420Planes planes_;
};

}  // namespace vornhall::video::detail
