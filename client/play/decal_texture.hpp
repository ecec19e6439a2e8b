#pragma once
// A link for the bones: the render image of a texture the asset manifest lists, by its asset
// path. Nothing fills the lookup yet (the ground marks load their textures with
// `decal_texture` of ground/looks.hpp, which needs the asset stores as system parameters);
// until something does, and for a texture the manifest lacks, there is none and callers fall
// back to a plain look.

#include <functional>
#include <optional>
#include <string_view>

#include "engine/render/asset_store.hpp"
#include "engine/render/image.hpp"

namespace vornhall::play {

/// How to find a manifest texture's render image (resource); empty: none is found.
struct DecalTextures {
    std::function<std::optional<render::Handle<render::Image>>(std::string_view path)> find;
};

/// The render image of the texture at `path`, or none without a lookup or such a texture.
[[nodiscard]] inline std::optional<render::Handle<render::Image>> decal_texture(
    const DecalTextures* textures, std::string_view path) {
    if (textures == nullptr || !textures->find) {
        return std::nullopt;
    }
    return textures->find(path);
}

}  // namespace vornhall::play
