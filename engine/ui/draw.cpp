/*
 * Turns laid-out UI nodes into lists of quads in the render world, one for the window and one for
 * each image that nodes draw into. `extract_ui` empties the lists, walks the stack in order and
 * pushes each node's parts back to front through one `Builder`. Glyph quads carry texel positions
 * until the walk ends, because the atlas may still grow; then they are divided by its final size
 * and the atlas is uploaded. `upload_ui_images` sets the image handles that the walk reads, so it
 * has to run first for an image to show in the same frame. `UiDrawCache` keeps the atlas image and
 * gradient ramps between frames.
 */
#include "engine/ui/draw.hpp"

#include <algorithm>
#include <cmath>

#include "engine/ui/ui_internal.hpp"

namespace vornhall::ui {

namespace {

using namespace vornhall::ecs;
using render::UiQuad;
using render::UiQuadKind;

// Expects linear light, not sRGB. Each row of weights adds up to 1, so white (1, 1, 1) gives l = m
// = s = 1 and comes out as lightness 1 with both colour axes at 0.
glm::vec3 linear_to_oklab(glm::vec3 c) {
    const float l = std::cbrt(0.4122214708f * c.r + 0.5363325363f * c.g + 0.0514459929f * c.b);
    const float m = std::cbrt(0.2119034982f * c.r + 0.6806995451f * c.g + 0.1073969566f * c.b);
    const float s = std::cbrt(0.0883024619f * c.r + 0.2817188376f * c.g + 0.6299787005f * c.b);
    return {0.2104542553f * l + 0.7936177850f * m - 0.0040720468f * s,
            1.9779984951f * l - 2.4285922050f * m + 0.4505937099f * s,
            0.0259040371f * l + 0.7827717662f * m - 0.8086757660f * s};
}

// The inverse of `linear_to_oklab`. A mixed colour can land outside 0..1 here, so the caller
// clamps it. The bases may be negative, which `std::pow` accepts because the exponent is a whole
// number.
glm::vec3 oklab_to_linear(glm::vec3 c) {
    const float l = std::pow(c.x + 0.3963377774f * c.y + 0.2158037573f * c.z, 3.0f);
    const float m = std::pow(c.x - 0.1055613458f * c.y - 0.0638541728f * c.z, 3.0f);
    const float s = std::pow(c.x - 0.0894841775f * c.y - 1.2914855480f * c.z, 3.0f);
    return {4.0767416621f * l - 3.3077115913f * m + 0.2309699292f * s,
            -1.2684380046f * l + 2.6097574011f * m - 0.3413193965f * s,
            -0.0041960863f * l - 0.7034186147f * m + 1.7076147010f * s};
}

/// Mixes two sRGB colours at `t` in `space`; the result is sRGB.
Color mix_colors(Color a, Color b, float t, InterpolationColorSpace space) {
    // Alpha is mixed on its own and does not weight the colours: in `Srgb`, half way from opaque
    // white to `transparent` is (0.5, 0.5, 0.5, 0.5).
    const float alpha = a.a + (b.a - a.a) * t;
    switch (space) {
        case InterpolationColorSpace::Srgb:
            return Color(glm::vec3(a) + (glm::vec3(b) - glm::vec3(a)) * t, alpha);
        case InterpolationColorSpace::LinearRgb: {
            const glm::vec3 la(to_linear(a));
            const glm::vec3 lb(to_linear(b));
            const glm::vec3 mixed = la + (lb - la) * t;
            return Color(linear_to_srgb(mixed.r), linear_to_srgb(mixed.g), linear_to_srgb(mixed.b),
                         alpha);
        }
        case InterpolationColorSpace::Oklab: {
            const glm::vec3 oa = linear_to_oklab(glm::vec3(to_linear(a)));
            const glm::vec3 ob = linear_to_oklab(glm::vec3(to_linear(b)));
            // A straight line through Oklab between two displayable colours can leave the
            // displayable range, so the channels are brought back before they are encoded.
            const glm::vec3 mixed = glm::clamp(oklab_to_linear(oa + (ob - oa) * t), 0.0f, 1.0f);
            return Color(linear_to_srgb(mixed.r), linear_to_srgb(mixed.g), linear_to_srgb(mixed.b),
                         alpha);
        }
    }
    // Reached only when `space` holds a value outside the enumerators.
    return a;
}

/// Builds the quads of one frame.
struct Builder {
    // Borrowed, and set again for each node together with `factor`, so no pointer into a target's
    // list is held while another target's list is being added.
    render::UiDrawList* list_ptr;
    TextEngine& engine;
    // Surface pixels per style pixel for the current node; lengths from styles are multiplied by
    // it, while `ComputedNode` sizes already are in surface pixels.
    float factor = 1.0f;

    // Starts each quad of a node. Coordinates are relative to the node's centre, and the axes and
    // translation place them on the surface. `rect` holds a corner and a size, so a 100 × 40 node
    // gives (-50, -20, 100, 40), whereas `clip` holds two corners.
    UiQuad base(const ComputedNode& node, const UiGlobalTransform& global) const {
        UiQuad quad;
        quad.rect = glm::vec4(-node.size * 0.5f, node.size);
        quad.axes = glm::vec4(global.x_axis, global.y_axis);
        quad.translation = global.translation;
        if (node.clip) {
            quad.clip = glm::vec4(node.clip->min, node.clip->max);
        }
        return quad;
    }

    glm::vec4 radii(const BorderRadius* radius, glm::vec2 size) const {
        if (radius == nullptr) {
            return glm::vec4(0.0f);
        }
        // Percentages refer to the smaller side: 50% on a 200 × 40 node gives a radius of 20. The
        // order is clockwise from the top left.
        const float basis = std::min(size.x, size.y);
        return glm::vec4(detail::resolve_length(radius->top_left, factor, basis),
                         detail::resolve_length(radius->top_right, factor, basis),
                         detail::resolve_length(radius->bottom_right, factor, basis),
                         detail::resolve_length(radius->bottom_left, factor, basis));
    }

