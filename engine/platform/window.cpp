#include "engine/platform/window.hpp"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <thread>
#include <utility>

#include <SDL.h>
#include <fmt/format.h>

#include "engine/core/clock.hpp"
#include "engine/core/log.hpp"
#include "engine/platform/quit_signal.hpp"
#include "engine/platform/sdl_events.hpp"

namespace vornhall::platform {
namespace {

bool is_displayless_driver(std::string_view name) {
    return name == "offscreen" || name == "dummy" || name == "evdev";
}

/// Whether a comma-separated list of driver names holds `name`.
bool is_named_in(std::string_view list, std::string_view name) {
    while (!list.empty()) {
        const std::size_t comma = list.find(',');
        if (list.substr(0, comma) == name) {
            return true;
        }
        list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
    }
    return false;
}

// NOTE: SDL counts video-subsystem starts, so every window holds one start and gives it back
// when it closes; the last window shuts video down.
std::expected<void, std::string> start_video() {
    // NOTE: SDL's own handlers hold a quit signal until the next event poll; ours also tell
    // the renderer at once, so a long frame ends short.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    catch_quit_signals();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        return std::unexpected(fmt::format("couldn't start the video system: {}", SDL_GetError()));
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string_view name = driver != nullptr ? driver : "";
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    // NOTE: without a display SDL falls back to drivers that show nothing; a game window
    // there would run unseen forever. They are used only when asked for by name.
    if (is_displayless_driver(name) && !is_named_in(asked != nullptr ? asked : "", name)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return std::unexpected(fmt::format(
            "there is no display to show it on (only the {} video driver started; is DISPLAY "
            "or WAYLAND_DISPLAY set?)",
            name));
    }
    return {};
}

/// How long a window system that has begun to carry out a change to full screen (the
/// window's frame moved or changed size) is given to finish it.
constexpr std::chrono::milliseconds full_screen_settling{250};
/// The pause between two reads of the frame while the window system carries the change out.
constexpr std::chrono::milliseconds frame_read_pause{10};

/// Whether `frame` covers the whole screen that the window is on (a screen whose bounds SDL
/// can't give can't tell otherwise).
bool covers_screen(SDL_Window* window, const WindowFrame& frame) {
    SDL_Rect bounds{};
    if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window)), &bounds) != 0) {
        return true;
    }
    return frame.x <= bounds.x && frame.y <= bounds.y &&
           frame.x + frame.width >= bounds.x + bounds.w &&
           frame.y + frame.height >= bounds.y + bounds.h;
}

Uint32 fullscreen_flags(WindowMode mode) {
    switch (mode) {
        case WindowMode::Windowed:
            return 0;
        case WindowMode::BorderlessFullscreen:
            return SDL_WINDOW_FULLSCREEN_DESKTOP;
        case WindowMode::Fullscreen:
            return SDL_WINDOW_FULLSCREEN;
    }
    return 0;
}

SDL_Surface* surface_from_pixels(const RgbaPixels& pixels) {
    if (pixels.width <= 0 || pixels.height <= 0 ||
        pixels.rgba.size() !=
            static_cast<std::size_t>(pixels.width) * static_cast<std::size_t>(pixels.height) * 4) {
        return nullptr;
    }
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, pixels.width, pixels.height, 32, SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr) {
        return nullptr;
    }
    SDL_LockSurface(surface);
    for (int row = 0; row < pixels.height; ++row) {
        std::memcpy(static_cast<std::uint8_t*>(surface->pixels) + row * surface->pitch,
                    pixels.rgba.data() + static_cast<std::size_t>(row) * pixels.width * 4,
                    static_cast<std::size_t>(pixels.width) * 4);
    }
    SDL_UnlockSurface(surface);
    return surface;
}

}  // namespace

