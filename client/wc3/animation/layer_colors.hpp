#pragma once
// The colour, alpha, blending, texture transform, texture and cloak of each drawn layer of a
// posed instance: the model's animated values (layer alpha, geoset alpha and colour, texture
// animation, texture-index track) at the instance's time, times its look (`Tint` × `Flash`,
// `Opacity`, `Cloak`, `SkinBlend`). A layer that fades out is hidden; the rest bring their
// material up to date, writing it only when a value changed.
//
// A layer whose look cannot change by itself shows its model's shared material while the
// instance looks like every other; once the look departs it moves to a material of its own,
// and when the look comes back the own material leaves the render world (its handle stays in
// `override`) and the layer shows the shared one again.

#include <cstdint>
#include <optional>

#include <glm/mat3x3.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/ecs/query.hpp"
#include "engine/render/material.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/render/render_world.hpp"
#include "engine/transform/transform.hpp"

#include "client/wc3/animation/pose.hpp"
#include "client/wc3/animation/sample.hpp"
#include "client/wc3/format/model.hpp"
#include "client/wc3/model/records.hpp"

namespace vornhall::wc3 {

/// A layer that shows less alpha than this is hidden.
inline constexpr float hidden_alpha = 0.001f;
/// Opacity below this draws opaque layers with alpha blending.
inline constexpr float opaque_opacity = 0.999f;
/// Cloak changes within this leave a material alone.
inline constexpr float cloak_tolerance = 1.1920929e-07f;

/// The look and the moments one instance's layers are coloured with.
struct LayerLook {
    /// Clamped to 0..1.
    float opacity = 1.0f;
    /// Clamped to 0..1.
    float cloak = 0.0f;
    /// `Tint` × `Flash`.
    glm::vec3 multiplier{1.0f};
    const SkinBlend* skin_blend = nullptr;
    /// The current sequence's moment.
    SampleTime main;
    /// The sequence fading out and its weight, while a fade runs.
    std::optional<BlendSource> fade;
};

/// What one layer shows this frame.
struct LayerValues {
    /// False when its alpha is at most `hidden_alpha` (or not a number).
    bool is_shown = true;
    /// Layer alpha times geoset alpha.
    float alpha = 1.0f;
    /// Linear RGBA.
    glm::vec4 color{1.0f};
    /// Texture-coordinate transform: 2×2 and translation.
    glm::mat3 uv_transform{1.0f};
    std::uint32_t blend = blend_code::opaque;
    /// The texture index the layer's track asks for now (its own without a track).
    std::uint32_t texture = 0;
};

/// Works out a layer's values; the part's geoset, material and layer must be the model's.
[[nodiscard]] LayerValues layer_values(const ModelAsset& model, const LayerPart& part,
                                       const LayerLook& look) noexcept;

/// The texture-coordinate transform of a texture animation at `time` (identity without one),
/// scaled by `texture_scale` unless that is within 0.0001 of 1; the translation is not scaled.
[[nodiscard]] glm::mat3 layer_uv_transform(const TextureAnimation* animation,
                                           const SampleTime& time, float texture_scale) noexcept;

/// Whether `material` already shows `values` with `cloak`, with no texture change pending.
[[nodiscard]] bool shows_values(const render::StandardMaterial& material,
                                const LayerValues& values, float cloak) noexcept;

/// Where the layer step writes.
struct LayerTargets {
    render::AssetStore<render::StandardMaterial>& materials;
    ecs::Query<transform::Visibility&, ecs::Without<ModelInstance>>& visibility;
    ecs::Query<render::MeshMaterial3d&, ecs::Without<ModelInstance>>& shown;
};

/// Colours every layer of `instance` and brings its materials up to date.
void color_layers(ModelInstance& instance, const ModelAsset& model, const LayerLook& look,
                  LayerTargets targets);

}  // namespace vornhall::wc3
