/*
 * Runs a private Xvfb server and plays the user on it: it grabs the screen as RGB pictures, sends
 * mouse and key events through XTest, and finds and closes windows by title. Starting the desk
 * launches Xvfb, learns its display number through a pipe, and opens the one connection that the
 * desk's calls share. Grabbed pictures are plain pixel data, so counting, locating, cropping and
 * saving need no X server. Each input call flushes its events and then sleeps, so a sequence of
 * calls reaches the program in order and with time to react.
 */
#include "tests/end_to_end/support/x_desk.hpp"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <thread>
#include <unistd.h>
#include <utility>

#include "engine/render/png_io.hpp"

namespace vornhall::end_to_end {

namespace {

using namespace std::chrono_literals;

/// How long a button or key is held, and the pause after it: long enough that a slow frame
/// still sees the press before the release.
constexpr auto hold = 60ms;
constexpr auto after_input = 40ms;
/// The pause between grabs while waiting for the screen to change.
constexpr auto grab_pause = 20ms;

Display* as_display(void* connection) { return static_cast<Display*>(connection); }

// The ranges don't overlap, so a pixel is of one ink at most: Light needs a blue of 215 or more,
// for example, while Lit stops at 190.
bool is_ink(const std::uint8_t* p, Ink ink) {
    const int r = p[0];
    const int g = p[1];
    const int b = p[2];
    switch (ink) {
        case Ink::Gold:
            // The difference makes the colour strong enough: (200, 150, 60) passes with 140, while
            // (180, 130, 100) is inside the three limits but fails with 80.
            return r >= 180 && g >= 130 && b <= 100 && r - b >= 110;
        case Ink::Light:
            return std::min({r, g, b}) >= 215;
        case Ink::Green:
            return g >= 150 && r <= 140 && b <= 140;
        case Ink::Dark:
            return std::max({r, g, b}) <= 30;
        case Ink::Lit:
            return r >= 235 && g >= 220 && b >= 115 && b <= 190;
    }
    return false;
}

/// Reads Xvfb's display number from the -displayfd pipe, waiting at most `limit`.
std::optional<std::string> read_display(int fd, std::chrono::milliseconds limit) {
    // The number may arrive in pieces, so it is collected until its newline: "99" and then "\n"
    // give ":99".
    std::string text;
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
        pollfd ready{fd, POLLIN, 0};
        // Waits in slices of 100 ms so that the deadline is checked in between; a slice with
        // nothing to read just starts the next one.
        if (::poll(&ready, 1, 100) <= 0) {
            continue;
        }
        char buffer[32];
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        // Zero means that no write end is open any more, as when Xvfb has ended. This shows only
        // because start closes its own write end before reading.
        if (got <= 0) {
            break;
        }
        text.append(buffer, static_cast<std::size_t>(got));
        if (text.find('\n') != std::string::npos) {
            return ":" + text.substr(0, text.find('\n'));
        }
    }
    return std::nullopt;
}

}  // namespace

int Picture::count(Rect area, Ink ink) const {
    int n = 0;
    // The area's right and bottom edges are exclusive, and whatever lies outside the picture is
    // skipped, so an area wholly outside counts 0.
    for (int y = std::max(area.y0, 0); y < std::min(area.y1, height); ++y) {
        for (int x = std::max(area.x0, 0); x < std::min(area.x1, width); ++x) {
            // Rows are packed without padding, three bytes a pixel: at a width of 1280, the pixel
            // at x 10, y 2 begins at byte (2 * 1280 + 10) * 3 = 7710.
            n += is_ink(&rgb[(static_cast<std::size_t>(y) * width + x) * 3], ink) ? 1 : 0;
        }
    }
    return n;
}

// The mean of the three channels over the area, from 0 to 255; an area with no pixel in the
// picture gives 0 rather than a division by zero.
double Picture::brightness(Rect area) const {
    double sum = 0.0;
    int n = 0;
    for (int y = std::max(area.y0, 0); y < std::min(area.y1, height); ++y) {
        for (int x = std::max(area.x0, 0); x < std::min(area.x1, width); ++x) {
            const std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
            sum += (p[0] + p[1] + p[2]) / 3.0;
            ++n;
        }
    }
    return n == 0 ? 0.0 : sum / n;
}

std::optional<std::pair<int, int>> Picture::centre_of(Rect area, Ink ink, int least) const {
    long sx = 0;
    long sy = 0;
    int n = 0;
    for (int y = std::max(area.y0, 0); y < std::min(area.y1, height); ++y) {
        for (int x = std::max(area.x0, 0); x < std::min(area.x1, width); ++x) {
            if (is_ink(&rgb[(static_cast<std::size_t>(y) * width + x) * 3], ink)) {
                sx += x;
                sy += y;
                ++n;
            }
        }
    }
    // The second test matters when `least` is 0 or less: without it, an area with no ink would
    // divide by zero.
    if (n < least || n == 0) {
        return std::nullopt;
    }
    // The mean position is rounded down: ink at x 10 and 13 gives 11. It need not lie on an inked
    // pixel, as between two separate patches.
    return std::pair<int, int>{static_cast<int>(sx / n), static_cast<int>(sy / n)};
}

