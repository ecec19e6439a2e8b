#pragma once
// The model app serving the skinned fixture pack, with a model in the model store and its
// cache entry, texture contexts made from the app's resources, and instances made by the
// instance builder on entities with a `TeamColor`.

#include <utility>

#include <gtest/gtest.h>

#include "engine/render/render_plugin.hpp"

#include "client/art/fixtures.hpp"
#include "client/wc3/model/instance.hpp"
#include "client/wc3/model/materials.hpp"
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

    /// An instance entity with `team_color` and the `ModelInstance` the builder made.
    ecs::Entity spawn_instance(const glm::vec4& team_color, float texture_scale = 1.0f) {
        InstanceRequest request;
        request.team_color = team_color;
        request.texture_scale = texture_scale;
        return build(request);
    }

    /// Builds an instance as `request` asks on a new entity (with its `TeamColor`, placed at
    /// the origin) and applies the queued entities; the entity gets the `ModelInstance`.
    ecs::Entity build(InstanceRequest request) {
        ecs::World& w = world();
        request.instance = w.spawn(TeamColor{request.team_color}, transform::Transform{},
                                   transform::Visibility{});
        ecs::CommandQueue queue;
        ecs::Commands cmds(w, queue);
        ModelInstance built = build_model_instance(
            cmds, request, model(), handle, manifest(), w.resource<asset::AssetServer>(),
            ModelStores{render(), w.resource<asset::Assets<render::Image>>(),
                        w.resource<render::LoadedImages>(), w.resource<TeamColorTextures>(),
                        w.resource<MadeTextures>(), cache()});
        queue.apply(w);
        w.insert(request.instance, std::move(built));
        return request.instance;
    }

    /// The instance record of an entity made by `build`.
    [[nodiscard]] const ModelInstance& instance(ecs::Entity e) {
        return *world().get<ModelInstance>(e);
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

};

}  // namespace vornhall::wc3::testing
