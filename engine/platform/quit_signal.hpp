#pragma once
// The program's quit signals, SIGTERM and SIGINT, caught into a flag that any thread reads at
// once. The window's event poll turns it into `AppQuitRequested`, and the renderer draws
// nothing more once it is set, so a frame busy with long work (programs compiled for the
// first time by the hundred) ends short instead of holding the quit up. Implements them with
// sigaction; does not restore the old handlers.

namespace vornhall::platform {

/// Installs the handlers (once; later calls do nothing). From then on a quit signal no longer
/// ends the process by itself: the app ends at its next frame.
void catch_quit_signals();

/// Whether a quit signal came since `catch_quit_signals`. Async-signal-safe and lock-free.
[[nodiscard]] bool is_quit_signalled() noexcept;

}  // namespace vornhall::platform
