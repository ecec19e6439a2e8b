#pragma once
// Model requests: a `Wc3Model` is resolved through the asset manifest into a loading model
// (`LoadingModel`) or fails once (`FailedModel`), and is never looked at again by the
// request step. While the manifest is still loading nothing moves and nothing is logged; a
// manifest that failed to load is logged once per run and every request waits.
//
// A request is settled when it has `ModelInstance` or `FailedModel`.

#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/app/app.hpp"
#include "engine/asset/assets.hpp"
#include "engine/asset/server.hpp"
#include "engine/render/image.hpp"

#include "client/wc3/assets_plugin.hpp"
#include "client/wc3/manifest.hpp"
#include "client/wc3/model.hpp"
#include "client/wc3/records.hpp"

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
                    ecs::Local<bool> warned);

/// Queues one model for the model viewer: `Showcase`, the model at scale 1, `sequence` asked
/// for, repeating animation, and `viewer::Orbit` (3.0, 1.2, 1.6, 0.0).
void spawn_wc3_model(ecs::Commands& cmds, std::string_view path, std::string_view sequence);

}  // namespace vornhall::wc3
