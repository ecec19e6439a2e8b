/*
 * Registers the ground systems and handles what begins and ends with a stay in `InWorld`. Entering
 * spawns the hidden aiming circle; leaving empties `Aiming`, `Marks` and `Throws`, while the
 * circle itself goes through `DespawnOnExit`. The circle's picture outlives the stay in a `Local`
 * and is drawn again the next time.
 */
#include "client/play/ground/ground.hpp"

#include "engine/render/render_plugin.hpp"

#include "client/base/play_set.hpp"
#include "client/base/states.hpp"
#include "client/play/input/ground_aim.hpp"
#include "client/play/shared/input_links.hpp"
#include "client/play/shared/prelude.hpp"

namespace vornhall::play::ground {

using namespace ecs;

// `throw_traps` has to run first in the chain: `update_ground_marks` skips the keys in `Throws`,
// so in the other order a newly placed trap would get its mark before its flight was noted.
void GroundPlugin::build(App& app) const {
    app.init_resource<Aiming>()
        .init_resource<Marks>()
        .init_resource<Throws>()
        .add_systems(OnExit{InWorld{}}, reset_aiming)
        .add_systems(OnExit{InWorld{}}, reset_marks)
        .add_systems(OnExit{InWorld{}}, reset_throws)
        .add_systems(OnEnter{InWorld{}}, spawn_aiming_circle)
        .add_systems(Update, chain(throw_traps, update_ground_marks).in_set(PlaySet::Present))
        .add_systems(Update, system(fly_thrown).in_set(PlaySet::Present));
}

// Compared before writing, so a resource that is already zeroed is not marked changed.
void reset_aiming(ResMut<Aiming> aiming) {
    if (aiming.get() != Aiming{}) {
        *aiming = Aiming{};
    }
}

void reset_marks(ResMut<Marks> marks) { *marks = Marks{}; }

void reset_throws(ResMut<Throws> throws) { *throws = Throws{}; }

void spawn_aiming_circle(OptResMut<render::RenderWorld> stores, Local<AimingArt> art,
                         Commands cmds) {
    // Without render stores both handles stay at their default and the circle is spawned all the
    // same.
    render::Handle<render::Mesh> mesh;
    render::Handle<render::StandardMaterial> material;
    if (stores) {
        render::RenderWorld& store = stores.bypass_change_detection();
        const bool is_kept = store.images.get(art->image) != nullptr &&
                             store.meshes.get(art->mesh) != nullptr &&
                             store.materials.get(art->material) != nullptr;
        if (!is_kept) {
            // NOTE: a part gone from the stores is made again with the others, so none of
            // them is left behind.
            store.images.remove(art->image);
            store.meshes.remove(art->mesh);
            store.materials.remove(art->material);
            art->image = store.images.add(make_ring_image());
            art->mesh = store.meshes.add(render::make_plane(1.0f));
            art->material = textured_material(art->image, reticle_in_range, store.materials);
        } else if (store.materials.get(art->material)->base_color != reticle_in_range) {
            // The material may still carry another colour from the last stay; it is taken for
            // writing only when it does.
            store.materials.get_mut(art->material)->base_color = reticle_in_range;
        }
        mesh = art->mesh;
        material = art->material;
    }
    cmds.spawn(DespawnOnExit<InWorld>{InWorld{}}, Name{"aiming circle"}, Reticle{},
               render::Mesh3d{mesh}, render::MeshMaterial3d{material}, transform::Transform{},
               transform::Visibility{transform::Visibility::Mode::Hidden},
               render::NotShadowCaster{}, render::NotShadowReceiver{});
}

}  // namespace vornhall::play::ground
