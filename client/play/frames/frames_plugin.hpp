#pragma once
// The unit frames: the HUD panels of the player, the target, the target's target, the focus,
// four teammates, five enemies and the player's pet. The plugin builds their tree each time
// the world is entered (it goes with the world) and keeps the pressed frame, which is
// forgotten when the world is left. It also puts the interface image cache's loader in place
// (`IconSource`), so every screen dresses with streamed art once the manifest lists it.

#include "engine/app/app.hpp"

#include "client/play/frames/frame_subject.hpp"

namespace vornhall::play {

/// Adds `PressedFrame` (cleared on leaving `InWorld`), `spawn_unit_frames` on entering
/// `InWorld`, and the image cache's `ManifestIconLoader` as `IconSource` (an existing
/// `IconSource` is kept).
struct FramesPlugin {
    void build(ecs::App& app) const;
};

/// Puts `PressedFrame` back to none (runs on leaving `InWorld`).
void clear_pressed_frame(ecs::ResMut<PressedFrame> pressed);

}  // namespace vornhall::play
