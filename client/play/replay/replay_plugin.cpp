#include <utility>

#include "client/base/play_set.hpp"
#include "client/play/replay/analysis.hpp"
#include "client/play/replay/camera.hpp"
#include "client/play/replay/controls.hpp"
#include "client/play/replay/export.hpp"
#include "client/play/replay/hud.hpp"
#include "client/play/replay/replay.hpp"
#include "client/play/replay/replay_internal.hpp"
#include "client/play/replay/timeline.hpp"

namespace vornhall::play::replay {

using namespace ecs;

void ReplayPlugin::build(App& app) const {
    // NOTE: the kept file is read once, before the first frame; a value already in the world
    // is kept and the file is then not read.
    if (!app.world().has_resource<LastRecording>()) {
        LastRecording last;
        last.bytes = read_kept_recording();
        app.insert_resource(std::move(last));
    }
    app.init_resource<WatchRequested>()
        .init_resource<ExportChoice>()
        .init_resource<Directed>()
        .add_message<Jumped>()
        .add_message<Toast>()
        .add_systems(Update, systems(request_recording, keep_finished_recording, start_watching)
                                 .in_set(PlaySet::Session))
        // NOTE: one condition each: ending a stranded replay removes `Watching` before the
        // clock would run.
        .add_systems(Update, system(end_stranded_replay)
                                 .in_set(PlaySet::Session)
                                 .run_if(resource_exists<Watching>()))
        .add_systems(Update, system(advance_replay)
                                 .after(end_stranded_replay)
                                 .in_set(PlaySet::Session)
                                 .in_set(online::NetSet::Publish)
                                 .run_if(resource_exists<Watching>()))
        .add_systems(Update, system(record_camera)
                                 .after(CameraPlaced{})
                                 .run_if(in_state(AppState::Match) && !resource_exists<Watching>()))
        .add_systems(OnEnter{AppState::Match}, mark_replay_entered)
        .add_systems(OnExit{InWorld{}}, end_replay);
    app.add_plugins(ControlsPlugin{}, ScrubPlugin{}, ListsPlugin{}, HudPlugin{}, CameraPlugin{},
                    ExportPlugin{}, AnalysisPlugin{}, TimelinePlugin{});
}

}  // namespace vornhall::play::replay
