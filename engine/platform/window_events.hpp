#pragma once
// Window-system messages the platform layer delivers besides input: creation, close
// requests, resizes, focus and scale changes. Window ids are the platform's own numbers.

#include <cstdint>
#include <variant>

namespace vornhall::platform {

/// A window was opened.
struct WindowCreated {
    std::uint32_t window = 0;
};

/// The user or the system asked to close a window (the window stays open until closed).
struct WindowCloseRequested {
    std::uint32_t window = 0;
};

/// A window's drawable area changed; size in physical pixels.
struct WindowResized {
    std::uint32_t window = 0;
    int physical_width = 0;
    int physical_height = 0;
};

/// A window gained or lost keyboard focus.
struct WindowFocused {
    std::uint32_t window = 0;
    bool focused = false;
};

/// The whole application was asked to quit (last window closed, or a signal).
struct AppQuitRequested {};

/// One window-system message.
using WindowEvent =
    std::variant<WindowCreated, WindowCloseRequested, WindowResized, WindowFocused,
                 AppQuitRequested>;

}  // namespace vornhall::platform
