/*
 * Bounds the memory held for models that nothing shows. Asset events are handled on every run,
 * while a timer decides when the full check happens. That check raises a stamp, marks the shown
 * models with it, and treats entries with an older mark as idle; if their summed cost is over
 * budget, the ones unseen longest go first. Meshes and materials of a changed or removed model are
 * moved to a retired list instead of being freed at once, because instances may still be drawn
 * with them.
 */
#include "client/wc3/model/cache.hpp"

#include <algorithm>
#include <limits>
#include <unordered_set>

#include "engine/core/log.hpp"
#include "engine/core/stable_sort.hpp"

namespace vornhall::wc3 {

using namespace vornhall::ecs;

namespace {

constexpr std::string_view log_module = "wc3::cache";
constexpr std::uint64_t most = std::numeric_limits<std::uint64_t>::max();

// Tests against the room left, since a + b itself could wrap: with a five below the maximum and b
// = 10, a exceeds most - 10 and the result is the maximum.
std::uint64_t add_saturating(std::uint64_t a, std::uint64_t b) noexcept {
    return a > most - b ? most : a + b;
}

void retire_render_data(CachedModel& entry, asset::AssetId<ModelAsset> model,
                        std::vector<RetiredRenderData>& retired);
void free_render_data(CachedModel& entry, render::RenderWorld& world);
void free_retired(std::vector<RetiredRenderData>& retired,
                  const std::unordered_set<asset::AssetId<ModelAsset>>& in_use,
                  render::RenderWorld& world);
std::size_t release_unlisted_textures(ModelCache& cache);

}  // namespace

// An unknown size costs 0 and adds nothing to the total. A known size of 1000 costs 3000; the
// division beforehand keeps the tripling from wrapping.
std::uint64_t model_cost(std::optional<std::uint64_t> manifest_size) noexcept {
    if (!manifest_size) {
        return 0;
    }
    return *manifest_size > most / 3 ? most : *manifest_size * 3;
}

// Widened before multiplying: 65536 x 65536 would wrap to 0 in 32 bits, but gives 34359738368
// here.
std::uint64_t texture_cost(std::uint32_t width, std::uint32_t height) noexcept {
    return std::uint64_t{width} * std::uint64_t{height} * 8;
}

// A texture listed by several idle models is counted once for each of them, so the sum can exceed
// what is really held. Eviction subtracts these same per-model costs, which keeps the running
// total consistent.
std::vector<IdleModel> idle_model_costs(const ModelCache& cache) {
    std::vector<IdleModel> idle;
    for (const auto& [id, entry] : cache.cached_models) {
        if (entry.last_used >= cache.stamp) {
            continue;
        }
        std::uint64_t cost = entry.cost;
        for (asset::AssetId<render::Image> texture : entry.texture_ids) {
            auto at = cache.cached_textures.find(texture);
            if (at != cache.cached_textures.end()) {
                cost = add_saturating(cost, at->second.cost);
            }
        }
        idle.push_back({cost, id, entry.last_used});
    }
    return idle;
}

void trim_model_cache(Res<Time> time, MessageReader<asset::AssetEvent<ModelAsset>> changes,
                      Query<const ModelInstance&> instances, ResMut<ModelCache> cache_param,
                      ResMut<render::RenderWorld> world_param) {
    // NOTE: the timer and the stamp are the cache's own bookkeeping; the resource is marked
    // changed only when entries change.
    ModelCache& cache = cache_param.bypass_change_detection();
    render::RenderWorld& world = world_param.bypass_change_detection();
    for (const asset::AssetEvent<ModelAsset>& change : changes.read()) {
        auto at = cache.cached_models.find(change.id);
        if (at == cache.cached_models.end()) {
            continue;
        }
        if (change.kind == asset::AssetEventKind::Modified) {
            // A modified model keeps its entry, including its cost and texture list; only the
            // render data moves out.
            retire_render_data(at->second, change.id, cache.retired);
            cache_param.set_changed();
        } else if (change.kind == asset::AssetEventKind::Removed) {
            // Has to run before the erase, which destroys the entry and with it the only handles
            // gathered here.
            retire_render_data(at->second, change.id, cache.retired);
            cache.cached_models.erase(at);
            cache_param.set_changed();
        }
    }
    cache.since_check += time->delta_secs();
    if (cache.since_check < cache_check_interval) {
        return;
    }
    // Starts again from zero and drops any overshoot, so the interval is a minimum spacing between
    // checks.
    cache.since_check = 0.0f;
    std::vector<asset::AssetId<ModelAsset>> shown;
    for (const ModelInstance& instance : instances) {
        // One id per instance, so duplicates are common; they only set the same stamp again.
        shown.push_back(instance.model.id());
    }
    const CacheTrim trim = check_model_cache(cache, shown, world);
    if (trim.models > 0) {
        cache_param.set_changed();
        log::debug(log_module, "model cache let go of {} models and {} textures, over budget",
                   trim.models, trim.textures);
    }
}

CacheTrim check_model_cache(ModelCache& cache, std::span<const asset::AssetId<ModelAsset>> shown,
                            render::RenderWorld& world) {
    // Raising the stamp first makes every entry idle until marked: going from 7 to 8, shown models
    // get 8 and the rest stay behind. Costs must therefore be gathered after the marking.
    ++cache.stamp;
    if (!cache.cached_models.empty()) {
        for (asset::AssetId<ModelAsset> id : shown) {
            auto at = cache.cached_models.find(id);
            if (at != cache.cached_models.end()) {
                at->second.last_used = cache.stamp;
            }
        }
    }
    // Independent of the budget: retired data goes as soon as no shown instance uses its model id,
    // even when nothing is evicted.
    if (!cache.retired.empty()) {
        free_retired(cache.retired,
                     std::unordered_set<asset::AssetId<ModelAsset>>(shown.begin(), shown.end()),
                     world);
    }

    std::vector<IdleModel> idle = idle_model_costs(cache);
    std::uint64_t total = 0;
    for (const IdleModel& model : idle) {
        total = add_saturating(total, model.cost);
    }
    // Only idle models count towards the budget; shown ones are neither counted nor evicted.
    if (total <= cache_budget) {
        return {};
    }
    core::stable_sort(idle.begin(), idle.end(), [](const IdleModel& a, const IdleModel& b) {
        return a.last_used < b.last_used;
    });
    CacheTrim trim;
    for (const IdleModel& model : idle) {
        if (total <= cache_budget) {
            break;
        }
        // The total may have been capped when summed, so a later cost can be larger than what
        // remains; stopping at 0 prevents an unsigned wrap.
        total = model.cost > total ? 0 : total - model.cost;
        // The lookup cannot miss: each id came from this map once, and only models already passed
        // have been erased.
        auto at = cache.cached_models.find(model.model);
        // Freed directly rather than retired, as no shown instance uses an idle model. The handles
        // must be read before the entry is erased.
        free_render_data(at->second, world);
        cache.cached_models.erase(at);
        ++trim.models;
    }
    // Runs after all evictions, so a texture shared with a surviving model stays.
    trim.textures = release_unlisted_textures(cache);
    return trim;
}

namespace {

void retire_render_data(CachedModel& entry, asset::AssetId<ModelAsset> model,
                        std::vector<RetiredRenderData>& retired) {
    RetiredRenderData data{model, {}, {}};
    for (const auto& [key, mesh] : entry.geoset_meshes) {
        data.meshes.push_back(mesh);
    }
    for (const auto& [key, material] : entry.shared_materials) {
        data.materials.push_back(material);
    }
    // Clearing the entry hands the handles over to the retired record, so a later eviction cannot
    // remove the same ones a second time.
    entry.geoset_meshes.clear();
    entry.joint_lists.clear();
    entry.shared_materials.clear();
    if (!data.meshes.empty() || !data.materials.empty()) {
        retired.push_back(std::move(data));
    }
}

void free_render_data(CachedModel& entry, render::RenderWorld& world) {
    for (const auto& [key, mesh] : entry.geoset_meshes) {
        world.meshes.remove(mesh);
    }
    for (const auto& [key, material] : entry.shared_materials) {
        world.materials.remove(material);
    }
}

void free_retired(std::vector<RetiredRenderData>& retired,
                  const std::unordered_set<asset::AssetId<ModelAsset>>& in_use,
                  render::RenderWorld& world) {
    // The predicate also does the freeing; erase_if calls it exactly once per record, so each
    // handle is removed once.
    std::erase_if(retired, [&](const RetiredRenderData& data) {
        if (in_use.contains(data.model)) {
            return false;
        }
        for (render::Handle<render::Mesh> mesh : data.meshes) {
            world.meshes.remove(mesh);
        }
        for (render::Handle<render::StandardMaterial> material : data.materials) {
            world.materials.remove(material);
        }
        return true;
    });
}

/// Drops every texture no remaining entry lists; gives how many went.
std::size_t release_unlisted_textures(ModelCache& cache) {
    std::unordered_set<asset::AssetId<render::Image>> listed;
    for (const auto& [id, entry] : cache.cached_models) {
        listed.insert(entry.texture_ids.begin(), entry.texture_ids.end());
    }
    return std::erase_if(cache.cached_textures,
                         [&](const auto& texture) { return !listed.contains(texture.first); });
}

}  // namespace

}  // namespace vornhall::wc3
