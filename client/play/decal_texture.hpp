#pragma once
// A link to the ground marks: the render image of a texture the asset manifest lists, by its
// asset path, as decals and other small pictures use it. The ground marks put the lookup in
// place; until they do, and for a texture the manifest lacks, there is none and callers fall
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
