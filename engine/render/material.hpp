#pragma once
// The standard physically based material, one type for almost every surface.

#include <cstdint>
#include <limits>
#include <optional>

#include <glm/mat3x3.hpp>
#include <glm/vec4.hpp>

#include "engine/render/asset_store.hpp"
#include "engine/render/image.hpp"

namespace vornhall::render {

/// How a material's alpha is used.
enum class AlphaModeKind : std::uint8_t {
    Opaque,
    /// Alpha below `AlphaMode::cutoff` is discarded; drawn with the opaque items.
    Mask,
    /// Ordinary "over" blending, sorted back to front.
    Blend,
    /// Colour already multiplied by alpha.
    Premultiplied,
    /// Adds colour × alpha to what is behind.
    Add,
    /// Multiplies what is behind by the colour (mixed towards white by 1 − alpha).
    Multiply,
    /// On a multisampled view (`Msaa`) the alpha becomes the share of samples covered;
    /// without MSAA it falls back to Mask at cut-off 0.5.
    AlphaToCoverage,
};

/// An alpha mode with its cut-off (used by Mask only).
struct AlphaMode {
    AlphaModeKind kind = AlphaModeKind::Opaque;
    /// Default 0.5.
    float cutoff = 0.5f;

    friend bool operator==(const AlphaMode&, const AlphaMode&) = default;
};

/// Which faces are not drawn.
enum class CullMode : std::uint8_t { None, Front, Back };

/// Which fragments pass against the depth already drawn.
enum class DepthTest : std::uint8_t {
    /// As near as or nearer than what is drawn: the ordinary test.
    LessOrEqual,
    /// Only farther than what is drawn, so the surface shows exactly where something drawn
    /// earlier hides it (equal depth fails).
    Greater,
};

/// The standard material. Colours are linear RGBA unless said otherwise.
struct StandardMaterial {
    /// Linear base colour (default white); see `srgb_color` to give it in sRGB.
    glm::vec4 base_color{1.0f};
    /// Multiplies `base_color` (sRGB image for colour).
    Handle<Image> base_color_texture;
    /// Linear emitted radiance, added after lighting (default black); alpha unused.
    glm::vec4 emissive{0.0f, 0.0f, 0.0f, 1.0f};
    /// Default 0.5.
    float perceptual_roughness = 0.5f;
    /// Default 0.
    float metallic = 0.0f;
    /// Specular reflectance at normal incidence, as in the glTF/Filament model (default 0.5).
    float reflectance = 0.5f;
    /// Skips lighting: the surface shows its base colour (default false).
    bool unlit = false;
    /// Whether distance fog applies (default true).
    bool fog_enabled = true;
    AlphaMode alpha_mode;
    /// Lights both sides; the normal faces the viewer (default false).
    bool double_sided = false;
    /// Default Back; set None with `double_sided`.
    CullMode cull_mode = CullMode::Back;
    /// Moves the surface towards the camera in depth (default 0; larger wins ties).
    float depth_bias = 0.0f;
    /// Default LessOrEqual. A `Greater` material is drawn in the transparent pass, after
    /// every item that writes depth, and writes no depth itself.
    DepthTest depth_test = DepthTest::LessOrEqual;
    /// Whether an opaque-pass surface (opaque, mask, alpha to coverage) writes depth
    /// (default true); transparent-pass surfaces never do.
    bool depth_write = true;
    /// UV transform: uv' = uv_transform * vec3(uv, 1) (2×2 and translation; default identity).
    glm::mat3 uv_transform{1.0f};
    /// Ambient occlusion in the red channel (linear image; default none).
    Handle<Image> occlusion_texture;
    /// Occlusion and lightmaps read the second UV set (default false: first set).
    bool occlusion_uses_uv1 = false;
    /// Baked lighting read with the second UV set, replacing the ambient light (default
    /// none). Meshes without a second UV set ignore it.
    Handle<Image> lightmap;
    /// Luminance of a white lightmap texel, cd/m², scaled by the view's exposure like the
    /// ambient light's brightness: a white lightmap shows the base colour × this × the
    /// exposure of the camera's EV100 (default 1).
    float lightmap_exposure = 1.0f;
    /// The lightmap's part of the image: (min u, min v, max u, max v) (default whole).
    glm::vec4 lightmap_uv_rect{0.0f, 0.0f, 1.0f, 1.0f};
    /// Index of refraction (default 1.5).
    float ior = 1.5f;
    /// Volume thickness (default 0).
    float thickness = 0.0f;
    /// Attenuation distance (default +infinity).
    float attenuation_distance = std::numeric_limits<float>::infinity();
    /// Whether the material's shading moves with the shaders' clock (`u_time`), so that a
    /// frame drawing it is new whenever the clock has moved (default false: frames showing
    /// only still materials are not drawn again while nothing else changes).
    bool moves_with_clock = false;
};

/// Linear RGBA from sRGB-encoded components in 0..1 (alpha is kept).
[[nodiscard]] glm::vec4 srgb_color(float r, float g, float b, float a = 1.0f);

/// The alpha mode the renderer actually uses (AlphaToCoverage → Mask 0.5 without MSAA).
[[nodiscard]] AlphaMode effective_alpha_mode(AlphaMode mode, bool has_msaa);

/// True when the mode draws in the sorted transparent pass.
[[nodiscard]] bool is_transparent(AlphaModeKind kind);

/// True when the material draws in the sorted transparent pass: a transparent alpha mode or
/// the `Greater` depth test.
[[nodiscard]] bool draws_after_depth(const StandardMaterial& material);

}  // namespace vornhall::render
