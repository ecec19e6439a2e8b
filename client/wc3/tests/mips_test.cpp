/*
 * Checks two operations on images held in memory: building a mip chain in place and resampling to
 * a smaller or equal size. Test images are tightly packed, four bytes a pixel. build_mip_chain
 * appends the smaller levels behind level 0 in the same buffer and raises mip_level_count, so the
 * tests find a level by its pixel offset. resample_image leaves its source alone and returns a new
 * image, or nothing when it refuses. lanczos_weights is tested by itself for the weights of each
 * output sample.
 */
#include "client/wc3/image/mips.hpp"

#include <cstdint>
#include <numeric>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace vornhall::wc3 {
namespace {

using ByteList = std::vector<std::uint8_t>;

// Does not compare the buffer length with the dimensions, so the array test can pass 128 bytes for
// a 4x4 image whose single layer takes 64.
Image rgba(std::uint32_t width, std::uint32_t height, ByteList pixels,
           PixelFormat format = PixelFormat::Rgba8UnormSrgb) {
    Image image;
    image.width = width;
    image.height = height;
    image.format = format;
    image.data = std::move(pixels);
    return image;
}

Image filled(std::uint32_t width, std::uint32_t height, std::uint8_t value) {
    // The product is computed in size_t, not in 32 bits. The round brackets choose the
    // count-and-value constructor; alpha gets the same value as the colours.
    return rgba(width, height, ByteList(std::size_t{width} * height * 4, value));
}

/// Bytes of the level that starts `offset` pixels into the buffer.
ByteList pixel(const Image& image, std::size_t offset) {
    // The offset counts pixels over all levels: in a 2x2 image offset 4 is byte 16, the start of
    // the 1x1 level. The data must be present and reach four bytes past that point.
    return ByteList(image.data->begin() + 4 * offset, image.data->begin() + 4 * offset + 4);
}

TEST(MipChain, AveragesInLinearLight) {
    // Two black and two white pixels average to 0.5 in linear light, which encodes to 188 in sRGB.
    // Averaging the stored bytes would give 128, the value expected below for the linear format.
    Image srgb = rgba(2, 2, {0, 0, 0, 255, 255, 255, 255, 255, 255, 255, 255, 255, 0, 0, 0, 255});
    build_mip_chain(srgb);
    EXPECT_EQ(srgb.mip_level_count, 2U);
    EXPECT_EQ(pixel(srgb, 4), (ByteList{188, 188, 188, 255}));

    Image linear = rgba(2, 2, {0, 0, 0, 255, 255, 255, 255, 255, 255, 255, 255, 255, 0, 0, 0, 255},
                        PixelFormat::Rgba8Unorm);
    build_mip_chain(linear);
    EXPECT_EQ(pixel(linear, 4), (ByteList{128, 128, 128, 255}));
}

TEST(MipChain, TransparentColourDoesNotBleed) {
    // Colour is weighted by alpha, so the invisible blue adds nothing and red stays 255. Alpha
    // itself is a plain mean: 255 / 2 = 127.5, rounded to 128.
    Image image = rgba(2, 1, {255, 0, 0, 255, 0, 0, 255, 0});
    build_mip_chain(image);
    EXPECT_EQ(pixel(image, 2), (ByteList{255, 0, 0, 128}));

    // The left half is transparent with a colour behind it; it stays (0, 0, 0, 0) at every level.
    Image half = filled(4, 4, 255);
    for (std::size_t y = 0; y < 4; ++y) {
        for (std::size_t x = 0; x < 2; ++x) {
            const std::size_t i = 4 * (y * 4 + x);
            (*half.data)[i] = 90;
            (*half.data)[i + 1] = 200;
            (*half.data)[i + 2] = 10;
            (*half.data)[i + 3] = 0;
        }
    }
    build_mip_chain(half);
    ASSERT_EQ(half.mip_level_count, 3U);
    // Level 1 is 2x2 and starts at pixel 16, so 16 and 18 are its left column and 17 is its upper
    // right. Where the alphas sum to zero there is no weight to divide by, and the result must be
    // zero.
    EXPECT_EQ(pixel(half, 16), (ByteList{0, 0, 0, 0}));
    EXPECT_EQ(pixel(half, 18), (ByteList{0, 0, 0, 0}));
    EXPECT_EQ(pixel(half, 17), (ByteList{255, 255, 255, 255}));
}

TEST(MipChain, LevelCountsAndSizes) {
    struct Case {
        std::uint32_t width;
        std::uint32_t height;
        std::uint32_t levels;
        std::size_t bytes;
    };
    // Sides halve rounding down and stop at 1: 5x3 gives 2x1 and then 1x1, so 15 + 2 + 1 pixels.
    // The longer side sets the count: 1x8 needs four levels.
    for (const Case c : {Case{5, 3, 3, (15 + 2 + 1) * 4}, Case{1, 8, 4, (8 + 4 + 2 + 1) * 4},
                         Case{256, 128, 9, (32768 + 8192 + 2048 + 512 + 128 + 32 + 8 + 2 + 1) * 4},
                         Case{2, 2, 2, (4 + 1) * 4}}) {
        Image image = filled(c.width, c.height, 77);
        build_mip_chain(image);
        EXPECT_EQ(image.mip_level_count, c.levels) << c.width << "x" << c.height;
        EXPECT_EQ(image.data->size(), c.bytes) << c.width << "x" << c.height;
    }
}

TEST(MipChain, OddEdgesNeverReachTheNextLevel) {
    Image plain = filled(5, 3, 100);
    Image edged = plain;
    for (std::size_t y = 0; y < 3; ++y) {
        for (std::size_t x = 0; x < 5; ++x) {
            if (x == 4 || y == 2) {
                // Three bytes a pixel are written, so alpha stays 100 and both images differ in
                // colour alone. The 2x1 level averages columns 0 to 3 of rows 0 and 1; column 4
                // and row 2 fall outside.
                std::fill_n(edged.data->begin() + 4 * (y * 5 + x), 3, std::uint8_t{255});
            }
        }
    }
    build_mip_chain(plain);
    build_mip_chain(edged);
    EXPECT_EQ(pixel(plain, 15), pixel(edged, 15));
    EXPECT_EQ(pixel(plain, 16), pixel(edged, 16));
}

TEST(MipChain, LeavesUnhandledImagesUnchanged) {
    std::vector<Image> images;
    images.push_back(filled(1, 1, 9));
    Image two_levels = filled(4, 4, 9);
    // Here the count already claims a second level; the other images each depart from a plain
    // one-level image in their own way, such as a missing byte or no data.
    two_levels.mip_level_count = 2;
    images.push_back(two_levels);
    Image wide = filled(4, 4, 9);
    wide.format = PixelFormat::Rgba16Unorm;
    images.push_back(wide);
    Image array = rgba(4, 4, ByteList(4 * 4 * 4 * 2, 9));
    array.depth_or_layers = 2;
    images.push_back(array);
    Image short_data = filled(4, 4, 9);
    short_data.data->pop_back();
    images.push_back(short_data);
    Image volume = filled(4, 4, 9);
    volume.dimension = TextureDimension::D3;
    images.push_back(volume);
    Image gpu_only = filled(4, 4, 9);
    gpu_only.data.reset();
    images.push_back(gpu_only);
    for (std::size_t i = 0; i < images.size(); ++i) {
        Image changed = images[i];
        build_mip_chain(changed);
        EXPECT_EQ(changed, images[i]) << "image " << i;
    }
}

TEST(MipChain, RunsOnSeveralThreadsAtOnce) {
    Image source = filled(64, 32, 0);
    for (std::size_t i = 0; i < source.data->size(); ++i) {
        (*source.data)[i] = static_cast<std::uint8_t>(i * 13);
    }
    Image expected = source;
    build_mip_chain(expected);
    // All four copies exist before a thread starts, so the references the threads capture stay
    // valid.
    std::vector<Image> results(4, source);
    {
        // The jthreads join when this vector is destroyed at the end of the block; the results
        // must not be read before that.
        std::vector<std::jthread> threads;
        for (Image& image : results) {
            threads.emplace_back([&image] { build_mip_chain(image); });
        }
    }
    for (const Image& image : results) {
        EXPECT_EQ(image, expected);
    }
}

TEST(Resample, RefusesSizesOutsideTheSource) {
    const Image image = filled(8, 4, 50);
    EXPECT_FALSE(resample_image(image, 0, 2).has_value());
    EXPECT_FALSE(resample_image(image, 9, 2).has_value());
    EXPECT_FALSE(resample_image(image, 4, 0).has_value());
    EXPECT_FALSE(resample_image(image, 4, 5).has_value());
    Image wide = image;
    // 4x2 is a valid target for this source, so the refusal here comes from the format.
    wide.format = PixelFormat::Rgba16Unorm;
    EXPECT_FALSE(resample_image(wide, 4, 2).has_value());
}

TEST(Resample, SameSizeKeepsThePixelsAndLevelZeroOnly) {
    ByteList pixels(6 * 5 * 4);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        pixels[i] = static_cast<std::uint8_t>(i % 4 == 3 ? 255 : (i * 37) % 256);
    }
    Image image = rgba(6, 5, pixels);
    image.sampler = Sampler{.address_u = render::AddressMode::MirrorRepeat};
    // The source now holds three levels, 30 + 6 + 1 pixels. The result must have the 120 bytes of
    // level 0.
    build_mip_chain(image);
    const auto same = resample_image(image, 6, 5);
    ASSERT_TRUE(same.has_value());
    EXPECT_EQ(same->mip_level_count, 1U);
    EXPECT_EQ(same->usage, AssetUsage::Both);
    EXPECT_EQ(same->sampler, image.sampler);
    ASSERT_EQ(same->data->size(), pixels.size());
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        EXPECT_NEAR((*same->data)[i], pixels[i], 1) << "byte " << i;
    }
    const auto half = resample_image(image, 3, 2);
    ASSERT_TRUE(half.has_value());
    EXPECT_EQ(half->data->size(), 3U * 2 * 4);
}

TEST(Resample, LanczosWeightsAreNormalised) {
    for (const auto& [source, target] :
         {std::pair{100U, 7U}, std::pair{8U, 8U}, std::pair{3U, 1U}}) {
        const std::vector<LanczosTaps> taps = lanczos_weights(source, target);
        ASSERT_EQ(taps.size(), target);
        for (const LanczosTaps& tap : taps) {
            ASSERT_FALSE(tap.weights.empty());
            // The samples read must lie within the source, so start plus count may equal its
            // length but not pass it.
            EXPECT_LE(tap.start + tap.weights.size(), source);
            EXPECT_NEAR(std::accumulate(tap.weights.begin(), tap.weights.end(), 0.0F), 1.0F, 1e-5F);
        }
    }
    // Equal lengths: each output reads its own source sample with weight 1.
    const std::vector<LanczosTaps> same = lanczos_weights(8, 8);
    // weights[0] belongs to source sample `start`, hence the subtraction.
    EXPECT_NEAR(same[3].weights[3 - same[3].start], 1.0F, 1e-6F);
}

}  // namespace
}  // namespace vornhall::wc3
