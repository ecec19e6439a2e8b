#pragma once
// SDL2 windows with an OpenGL 3.3 core context, and the services that hang off a window:
// modes, scale factor, icon, attention requests, cursor, clipboard and event polling.
// Typed text (and the input method) is on from a window's opening to its end.
// Implements: windowed / borderless full screen on the primary monitor / exclusive full
// screen at the current video mode, hidden windows (tests), RGBA icons and cursors.
// Does not implement: several GL contexts, monitor selection, accessibility.
// Without a display a window is refused: SDL's drivers that show nothing (offscreen, dummy,
// evdev) are used only when SDL_VIDEODRIVER names them. A full-screen mode is taken only once
// the window system's own frame of the window covers the screen (`window_frame.hpp`), so the
// size and the mode a window gives are always the ones it really has.

#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/input/input_state.hpp"
#include "engine/platform/event_translator.hpp"
#include "engine/platform/frame_pacer.hpp"
#include "engine/platform/window_events.hpp"
#include "engine/platform/window_frame.hpp"

struct SDL_Window;
struct SDL_Cursor;

namespace vornhall::platform {

/// How a window covers the screen.
enum class WindowMode : std::uint8_t {
    Windowed,
    /// Borderless, the size of the primary monitor, at the desktop video mode.
    BorderlessFullscreen,
    /// Exclusive full screen at the monitor's current video mode.
    Fullscreen,
};

/// What the cursor may do.
enum class CursorGrab : std::uint8_t {
    /// Free to leave the window.
    None,
    /// Kept in place; only relative motion is reported (camera look).
    Locked,
    /// Kept inside the window.
    Confined,
};

/// System cursor shapes.
enum class SystemCursor : std::uint8_t { Arrow, Hand, IBeam, Crosshair, Wait, NotAllowed };

/// RGBA8 pixels, rows top to bottom.
struct RgbaPixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

/// How a window is opened.
struct WindowConfig {
    /// Title bar text (default "Vornhall").
    std::string title = "Vornhall";
    /// Logical size (default 1280×720).
    int width = 1280;
    int height = 720;
    /// Scale factor to use instead of the system's (default none).
    std::optional<float> scale_factor_override;
    /// Default windowed.
    WindowMode mode = WindowMode::Windowed;
    /// False for off-screen tests (default true).
    bool visible = true;
    /// Default true.
    bool resizable = true;
    /// Wait for the display's refresh when presenting (default true); where the driver can't,
    /// frames are paced in software to the display's refresh rate instead.
    bool vsync = true;
};

/// One window with its GL context. Move-only; closing is destruction.
class Window {
public:
    /// Opens a window, makes its GL 3.3 core context current and turns text input on.
    [[nodiscard]] static std::expected<Window, std::string> open(const WindowConfig& config);

    Window(Window&& other) noexcept;
    Window& operator=(Window&& other) noexcept;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    ~Window();

    /// The platform's id of this window (matches event `window` fields).
    [[nodiscard]] std::uint32_t id() const;
    /// Size of the drawable area in physical pixels.
    [[nodiscard]] glm::ivec2 physical_size() const;
    /// Size in logical pixels (physical / scale factor).
    [[nodiscard]] glm::vec2 logical_size() const;
    /// Physical pixels per logical pixel: the override when set, else the system's.
    [[nodiscard]] float scale_factor() const;
    /// Physical pixels per SDL window coordinate (for event translation).
    [[nodiscard]] float pixels_per_point() const;

    void set_title(const std::string& title);
    void set_scale_factor_override(std::optional<float> scale);
    /// Switches mode; returns an error text when the system refused. A full-screen mode counts
    /// as taken only once the window system's own frame of the window covers the screen: one
    /// it did not carry out (no window manager did) leaves the window as it was, windowed, at
    /// its real size, and is refused.
    [[nodiscard]] std::expected<void, std::string> set_mode(WindowMode mode);
    /// The mode the window really has: the one last taken (a refused one never counts).
    [[nodiscard]] WindowMode mode() const { return mode_; }
    /// Whether presenting waits for the display's refresh (as the driver reports it when the
    /// window opened, then as last set).
    [[nodiscard]] bool vsync() const { return vsync_; }
    /// Makes presenting wait for the display's refresh (adaptive where the driver offers it)
    /// or not; returns an error text when the driver refused. A refused wait is still kept in
    /// software: frames are then paced to the display's refresh rate.
    [[nodiscard]] std::expected<void, std::string> set_vsync(bool vsync);
    /// Sets the window's icon from RGBA pixels.
    [[nodiscard]] std::expected<void, std::string> set_icon(const RgbaPixels& icon);
    /// Whether the window has the keyboard focus (it is the active window).
    [[nodiscard]] bool has_focus() const;
    /// Asks for the user's attention (taskbar flash) until the window is focused.
    void request_attention();
    /// Stops a pending attention request.
    void cancel_attention();

