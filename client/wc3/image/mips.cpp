/*
 * Shrinks 8-bit RGBA images, either by appending a full mip chain made of 2x2 averages or by
 * returning a resized copy made with a Lanczos filter. Both turn bytes into linear, premultiplied
 * float pixels, filter those, and go back to bytes through `encode`. Filtering in that form keeps
 * the colour of transparent pixels from bleeding into visible ones. The sRGB curve is applied just
 * for the sRGB format, through lookup tables that are built on first use and then shared.
 */
#include "client/wc3/image/mips.hpp"

#include <algorithm>
#include <cmath>
#include <span>

namespace vornhall::wc3 {

namespace {

/// A working pixel: linear light, colour premultiplied by alpha.
struct Pixel {
    // The zero defaults let `Pixel sum;` start an accumulation in the resampler.
    float r = 0.0F;
    float g = 0.0F;
    float b = 0.0F;
    float a = 0.0F;
};

/// A float rounded half away from zero and saturated to 0..255.
std::uint8_t to_byte(float value) noexcept {
    const float rounded = std::round(value);
    // Written as a negation so that NaN, which fails every comparison, also gives 0 instead of
    // reaching the cast.
    if (!(rounded > 0.0F)) {
        return 0;
    }
    // Saturating before the cast matters, as converting a float outside the target range is
    // undefined. 127.5 gives 128 and 300 gives 255.
    return rounded >= 255.0F ? 255 : static_cast<std::uint8_t>(rounded);
}

// `to_linear` has one entry per byte value. `to_srgb` is indexed by linear light times 16384 and
// needs 16385 entries, since both ends are included.
SrgbTables build_tables() {
    SrgbTables tables;
    for (int i = 0; i < 256; ++i) {
        const float c = static_cast<float>(i) / 255.0F;
        // The curve is a straight line near black: byte 10 (0.0392) takes the division, byte 11
        // (0.0431) the power.
        tables.to_linear[i] = c <= 0.04045F ? c / 12.92F : std::pow((c + 0.055F) / 1.055F, 2.4F);
    }
    for (int i = 0; i < 16384; ++i) {
        // The factor is 1/16384. Entry 8192 stands for linear 0.5, which gives about 0.735 and so
        // byte 188.
        const float x = static_cast<float>(i) * 0.00006103515625F;
        float y = x <= 0.0031308F ? x * 12.92F : std::pow(x, 0.41666666F) * 1.055F + -0.055F;
        y = std::min(std::max(y, 0.0F), 1.0F);
        tables.to_srgb[i] = to_byte(y * 255.0F);
    }
    // The loop ends one short of 1.0, and `encode` uses this last index for full brightness.
    tables.to_srgb[16384] = 255;
    return tables;
}

bool is_rgba8(PixelFormat format) noexcept {
    return format == PixelFormat::Rgba8Unorm || format == PixelFormat::Rgba8UnormSrgb;
}

/// Level 0 of the image as working pixels.
std::vector<Pixel> to_working(std::span<const std::uint8_t> bytes, std::size_t pixels, bool srgb,
                              const SrgbTables& tables) {
    // There is no bounds check here: `bytes` must hold at least four bytes per pixel, which both
    // callers test first.
    std::vector<Pixel> out(pixels);
    for (std::size_t i = 0; i < pixels; ++i) {
        const std::uint8_t* p = bytes.data() + 4 * i;
        // Alpha is linear in both formats, so it does not go through the table.
        const float a = static_cast<float>(p[3]) / 255.0F;
        if (srgb) {
            out[i] = {tables.to_linear[p[0]] * a, tables.to_linear[p[1]] * a,
                      tables.to_linear[p[2]] * a, a};
        } else {
            out[i] = {(static_cast<float>(p[0]) / 255.0F) * a,
                      (static_cast<float>(p[1]) / 255.0F) * a,
                      (static_cast<float>(p[2]) / 255.0F) * a, a};
        }
    }
    return out;
}

/// Writes a working pixel as four bytes at `out`; colour is divided by `alpha`.
void encode(const Pixel& pixel, float alpha, bool srgb, const SrgbTables& tables,
            std::uint8_t* out) {
    // A pixel with zero alpha stays four zero bytes, which also avoids dividing by zero.
    std::array<std::uint8_t, 4> bytes{0, 0, 0, 0};
    if (alpha > 0.0F) {
        const std::array<float, 3> colour{pixel.r, pixel.g, pixel.b};
        for (std::size_t c = 0; c < 3; ++c) {
            // Lanczos weights can be negative, so the quotient may leave 0..1; the clamp also
            // keeps the table index within 0..16384. Colour 0.25 with alpha 0.5 gives 0.5, which
            // is byte 188 in sRGB and 128 in linear.
            const float straight = std::min(1.0F, std::max(0.0F, colour[c] / alpha));
            if (srgb) {
                bytes[c] =
                    tables.to_srgb[static_cast<std::size_t>(std::round(straight * 16384.0F))];
            } else {
                bytes[c] = to_byte(straight * 255.0F);
            }
        }
    }
    bytes[3] = to_byte(std::min(1.0F, std::max(0.0F, pixel.a)) * 255.0F);
    std::copy(bytes.begin(), bytes.end(), out);
}

}  // namespace

const SrgbTables& srgb_tables() {
    // NOTE: a function-local static is built once; callers arriving meanwhile wait for it.
    static const SrgbTables tables = build_tables();
    return tables;
}

// Leaves an unsuitable image untouched and reports nothing; a caller can tell by
// `mip_level_count`. A second call does nothing, because the count is no longer 1.
void build_mip_chain(Image& image) {
    const std::uint32_t w0 = image.width;
    const std::uint32_t h0 = image.height;
    // The optional is tested before its size is read. A 1x1 image already is a full chain, and
    // widening to `size_t` keeps the product from wrapping at 32 bits.
    if (!is_rgba8(image.format) || image.mip_level_count != 1 || (w0 <= 1 && h0 <= 1) || w0 == 0 ||
        h0 == 0 || image.depth_or_layers != 1 || image.dimension != TextureDimension::D2 ||
        !image.data || image.data->size() != std::size_t{w0} * h0 * 4) {
        return;
    }
    const SrgbTables& tables = srgb_tables();
    const bool srgb = image.format == PixelFormat::Rgba8UnormSrgb;
    // This refers to the vector and not its buffer, so it stays valid across the resize below.
    std::vector<std::uint8_t>& bytes = *image.data;
    std::vector<Pixel> level = to_working(bytes, std::size_t{w0} * h0, srgb, tables);

    std::size_t total = 0;
    // The halving must match the main loop, or the writes would not fit the room made here. A 5x3
    // image gives 2x1 and 1x1, so 12 bytes are added.
    for (std::uint32_t w = w0, h = h0; w > 1 || h > 1;) {
        w = w >= 2 ? w / 2 : 1;
        h = h >= 2 ? h / 2 : 1;
        total += std::size_t{w} * h * 4;
    }
    // NOTE: room for every level is made once; levels are then written in place.
    std::size_t written = bytes.size();
    bytes.resize(bytes.size() + total);

    std::uint32_t w = w0;
    std::uint32_t h = h0;
    std::uint32_t levels = 1;
    std::vector<Pixel> next;
    while (w > 1 || h > 1) {
        const std::uint32_t nw = w >= 2 ? w / 2 : 1;
        const std::uint32_t nh = h >= 2 ? h / 2 : 1;
        next.assign(std::size_t{nw} * nh, Pixel{});
        for (std::uint32_t y = 0; y < nh; ++y) {
            // The clamp matters once a side is down to 1: row 0 is then used twice, and the
            // average still has four samples.
            const std::size_t y0 = std::min(2 * y, h - 1);
            const std::size_t y1 = std::min(2 * y + 1, h - 1);
            for (std::uint32_t x = 0; x < nw; ++x) {
                const std::size_t x0 = std::min(2 * x, w - 1);
                const std::size_t x1 = std::min(2 * x + 1, w - 1);
                const Pixel& p00 = level[y0 * w + x0];
                const Pixel& p10 = level[y0 * w + x1];
                const Pixel& p01 = level[y1 * w + x0];
                const Pixel& p11 = level[y1 * w + x1];
                Pixel& out = next[std::size_t{y} * nw + x];
                // Float addition depends on grouping, so changing this order could alter the last
                // bits and, now and then, a byte.
                out.r = ((((0.0F + p00.r) + p10.r) + p01.r) + p11.r) * 0.25F;
                out.g = ((((0.0F + p00.g) + p10.g) + p01.g) + p11.g) * 0.25F;
                out.b = ((((0.0F + p00.b) + p10.b) + p01.b) + p11.b) * 0.25F;
                out.a = ((((0.0F + p00.a) + p10.a) + p01.a) + p11.a) * 0.25F;
                encode(out, out.a, srgb, tables, bytes.data() + written);
                written += 4;
            }
        }
        // The next level is made from these unrounded floats, so byte rounding does not add up
        // along the chain. Swapping reuses both buffers.
        level.swap(next);
        w = nw;
        h = nh;
        ++levels;
    }
    image.mip_level_count = levels;
}

// Gives each target pixel its first source pixel and the weights from there on. `target` must not
// be 0. From 4 to 2 pixels, scale is 2 and radius 6; target 0 has its centre at 1.0, and its range
// of -5 to 7 is cut to source pixels 0 to 3.
std::vector<LanczosTaps> lanczos_weights(std::uint32_t source, std::uint32_t target) {
    const float scale = static_cast<float>(source) / static_cast<float>(target);
    const float radius = 3.0F * scale;
    std::vector<LanczosTaps> taps(target);
    for (std::uint32_t i = 0; i < target; ++i) {
        const float centre = (static_cast<float>(i) + 0.5F) * scale;
        const float first = std::floor(centre - radius);
        // A negative float must not be cast to an unsigned type, so the left edge is cut to 0
        // first.
        const std::size_t start = first > 0.0F ? static_cast<std::size_t>(first) : 0;
        const float last = std::ceil(radius + centre);
        const std::size_t end =
            std::min<std::size_t>(last > 0.0F ? static_cast<std::size_t>(last) : 0, source);
        taps[i].start = start;
        if (end <= start) {
            continue;
        }
        std::vector<float>& weights = taps[i].weights;
        weights.reserve(end - start);
        float sum = -0.0F;
        for (std::size_t m = start; m < end; ++m) {
            const float x = (static_cast<float>(m) + 0.5F - centre) / scale;
            float weight = 0.0F;
            // At the centre the formula below would be 0/0; its limit there is 1.
            if (std::fabs(x) < 0.00000011920929F) {
                weight = 1.0F;
            } else if (std::fabs(x) < 3.0F) {
                const float t = x * 3.1415927F;
                weight = (std::sin(t / 3.0F) * (std::sin(t) * 3.0F)) / (t * t);
            }
            // A zero weight is stored too, because `weights[j]` must belong to source pixel `start
            // + j`.
            weights.push_back(weight);
            sum += weight;
        }
        for (float& weight : weights) {
            // Scaling the weights to a sum of 1 keeps flat areas at their value, also near the
            // borders where part of the filter is cut off.
            weight /= sum;
        }
    }
    return taps;
}

// Shrinks or keeps each side and never enlarges; anything else gives no image. The data may be
// longer than level 0, so an image with a mip chain is accepted and its first level read.
std::optional<Image> resample_image(const Image& image, std::uint32_t width, std::uint32_t height) {
    if (!is_rgba8(image.format) || width < 1 || width > image.width || height < 1 ||
        height > image.height || !image.data ||
        image.data->size() < std::size_t{image.width} * image.height * 4) {
        return std::nullopt;
    }
    const SrgbTables& tables = srgb_tables();
    const bool srgb = image.format == PixelFormat::Rgba8UnormSrgb;
    const std::uint32_t sw = image.width;
    const std::uint32_t sh = image.height;
    const std::vector<Pixel> source = to_working(*image.data, std::size_t{sw} * sh, srgb, tables);

    const std::vector<LanczosTaps> across = lanczos_weights(sw, width);
    // Rows are filtered first into a buffer of the new width and old height, then columns. Two
    // passes cost the sum of the two tap counts per pixel instead of their product.
    std::vector<Pixel> rows(std::size_t{width} * sh);
    for (std::uint32_t y = 0; y < sh; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            Pixel sum;
            const LanczosTaps& taps = across[x];
            for (std::size_t j = 0; j < taps.weights.size(); ++j) {
                const Pixel& p = source[std::size_t{y} * sw + taps.start + j];
                const float weight = taps.weights[j];
                sum = {sum.r + weight * p.r, sum.g + weight * p.g, sum.b + weight * p.b,
                       sum.a + weight * p.a};
            }
            rows[std::size_t{y} * width + x] = sum;
        }
    }

