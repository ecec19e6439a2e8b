#pragma once
// Fonts, shaping and the glyph atlas, with no ECS and no GPU: FreeType reads the faces and
// draws glyph coverage, HarfBuzz shapes runs of text. The atlas is a CPU image that the
// UI's draw step hands to the renderer whenever it grew or got new glyphs.
// Implements: TrueType/OpenType faces from shared bytes, left-to-right shaping with
// kerning and ligatures, line metrics, glyph coverage at any pixel size, shelf packing.
// Does not implement: right-to-left line layout, colour glyphs, hinting choices, font
// fallback chains (the caller picks the face).

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

namespace vornhall::ui {

/// A face loaded into the engine (index into its face table).
struct FontId {
    std::uint32_t index = 0;
    bool operator==(const FontId&) const = default;
};

/// One shaped glyph.
struct ShapedGlyph {
    std::uint32_t glyph = 0;
    /// Byte offset of the glyph's cluster in the shaped text.
    std::uint32_t cluster = 0;
    /// Pixels.
    float advance = 0.0f;
    glm::vec2 offset{0.0f};
};

/// Vertical metrics of a face at one size, in pixels (descent is positive downwards).
struct LineMetrics {
    float ascent = 0.0f;
    float descent = 0.0f;
    float line_gap = 0.0f;
    float underline_position = 0.0f;
    float underline_thickness = 1.0f;
    [[nodiscard]] float height() const noexcept { return ascent + descent + line_gap; }
};

/// A glyph's place in the atlas.
struct AtlasGlyph {
    /// Top-left texel and size in the atlas image.
    glm::ivec2 position{0};
    glm::ivec2 size{0};
    /// From the pen position on the baseline to the bitmap's top-left (y down).
    glm::vec2 bearing{0.0f};
};

/// A coverage atlas: RGBA8 texels, white with coverage in alpha.
struct GlyphAtlasImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
    /// Bumped whenever texels change.
    std::uint64_t revision = 0;
};

/// Fonts, shaping and glyph rasterisation (single thread).
class TextEngine {
public:
    TextEngine();
    TextEngine(TextEngine&&) noexcept;
    TextEngine& operator=(TextEngine&&) noexcept;
    ~TextEngine();

    /// The face for these bytes (the same bytes give the same id; the engine keeps them).
    /// Bytes that can't be read are kept too, and give the same error again at once.
    [[nodiscard]] std::expected<FontId, std::string> load_face(
        std::shared_ptr<const std::vector<std::uint8_t>> bytes);
    /// Whether `load_face` refused these bytes before.
    [[nodiscard]] bool is_refused(const void* bytes) const;
    /// The face of `bytes` if it was loaded.
    [[nodiscard]] std::optional<FontId> find_face(const void* bytes) const;

    /// Shapes one run of text at `size` pixels.
    void shape(FontId face, float size, std::string_view text, std::vector<ShapedGlyph>& out);
    [[nodiscard]] LineMetrics metrics(FontId face, float size);
    /// True when the face has a glyph for the character.
    [[nodiscard]] bool has_glyph(FontId face, char32_t character) const;

    /// The glyph's atlas entry, drawing it first if needed; empty glyphs (spaces) have size 0.
    [[nodiscard]] AtlasGlyph glyph(FontId face, std::uint32_t glyph, float size);
    [[nodiscard]] const GlyphAtlasImage& atlas() const;
    /// Glyphs drawn into the atlas so far.
    [[nodiscard]] std::size_t atlas_glyph_count() const;

    struct State;

private:
    std::unique_ptr<State> state_;
};

}  // namespace vornhall::ui
