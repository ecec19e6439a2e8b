// One model cache check over 2,000 cached models: the steady case (marks and the idle sum,
// nothing let go) and the case where half of the idle models are over the budget.

#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>

#include "client/wc3/model/cache.hpp"

namespace {

using namespace vornhall;
using namespace vornhall::wc3;

constexpr std::size_t models = 2000;
constexpr std::size_t textures = 1000;

/// 2,000 models listing four of 1,000 textures each, the first `shown` of them in use, the
/// idle ones costing `idle_total` bytes together (textures included).
ModelCache make_cache(std::size_t shown, std::uint64_t idle_total,
                      std::vector<asset::AssetId<ModelAsset>>& in_use) {
    ModelCache cache;
    cache.stamp = 100;
    for (std::size_t t = 0; t < textures; ++t) {
        cache.cached_textures[asset::AssetId<render::Image>{t + 1}] = CachedTexture{{}, 0};
    }
    const std::uint64_t each = idle_total / (models - shown);
    in_use.clear();
    for (std::size_t m = 0; m < models; ++m) {
        const asset::AssetId<ModelAsset> id{m + 1};
        CachedModel entry;
        for (std::size_t k = 0; k < 4; ++k) {
            entry.texture_ids.push_back(
                asset::AssetId<render::Image>{(m * 7 + k * 131) % textures + 1});
        }
        entry.cost = each;
        entry.last_used = m % 90;
        cache.cached_models[id] = std::move(entry);
        if (m < shown) {
            in_use.push_back(id);
        }
    }
    return cache;
}

void steady_check(benchmark::State& state) {
    std::vector<asset::AssetId<ModelAsset>> in_use;
    ModelCache cache = make_cache(500, cache_budget / 2, in_use);
    render::RenderWorld world;
    for (auto _ : state) {
        CacheTrim trim = check_model_cache(cache, in_use, world);
        benchmark::DoNotOptimize(trim);
    }
}
BENCHMARK(steady_check)->Unit(benchmark::kMicrosecond);

void check_letting_half_go(benchmark::State& state) {
    std::vector<asset::AssetId<ModelAsset>> in_use;
    const ModelCache full = make_cache(500, cache_budget * 2, in_use);
    render::RenderWorld world;
    std::size_t let_go = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ModelCache cache = full;
        state.ResumeTiming();
        CacheTrim trim = check_model_cache(cache, in_use, world);
        let_go = trim.models;
        benchmark::DoNotOptimize(trim);
        state.PauseTiming();
        cache = ModelCache{};
        state.ResumeTiming();
    }
    state.counters["let_go"] = static_cast<double>(let_go);
}
BENCHMARK(check_letting_half_go)->Unit(benchmark::kMicrosecond);

}  // namespace