// Finds the box of the given size that holds the most ink and returns the centre of the ink inside
// it, not of the box. Ink scattered elsewhere in the area therefore doesn't pull the result away,
// as it would with centre_of on the whole area.
std::optional<std::pair<int, int>> Picture::densest_centre_of(Rect area, Ink ink, int box_width,
                                                              int box_height, int least) const {
    const int x0 = std::max(area.x0, 0);
    const int y0 = std::max(area.y0, 0);
    const int w = std::min(area.x1, width) - x0;
    const int h = std::min(area.y1, height) - y0;
    // Also catches an area outside the picture, whose width or height is negative here, before the
    // table is sized from them.
    if (w < box_width || h < box_height) {
        return std::nullopt;
    }
    // NOTE: a summed-area table of the ink, one row and column of zeros before the area.
    std::vector<int> sums(static_cast<std::size_t>(w + 1) * (h + 1), 0);
    const auto sum = [&](int x, int y) -> int& {
        return sums[static_cast<std::size_t>(y) * (w + 1) + x];
    };
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const bool is =
                is_ink(&rgb[(static_cast<std::size_t>(y0 + y) * width + x0 + x) * 3], ink);
            // Each entry holds the ink above and to the left of it: the pixel itself, plus the sum
            // to the left and the sum above, minus the part that both contain.
            sum(x + 1, y + 1) = (is ? 1 : 0) + sum(x, y + 1) + sum(x + 1, y) - sum(x, y);
        }
    }
    int best = -1;
    Rect box;
    // Boxes are tried at every second column and row, a quarter of the work. With a width of 11
    // and a box of 4, the starts are 0, 2, 4 and 6.
    for (int y = 0; y + box_height <= h; y += 2) {
        for (int x = 0; x + box_width <= w; x += 2) {
            // Four look-ups give the ink in a box of whatever size: everything up to its lower
            // right corner, less the strips to its left and above it, plus their shared corner,
            // which was taken off twice.
            const int n = sum(x + box_width, y + box_height) - sum(x, y + box_height) -
                          sum(x + box_width, y) + sum(x, y);
            // Only a larger count replaces the best, so among equal boxes the topmost wins, then
            // the leftmost.
            if (n > best) {
                best = n;
                box = Rect{x0 + x, y0 + y, x0 + x + box_width, y0 + y + box_height};
            }
        }
    }
    return best >= least ? centre_of(box, ink, least) : std::nullopt;
}

Picture Picture::crop(Rect area) const {
    Picture part;
    // The near edges are clamped first and then serve as the lower bound for the far ones, so the
    // size can't be negative. In a picture 1280 wide, an area from x 1200 to 1400 gives 80
    // columns, and one wholly outside gives an empty picture.
    const int x0 = std::clamp(area.x0, 0, width);
    const int y0 = std::clamp(area.y0, 0, height);
    part.width = std::clamp(area.x1, x0, width) - x0;
    part.height = std::clamp(area.y1, y0, height) - y0;
    part.rgb.reserve(static_cast<std::size_t>(part.width) * part.height * 3);
    for (int y = y0; y < y0 + part.height; ++y) {
        const auto row = rgb.begin() + (static_cast<std::ptrdiff_t>(y) * width + x0) * 3;
        part.rgb.insert(part.rgb.end(), row, row + static_cast<std::ptrdiff_t>(part.width) * 3);
    }
    return part;
}

std::expected<void, std::string> Picture::save(const std::filesystem::path& path) const {
    render::Image image;
    image.width = static_cast<std::uint32_t>(width);
    image.height = static_cast<std::uint32_t>(height);
    // The image is written with four channels, so each pixel gains an alpha of 255, fully opaque.
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
    for (std::size_t i = 0, n = static_cast<std::size_t>(width) * height; i < n; ++i) {
        rgba[i * 4] = rgb[i * 3];
        rgba[i * 4 + 1] = rgb[i * 3 + 1];
        rgba[i * 4 + 2] = rgb[i * 3 + 2];
        rgba[i * 4 + 3] = 255;
    }
    image.data = std::move(rgba);
    return render::write_png(path, image);
}

