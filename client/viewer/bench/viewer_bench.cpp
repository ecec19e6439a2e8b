// The viewer's frames. The first update frame builds the content pack and reads the spell
// visuals for the form looks (headless, every iteration a fresh app). The steady frame is the
// whole program in viewer mode, drawn under the display with the ten placeholder heroes
// animated on the Heroes page (needs $DISPLAY; the placeholder pack is written once, and a
// fixed count of frames keeps the run to one start of the program).

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/app/app.hpp"
#include "engine/app/time.hpp"
#include "engine/asset/assets.hpp"
#include "engine/asset/source.hpp"
#include "engine/input/input_state.hpp"
#include "engine/render/render_world.hpp"
#include "engine/tests/support/temp_dir.hpp"

#include "client/art/development.hpp"
#include "client/art/pack.hpp"
#include "client/shell/app.hpp"
#include "client/viewer/viewer_plugin.hpp"
#include "client/wc3/format/model.hpp"
#include "client/wc3/model/records.hpp"

namespace vornhall::viewer {
namespace {

void BM_ViewerFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto app = std::make_unique<ecs::App>();
        app->add_plugins(ecs::MinimalPlugins{});
        app->init_resource<input::InputState>();
        app->init_resource<render::RenderWorld>();
        app->init_resource<asset::Assets<wc3::ModelAsset>>();
        app->add_plugins(ViewerPlugin{});
        state.ResumeTiming();
        app->update();
        benchmark::DoNotOptimize(app->world().resource<FormLook>().looks);
        state.PauseTiming();
        app.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ViewerFirstFrame)->Unit(benchmark::kMillisecond);

void BM_ViewerSteadyFrame(benchmark::State& state) {
    if (std::getenv("DISPLAY") == nullptr) {
        state.SkipWithError("needs a display");
        return;
    }
    ::vornhall::test::TempDir home;
    ::vornhall::test::TempDir assets;
    setenv("HOME", home.path().c_str(), 1);
    const auto pack = art::build_development_pack();
    if (!pack || !art::write_pack(*pack, assets.path())) {
        state.SkipWithError("the placeholder pack could not be written");
        return;
    }
    ecs::App app;
    asset::AssetSources sources;
    sources.set_default(std::make_shared<asset::FileAssetReader>(assets.path()));
    app.insert_resource(std::move(sources));
    client::build_app(app, std::vector<std::string>{"vornhall", "--viewer"});
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (app.world().query<const Displayed&, const wc3::ModelInstance&>().count() < 10) {
        if (std::chrono::steady_clock::now() > give_up) {
            state.SkipWithError("the heroes did not load");
            return;
        }
        app.update();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    for (int i = 0; i < 60; ++i) {
        app.update();
    }
    for (auto _ : state) {
        app.update();
    }
}
BENCHMARK(BM_ViewerSteadyFrame)->Unit(benchmark::kMillisecond)->Iterations(300);

}  // namespace
}  // namespace vornhall::viewer
