/*
 * Builds a flat square and a procedural streak texture, then registers both with the render world
 * at start-up. Each texel goes from a float formula through byte conversion into a pixel buffer,
 * which is moved into an image. The two start-up functions share no data, so either may run first;
 * each publishes its handle as a resource through commands.
 */
#include "client/wc3/effects/startup_assets.hpp"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "engine/render/mesh.hpp"

namespace vornhall::wc3 {

using namespace vornhall::ecs;

namespace {

constexpr float tau = 6.2831855f;

/// The noise value of texel (x, y), in 32-bit floats as the glows expect it.
float glow_noise_value(std::uint32_t x, std::uint32_t y) {
    const float v = static_cast<float>(y) * 0.015625f;
    const float u = static_cast<float>(x) * 0.015625f;
    // Shifts the streaks sideways by at most 0.18 of the width. The 5 and 2 whole cycles over v
    // make the shift match where the texture repeats vertically.
    const float w = 0.06f * std::sin(tau * 5.0f * v + 1.3f) + 0.12f * std::sin(2.0f * (tau * v));
    const float f = std::sin((w + u) * tau * 3.0f);
    const float s = 0.5f * std::sin(2.0f * ((0.3f * u + v) * tau)) + 0.5f;
    const float a = 0.5f * f + 0.5f;
    const float b = 0.4f * s + 0.6f;
    // Cubing narrows the bright streaks: a = 0.5 gives 0.125, while a = 1 stays 1. As b lies in
    // 0.6 to 1, the result stays within 0 to 1.
    return b * a * a * a;
}

}  // namespace

render::Mesh make_decal_plane() { return render::make_plane(2.0f); }

std::uint8_t glow_noise_byte(float value) noexcept {
    // NOTE: written so that NaN gives 0.
    const float clamped = value > 0.0f ? std::min(value, 1.0f) : 0.0f;
    return static_cast<std::uint8_t>(std::min(std::round(clamped * 255.0f), 255.0f));
}

render::Image make_glow_noise_image() {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(std::size_t{glow_noise_size} * glow_noise_size * 4);
    for (std::uint32_t y = 0; y < glow_noise_size; ++y) {
        for (std::uint32_t x = 0; x < glow_noise_size; ++x) {
            const std::uint8_t n = glow_noise_byte(glow_noise_value(x, y));
            // Alpha carries the noise too, but sRGB decoding skips it: byte 128 samples as about
            // 0.22 in colour and 0.50 in alpha.
            bytes.insert(bytes.end(), {n, n, n, n});
        }
    }
    return repeating_image(glow_noise_size, glow_noise_size, std::move(bytes));
}

// `bytes` must hold width × height × 4 values, 16384 for the glow noise.
render::Image repeating_image(std::uint32_t width, std::uint32_t height,
                              std::vector<std::uint8_t> bytes) {
    render::Image image;
    image.width = width;
    image.height = height;
    image.format = render::PixelFormat::Rgba8UnormSrgb;
    image.data = std::move(bytes);
    render::Sampler sampler;
    sampler.mag_filter = render::FilterMode::Linear;
    sampler.min_filter = render::FilterMode::Linear;
    sampler.mipmap_filter = render::FilterMode::Linear;
    sampler.address_u = render::AddressMode::Repeat;
    sampler.address_v = render::AddressMode::Repeat;
    sampler.anisotropy = 1.0f;
    image.sampler = sampler;
    image.usage = render::AssetUsage::RenderWorld;
    return image;
}

void make_decal_mesh(ResMut<render::RenderWorld> world, Commands cmds) {
    cmds.insert_resource(DecalMesh{world.bypass_change_detection().meshes.add(make_decal_plane())});
}

void make_glow_noise_texture(ResMut<render::RenderWorld> world, Commands cmds) {
    cmds.insert_resource(
        GlowNoise{world.bypass_change_detection().images.add(make_glow_noise_image())});
}

}  // namespace vornhall::wc3
