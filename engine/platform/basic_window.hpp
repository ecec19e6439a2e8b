#pragma once
// A plain SDL window with an OpenGL context, cleared every frame until it is closed.
// This is the program's first start-up path; the window and input layer replaces it.
// Implements: open, clear, close on the window manager's request.
// Does not implement: input, resizing policy, rendering.

#include <expected>
#include <string>

namespace vornhall::platform {

/// Opens a window titled `title` and runs until it is closed.
/// `max_frames` > 0 ends the loop after that many frames (for tests).
/// Returns the process exit status, or an error text when no window could be opened.
[[nodiscard]] std::expected<int, std::string> run_basic_window(const std::string& title,
                                                               int max_frames = 0);

}  // namespace vornhall::platform
