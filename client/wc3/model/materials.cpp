/*
 * Turns a model's texture references, filter modes and emitters into render images, blend codes,
 * materials and entities. One texture context is made per instance; each reference is resolved
 * through it, and the result goes on to the layer or emitter builder. The builder picks the
 * blending, then asks the model's cache entry for a material under a key before adding a new one.
 * A cached handle counts only while the material store still holds its material, so one that was
 * removed is replaced at the next request.
 */
#include "client/wc3/model/materials.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <utility>
#include <variant>

#include "engine/core/log.hpp"
#include "engine/ecs/hierarchy.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/transform/transform.hpp"

#include "client/wc3/animation/pose.hpp"
#include "client/wc3/model/team_colors.hpp"

namespace vornhall::wc3 {

using render::Handle;
using render::Image;
using render::StandardMaterial;

namespace {

constexpr std::string_view log_module = "wc3::materials";
/// Highest a team-glow layer's geoset may reach, in model units.
constexpr float glow_ceiling = 20.0f;

bool is_additive(FilterMode mode) noexcept;
Handle<StandardMaterial> shared_material(const MaterialKey& key, StandardMaterial material,
                                         asset::AssetId<ModelAsset> model,
                                         render::AssetStore<StandardMaterial>& materials,
                                         ModelCache& cache);

}  // namespace

// --- Texture lookup ---

TextureContext make_texture_context(const glm::vec4& team_color, TeamColorTextures& generated,
                                    const MadeTextures& made, const ModelAsset& model,
                                    asset::AssetId<ModelAsset> model_id,
                                    const ManifestAsset& manifest, const asset::AssetServer& server,
                                    ImageStores stores) {
    // The packed value picks the team images here and later goes into the material keys, so both
    // must come from the same packing: colours that pack alike share their team materials.
    const std::uint32_t packed = pack_team_color(team_color);
    const TeamImages pair = team_images(generated, stores.images, packed);
    TextureContext context;
    context.default_texture =
        stores.loaded.render_image(generated.white, stores.images, stores.world);
    context.team_texture = stores.loaded.render_image(pair.first, stores.images, stores.world);
    context.glow_texture = stores.loaded.render_image(pair.second, stores.images, stores.world);
    context.model = &model;
    context.manifest = &manifest;
    context.server = &server;
    context.made = made;
    context.model_id = model_id;
    context.team_color = packed;
    context.images = &stores.images;
    context.loaded = &stores.loaded;
    context.world = &stores.world;
    return context;
}

const Texture* texture_at(const ModelAsset& model, std::size_t index) noexcept {
    // An index past the list becomes null, which `lookup_texture` answers with the default
    // texture, so the two can be chained without a range check: with 3 textures, index 3 shows the
    // default.
    return index < model.textures.size() ? &model.textures[index] : nullptr;
}

LookedUpTexture lookup_texture(const TextureContext& context, const Texture* reference) {
    const LookedUpTexture fallback{context.default_texture, TextureKind::OtherTexture, {}};
    if (reference == nullptr) {
        return fallback;
    }
    // A replaceable reference is settled here and never reaches the path lookup. Ids other than 1
    // and 2 show the default texture without a warning.
    if (const auto* replaceable = std::get_if<texture_source::Replaceable>(&reference->source)) {
        switch (replaceable->id) {
            case 1:
                return {context.team_texture, TextureKind::TeamTexture, {}};
            case 2:
                return {context.glow_texture, TextureKind::GlowTexture, {}};
            default:
                return fallback;
        }
    }
    const auto* path = std::get_if<texture_source::Path>(&reference->source);
    if (path == nullptr) {
        return fallback;
    }
    std::optional<asset::Handle<Image>> source;
    // Made textures come first, so one with the same path hides the manifest's file.
    if (auto made = context.made.by_path.find(path->path); made != context.made.by_path.end()) {
        source = made->second;
    } else if (const ManifestFile* file =
                   context.manifest != nullptr ? find_file(*context.manifest, path->path) : nullptr;
               file != nullptr && std::holds_alternative<file_kind::Texture>(file->kind) &&
               context.server != nullptr) {
        // Loads by the path stored in the manifest entry, not by the model's spelling. An entry
        // that is not a texture never gets here and ends in the warning below.
        source = context.server->load<Image>(file->path);
    }
    if (!source || context.loaded == nullptr || context.images == nullptr ||
        context.world == nullptr) {
        log::warn(log_module, "{}: texture {} is not in the manifest",
                  context.model != nullptr ? context.model->name : std::string(), path->path);
        return fallback;
    }
    // Braced initialisers run left to right, so `*source` is read for the render image before the
    // handle is moved into the last field. Reordering the fields of `LookedUpTexture` would break
    // that.
    return {context.loaded->render_image(*source, *context.images, *context.world),
            TextureKind::OtherTexture, std::move(source)};
}

bool is_near_ground(const Geoset& geoset) noexcept {
    // NOTE: `!(z <= ceiling)` also drops a height that is not a number.
    return std::ranges::none_of(geoset.positions,
                                [](const Vec3& p) { return !(p[2] <= glow_ceiling); });
}

// --- Blending ---

std::uint32_t layer_blend_code(FilterMode mode) noexcept {
    switch (mode) {
        case FilterMode::None:
            return blend_code::opaque;
        case FilterMode::Transparent:
            return blend_code::alpha_to_coverage;
        case FilterMode::Blend:
            return blend_code::blend;
        case FilterMode::Additive:
        case FilterMode::AddAlpha:
            return blend_code::additive;
        case FilterMode::Modulate:
        case FilterMode::Modulate2x:
            return blend_code::multiply;
    }
    // Reached only by a value outside the cases above, such as one cast from a raw number. A layer
    // then draws opaque, while ribbons and particles fall back to blending.
    return blend_code::opaque;
}

std::uint32_t ribbon_blend_code(FilterMode mode) noexcept {
    switch (mode) {
        case FilterMode::Additive:
        case FilterMode::AddAlpha:
            return blend_code::additive;
        case FilterMode::Modulate:
        case FilterMode::Modulate2x:
            return blend_code::multiply;
        // None and Transparent land here as well, so a ribbon is never opaque: None gives `opaque`
        // on a geoset layer but `blend` on a ribbon.
        default:
            return blend_code::blend;
    }
}

std::uint32_t particle_blend_code(EmitterFilterMode mode) noexcept {
    switch (mode) {
        case EmitterFilterMode::Blend:
            return blend_code::blend;
        case EmitterFilterMode::Additive:
        // AlphaKey counts as additive, so `emitter_material` also gives such an emitter the
        // doubled base colour.
        case EmitterFilterMode::AlphaKey:
            return blend_code::additive;
        case EmitterFilterMode::Modulate:
        case EmitterFilterMode::Modulate2x:
            return blend_code::multiply;
    }
    return blend_code::blend;
}

// --- Geoset layers ---

glm::mat3 texture_scale_transform(float scale) noexcept {
    if (std::abs(scale - 1.0f) < 0.0001f) {
        return glm::mat3(1.0f);
    }
    // Only the first two diagonal entries change, which scales about the texture origin without an
    // offset: a scale of 2 takes (0.25, 0.5) to (0.5, 1).
    glm::mat3 transform(1.0f);
    transform[0][0] = scale;
    transform[1][1] = scale;
    return transform;
}

StandardMaterial layer_material_settings(const Layer& layer, std::size_t layer_index,
                                         Handle<Image> texture, float texture_scale) {
    const bool two_sided = (layer.shading & shading_flag::two_sided) != 0;
    StandardMaterial material;
    material.base_color_texture = texture;
    material.alpha_mode.kind = alpha_mode_kind(layer_blend_code(layer.filter_mode));
    // Depends on the order of the `FilterMode` enumerators: Additive and those after it are unlit
    // whatever the shading flags say, and the fog test below cuts the same list after Blend.
    // Moving an enumerator changes both.
    material.unlit =
        (layer.shading & shading_flag::unshaded) != 0 || layer.filter_mode >= FilterMode::Additive;
    material.fog_enabled = layer.filter_mode <= FilterMode::Blend;
    material.double_sided = two_sided;
    material.cull_mode = two_sided ? render::CullMode::None : render::CullMode::Back;
    // Layers of one geoset share its geometry, so each index gets its own bias: layer 0 gets 0,
    // layer 2 gets 100.
    material.depth_bias = layer_depth_bias * static_cast<float>(layer_index);
    material.perceptual_roughness = 1.0f;
    material.reflectance = 0.1f;
    material.metallic = 0.0f;
    material.uv_transform = texture_scale_transform(texture_scale);
    return material;
}

bool is_static_layer(const Layer& layer, const Geoset& geoset) noexcept {
    // A static layer's material is shared between instances, so a layer with any track must be
    // refused here: animating a shared material would change every instance that shows it.
    if (layer.alpha.track || layer.texture_animation || layer.texture_track) {
        return false;
    }
    return !geoset.animation ||
           (!geoset.animation->alpha_track && geoset_color_track(*geoset.animation) == nullptr);
}

glm::vec4 static_layer_color(const Layer& layer, const Geoset& geoset, TextureKind kind) noexcept {
    Vec3 color{1.0f, 1.0f, 1.0f};
    float geoset_alpha = 1.0f;
    if (geoset.animation) {
        // The geoset's alpha applies even when `uses_color` is false; only the colour depends on
        // that flag, and stays white without it.
        geoset_alpha = geoset.animation->alpha;
        if (geoset.animation->uses_color) {
            color = geoset.animation->color;
        }
    }
    // For example, a layer alpha of 0.8 on a geoset alpha of 0.5 gives 0.4, and a product above 1
    // is held at 1.
    const float alpha = std::clamp(layer.alpha.value * geoset_alpha, 0.0f, 1.0f);
    glm::vec4 linear = render::srgb_color(color[0], color[1], color[2], alpha);
    // Doubling comes after the conversion to linear light and leaves alpha alone, so a white
    // additive layer ends at (2, 2, 2) with its alpha unchanged. Doubling the sRGB values first
    // would give a different brightness.
    if (is_additive(layer.filter_mode) && kind != TextureKind::GlowTexture) {
        linear.r *= 2.0f;
        linear.g *= 2.0f;
        linear.b *= 2.0f;
    }
    return linear;
}

std::optional<Handle<StandardMaterial>> find_shared_material(
    const ModelCache& cache, asset::AssetId<ModelAsset> model, const MaterialKey& key,
    const render::AssetStore<StandardMaterial>& materials) {
    auto entry = cache.cached_models.find(model);
    if (entry == cache.cached_models.end()) {
        return std::nullopt;
    }
    auto at = entry->second.shared_materials.find(key);
    // A recorded handle may outlive its material, so it counts as a miss once the store no longer
    // knows it.
    if (at == entry->second.shared_materials.end() || materials.get(at->second) == nullptr) {
        return std::nullopt;
    }
    return at->second;
}

Handle<StandardMaterial> add_shared_material(ModelCache& cache, asset::AssetId<ModelAsset> model,
                                             const MaterialKey& key, StandardMaterial material,
                                             render::AssetStore<StandardMaterial>& materials) {
    const Handle<StandardMaterial> made = materials.add(std::move(material));
    if (auto entry = cache.cached_models.find(model); entry != cache.cached_models.end()) {
        // Must overwrite: after a stale hit the key is still present, and a plain insert would
        // keep the dead handle, so that every later request added yet another material. Without a
        // cache entry the material is added but not recorded.
        entry->second.shared_materials.insert_or_assign(key, made);
    }
    return made;
}

LayerMaterial make_layer_material(const TextureContext& context, const Layer& layer,
                                  const Geoset& geoset, std::size_t geoset_index,
                                  std::size_t layer_index, const LookedUpTexture& texture,
                                  float texture_scale,
                                  render::AssetStore<StandardMaterial>& materials,
                                  ModelCache& cache) {
    StandardMaterial material =
        layer_material_settings(layer, layer_index, texture.image, texture_scale);
    const std::uint32_t alpha_mode = layer_blend_code(layer.filter_mode);
    // The material made here belongs to one instance, and the empty `shared` field tells the
    // caller so. It skips the cache because the animation will write to it.
    if (!is_static_layer(layer, geoset)) {
        material.base_color = glm::vec4(1.0f);
        return {materials.add(std::move(material)), std::nullopt, alpha_mode};
    }
    material.base_color = static_layer_color(layer, geoset, texture.kind);
    std::optional<std::uint32_t> team_color;
    // The team colour joins the key only when the image depends on it. A red and a blue instance
    // thus share the material of a plain layer but get one each for a team-coloured layer.
    if (texture.kind != TextureKind::OtherTexture) {
        team_color = context.team_color;
    }
    const MaterialKey key{GeosetLayerOwner{geoset_index, layer_index},
                          texture_scale_key(texture_scale), team_color};
    const Handle<StandardMaterial> shared =
        shared_material(key, std::move(material), context.model_id, materials, cache);
    return {shared, shared, alpha_mode};
}

// --- Emitters ---

StandardMaterial emitter_material(Handle<Image> texture, std::uint32_t blend) noexcept {
    StandardMaterial material;
    material.base_color_texture = texture;
    // Only the colour channels are doubled; alpha stays 1.
    material.base_color =
        blend == blend_code::additive ? glm::vec4(2.0f, 2.0f, 2.0f, 1.0f) : glm::vec4(1.0f);
    material.alpha_mode.kind = alpha_mode_kind(blend);
    material.unlit = true;
    material.fog_enabled = false;
    material.double_sided = true;
    material.cull_mode = render::CullMode::None;
    return material;
}

ecs::Entity spawn_emitter_entity(EmitterContext& context, std::string name, bool follows,
                                 const LookedUpTexture& texture, MaterialOwner owner,
                                 std::uint32_t blend) {
    std::optional<std::uint32_t> team_color;
    if (texture.kind != TextureKind::OtherTexture) {
        team_color = context.textures.team_color;
    }
    // 1000 is what `texture_scale_key` gives for a scale of 1; emitter materials set no texture
    // transform, so the instance's texture scale must not split them.
    const MaterialKey key{owner, 1000, team_color};
    // The blend code is not part of the key, so an owner must come with the same blend code each
    // time: on a hit the material made first is used and this one is dropped.
    const Handle<StandardMaterial> material =
        shared_material(key, emitter_material(texture.image, blend), context.textures.model_id,
                        context.materials, context.cache);
    transform::Visibility hidden;
    hidden.mode = transform::Visibility::Mode::Hidden;
    ecs::EntityCommands emitter =
        context.cmds.spawn(ecs::Name{std::move(name)}, render::Mesh3d{context.effect_mesh},
                           render::MeshMaterial3d{material}, transform::Transform{}, hidden,
                           render::NoFrustumCulling{}, render::NotShadowCaster{},
                           render::NotShadowReceiver{}, EffectMesh{});
    // A following emitter inherits the transform of "model space". The other kind has no parent to
    // tie it to its model, so `EffectOf` is the only link back to the instance.
    if (follows) {
        emitter.set_parent(context.model_space);
    } else {
        emitter.insert(EffectOf{context.instance});
    }
    return emitter.id();
}

namespace {

bool is_additive(FilterMode mode) noexcept {
    return mode == FilterMode::Additive || mode == FilterMode::AddAlpha;
}

/// The model's shared material under `key`: the cached one, else `material` added.
Handle<StandardMaterial> shared_material(const MaterialKey& key, StandardMaterial material,
                                         asset::AssetId<ModelAsset> model,
                                         render::AssetStore<StandardMaterial>& materials,
                                         ModelCache& cache) {
    // `material` is already built when the cache is asked and is discarded on a hit, so everything
    // that can differ between callers must show in `key`.
    if (std::optional<Handle<StandardMaterial>> cached =
            find_shared_material(cache, model, key, materials)) {
        return *cached;
    }
    return add_shared_material(cache, model, key, std::move(material), materials);
}

}  // namespace

}  // namespace vornhall::wc3
