#pragma once
// Input in the app: the `InputState` resource brought up to date at the start of every
// frame from the events the window layer (or a test) queued in `PendingInput`: as many as
// `frame_events_end` gives one frame, the rest in the frames after.

#include <cstdint>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/input/input_state.hpp"

namespace vornhall::input {

/// Sets of the input systems; order against them, never against the functions.
enum class InputSystems : std::uint8_t {
    /// After it (in PreUpdate), `InputState` holds this frame's keys, buttons, motion,
    /// wheel, cursor, text and IME events.
    Update,
};

/// Keeps `InputState` up to date.
struct InputPlugin {
    void build(ecs::App& app) const;
};

/// Events waiting to be folded into `InputState`, oldest first (the window layer and tests
/// append; each frame the input plugin takes those `frame_events_end` gives it).
struct PendingInput {
    std::vector<InputEvent> events;
    /// Physical pixels per logical pixel of the window the input comes from (default 1).
    float scale_factor = 1.0f;
};

/// The window the input came from lost focus: held keys and buttons are released.
struct InputFocusLost {};

}  // namespace vornhall::input
