#pragma once
// Layer materials and texture lookup, shared by the builders of model instances: a model's
// texture reference becomes an image (`lookup_texture`: the team images for replaceable ids 1
// and 2, a program-made or manifest texture for a path, the white default otherwise); a geoset
// layer's filter mode and shading flags choose the settings of the standard lit material, and
// a layer whose look cannot change over time shares one material per layer, texture scale and
// team colour among every instance of its model (`make_layer_material`); particle and ribbon
// emitters get their unlit material and entity (`emitter_material`, `spawn_emitter_entity`).
//
// Materials show render images: loaded and made textures reach them through
// `render::LoadedImages`, which keeps each image's render copy while its asset lives.
//
// Sections: Texture lookup, Blending, Geoset layers, Emitters.

#include <cstdint>
#include <optional>
#include <string>

#include <glm/mat3x3.hpp>
#include <glm/vec4.hpp>

#include "engine/asset/assets.hpp"
#include "engine/asset/server.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/render/loaded_images.hpp"
#include "engine/render/material.hpp"
#include "engine/render/render_world.hpp"

#include "client/wc3/format/assets_plugin.hpp"
#include "client/wc3/format/manifest.hpp"
#include "client/wc3/format/model.hpp"
#include "client/wc3/model/cache.hpp"
#include "client/wc3/model/records.hpp"
#include "client/wc3/model/spawn.hpp"

