#pragma once
// Whether a built scenery has finished loading what it shows, for the pictures of it.

#include "engine/asset/server.hpp"
#include "engine/ecs/world.hpp"

#include "client/play/scenery/piece_context.hpp"
#include "client/wc3/model/cache.hpp"
#include "client/wc3/model/records.hpp"
#include "client/wc3/model/spawn.hpp"

namespace vornhall::play::scenery::testing {

/// Whether every placed model has its instance (or has failed), and every texture of the
/// models and of the scenery builds has its pixels (or has failed).
[[nodiscard]] inline bool is_settled(ecs::World& world) {
    for (auto [entity, model] : world.query<ecs::Entity, const wc3::Wc3Model&>()) {
        if (!world.has<wc3::ModelInstance>(entity) && !world.has<wc3::FailedModel>(entity)) {
            return false;
        }
    }
    const asset::AssetServer& server = world.resource<asset::AssetServer>();
    for (const auto& [id, texture] : world.resource<wc3::ModelCache>().cached_textures) {
        if (server.load_state(texture.image_handle).is_loading()) {
            return false;
        }
    }
    for (const SceneryKeep& keep : world.query<const SceneryKeep&>()) {
        for (const asset::Handle<render::Image>& image : keep.images) {
            if (server.load_state(image).is_loading()) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace vornhall::play::scenery::testing
