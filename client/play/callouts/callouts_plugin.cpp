/*
 * Ties the callout systems to the app's schedule. Start-up makes the one plane mesh that the floor
 * pings share, and the input system alters the `CalloutWheel` resource from which the presenting
 * chain draws. The same chain turns relayed server events into banners, pings and marks, then ages
 * them.
 */
#include "engine/render/mesh.hpp"

#include "client/base/play_set.hpp"
#include "client/base/states.hpp"
#include "client/play/callouts/callouts.hpp"
#include "client/play/callouts/callouts_internal.hpp"
#include "client/play/replay/replay.hpp"

namespace vornhall::play {

using namespace vornhall::ecs;
using namespace vornhall::play::detail;

namespace {

void reset_wheel(Commands cmds);
void setup_callouts(OptResMut<render::RenderWorld> stores, Commands cmds);

/// The floor ping's square is 2 m across.
constexpr float ping_mesh_size = 2.0f;

}  // namespace

void CalloutsPlugin::build(App& app) const {
    // Only the input system has a run condition. The presenting chain has none, so heard callouts
    // can still be shown while a recording is watched.
    app.init_resource<CalloutWheel>()
        .add_message<online::ServerEvent>()
        .add_message<ShowLine>()
        .add_message<wc3::SoundCue>()
        .add_systems(OnExit{InWorld{}}, reset_wheel)
        .add_systems(Startup, setup_callouts)
        .add_systems(Update,
                     system(drive_callout_wheel)
                         .in_set(PlaySet::Input)
                         .run_if(in_state(AppState::Match) && !resource_exists<replay::Watching>()))
        .add_systems(Update, chain(draw_callout_wheel, show_callouts, update_banners, place_marks,
                                   animate_floor_pings)
                                 .in_set(PlaySet::Present));
}

namespace {

void reset_wheel(Commands cmds) { cmds.insert_resource(CalloutWheel{}); }

// Without a render world no `PingMesh` exists; `animate_floor_pings` takes it as optional, so
// pings still age and despawn, undrawn.
void setup_callouts(OptResMut<render::RenderWorld> stores, Commands cmds) {
    if (!stores) {
        return;
    }
    cmds.insert_resource(PingMesh{stores->meshes.add(render::make_plane(ping_mesh_size))});
}

}  // namespace

}  // namespace vornhall::play
