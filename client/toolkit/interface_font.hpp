#pragma once
// The interface's default font: the Warcraft III interface font, one of the streamed asset
// files the manifest lists. As soon as the manifest has loaded and lists it, it is fetched
// and made the UI layer's default font, and every text already on screen is laid out again
// in it. Until then (or when the asset source lacks it) texts keep the built-in font.

#include <string_view>

#include "engine/app/app.hpp"
#include "engine/asset/asset_plugin.hpp"
#include "engine/asset/builtin_loaders.hpp"
#include "engine/asset/server.hpp"
#include "engine/ui/text.hpp"

#include "client/wc3/format/assets_plugin.hpp"

namespace vornhall::toolkit {

/// The interface font's Warcraft III path, looked up in the manifest.
inline constexpr std::string_view interface_font_path = "war3.w3mod/fonts/frizqt__.ttf";

/// Where the interface font stands (kept by `install_interface_font` between frames).
struct InterfaceFontProgress {
    enum class Phase : std::uint8_t {
        /// No font asked for yet.
        Looking,
        /// The font is loading; `font` is its handle.
        Waiting,
        /// Installed; nothing more happens.
        Done,
    };
    Phase phase = Phase::Looking;
    asset::Handle<asset::FontBytes> font;
};

/// Each frame: looks the font up once the manifest has loaded, waits for it, then puts
/// it under the UI layer's default font id (sharing its bytes) and marks every text's font
/// changed. Runs in every state; a failed load leaves it waiting and the built-in font in use.
void install_interface_font(ecs::OptRes<wc3::ManifestHandle> manifest_handle,
                            ecs::OptRes<asset::Assets<wc3::ManifestAsset>> manifests,
                            ecs::OptRes<asset::AssetServer> server,
                            ecs::OptResMut<asset::Assets<asset::FontBytes>> fonts,
                            ecs::Query<ui::TextFont&> texts,
                            ecs::Local<InterfaceFontProgress> progress);

}  // namespace vornhall::toolkit
