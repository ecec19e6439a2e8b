#pragma once
// The program's own icon on every new window, at a size that suits the window's scaling:
// a small one (16 × scale) for the title bar and a big one (32 × scale) for the task bar
// and window switcher. The icon set is drawn by the program itself.

#include <cstdint>
#include <expected>
#include <string>

#include "engine/app/app.hpp"
#include "engine/platform/window.hpp"

namespace vornhall::base {

/// The two icon sizes of a window, in pixels (square).
struct IconSizes {
    std::uint32_t small = 0;
    std::uint32_t big = 0;
    bool operator==(const IconSizes&) const = default;
};

/// 16 × scale and 32 × scale, each rounded to the nearest whole number (halves away from
/// zero) and held between 0 and 4294967295.
[[nodiscard]] IconSizes icon_sizes(double scale_factor);

/// Sizes the icon set holds drawn for exactly that size; others are drawn at the asked size.
inline constexpr std::uint32_t icon_set_sizes[] = {16, 20, 24, 32, 40, 48, 64, 96, 128, 256};

/// The program's icon drawn at `size` pixels; an error for 0 or more than 1024.
[[nodiscard]] std::expected<platform::RgbaPixels, std::string> load_window_icon(std::uint32_t size);

/// Gives every newly created window its icons (a system in Update).
struct WindowIconPlugin {
    void build(ecs::App& app) const;
};

}  // namespace vornhall::base
