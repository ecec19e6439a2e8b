/*
 * Follows an entity to its material, on to the material's textures and from there to the loaded
 * images behind them, stopping at the first part that is not done. Nothing is stored between
 * calls, so each answer reflects the stores as they are at that moment.
 */
#include "client/play/warm_up/load_probe.hpp"

namespace vornhall::play::warm_up {

bool LoadProbe::image_loaded(asset::AssetId<render::Image> id) const {
    if (images != nullptr && images->contains(id)) {
        return true;
    }
    // NOTE: a fixed id names an image the program adds itself; it has no load to fail.
    if (id.value >= asset::AssetId<render::Image>::first_fixed) {
        return false;
    }
    return server != nullptr && server->load_state(asset::UntypedAssetId::of(id)).is_failed();
}

bool LoadProbe::render_image_loaded(render::Handle<render::Image> image) const {
    if (loaded != nullptr) {
        // A bridged image is judged by its source, so a failed load counts as done even if the
        // render world never receives the image.
        if (const std::optional<asset::AssetId<render::Image>> source = loaded->source_of(image)) {
            return image_loaded(*source);
        }
    }
    return world != nullptr && world->images.get(image) != nullptr;
}

bool LoadProbe::material_loaded(render::Handle<render::StandardMaterial> material) const {
    const render::StandardMaterial* found =
        world != nullptr ? world->materials.get(material) : nullptr;
    if (found == nullptr) {
        return true;
    }
    if (found->base_color_texture.is_valid() && !render_image_loaded(found->base_color_texture)) {
        return false;
    }
    return !found->lightmap.is_valid() || render_image_loaded(found->lightmap);
}

bool LoadProbe::entity_loaded(ecs::Entity entity) const {
    auto item = entities.get(entity);
    if (!item) {
        return true;
    }
    const auto [id, has_request, has_instance, has_failed, material] = *item;
    // A failed model passes here, but the entity's material is still checked below.
    if (has_request && !has_instance && !has_failed) {
        return false;
    }
    return material == nullptr || material_loaded(material->material);
}

bool has_pending_model(const ProbedEntities& entities) {
    for (auto [entity, has_request, has_instance, has_failed, material] : entities) {
        if (has_request && !has_instance && !has_failed) {
            return true;
        }
    }
    return false;
}

}  // namespace vornhall::play::warm_up
