/*
 * Keeps the team-coloured layers of spawned instances in step with their `TeamColor`. A colour is
 * packed into 32 bits, and that value keys both the generated image pair and the shared materials,
 * so colours that round to the same bytes share them. For each instance whose colour was added or
 * changed, `update_team_colors` packs the colour, fetches or makes the images and points the
 * affected layers at them. A shared material is exchanged for the one of the new colour, while an
 * instance's own material is edited in place.
 */
#include "client/wc3/model/team_colors.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "engine/ui/color.hpp"

#include "client/wc3/model/materials.hpp"

namespace vornhall::wc3 {

using namespace vornhall::ecs;
using render::Image;
using render::StandardMaterial;

namespace {

std::uint8_t to_byte(float value) noexcept;
std::uint8_t channel_byte(float value) noexcept;
Image rgba_image(std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t> bytes);
render::Handle<StandardMaterial> shared_for_color(const LayerPart& part, std::uint32_t packed,
                                                  render::Handle<Image> texture,
                                                  asset::AssetId<ModelAsset> model,
                                                  render::AssetStore<StandardMaterial>& materials,
                                                  ModelCache& cache);
void retexture(render::AssetStore<StandardMaterial>& materials,
               render::Handle<StandardMaterial> material, render::Handle<Image> texture);

}  // namespace

std::uint32_t pack_team_color(const glm::vec4& linear) noexcept {
    // Red, green and blue are stored sRGB-encoded, alpha as it is. The default team colour gives
    // the bytes 255, 3, 3, 255, packed as 0xFF0303FF with red lowest.
    const glm::u8vec4 bytes(channel_byte(ui::linear_to_srgb(linear.r)),
                            channel_byte(ui::linear_to_srgb(linear.g)),
                            channel_byte(ui::linear_to_srgb(linear.b)), channel_byte(linear.a));
    // Each byte is widened before its shift; it would otherwise be promoted to a signed int, which
    // cannot hold 255 shifted by 24.
    return std::uint32_t{bytes.r} | (std::uint32_t{bytes.g} << 8) | (std::uint32_t{bytes.b} << 16) |
           (std::uint32_t{bytes.a} << 24);
}

glm::u8vec4 unpack_team_color(std::uint32_t packed) noexcept {
    // The bytes stay sRGB-encoded, which is what the sRGB format set in `rgba_image` expects.
    return {packed & 0xFF, (packed >> 8) & 0xFF, (packed >> 16) & 0xFF, (packed >> 24) & 0xFF};
}

Image make_team_color_image(std::uint32_t packed) {
    const glm::u8vec4 color = unpack_team_color(packed);
    const float mean = (float(color.r) + float(color.g) + float(color.b)) / 3.0f;
    // Moves each channel 35 percent of the way to the mean, so greys stay as they are. For 255, 3,
    // 3 the mean is 87 and the result 196, 32, 32.
    const auto toward_grey = [mean](std::uint8_t c) {
        return to_byte((mean - float(c)) * 0.35f + float(c));
    };
    return rgba_image(1, 1,
                      {toward_grey(color.r), toward_grey(color.g), toward_grey(color.b), 255});
}

Image make_team_glow_image(std::uint32_t packed) {
    const glm::u8vec4 color = unpack_team_color(packed);
    std::vector<std::uint8_t> bytes;
    bytes.reserve(std::size_t{team_glow_size} * team_glow_size * 4);
    const float centre = float(team_glow_size) / 2.0f;
    for (std::uint32_t row = 0; row < team_glow_size; ++row) {
        for (std::uint32_t column = 0; column < team_glow_size; ++column) {
            // The half-pixel offset measures from pixel centres, which keeps the glow symmetric
            // about the middle of the image.
            const float d = std::hypot(float(column) + 0.5f - centre, float(row) + 0.5f - centre);
            // The clamp must come before the squaring: in the corners `d` exceeds `centre`, and a
            // negative `t` would square to a positive alpha. Alpha peaks near 102 in the middle
            // and is 26 at half the radius.
            const float t = std::clamp(1.0f - d / centre, 0.0f, 1.0f);
            bytes.insert(bytes.end(), {color.r, color.g, color.b, to_byte(t * t * 0.4f * 255.0f)});
        }
    }
    return rgba_image(team_glow_size, team_glow_size, std::move(bytes));
}

TeamImages make_team_color_textures(asset::Assets<Image>& images, std::uint32_t packed) {
    // The order matters: `update_team_colors` takes `first` as the team colour and `second` as the
    // glow.
    return {images.add(make_team_color_image(packed)), images.add(make_team_glow_image(packed))};
}

TeamImages team_images(TeamColorTextures& generated, asset::Assets<Image>& images,
                       std::uint32_t packed) {
    // Images are added only for a packed colour not seen before; later calls return the same pair.
    auto at = generated.by_color.find(packed);
    if (at == generated.by_color.end()) {
        at = generated.by_color.emplace(packed, make_team_color_textures(images, packed)).first;
    }
    return at->second;
}

void update_team_colors(
    Query<ModelInstance&, const TeamColor&, Or<Added<TeamColor>, Changed<TeamColor>>> instances,
    Query<render::MeshMaterial3d&> layer_materials, ResMut<render::RenderWorld> world_param,
    ResMut<asset::Assets<Image>> images, ResMut<render::LoadedImages> loaded,
    ResMut<TeamColorTextures> generated, ResMut<ModelCache> cache) {
    // NOTE: the resources are marked changed only in frames that recolour something.
    if (instances.is_empty()) {
        return;
    }
    render::RenderWorld& world = *world_param;
    for (auto [instance, team_color] : instances) {
        const std::uint32_t packed = pack_team_color(team_color.color);
        const TeamImages pair = team_images(*generated, *images, packed);
        const render::Handle<Image> team = loaded->render_image(pair.first, *images, world);
        const render::Handle<Image> glow = loaded->render_image(pair.second, *images, world);
        const asset::AssetId<ModelAsset> model = instance.get().model.id();
        for (LayerPart& part : instance->parts) {
            if (part.texture_kind == TextureKind::OtherTexture) {
                continue;
            }
            const render::Handle<Image> texture =
                part.texture_kind == TextureKind::TeamTexture ? team : glow;
            // The shared material is exchanged even while the layer shows its own, so that a later
            // return to `shared` finds the new colour.
            if (part.shared) {
                const render::Handle<StandardMaterial> old_shared = *part.shared;
                // Must run before `part.shared` is overwritten, since the old shared material is
                // the template for the new one.
                const render::Handle<StandardMaterial> new_shared =
                    shared_for_color(part, packed, texture, model, world.materials, *cache);
                // Only a layer that was showing the old shared material switches over. The record
                // and the layer entity's component change together so that they keep naming the
                // same material.
                if (part.material == old_shared) {
                    part.material = new_shared;
                    if (Maybe<Mut<render::MeshMaterial3d>> shown =
                            layer_materials.get(part.entity)) {
                        (*shown)->material = new_shared;
                    }
                }
                part.shared = new_shared;
            }
            // True only for a layer showing a material of its own. A shared one must not be edited
            // here, because other instances may be drawing with it.
            if (!part.shared || part.material != *part.shared) {
                retexture(world.materials, part.material, texture);
            }
            // NOTE: a parked own material would show the old colour once it is taken up again.
            if (part.override && part.override != part.shared) {
                retexture(world.materials, *part.override, texture);
            }
        }
    }
}

namespace {

std::uint8_t to_byte(float value) noexcept {
    // NOTE: `!(value > 0)` also takes a value that is not a number to 0.
    if (!(value > 0.0f)) {
        return 0;
    }
    // Limited to 255 before the cast, since converting a float outside the byte's range is
    // undefined.
    return static_cast<std::uint8_t>(std::min(std::round(value), 255.0f));
}

std::uint8_t channel_byte(float value) noexcept {
    // Maps 0..1 to 0..255, so 0.5 becomes 128; values outside end at 0 or 255, and one that is not
    // a number fails the comparison and becomes 0 in `to_byte`.
    return value > 1.0f ? std::uint8_t{255} : to_byte(value * 255.0f);
}

// `bytes` holds four bytes per pixel, row by row, so its length has to be width × height × 4.
Image rgba_image(std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t> bytes) {
    Image image;
    image.width = width;
    image.height = height;
    image.format = render::PixelFormat::Rgba8UnormSrgb;
    image.data = std::move(bytes);
    image.usage = render::AssetUsage::RenderWorld;
    return image;
}

// Requires `part.shared` to be set. The key always carries the packed colour, as the caller has
// already skipped layers without a team texture.
render::Handle<StandardMaterial> shared_for_color(const LayerPart& part, std::uint32_t packed,
                                                  render::Handle<Image> texture,
                                                  asset::AssetId<ModelAsset> model,
                                                  render::AssetStore<StandardMaterial>& materials,
                                                  ModelCache& cache) {
    const MaterialKey key{GeosetLayerOwner{part.geoset, part.layer},
                          texture_scale_key(part.texture_scale), packed};
    // When two instances of a model turn the same colour, the first adds the material and the
    // second finds it here.
    if (std::optional<render::Handle<StandardMaterial>> cached =
            find_shared_material(cache, model, key, materials)) {
        return *cached;
    }
    const StandardMaterial* current = materials.get(*part.shared);
    // A copy, so instances still using the old colour keep their material; everything but the
    // texture carries over. If the old material is gone, a default one takes its place.
    StandardMaterial material = current != nullptr ? *current : StandardMaterial{};
    material.base_color_texture = texture;
    return add_shared_material(cache, model, key, std::move(material), materials);
}

void retexture(render::AssetStore<StandardMaterial>& materials,
               render::Handle<StandardMaterial> material, render::Handle<Image> texture) {
    const StandardMaterial* current = materials.get(material);
    // Mutable access is requested only for a material that exists and shows a different texture.
    if (current == nullptr || current->base_color_texture == texture) {
        return;
    }
    materials.get_mut(material)->base_color_texture = texture;
}

}  // namespace

}  // namespace vornhall::wc3