    // Takes the quad by value, so the caller's frame stays untouched and can serve the next glyph.
    void glyph(UiQuad quad, FontId face, std::uint32_t glyph_index, float size, glm::vec2 pen,
               glm::vec4 color) {
        const AtlasGlyph entry = engine.glyph(face, glyph_index, size);
        // Glyphs without pixels, such as a space, need no quad; the caller moves its pen on
        // regardless.
        if (entry.size.x == 0 || entry.size.y == 0) {
            return;
        }
        // The pen is rounded to whole pixels before the bearing is added, so that on an unrotated,
        // unscaled node the atlas texels line up with the pixels and the text stays sharp.
        const glm::vec2 at = glm::round(pen) + entry.bearing;
        quad.rect = glm::vec4(at, glm::vec2(entry.size));
        // NOTE: texel positions for now; divided by the atlas size once every glyph is in.
        quad.uv = glm::vec4(glm::vec2(entry.position), glm::vec2(entry.position + entry.size));
        quad.color = color;
        quad.params = glm::vec4(static_cast<float>(UiQuadKind::Glyph), 0.0f, 0.0f, 0.0f);
        list().push(quad, atlas);
    }

    // `extract_ui` fills this struct by position (list, engine, factor, atlas), so the order of
    // the data members matters.
    render::Handle<render::Image> atlas;

    [[nodiscard]] render::UiDrawList& list() const { return *list_ptr; }
};

/// Whether every texel that drawing `src` of `image` into pieces of `dst_size` pixels can read
/// is fully transparent: the texels under `src`, one more around it for filtering, on every
/// level that such a piece samples and one more. Such a piece leaves every pixel as it was.
bool is_transparent(const render::Image& image, const Rect& src, glm::vec2 dst_size) {
    // False means "draw it", the answer for whatever can't be checked: no pixel data at hand,
    // several layers, or a format other than four bytes per texel.
    if (!image.data || image.depth_or_layers != 1 ||
        (image.format != render::PixelFormat::Rgba8Unorm &&
         image.format != render::PixelFormat::Rgba8UnormSrgb)) {
        return false;
    }
    // `src` can run backwards, for instance when the left and right cuts of a nine-slice overlap.
    const glm::vec2 low = glm::min(src.min, src.max);
    const glm::vec2 high = glm::max(src.min, src.max);
    const glm::vec2 texels_a_pixel = (high - low) / glm::max(dst_size, glm::vec2(1e-3f));
    // Example: 64 texels over 16 pixels are 4 texels a pixel, so the level is 2 and levels 0 to 3
    // are checked. Enlarged pieces are held at level 0, which checks levels 0 and 1, as far as the
    // image has them.
    const float lod = std::log2(std::max({texels_a_pixel.x, texels_a_pixel.y, 1.0f}));
    const auto levels = std::min(image.mip_level_count,
                                 static_cast<std::uint32_t>(std::ceil(lod)) + 2);
    for (std::uint32_t level = 0; level < levels; ++level) {
        // Each level halves the size, but no side goes below one texel.
        const int width = std::max(1, static_cast<int>(image.width >> level));
        const int height = std::max(1, static_cast<int>(image.height >> level));
        const std::span<const std::uint8_t> bytes = image.level_bytes(level);
        // A level with too few bytes can't be proved clear. Widening to `std::size_t` first keeps
        // the product from overflowing an int.
        if (bytes.size() < static_cast<std::size_t>(width) * height * 4) {
            return false;
        }
        const float scale = 1.0f / static_cast<float>(1u << level);
        // Brings the rectangle to this level and adds one texel all round, kept inside the image.
        // On level 1, texels 10 to 20 become 5 to 10, then 4 to 11 with the end excluded.
        const int x0 = std::max(0, static_cast<int>(std::floor(low.x * scale)) - 1);
        const int y0 = std::max(0, static_cast<int>(std::floor(low.y * scale)) - 1);
        const int x1 = std::min(width, static_cast<int>(std::ceil(high.x * scale)) + 1);
        const int y1 = std::min(height, static_cast<int>(std::ceil(high.y * scale)) + 1);
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                // Alpha is the fourth byte of a texel in both accepted formats.
                if (bytes[(static_cast<std::size_t>(y) * width + x) * 4 + 3] != 0) {
                    return false;
                }
            }
        }
    }
    return true;
}

