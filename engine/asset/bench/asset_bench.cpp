// Asset service costs: a frame with nothing finishing (what every frame pays), and a burst of
// small loads from request until all are in their store.

#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/app/time.hpp"
#include "engine/asset/asset_plugin.hpp"
#include "engine/asset/tests/memory_source.hpp"

namespace vornhall::asset {
namespace {

using namespace vornhall::ecs;

// Both benchmarks build their app here: the minimal plugins, then the sources with the in-memory
// one as default, then the asset plugin with four IO threads. The idle benchmark times updates of
// one long-lived app, while the load benchmark builds a new app in each iteration over one shared
// source, so setup and teardown are timed too.
void add_assets(App& app, const std::shared_ptr<testing::MemorySource>& source) {
    app.add_plugins(MinimalPlugins{});
    AssetSources sources;
    sources.set_default(source);
    app.insert_resource(std::move(sources)).add_plugins(AssetPlugin{.io_threads = 4});
}

void BM_IdleAssetFrame(benchmark::State& state) {
    auto source = std::make_shared<testing::MemorySource>();
    App app;
    add_assets(app, source);
    // The first update runs before timing, which keeps first-frame work out of the measured loop.
    app.update();
    for (auto _ : state) {
        app.update();
    }
}
BENCHMARK(BM_IdleAssetFrame);

void BM_LoadSmallFiles(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    auto source = std::make_shared<testing::MemorySource>();
    for (int i = 0; i < count; ++i) {
        source->put("f" + std::to_string(i) + ".bin", std::vector<std::uint8_t>(1024, 1));
    }
    for (auto _ : state) {
        App app;
        add_assets(app, source);
        auto& server = app.world().resource<AssetServer>();
        // The strong handles must outlive the wait below: a dropped one would get its asset
        // removed, and the store might never hold `count` entries.
        std::vector<Handle<RawBytes>> handles;
        handles.reserve(count);
        for (int i = 0; i < count; ++i) {
            handles.push_back(server.load<RawBytes>("f" + std::to_string(i) + ".bin"));
        }
        const auto& store = app.world().resource<Assets<RawBytes>>();
        while (store.size() < static_cast<std::size_t>(count)) {
            app.update();
        }
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_LoadSmallFiles)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vornhall::asset
