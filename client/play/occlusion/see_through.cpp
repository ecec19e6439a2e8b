// Seeing through what hides: the target circle's x-ray copies and the fading obstacles.

#include <algorithm>
#include <cmath>
#include <vector>

#include "client/play/occlusion/occlusion.hpp"
#include "client/play/scene/target_circle.hpp"
#include "client/play/scenery/markers.hpp"
#include "client/wc3/model/records.hpp"

namespace vornhall::play::occlusion {

using namespace ecs;
using transform::Visibility;

namespace {

using Materials = render::AssetStore<render::StandardMaterial>;
using XrayCache =
    std::map<render::Handle<render::StandardMaterial>, render::Handle<render::StandardMaterial>>;

void follow_circle_materials(Materials& store, XrayCache& cache);

}  // namespace

void show_target_circle_xray(
    Query<Entity, const render::Mesh3d&, const render::MeshMaterial3d&, With<TargetCircle>,
          Without<HasSilhouette>>
        circles,
    OptResMut<render::RenderWorld> stores, Res<Hidden> hidden,
    Query<Visibility&, With<CircleXray>> copies, Commands cmds, Local<XrayCache> cache) {
    if (stores) {
        Materials& store = stores.bypass_change_detection().materials;
        follow_circle_materials(store, *cache);
        for (auto [circle, mesh, material] : circles) {
            auto cached = cache->find(material.material);
            if (cached == cache->end()) {
                const render::StandardMaterial* look = store.get(material.material);
                // NOTE: a circle whose material is not in the store yet waits for it.
                if (look == nullptr) {
                    continue;
                }
                cached = cache->emplace(material.material, store.add(xray_material(*look))).first;
            }
            cmds.spawn(Name{"target circle x-ray"}, render::Mesh3d{mesh.mesh},
                       render::MeshMaterial3d{cached->second}, transform::Transform{},
                       render::NotShadowCaster{}, render::NotShadowReceiver{},
                       Visibility{Visibility::Mode::Hidden}, CircleXray{})
                .set_parent(circle);
            cmds.entity(circle).insert(HasSilhouette{});
        }
    }
    const Visibility shown{hidden->target_circle_hidden ? Visibility::Mode::Inherited
                                                        : Visibility::Mode::Hidden};
    for (Mut<Visibility> visibility : copies) {
        visibility.set_if_neq(shown);
    }
}

void fade_obstacles(Res<Hidden> hidden, Res<Time> time,
                    Query<Entity, const scenery::ObstacleVisual&, const Fade*> pieces,
                    Commands cmds) {
    const float step = time->delta_secs() * fade_rate;
    for (auto [piece, visual, fade] : pieces) {
        const bool is_faded = std::ranges::find(hidden->obstacles, visual.obstacle) !=
                              hidden->obstacles.end();
        const float goal = is_faded ? faded_opacity : 1.0f;
        if (fade != nullptr && std::abs(fade->value - goal) < fade_settled) {
            continue;
        }
        const float current = fade != nullptr ? fade->value : 1.0f;
        const float next = current < goal ? std::min(current + step, goal)
                                          : std::max(current - step, goal);
        cmds.entity(piece).insert(Fade{next}, wc3::Opacity{next});
    }
}

namespace {

/// Keeps every cached x-ray material in step with its circle's material: the same look with
/// the alpha share, written only when it differs. A circle material that has left the store
/// takes its x-ray material with it, so rings that each copy their material leave nothing
/// behind.
void follow_circle_materials(Materials& store, XrayCache& cache) {
    for (auto it = cache.begin(); it != cache.end();) {
        const render::StandardMaterial* circle = store.get(it->first);
        if (circle == nullptr) {
            store.remove(it->second);
            it = cache.erase(it);
            continue;
        }
        const render::StandardMaterial* xray = store.get(it->second);
        const glm::vec4 wanted(glm::vec3(circle->base_color),
                               circle->base_color.a * xray_alpha_share);
        if (xray != nullptr && xray->base_color != wanted) {
            store.get_mut(it->second)->base_color = wanted;
        }
        ++it;
    }
}

}  // namespace

}  // namespace vornhall::play::occlusion
