/*
 * Connects the format loaders to the asset system. `add_wc3_asset_types` and `add_wc3_loaders` do
 * the registration, handing over the `run_*` adapters below, which call the real loaders and turn
 * their typed errors into text. `load_asset_manifest` then requests the manifest, which relies on
 * the manifest type and loader being registered by that time.
 */
#include "client/wc3/format/assets_plugin.hpp"

#include <expected>
#include <string>

namespace vornhall::wc3 {

using namespace vornhall::ecs;
using asset::LoadContext;
using asset::NoSettings;

namespace {

std::expected<ManifestAsset, std::string> run_manifest_loader(AssetReader& reader,
                                                              const NoSettings& settings,
                                                              LoadContext& context);
std::expected<ModelAsset, std::string> run_model_loader(AssetReader& reader,
                                                        const NoSettings& settings,
                                                        LoadContext& context);
std::expected<Image, std::string> run_mip_texture_loader(AssetReader& reader,
                                                         const ImageLoaderSettings& settings,
                                                         LoadContext& context);

}  // namespace

void add_wc3_asset_types(App& app) {
    asset::init_asset<ManifestAsset>(app);
    asset::init_asset<ModelAsset>(app);
}

void add_wc3_loaders(App& app) {
    // NOTE: registered in the order of `wc3_loaders()`: manifest, model, mip texture.
    const std::span<const LoaderRegistration> loaders = wc3_loaders();
    // Entries are matched by position, so `wc3_loaders()` must hold at least three. Reordering it
    // without changing the indices here would tie a name and extension to the wrong loader.
    asset::register_loader<ManifestAsset>(app, std::string(loaders[0].name),
                                          {std::string(loaders[0].extension)}, run_manifest_loader);
    asset::register_loader<ModelAsset>(app, std::string(loaders[1].name),
                                       {std::string(loaders[1].extension)}, run_model_loader);
    // The one loader registered with a settings type; its settings reach `load_mip_texture`
    // unchanged.
    asset::register_loader<Image, ImageLoaderSettings>(app, std::string(loaders[2].name),
                                                       {std::string(loaders[2].extension)},
                                                       run_mip_texture_loader);
}

void load_asset_manifest(Res<asset::AssetServer> server, ResMut<asset::Assets<Image>> images,
                         Commands cmds) {
    // Only requests the file: the handle is stored at once, while the manifest may still be
    // loading or may fail, so readers must look it up through the handle. The resources appear
    // when the commands are applied.
    cmds.insert_resource(ManifestHandle{server->load<ManifestAsset>(manifest_path)});
    // The empty braces start the per-colour cache with no textures.
    cmds.insert_resource(TeamColorTextures{images->add(make_white_image()), {}});
}

namespace {

std::expected<ManifestAsset, std::string> run_manifest_loader(AssetReader& reader,
                                                              const NoSettings&, LoadContext&) {
    // The adapter's signature carries errors as strings, so the typed error is worded here and its
    // kind is lost to the caller.
    auto manifest = load_manifest_asset(reader);
    if (!manifest) {
        return std::unexpected(to_string(manifest.error()));
    }
    // Moves the value out of the local result instead of copying the whole asset.
    return std::move(*manifest);
}

std::expected<ModelAsset, std::string> run_model_loader(AssetReader& reader, const NoSettings&,
                                                        LoadContext&) {
    auto model = load_model_asset(reader);
    if (!model) {
        return std::unexpected(to_string(model.error()));
    }
    return std::move(*model);
}

// The settings are used here, unlike in the two adapters above.
std::expected<Image, std::string> run_mip_texture_loader(AssetReader& reader,
                                                         const ImageLoaderSettings& settings,
                                                         LoadContext&) {
    auto image = load_mip_texture(reader, settings);
    if (!image) {
        return std::unexpected(to_string(image.error()));
    }
    return std::move(*image);
}

}  // namespace

}  // namespace vornhall::wc3
