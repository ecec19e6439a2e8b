/*
 * Moves model requests on from waiting to loading or failed, and queues a showcase model that
 * enters the same path. Entities carry the state: the query skips those that already have a
 * loading, instance or failed component, so inserting one of these ends a request's turn here.
 */
#include "client/wc3/spawn.hpp"

#include <string>

#include "engine/core/log.hpp"

#include "client/viewer/showcase.hpp"

namespace vornhall::wc3 {

using namespace vornhall::ecs;

namespace {

constexpr std::string_view log_module = "wc3::spawn";

}  // namespace

void request_models(Commands cmds, Res<ManifestHandle> manifest_handle,
                    Res<asset::Assets<ManifestAsset>> manifests, Res<asset::AssetServer> server,
                    Query<Entity, const Wc3Model&, Without<LoadingModel>, Without<ModelInstance>,
                          Without<FailedModel>>
                        requests,
                    Local<bool> warned) {
    const ManifestAsset* manifest = manifests->get(manifest_handle->handle);
    if (manifest == nullptr) {
        const asset::LoadState state = server->load_state(manifest_handle->handle);
        // `warned` is the system's own state and lasts between runs, so a lasting load error is
        // not logged again each frame.
        if (const std::string* error = state.error(); error != nullptr && !*warned) {
            log::error(log_module,
                       "failed to load the asset manifest ({}); to write the development asset "
                       "pack, run: cmake --build build/release --target asset_pack",
                       *error);
            *warned = true;
        }
        return;
    }
    for (auto [entity, request] : requests) {
        const ManifestFile* file = find_file(*manifest, request.path);
        // A path that is listed under another kind of file fails just like an unlisted one, with
        // the same message.
        if (file != nullptr && std::holds_alternative<file_kind::Model>(file->kind)) {
            // The load uses the manifest's own path, not the text of the request.
            cmds.entity(entity).insert(LoadingModel{server->load<ModelAsset>(file->path)});
        } else {
            log::error(log_module, "model {} is not in the asset manifest", request.path);
            cmds.entity(entity).insert(FailedModel{});
        }
    }
}

void spawn_wc3_model(Commands& cmds, std::string_view path, std::string_view sequence) {
    Wc3Animation animation;
    animation.repeat = true;
    // Only the request is spawned; `request_models` finds it once these commands are applied and
    // the manifest is there.
    cmds.spawn(viewer::Showcase{}, Wc3Model{std::string(path), 1.0f, 1.0f},
               PlaySequence{std::string(sequence)}, animation,
               viewer::Orbit{3.0f, 1.2f, 1.6f, 0.0f});
}

}  // namespace vornhall::wc3