namespace vornhall::wc3 {

// --- Texture lookup ---

/// What the texture lookups of one instance share; built once per instance and used while
/// it is built. The pointers must outlive the context.
struct TextureContext {
    /// The white default image.
    render::Handle<render::Image> default_texture;
    /// The team-colour image of `team_color`.
    render::Handle<render::Image> team_texture;
    /// The team-glow image of `team_color`.
    render::Handle<render::Image> glow_texture;
    /// Named in the missing-texture warning.
    const ModelAsset* model = nullptr;
    const ManifestAsset* manifest = nullptr;
    const asset::AssetServer* server = nullptr;
    /// A copy of the program-made textures, consulted before the manifest.
    MadeTextures made;
    /// The model's key in the model cache.
    asset::AssetId<ModelAsset> model_id;
    /// The instance's packed team colour.
    std::uint32_t team_color = 0;
    /// Where loaded images are and get their render images.
    asset::Assets<render::Image>* images = nullptr;
    render::LoadedImages* loaded = nullptr;
    render::RenderWorld* world = nullptr;
};

/// The stores a texture context reaches for images.
struct ImageStores {
    asset::Assets<render::Image>& images;
    render::LoadedImages& loaded;
    render::RenderWorld& world;
};

/// What a texture reference resolved to.
struct LookedUpTexture {
    /// The render image to show.
    render::Handle<render::Image> image;
    TextureKind kind = TextureKind::OtherTexture;
    /// The loaded or made texture behind `image`; the render image lasts as long as someone
    /// keeps this (the model cache keeps a model's manifest textures). None for the default
    /// and team images, which live for the whole run.
    std::optional<asset::Handle<render::Image>> source;
};

/// The texture context of one instance: packs `team_color`, takes (or makes) its team images
/// and copies `made`.
[[nodiscard]] TextureContext make_texture_context(
    const glm::vec4& team_color, TeamColorTextures& generated, const MadeTextures& made,
    const ModelAsset& model, asset::AssetId<ModelAsset> model_id, const ManifestAsset& manifest,
    const asset::AssetServer& server, ImageStores stores);

/// The model's texture at `index`, or null past its list.
[[nodiscard]] const Texture* texture_at(const ModelAsset& model, std::size_t index) noexcept;

/// Resolves a texture reference (null: none). A path is looked up exactly in the made
/// textures, then among the manifest's textures; a path in neither warns "{}: texture {} is
/// not in the manifest" and gives the default texture.
[[nodiscard]] LookedUpTexture lookup_texture(const TextureContext& context,
                                             const Texture* reference);

/// Whether every vertex of the geoset is at most 20 model units high (a height that is not a
/// number is not): a team-glow layer is drawn only on such a geoset.
[[nodiscard]] bool is_near_ground(const Geoset& geoset) noexcept;

// --- Blending ---

/// The blend code of a geoset layer's filter mode.
[[nodiscard]] std::uint32_t layer_blend_code(FilterMode mode) noexcept;
/// The blend code of a ribbon whose material's first layer has this filter mode.
[[nodiscard]] std::uint32_t ribbon_blend_code(FilterMode mode) noexcept;
/// The blend code of a particle emitter's filter mode.
[[nodiscard]] std::uint32_t particle_blend_code(EmitterFilterMode mode) noexcept;

// --- Geoset layers ---

/// The shading flags a layer material reads.
namespace shading_flag {
inline constexpr std::uint32_t unshaded = 0x1;
inline constexpr std::uint32_t two_sided = 0x10;
}  // namespace shading_flag

/// Depth bias per layer index within a material.
inline constexpr float layer_depth_bias = 50.0f;

/// The texture-coordinate transform of a texture scale: identity within 0.0001 of 1.
[[nodiscard]] glm::mat3 texture_scale_transform(float scale) noexcept;

/// The standard material of a geoset layer, before its colour is chosen: blending, lighting,
/// fog, sides, depth bias, surface and texture transform from the layer, `texture` shown.
[[nodiscard]] render::StandardMaterial layer_material_settings(
    const Layer& layer, std::size_t layer_index, render::Handle<render::Image> texture,
    float texture_scale);

/// Whether nothing about the layer's look can change over time: no alpha, texture-index or
/// texture animation, and no geoset alpha or colour track.
[[nodiscard]] bool is_static_layer(const Layer& layer, const Geoset& geoset) noexcept;

/// The linear base colour of a static layer: the geoset's colour with the layer's alpha
/// times the geoset's, doubled in linear light for additive layers unless they show the
/// team glow.
[[nodiscard]] glm::vec4 static_layer_color(const Layer& layer, const Geoset& geoset,
                                           TextureKind kind) noexcept;

/// The model's shared material under `key`, while it is in `materials`; none without one or
/// without a cache entry for the model.
[[nodiscard]] std::optional<render::Handle<render::StandardMaterial>> find_shared_material(
    const ModelCache& cache, asset::AssetId<ModelAsset> model, const MaterialKey& key,
    const render::AssetStore<render::StandardMaterial>& materials);

/// Adds `material` to `materials`, recorded under `key` when the model has a cache entry.
render::Handle<render::StandardMaterial> add_shared_material(
    ModelCache& cache, asset::AssetId<ModelAsset> model, const MaterialKey& key,
    render::StandardMaterial material, render::AssetStore<render::StandardMaterial>& materials);

/// A geoset layer's material: the one the entity shows, the shared one (for a static layer,
/// the same handle) and the blend code.
struct LayerMaterial {
    render::Handle<render::StandardMaterial> material;
    std::optional<render::Handle<render::StandardMaterial>> shared;
    std::uint32_t alpha_mode = blend_code::opaque;
};

/// The material of layer `layer_index` of geoset `geoset_index`'s material, showing
/// `texture`. A static layer reuses or records its shared material in the model's cache entry
/// (a key per team colour when the texture is a team texture); any other layer gets an own
/// material of opaque white for the animation to drive.
[[nodiscard]] LayerMaterial make_layer_material(
    const TextureContext& context, const Layer& layer, const Geoset& geoset,
    std::size_t geoset_index, std::size_t layer_index, const LookedUpTexture& texture,
    float texture_scale, render::AssetStore<render::StandardMaterial>& materials,
    ModelCache& cache);

// --- Emitters ---

/// An emitter's unlit, two-sided, unfogged material; base colour (2, 2, 2, 1) for additive
/// blending, white otherwise.
[[nodiscard]] render::StandardMaterial emitter_material(render::Handle<render::Image> texture,
                                                        std::uint32_t blend) noexcept;

/// Marks an emitter entity whose mesh the particle system rebuilds (component).
struct EffectMesh {
    bool operator==(const EffectMesh&) const = default;
};

/// The model instance a world-space emitter entity belongs to (component).
struct EffectOf {
    ecs::Entity instance;
    bool operator==(const EffectOf&) const = default;
};

/// What the emitter entities of one instance are made with.
struct EmitterContext {
    const TextureContext& textures;
    render::AssetStore<render::StandardMaterial>& materials;
    ModelCache& cache;
    ecs::Commands& cmds;
    /// The placeholder mesh every emitter shows.
    render::Handle<render::Mesh> effect_mesh;
    /// The instance's "model space" entity.
    ecs::Entity model_space;
    /// The instance's root entity.
    ecs::Entity instance;
};

/// Queues one emitter entity: hidden, never culled, without shadows, showing the effect mesh
/// with the emitter's material (shared through the model's cache entry under `owner`). A
/// following emitter hangs under "model space"; any other stays in world space with
/// `EffectOf` naming the instance.
ecs::Entity spawn_emitter_entity(EmitterContext& context, std::string name, bool follows,
                                 const LookedUpTexture& texture, MaterialOwner owner,
                                 std::uint32_t blend);

}  // namespace vornhall::wc3
