/*
 * Sets up asset loading for an app: a source to read from, a server with its IO pool, and the
 * built-in types and loaders. Finished loads are then handed over to the world once per frame,
 * between handle tracking and event writing.
 */
#include "engine/asset/asset_plugin.hpp"

#include <memory>

#include "engine/core/log.hpp"

namespace vornhall::asset {

using namespace vornhall::ecs;

namespace {

void apply_finished_loads(World& world);

}  // namespace

void AssetPlugin::build(App& app) const {
    AssetSources& sources = app.world().init_resource<AssetSources>();
    // A default source set before the plugin is kept, and `file_path` then goes unused.
    if (!sources.has_default()) {
        std::filesystem::path folder = resolve_asset_folder(file_path);
        log::debug("asset", "reading assets from {}", folder.string());
        sources.set_default(std::make_shared<FileAssetReader>(std::move(folder)));
    }
    const std::size_t threads = io_threads > 0 ? io_threads : IoTaskPool::default_thread_count();
    // The server has to be in the world before the calls below, as `init_asset` and
    // `register_loader` end the program without it.
    app.insert_resource(AssetServer(sources, std::make_shared<IoTaskPool>(threads)))
        .add_message<AssetLoadFailed>()
        .configure_sets(PreUpdate, chain_sets(AssetSystems::TrackHandles, AssetSystems::HandleLoads,
                                              AssetSystems::WriteEvents))
        .add_systems(PreUpdate, system(apply_finished_loads).in_set(AssetSystems::HandleLoads));

    init_asset<Image>(app);
    init_asset<FontBytes>(app);
    init_asset<RawBytes>(app);
    // Each loader needs its asset type registered first, hence the three `init_asset` calls above.
    register_loader<Image, ImageLoaderSettings>(app, "ImageLoader", {"png"}, load_png_image);
    register_loader<FontBytes>(app, "FontLoader", {"ttf", "otf"}, load_font_bytes);
    register_loader<RawBytes>(app, "RawBytesLoader", {"*"}, load_raw_bytes);
}

namespace {

void apply_finished_loads(World& world) {
    if (AssetServer* server = world.get_resource<AssetServer>()) {
        server->apply_finished_loads(world);
    }
}

}  // namespace

}  // namespace vornhall::asset
