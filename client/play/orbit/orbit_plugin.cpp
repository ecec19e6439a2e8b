#include "client/base/play_set.hpp"
#include "client/base/states.hpp"
#include "client/play/orbit/orbit_internal.hpp"
#include "client/play/replay/replay.hpp"
#include "client/play/scene/scene.hpp"
#include "client/play/shared/input_systems.hpp"

namespace vornhall::play {

void OrbitPlugin::build(ecs::App& app) const {
    using namespace ecs;
    app.init_resource<Orbit>()
        .add_systems(OnExit{InWorld{}}, orbit::reset_orbit)
        .init_resource<Directed>()
        .init_resource<Spectating>()
        .add_message<online::ServerEvent>();
    app.configure_sets(Update, sets(OrbitSteered{}).in_set(PlaySet::Input))
        // NOTE: every input system reads this frame's clicks and drags.
        .configure_sets(Update, sets(InputSystems::Movement).after(OrbitSteered{}))
        .add_systems(
            Update,
            chain(orbit::face_after_step_behind, orbit::steer_orbit).in_set(OrbitSteered{}));
    // NOTE: the camera looks at where the scene draws the units in this frame, and follows
    // this frame's death state.
    app.configure_sets(
           Update,
           sets(CameraPlaced{}).in_set(PlaySet::Present).after(SceneSet::Place).after(DeathSet{}))
        .add_systems(Update, system(orbit::mark_camera_blockers)
                                 .in_set(PlaySet::Present)
                                 .after(SceneSet::Place)
                                 .before(CameraPlaced{}))
        .add_message<replay::Jumped>()
        .add_systems(
            Update,
            system(orbit::settle_after_jump).in_set(PlaySet::Present).before(CameraPlaced{}))
        .add_systems(Update, system(orbit::place_camera).in_set(CameraPlaced{}));
    app.add_systems(OnExit{InWorld{}}, orbit::release_cursor);
}

namespace orbit {

void reset_orbit(ecs::Commands cmds) { cmds.insert_resource(Orbit{}); }

void settle_after_jump(ecs::MessageReader<replay::Jumped> jumps, ecs::ResMut<Orbit> orbit) {
    if (jumps.read().empty()) {
        return;
    }
    // NOTE: kept, the distance a wall at the moment left pulled in would drift out at rate 6,
    // and a video saved from a clip after a pause there opened zoomed in on its hero.
    Orbit o = orbit.get();
    o.reach = o.distance;
    o.block_hold = 0.0f;
    o.settle_hold = 0.0f;
    o.blend = Blend::None;
    orbit.set_if_neq(std::move(o));
}

}  // namespace orbit

}  // namespace vornhall::play
