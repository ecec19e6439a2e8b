#include "client/play/ground/ground.hpp"

#include "engine/render/render_plugin.hpp"

#include "client/play/input/ground_aim.hpp"
#include "client/play/input/links.hpp"
#include "client/play/play_plugin.hpp"
#include "client/play/states.hpp"

namespace vornhall::play::ground {

using namespace ecs;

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

void reset_aiming(ResMut<Aiming> aiming) {
    if (aiming.get() != Aiming{}) {
        *aiming = Aiming{};
    }
}

void reset_marks(ResMut<Marks> marks) { *marks = Marks{}; }

void reset_throws(ResMut<Throws> throws) { *throws = Throws{}; }

void spawn_aiming_circle(OptResMut<render::RenderWorld> stores, Commands cmds) {
    render::Handle<render::Mesh> mesh;
    render::Handle<render::StandardMaterial> material;
    if (stores) {
        // NOTE: each stay in the world makes its own ring assets; their two coloured
        // materials are not used here.
        render::RenderWorld& store = stores.bypass_change_detection();
        const RingAssets ring = ring_assets(store.images, store.meshes, store.materials);
        mesh = ring.mesh;
        material = textured_material(ring.image, reticle_in_range, store.materials);
    }
    cmds.spawn(DespawnOnExit<InWorld>{InWorld{}}, Name{"aiming circle"}, Reticle{},
               render::Mesh3d{mesh}, render::MeshMaterial3d{material}, transform::Transform{},
               transform::Visibility{transform::Visibility::Mode::Hidden},
               render::NotShadowCaster{}, render::NotShadowReceiver{});
}

}  // namespace vornhall::play::ground
