#pragma once
// The model app serving the skinned fixture pack, with a model in the model store and its
// cache entry, texture contexts made from the app's resources, and instances whose drawn
// layers are laid out the way the instance builder lays them: one entity per drawn layer
// showing its material, one `LayerPart` each, on an entity with a `TeamColor`.

#include <algorithm>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/render/render_plugin.hpp"

#include "client/art/fixtures.hpp"
#include "client/wc3/materials.hpp"
#include "client/wc3/tests/model_app.hpp"

namespace vornhall::wc3::testing {

class LayerWorld {
public:
    explicit LayerWorld(ModelAsset shown = art::skinned_model()) {
        app.add_plugin();
        app.serve(art::skinned_pack());
        EXPECT_TRUE(app.settle_manifest());
        handle = world().resource<asset::Assets<ModelAsset>>().add(std::move(shown));
        cache().cached_models[handle.id()] = CachedModel{};
    }

    [[nodiscard]] ecs::World& world() { return app.world(); }
    [[nodiscard]] const ModelAsset& model() {
        return *world().resource<asset::Assets<ModelAsset>>().get(handle);
    }
    [[nodiscard]] ModelCache& cache() { return world().resource<ModelCache>(); }
    [[nodiscard]] render::RenderWorld& render() { return world().resource<render::RenderWorld>(); }
    [[nodiscard]] CachedModel& entry() { return cache().cached_models.at(handle.id()); }
    [[nodiscard]] const ManifestAsset& manifest() {
        return *world().resource<asset::Assets<ManifestAsset>>().get(
            world().resource<ManifestHandle>().handle);
    }

    /// The texture context of an instance of the model with `team_color`.
    [[nodiscard]] TextureContext context(const glm::vec4& team_color) {
        ecs::World& w = world();
        return make_texture_context(team_color, w.resource<TeamColorTextures>(),
                                    w.resource<MadeTextures>(), model(), handle.id(), manifest(),
                                    w.resource<asset::AssetServer>(),
                                    ImageStores{w.resource<asset::Assets<render::Image>>(),
                                                w.resource<render::LoadedImages>(), render()});
    }

    /// An instance entity with `team_color` and a `ModelInstance` of the drawn layers.
    ecs::Entity spawn_instance(const glm::vec4& team_color, float texture_scale = 1.0f) {
        const TextureContext textures = context(team_color);
        ModelInstance instance;
        instance.model = handle;
        const ModelAsset& m = model();
        for (std::size_t g = 0; g < m.geosets.size(); ++g) {
            const Geoset& geoset = m.geosets[g];
            const Material& material = m.materials[geoset.material];
            for (std::size_t l = 0; l < material.layers.size(); ++l) {
                const Layer& layer = material.layers[l];
                const LookedUpTexture looked =
                    lookup_texture(textures, texture_at(m, layer.texture));
                if (looked.kind == TextureKind::GlowTexture && !is_near_ground(geoset)) {
                    continue;
                }
                const LayerMaterial made =
                    make_layer_material(textures, layer, geoset, g, l, looked, texture_scale,
                                        render().materials, cache());
                LayerPart part;
                part.flips = flips_of(textures, layer);
                part.alpha_mode = made.alpha_mode;
                part.material = made.material;
                part.shared = made.shared;
                part.entity = world().spawn(render::MeshMaterial3d{made.material});
                part.geoset = g;
                part.material_index = geoset.material;
                part.layer = l;
                part.texture = layer.texture;
                part.texture_scale = texture_scale;
                part.texture_kind = looked.kind;
                instance.parts.push_back(std::move(part));
            }
        }
        return world().spawn(TeamColor{team_color}, std::move(instance));
    }

    /// The material a layer entity shows.
    [[nodiscard]] render::Handle<render::StandardMaterial> shown(ecs::Entity layer) {
        return world().get<render::MeshMaterial3d>(layer)->material;
    }
    /// The base colour texture of a material.
    [[nodiscard]] render::Handle<render::Image> texture_of(
        render::Handle<render::StandardMaterial> material) {
        const render::StandardMaterial* found = render().materials.get(material);
        return found != nullptr ? found->base_color_texture : render::Handle<render::Image>{};
    }

    ModelApp app;
    asset::Handle<ModelAsset> handle;

private:
    std::vector<std::pair<std::uint32_t, render::Handle<render::Image>>> flips_of(
        const TextureContext& textures, const Layer& layer) {
        std::vector<std::pair<std::uint32_t, render::Handle<render::Image>>> flips;
        if (!layer.texture_track) {
            return flips;
        }
        std::set<std::uint32_t> indices;
        for (const Key<std::uint32_t>& key : layer.texture_track->keys) {
            if (key.value < model().textures.size()) {
                indices.insert(key.value);
            }
        }
        for (const std::uint32_t index : indices) {
            flips.emplace_back(index, lookup_texture(textures, texture_at(model(), index)).image);
        }
        return flips;
    }
};

}  // namespace vornhall::wc3::testing
