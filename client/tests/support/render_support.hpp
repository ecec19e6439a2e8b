#pragma once
// Test support for drawing with the engine's renderer: a hidden window with a current GL
// context, a renderer on a given shader store, and pixel helpers.

#include <expected>
#include <optional>
#include <string>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/platform/window.hpp"
#include "engine/render/image.hpp"
#include "engine/render/renderer.hpp"

namespace vornhall::client::test {

/// A hidden 64×64 window whose GL context stays current; none (with the reason) without
/// a display.
[[nodiscard]] std::optional<platform::Window> open_hidden_gl_window(std::string* why);

/// A renderer on the built-in shaders with the client's lean-shader patches, as the game
/// draws (needs a current GL context).
[[nodiscard]] std::expected<render::Renderer, std::string> lean_renderer();

/// RGBA of one pixel of level 0.
[[nodiscard]] glm::u8vec4 pixel_at(const render::Image& image, int x, int y);

/// Mean of the red, green and blue channels over the whole image (0..255).
[[nodiscard]] double mean_brightness(const render::Image& image);

/// Mean red, green and blue (0..255) over the box from `from` up to, not including, `to`.
[[nodiscard]] glm::vec3 mean_rgb(const render::Image& image, glm::ivec2 from, glm::ivec2 to);

/// Mean red, green and blue (0..255) over the square of half-side `half` around `centre`.
[[nodiscard]] glm::vec3 mean_rgb_around(const render::Image& image, glm::ivec2 centre, int half);

/// The part of `image` from `from` up to, not including, `to`, clamped to the image.
[[nodiscard]] render::Image crop(const render::Image& image, glm::ivec2 from, glm::ivec2 to);

/// sRGB-encoded 0..255 value of a linear channel.
[[nodiscard]] float srgb_byte(float linear);

/// Draws `world` at `size` and reads the window target back (empty image on failure).
[[nodiscard]] render::Image draw(render::Renderer& renderer, render::RenderWorld& world,
                                 glm::ivec2 size);

}  // namespace vornhall::client::test