    void set_cursor_visible(bool visible);
    void set_cursor_grab(CursorGrab grab);
    void set_system_cursor(SystemCursor cursor);
    /// Uses an RGBA image as the cursor, with its hot spot in image pixels.
    [[nodiscard]] std::expected<void, std::string> set_custom_cursor(const RgbaPixels& image,
                                                                     glm::ivec2 hotspot);

    /// Whether `present` paces frames in software (vsync asked for, the driver refused it).
    [[nodiscard]] bool paces_frames() const { return vsync_asked_ && !vsync_; }
    /// Shows the frame drawn into the default framebuffer; when pacing, then sleeps until one
    /// refresh period after the previous frame. Gives the time slept.
    std::chrono::nanoseconds present();
    /// For a frame that draws nothing new: waits until one refresh period after the previous
    /// frame (vsync or not), or less when a window-system event arrives first, which stays
    /// queued for the next poll. Gives the time waited.
    std::chrono::nanoseconds wait_for_next_frame();
    /// Makes this window's GL context current on the calling thread.
    void make_current();

    /// The SDL window, for the render layer's presentation only.
    [[nodiscard]] SDL_Window* sdl_window() const { return window_; }

private:
    Window() = default;
    void release() noexcept;
    /// The frame's end by the pacer's cadence at the display's refresh rate.
    [[nodiscard]] FramePacer::Clock::time_point paced_end(FramePacer::Clock::time_point now);
    /// Brings SDL's account of the window, after a change of mode, to the window system's own
    /// (`before`: its frame before the change): a full-screen mode whose frame does not cover
    /// the screen is left again and refused, and a window takes its real size.
    [[nodiscard]] std::expected<void, std::string> take_window_system_frame(
        std::optional<WindowFrame> before);

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    SDL_Cursor* cursor_ = nullptr;
    WindowMode mode_ = WindowMode::Windowed;
    bool vsync_ = true;
    bool vsync_asked_ = true;
    FramePacer pacer_;
    std::optional<float> scale_override_;
};

/// Reads all pending window-system events into input events and window messages.
/// Emits `WindowCreated` for no window (the opener knows); resize events in physical pixels.
/// A quit signal (`is_quit_signalled`) gives `AppQuitRequested` at every poll after it.
void poll_window_events(SdlEventTranslator& translator, std::vector<input::InputEvent>& input,
                        std::vector<WindowEvent>& window);

/// When the application should end on its own.
enum class ExitCondition : std::uint8_t {
    /// When the primary window closes (default).
    OnPrimaryClosed,
    /// When every window has closed.
    OnAllClosed,
    /// Never by itself.
    DontExit,
};

/// Whether, with `open_windows` left and the primary window open or not, the app should exit.
[[nodiscard]] bool should_exit(ExitCondition condition, std::size_t open_windows,
                               bool primary_open);

/// The outcome of a clipboard read: pending until the system answers.
struct ClipboardRead {
    bool is_done = false;
    /// The text, or an error text when the clipboard held no text or could not be read.
    std::expected<std::string, std::string> result = std::unexpected(std::string("pending"));
};

/// The system clipboard. Reads are pollable because some systems answer later.
class Clipboard {
public:
    /// Starts reading the clipboard's text; poll the returned ticket.
    [[nodiscard]] std::uint64_t request_text();
    /// The read's state; a finished read is handed out once, then forgotten.
    [[nodiscard]] ClipboardRead poll(std::uint64_t ticket);
    /// Replaces the clipboard's text.
    [[nodiscard]] std::expected<void, std::string> set_text(const std::string& text);

private:
    struct Pending {
        std::uint64_t ticket = 0;
        ClipboardRead read;
    };
    std::uint64_t next_ticket_ = 1;
    std::vector<Pending> pending_;
};

}  // namespace vornhall::platform
