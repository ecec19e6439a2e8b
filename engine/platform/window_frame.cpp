/*
 * Asks the X server itself for a window's size and its place on the root window, over the display
 * connection SDL holds, and gives an empty result at the first step that fails.
 */
#include "engine/platform/window_frame.hpp"

#include <SDL.h>
#include <SDL_syswm.h>

namespace vornhall::platform {

std::optional<WindowFrame> window_system_frame(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    // SDL reads this version to learn the caller's struct layout, so it is set before the call.
    SDL_VERSION(&info.version);
    if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE ||
        info.subsystem != SDL_SYSWM_X11) {
        return std::nullopt;
    }
    Display* display = info.info.x11.display;
    const ::Window own = info.info.x11.window;
    ::Window root = 0;
    // These are relative to the parent window, so they are not returned.
    int parent_x = 0;
    int parent_y = 0;
    unsigned width = 0;
    unsigned height = 0;
    unsigned border = 0;
    unsigned depth = 0;
    if (XGetGeometry(display, own, &root, &parent_x, &parent_y, &width, &height, &border, &depth) ==
        0) {
        return std::nullopt;
    }
    // NOTE: a window manager's frame is the window's parent, so its place is asked of the root.
    int x = 0;
    int y = 0;
    ::Window child = 0;
    if (XTranslateCoordinates(display, own, root, 0, 0, &x, &y, &child) == 0) {
        return std::nullopt;
    }
    return WindowFrame{x, y, static_cast<int>(width), static_cast<int>(height)};
#else
    (void)window;
    return std::nullopt;
#endif
}

}  // namespace vornhall::platform
