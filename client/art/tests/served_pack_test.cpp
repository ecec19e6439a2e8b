// The development pack served the way the game server serves it: a client whose streamed asset
// source points at a loopback server of the pack folder loads the manifest and a model, keeps
// the digest-named files, and on its next start reads them from its cache.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/app/app.hpp"
#include "engine/app/time.hpp"
#include "engine/asset/tests/memory_source.hpp"
#include "engine/render/render_world.hpp"

#include "client/art/development.hpp"
#include "client/base/remote_assets.hpp"
#include "client/tests/support/http_peer.hpp"
#include "client/wc3/format/assets_plugin.hpp"
#include "client/wc3/wc3_plugin.hpp"

namespace vornhall::art {
namespace {

namespace fs = std::filesystem;
using client::testing::HttpPeer;
using client::testing::PeerAnswer;
using client::testing::PeerRequest;

/// Serves the files of `folder` under "/assets/"; 404 for anything else.
PeerAnswer serve_folder(const fs::path& folder, const PeerRequest& request) {
    constexpr std::string_view prefix = "/assets/";
    if (!request.path.starts_with(prefix)) {
        return {404, "", {}};
    }
    std::ifstream in(folder / request.path.substr(prefix.size()), std::ios::binary);
    if (!in) {
        return {404, "", {}};
    }
    return {
        200, std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), {}};
}

/// A client's asset side: the streamed source, the asset system and the Warcraft III loaders.
struct Client {
    ecs::App app;
    Client(const HttpPeer& server, const fs::path& cache) {
        app.add_plugins(ecs::MinimalPlugins{});
        asset::AssetSources sources;
        sources.set_default(
            base::new_remote_reader(cache, std::make_shared<const std::string>(server.url()),
                                    std::make_shared<base::FetchLimiter>(16)));
        app.insert_resource(std::move(sources)).add_plugins(asset::AssetPlugin{.io_threads = 2});
        app.world().init_resource<render::RenderWorld>();
        app.add_plugins(wc3::Wc3Plugin{});
    }
    asset::AssetServer& server() { return app.world().resource<asset::AssetServer>(); }

    /// The manifest once loaded, or null when it failed or took too long.
    const wc3::ManifestAsset* manifest() {
        app.update();
        const auto handle = app.world().resource<wc3::ManifestHandle>().handle;
        if (!asset::testing::update_until(app, [&] { return server().is_loaded(handle); })) {
            return nullptr;
        }
        return app.world().resource<asset::Assets<wc3::ManifestAsset>>().get(handle);
    }
    /// Loads the model of a source path; true once it is in the store.
    bool load_model(const wc3::ManifestAsset& manifest, std::string_view source) {
        const wc3::ManifestFile* file = wc3::find_file(manifest, source);
        if (file == nullptr) {
            return false;
        }
        const auto model = server().load<wc3::ModelAsset>(file->path);
        return asset::testing::update_until(app, [&] { return server().is_loaded(model); }) &&
               app.world().resource<asset::Assets<wc3::ModelAsset>>().get(model) != nullptr;
    }
};

TEST(ServedPack, LoadsFromTheServerOnceAndFromTheCacheOnTheNextStart) {
    const fs::path root =
        fs::temp_directory_path() / ("art-served-pack-" + std::to_string(::getpid()));
    fs::remove_all(root);
    const auto pack = build_development_pack();
    ASSERT_TRUE(pack.has_value());
    ASSERT_TRUE(write_pack(*pack, root / "pack"));
    HttpPeer server(
        [&](const PeerRequest& request) { return serve_folder(root / "pack", request); });
    const fs::path cache = root / "cache";
    const std::string source = "placeholder/units/warrior.mdx";
    const std::string model_path = wc3::find_file(pack->manifest, source)->path;

    {
        Client first(server, cache);
        const wc3::ManifestAsset* manifest = first.manifest();
        ASSERT_NE(manifest, nullptr);
        EXPECT_EQ(*manifest, pack->manifest);
        ASSERT_TRUE(first.load_model(*manifest, source));
    }
    EXPECT_EQ(server.count("/assets/" + model_path), 1U);
    // The digest-named model is kept; the manifest, named without a digest, never is.
    EXPECT_TRUE(fs::exists(cache / model_path));
    EXPECT_FALSE(fs::exists(cache / "manifest.bin"));

    {
        Client second(server, cache);
        const wc3::ManifestAsset* manifest = second.manifest();
        ASSERT_NE(manifest, nullptr);
        ASSERT_TRUE(second.load_model(*manifest, source));
    }
    EXPECT_EQ(server.count("/assets/" + model_path), 1U);
    EXPECT_EQ(server.count("/assets/manifest.bin"), 2U);
    fs::remove_all(root);
}

}  // namespace
}  // namespace vornhall::art
