#pragma once
// The replay camera's systems and its free flight step; only the replay's own files and
// tests include this.

#include <glm/vec2.hpp>

#include "engine/app/app.hpp"
#include "engine/app/time.hpp"
#include "engine/input/input_state.hpp"

#include "client/play/replay/camera.hpp"
#include "client/play/replay/export_choice.hpp"
#include "client/play/replay/replay.hpp"
#include "client/play/shared/prelude.hpp"
#include "client/play/shared/world_camera.hpp"
#include "client/settings/settings.hpp"
#include "client/settings/settings_plugin.hpp"

namespace vornhall::play::replay {

/// What one frame of free flight reads of the input.
struct FreeInputs {
    /// The movement bindings held.
    bool forward = false;
    bool back = false;
    bool left = false;
    bool right = false;
    /// E and Q.
    bool up = false;
    bool down = false;
    /// A Shift key held.
    bool fast = false;
    /// The zoom bindings held, and triggered in this frame (a wheel notch).
    bool zoom_in_held = false;
    bool zoom_out_held = false;
    bool zoom_in_notched = false;
    bool zoom_out_notched = false;
    /// The left or the right mouse button held.
    bool dragging = false;
    /// Mouse motion of this frame, pixels (x right, y down).
    glm::vec2 motion{0.0f};
    /// Real seconds of this frame.
    float dt = 0.0f;
};

/// One frame of free flight at replay time `now`: moves `free` (starting from the world
/// camera's view when unset), records the view and returns what the orbit camera is asked.
[[nodiscard]] Directed fly_free_camera(const FreeInputs& in, FreeCamera& free, FreeTrack& track,
                                       double now, const transform::Transform* world_camera);

/// Empties the free track and unsets the free camera (once at the start of every replay).
void reset_free_camera(ecs::ResMut<FreeCamera> free, ecs::ResMut<FreeTrack> track);

/// The keys and their bindings.
struct ReplayKeys : ecs::ParamGroup {
    ecs::OptRes<Settings> settings;
    ecs::OptRes<input::InputState> input;
    ecs::OptRes<Wheel> wheel;
};

/// The free camera, its track and the directed camera.
struct ReplayCameras : ecs::ParamGroup {
    ecs::ResMut<FreeCamera> free;
    ecs::ResMut<FreeTrack> track;
    ecs::ResMut<Directed> directed;
};

/// After a jump of the replay, lets the orbit camera stand at once where the new moment puts
/// it (`settle_orbit`).
void settle_camera_after_jump(ecs::MessageReader<Jumped> jumps, ecs::ResMut<Orbit> orbit);

/// Tells the orbit camera where to look for the replay's camera choice.
void direct_replay_camera(ecs::Res<Watching> watching, ecs::OptRes<SavingVideo> saving,
                          ReplayCameras shots, ReplayKeys controls, ecs::Res<ecs::RealTime> real,
                          ecs::Query<const transform::Transform&, ecs::With<WorldCamera>> cameras);

}  // namespace vornhall::play::replay
