#pragma once
// Sharpened interface images: registered images shown by interface nodes get copies
// resampled to the size the nodes draw them at. This is the cache of those copies.

#include <cstdint>
#include <map>
#include <set>
#include <tuple>
#include <unordered_map>

#include "engine/asset/handle.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/render/image.hpp"

namespace vornhall::wc3 {

/// The images registered for sharpening and their copies (resource; empty at start).
struct SharpImages {
    using ImageId = asset::AssetId<render::Image>;
    /// Registered images; the handle keeps the source loaded.
    std::unordered_map<ImageId, asset::Handle<render::Image>> sources;
    /// (source, width, height) → the copy made at that size.
    std::map<std::tuple<ImageId, std::uint32_t, std::uint32_t>, asset::Handle<render::Image>>
        copies;
    /// Copy → the source it was made from.
    std::unordered_map<ImageId, ImageId> copy_sources;
    /// Interface entities to look at again (their source was not loaded yet).
    std::set<ecs::Entity> pending;
};

}  // namespace vornhall::wc3