/// Pushes the pieces of `image` over the padding box at `origin` of `size`; a stretched image
/// that fills the whole node (no border) gets the node's corner `radii`.
void push_image(Builder& builder, UiQuad quad, const ImageNode& image,
                const render::RenderWorld& world, glm::vec2 origin, glm::vec2 size,
                glm::vec4 radii) {
    // The handle may name no image in the render world, for instance while a texture is still
    // loading; the node then draws no image, and an empty image is treated alike.
    const render::Image* pixels = world.images.get(image.image);
    if (pixels == nullptr || pixels->width == 0 || pixels->height == 0) {
        return;
    }
    const glm::vec2 texture_size(static_cast<float>(pixels->width),
                                 static_cast<float>(pixels->height));
    Rect source{glm::vec2(0.0f), texture_size};
    // An explicit `rect` wins over an atlas cell. Cells need positive counts, as the code below
    // divides by them.
    if (image.rect) {
        source = *image.rect;
    } else if (image.atlas_cell && image.atlas_cell->columns > 0 && image.atlas_cell->rows > 0) {
        const glm::vec2 cell =
            texture_size / glm::vec2(static_cast<float>(image.atlas_cell->columns),
                                     static_cast<float>(image.atlas_cell->rows));
        // With 4 columns, index 6 is column 2 of row 1; in a 256 × 128 image of 4 × 2 cells that
        // is the texels from (128, 64) to (192, 128).
        const int column = image.atlas_cell->index % image.atlas_cell->columns;
        const int row = image.atlas_cell->index / image.atlas_cell->columns;
        source.min = cell * glm::vec2(static_cast<float>(column), static_cast<float>(row));
        source.max = source.min + cell;
    }
    quad.color = to_linear(image.color);
    quad.params = glm::vec4(static_cast<float>(UiQuadKind::Box), 0.0f, 0.0f, 0.0f);
    // One piece: `dst` on the node (from `origin`) shows `src` texels.
    auto piece = [&](Rect dst, Rect src) {
        // Slices with a cut of 0 have no width or height and are dropped here, so the nine-slice
        // loop needs no check of its own.
        if (dst.is_empty()) {
            return;
        }
        UiQuad part = quad;
        // NOTE: stretched slices sample half a texel inside, so filtering never reads the
        // neighbouring slice.
        if (image.mode == ImageMode::Sliced || image.mode == ImageMode::HorizontalBar) {
            // The inset is at most a quarter of the slice. A slice one texel wide gives up 0.25 on
            // either side and keeps half a texel, where a fixed 0.5 would leave nothing.
            const glm::vec2 inset = glm::min(glm::vec2(0.5f), glm::abs(src.max - src.min) * 0.25f);
            src.min += inset;
            src.max -= inset;
        }
        glm::vec2 d_min = dst.min;
        glm::vec2 d_max = dst.max;
        // NOTE: a flip mirrors each piece's place in the node and reverses its texels.
        if (image.flip_x) {
            // In a node 100 wide, a piece from 0 to 30 moves to 70 to 100. The texels are swapped
            // after the inset above, which would widen a reversed range instead of narrowing it.
            d_min.x = size.x - dst.max.x;
            d_max.x = size.x - dst.min.x;
            std::swap(src.min.x, src.max.x);
        }
        if (image.flip_y) {
            d_min.y = size.y - dst.max.y;
            d_max.y = size.y - dst.min.y;
            std::swap(src.min.y, src.max.y);
        }
        part.rect = glm::vec4(origin + d_min, d_max - d_min);
        // Texture coordinates are fractions of the whole image, even when a rectangle or an atlas
        // cell is shown, and run backwards on a flipped axis.
        part.uv = glm::vec4(src.min / texture_size, src.max / texture_size);
        builder.list().push(part, image.image);
    };
    // Fills `dst` with `src` repeated at `tile` size.
    auto tile = [&](Rect dst, Rect src, glm::vec2 tile_size) {
        // Stops tiles of half a pixel or less: a size of 0 would never advance the loops, and a
        // tiny one would flood the list with quads.
        if (tile_size.x <= 0.5f || tile_size.y <= 0.5f) {
            return;
        }
        // The small tolerance keeps rounding in the running sum from adding a sliver of a tile at
        // the far edge.
        for (float y = dst.min.y; y < dst.max.y - 0.01f; y += tile_size.y) {
            for (float x = dst.min.x; x < dst.max.x - 0.01f; x += tile_size.x) {
                // The last tile is cut at the edge and its texels are cut in proportion. Tiles of
                // 32 over a width of 100 make four, the last 4 pixels wide and showing 4 / 32 =
                // one eighth of the source.
                const glm::vec2 end = glm::min(glm::vec2(x, y) + tile_size, dst.max);
                const glm::vec2 part = (end - glm::vec2(x, y)) / tile_size;
                piece(Rect{glm::vec2(x, y), end},
                      Rect{src.min, src.min + (src.max - src.min) * part});
            }
        }
    };
    const Rect whole{glm::vec2(0.0f), size};
    switch (image.mode) {
        case ImageMode::Auto:
        case ImageMode::Stretch:
            // NOTE: one piece over the whole node rounds as the node's background does.
            quad.radii = radii;
            piece(whole, source);
            break;
        case ImageMode::Tiled:
            // The tile is sized in surface pixels: a source 16 texels wide at factor 2 and stretch
            // 1 repeats every 32 pixels. The lower bound keeps the scale above zero.
            tile(whole, source,
                 source.size() * builder.factor * std::max(image.stretch_value, 0.01f));
            break;
        case ImageMode::Sliced:
        case ImageMode::HorizontalBar: {
            const bool is_bar = image.mode == ImageMode::HorizontalBar;
            const SliceBorder& cut = image.slice;
            // A bar has no top or bottom cut, so the upper and lower rows of the grid below are
            // empty and the middle row takes the full height.
            const float top = is_bar ? 0.0f : cut.top;
            const float bottom = is_bar ? 0.0f : cut.bottom;
            // NOTE: corners shrink to fit small nodes and grow at most to `max_corner_scale`.
            float scale = builder.factor;
            // The lower bounds avoid a division by zero when nothing is cut; the fit is then so
            // large that it sets no practical limit.
            const float fit_x = size.x / std::max(cut.left + cut.right, 1e-3f);
            const float fit_y = size.y / std::max(top + bottom, 1e-3f);
            // With cuts of 16 and 16 on a node 24 wide, `fit_x` is 0.75, so the ends shrink to 12
            // each and just meet instead of overlapping.
            scale = std::min({scale * 1.0f, fit_x, fit_y});
            scale = std::min(scale, image.max_corner_scale * builder.factor);
            // Four grid lines per axis, where slice i lies between lines i and i + 1. Lines on the
            // node are in scaled pixels, those in the source in plain texels. At scale 1, cuts of
            // 16 in a source 48 wide on a node 200 wide give 0, 16, 184, 200 and 0, 16, 32, 48.
            const float xs[4] = {0.0f, cut.left * scale, size.x - cut.right * scale, size.x};
            const float ys[4] = {0.0f, top * scale, size.y - bottom * scale, size.y};
            const float us[4] = {source.min.x, source.min.x + cut.left, source.max.x - cut.right,
                                 source.max.x};
            const float vs[4] = {source.min.y, source.min.y + top, source.max.y - bottom,
                                 source.max.y};
            for (int row = 0; row < 3; ++row) {
                for (int column = 0; column < 3; ++column) {
                    const Rect dst{glm::vec2(xs[column], ys[row]),
                                   glm::vec2(xs[column + 1], ys[row + 1])};
                    const Rect src{glm::vec2(us[column], vs[row]),
                                   glm::vec2(us[column + 1], vs[row + 1])};
                    const bool is_centre = row == 1 && column == 1;
                    // NOTE: a frame's art often leaves its centre clear; tiling it would
                    // draw hundreds of quads that change no pixel.
                    const bool is_tiled = is_centre && !is_bar && image.stretch_value > 0.0f &&
                                          image.stretch_value != 1.0f;
                    // The size at which the centre is really drawn, tile or whole, because it
                    // decides which mip levels `is_transparent` has to look at.
                    const glm::vec2 piece_size =
                        is_tiled ? src.size() * builder.factor * image.stretch_value : dst.size();
                    // Only the centre is tested, which limits the scan of texels to one slice per
                    // image.
                    if (is_centre && is_transparent(*pixels, src, glm::abs(piece_size))) {
                        continue;
                    }
                    if (is_tiled) {
                        tile(dst, src, src.size() * builder.factor * image.stretch_value);
                    } else {
                        piece(dst, src);
                    }
                }
            }
            break;
        }
    }
}