Picture fresh_picture(const std::function<Picture()>& grab, std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    Picture last = grab();
    // Waits for two changes, since the first may be a frame that was already being drawn at the
    // call. On a still screen the time runs out and the latest picture is returned, so getting one
    // is no proof that anything changed.
    for (int changes = 0; changes < 2 && std::chrono::steady_clock::now() < until;) {
        std::this_thread::sleep_for(grab_pause);
        Picture now = grab();
        if (now.rgb != last.rgb) {
            ++changes;
            last = std::move(now);
        }
    }
    return last;
}

std::expected<std::unique_ptr<XDesk>, std::string> XDesk::start(int width, int height,
                                                               const std::filesystem::path& log) {
    int pipe_fds[2];
    // Both ends close on exec, so other programs started meanwhile don't inherit them; `keep_fd`
    // lifts this for Xvfb's write end alone.
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) {
        return std::unexpected(std::string("can't make a pipe: ") + std::strerror(errno));
    }
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    // With -displayfd the server picks a free display itself and writes its number to the pipe, so
    // desks can run side by side. -noreset keeps it from resetting when its last client
    // disconnects.
    auto server = ChildProcess::start(Launch{
        .program = "/usr/bin/Xvfb",
        .args = {"-displayfd", std::to_string(pipe_fds[1]), "-screen", "0", screen,
                 "-nolisten", "tcp", "-noreset"},
        .output = log,
        .keep_fd = pipe_fds[1],
    });
    ::close(pipe_fds[1]);
    if (!server) {
        ::close(pipe_fds[0]);
        return std::unexpected(server.error());
    }
    const std::optional<std::string> display = read_display(pipe_fds[0], 20s);
    ::close(pipe_fds[0]);
    // This return and the ones below also end Xvfb, as `server` is destroyed on the way out.
    if (!display) {
        return std::unexpected("Xvfb named no display within 20 s (see " + log.string() + ")");
    }
    Display* connection = XOpenDisplay(display->c_str());
    if (connection == nullptr) {
        return std::unexpected("can't open the display " + *display);
    }
    int event_base = 0;
    int error_base = 0;
    int major = 0;
    int minor = 0;
    // Mouse and key input depend on this extension, so its absence fails the start and not some
    // later click.
    if (!XTestQueryExtension(connection, &event_base, &error_base, &major, &minor)) {
        XCloseDisplay(connection);
        return std::unexpected("the X server " + *display + " has no XTest extension");
    }
    return std::unique_ptr<XDesk>(new XDesk(std::move(*server), *display, connection));
}

XDesk::XDesk(ChildProcess server, std::string display, void* connection)
    : server_(std::move(server)), display_(std::move(display)), connection_(connection) {}

XDesk::~XDesk() {
    // This runs before the members are destroyed, so the connection is closed while Xvfb is still
    // there to answer.
    if (connection_ != nullptr) {
        XCloseDisplay(as_display(connection_));
    }
}

Picture XDesk::grab() {
    Display* d = as_display(connection_);
    const Window root = DefaultRootWindow(d);
    XWindowAttributes attributes{};
    XGetWindowAttributes(d, root, &attributes);
    Picture picture;
    picture.width = attributes.width;
    picture.height = attributes.height;
    picture.rgb.resize(static_cast<std::size_t>(picture.width) * picture.height * 3);
    XImage* image = XGetImage(d, root, 0, 0, static_cast<unsigned>(picture.width),
                              static_cast<unsigned>(picture.height), AllPlanes, ZPixmap);
    // The picture then keeps the zeros from the resize: black, at the screen's full size.
    if (image == nullptr) {
        return picture;
    }
    // A channel's shift is the number of zero bits below its mask: 0xff0000 gives 16, so the pixel
    // 0x336699 has a red of 0x33. Taking the masks from the image leaves the channel order to the
    // server.
    const int red_shift = std::countr_zero(image->red_mask);
    const int green_shift = std::countr_zero(image->green_mask);
    const int blue_shift = std::countr_zero(image->blue_mask);
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            std::uint8_t* out = &picture.rgb[(static_cast<std::size_t>(y) * picture.width + x) * 3];
            out[0] = static_cast<std::uint8_t>((pixel & image->red_mask) >> red_shift);
            out[1] = static_cast<std::uint8_t>((pixel & image->green_mask) >> green_shift);
            out[2] = static_cast<std::uint8_t>((pixel & image->blue_mask) >> blue_shift);
        }
    }
    XDestroyImage(image);
    return picture;
}

Picture XDesk::grab_fresh(std::chrono::milliseconds limit) {
    return fresh_picture([this] { return grab(); }, limit);
}

void XDesk::move_to(int x, int y) {
    Display* d = as_display(connection_);
    XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
    // Xlib buffers requests; without the flush the event could still be waiting here while the
    // pause runs out.
    XFlush(d);
    std::this_thread::sleep_for(after_input);
}

