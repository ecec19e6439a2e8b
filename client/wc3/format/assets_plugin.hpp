#pragma once
// The Warcraft III assets in the app: the asset types of the manifest and of models, the
// manifest, model and mip-texture loaders registered with the asset system (in that order),
// and at start-up the manifest requested once ("manifest.bin", kept in `ManifestHandle`) and
// the white image with the empty team-colour texture cache (`TeamColorTextures`). The model
// plugin (`Wc3Plugin`) registers them; they need `AssetPlugin` added first.

#include <cstdint>
#include <unordered_map>
#include <utility>

#include "engine/app/app.hpp"
#include "engine/asset/asset_plugin.hpp"

#include "client/wc3/format/loaders.hpp"

namespace vornhall::wc3 {

/// Registers the asset types `ManifestAsset`, then `ModelAsset`.
void add_wc3_asset_types(ecs::App& app);

/// Registers the manifest, model and mip-texture loaders, in that order.
void add_wc3_loaders(ecs::App& app);

/// The strong handle of the manifest loaded from "manifest.bin" (for the whole run).
struct ManifestHandle {
    asset::Handle<ManifestAsset> handle;
};

/// The white image of team-colour textures and the colour and glow textures made per colour.
struct TeamColorTextures {
    /// 1×1 opaque white, sRGB, render world only.
    asset::Handle<Image> white;
    /// Colour and glow texture by the team colour packed in four bytes; empty at start.
    std::unordered_map<std::uint32_t, std::pair<asset::Handle<Image>, asset::Handle<Image>>>
        by_color;
};

/// The manifest's file name in the default asset source.
inline constexpr std::string_view manifest_path = "manifest.bin";

/// Start-up: requests the manifest and makes the white image; inserts `ManifestHandle` and
/// `TeamColorTextures`.
void load_asset_manifest(ecs::Res<asset::AssetServer> server,
                         ecs::ResMut<asset::Assets<Image>> images, ecs::Commands cmds);

}  // namespace vornhall::wc3
