#pragma once
// Two render assets made once at start-up and kept for the whole run: the flat square that
// model-event decals are drawn on (`DecalMesh`) and the grey texture of wavy bright streaks
// that body and weapon glows scroll over (`GlowNoise`).

#include <cstdint>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/render/render_world.hpp"

namespace vornhall::wc3 {

/// The shared decal mesh (resource, from the end of start-up on).
struct DecalMesh {
    render::Handle<render::Mesh> mesh;
};

/// The shared glow noise texture (resource, from the end of start-up on).
struct GlowNoise {
    render::Handle<render::Image> image;
};

/// Side of the glow noise texture in texels.
inline constexpr std::uint32_t glow_noise_size = 64;

/// The decal square: 2 × 2 units in the horizontal plane, centred, facing +Y, two triangles.
[[nodiscard]] render::Mesh make_decal_plane();

/// The glow noise image: 64 × 64 grey texels, 8-bit sRGB RGBA, repeat addressing, linear
/// filtering, kept only by the renderer once uploaded.
[[nodiscard]] render::Image make_glow_noise_image();

/// A generated texture: `width` × `height` 8-bit sRGB RGBA texels (`bytes`, rows top to
/// bottom), repeat addressing, linear filtering, kept only by the renderer once uploaded.
[[nodiscard]] render::Image repeating_image(std::uint32_t width, std::uint32_t height,
                                            std::vector<std::uint8_t> bytes);

/// A noise value's byte: clamped to 0..1, times 255, rounded half away from zero.
[[nodiscard]] std::uint8_t glow_noise_byte(float value) noexcept;

/// Start-up: adds the decal square to the render world and inserts `DecalMesh`.
void make_decal_mesh(ecs::ResMut<render::RenderWorld> world, ecs::Commands cmds);

/// Start-up: adds the glow noise image to the render world and inserts `GlowNoise`.
void make_glow_noise_texture(ecs::ResMut<render::RenderWorld> world, ecs::Commands cmds);

}  // namespace vornhall::wc3
