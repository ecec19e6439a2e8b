/*
 * Assembles the shared assets for ground rings from pixels up to handles. `ring_assets` stores the
 * image first, because `textured_material` needs its handle, and then calls that function once per
 * colour. Both materials therefore point at the same grey image and differ only in their base
 * colour, so a change to the pixels shows in the hostile and the friendly ring alike.
 */
#include "client/play/shared/ring_look.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "client/play/shared/ring_texel.hpp"

namespace vornhall::play {
namespace {

/// The ring image's side in pixels.
constexpr std::uint32_t ring_size = 256;

}  // namespace

render::Image make_ring_image() {
    // The width and height set below must match the side passed here: 256 × 256 texels of 4 bytes
    // make 262,144 bytes.
    std::vector<std::uint8_t> bytes = ring_image_bytes(ring_size);
    render::Image image;
    image.width = ring_size;
    image.height = ring_size;
    image.format = render::PixelFormat::Rgba8UnormSrgb;
    image.data = std::move(bytes);
    // NOTE: the sampler's filters are linear by default.
    image.sampler = render::Sampler{.address_u = render::AddressMode::ClampToEdge,
                                    .address_v = render::AddressMode::ClampToEdge};
    image.usage = render::AssetUsage::RenderWorld;
    return image;
}

render::Handle<render::StandardMaterial> textured_material(
    render::Handle<render::Image> image, glm::vec4 color,
    render::AssetStore<render::StandardMaterial>& materials) {
    render::StandardMaterial material;
    material.base_color = color;
    material.base_color_texture = image;
    material.unlit = true;
    // The ring's shape lives in the image's alpha, which is 0 in the corners of the square;
    // without blending, the whole square would show.
    material.alpha_mode = render::AlphaMode{render::AlphaModeKind::Blend};
    material.cull_mode = render::CullMode::Back;
    material.double_sided = false;
    material.fog_enabled = false;
    material.depth_bias = 10.0f;
    return materials.add(std::move(material));
}

RingAssets ring_assets(render::AssetStore<render::Image>& images,
                       render::AssetStore<render::Mesh>& meshes,
                       render::AssetStore<render::StandardMaterial>& materials) {
    RingAssets made;
    made.image = images.add(make_ring_image());
    made.mesh = meshes.add(render::make_plane(1.0f));
    made.hostile = textured_material(made.image, hostile_ring_color, materials);
    made.friendly = textured_material(made.image, friendly_ring_color, materials);
    return made;
}

}  // namespace vornhall::play
