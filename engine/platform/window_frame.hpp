#pragma once
// A window's frame as the window system itself holds it, read from the system rather than
// from SDL's bookkeeping: SDL counts a full-screen request as carried out once it is made and
// gives the screen's size from then on, whether or not a window manager carried it out (under
// X11 with no window manager, nothing does).
// Implements: X11, through the connection SDL holds. Does not implement: other window systems,
// where SDL's back end follows the system's own answer (there this gives nothing).

#include <optional>

struct SDL_Window;

namespace vornhall::platform {

/// A window's place on the screen and its size, in pixels.
struct WindowFrame {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const WindowFrame&) const = default;
};

/// The window's frame as the window system holds it now; none for a window system this does
/// not ask, or when the system can't say.
[[nodiscard]] std::optional<WindowFrame> window_system_frame(SDL_Window* window);

}  // namespace vornhall::platform