void push_text(Builder& builder, const UiQuad& frame, const ComputedNode& node,
               const TextLayoutInfo& info, const TextShadow* shadow,
               const ecs::Query<const TextColor&>& colors) {
    // Glyph and underline positions are relative to the content box, while quads are relative to
    // the node's centre; `origin` leads from one to the other.
    const glm::vec2 origin = -node.size * 0.5f + glm::vec2(node.border.left + node.padding.left,
                                                           node.border.top + node.padding.top);
    std::vector<glm::vec4> section_colors;
    // Colours are looked up once per section, and glyphs and underlines then index the result. The
    // push for a section without a `TextColor` must stay, or later indices would shift.
    for (ecs::Entity section : info.sections) {
        auto color = colors.get(section);
        section_colors.push_back(to_linear(color ? color->color : white));
    }
    auto color_of = [&](std::uint32_t section) {
        // An index beyond the sections falls back to opaque white.
        return section < section_colors.size() ? section_colors[section] : glm::vec4(1.0f);
    };
    // All shadow glyphs go in before the first real one, so a letter's shadow can't cover its
    // neighbour. The shadow has one colour for all sections.
    if (shadow != nullptr) {
        const glm::vec2 offset = shadow->offset * builder.factor;
        const glm::vec4 color = to_linear(shadow->color);
        for (const PositionedGlyph& g : info.glyphs) {
            builder.glyph(frame, g.face, g.glyph, g.size, origin + g.pen + offset, color);
        }
    }
    for (const PositionedGlyph& g : info.glyphs) {
        builder.glyph(frame, g.face, g.glyph, g.size, origin + g.pen, color_of(g.section));
    }
    // Underlines come after the glyphs, so they lie over letters that reach below the baseline.
    for (const UnderlineStroke& stroke : info.underlines) {
        UiQuad line = frame;
        line.rect = glm::vec4(origin + stroke.min, stroke.max - stroke.min);
        line.color = color_of(stroke.section);
        line.params = glm::vec4(0.0f);
        builder.list().push(line);
    }
}

// Draws the selection, the text, the underline of text being composed and the caret, in that
// order, so that each lies over the ones before.
void push_text_input(Builder& builder, const UiQuad& frame, const ComputedNode& node,
                     const TextInput& field, const TextInputState& state, FontId face, float size,
                     glm::vec4 color, bool is_focused) {
    const glm::vec2 content_min =
        -node.size * 0.5f +
        glm::vec2(node.border.left + node.padding.left, node.border.top + node.padding.top);
    const glm::vec2 content_size = node.size - node.border.sum() - node.padding.sum();
    UiQuad clipped = frame;
    // NOTE: the field's text is cut at its content box (on the surface, before transforms).
    const glm::vec2 box_min = node.position + content_min;
    // The clip is in surface coordinates, unlike the quad's `rect`. `content_min` counts from the
    // node's centre, so `node.position` has to be that centre for the sum to be right.
    glm::vec4 clip(box_min, box_min + content_size);
    // Intersects the inherited clip with the content box: (0, 0) to (100, 100) and (80, 10) to
    // (140, 30) leave (80, 10) to (100, 30).
    clipped.clip =
        glm::vec4(glm::max(glm::vec2(frame.clip), glm::vec2(clip)),
                  glm::min(glm::vec2(frame.clip.z, frame.clip.w), glm::vec2(clip.z, clip.w)));
    const detail::ShownText shown = detail::shown_text(field, state);
    // Tests the shown text rather than the stored one, so the placeholder gives way as soon as
    // there is something on show.
    const bool is_placeholder = shown.text.empty() && !field.placeholder.empty();
    const std::string& text = is_placeholder ? field.placeholder : shown.text;
    const LineMetrics metrics = builder.engine.metrics(face, size);
    // Centres the line in the box: with a height of 30, ascent 12 and descent 4, the baseline is
    // (30 - 16) / 2 + 12 = 19 below the top.
    const float baseline =
        content_min.y + (content_size.y - metrics.ascent - metrics.descent) / 2.0f + metrics.ascent;
    // The placeholder ignores the scroll, so it starts at the left edge.
    const float left = content_min.x - (is_placeholder ? 0.0f : state.scroll);
    // Built from the shown text even when the placeholder is drawn, since caret and selection
    // refer to the field's own text.
    const auto stops = detail::caret_stops(builder.engine, face, size, shown.text);
    // An offset without a caret stop falls back to the end of the text, or to 0 when there are no
    // stops.
    auto x_at = [&](std::size_t offset) {
        return detail::caret_stop_x(stops, offset)
            .value_or(stops.empty() ? 0.0f : stops.back().second);
    };
    const float line_top = baseline - metrics.ascent;
    const float line_height = metrics.ascent + metrics.descent;
    // The caret can lie before the anchor when the selection was made backwards, hence the smaller
    // and larger of the two. Stored offsets go through `shown_offset` first, as the stops belong
    // to the shown text.
    if (is_focused && state.anchor && *state.anchor != state.caret) {
        const float x0 =
            x_at(detail::shown_offset(field, state, std::min(*state.anchor, state.caret)));
        const float x1 =
            x_at(detail::shown_offset(field, state, std::max(*state.anchor, state.caret)));
        UiQuad selection = clipped;
        selection.rect = glm::vec4(left + x0, line_top, x1 - x0, line_height);
        selection.color = to_linear(field.selection_color);
        selection.params = glm::vec4(0.0f);
        builder.list().push(selection);
    }
    std::vector<ShapedGlyph> glyphs;
    builder.engine.shape(face, size, text, glyphs);
    const glm::vec4 text_color = is_placeholder ? to_linear(field.placeholder_color) : color;
    float pen = 0.0f;
    // The pen adds up unrounded advances and `Builder::glyph` rounds each position by itself, so
    // rounding errors don't grow along the line.
    for (const ShapedGlyph& g : glyphs) {
        builder.glyph(clipped, face, g.glyph, size, glm::vec2(left + pen, baseline) + g.offset,
                      text_color);
        pen += g.advance;
    }
    // An empty range means that nothing is being composed.
    if (shown.preedit_end > shown.preedit_start) {
        const float x0 = x_at(shown.preedit_start);
        const float x1 = x_at(shown.preedit_end);
        UiQuad underline = clipped;
        underline.rect = glm::vec4(left + x0, baseline + metrics.underline_position, x1 - x0,
                                   metrics.underline_thickness);
        underline.color = color;
        underline.params = glm::vec4(0.0f);
        builder.list().push(underline);
    }
    if (is_focused) {
        UiQuad caret_quad = clipped;
        // `preedit_end` serves as the caret's place with or without a composition, so `shown_text`
        // must set it in both cases. With the placeholder on show the caret waits at the start.
        const float x = is_placeholder ? 0.0f : x_at(shown.preedit_end);
        // Rounded to a whole pixel and at least one pixel wide, so the caret stays crisp at small
        // scales.
        caret_quad.rect =
            glm::vec4(std::round(left + x), line_top, std::max(1.0f, builder.factor), line_height);
        const bool is_composing = shown.preedit_end > shown.preedit_start;
        caret_quad.color =
            to_linear(is_composing ? field.composing_caret_color : field.caret_color);
        caret_quad.params = glm::vec4(0.0f);
        builder.list().push(caret_quad);
    }
}

}  // namespace

