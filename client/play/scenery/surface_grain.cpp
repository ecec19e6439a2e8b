/*
 * Computes a tiling grey noise texture on the CPU and hands it to the render world. grain_octave
 * blends hashed lattice values, grain_noise sums the weighted octaves for each texel, and
 * make_grain_image measures that sum and rescales it to a fixed contrast before storing bytes and
 * mips. No clock or random state enters, only the constants here.
 */
#include "client/play/scenery/surface_grain.hpp"

#include <algorithm>
#include <cmath>

#include "client/play/scenery/scenery_plugin.hpp"

namespace vornhall::play::scenery {

using namespace vornhall::ecs;

namespace {

/// One octave of the grain: its cell size, lattice period, seed and weight.
struct Octave {
    std::uint32_t cell = 1;
    std::uint32_t period = 1;
    std::uint32_t seed = 0;
    float weight = 0.0f;
};

// In each row cell × period is 256, the image's side, so every octave wraps exactly at the edge; a
// changed row must keep that. The weights add up to 1, which keeps the sum in the range of a
// single octave.
constexpr Octave octaves[] = {
    {8, 32, 0u, 0.3f},
    {4, 64, 0xC2B2AE3Du, 0.3f},
    {2, 128, 0x85655C7Au, 0.25f},
    {1, 256, 0x48180AB7u, 0.15f},
};

/// The standard deviation the grey values are scaled to, around 0.5.
constexpr double grain_spread = 0.2;

[[nodiscard]] float lattice(std::uint32_t i, std::uint32_t j, std::uint32_t period,
                            std::uint32_t seed) noexcept {
    // The remainder makes the column past the edge reuse column 0: with cells of 8, texel 255
    // blends columns 31 and 32, and 32 % 32 is 0.
    std::uint32_t h = ((i % period) * 0x9E3779B1u) ^ ((j % period) * 0x85EBCA77u) ^ seed;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    // A float holds the top 24 bits exactly, so the largest value stays below 1 instead of
    // rounding up to it.
    return static_cast<float>(h >> 8) * 0x1p-24f;
}

}  // namespace

float grain_octave(std::uint32_t x, std::uint32_t y, std::uint32_t cell, std::uint32_t period,
                   std::uint32_t seed) noexcept {
    const std::uint32_t i = x / cell;
    const std::uint32_t j = y / cell;
    const float fx = static_cast<float>(x % cell) / static_cast<float>(cell);
    const float fy = static_cast<float>(y % cell) / static_cast<float>(cell);
    // The smoothstep weight is flat at both ends, so neighbouring cells join without a crease. For
    // x = 10 and cells of 8, fx is 0.25 and wx is 2.5 × 0.0625 = 0.15625. With cells of 1 the
    // fraction is 0 and the lattice value comes through unblended.
    const float wx = (3.0f - 2.0f * fx) * fx * fx;
    const float wy = (3.0f - 2.0f * fy) * fy * fy;
    return (1.0f - wy) * ((1.0f - wx) * lattice(i, j, period, seed) +
                          wx * lattice(i + 1, j, period, seed)) +
           wy * ((1.0f - wx) * lattice(i, j + 1, period, seed) +
                 wx * lattice(i + 1, j + 1, period, seed));
}

std::vector<float> grain_noise() {
    std::vector<float> values(std::size_t{grain_size} * grain_size);
    for (std::uint32_t y = 0; y < grain_size; ++y) {
        for (std::uint32_t x = 0; x < grain_size; ++x) {
            float v = 0.0f;
            for (const Octave& octave : octaves) {
                v += octave.weight * grain_octave(x, y, octave.cell, octave.period, octave.seed);
            }
            values[std::size_t{y} * grain_size + x] = v;
        }
    }
    return values;
}

render::Image make_grain_image() {
    std::vector<float> values = grain_noise();
    const double count = static_cast<double>(values.size());
    double sum = 0.0;
    for (const float v : values) {
        sum += v;
    }
    const double mean = sum / count;
    double squares = 0.0;
    for (const float v : values) {
        squares += (v - mean) * (v - mean);
    }
    const double deviation = std::sqrt(squares / count);
    // The lower bound keeps the division finite for flat noise. With a deviation of 0.1 the scale
    // is 2, so a value 0.15 above the mean gives 0.8, stored as 204; values beyond 2.5 deviations
    // clip.
    const double scale = grain_spread / std::max(deviation, 0x1p-23);

    render::Image image;
    image.width = grain_size;
    image.height = grain_size;
    image.format = render::PixelFormat::Rgba8Unorm;
    image.usage = render::AssetUsage::RenderWorld;
    std::vector<std::uint8_t> texels(values.size() * 4);
    for (std::size_t t = 0; t < values.size(); ++t) {
        const double g = std::clamp((values[t] - mean) * scale + 0.5, 0.0, 1.0) * 255.0;
        const auto grey = static_cast<std::uint8_t>(std::clamp(std::round(g), 0.0, 255.0));
        texels[t * 4 + 0] = grey;
        texels[t * 4 + 1] = grey;
        texels[t * 4 + 2] = grey;
        texels[t * 4 + 3] = 255;
    }
    // NOTE: the noise values go before the mip chain is built, so only one buffer is held.
    values = {};
    image.data = std::move(texels);
    render::generate_mips(image);
    return image;
}

void make_surface_grain(OptRes<base::GrainPatched> patched, ResMut<render::RenderWorld> world,
                        Commands cmds) {
    if (!patched) {
        return;
    }
    // The image is added at once, but the resource appears only when the queued commands are
    // applied, so its readers must run after that.
    cmds.insert_resource(SurfaceGrain{world->images.add(make_grain_image())});
}

}  // namespace vornhall::play::scenery
