/*
 * Checks the conversion of RGBA pixels to 4:2:0 planes: the colour values, the averaging of chroma
 * over 2 × 2 blocks, and that splitting the work over threads changes nothing. Each test fills an
 * RGBA buffer, converts it into the planes of a Picture and compares the bytes, either with known
 * numbers or with a single-threaded run.
 */
#include <array>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "video/colour.hpp"

namespace vornhall::video::detail {
namespace {

struct Picture {
    std::vector<std::uint8_t> y;
    std::vector<std::uint8_t> cb;
    std::vector<std::uint8_t> cr;
    std::uint32_t width = 0;

    // Both sides must be even for the quarter-size chroma planes to fit: 34 × 14 gives 476 luma
    // bytes and 119 for each chroma plane.
    Picture(std::uint32_t w, std::uint32_t h) : y(w * h), cb(w * h / 4), cr(w * h / 4), width(w) {}
    // The pointers lead into this Picture's own vectors, so it must outlive the conversion.
    // Strides without padding let the tests compare whole vectors.
    [[nodiscard]] Yuv420Planes planes() {
        return {.y = y.data(),
                .cb = cb.data(),
                .cr = cr.data(),
                .y_stride = width,
                .cb_stride = width / 2,
                .cr_stride = width / 2};
    }
};

TEST(Yuv420, Bt709LimitedRangeValues) {
    struct Case {
        std::array<std::uint8_t, 3> rgb;
        std::array<int, 3> ycbcr;
    };
    // Black at 16 and white at 235 pin the limited range, and the greys must leave both chroma
    // values at 128.
    const Case cases[] = {
        {{0, 0, 0}, {16, 128, 128}},      {{255, 255, 255}, {235, 128, 128}},
        {{255, 0, 0}, {63, 102, 240}},    {{0, 255, 0}, {173, 42, 26}},
        {{0, 0, 255}, {32, 240, 118}},    {{128, 128, 128}, {126, 128, 128}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int{c.rgb[0]} << "," << int{c.rgb[1]} << ","
                                        << int{c.rgb[2]});
        // A 2 × 2 block of the colour, with half-transparent alpha that must not matter.
        std::vector<std::uint8_t> rgba;
        for (int i = 0; i < 4; ++i) {
            rgba.insert(rgba.end(), {c.rgb[0], c.rgb[1], c.rgb[2], 100});
        }
        Picture out(2, 2);
        rgba_to_yuv420(rgba.data(), 8, 2, 0, 2, out.planes());
        // Luma has one value per pixel, so four are compared; the block shares a single value in
        // each chroma plane.
        EXPECT_EQ(out.y, std::vector<std::uint8_t>(4, static_cast<std::uint8_t>(c.ycbcr[0])));
        EXPECT_EQ(out.cb[0], c.ycbcr[1]);
        EXPECT_EQ(out.cr[0], c.ycbcr[2]);
    }
}

TEST(Yuv420, ChromaAveragesEachBlockAndTheOddEdgeIsNotRead) {
    // A 3 × 3 source converted as 2 × 2: the last column and row (poisoned) are skipped.
    std::vector<std::uint8_t> rgba(3 * 3 * 4, 0);
    auto put = [&rgba](int x, int y, std::array<std::uint8_t, 3> rgb) {
        std::copy(rgb.begin(), rgb.end(), &rgba[(y * 3 + x) * 4]);
    };
    put(0, 0, {255, 0, 0});
    put(1, 0, {255, 0, 0});
    put(0, 1, {0, 0, 255});
    put(1, 1, {0, 0, 255});
    for (int i = 0; i < 3; ++i) {
        put(2, i, {0, 255, 0});
        put(i, 2, {0, 255, 0});
    }
    Picture out(2, 2);
    // A source row is 12 bytes, three pixels, while the width is 2, so the converter has to step
    // by the stride and not by the width.
    rgba_to_yuv420(rgba.data(), 12, 2, 0, 2, out.planes());
    EXPECT_EQ(out.y, (std::vector<std::uint8_t>{63, 63, 32, 32}));
    // Half red, half blue: the averages of their chroma.
    EXPECT_EQ(out.cb[0], 171);
    // From the table in the first test, red and blue average to (102 + 240) / 2 = 171 for cb and
    // (240 + 118) / 2 = 179 for cr.
    EXPECT_EQ(out.cr[0], 179);
}

TEST(Yuv420, BandsOnHelperThreadsMatchOneThread) {
    const std::uint32_t width = 34;
    // 14 rows make 7 chroma rows, which cannot be shared out evenly between two or three bands.
    const std::uint32_t height = 14;
    std::vector<std::uint8_t> rgba(width * height * 4);
    std::uint32_t noise = 12345;
    for (std::uint8_t& byte : rgba) {
        noise = noise * 1664525u + 1013904223u;
        // Takes the top byte because the low bits of such a generator repeat after a few steps.
        // The fixed seed gives the same picture on each run.
        byte = static_cast<std::uint8_t>(noise >> 24);
    }
    Picture alone(width, height);
    rgba_to_yuv420(rgba.data(), width * 4, width, 0, height, alone.planes());
    // One converter serves the three rounds, so its reuse is tested along with its first run.
    Yuv420Converter converter(3);
    for (int round = 0; round < 3; ++round) {
        Picture banded(width, height);
        converter.convert(rgba.data(), width * 4, width, height, banded.planes());
        EXPECT_EQ(banded.y, alone.y);
        EXPECT_EQ(banded.cb, alone.cb);
        EXPECT_EQ(banded.cr, alone.cr);
    }
}

}  // namespace
}  // namespace vornhall::video::detail
