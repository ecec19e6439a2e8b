#pragma once
// Test support: reading a window's properties back from the X server with xprop, to check
// what the window system (not SDL's own bookkeeping) holds.

#include <string>

struct SDL_Window;

namespace vornhall::client::test {

/// xprop's first line for one property of the window ("" when it cannot be read).
[[nodiscard]] std::string x_window_property(SDL_Window* window, const std::string& property);

}  // namespace vornhall::client::test
