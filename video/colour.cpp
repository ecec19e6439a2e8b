/*
 * Turns RGBA pictures into Y'CbCr planes with fixed-point integer sums, two rows at a time, and
 * spreads a picture over several threads. convert stores the picture's description in shared
 * fields under the mutex, raises a generation number to wake the helpers, converts band 0 itself
 * and waits until the running count is back at zero. Each thread writes its own rows, so the
 * pixels need no lock.
 */
#include "video/colour.hpp"

#include <pthread.h>

namespace vornhall::video::detail {
namespace {

// BT.709 with limited-range scaling (219/255 for luma, 224/255 for chroma), in 1/65536.
constexpr int y_r = 11966;
constexpr int y_g = 40254;
constexpr int y_b = 4064;
// The three factors of each chroma plane sum to zero, so a grey pixel gives exactly 128 in both.
constexpr int cb_r = -6596;
constexpr int cb_g = -22188;
constexpr int cb_b = 28784;
constexpr int cr_r = 28784;
constexpr int cr_g = -26145;
constexpr int cr_b = -2639;
// 16 plus one half, so that the shift rounds to nearest: white gives 56284 × 255 + 1081344 =
// 15433764, which >> 16 is 235.
constexpr int luma_offset = (16 << 16) + (1 << 15);
// Chroma works on sums of four pixels: two more bits.
constexpr int chroma_offset = (128 << 18) + (1 << 17);

inline std::uint8_t luma(int r, int g, int b) {
    return static_cast<std::uint8_t>((y_r * r + y_g * g + y_b * b + luma_offset) >> 16);
}

}  // namespace

void rgba_to_yuv420(const std::uint8_t* rgba, std::ptrdiff_t source_stride, std::uint32_t width,
                    std::uint32_t first_row, std::uint32_t end_row, const Yuv420Planes& planes) {
    for (std::uint32_t row = first_row; row < end_row; row += 2) {
        const std::uint8_t* top = rgba + static_cast<std::ptrdiff_t>(row) * source_stride;
        const std::uint8_t* bottom = top + source_stride;
        std::uint8_t* y_top = planes.y + static_cast<std::ptrdiff_t>(row) * planes.y_stride;
        std::uint8_t* y_bottom = y_top + planes.y_stride;
        std::uint8_t* cb = planes.cb + static_cast<std::ptrdiff_t>(row / 2) * planes.cb_stride;
        std::uint8_t* cr = planes.cr + static_cast<std::ptrdiff_t>(row / 2) * planes.cr_stride;
        for (std::uint32_t x = 0; x < width; x += 2) {
            const std::uint8_t* a = top + 4 * x;
            const std::uint8_t* b = bottom + 4 * x;
            y_top[x] = luma(a[0], a[1], a[2]);
            y_top[x + 1] = luma(a[4], a[5], a[6]);
            y_bottom[x] = luma(b[0], b[1], b[2]);
            y_bottom[x + 1] = luma(b[4], b[5], b[6]);
            const int r = a[0] + a[4] + b[0] + b[4];
            const int g = a[1] + a[5] + b[1] + b[5];
            const int blue = a[2] + a[6] + b[2] + b[6];
            // Four pure blue pixels give 28784 × 1020 + 33685504 = 63045184, which >> 18 is 240,
            // so the byte cast cuts nothing off.
            cb[x / 2] = static_cast<std::uint8_t>(
                (cb_r * r + cb_g * g + cb_b * blue + chroma_offset) >> 18);
            cr[x / 2] = static_cast<std::uint8_t>(
                (cr_r * r + cr_g * g + cr_b * blue + chroma_offset) >> 18);
        }
    }
}

}  // namespace vornhall::video::detail

namespace vornhall::video::detail {

Yuv420Converter::Yuv420Converter(int helpers) {
    for (int i = 0; i < helpers; ++i) {
        helpers_.emplace_back([this, band = static_cast<std::size_t>(i) + 1] { help(band); });
    }
}

Yuv420Converter::~Yuv420Converter() {
    {
        // Set under the mutex so that a helper between its check and its sleep cannot miss the
        // wake-up.
        std::lock_guard lock(mutex_);
        is_stopping_ = true;
    }
    started_.notify_all();
    for (std::thread& helper : helpers_) {
        helper.join();
    }
}

// One call at a time: a second caller would overwrite the fields the helpers still read.
void Yuv420Converter::convert(const std::uint8_t* rgba, std::ptrdiff_t source_stride,
                              std::uint32_t width, std::uint32_t height,
                              const Yuv420Planes& planes) {
    {
        std::lock_guard lock(mutex_);
        rgba_ = rgba;
        source_stride_ = source_stride;
        width_ = width;
        height_ = height;
        planes_ = planes;
        running_ = helpers_.size();
        ++generation_;
    }
    started_.notify_all();
    convert_band(0);
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [this] { return running_ == 0; });
}

void Yuv420Converter::help(std::size_t band) {
    ::pthread_setname_np(::pthread_self(), "kyr-video");
    std::uint64_t seen = 0;
    while (true) {
        {
            std::unique_lock lock(mutex_);
            // Comparing generations ignores stray wake-ups and keeps a helper from taking the same
            // picture twice.
            started_.wait(lock, [this, seen] { return is_stopping_ || generation_ != seen; });
            if (is_stopping_) {
                return;
            }
            seen = generation_;
        }
        convert_band(band);
        {
            std::lock_guard lock(mutex_);
            --running_;
        }
        finished_.notify_one();
    }
}

// Band `band` of helpers + 1 equal bands of whole row pairs.
void Yuv420Converter::convert_band(std::size_t band) {
    // Neighbouring bands compute the same cut, so no row pair is skipped or done twice. With
    // height 10 and three bands, the 5 pairs are cut at 0, 1, 3 and 5: rows 0–2, 2–6 and 6–10.
    const std::size_t bands = helpers_.size() + 1;
    const std::size_t pairs = height_ / 2;
    const auto first = static_cast<std::uint32_t>(2 * (pairs * band / bands));
    const auto end = static_cast<std::uint32_t>(2 * (pairs * (band + 1) / bands));
    rgba_to_yuv420(rgba_, source_stride_, width_, first, end, planes_);
}

}  // namespace vornhall::video::detail