// Bakes the stops into a strip of 256 × 1 texels. Kind, angle and centre have no effect here; they
// travel in the quad. The bytes are sRGB, as `mix_colors` returns, and the image format says so.
render::Image make_gradient_ramp(const Gradient& gradient) {
    constexpr int width = 256;
    render::Image image;
    image.width = width;
    image.height = 1;
    image.format = render::PixelFormat::Rgba8UnormSrgb;
    render::Sampler sampler;
    // Positions beyond either end keep the end colour instead of wrapping round to the other one.
    sampler.address_u = render::AddressMode::ClampToEdge;
    sampler.address_v = render::AddressMode::ClampToEdge;
    image.sampler = sampler;
    std::vector<std::uint8_t> bytes(width * 4, 0);
    // Stop positions: the first defaults to 0, the last to 1, others spread evenly, and
    // each is at least the one before.
    std::vector<ColorStop> stops = gradient.stops;
    // Gives an empty gradient one clear stop, because `front()` and `back()` below need an
    // element.
    if (stops.empty()) {
        stops.push_back(ColorStop{transparent, 0.0f});
    }
    std::vector<float> at(stops.size(), 0.0f);
    std::vector<bool> known(stops.size(), false);
    for (std::size_t i = 0; i < stops.size(); ++i) {
        if (stops[i].position) {
            at[i] = *stops[i].position;
            known[i] = true;
        }
    }
    // The front goes first: a single stop is also the back, and is then already known at 0 rather
    // than placed at 1.
    if (!known.front()) {
        at.front() = 0.0f;
        known.front() = true;
    }
    if (!known.back()) {
        // A first stop beyond 1 pushes the last one with it: from 1.2, the last also sits at 1.2.
        at.back() = std::max(1.0f, at.front());
        known.back() = true;
    }
    for (std::size_t i = 1; i < stops.size(); ++i) {
        if (known[i]) {
            // A stop placed before its predecessor is raised to it: 0.6 followed by 0.3 becomes
            // 0.6 twice, a hard edge.
            at[i] = std::max(at[i], at[i - 1]);
            continue;
        }
        std::size_t next = i;
        // Ends without a bounds check because the last stop was made known above.
        while (!known[next]) {
            ++next;
        }
        // Spreads a run of open stops evenly. With 0, two open stops and 0.9, i is 1 and `next` is
        // 3, so the step is 0.9 / 3 = 0.3 and the stops land at 0.3 and 0.6.
        const float step =
            (std::max(at[next], at[i - 1]) - at[i - 1]) / static_cast<float>(next - i + 1);
        for (std::size_t k = i; k < next; ++k) {
            at[k] = at[k - 1] + step;
            known[k] = true;
        }
    }
    for (int x = 0; x < width; ++x) {
        // Takes the colour at the texel's centre, so the first texel stands for 0.5 / 256.
        const float t = (static_cast<float>(x) + 0.5f) / static_cast<float>(width);
        Color c = stops.front().color;
        if (t >= at.back()) {
            c = stops.back().color;
        } else if (t > at.front()) {
            for (std::size_t i = 0; i + 1 < stops.size(); ++i) {
                // The range excludes its end, so two stops at one position form an empty range
                // that is skipped, and the colour jumps there.
                if (t >= at[i] && t < at[i + 1]) {
                    float u = (t - at[i]) / std::max(at[i + 1] - at[i], 1e-6f);
                    // Kept off 0 and 1, where the logarithm below would be infinite or make the
                    // division one by zero.
                    const float hint = std::clamp(stops[i].hint, 0.001f, 0.999f);
                    // NOTE: a hint moves the half-way point: u^(log 0.5 / log hint).
                    if (std::abs(hint - 0.5f) > 1e-4f) {
                        // With a hint of 0.25 the exponent is 0.5, so u = 0.25 becomes 0.5: the
                        // colours are half mixed a quarter of the way along.
                        u = std::pow(u, std::log(0.5f) / std::log(hint));
                    }
                    c = mix_colors(stops[i].color, stops[i + 1].color, u, gradient.color_space);
                    break;
                }
            }
        }
        for (int k = 0; k < 4; ++k) {
            // Clamped before rounding, since colours given outside 0..1 would not fit into a byte.
            bytes[static_cast<std::size_t>(x) * 4 + k] =
                static_cast<std::uint8_t>(std::lround(std::clamp(c[k], 0.0f, 1.0f) * 255.0f));
        }
    }
    image.data = std::move(bytes);
    return image;
}

