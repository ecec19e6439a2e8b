#pragma once
// Text layout internals shared by engine/ui's source files. Not for use outside engine/ui.

#include <optional>

#include <glm/vec2.hpp>

#include "engine/ui/text.hpp"

namespace vornhall::ui::detail {

/// The size `break_lines` gives the text at `width`, without placing its glyphs.
[[nodiscard]] glm::vec2 measure_text_block(const ShapedText& text, std::optional<float> width,
                                           TextLayout layout);

/// The width of the widest word (a run of glyphs between spaces and line ends): the narrowest
/// the text can be without breaking inside a word.
[[nodiscard]] float longest_word(const ShapedText& text);

}  // namespace vornhall::ui::detail
