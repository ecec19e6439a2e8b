#pragma once
// Test support: a private X server (Xvfb) for one test, what it shows and synthetic input
// through the XTest extension, as a player's keyboard and mouse would give it. A private
// server keeps the injected input away from the windows of tests running beside it.

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/end_to_end/support/child_process.hpp"

namespace vornhall::end_to_end {

/// A rectangle of screen pixels, `x0`/`y0` inclusive, `x1`/`y1` exclusive.
struct Rect {
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;
};

/// What one pixel test looks for.
enum class Ink : std::uint8_t {
    /// The interface's gold text and edges.
    Gold = 0,
    /// White text.
    Light = 1,
    /// Green text and bars.
    Green = 2,
    /// The near-black of the interface's opaque panels.
    Dark = 3,
    /// The pale yellow of a lit title (a hovered button's or lever's).
    Lit = 4,
};

/// One grab of the whole screen, 8-bit RGB, rows top to bottom.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;

    /// Pixels of `ink` inside `area`.
    [[nodiscard]] int count(Rect area, Ink ink) const;
    /// The mean of the three channels over `area`, 0 to 255.
    [[nodiscard]] double brightness(Rect area) const;
    /// The centre of the pixels of `ink` inside `area`, when it holds at least `least`.
    [[nodiscard]] std::optional<std::pair<int, int>> centre_of(Rect area, Ink ink,
                                                              int least) const;
    /// The centre of the pixels of `ink` in the `box_width` × `box_height` box inside `area`
    /// that holds the most of them, when it holds at least `least`: a patch of text apart from
    /// scattered pixels of the same ink around it.
    [[nodiscard]] std::optional<std::pair<int, int>> densest_centre_of(Rect area, Ink ink,
                                                                       int box_width,
                                                                       int box_height,
                                                                       int least) const;
    /// The part of the picture inside `area` (clamped to it), as a picture of its own.
    [[nodiscard]] Picture crop(Rect area) const;
    /// Writes the picture as a PNG file.
    [[nodiscard]] std::expected<void, std::string> save(const std::filesystem::path& path) const;
};

/// The screen drawn from input read after the call: the picture `grab` gives once it has
/// changed twice. The first change may be a frame begun before the call, its hover still that of
/// the pointer's place before; the frame after it read the input anew. A screen that changes
/// less within `limit` (nothing moves) is taken as it is then.
[[nodiscard]] Picture fresh_picture(const std::function<Picture()>& grab,
                                    std::chrono::milliseconds limit);

/// A private X server with one screen and a client connection to it for grabs and input.
class XDesk {
public:
    /// Starts Xvfb with a screen of `width` × `height`, its log in `log`.
    [[nodiscard]] static std::expected<std::unique_ptr<XDesk>, std::string> start(
        int width, int height, const std::filesystem::path& log);
    ~XDesk();
    XDesk(const XDesk&) = delete;
    XDesk& operator=(const XDesk&) = delete;

    /// The display name to give programs (":N").
    [[nodiscard]] const std::string& display() const noexcept { return display_; }

    /// The whole screen as it is now.
    [[nodiscard]] Picture grab();
    /// The screen as the program draws it from the input given so far (see `fresh_picture`),
    /// waiting at most `limit`.
    [[nodiscard]] Picture grab_fresh(std::chrono::milliseconds limit);
    /// Moves the pointer to (`x`, `y`).
    void move_to(int x, int y);
    /// Moves there and clicks a button (1 left, 3 right).
    void click(int x, int y, unsigned button = 1);
    /// Presses and releases one key named as X names keysyms ("Tab", "Escape", "1").
    void tap(std::string_view keysym);
    /// Presses and releases `keysym` while `held` is held down ("Alt_L", "Return").
    void tap_with(std::string_view held, std::string_view keysym);
    /// Types printable ASCII text, with Shift where the keyboard map needs it.
    void type(std::string_view text);
    /// Asks the top-level window titled `title` to close, as a window manager does when its
    /// close button is clicked (WM_DELETE_WINDOW); whether such a window was found.
    [[nodiscard]] bool close_window(std::string_view title);
    /// Whether a top-level window titled `title` is mapped.
    [[nodiscard]] bool has_window(std::string_view title);
    /// Where the mapped top-level window titled `title` is on the screen, and how large, as
    /// the X server holds it; none without such a window.
    [[nodiscard]] std::optional<Rect> window_frame(std::string_view title);

private:
    XDesk(ChildProcess server, std::string display, void* connection);
    void key(unsigned keycode, bool down);
    [[nodiscard]] std::optional<unsigned long> find_window(std::string_view title);

    ChildProcess server_;
    std::string display_;
    void* connection_ = nullptr;
};

}  // namespace vornhall::end_to_end