std::expected<Window, std::string> Window::open(const WindowConfig& config) {
    if (config.width <= 0 || config.height <= 0) {
        return std::unexpected(
            fmt::format("window size {}x{} is not positive", config.width, config.height));
    }
    if (std::expected<void, std::string> started = start_video(); !started) {
        return std::unexpected(started.error());
    }
    Window window;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    // NOTE: exclusive full screen is entered after creation, at the monitor's video mode.
    Uint32 flags =
        SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI |
        (config.mode == WindowMode::BorderlessFullscreen ? fullscreen_flags(config.mode) : 0);
    flags |= config.visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
    if (config.resizable) {
        flags |= SDL_WINDOW_RESIZABLE;
    }
    window.window_ = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                      SDL_WINDOWPOS_CENTERED, config.width, config.height, flags);
    if (window.window_ == nullptr) {
        std::string error = fmt::format("couldn't open the window: {}", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return std::unexpected(error);
    }
    window.context_ = SDL_GL_CreateContext(window.window_);
    if (window.context_ == nullptr) {
        return std::unexpected(
            fmt::format("couldn't create an OpenGL 3.3 core context: {}", SDL_GetError()));
    }
    // NOTE: drivers without swap control refuse; the window then reports what it has.
    SDL_GL_SetSwapInterval(config.vsync ? 1 : 0);
    window.vsync_ = SDL_GL_GetSwapInterval() != 0;
    window.vsync_asked_ = config.vsync;
    window.scale_override_ = config.scale_factor_override;
    // NOTE: the window system turns keys into text only while its text input is on, and a key
    // may open a field (Enter the chat) in a frame that has already taken the keys typed after
    // it; so it stays on for the window's life, whatever holds the keyboard. An input method
    // then sees the game's keys too, as it does in every window that takes text.
    SDL_StartTextInput();
    // NOTE: a full screen the window system does not carry out leaves a working window: the
    // game goes on in it, windowed, rather than not at all. No frame is known from before, so a
    // window manager that is still at work is given its moment.
    std::expected<void, std::string> mode;
    if (config.mode == WindowMode::Fullscreen) {
        mode = window.set_mode(config.mode);
    } else {
        window.mode_ = config.mode;
        mode = window.take_window_system_frame(std::nullopt);
    }
    if (!mode) {
        log::warn("window", "the window opens as a window: {}", mode.error());
    }
    return window;
}

Window::Window(Window&& other) noexcept
    : window_(std::exchange(other.window_, nullptr)),
      context_(std::exchange(other.context_, nullptr)),
      cursor_(std::exchange(other.cursor_, nullptr)),
      mode_(other.mode_),
      vsync_(other.vsync_),
      vsync_asked_(other.vsync_asked_),
      pacer_(other.pacer_),
      scale_override_(other.scale_override_) {}

Window& Window::operator=(Window&& other) noexcept {
    if (this != &other) {
        release();
        window_ = std::exchange(other.window_, nullptr);
        context_ = std::exchange(other.context_, nullptr);
        cursor_ = std::exchange(other.cursor_, nullptr);
        mode_ = other.mode_;
        vsync_ = other.vsync_;
        vsync_asked_ = other.vsync_asked_;
        pacer_ = other.pacer_;
        scale_override_ = other.scale_override_;
    }
    return *this;
}

Window::~Window() { release(); }

