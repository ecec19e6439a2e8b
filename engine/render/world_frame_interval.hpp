#pragma once
// Drawing a moving 3D world less often than the interface over it (a backdrop behind a menu on
// a software renderer): while `WorldFrameInterval` is present, a frame in which only the world
// changed (the interface lists as in the last drawn frame, no read-back asked for, no shader
// changed) is drawn only when the last drawn frame is at least `interval` old; the frames in
// between wait for the display as an unchanged frame does. A frame whose interface changed is
// drawn at once, with the world as it is then, so the interface answers input without delay.

#include <chrono>

namespace vornhall::render {

/// While present, frames that change only the 3D world are drawn at most once per `interval`
/// (resource).
struct WorldFrameInterval {
    /// Least time between two drawn frames that change only the world (default 1/30 s).
    std::chrono::nanoseconds interval{std::chrono::microseconds(33333)};
};

}  // namespace vornhall::render
