#pragma once
// Team-colour images: each distinct team colour, packed into four sRGB bytes, gets a pair of
// images made in memory, kept in `TeamColorTextures` for the rest of the run: a 1×1 team
// colour pixel (the colour desaturated 35 % toward its grey, opaque) and a 32×32 team glow
// (the colour under a soft radial disc of alpha). When an instance's `TeamColor` changes,
// `update_team_colors` re-textures its team layers: shared layers move to the model's shared
// material for the new colour (made once per colour and kept in the model cache), own
// materials get the new image in place.

#include <cstdint>
#include <utility>

#include <glm/vec4.hpp>

#include "engine/app/app.hpp"
#include "engine/asset/assets.hpp"
#include "engine/render/image.hpp"
#include "engine/render/loaded_images.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/render/render_world.hpp"

#include "client/wc3/format/assets_plugin.hpp"
#include "client/wc3/model/cache.hpp"
#include "client/wc3/model/records.hpp"

namespace vornhall::wc3 {

/// Side of the team-glow image in pixels.
inline constexpr std::uint32_t team_glow_size = 32;

/// The team-colour and team-glow images of one packed colour, in that order.
using TeamImages = std::pair<asset::Handle<render::Image>, asset::Handle<render::Image>>;

/// A linear colour packed as four sRGB bytes, red lowest and alpha highest: each channel
/// (alpha unconverted) floored at 0, 255 above 1, else × 255 rounded half away from zero.
[[nodiscard]] std::uint32_t pack_team_color(const glm::vec4& linear) noexcept;

/// The four bytes of a packed colour: red, green, blue, alpha.
[[nodiscard]] glm::u8vec4 unpack_team_color(std::uint32_t packed) noexcept;

/// The 1×1 team-colour image: red, green and blue moved 35 % toward their mean, opaque.
[[nodiscard]] render::Image make_team_color_image(std::uint32_t packed);

/// The 32×32 team-glow image: the colour's red, green and blue under alpha t² × 0.4 × 255,
/// t = 1 − (distance of the pixel centre from the image centre) / 16, at least 0.
[[nodiscard]] render::Image make_team_glow_image(std::uint32_t packed);

/// Adds both images of `packed` to `images` (8-bit sRGB, one level, the renderer's default
/// sampler, meant for the render world) and returns their handles.
[[nodiscard]] TeamImages make_team_color_textures(asset::Assets<render::Image>& images,
                                                  std::uint32_t packed);

/// The pair of images of `packed`, made and kept on the first ask.
[[nodiscard]] TeamImages team_images(TeamColorTextures& generated,
                                     asset::Assets<render::Image>& images, std::uint32_t packed);

/// Update, in the model chain after the glows: for every instance whose `TeamColor` was
/// added or changed, gives its team-colour and team-glow layers the images of the new colour.
void update_team_colors(ecs::Query<ModelInstance&, const TeamColor&,
                                   ecs::Or<ecs::Added<TeamColor>, ecs::Changed<TeamColor>>>
                            instances,
                        ecs::Query<render::MeshMaterial3d&> layer_materials,
                        ecs::ResMut<render::RenderWorld> world,
                        ecs::ResMut<asset::Assets<render::Image>> images,
                        ecs::ResMut<render::LoadedImages> loaded,
                        ecs::ResMut<TeamColorTextures> generated, ecs::ResMut<ModelCache> cache);

}  // namespace vornhall::wc3
