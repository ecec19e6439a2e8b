#pragma once
// What the scoreboard needs of a feature beside it: the interface colour of each class (the
// play plugin inserts it over `play::class_color`; without it every class bar is drawn in the
// grey of a class the colours do not know).

#include <functional>
#include <string_view>

#include "engine/ui/color.hpp"

namespace vornhall::play::scoreboard {

/// The interface colours of the classes (resource).
struct ClassColors {
    /// A class key's colour (sRGB, alpha 1).
    std::function<ui::Color(std::string_view key)> of;
};

/// The colour of a class key nobody knows.
inline constexpr ui::Color unknown_class_color = ui::srgba(0.6f, 0.6f, 0.6f, 1.0f);

/// The colour of `key`: from `colors` when given, else `unknown_class_color`.
[[nodiscard]] inline ui::Color class_color(const ClassColors* colors, std::string_view key) {
    return colors != nullptr && colors->of ? colors->of(key) : unknown_class_color;
}

}  // namespace vornhall::play::scoreboard
