#pragma once
// A headless app with the model plugin on an in-memory asset source, a manual clock and a
// render world without a window, for the model tests.

#include <chrono>
#include <memory>
#include <string>

#include "engine/app/app.hpp"
#include "engine/app/time.hpp"
#include "engine/asset/tests/memory_source.hpp"
#include "engine/render/render_world.hpp"
#include "engine/transform/transform.hpp"

#include "client/art/pack.hpp"
#include "client/wc3/format/assets_plugin.hpp"
#include "client/wc3/wc3_plugin.hpp"

namespace vornhall::wc3::testing {

/// The model plugin in an app whose assets come from memory.
class ModelApp {
public:
    ModelApp() : source_(std::make_shared<asset::testing::MemorySource>()) {
        app.add_plugins(ecs::MinimalPlugins{}, transform::TransformPlugin{});
        clock_ = &ecs::use_manual_clock(app);
        asset::testing::add_assets_on(app, source_);
        app.world().init_resource<render::RenderWorld>();
    }

    /// Adds the model plugin (after whatever the test inserted first).
    void add_plugin() { app.add_plugins(Wc3Plugin{}); }

    /// Serves every file of `pack` ("manifest.bin" among them).
    void serve(const art::AssetPack& pack) {
        for (const auto& [path, bytes] : pack.files) {
            source_->put(path, bytes);
        }
    }
    [[nodiscard]] asset::testing::MemorySource& source() { return *source_; }

    /// Runs one frame after moving the clock by `seconds`.
    void frame(double seconds = 1.0 / 60.0) {
        clock_->advance(
            std::chrono::duration_cast<ecs::Duration>(std::chrono::duration<double>(seconds)));
        app.update();
    }
    /// Runs frames until the manifest is loaded or failed; true when it loaded.
    bool settle_manifest() {
        app.update();
        const asset::Handle<ManifestAsset> handle = app.world().resource<ManifestHandle>().handle;
        asset::AssetServer& server = app.world().resource<asset::AssetServer>();
        asset::testing::update_until(app, [&] { return !server.load_state(handle).is_loading(); });
        return server.is_loaded(handle) &&
               app.world().resource<asset::Assets<ManifestAsset>>().get(handle) != nullptr;
    }

    [[nodiscard]] ecs::World& world() { return app.world(); }

    ecs::App app;

private:
    std::shared_ptr<asset::testing::MemorySource> source_;
    ecs::ManualClock* clock_ = nullptr;
};

}  // namespace vornhall::wc3::testing
