#pragma once
// The look of the rings that lie on the ground: one 256 × 256 ring image drawn with
// `target_ring_texel`, a 1 m square facing up, and glowing materials over them. The ground
// marks, the aiming circle, the hover ring and the target circle all build theirs here.

#include <glm/vec4.hpp>

#include "engine/render/asset_store.hpp"
#include "engine/render/image.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"

namespace vornhall::play {

/// The hostile ring's linear colour; above 1, so it blooms.
inline constexpr glm::vec4 hostile_ring_color{4.0f, 0.12f, 0.05f, 1.0f};
/// The friendly ring's linear colour.
inline constexpr glm::vec4 friendly_ring_color{0.15f, 3.0f, 0.25f, 1.0f};

/// The ring image, the ground square and the two coloured ring materials.
struct RingAssets {
    render::Handle<render::Mesh> mesh;
    render::Handle<render::StandardMaterial> hostile;
    render::Handle<render::StandardMaterial> friendly;
    render::Handle<render::Image> image;
};

/// The ring image: 256 × 256 sRGB RGBA, one level, sampled linearly with clamped edges.
[[nodiscard]] render::Image make_ring_image();

/// Adds one unlit, alpha-blended, unfogged material of `color` over `image` (back faces
/// culled, depth bias 10) and returns it.
render::Handle<render::StandardMaterial> textured_material(
    render::Handle<render::Image> image, glm::vec4 color,
    render::AssetStore<render::StandardMaterial>& materials);

/// Adds the ring image, the square and the hostile and friendly materials to the stores.
[[nodiscard]] RingAssets ring_assets(render::AssetStore<render::Image>& images,
                                     render::AssetStore<render::Mesh>& meshes,
                                     render::AssetStore<render::StandardMaterial>& materials);

}  // namespace vornhall::play
