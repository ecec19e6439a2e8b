#pragma once
// The model cache: every spawned model keeps its asset, its textures and the render meshes,
// joint lists and shared materials built for its first instance, so later instances share
// them, also for a while after the last instance is gone. Every two seconds of game time
// `trim_model_cache` adds up what the idle models (those without an instance) cost, and
// while that is over the budget it lets the least recently used idle model go, then the
// textures no remaining model lists. Render data leaves the render world's stores with its
// model; a changed model asset loses its derived data, a removed one its entry.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/app/time.hpp"
#include "engine/asset/assets.hpp"
#include "engine/render/render_world.hpp"

#include "client/wc3/format/model.hpp"
#include "client/wc3/model/records.hpp"

namespace vornhall::wc3 {

/// Seconds of game time between two trim checks.
inline constexpr float cache_check_interval = 2.0f;
/// Bytes the idle entries may cost together.
inline constexpr std::uint64_t cache_budget = 536'870'912;

/// A texture kept by the cache.
struct CachedTexture {
    /// Keeps the texture loaded while it is in the table.
    asset::Handle<render::Image> image_handle;
    /// Width × height × 8 from its manifest entry.
    std::uint64_t cost = 0;
};

/// One spawned model's entry.
struct CachedModel {
    /// The model's file textures that the manifest lists as textures, in the model's order,
    /// one id per listing (a file listed twice appears twice).
    std::vector<asset::AssetId<render::Image>> texture_ids;
    /// Keeps the model asset loaded while the entry exists.
    asset::Handle<ModelAsset> model_handle;
    /// (geoset index, texture-coordinate set index) → mesh.
    std::map<std::pair<std::uint64_t, std::uint64_t>, render::Handle<render::Mesh>> geoset_meshes;
    /// Geoset index → its joints' node indices.
    std::map<std::uint64_t, std::shared_ptr<const std::vector<std::uint16_t>>> joint_lists;
    /// The materials every instance of the model shares.
    std::unordered_map<MaterialKey, render::Handle<render::StandardMaterial>> shared_materials;
    /// Three times the manifest size of the model (saturating), fixed when made.
    std::uint64_t cost = 0;
    /// `ModelCache::stamp` when the model was last seen in use.
    std::uint64_t last_used = 0;
};

/// Render data of a model that instances may still draw.
struct RetiredRenderData {
    asset::AssetId<ModelAsset> model;
    std::vector<render::Handle<render::Mesh>> meshes;
    std::vector<render::Handle<render::StandardMaterial>> materials;
};

/// The cache of spawned models' render data and textures (resource).
struct ModelCache {
    /// The placeholder mesh every emitter entity shows; made on first need, never released.
    std::optional<render::Handle<render::Mesh>> effect_mesh;
    std::unordered_map<asset::AssetId<ModelAsset>, CachedModel> cached_models;
    std::unordered_map<asset::AssetId<render::Image>, CachedTexture> cached_textures;
    /// Joint count (1 to 256) → that many identity matrices; never released.
    std::unordered_map<std::uint64_t, render::Handle<render::SkinnedMeshInverseBindposes>>
        identity_bind_poses;
    /// Trim checks made so far; the clock of `last_used`.
    std::uint64_t stamp = 0;
    /// Seconds of game time since the last check.
    float since_check = 0.0f;
    /// Meshes and materials of entries emptied or removed by an asset change, which older
    /// instances may still draw; freed at the first check that finds no instance of the model.
    std::vector<RetiredRenderData> retired;
};

/// An idle entry at a check: its idle cost, its model and when it was last used.
struct IdleModel {
    std::uint64_t cost = 0;
    asset::AssetId<ModelAsset> model;
    std::uint64_t last_used = 0;
    bool operator==(const IdleModel&) const = default;
};

/// A model's own cost from its manifest size: three times it, saturating; 0 without one.
[[nodiscard]] std::uint64_t model_cost(std::optional<std::uint64_t> manifest_size) noexcept;
/// A texture's cost from its manifest size in pixels: width × height × 8.
[[nodiscard]] std::uint64_t texture_cost(std::uint32_t width, std::uint32_t height) noexcept;

/// Every entry whose `last_used` is before the current stamp, with its idle cost: its own
/// cost plus (saturating) the cost of every listed texture the table holds, once per listing.
[[nodiscard]] std::vector<IdleModel> idle_model_costs(const ModelCache& cache);

/// What one check let go of.
struct CacheTrim {
    std::size_t models = 0;
    std::size_t textures = 0;
};

/// One trim check: advances the stamp, marks the `shown` models used, frees retired render
/// data no shown model can draw, and when the idle entries cost more than the budget lets the
/// least recently used go (their meshes and materials leave `world`), then the textures no
/// remaining entry lists.
CacheTrim check_model_cache(ModelCache& cache, std::span<const asset::AssetId<ModelAsset>> shown,
                            render::RenderWorld& world);

/// Update, first of the model chain: drops derived data of changed model assets and the
/// entries of removed ones; every two seconds of game time marks the models in use and, when
/// the idle entries cost more than the budget, lets the least recently used go, then the
/// textures no remaining entry lists. Logged at debug level when something went.
void trim_model_cache(ecs::Res<ecs::Time> time,
                      ecs::MessageReader<asset::AssetEvent<ModelAsset>> changes,
                      ecs::Query<const ModelInstance&> instances, ecs::ResMut<ModelCache> cache,
                      ecs::ResMut<render::RenderWorld> world);

}  // namespace vornhall::wc3