    const std::vector<LanczosTaps> down = lanczos_weights(sh, height);
    std::vector<std::uint8_t> bytes(std::size_t{width} * height * 4);
    for (std::uint32_t y = 0; y < height; ++y) {
        const LanczosTaps& taps = down[y];
        for (std::uint32_t x = 0; x < width; ++x) {
            Pixel sum;
            for (std::size_t j = 0; j < taps.weights.size(); ++j) {
                const Pixel& p = rows[(taps.start + j) * width + x];
                const float weight = taps.weights[j];
                sum = {sum.r + weight * p.r, sum.g + weight * p.g, sum.b + weight * p.b,
                       sum.a + weight * p.a};
            }
            // The filter can push alpha past 0..1, so colour is divided by the clamped value:
            // alpha 1.04 counts as 1.
            const float alpha = std::min(1.0F, std::max(0.0F, sum.a));
            encode(sum, alpha, srgb, tables, bytes.data() + 4 * (std::size_t{y} * width + x));
        }
    }
    // The copy has one level even when the source had more, so `build_mip_chain` can be run on it
    // afterwards.
    return Image{
        .width = width,
        .height = height,
        .depth_or_layers = 1,
        .dimension = TextureDimension::D2,
        .mip_level_count = 1,
        .format = image.format,
        .data = std::move(bytes),
        .sampler = image.sampler,
        .usage = AssetUsage::Both,
    };
}

}  // namespace vornhall::wc3
