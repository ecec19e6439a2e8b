/*
 * Takes a model request to a spawned instance in two steps that hand over through components.
 * `request_models` gives a bare request its `LoadingModel`, and `spawn_models` later swaps that
 * for a `ModelInstance`; either step can end in `FailedModel` instead. The first step's query
 * excludes all three components, which is what keeps a request from being started twice. The
 * remaining functions serve the second step with the shadow decision and the textures recorded in
 * the model's cache entry.
 */
#include "client/wc3/model/spawn.hpp"

#include <cmath>
#include <string>
#include <variant>

#include <glm/geometric.hpp>

#include "engine/core/log.hpp"
#include "engine/core/log_once.hpp"

#include "client/wc3/model/instance.hpp"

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
                    Local<log::Once<>> warned) {
    const ManifestAsset* manifest = manifests->get(manifest_handle->handle);
    if (manifest == nullptr) {
        const asset::LoadState state = server->load_state(manifest_handle->handle);
        // `first()` stays last in the condition so that it is reached only when there is an error;
        // asked earlier, it would be used up in a frame where the manifest is merely still
        // loading.
        if (const std::string* error = state.error(); error != nullptr && warned->first()) {
            log::error(log_module,
                       "failed to load the asset manifest ({}); to write the development asset "
                       "pack, run: cmake --build build/release --target asset_pack",
                       *error);
        }
        return;
    }
    for (auto [entity, request] : requests) {
        const ManifestFile* file = find_file(*manifest, request.path);
        // A path that the manifest lists as another kind, such as a texture, fails just like one
        // it does not list.
        if (file != nullptr && std::holds_alternative<file_kind::Model>(file->kind)) {
            cmds.entity(entity).insert(LoadingModel{server->load<ModelAsset>(file->path)});
        } else {
            log::error(log_module, "model {} is not in the asset manifest", request.path);
            cmds.entity(entity).insert(FailedModel{});
        }
    }
}

void spawn_models(Commands cmds, SpawnFiles files,
                  Query<Entity, const Wc3Model&, const LoadingModel&, const TeamColor&,
                        Has<Rehearsal>, Has<FollowingParticles>, const ShadowIfLarger*>
                      requests,
                  SpawnTextures textures) {
    const ManifestAsset* manifest = files.manifests->get(files.manifest_handle->handle);
    if (manifest == nullptr || requests.is_empty()) {
        return;
    }
    for (auto [entity, request, loading, team_color, rehearsal, following, shadow] : requests) {
        const ModelAsset* model = files.models->get(loading.handle);
        if (model == nullptr) {
            const asset::LoadState state = files.server->load_state(loading.handle);
            // Without an error the model is still loading: the request keeps its `LoadingModel`
            // and is looked at again on the next run.
            if (const std::string* error = state.error(); error != nullptr) {
                log::error(log_module, "failed to load model {}: {}", request.path, *error);
                cmds.entity(entity).remove<LoadingModel>().insert(FailedModel{});
            }
            continue;
        }
        // The entry serves only the cost estimate, so a request without one still spawns.
        const ManifestFile* entry = find_by_name_key(manifest->files, request.path);
        const std::uint64_t cost =
            model_cost(entry != nullptr ? std::optional<std::uint64_t>(entry->size) : std::nullopt);
        ModelCache& models_cache = *textures.cache;
        // Instances of one model share the entry under its asset id, and only the first fills it.
        // `cached` stays valid during the fill because `collect_model_textures` adds to
        // `cached_textures`, not to `cached_models`.
        auto [cached, is_new] = models_cache.cached_models.try_emplace(loading.handle.id());
        if (is_new) {
            cached->second.texture_ids =
                collect_model_textures(*model, *manifest, *files.server, models_cache);
            cached->second.model_handle = loading.handle;
            cached->second.cost = cost;
        }
        // Outside the `is_new` branch, so that every spawn of an already cached model also counts
        // as a use.
        cached->second.last_used = models_cache.stamp;

        InstanceRequest built;
        built.instance = entity;
        built.scale = request.scale;
        built.texture_scale = request.texture_scale;
        built.team_color = team_color.color;
        built.may_cull = !rehearsal;
        built.particles_follow = following;
        built.casts_shadows = casts_shadows(model_size(model->extent, request.scale), shadow);
        ModelInstance instance =
            build_model_instance(cmds, built, *model, loading.handle, *manifest, *files.server,
                                 ModelStores{*textures.world, *textures.images, *textures.loaded,
                                             *textures.generated, *textures.made, models_cache});
        cmds.entity(entity).remove<LoadingModel>().insert(std::move(instance));
    }
}

float model_size(const Extent& bounds, float scale) noexcept {
    const glm::vec3 diagonal(bounds.max[0] - bounds.min[0], bounds.max[1] - bounds.min[1],
                             bounds.max[2] - bounds.min[2]);
    // NOTE: `fmax` takes the other value when one is not a number.
    const float extent = std::fmax(bounds.radius, glm::length(diagonal) * 0.5f);
    return extent * (1.0f / model_units_per_metre) * scale;
}

bool casts_shadows(float size, const ShadowIfLarger* threshold) noexcept {
    return threshold == nullptr || size >= threshold->size;
}

std::vector<asset::AssetId<render::Image>> collect_model_textures(
    const ModelAsset& model, const ManifestAsset& manifest, const asset::AssetServer& server,
    ModelCache& cache) {
    std::vector<asset::AssetId<render::Image>> ids;
    for (const Texture& texture : model.textures) {
        const auto* path = std::get_if<texture_source::Path>(&texture.source);
        if (path == nullptr) {
            continue;
        }
        const ManifestFile* file = find_by_name_key(manifest.files, path->path);
        const auto* kind =
            file != nullptr ? std::get_if<file_kind::Texture>(&file->kind) : nullptr;
        // Null both for a file the manifest lacks and for one that is not a texture.
        if (kind == nullptr) {
            continue;
        }
        asset::Handle<render::Image> image = server.load<render::Image>(file->path);
        // The id is read before the handle is moved into the cache record below.
        const asset::AssetId<render::Image> id = image.id();
        cache.cached_textures.try_emplace(
            id, CachedTexture{std::move(image), texture_cost(kind->width, kind->height)});
        ids.push_back(id);
    }
    return ids;
}

}  // namespace vornhall::wc3
