#pragma once
// The interface colour of each class, by its key: names, class buttons and rows of the
// lobby's panels are drawn in it.

#include <string_view>

#include "engine/ui/color.hpp"

namespace vornhall::play {

/// The interface colour of the class `key` (exact bytes, no case folding; sRGB, alpha 1):
/// mage (0.25, 0.78, 0.92) … death_knight (0.77, 0.12, 0.23); grey (0.6, 0.6, 0.6) for a key
/// it doesn't know.
[[nodiscard]] ui::Color class_color(std::string_view key) noexcept;

}  // namespace vornhall::play
