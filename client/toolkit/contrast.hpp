#pragma once
// How well a text stands out from what lies behind it: the relative luminance of a colour and
// the contrast ratio of two, as screen-reading guidelines measure them (1:1 for equal colours
// up to 21:1 for black on white), and a colour darkened just enough for a text to reach a ratio.

#include "engine/ui/color.hpp"

namespace vornhall::toolkit {

/// The relative luminance of an sRGB colour, 0 for black to 1 for white (alpha ignored).
[[nodiscard]] float relative_luminance(ui::Color color) noexcept;

/// The contrast ratio of two opaque sRGB colours, 1 to 21, the same either way round.
[[nodiscard]] float contrast_ratio(ui::Color a, ui::Color b) noexcept;

/// `ground` scaled down in linear light, hue kept, until `text` reaches `ratio` against it;
/// unchanged when it already does or when `text` is no lighter than `ground`. Alpha is kept.
[[nodiscard]] ui::Color darkened_under(ui::Color ground, ui::Color text, float ratio) noexcept;

}  // namespace vornhall::toolkit
