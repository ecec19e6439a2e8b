#include "client/base/play_set.hpp"
#include "client/base/states.hpp"
#include "client/play/orbit/orbit_internal.hpp"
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
        .add_systems(Update, system(orbit::place_camera).in_set(CameraPlaced{}))
        // NOTE: the blockers are marked after the camera is placed, not before it: a mesh that
        // appeared in this frame has no world placement until the transforms are propagated
        // after the update, and until then stands at the world's origin in its model's own
        // units, 64 to the metre (a town tree's crown would fill the square's middle), so the
        // camera tests it from the next frame on, where it is drawn.
        .add_systems(
            Update,
            system(orbit::mark_camera_blockers).in_set(PlaySet::Present).after(CameraPlaced{}));
    app.add_systems(OnExit{InWorld{}}, orbit::release_cursor);
}

void settle_orbit(Orbit& orbit) noexcept {
    orbit.reach = orbit.distance;
    orbit.block_hold = 0.0f;
    orbit.settle_hold = 0.0f;
    orbit.blend = Blend::None;
}

namespace orbit {

void reset_orbit(ecs::Commands cmds) { cmds.insert_resource(Orbit{}); }

}  // namespace orbit

}  // namespace vornhall::play
