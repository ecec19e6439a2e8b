// Rehearsals of the models that rehearsed models spawn, and the effects' render layers.

#include <variant>

#include "client/play/warm_up/warm_up_internal.hpp"

namespace vornhall::play::warm_up::detail {

using namespace vornhall::ecs;

void rehearse_spawned_models(
    ResMut<WarmUp> warm_up, OptRes<asset::Assets<wc3::ModelAsset>> models,
    Query<const wc3::ModelInstance&, With<wc3::Rehearsal>, Added<wc3::ModelInstance>> added,
    Commands cmds) {
    // NOTE: a rehearsal whose model comes in after the warm-up spawns nothing further.
    if (!warm_up.get().stage || !models) {
        return;
    }
    for (const wc3::ModelInstance& instance : added) {
        const wc3::ModelAsset* model = models->get(instance.model);
        if (model == nullptr) {
            continue;
        }
        for (const wc3::EventObject& event : model->events) {
            const auto* spawn = std::get_if<wc3::event_effect::Spawn>(&event.effect);
            if (spawn == nullptr || warm_up.get().rehearsed.contains(spawn->path)) {
                continue;
            }
            (void)rehearse_model(cmds, *warm_up, {.path = spawn->path});
        }
    }
}

void copy_effect_layers(Query<Entity, const wc3::EffectOf&, Without<render::RenderLayers>> effects,
                        Query<const render::RenderLayers&> layers, Commands cmds) {
    for (auto [effect, of] : effects) {
        if (auto owner = layers.get(of.instance)) {
            cmds.entity(effect).insert(render::RenderLayers{*owner});
        }
    }
}

}  // namespace vornhall::play::warm_up::detail
