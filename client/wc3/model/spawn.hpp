#pragma once
// Model requests: a `Wc3Model` is resolved through the asset manifest into a loading model
// (`LoadingModel`) or fails once (`FailedModel`), and is never looked at again by the
// request step. While the manifest is still loading nothing moves and nothing is logged; a
// manifest that failed to load is logged once per run and every request waits.
//
// A request is settled when it has `ModelInstance` or `FailedModel`.
//
// Once its model has loaded, `spawn_models` refreshes the model's cache entry (made on the
// first spawn, with the model's manifest textures), decides whether the instance casts
// shadows, builds the instance (`build_model_instance`) and swaps `LoadingModel` for the
// `ModelInstance`; a failed load fails the request. Nothing spawns while the manifest is away.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/app/app.hpp"
#include "engine/asset/assets.hpp"
#include "engine/asset/server.hpp"
#include "engine/core/log_once.hpp"
#include "engine/render/image.hpp"
#include "engine/render/loaded_images.hpp"
#include "engine/render/render_world.hpp"

#include "client/wc3/format/assets_plugin.hpp"
#include "client/wc3/format/manifest.hpp"
#include "client/wc3/format/model.hpp"
#include "client/wc3/model/cache.hpp"
#include "client/wc3/model/records.hpp"

namespace vornhall::wc3 {

/// A request whose model is loading (component).
struct LoadingModel {
    /// The model being loaded (strong).
    asset::Handle<ModelAsset> handle;
};

/// A request that cannot be shown (component, no data); never retried.
struct FailedModel {
    bool operator==(const FailedModel&) const = default;
};

/// A request whose instance exists so the renderer prepares the model's materials and
/// textures ahead of need (component, no data): built like any other, but never frustum
/// culled, and skipped by the model events.
struct Rehearsal {
    bool operator==(const Rehearsal&) const = default;
};

/// Every particle emitter of the instance follows the model, whatever its own setting
/// (component, no data); ribbons are not affected.
struct FollowingParticles {
    bool operator==(const FollowingParticles&) const = default;
};

/// The instance's world-space particles are dragged along by `factor` of its movement
/// (component; absent: 0, they stay where they were emitted).
struct TowedParticles {
    float factor = 0.0f;
    bool operator==(const TowedParticles&) const = default;
};

/// The instance casts shadows only when its model size is at least `size` world units
/// (component); without it an instance always casts them.
struct ShadowIfLarger {
    float size = 0.0f;
    bool operator==(const ShadowIfLarger&) const = default;
};

/// Textures made by the program, by texture path, that the texture lookup consults before the
/// manifest (resource; empty at start).
struct MadeTextures {
    std::unordered_map<std::string, asset::Handle<render::Image>> by_path;
};

/// Update, in the model chain after the cache trim: starts loading the model of every pending
/// request that the manifest lists as a model, and fails the others with "model {} is not in
/// the asset manifest". Waits, silently, while the manifest loads.
void request_models(ecs::Commands cmds, ecs::Res<ManifestHandle> manifest_handle,
                    ecs::Res<asset::Assets<ManifestAsset>> manifests,
                    ecs::Res<asset::AssetServer> server,
                    ecs::Query<ecs::Entity, const Wc3Model&, ecs::Without<LoadingModel>,
                               ecs::Without<ModelInstance>, ecs::Without<FailedModel>>
                        requests,
                    ecs::Local<log::Once<>> warned);

/// Where models are found: the manifest, the models and the asset server.
struct SpawnFiles : ecs::ParamGroup {
    ecs::Res<ManifestHandle> manifest_handle;
    ecs::Res<asset::Assets<ManifestAsset>> manifests;
    ecs::Res<asset::Assets<ModelAsset>> models;
    ecs::Res<asset::AssetServer> server;
};

/// What a model is loaded into: the render stores, images, team colours and the cache.
struct SpawnTextures : ecs::ParamGroup {
    ecs::ResMut<render::RenderWorld> world;
    ecs::ResMut<asset::Assets<render::Image>> images;
    ecs::ResMut<render::LoadedImages> loaded;
    ecs::ResMut<TeamColorTextures> generated;
    ecs::Res<MadeTextures> made;
    ecs::ResMut<ModelCache> cache;
};

/// Update, in the model chain right after the requests: builds the instance of every loading
/// request whose model has loaded (all of them, in query order) and fails those whose load
/// failed with "failed to load model {}: {}". Does nothing while the manifest is not loaded.
void spawn_models(
    ecs::Commands cmds, SpawnFiles files,
    ecs::Query<ecs::Entity, const Wc3Model&, const LoadingModel&, const TeamColor&,
               ecs::Has<Rehearsal>, ecs::Has<FollowingParticles>, const ShadowIfLarger*>
        requests,
    SpawnTextures textures);

/// A model's size in world units at `scale`: the larger of its bounds radius and half its
/// bounds' diagonal (a value that is not a number loses), over 64, times `scale`.
[[nodiscard]] float model_size(const Extent& bounds, float scale) noexcept;

/// Whether an instance of `size` casts shadows: always without `ShadowIfLarger`, else when
/// the size is at least its value (a size that is not a number does not).
[[nodiscard]] bool casts_shadows(float size, const ShadowIfLarger* threshold) noexcept;

/// The image ids of the model's file textures that the manifest lists as textures, in the
/// model's order, once per listing; each image is loaded and kept in `cached_textures`
/// (width × height × 8 as its cost) unless it is there already. Missing textures are left
/// out silently.
[[nodiscard]] std::vector<asset::AssetId<render::Image>> collect_model_textures(
    const ModelAsset& model, const ManifestAsset& manifest, const asset::AssetServer& server,
    ModelCache& cache);

}  // namespace vornhall::wc3
