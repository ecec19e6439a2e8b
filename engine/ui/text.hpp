#pragma once
// Text on UI nodes. A node with `Text` shows it; child entities with `TextSpan` continue it
// with their own `TextFont`, `TextColor` and `Underline`. The node is measured by its text
// (wrapped within the width layout gives it) and `TextLayoutInfo` holds the glyphs placed.
// The default font is the embedded DejaVu Sans (bold: DejaVu Sans Bold), stored in
// `Assets<FontBytes>` under `default_font_id` / `default_bold_font_id` when the asset
// plugin is present: insert other bytes there to replace it everywhere.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/asset/builtin_loaders.hpp"
#include "engine/asset/handle.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/ui/color.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/text_engine.hpp"

namespace vornhall::ui {

/// The well-known id of the default font (regular weight).
inline constexpr asset::AssetId<asset::FontBytes> default_font_id =
    asset::AssetId<asset::FontBytes>::fixed(0x5549'0001);
/// The well-known id of the default font's bold weight.
inline constexpr asset::AssetId<asset::FontBytes> default_bold_font_id =
    asset::AssetId<asset::FontBytes>::fixed(0x5549'0002);

/// Regular or bold face of the default font.
enum class FontWeight : std::uint8_t { Normal, Bold };

/// The font of a text or span.
struct TextFont {
    /// None (the default) is the default font of `weight`.
    asset::Handle<asset::FontBytes> font{};
    /// Logical pixels (default 16).
    float font_size = 16.0f;
    FontWeight weight = FontWeight::Normal;
    bool operator==(const TextFont&) const = default;
};

/// The colour of a text or span (default white).
struct TextColor {
    Color color = white;
    bool operator==(const TextColor&) const = default;
};

/// Horizontal alignment of lines.
enum class Justify : std::uint8_t { Left, Center, Right };
/// Where lines may break.
enum class LineBreak : std::uint8_t {
    /// Wrap between words; a word longer than the line wraps between characters (default).
    WordBoundary,
    /// Wrap between any characters.
    AnyCharacter,
    /// Never wrap ("\n" still breaks lines).
    NoWrap,
};

/// How a text block's lines are broken and aligned.
struct TextLayout {
    Justify justify = Justify::Left;
    LineBreak linebreak = LineBreak::WordBoundary;
    bool operator==(const TextLayout&) const = default;
};

/// The text a node shows (with its `TextSpan` children after it).
struct Text {
    using Requires = std::tuple<Node, TextFont, TextColor, TextLayout, struct TextLayoutInfo>;
    std::string value;
    bool operator==(const Text&) const = default;
};

/// More text of the parent's block, with this entity's own font and colour.
struct TextSpan {
    std::string value;
    bool operator==(const TextSpan&) const = default;
};

/// A shadow drawn under the text's glyphs (offset in logical pixels).
struct TextShadow {
    Color color{0.0f, 0.0f, 0.0f, 0.75f};
    glm::vec2 offset{2.0f, 2.0f};
    bool operator==(const TextShadow&) const = default;
};

/// Marker: underline this text or span.
struct Underline {
    bool operator==(const Underline&) const = default;
};

/// One glyph placed in a text block.
struct PositionedGlyph {
    FontId face;
    std::uint32_t glyph = 0;
    /// Physical pixels.
    float size = 0.0f;
    /// Pen position on the baseline, from the content box's top-left (physical pixels).
    glm::vec2 pen{0.0f};
    /// Index of the section (0: the node's `Text`, then its spans in order).
    std::uint32_t section = 0;
    bool operator==(const PositionedGlyph&) const = default;
};

/// An underline stroke of one section.
struct UnderlineStroke {
    std::uint32_t section = 0;
    glm::vec2 min{0.0f};
    glm::vec2 max{0.0f};
    bool operator==(const UnderlineStroke&) const = default;
};

/// The laid-out text of a node (computed).
struct TextLayoutInfo {
    /// Size of the text block, physical pixels.
    glm::vec2 size{0.0f};
    std::vector<PositionedGlyph> glyphs;
    std::vector<UnderlineStroke> underlines;
    /// The entity of each section (the node, then its spans).
    std::vector<ecs::Entity> sections;
    /// Number of lines.
    std::uint32_t line_count = 0;
    bool operator==(const TextLayoutInfo&) const = default;
};

// --- Layout without the ECS ---

/// One run of a text block.
struct TextSection {
    std::string_view text;
    FontId face;
    /// Physical pixels.
    float size = 16.0f;
    bool is_underlined = false;
};

/// A text block shaped once, ready to be broken into lines at any width.
struct ShapedText {
    struct Glyph {
        FontId face;
        std::uint32_t glyph = 0;
        float size = 0.0f;
        float advance = 0.0f;
        glm::vec2 offset{0.0f};
        std::uint32_t section = 0;
        bool is_space = false;
        bool is_newline = false;
    };
    std::vector<Glyph> glyphs;
    std::vector<LineMetrics> metrics;
    std::vector<bool> underlined;
};

/// Shapes every section (each "\n" ends a line).
[[nodiscard]] ShapedText shape_text(TextEngine& engine, std::span<const TextSection> sections);

/// Breaks shaped text into lines no wider than `width` (when it wraps) and aligns them in
/// `width` (or in the widest line). The size is rounded up to whole pixels.
[[nodiscard]] TextLayoutInfo break_lines(const ShapedText& text, std::optional<float> width,
                                         TextLayout layout);

}  // namespace vornhall::ui
