#pragma once
// Memory a world stay freed goes back to the system: a town or a match frees hundreds of
// megabytes of meshes, images and scratch space when it ends, but the C library keeps freed heap
// pages for later, so the program's resident size only ever climbs from stay to stay. A few
// frames after the player leaves a world (once its assets have been dropped), the heap is
// trimmed once.

#include <cstdint>

#include "engine/app/app.hpp"

namespace vornhall::base {

/// Frames between leaving a world and the trim: the world's assets are dropped in the frames
/// after its entities go.
inline constexpr std::uint32_t heap_trim_delay_frames = 10;

/// The pending trim (resource).
struct HeapTrim {
    /// Frames left until the trim; 0 when none is pending.
    std::uint32_t frames_left = 0;
    /// Trims made so far.
    std::uint32_t trims = 0;
};

/// Trims the heap after each world stay (glibc only; elsewhere the plugin counts and does
/// nothing).
struct HeapTrimPlugin {
    void build(ecs::App& app) const;
};

// --- Systems ---

/// Starts the countdown (on leaving `InWorld`).
void plan_heap_trim(ecs::ResMut<HeapTrim> trim);
/// Counts the countdown down and trims when it ends (in Last).
void trim_heap_when_due(ecs::ResMut<HeapTrim> trim);

}  // namespace vornhall::base