void XDesk::click(int x, int y, unsigned button) {
    Display* d = as_display(connection_);
    // A button event carries no position and lands wherever the pointer is, so the pointer moves
    // first.
    move_to(x, y);
    XTestFakeButtonEvent(d, button, True, CurrentTime);
    XFlush(d);
    std::this_thread::sleep_for(hold);
    XTestFakeButtonEvent(d, button, False, CurrentTime);
    XFlush(d);
    std::this_thread::sleep_for(after_input);
}

void XDesk::key(unsigned keycode, bool down) {
    Display* d = as_display(connection_);
    XTestFakeKeyEvent(d, keycode, down ? True : False, CurrentTime);
    XFlush(d);
    // A press is followed by the holding time and a release by the pause, so callers just send one
    // after the other.
    std::this_thread::sleep_for(down ? hold : after_input);
}

void XDesk::tap(std::string_view keysym) {
    Display* d = as_display(connection_);
    // Takes X's own names, such as "Return" or "Escape". The copy into a string adds the
    // terminating zero that a string_view need not have.
    const KeySym sym = XStringToKeysym(std::string(keysym).c_str());
    const unsigned code = XKeysymToKeycode(d, sym);
    key(code, true);
    key(code, false);
}

void XDesk::tap_with(std::string_view held, std::string_view keysym) {
    Display* d = as_display(connection_);
    const unsigned modifier = XKeysymToKeycode(d, XStringToKeysym(std::string(held).c_str()));
    const unsigned code = XKeysymToKeycode(d, XStringToKeysym(std::string(keysym).c_str()));
    // The modifier goes down first and comes up last, so it is in force for both the press and the
    // release of the key.
    key(modifier, true);
    key(code, true);
    key(code, false);
    key(modifier, false);
}

void XDesk::type(std::string_view text) {
    Display* d = as_display(connection_);
    const unsigned shift = XKeysymToKeycode(d, XK_Shift_L);
    for (const char c : text) {
        // NOTE: printable ASCII characters are their own keysyms.
        const KeySym sym = static_cast<unsigned char>(c);
        const unsigned code = XKeysymToKeycode(d, sym);
        // Compares with what the key gives without Shift: for 'A' the key gives 'a', so Shift is
        // held, while for 'a' it matches and Shift stays up. The keyboard layout thus decides, not
        // a table here.
        const bool shifted = XkbKeycodeToKeysym(d, static_cast<KeyCode>(code), 0, 0) != sym;
        if (shifted) {
            key(shift, true);
        }
        key(code, true);
        key(code, false);
        if (shifted) {
            key(shift, false);
        }
    }
}

// Looks only at the root's direct children and wants the exact title. XQueryTree lists them from
// the bottom of the stack up, so of several matches the lowest window is returned.
std::optional<unsigned long> XDesk::find_window(std::string_view title) {
    Display* d = as_display(connection_);
    Window root_back = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d, DefaultRootWindow(d), &root_back, &parent, &children, &count)) {
        return std::nullopt;
    }
    std::optional<unsigned long> found;
    for (unsigned i = 0; i < count && !found; ++i) {
        char* name = nullptr;
        if (XFetchName(d, children[i], &name) && name != nullptr) {
            XWindowAttributes attributes{};
            XGetWindowAttributes(d, children[i], &attributes);
            // A window can carry its title before it is mapped or after it is hidden; only one
            // that is viewable counts.
            if (title == name && attributes.map_state == IsViewable) {
                found = children[i];
            }
            // Xlib allocated the name, so it is freed for each child, matching or not.
            XFree(name);
        }
    }
    if (children != nullptr) {
        XFree(children);
    }
    return found;
}

bool XDesk::has_window(std::string_view title) { return find_window(title).has_value(); }

std::optional<Rect> XDesk::window_frame(std::string_view title) {
    const std::optional<unsigned long> window = find_window(title);
    if (!window) {
        return std::nullopt;
    }
    Display* d = as_display(connection_);
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(d, *window, &attributes) == 0) {
        return std::nullopt;
    }
    // NOTE: a top-level window of a desktop without a window manager is the root's child, so
    // its place is the screen's.
    return Rect{attributes.x, attributes.y, attributes.x + attributes.width,
                attributes.y + attributes.height};
}

// Asks the window to close in the way a window manager does, leaving the program to shut down by
// itself. True means that the request was sent, not that the window has gone; has_window tells
// that.
bool XDesk::close_window(std::string_view title) {
    const std::optional<unsigned long> window = find_window(title);
    if (!window) {
        return false;
    }
    Display* d = as_display(connection_);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = *window;
    event.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the message goes to the client that created the window.
    XSendEvent(d, *window, False, NoEventMask, &event);
    XFlush(d);
    return true;
}

}  // namespace vornhall::end_to_end