namespace detail {

// Links each node's loaded `texture` to an image in the render world. A single asset event makes
// it visit all image nodes, because any of them may show that asset.
void upload_ui_images(Query<ImageNode&> nodes, Query<Entity, Changed<ImageNode>> changed,
                      Res<asset::Assets<asset::Image>> loaded,
                      MessageReader<asset::AssetEvent<asset::Image>> events,
                      OptResMut<render::RenderWorld> world_param,
                      ResMut<render::LoadedImages> render_images) {
    std::vector<asset::AssetId<asset::Image>> modified;
    bool has_news = false;
    // Events are read before the early return below, so this reader moves past them even when
    // there is no render world.
    for (const asset::AssetEvent<asset::Image>& event : events.read()) {
        has_news = true;
        if (event.kind == asset::AssetEventKind::Modified) {
            modified.push_back(event.id);
        }
    }
    if (!world_param || (!has_news && changed.is_empty())) {
        return;
    }
    // Plain access: calling this system must not by itself mark the render world or the image
    // table as changed.
    render::RenderWorld& world = world_param.bypass_change_detection();
    render::LoadedImages& images = render_images.bypass_change_detection();
    for (Mut<ImageNode> node : nodes) {
        const asset::AssetId<asset::Image> id = node.get().texture.id();
        // NOTE: a node draws nothing until its image has loaded, rather than a white box.
        if (id.is_null() || !loaded->contains(id)) {
            continue;
        }
        const render::Handle<render::Image> image =
            images.render_image(node.get().texture, *loaded, world);
        // Compares through `get()`, as writing through `node->` marks the node changed and would
        // cause a layout and a redraw each time for the same handle.
        if (node.get().image != image) {
            node->image = image;
        } else if (std::find(modified.begin(), modified.end(), id) != modified.end()) {
            // NOTE: the size may have changed, so the node is laid out and drawn again.
            node.set_changed();
        }
    }
}

// Decides whether the draw lists are out of date. Removed components are tracked next to changed
// ones, since a component that is gone no longer matches a `Changed` filter and what it drew would
// stay on screen.
bool ui_needs_redraw(
    Res<UiStack> stack, Res<InputFocus> focus, Res<UiScale> scale, Res<UiSurface> surface,
    Query<Entity, Or<Changed<ComputedNode>, Changed<UiGlobalTransform>, Changed<BackgroundColor>,
                     Changed<BorderColor>, Changed<BorderRadius>>>
        boxes,
    Query<Entity, Or<Changed<BoxShadow>, Changed<Outline>, Changed<BackgroundGradient>,
                     Changed<ImageNode>, Changed<TextColor>>>
        decorations,
    Query<Entity, Or<Changed<TextShadow>, Changed<TextLayoutInfo>, Changed<TextInput>,
                     Changed<TextInputState>, Changed<TextFont>>>
        texts,
    RemovedComponents<Node> removed_nodes, RemovedComponents<BackgroundColor> removed_backgrounds,
    RemovedComponents<BorderColor> removed_borders, RemovedComponents<BoxShadow> removed_shadows,
    RemovedComponents<Outline> removed_outlines,
    RemovedComponents<BackgroundGradient> removed_gradients,
    RemovedComponents<ImageNode> removed_images, RemovedComponents<TextShadow> removed_text_shadows,
    OptRes<render::RenderWorld> world, Local<bool> has_drawn) {
    // Returns before `has_drawn` is set, so the first call that finds a render world still asks
    // for a full draw.
    if (!world) {
        return false;
    }
    if (!*has_drawn) {
        *has_drawn = true;
        return true;
    }
    return stack.is_changed() || focus.is_changed() || scale.is_changed() || surface.is_changed() ||
           !boxes.is_empty() || !decorations.is_empty() || !texts.is_empty() ||
           !removed_nodes.is_empty() || !removed_backgrounds.is_empty() ||
           !removed_borders.is_empty() || !removed_shadows.is_empty() ||
           !removed_outlines.is_empty() || !removed_gradients.is_empty() ||
           !removed_images.is_empty() || !removed_text_shadows.is_empty();
}

namespace {

/// Makes sure the glyph atlas has an image to fill (a blank texel until the first glyph).
void ensure_atlas_image(UiDrawCache& cache, render::RenderWorld& world) {
    if (!cache.atlas.is_valid() || world.images.get(cache.atlas) == nullptr) {
        render::Image placeholder = render::make_solid_image(1, 1, glm::u8vec4(255, 255, 255, 0),
                                                             render::PixelFormat::Rgba8Unorm);
        cache.atlas = world.images.add(std::move(placeholder));
        // Forgets the last upload, so `upload_glyph_atlas` copies the existing glyphs into the new
        // image once the engine's revision differs from 0.
        cache.atlas_revision = 0;
    }
}

/// The list a node draws into: the window's, or its target image's own (made on first use),
/// which keeps the factor the node is laid out at less the UI scale `ui_scale`.
render::UiDrawList* draw_list_for(const ComputedNode& node, float ui_scale,
                                  render::RenderWorld& world) {
    // A node without a target image belongs to the window.
    if (!node.target.is_valid()) {
        return &world.ui;
    }
    auto part =
        std::find_if(world.ui_targets.begin(), world.ui_targets.end(),
                     [&](const render::UiTargetDrawList& p) { return p.target == node.target; });
    if (part == world.ui_targets.end()) {
        world.ui_targets.push_back(render::UiTargetDrawList{node.target, {}});
        part = world.ui_targets.end() - 1;
    }
    // Takes the UI scale back out of the node's factor: an inverse factor of 0.25 means 4, and
    // with a UI scale of 2 the target keeps 1 / (0.25 × 2) = 2. A zero on either side leaves the
    // previous value.
    if (node.inverse_scale_factor > 0.0f && ui_scale > 0.0f) {
        part->scale_factor = 1.0f / (node.inverse_scale_factor * ui_scale);
    }
    return &part->list;
}

void push_shadows(Builder& builder, const UiQuad& frame, const ComputedNode& node,
                  glm::vec4 radii, const BoxShadow& shadow) {
    for (const ShadowStyle& style : shadow.shadows) {
        // Percentages of spread, blur and horizontal offset refer to the node's width, those of
        // the vertical offset to its height.
        const float spread = resolve_length(style.spread_radius, builder.factor, node.size.x);
        UiQuad quad = frame;
        const glm::vec2 offset(resolve_length(style.x_offset, builder.factor, node.size.x),
                               resolve_length(style.y_offset, builder.factor, node.size.y));
        // The spread applies to each side, so 5 turns a 100 × 40 node into a 110 × 50 shadow,
        // moved by the offset. The radii grow by the same amount to keep the curves parallel.
        quad.rect = glm::vec4(-node.size * 0.5f - spread + offset, node.size + 2.0f * spread);
        quad.radii = radii + glm::vec4(spread);
        quad.color = to_linear(style.color);
        // The second value is half the blur radius: the default blur of 8 at factor 1 passes 4.
        quad.params = glm::vec4(
            static_cast<float>(UiQuadKind::Shadow),
            resolve_length(style.blur_radius, builder.factor, node.size.x) * 0.5f, 0.0f, 0.0f);
        builder.list().push(quad);
    }
}

void push_background(Builder& builder, const UiQuad& frame, glm::vec4 radii,
                     const BackgroundColor& background) {
    // A fully clear background costs no quad.
    if (background.color.a > 0.0f) {
        UiQuad quad = frame;
        quad.radii = radii;
        quad.color = to_linear(background.color);
        builder.list().push(quad);
    }
}

/// The ramp image of `gradient`, made once and kept (up to 256 ramps, then all are dropped).
render::Handle<render::Image> gradient_ramp(const Gradient& gradient, UiDrawCache& cache,
                                            render::RenderWorld& world) {
    // Matches on the whole gradient, angle and centre included, so two that differ in direction
    // alone each keep a ramp. The search is linear, which the limit of 256 keeps short.
    auto ramp = std::find_if(cache.ramps.begin(), cache.ramps.end(),
                             [&](const auto& entry) { return entry.first == gradient; });
    if (ramp == cache.ramps.end()) {
        if (cache.ramps.size() >= 256) {
            for (auto& [g, handle] : cache.ramps) {
                world.images.remove(handle);
            }
            cache.ramps.clear();
        }
        cache.ramps.emplace_back(gradient, world.images.add(make_gradient_ramp(gradient)));
        // Looked up afresh, because adding to the vector may have invalidated the earlier
        // iterator.
        ramp = cache.ramps.end() - 1;
    }
    return ramp->second;
}

void push_gradients(Builder& builder, const UiQuad& frame, glm::vec4 radii,
                    const BackgroundGradient& gradients, UiDrawCache& cache,
                    render::RenderWorld& world) {
    for (const Gradient& gradient : gradients.gradients) {
        const render::Handle<render::Image> ramp = gradient_ramp(gradient, cache, world);
        UiQuad quad = frame;
        quad.radii = radii;
        // White leaves the ramp's colours as they are.
        quad.color = glm::vec4(1.0f);
        const bool is_conic = gradient.kind == Gradient::Kind::Conic;
        // A conic gradient has no use for ordinary texture coordinates, so `uv` carries its centre
        // instead.
        quad.uv = is_conic ? glm::vec4(gradient.center, 0.0f, 0.0f) : quad.uv;
        quad.params = glm::vec4(static_cast<float>(is_conic ? UiQuadKind::ConicGradient
                                                            : UiQuadKind::LinearGradient),
                                0.0f, gradient.angle, 0.0f);
        builder.list().push(quad, ramp);
    }
}

/// One quad for a border of one colour, else one per coloured side.
void push_border(Builder& builder, const UiQuad& frame, const ComputedNode& node,
                 glm::vec4 radii, const BorderColor& border_color) {
    // Widths and `sides` both run left, top, right, bottom. The side number below depends on that
    // order, so the two must change together.
    const glm::vec4 widths(node.border.left, node.border.top, node.border.right,
                           node.border.bottom);
    if ((widths.x + widths.y + widths.z + widths.w) <= 0.0f) {
        return;
    }
    const Color sides[4] = {border_color.left, border_color.top, border_color.right,
                            border_color.bottom};
    const bool is_uniform = sides[0] == sides[1] && sides[1] == sides[2] && sides[2] == sides[3];
    for (int side = 0; side < (is_uniform ? 1 : 4); ++side) {
        // Skips clear sides one by one; a uniform clear border therefore draws nothing.
        if (sides[side].a <= 0.0f) {
            continue;
        }
        UiQuad quad = frame;
        quad.radii = radii;
        // A clear fill, so the quad adds just the border and leaves the background drawn earlier
        // visible.
        quad.color = glm::vec4(0.0f);
        quad.border = widths;
        quad.border_color = to_linear(sides[side]);
        // 0 stands for all sides at once; otherwise 1 is left, 2 top, 3 right and 4 bottom.
        quad.params.w = is_uniform ? 0.0f : static_cast<float>(side + 1);
        builder.list().push(quad);
    }
}

void push_outline(Builder& builder, const UiQuad& frame, const ComputedNode& node,
                  glm::vec4 radii, const Outline& outline) {
    if (outline.color.a <= 0.0f) {
        return;
    }
    const float width = resolve_length(outline.width, builder.factor, node.size.x);
    const float offset = resolve_length(outline.offset, builder.factor, node.size.x);
    UiQuad quad = frame;
    // An outline of width 2 and offset 3 grows a 100 × 40 node to 110 × 50. Its 2 pixel border
    // lies at the outer edge, which leaves the gap of 3 next to the node.
    const float grow = width + offset;
    quad.rect = glm::vec4(-node.size * 0.5f - grow, node.size + 2.0f * grow);
    quad.radii = radii + glm::vec4(grow);
    quad.color = glm::vec4(0.0f);
    quad.border = glm::vec4(width);
    quad.border_color = to_linear(outline.color);
    builder.list().push(quad);
}

/// Glyph texel positions become texture coordinates now that the atlas is final.
void finish_glyph_uvs(render::UiDrawList& list, const GlyphAtlasImage& atlas) {
    // Must run once per list and frame: a second pass would divide the coordinates again.
    const glm::vec2 atlas_size(static_cast<float>(atlas.width), static_cast<float>(atlas.height));
    for (UiQuad& quad : list.quads) {
        // The kind is stored as a float, so adding 0.5 rounds it back to the nearest whole number.
        // Other quads already have their final coordinates and are left alone.
        if (static_cast<int>(quad.params.x + 0.5f) == static_cast<int>(UiQuadKind::Glyph)) {
            quad.uv /= glm::vec4(atlas_size, atlas_size);
        }
    }
}

/// Copies the glyph atlas into its image when glyphs were added.
void upload_glyph_atlas(const GlyphAtlasImage& atlas, UiDrawCache& cache,
                        render::RenderWorld& world) {
    // Equal revisions mean that the image already holds these glyphs, which spares a copy of the
    // atlas.
    if (atlas.revision == cache.atlas_revision) {
        return;
    }
    // Used without a null check because `ensure_atlas_image` ran earlier in the same `extract_ui`
    // call.
    render::Image* pixels = world.images.get_mut(cache.atlas);
    pixels->width = static_cast<std::uint32_t>(atlas.width);
    pixels->height = static_cast<std::uint32_t>(atlas.height);
    pixels->format = render::PixelFormat::Rgba8Unorm;
    render::Sampler sampler;
    sampler.address_u = render::AddressMode::ClampToEdge;
    sampler.address_v = render::AddressMode::ClampToEdge;
    pixels->sampler = sampler;
    pixels->mip_level_count = 1;
    // Copies the whole atlas, not just the new glyphs, since its size may have changed too.
    pixels->data = atlas.rgba;
    cache.atlas_revision = atlas.revision;
}

}  // namespace

// Rebuilds the lists from scratch on each call. The atlas image has to exist before the walk, as
// the builder copies its handle into the glyph quads.
void extract_ui(
    Res<UiStack> stack,
    Query<const ComputedNode&, const UiGlobalTransform&, const BackgroundColor*, const BorderColor*,
          const BorderRadius*, const BoxShadow*, const Outline*, const BackgroundGradient*,
          const ImageNode*>
        nodes,
    Query<const TextLayoutInfo&, const TextShadow*> texts, Query<const TextColor&> colors,
    Query<const TextInput&, const TextInputState&, const TextFont&, const TextColor&> fields,
    Res<InputFocus> focus, ResMut<UiText> text, Res<UiScale> scale, Res<UiSurface> surface,
    OptRes<asset::Assets<asset::FontBytes>> fonts, ResMut<UiDrawCache> cache_param,
    OptResMut<render::RenderWorld> world_param) {
    if (!world_param) {
        return;
    }
    render::RenderWorld& world = *world_param;
    // The cache and the text engine are updated without being marked changed, because filling them
    // while drawing is no change to the UI.
    UiDrawCache& cache = cache_param.bypass_change_detection();
    TextEngine& engine = text.bypass_change_detection().engine;
    ensure_atlas_image(cache, world);
    world.ui.clear();
    // The target lists are emptied but kept, so an image whose nodes have gone ends up with an
    // empty list rather than its old quads.
    for (render::UiTargetDrawList& part : world.ui_targets) {
        part.list.clear();
    }
    // Each node back to front: shadows, background, gradients, border, image, text, text
    // field, outline.
    Builder builder{&world.ui, engine, scale->value * surface->scale_factor, cache.atlas};
    for (ecs::Entity entity : stack->nodes) {
        // The stack can name an entity that lacks the needed components; it is passed over.
        auto found = nodes.get(entity);
        if (!found) {
            continue;
        }
        auto [node, global, background, border_color, radius, shadow, outline, gradients, image] =
            *found;
        // Skips the node's shadows and outline as well, even though those reach beyond its box.
        if (!node.is_visible || node.size.x <= 0.0f || node.size.y <= 0.0f) {
            continue;
        }
        // NOTE: nodes drawn into an image have that image's scale and their own list.
        builder.factor = 1.0f / node.inverse_scale_factor;
        builder.list_ptr = draw_list_for(node, scale->value, world);
        const UiQuad frame = builder.base(node, global);
        const glm::vec4 radii = builder.radii(radius, node.size);
        if (shadow != nullptr) {
            push_shadows(builder, frame, node, radii, *shadow);
        }
        if (background != nullptr) {
            push_background(builder, frame, radii, *background);
        }
        if (gradients != nullptr) {
            push_gradients(builder, frame, radii, *gradients, cache, world);
        }
        if (border_color != nullptr) {
            push_border(builder, frame, node, radii, *border_color);
        }
        if (image != nullptr) {
            // NOTE: images fill the padding box, so a nine-slice frame surrounds the content.
            const glm::vec2 origin = -node.size * 0.5f + node.border.start();
            // The node's size less its border on both sides, which leaves the padding inside.
            const glm::vec2 inside = node.size - node.border.sum();
            // Corners are rounded only when the image covers the whole node, since `radii`
            // describes the outer edge of the border.
            const bool fills_node = node.border.sum() == glm::vec2(0.0f);
            push_image(builder, frame, *image, world, origin, inside,
                       fills_node ? radii : glm::vec4(0.0f));
        }
        if (auto laid = texts.get(entity)) {
            auto [info, text_shadow] = *laid;
            push_text(builder, frame, node, info, text_shadow, colors);
        }
        if (auto field = fields.get(entity)) {
            auto [input, state, font, color] = *field;
            // The store of loaded fonts is optional, so `resolve_font` may be handed a null
            // pointer.
            const FontId face = resolve_font(engine, font, fonts ? &fonts.get() : nullptr);
            push_text_input(builder, frame, node, input, state, face,
                            font.font_size * builder.factor, to_linear(color.color),
                            focus->entity == entity);
        }
        if (outline != nullptr) {
            push_outline(builder, frame, node, radii, *outline);
        }
    }
    // Both steps wait for the end of the walk: a glyph added by the last node can still change the
    // atlas size by which all the glyph quads are divided.
    finish_glyph_uvs(world.ui, engine.atlas());
    for (render::UiTargetDrawList& part : world.ui_targets) {
        finish_glyph_uvs(part.list, engine.atlas());
    }
    upload_glyph_atlas(engine.atlas(), cache, world);
}

}  // namespace detail
}  // namespace vornhall::ui
