#pragma once
// Windows in the app: opens the primary window at start-up, reads the window system's
// events at the start of every frame (window messages out, input queued for the input
// plugin), closes windows on request and ends the app when its exit condition holds.
// Needs `input::InputPlugin`.

#include <cstdint>
#include <optional>

#include "engine/app/app.hpp"
#include "engine/platform/window.hpp"
#include "engine/platform/window_events.hpp"

namespace vornhall::platform {

/// Sets of the window systems; order against them, never against the functions.
enum class WindowSystems : std::uint8_t {
    /// After it (in First), this frame's window messages are written, input events are in
    /// `input::PendingInput`, windows asked to close are closed and `AppExit` is written
    /// when the exit condition holds.
    Poll,
};

/// Opens and runs the primary window.
struct WindowPlugin {
    /// The primary window (default a visible 1280×720 window); none runs without a window.
    std::optional<WindowConfig> primary_window = WindowConfig{};
    /// Default: exit when the primary window closes.
    ExitCondition exit_condition = ExitCondition::OnPrimaryClosed;
    /// Close a window when the user asks (default true); false leaves it to the app,
    /// which reads `WindowCloseRequested`.
    bool close_when_requested = true;

    void build(ecs::App& app) const;
};

/// The primary window while it is open (main thread only).
struct PrimaryWindow {
    std::optional<Window> window;
};

/// How the window plugin was configured, and its event translation state.
struct WindowSettings {
    std::optional<WindowConfig> primary_window;
    ExitCondition exit_condition = ExitCondition::OnPrimaryClosed;
    bool close_when_requested = true;
    SdlEventTranslator translator;
};

/// The clipboard as a resource.
struct ClipboardResource {
    Clipboard clipboard;
};

}  // namespace vornhall::platform