void Window::release() noexcept {
    if (cursor_ != nullptr) {
        SDL_SetCursor(SDL_GetDefaultCursor());
        SDL_FreeCursor(cursor_);
        cursor_ = nullptr;
    }
    if (context_ != nullptr) {
        SDL_GL_DeleteContext(context_);
        context_ = nullptr;
    }
    if (window_ != nullptr) {
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

std::uint32_t Window::id() const { return SDL_GetWindowID(window_); }

glm::ivec2 Window::physical_size() const {
    glm::ivec2 size(0);
    SDL_GL_GetDrawableSize(window_, &size.x, &size.y);
    return size;
}

glm::vec2 Window::logical_size() const { return glm::vec2(physical_size()) / scale_factor(); }

float Window::pixels_per_point() const {
    int points = 0;
    int height = 0;
    SDL_GetWindowSize(window_, &points, &height);
    const glm::ivec2 pixels = physical_size();
    return points > 0 ? static_cast<float>(pixels.x) / static_cast<float>(points) : 1.0f;
}

float Window::scale_factor() const {
    if (scale_override_ && *scale_override_ > 0.0f) {
        return *scale_override_;
    }
    return pixels_per_point();
}

void Window::set_title(const std::string& title) { SDL_SetWindowTitle(window_, title.c_str()); }

void Window::set_scale_factor_override(std::optional<float> scale) { scale_override_ = scale; }

std::expected<void, std::string> Window::set_mode(WindowMode mode) {
    const std::optional<WindowFrame> before = window_system_frame(window_);
    if (mode == WindowMode::Fullscreen) {
        // NOTE: exclusive full screen keeps the monitor's current video mode rather than
        // switching it to the window's size.
        SDL_DisplayMode current;
        const int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
        if (SDL_GetDesktopDisplayMode(display, &current) != 0 ||
            SDL_SetWindowDisplayMode(window_, &current) != 0) {
            return std::unexpected(
                fmt::format("couldn't read the monitor's video mode: {}", SDL_GetError()));
        }
    }
    if (SDL_SetWindowFullscreen(window_, fullscreen_flags(mode)) != 0) {
        return std::unexpected(fmt::format("couldn't change the window mode: {}", SDL_GetError()));
    }
    mode_ = mode;
    return take_window_system_frame(before);
}

std::expected<void, std::string> Window::take_window_system_frame(
    std::optional<WindowFrame> before) {
    std::optional<WindowFrame> frame = window_system_frame(window_);
    if (!frame || mode_ == WindowMode::Windowed) {
        return {};
    }
    // NOTE: a window manager may carry the change out in steps; with nothing changed, no one
    // carries it out (SDL has waited for a change already).
    const MonotonicClock::time_point until = MonotonicClock::now() + full_screen_settling;
    while (frame && !covers_screen(window_, *frame) && frame != before &&
           MonotonicClock::now() < until) {
        std::this_thread::sleep_for(frame_read_pause);
        frame = window_system_frame(window_);
    }
    if (!frame || covers_screen(window_, *frame)) {
        return {};
    }
    // NOTE: SDL counts the window as full screen, at the screen's size, from the request on;
    // leaving full screen and taking the window's real size put its account (the drawable
    // size the renderer and the interface are laid out for) back to the window's.
    SDL_SetWindowFullscreen(window_, 0);
    mode_ = WindowMode::Windowed;
    frame = window_system_frame(window_).value_or(*frame);
    SDL_SetWindowSize(window_, frame->width, frame->height);
    return std::unexpected(
        fmt::format("couldn't change the window mode: the window system kept the window at {}x{}",
                    frame->width, frame->height));
}

std::expected<void, std::string> Window::set_vsync(bool vsync) {
    vsync_asked_ = vsync;
    pacer_.reset();
    // NOTE: the swap interval belongs to the GL context, which must be current.
    make_current();
    // NOTE: adaptive sync (-1) tears instead of stalling on a late frame; drivers without it
    // refuse, and plain sync is the fallback.
    if (vsync ? SDL_GL_SetSwapInterval(-1) != 0 && SDL_GL_SetSwapInterval(1) != 0
              : SDL_GL_SetSwapInterval(0) != 0) {
        return std::unexpected(
            fmt::format("couldn't change the vertical sync: {}", SDL_GetError()));
    }
    vsync_ = vsync;
    return {};
}

std::expected<void, std::string> Window::set_icon(const RgbaPixels& icon) {
    SDL_Surface* surface = surface_from_pixels(icon);
    if (surface == nullptr) {
        return std::unexpected(fmt::format("icon of {}x{} with {} bytes is not RGBA8", icon.width,
                                           icon.height, icon.rgba.size()));
    }
    SDL_SetWindowIcon(window_, surface);
    SDL_FreeSurface(surface);
    return {};
}

bool Window::has_focus() const {
    return (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

void Window::request_attention() { SDL_FlashWindow(window_, SDL_FLASH_UNTIL_FOCUSED); }

void Window::cancel_attention() { SDL_FlashWindow(window_, SDL_FLASH_CANCEL); }

void Window::set_cursor_visible(bool visible) {
    SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

void Window::set_cursor_grab(CursorGrab grab) {
    SDL_SetRelativeMouseMode(grab == CursorGrab::Locked ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowMouseGrab(window_, grab == CursorGrab::Confined ? SDL_TRUE : SDL_FALSE);
}

void Window::set_system_cursor(SystemCursor cursor) {
    SDL_SystemCursor id = SDL_SYSTEM_CURSOR_ARROW;
    switch (cursor) {
        case SystemCursor::Arrow:
            id = SDL_SYSTEM_CURSOR_ARROW;
            break;
        case SystemCursor::Hand:
            id = SDL_SYSTEM_CURSOR_HAND;
            break;
        case SystemCursor::IBeam:
            id = SDL_SYSTEM_CURSOR_IBEAM;
            break;
        case SystemCursor::Crosshair:
            id = SDL_SYSTEM_CURSOR_CROSSHAIR;
            break;
        case SystemCursor::Wait:
            id = SDL_SYSTEM_CURSOR_WAIT;
            break;
        case SystemCursor::NotAllowed:
            id = SDL_SYSTEM_CURSOR_NO;
            break;
    }
    SDL_Cursor* created = SDL_CreateSystemCursor(id);
    if (created == nullptr) {
        return;
    }
    SDL_SetCursor(created);
    if (cursor_ != nullptr) {
        SDL_FreeCursor(cursor_);
    }
    cursor_ = created;
}

std::expected<void, std::string> Window::set_custom_cursor(const RgbaPixels& image,
                                                           glm::ivec2 hotspot) {
    if (hotspot.x < 0 || hotspot.y < 0 || hotspot.x >= image.width || hotspot.y >= image.height) {
        return std::unexpected(fmt::format("cursor hot spot ({}, {}) lies outside the {}x{} image",
                                           hotspot.x, hotspot.y, image.width, image.height));
    }
    SDL_Surface* surface = surface_from_pixels(image);
    if (surface == nullptr) {
        return std::unexpected(fmt::format("cursor of {}x{} with {} bytes is not RGBA8",
                                           image.width, image.height, image.rgba.size()));
    }
    SDL_Cursor* created = SDL_CreateColorCursor(surface, hotspot.x, hotspot.y);
    SDL_FreeSurface(surface);
    if (created == nullptr) {
        return std::unexpected(fmt::format("couldn't create the cursor: {}", SDL_GetError()));
    }
    SDL_SetCursor(created);
    if (cursor_ != nullptr) {
        SDL_FreeCursor(cursor_);
    }
    cursor_ = created;
    return {};
}

std::chrono::nanoseconds Window::present() {
    SDL_GL_SwapWindow(window_);
    if (!paces_frames()) {
        return std::chrono::nanoseconds(0);
    }
    const FramePacer::Clock::time_point now = FramePacer::Clock::now();
    const FramePacer::Clock::time_point end = paced_end(now);
    // NOTE: a sleep, not a spin: an idle client must leave the cores alone.
    if (end <= now) {
        return std::chrono::nanoseconds(0);
    }
    std::this_thread::sleep_until(end);
    return std::chrono::duration_cast<std::chrono::nanoseconds>(FramePacer::Clock::now() - now);
}

std::chrono::nanoseconds Window::wait_for_next_frame() {
    const FramePacer::Clock::time_point now = FramePacer::Clock::now();
    const FramePacer::Clock::time_point end = paced_end(now);
    if (end <= now) {
        return std::chrono::nanoseconds(0);
    }
    // NOTE: SDL waits in slices of its own; an event ends the wait early and stays queued
    // (no event structure is passed), so input is answered at once.
    const auto milliseconds =
        std::chrono::ceil<std::chrono::milliseconds>(end - now).count();
    SDL_WaitEventTimeout(nullptr, static_cast<int>(milliseconds));
    return std::chrono::duration_cast<std::chrono::nanoseconds>(FramePacer::Clock::now() - now);
}

FramePacer::Clock::time_point Window::paced_end(FramePacer::Clock::time_point now) {
    SDL_DisplayMode display{};
    const int index = SDL_GetWindowDisplayIndex(window_);
    const int refresh_hz =
        index >= 0 && SDL_GetCurrentDisplayMode(index, &display) == 0 ? display.refresh_rate : 0;
    return pacer_.frame_end(now, FramePacer::period_for(refresh_hz));
}

void Window::make_current() { SDL_GL_MakeCurrent(window_, context_); }

void poll_window_events(SdlEventTranslator& translator, std::vector<input::InputEvent>& input,
                        std::vector<WindowEvent>& window) {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        translate_sdl_event(translator, event, input, window);
    }
    if (is_quit_signalled()) {
        window.emplace_back(AppQuitRequested{});
    }
}

bool should_exit(ExitCondition condition, std::size_t open_windows, bool primary_open) {
    switch (condition) {
        case ExitCondition::OnPrimaryClosed:
            return !primary_open;
        case ExitCondition::OnAllClosed:
            return open_windows == 0;
        case ExitCondition::DontExit:
            return false;
    }
    return false;
}

std::uint64_t Clipboard::request_text() {
    const std::uint64_t ticket = next_ticket_++;
    ClipboardRead read;
    read.is_done = true;
    // NOTE: SDL answers at once; the ticket keeps callers ready for systems that don't.
    if (SDL_HasClipboardText() == SDL_TRUE) {
        char* text = SDL_GetClipboardText();
        read.result = std::string(text != nullptr ? text : "");
        SDL_free(text);
    } else {
        read.result = std::unexpected(std::string("the clipboard holds no text"));
    }
    pending_.push_back(Pending{ticket, std::move(read)});
    return ticket;
}

ClipboardRead Clipboard::poll(std::uint64_t ticket) {
    for (auto it = pending_.begin(); it != pending_.end(); ++it) {
        if (it->ticket == ticket) {
            ClipboardRead read = std::move(it->read);
            if (read.is_done) {
                pending_.erase(it);
            }
            return read;
        }
    }
    ClipboardRead unknown;
    unknown.is_done = true;
    unknown.result = std::unexpected(fmt::format("no clipboard read with ticket {}", ticket));
    return unknown;
}

std::expected<void, std::string> Clipboard::set_text(const std::string& text) {
    if (SDL_SetClipboardText(text.c_str()) != 0) {
        return std::unexpected(fmt::format("couldn't set the clipboard: {}", SDL_GetError()));
    }
    return {};
}

}  // namespace vornhall::platform
