#pragma once
// What the ground marks, the thrown traps and other spawners of models on the ground share:
// an effect model spawned at a point with its look's scale and tint, and the texture of a
// Warcraft III path that the asset manifest lists, loaded through the asset server.

#include <optional>
#include <string_view>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/asset/assets.hpp"
#include "engine/asset/handle.hpp"
#include "engine/asset/server.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/render/image.hpp"
#include "engine/render/loaded_images.hpp"
#include "engine/render/render_world.hpp"

#include "client/wc3/format/assets_plugin.hpp"
#include "content/visuals/visuals.hpp"

namespace vornhall::play {

/// The look of a model on the ground: its path, scale, tint and birth speed.
using ModelLook = content::visuals::CheckedGroundLook;

/// Queues the spawn of an effect model of `look` at `position` and returns it at once: named
/// by its path, a `Wc3Model` request, `team_color`, a fresh `Wc3Animation`, an `EffectLife`
/// that stays until ended with `birth_speed`, the look's uniform scale, despawned on leaving
/// `InWorld`; the look's tint as `Tint`.
ecs::Entity spawn_effect_model(ecs::Commands& cmds, const ModelLook& look, glm::vec3 position,
                               glm::vec4 team_color, float birth_speed);

/// The manifest and the asset server, as a system that loads manifest textures reads them.
struct ManifestsAndAssetServer {
    /// None while the manifest was not requested.
    const wc3::ManifestHandle* manifest = nullptr;
    const asset::Assets<wc3::ManifestAsset>& manifests;
    const asset::AssetServer& asset_server;
};

/// The texture of the Warcraft III `path` (an exact, case-sensitive key of the manifest),
/// loading through the asset server. None, silently, while the manifest is not loaded; none
/// with the warning "decal texture {} is not in the manifest" for a path it lacks or that is
/// not a texture.
[[nodiscard]] std::optional<asset::Handle<render::Image>> decal_texture(
    const ManifestsAndAssetServer& assets, std::string_view path);

/// A manifest texture ready to draw: the loaded image, to be kept for as long as the render
/// image is used, and the render image showing it (white until the pixels are in).
struct ShownTexture {
    asset::Handle<render::Image> image;
    render::Handle<render::Image> shown;
};

/// The texture of `path` as `decal_texture` finds it, with its render image from `loaded`.
[[nodiscard]] std::optional<ShownTexture> show_decal_texture(
    const ManifestsAndAssetServer& assets, std::string_view path,
    const asset::Assets<render::Image>& images, render::LoadedImages& loaded,
    render::RenderWorld& world);

}  // namespace vornhall::play
