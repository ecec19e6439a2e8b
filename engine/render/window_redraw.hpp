#pragma once
// Drawing the window less often while work that only needs image targets runs (a video
// export): while `WindowRedrawInterval` is present, a frame that asks for read-backs draws the
// window's cameras and interface and presents the window only when the last present is at
// least `interval` old; the frames in between draw the cameras and interfaces aimed at images,
// and start and collect their read-backs, without waiting for the display. A frame without
// read-backs draws the window as ever, so the window never keeps a stale picture once the work
// pauses. While a 3D camera draws into the window every frame draws it, as the sun's shadow is
// fitted to that camera.

#include <chrono>

namespace vornhall::render {

/// While present, the window is drawn and presented at most once per `interval` (resource).
struct WindowRedrawInterval {
    /// Least time between two presents of the window (default 100 ms).
    std::chrono::nanoseconds interval{std::chrono::milliseconds(100)};
};

}  // namespace vornhall::render
