/*
 * Spawns models on the ground through the command queue and turns manifest paths into textures. A
 * texture takes two steps: `decal_texture` finds the path in the manifest and starts the load,
 * then `show_decal_texture` pairs that handle with a render image. These functions keep no state
 * between calls, so each call repeats the lookup.
 */
#include "client/play/ground/looks.hpp"

#include <variant>

#include "engine/core/log.hpp"
#include "engine/transform/transform.hpp"

#include "client/base/states.hpp"
#include "client/play/shared/effect_life.hpp"
#include "client/play/shared/prelude.hpp"
#include "client/wc3/format/manifest.hpp"
#include "client/wc3/model/records.hpp"

namespace vornhall::play {

ecs::Entity spawn_effect_model(ecs::Commands& cmds, const ModelLook& look, glm::vec3 position,
                               glm::vec4 team_color, float birth_speed) {
    EffectLife life;
    life.birth_speed = birth_speed;
    life.held = true;
    transform::Transform placed;
    placed.translation = position;
    placed.scale = glm::vec3(look.scale);
    ecs::EntityCommands made = cmds.spawn(
        ecs::DespawnOnExit<InWorld>{InWorld{}}, ecs::Name{look.model}, wc3::Wc3Model{look.model},
        wc3::TeamColor{team_color}, wc3::Wc3Animation{}, std::move(life), placed);
    // A look without a tint gets no `Tint` component at all, rather than a neutral one.
    if (look.tint) {
        made.insert(wc3::Tint{glm::vec3((*look.tint)[0], (*look.tint)[1], (*look.tint)[2])});
    }
    return made.id();
}

std::optional<asset::Handle<render::Image>> decal_texture(const ManifestsAndAssetServer& assets,
                                                          std::string_view path) {
    if (assets.manifest == nullptr) {
        return std::nullopt;
    }
    // Holding the handle does not mean the asset is there: the lookup gives null until then, and a
    // later call can succeed.
    const wc3::ManifestAsset* manifest = assets.manifests.get(assets.manifest->handle);
    if (manifest == nullptr) {
        return std::nullopt;
    }
    const wc3::ManifestFile* file = wc3::find_by_name_key(manifest->files, path);
    if (file == nullptr || !std::holds_alternative<wc3::file_kind::Texture>(file->kind)) {
        // Nothing here remembers a reported path, so asking again for the same bad one warns
        // again.
        log::warn("ground", "decal texture {} is not in the manifest", path);
        return std::nullopt;
    }
    // `path` serves only as the lookup key; what is loaded is the path stored in the manifest
    // entry.
    return assets.asset_server.load<render::Image>(file->path);
}

std::optional<ShownTexture> show_decal_texture(const ManifestsAndAssetServer& assets,
                                               std::string_view path,
                                               const asset::Assets<render::Image>& images,
                                               render::LoadedImages& loaded,
                                               render::RenderWorld& world) {
    std::optional<asset::Handle<render::Image>> image = decal_texture(assets, path);
    if (!image) {
        return std::nullopt;
    }
    // Has to run before the return, which moves the handle out of `image`.
    const render::Handle<render::Image> shown = loaded.render_image(*image, images, world);
    return ShownTexture{std::move(*image), shown};
}

}  // namespace vornhall::play
