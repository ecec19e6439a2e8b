/*
 * Opens a hidden GL window, builds a renderer on patched shaders, draws a world into an image and
 * measures that image's pixels. The pixel helpers work on level 0 as rows of four bytes per pixel,
 * with colour in the first three. A GL context has to be current before the renderer is created.
 */
#include "client/tests/support/render_support.hpp"

#include <algorithm>
#include <cmath>

#include "engine/tests/support/gl_window.hpp"

#include "client/base/lean_shaders/lean_shaders.hpp"

namespace vornhall::client::test {

std::optional<platform::Window> open_hidden_gl_window(std::string* why) {
    return vornhall::test::open_hidden_gl_window(why, "client render test");
}

std::expected<render::Renderer, std::string> lean_renderer() {
    render::ShaderStore store = render::ShaderStore::with_builtin_shaders();
    // The patches go in before create, which builds the renderer from this store.
    base::patch_lean_shaders(store);
    return render::Renderer::create(store);
}

// x and y must lie inside the image, as the offset is not checked.
glm::u8vec4 pixel_at(const render::Image& image, int x, int y) {
    const std::uint8_t* p =
        &image.level_bytes(0)[(static_cast<std::size_t>(y) * image.width + x) * 4];
    return glm::u8vec4(p[0], p[1], p[2], p[3]);
}

double mean_brightness(const render::Image& image) {
    if (image.level_bytes(0).empty()) {
        return 0.0;
    }
    const std::span<const std::uint8_t> bytes = image.level_bytes(0);
    double sum = 0.0;
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        // Alpha, the fourth byte, is left out. A single pixel of 30, 60, 90 sums to 180 and gives
        // a mean of 60.
        sum += bytes[i] + bytes[i + 1] + bytes[i + 2];
    }
    return sum / (3.0 * static_cast<double>(bytes.size() / 4));
}

glm::vec3 mean_rgb(const render::Image& image, glm::ivec2 from, glm::ivec2 to) {
    glm::vec3 sum(0.0f);
    int count = 0;
    for (int y = from.y; y < to.y; ++y) {
        for (int x = from.x; x < to.x; ++x) {
            sum += glm::vec3(pixel_at(image, x, y));
            ++count;
        }
    }
    // The box must hold at least one pixel, since count is the divisor.
    return sum / static_cast<float>(count);
}

glm::vec3 mean_rgb_around(const render::Image& image, glm::ivec2 centre, int half) {
    // The far edge is excluded: half 2 around (10, 10) covers 8 to 11 on both axes, 16 pixels.
    return mean_rgb(image, centre - half, centre + half);
}

render::Image crop(const render::Image& image, glm::ivec2 from, glm::ivec2 to) {
    const glm::ivec2 size(static_cast<int>(image.width), static_cast<int>(image.height));
    const glm::ivec2 low = glm::clamp(from, glm::ivec2(0), size);
    // Clamping to low rather than 0 keeps the size from going negative: from x 10 to x 4 gives
    // width 0.
    const glm::ivec2 high = glm::clamp(to, low, size);
    render::Image part = image;
    part.width = static_cast<std::uint32_t>(high.x - low.x);
    part.height = static_cast<std::uint32_t>(high.y - low.y);
    part.data = std::vector<std::uint8_t>();
    for (int y = low.y; y < high.y; ++y) {
        const std::uint8_t* row =
            image.data->data() + (static_cast<std::size_t>(y) * image.width + low.x) * 4;
        part.data->insert(part.data->end(), row, row + static_cast<std::size_t>(part.width) * 4);
    }
    return part;
}

float srgb_byte(float linear) {
    const float c = std::clamp(linear, 0.0f, 1.0f);
    // Linear near black, a power curve above it; 0.5 encodes to about 0.735, returned as roughly
    // 187.5 without rounding.
    const float encoded = c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
    return encoded * 255.0f;
}

render::Image draw(render::Renderer& renderer, render::RenderWorld& world, glm::ivec2 size) {
    renderer.render(world, size);
    std::expected<render::Image, std::string> image =
        renderer.read_target(world, render::WindowTarget{});
    // The error text is dropped here, so a caller learns of a failed read only from the empty
    // image.
    return image ? std::move(*image) : render::Image{};
}

}  // namespace vornhall::client::test
