#pragma once
// Whether everything an entity needs to be drawn has loaded, or has been given up on. The
// curtain and the warm-up ask it of many entities every frame and never wait for an answer:
// it reads the asset stores and the asset server's records only. A load that failed counts as
// done, so a missing file never holds the curtain or the warm-up.
//
//     const LoadProbe probe{as_pointer(images), as_pointer(server), as_pointer(world),
//                           as_pointer(loaded), entities};
//
// A store that is missing (a headless app without assets or renderer) holds nothing: no image
// has loaded, no material sets a condition.
//     if (probe.entity_loaded(unit)) { ... }

#include "engine/app/app.hpp"
#include "engine/asset/assets.hpp"
#include "engine/asset/server.hpp"
#include "engine/render/loaded_images.hpp"
#include "engine/render/material.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/render/render_world.hpp"

#include "client/wc3/model/records.hpp"
#include "client/wc3/model/spawn.hpp"

namespace vornhall::play::warm_up {

/// What the probe looks at on an entity: whether it waits for its model (a `Wc3Model` without
/// `ModelInstance` or `FailedModel`) and its material.
using ProbedEntities =
    ecs::Query<ecs::Entity, ecs::Has<wc3::Wc3Model>, ecs::Has<wc3::ModelInstance>,
               ecs::Has<wc3::FailedModel>, const render::MeshMaterial3d*>;

/// Read-only answers on loading, from the stores of one world.
struct LoadProbe {
    /// The loaded images (null: none).
    const asset::Assets<render::Image>* images = nullptr;
    /// The asset server, with its load states (null: no records).
    const asset::AssetServer* server = nullptr;
    /// The render world's materials and images (null: none).
    const render::RenderWorld* world = nullptr;
    /// Which loaded image each bridged render image shows (null: none is bridged).
    const render::LoadedImages* loaded = nullptr;
    /// The entities `entity_loaded` judges.
    const ProbedEntities& entities;

    /// A loaded image is done once it is in its store or its load failed; an image with a
    /// fixed id (never loaded by path) only once it is in its store.
    [[nodiscard]] bool image_loaded(asset::AssetId<render::Image> id) const;
    /// A render image is done when it shows a loaded image that is done, or when it is an
    /// image of its own that the render world holds.
    [[nodiscard]] bool render_image_loaded(render::Handle<render::Image> image) const;
    /// A material is done when its base colour texture and its lightmap (each if set) are; a
    /// material the render world does not hold sets no condition.
    [[nodiscard]] bool material_loaded(render::Handle<render::StandardMaterial> material) const;
    /// An entity is done unless it waits for its model or its material is not done; an
    /// entity that is gone is done. Looks at the entity alone, not at its descendants.
    [[nodiscard]] bool entity_loaded(ecs::Entity entity) const;
};

/// Whether any entity of `entities` waits for its Warcraft III model.
[[nodiscard]] bool has_pending_model(const ProbedEntities& entities);

}  // namespace vornhall::play::warm_up
