/*
 * Turns styled text sections into glyphs, splits those into lines and places each glyph and
 * underline in physical pixels. shape_text needs the font engine; break_lines and
 * measure_text_block need only its result, so a new width takes no new shaping. Both go through
 * find_lines and line_height, which keeps the measured size equal to the placed size. Glyphs,
 * metrics and underline flags are tied together by the section index.
 */
#include "engine/ui/text.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/ui/text_internal.hpp"

namespace vornhall::ui {

namespace {

// A half-open range of glyph indices, `first` up to but not including `last`, with its width less
// the trailing spaces. The newline glyph that ends a line is outside the range.
struct Line {
    std::size_t first = 0;
    std::size_t last = 0;
    float width = 0.0f;
};

/// Where the shaped text breaks into lines at `width` (when it wraps).
std::vector<Line> find_lines(const ShapedText& text, std::optional<float> width,
                             TextLayout layout) {
    const bool wraps = width && layout.linebreak != LineBreak::NoWrap;
    const float limit = width ? *width : 0.0f;
    const auto& glyphs = text.glyphs;
    std::vector<Line> lines;
    Line line;
    float x = 0.0f;
    // NOTE: `word_start` is where the current word began: a wrap moves the whole word down.
    std::size_t word_start = 0;
    // Ends the current line before glyph `end` and resets `line`, so `line.first` must be set
    // again before going on. Leading spaces and those between words count in the width.
    auto close = [&](std::size_t end) {
        line.last = end;
        float w = 0.0f;
        float trimmed = 0.0f;
        for (std::size_t i = line.first; i < end; ++i) {
            w += glyphs[i].advance;
            if (!glyphs[i].is_space) {
                trimmed = w;
            }
        }
        line.width = trimmed;
        lines.push_back(line);
        line = Line{};
    };
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        const ShapedText::Glyph& g = glyphs[i];
        if (g.is_newline) {
            close(i);
            line.first = i + 1;
            word_start = i + 1;
            x = 0.0f;
            continue;
        }
        // Spaces don't cause a wrap; they hang past the limit. The 0.01 absorbs rounding in the
        // summed advances, and `i > line.first` leaves at least one glyph on a line however narrow
        // it is. With glyphs 10 wide and a limit of 50, "aaa bbb" overflows at the second b (50 +
        // 10), is cut at glyph 4 and gives two lines of width 30.
        if (wraps && !g.is_space && x + g.advance > limit + 0.01f && i > line.first) {
            std::size_t cut = i;
            if (layout.linebreak == LineBreak::WordBoundary && word_start > line.first) {
                cut = word_start;
            }
            close(cut);
            line.first = cut;
            x = 0.0f;
            // The glyphs carried down already take up room on the new line, so `x` restarts at
            // their sum.
            for (std::size_t k = cut; k < i; ++k) {
                x += glyphs[k].advance;
            }
            // NOTE: a word moved down that alone is wider than the line breaks where it
            // overflows.
            if (cut < i && x + g.advance > limit + 0.01f) {
                close(i);
                line.first = i;
                x = 0.0f;
            }
        }
        x += g.advance;
        if (g.is_space) {
            word_start = i + 1;
        }
    }
    // The last line is closed even when it holds nothing: empty text gives one empty line, and a
    // newline at the end gives an empty line after it.
    close(glyphs.size());
    return lines;
}

/// The line's height above its baseline and below it (the tallest section on it; an empty
/// line takes the section it stands in).
std::pair<float, float> line_height(const ShapedText& text, const Line& l) {
    const auto& glyphs = text.glyphs;
    float ascent = 0.0f;
    float below = 0.0f;
    bool any = false;
    for (std::size_t i = l.first; i < l.last; ++i) {
        const LineMetrics& m = text.metrics[glyphs[i].section];
        ascent = std::max(ascent, m.ascent);
        below = std::max(below, m.descent + m.line_gap);
        any = true;
    }
    // An empty line has no glyphs to measure, so it takes the section of the newline that ends it,
    // or of the last glyph when it is the last line.
    if (!any && !text.metrics.empty()) {
        const std::uint32_t section = l.last < glyphs.size() ? glyphs[l.last].section
                                      : glyphs.empty()       ? 0
                                                             : glyphs.back().section;
        const LineMetrics& m =
            text.metrics[std::min<std::size_t>(section, text.metrics.size() - 1)];
        ascent = m.ascent;
        below = m.descent + m.line_gap;
    }
    return {ascent, below};
}

}  // namespace

