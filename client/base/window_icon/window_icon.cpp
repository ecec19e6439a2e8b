#include "client/base/window_icon/window_icon.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "engine/platform/window_events.hpp"
#include "engine/platform/window_plugin.hpp"

namespace vornhall::base {
namespace {

using namespace ecs;

constexpr std::uint32_t largest_icon = 1024;

std::uint32_t rounded_size(double pixels) {
    const double rounded = std::round(pixels);
    if (!(rounded > 0.0)) {
        return 0;
    }
    constexpr double most = std::numeric_limits<std::uint32_t>::max();
    return rounded >= most ? std::numeric_limits<std::uint32_t>::max()
                           : static_cast<std::uint32_t>(rounded);
}

/// Distance from p to the segment a–b.
double segment_distance(double px, double py, double ax, double ay, double bx, double by) {
    const double dx = bx - ax;
    const double dy = by - ay;
    const double t = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

struct Rgba {
    double r, g, b, a;
};

/// The emblem at one point of the unit square (y down): a rounded dark tile with a gold
/// chevron and a small gold diamond above it.
Rgba emblem_at(double x, double y) {
    const double corner = 0.2;
    const double qx = std::max(std::abs(x - 0.5) - (0.5 - corner), 0.0);
    const double qy = std::max(std::abs(y - 0.5) - (0.5 - corner), 0.0);
    if (std::hypot(qx, qy) > corner) {
        return {0, 0, 0, 0};
    }
    Rgba tile{0.13 - 0.05 * y, 0.18 - 0.06 * y, 0.27 - 0.08 * y, 1.0};
    const double chevron = std::min(segment_distance(x, y, 0.24, 0.34, 0.5, 0.8),
                                    segment_distance(x, y, 0.76, 0.34, 0.5, 0.8));
    const double diamond = std::abs(x - 0.5) + std::abs(y - 0.27);
    if (chevron < 0.075 || diamond < 0.1) {
        return {0.93, 0.72 - 0.12 * y, 0.28, 1.0};
    }
    return tile;
}

}  // namespace

IconSizes icon_sizes(double scale_factor) {
    return IconSizes{rounded_size(16.0 * scale_factor), rounded_size(32.0 * scale_factor)};
}

std::expected<platform::RgbaPixels, std::string> load_window_icon(std::uint32_t size) {
    if (size == 0 || size > largest_icon) {
        return std::unexpected(fmt::format("the icon set has no image of {} pixels", size));
    }
    const int side = static_cast<int>(size);
    platform::RgbaPixels icon{side, side, std::vector<std::uint8_t>(std::size_t(side) * side * 4)};
    // NOTE: 4×4 samples per pixel keep the edges smooth at the small sizes.
    constexpr int samples = 4;
    for (int py = 0; py < side; ++py) {
        for (int px = 0; px < side; ++px) {
            Rgba sum{0, 0, 0, 0};
            for (int sy = 0; sy < samples; ++sy) {
                for (int sx = 0; sx < samples; ++sx) {
                    const Rgba c = emblem_at((px + (sx + 0.5) / samples) / side,
                                             (py + (sy + 0.5) / samples) / side);
                    sum.r += c.r * c.a;
                    sum.g += c.g * c.a;
                    sum.b += c.b * c.a;
                    sum.a += c.a;
                }
            }
            std::uint8_t* out = &icon.rgba[(std::size_t(py) * side + px) * 4];
            const double coverage = sum.a / (samples * samples);
            auto channel = [&](double premultiplied) {
                return static_cast<std::uint8_t>(std::lround(
                    std::clamp(sum.a > 0 ? premultiplied / sum.a : 0.0, 0.0, 1.0) * 255));
            };
            out[0] = channel(sum.r);
            out[1] = channel(sum.g);
            out[2] = channel(sum.b);
            out[3] = static_cast<std::uint8_t>(std::lround(coverage * 255));
        }
    }
    return icon;
}

namespace {

void set_window_icon(MessageReader<platform::WindowCreated> created,
                     OptResMut<platform::PrimaryWindow> primary) {
    for (const platform::WindowCreated& message : created.read()) {
        // NOTE: a window closed in the frame it opened is gone already; skip it quietly.
        if (!primary || !primary.get().window || primary.get().window->id() != message.window) {
            continue;
        }
        platform::Window& window = *primary->window;
        const IconSizes sizes = icon_sizes(window.scale_factor());
        std::expected<platform::RgbaPixels, std::string> small = load_window_icon(sizes.small);
        std::expected<platform::RgbaPixels, std::string> big = load_window_icon(sizes.big);
        if (!small || !big) {
            log::warn("window_icon", "couldn't load the window icon: {}",
                      !small ? small.error() : big.error());
            continue;
        }
        // NOTE: the window system keeps one icon image per window here and scales it for
        // the title bar itself, so the big image is the one it gets.
        if (std::expected<void, std::string> set = window.set_icon(*big); !set) {
            log::warn("window_icon", "couldn't load the window icon: {}", set.error());
        }
    }
}

}  // namespace

void WindowIconPlugin::build(App& app) const { app.add_systems(Update, set_window_icon); }

}  // namespace vornhall::base