ShapedText shape_text(TextEngine& engine, std::span<const TextSection> sections) {
    ShapedText shaped;
    std::vector<ShapedGlyph> run;
    for (std::uint32_t s = 0; s < sections.size(); ++s) {
        const TextSection& section = sections[s];
        // Pushed for every section, even one without text, so that a glyph's `section` indexes
        // both lists.
        shaped.metrics.push_back(engine.metrics(section.face, section.size));
        shaped.underlined.push_back(section.is_underlined);
        std::string_view rest = section.text;
        // Each piece between newlines is shaped apart, so kerning and ligatures don't cross a line
        // end or a section. Two newlines in a row leave an empty piece, which adds no glyphs.
        while (true) {
            const std::size_t newline = rest.find('\n');
            const std::string_view piece = rest.substr(0, newline);
            engine.shape(section.face, section.size, piece, run);
            for (const ShapedGlyph& g : run) {
                ShapedText::Glyph glyph;
                glyph.face = section.face;
                glyph.glyph = g.glyph;
                glyph.size = section.size;
                glyph.advance = g.advance;
                glyph.offset = g.offset;
                glyph.section = s;
                const char c = g.cluster < piece.size() ? piece[g.cluster] : '\0';
                glyph.is_space = c == ' ' || c == '\t';
                shaped.glyphs.push_back(glyph);
            }
            if (newline == std::string_view::npos) {
                break;
            }
            ShapedText::Glyph end;
            end.section = s;
            end.is_newline = true;
            shaped.glyphs.push_back(end);
            rest = rest.substr(newline + 1);
        }
    }
    return shaped;
}

TextLayoutInfo break_lines(const ShapedText& text, std::optional<float> width, TextLayout layout) {
    const auto& glyphs = text.glyphs;
    const std::vector<Line> lines = find_lines(text, width, layout);

    TextLayoutInfo info;
    float widest = 0.0f;
    for (const Line& l : lines) {
        widest = std::max(widest, l.width);
    }
    // A line can be wider than `width` when wrapping is off; the box then grows to it, so that no
    // line starts left of 0. In a box of 100, a line of 60 starts at 20 when centred and at 40
    // when aligned right.
    const float box = width ? std::max(*width, widest) : widest;
    float y = 0.0f;
    for (const Line& l : lines) {
        const auto [ascent, below] = line_height(text, l);
        const float baseline = y + ascent;
        float pen = layout.justify == Justify::Center  ? (box - l.width) / 2.0f
                    : layout.justify == Justify::Right ? box - l.width
                                                       : 0.0f;
        pen = std::round(pen);
        std::optional<UnderlineStroke> stroke;
        for (std::size_t i = l.first; i < l.last; ++i) {
            const ShapedText::Glyph& g = glyphs[i];
            if (!g.is_space) {
                PositionedGlyph placed;
                placed.face = g.face;
                placed.glyph = g.glyph;
                placed.size = g.size;
                placed.pen = glm::vec2(pen, baseline) + g.offset;
                placed.section = g.section;
                info.glyphs.push_back(placed);
            }
            // Spaces place no glyph but still carry the underline, so a stroke runs unbroken
            // between words. Neighbouring glyphs of one section share a stroke; a change of
            // section, a glyph without underline or the line's end closes it.
            if (g.section < text.underlined.size() && text.underlined[g.section]) {
                const LineMetrics& m = text.metrics[g.section];
                const float top = baseline + m.underline_position - m.underline_thickness / 2.0f;
                if (stroke && stroke->section == g.section) {
                    stroke->max.x = pen + g.advance;
                } else {
                    if (stroke) {
                        info.underlines.push_back(*stroke);
                    }
                    stroke =
                        UnderlineStroke{g.section, glm::vec2(pen, top),
                                        glm::vec2(pen + g.advance, top + m.underline_thickness)};
                }
            } else if (stroke) {
                info.underlines.push_back(*stroke);
                stroke.reset();
            }
            pen += g.advance;
        }
        if (stroke) {
            info.underlines.push_back(*stroke);
        }
        y = baseline + below;
    }
    info.line_count = static_cast<std::uint32_t>(lines.size());
    // The 0.001 keeps a tiny rounding excess from adding a pixel: 100.0005 gives 100, while 100.2
    // gives 101.
    info.size = glm::vec2(std::ceil(widest - 0.001f), std::ceil(y - 0.001f));
    return info;
}

namespace detail {

glm::vec2 measure_text_block(const ShapedText& text, std::optional<float> width,
                             TextLayout layout) {
    float widest = 0.0f;
    float y = 0.0f;
    // These sums must stay the same as those in break_lines, or a node would be measured at one
    // size and filled at another.
    for (const Line& l : find_lines(text, width, layout)) {
        widest = std::max(widest, l.width);
        const auto [ascent, below] = line_height(text, l);
        const float baseline = y + ascent;
        y = baseline + below;
    }
    return glm::vec2(std::ceil(widest - 0.001f), std::ceil(y - 0.001f));
}

float longest_word(const ShapedText& text) {
    float widest = 0.0f;
    float word = 0.0f;
    // Section borders don't end a word, just as find_lines doesn't break there.
    for (const ShapedText::Glyph& glyph : text.glyphs) {
        if (glyph.is_space || glyph.is_newline) {
            word = 0.0f;
            continue;
        }
        word += glyph.advance;
        widest = std::max(widest, word);
    }
    return widest;
}

}  // namespace detail

}  // namespace vornhall::ui
