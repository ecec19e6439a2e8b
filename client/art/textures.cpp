/*
 * Computes pictures entirely in code: draw_texture takes a TextureRecipe, asks texture_size for
 * the dimensions, fills a zeroed Canvas through the painter chosen by the recipe's kind, and moves
 * the bytes into an asset::Image. Painters walk the pixels, turn them into 0 to 1 coordinates with
 * uv, work out a float colour on the 0 to 255 scale and store it with Canvas::put, which rounds
 * and clamps. Variation comes from hashing lattice points with the recipe's seed, so equal recipes
 * give equal pictures. Several painters hold pixel constants that fit only the size texture_size
 * gives their kind, so the two must change together.
 */
#include "client/art/textures.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace vornhall::art {

namespace {

using Rgb = std::array<std::uint8_t, 3>;

/// An 8-bit RGBA picture being drawn.
struct Canvas {
    std::uint32_t width;
    std::uint32_t height;
    // Rows follow each other without padding, four bytes to a pixel, the row y = 0 first. The
    // constructor zeroes them, so a pixel that no painter writes stays transparent black.
    std::vector<std::uint8_t> rgba;

    Canvas(std::uint32_t w, std::uint32_t h) : width(w), height(h), rgba(std::size_t{w} * h * 4) {}

    // Colour channels are on the 0 to 255 scale but alpha on 0 to 1. There is no bounds check: the
    // caller must keep x below width and y below height, or the write lands in another row or past
    // the buffer.
    void put(std::uint32_t x, std::uint32_t y, std::array<float, 3> rgb, float alpha = 1.0F) {
        std::uint8_t* at = rgba.data() + (std::size_t{y} * width + x) * 4;
        for (std::size_t i = 0; i < 3; ++i) {
            at[i] = to_byte(rgb[i]);
        }
        at[3] = to_byte(alpha * 255.0F);
    }
    // Rounds before clamping, so painters may overshoot: 226 shaded by 1.15 is 259.9, which rounds
    // to 260 and is stored as 255. Negative values become 0, which also lets alpha formulas run
    // below zero.
    static std::uint8_t to_byte(float value) {
        return static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L));
    }
};

// A shade above 1 brightens and may pass 255. Nothing is clamped here, so later mixes still see
// the full value, and put cuts it off at the end.
std::array<float, 3> color(Rgb c, float shade = 1.0F) {
    return {c[0] * shade, c[1] * shade, c[2] * shade};
}
// A straight blend, a at t = 0 and b at t = 1. t is not clamped, so callers keep it within that
// range.
std::array<float, 3> mix(std::array<float, 3> a, std::array<float, 3> b, float t) {
    return {a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t};
}
// Eases from 0 at lo to 1 at hi with a flat slope at both ends, and stays at 0 or 1 beyond them.
// lo and hi must differ, since their difference is the divisor.
float smoothstep(float lo, float hi, float x) {
    const float t = std::clamp((x - lo) / (hi - lo), 0.0F, 1.0F);
    return t * t * (3.0F - 2.0F * t);
}

/// A hash of a lattice point to [0, 1).
float lattice(std::int64_t x, std::int64_t y, std::uint32_t seed) {
    // The casts to unsigned make the multiplications wrap around, which is well defined, where a
    // signed overflow would not be. Each input gets its own odd multiplier, so swapping x and y
    // gives another hash.
    std::uint64_t h = static_cast<std::uint64_t>(x) * 0x9E3779B97F4A7C15ULL ^
                      static_cast<std::uint64_t>(y) * 0xC2B2AE3D27D4EB4FULL ^
                      std::uint64_t{seed} * 0x165667B19E3779F9ULL;
    // The shifts and multiplications spread each input bit over the whole word; without them
    // neighbouring lattice points would give related values and the noise would show a pattern.
    h ^= h >> 30;
    h *= 0xBF58476D1CE4E5B9ULL;
    h ^= h >> 27;
    h *= 0x94D049BB133111EBULL;
    h ^= h >> 31;
    // The top 24 bits are kept because a float holds a 24-bit integer exactly. Scaled by 2 to the
    // power -24, the largest result is just under 1, so rounding never yields 1 itself.
    return static_cast<float>(h >> 40) * 0x1p-24F;
}

/// Smooth value noise that repeats every `period` lattice cells both ways.
float value_noise(float x, float y, std::int64_t period, std::uint32_t seed) {
    // floor rather than a plain cast, which would round negative coordinates towards zero and make
    // the two cells around 0 share an index.
    const auto fx = static_cast<std::int64_t>(std::floor(x));
    const auto fy = static_cast<std::int64_t>(std::floor(y));
    // The position inside the cell is eased, so the slope is zero at each lattice line and no
    // creases show where cells meet.
    const float sx = smoothstep(0.0F, 1.0F, x - static_cast<float>(fx));
    const float sy = smoothstep(0.0F, 1.0F, y - static_cast<float>(fy));
    // The second modulo handles negative values: with a period of 4, -1 % 4 is -1, plus 4 is 3, so
    // cell -1 is cell 3. In the same way the right neighbour of cell 3 is cell 0, which is what
    // makes the noise repeat.
    const auto wrap = [period](std::int64_t v) { return ((v % period) + period) % period; };
    const float a = lattice(wrap(fx), wrap(fy), seed);
    const float b = lattice(wrap(fx + 1), wrap(fy), seed);
    const float c = lattice(wrap(fx), wrap(fy + 1), seed);
    const float d = lattice(wrap(fx + 1), wrap(fy + 1), seed);
    // Blends a and b along x, then c and d along x, then the two results along y.
    return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

/// Three octaves of noise over [0, 1)² that tiles seamlessly, in [0, 1).
float grain(float u, float v, std::uint32_t seed, std::int64_t cells = 4) {
    float sum = 0.0F;
    float weight = 0.5F;
    std::int64_t period = cells;
    // Each octave has half the weight and twice the cells of the one before: with 4 cells the
    // periods are 4, 8 and 16. Scaling u and v by the same period makes the range 0 to 1 cover a
    // whole number of repeats, so every octave tiles.
    for (int octave = 0; octave < 3; ++octave) {
        sum += weight * value_noise(u * static_cast<float>(period), v * static_cast<float>(period),
                                    period, seed + static_cast<std::uint32_t>(octave));
        weight *= 0.5F;
        period *= 2;
    }
    // The weights 0.5, 0.25 and 0.125 add up to 0.875; dividing by that brings the sum back to the
    // full range. A change to the number of octaves changes this divisor too.
    return sum / 0.875F;
}

// Samples at the pixel's centre, so the result never reaches 0 or 1 and is symmetric about the
// middle: for 64 pixels it runs from 0.5 / 64 to 63.5 / 64.
float uv(std::uint32_t i, std::uint32_t size) {
    return (static_cast<float>(i) + 0.5F) / static_cast<float>(size);
}

// Splits the picture into four square quarters: cloth at the top left, plain third colour at the
// top right, darkened second colour at the bottom left and the face at the bottom right. half
// comes from the width alone, so the canvas has to be square for the quarters to fill it.
void draw_figure_skin(Canvas& c, const TextureRecipe& r) {
    const std::uint32_t half = c.width / 2;
    for (std::uint32_t y = 0; y < c.height; ++y) {
        for (std::uint32_t x = 0; x < c.width; ++x) {
            // The noise becomes a shade between 0.85 and 1.15, centred on 1, so the recipe's
            // colours keep their average brightness.
            const float n = 0.85F + 0.3F * grain(uv(x, c.width), uv(y, c.height), r.seed);
            const std::uint32_t lx = x % half;
            const std::uint32_t ly = y % half;
            // A border two pixels wide around each quarter, darkened by 35% when the pixel is
            // written. It is taken from the position in the quarter, so every part gets its own
            // outline.
            const bool edge = lx < 2 || ly < 2 || lx >= half - 2 || ly >= half - 2;
            std::array<float, 3> rgb{};
            if (y < half && x < half) {
                // Cloth: the body colour with a band of the second colour across it.
                rgb = (ly > half * 5 / 8 && ly < half * 6 / 8) ? color(r.second, n)
                                                               : color(r.tint, n);
            } else if (y < half) {
                rgb = color(r.third, n);
            } else if (x < half) {
                rgb = color(r.second, 0.55F * n);
            } else {
                // The face: skin with two eyes and a mouth, seen on the head's front.
                rgb = color(r.third, n);
                // With half = 64 the eyes cover rows 22 to 31 and columns 13 to 24 and 39 to 50 of
                // the quarter. All bounds are integer divisions with strict comparisons, so a
                // small change of size can move them by a pixel.
                const bool eye = ly > half / 3 && ly < half / 2 &&
                                 ((lx > half / 5 && lx < half * 2 / 5) ||
                                  (lx > half * 3 / 5 && lx < half * 4 / 5));
                const bool mouth =
                    ly > half * 3 / 4 && ly < half * 4 / 5 && lx > half / 3 && lx < half * 2 / 3;
                if (eye || mouth) {
                    // Replaces the grained colour with a flat dark one, so the features stay
                    // readable when the skin is drawn small.
                    rgb = color(r.third, 0.35F);
                }
            }
            c.put(x, y, edge ? mix(rgb, {0.0F, 0.0F, 0.0F}, 0.35F) : rgb);
        }
    }
}

/// A radial shape: `alpha_at` gives the alpha from the distance to the centre (0 to 1).
template <class Alpha>
void draw_radial(Canvas& c, std::array<float, 3> rgb, Alpha alpha_at) {
    for (std::uint32_t y = 0; y < c.height; ++y) {
        for (std::uint32_t x = 0; x < c.width; ++x) {
            // Moves the centre to 0 and the edges to -1 and 1. In the corners the distance grows
            // to nearly 1.41, so alpha_at must cope with values above 1. It also receives dx and
            // dy, for shapes that are not round.
            const float dx = uv(x, c.width) * 2.0F - 1.0F;
            const float dy = uv(y, c.height) * 2.0F - 1.0F;
            c.put(x, y, rgb, alpha_at(std::sqrt(dx * dx + dy * dy), dx, dy));
        }
    }
}

/// The middle of a button's light stays faint, so a light label on it keeps standing out; the
/// rim, which no label reaches, shows the light at full strength.
constexpr float lit_middle = 0.15F;

void draw_lit_rim(Canvas& c) {
    const std::array<float, 3> white{255.0F, 255.0F, 255.0F};
    for (std::uint32_t y = 0; y < c.height; ++y) {
        for (std::uint32_t x = 0; x < c.width; ++x) {
            const float dx = std::abs(uv(x, c.width) * 2.0F - 1.0F);
            const float dy = std::abs(uv(y, c.height) * 2.0F - 1.0F);
            // NOTE: a rounded square, so the rim runs along every edge of the stretched art.
            const float d = std::sqrt(std::sqrt(dx * dx * dx * dx + dy * dy * dy * dy));
            const float rim = smoothstep(0.88F, 1.0F, d);
            c.put(x, y, white, lit_middle + (1.0F - lit_middle) * rim);
        }
    }
}

// Paints four rows of tiles placed by atlas_layout. Columns 0 to 3 hold the 16 transition pieces,
// one for each set of covered corners; columns from 4 on hold opaque variations of the full tile.
// Pixels to the right of the last column or below the last row stay transparent.
void draw_tile_atlas(Canvas& c, const TextureRecipe& r) {
    const AtlasLayout layout = atlas_layout(c.width, c.height);
    // Colours one point of the tile from s and t alone, so every piece with the same variation
    // number has the same ground. The variation shifts the seed to get another pattern, and noise
    // peaks above 0.82 become specks mixed 60% towards the second colour.
    const auto tile = [&](float s, float t, std::uint32_t variation) {
        const float n = grain(s, t, r.seed + variation * 7919U, 4);
        const float speck = value_noise(s * 16.0F, t * 16.0F, 16, r.seed + 101U + variation);
        std::array<float, 3> rgb = color(r.tint, 0.78F + 0.4F * n);
        return speck > 0.82F ? mix(rgb, color(r.second), 0.6F) : rgb;
    };
    for (std::uint32_t row = 0; row < 4; ++row) {
        for (std::uint32_t column = 0; column < layout.columns; ++column) {
            // NOTE: the pad repeats the tile's own edge, so filtering never mixes in a neighbour.
            for (std::uint32_t py = 0; py < layout.pitch; ++py) {
                for (std::uint32_t px = 0; px < layout.pitch; ++px) {
                    const std::uint32_t x = column * layout.pitch + px;
                    const std::uint32_t y = row * layout.pitch + py;
                    // put does not check its coordinates, so pixels that fall outside the canvas
                    // have to be skipped here.
                    if (x >= c.width || y >= c.height) {
                        continue;
                    }
                    // Maps a pixel of the padded cell to a tile coordinate. With pad 10 and inner
                    // 42, pixels 0 to 10 give texel 0, 51 gives 41, and the right pad from 52 to
                    // 61 repeats 41. The subtraction is done in signed 64 bits, since p - pad is
                    // negative in the left pad.
                    const auto inside = [&](std::uint32_t p) {
                        const std::int64_t q = std::clamp<std::int64_t>(
                            std::int64_t{p} - layout.pad, 0, std::int64_t{layout.inner} - 1);
                        return uv(static_cast<std::uint32_t>(q), layout.inner);
                    };
                    const float s = inside(px);
                    const float t = inside(py);
                    // With eight columns the variations are numbered 1 to 16: row 0, column 4 is 1
                    // and row 3, column 7 is 16. Number 0 is left to the transition pieces.
                    if (column >= 4) {
                        c.put(x, y, tile(s, t, 1 + row * 4 + (column - 4)));
                        continue;
                    }
                    // Transition pieces: which corners carry the tile (t = 0 is the north edge).
                    const float sw = static_cast<float>((column >> 1) & 1U);
                    const float se = static_cast<float>(column & 1U);
                    const float nw = static_cast<float>((row >> 1) & 1U);
                    const float ne = static_cast<float>(row & 1U);
                    const float north = nw + (ne - nw) * s;
                    const float south = sw + (se - sw) * s;
                    // Blending the four corners gives a cover that, along an edge, depends only on
                    // that edge's two corners, so neighbouring pieces that share them agree there.
                    const float cover = north + (south - north) * t;
                    // Shifts the border by at most 0.175 either way. That is less than the 0.35
                    // where alpha starts, so the empty piece stays fully clear. Every piece uses
                    // the same tiling noise, so the ragged borders of neighbouring pieces meet.
                    const float ragged = (grain(s, t, r.seed + 555U, 8) - 0.5F) * 0.35F;
                    const float alpha =
                        cover >= 1.0F ? 1.0F : smoothstep(0.35F, 0.65F, cover + ragged);
                    c.put(x, y, tile(s, t, 0), alpha);
                }
            }
        }
    }
}

// Draws rows of blocks with every second row shifted by half a block. For the joints to repeat
// across the picture's edges, its width must be a multiple of block_w and its height a multiple of
// twice block_h: 128 × 128 holds 2 by 4 blocks of 64 × 32.
void draw_courses(Canvas& c, const TextureRecipe& r, std::uint32_t block_w, std::uint32_t block_h,
                  float mortar_shade) {
    for (std::uint32_t y = 0; y < c.height; ++y) {
        const std::uint32_t course = y / block_h;
        // Evaluated from left to right, so an odd course gives block_w / 2 and an even one 0.
        const std::uint32_t offset = (course % 2) * block_w / 2;
        for (std::uint32_t x = 0; x < c.width; ++x) {
            const std::uint32_t bx = (x + offset) % block_w;
            const std::uint32_t by = y % block_h;
            // The joint takes the first two pixels of each block's left and top side; the
            // neighbouring block's joint closes the other two sides.
            const bool mortar = bx < 2 || by < 2;
            const std::uint32_t block = (x + offset) / block_w + course * 97;
            const float n = grain(uv(x, c.width), uv(y, c.height), r.seed);
            // The lattice value is the same for a whole block and sets its own tone, while n
            // varies from pixel to pixel. Together they range from about 0.7 to 1.15.
            const float tone = 0.8F + 0.25F * lattice(block, course, r.seed) + 0.2F * (n - 0.5F);
            c.put(x, y, mortar ? color(r.second, mortar_shade) : color(r.tint, tone));
        }
    }
}

void draw_cliff(Canvas& c, const TextureRecipe& r) {
    for (std::uint32_t y = 0; y < c.height; ++y) {
        for (std::uint32_t x = 0; x < c.width; ++x) {
            const float u = uv(x, c.width);
            const float v = uv(y, c.height);
            // Sixteen noise cells across but only two down, so the spots are drawn out into
            // upright streaks.
            const float streak = value_noise(u * 16.0F, v * 2.0F, 16, r.seed + 3U);
            const float n = grain(u, v, r.seed, 4);
            // Noise near its middle value forms thin winding lines, because it passes through 0.5
            // between high and low areas. Darkening only the 0.02 on either side of it turns those
            // lines into cracks; a wider margin gives thicker ones.
            const float crack = std::abs(grain(u, v, r.seed + 9U, 2) - 0.5F) < 0.02F ? 0.55F : 1.0F;
            c.put(x, y, color(r.tint, (0.65F + 0.3F * n + 0.2F * streak) * crack));
        }
    }
}

void draw_planks(Canvas& c, const TextureRecipe& r) {
    // Always four boards, whatever the width: 32 pixels each at 128. The width must be at least 4,
    // or the division by plank below would be by zero.
    const std::uint32_t plank = c.width / 4;
    for (std::uint32_t y = 0; y < c.height; ++y) {
        for (std::uint32_t x = 0; x < c.width; ++x) {
            const std::uint32_t board = x / plank;
            const float u = uv(x, c.width);
            const float v = uv(y, c.height);
            // The sine gives 32 waves across the picture, eight to a board, and the noise bends
            // them by up to three waves. Adding the board's number to the seed breaks the lines at
            // each gap, so the boards look like separate pieces of wood.
            const float grain_line =
                0.5F + 0.5F * std::sin((u * 64.0F + 6.0F * grain(u, v, r.seed + board)) *
                                       std::numbers::pi_v<float>);
            const float tone = 0.8F + 0.15F * grain_line + 0.15F * lattice(board, 0, r.seed);
            c.put(x, y, x % plank < 2 ? color(r.second, 0.5F) : color(r.tint, tone));
        }
    }
}

void draw_sky(Canvas& c, const TextureRecipe& r) {
    for (std::uint32_t y = 0; y < c.height; ++y) {
        const float v = uv(y, c.height);  // 0 at the top (zenith), 1 at the horizon
        for (std::uint32_t x = 0; x < c.width; ++x) {
            const float u = uv(x, c.width);
            // Squaring v keeps the zenith's colour for longer: halfway down, only a quarter of the
            // horizon's colour is mixed in.
            const std::array<float, 3> air = mix(color(r.tint), color(r.third), v * v);
            // Clouds appear where the noise passes 0.55 and thin out to 40% strength at the
            // horizon. u runs over the noise's full period, so the left and right edges join;
            // halving v stretches the clouds vertically in the picture.
            const float cloud =
                smoothstep(0.55F, 0.8F, grain(u, v * 0.5F, r.seed, 4)) * (1.0F - 0.6F * v);
            c.put(x, y, mix(air, {245.0F, 245.0F, 250.0F}, cloud));
        }
    }
}

void draw_water(Canvas& c, const TextureRecipe& r) {
    // One of 45 steps of 8 degrees each; frame 45 has the same phase as frame 0.
    const float phase = static_cast<float>(r.frame % 45) / 45.0F * 2.0F * std::numbers::pi_v<float>;
    for (std::uint32_t y = 0; y < c.height; ++y) {
        for (std::uint32_t x = 0; x < c.width; ++x) {
            const float u = uv(x, c.width) * 2.0F * std::numbers::pi_v<float>;
            const float v = uv(y, c.height) * 2.0F * std::numbers::pi_v<float>;
            // Whole numbers of waves across the frame, so the frames tile and loop.
            const float wave = std::sin(2.0F * u + 3.0F * v + phase) +
                               0.6F * std::sin(5.0F * u - 2.0F * v - 2.0F * phase) +
                               0.4F * std::sin(-3.0F * u + 7.0F * v + 3.0F * phase);
            // The three waves add up to at most 2, so only places where nearly all of them crest
            // pass 1.2 and catch a highlight.
            const float light = smoothstep(1.2F, 1.9F, wave);
            c.put(x, y, mix(color(r.tint, 0.85F + 0.1F * wave), color(r.third), 0.6F * light));
        }
    }
}

void draw_portrait(Canvas& c, const TextureRecipe& r) {
    for (std::uint32_t y = 0; y < c.height; ++y) {
        for (std::uint32_t x = 0; x < c.width; ++x) {
            const float dx = uv(x, c.width) - 0.5F;
            const float v = uv(y, c.height);
            std::array<float, 3> rgb = color(r.second, 0.6F + 0.4F * v);
            // The shoulders widen downwards: half the width is 0.252 at v = 0.72 and 0.42 at the
            // bottom edge.
            if (v > 0.72F && std::abs(dx) < 0.42F - (1.0F - v) * 0.6F) {
                rgb = color(r.tint);
            }
            const float hy = v - 0.42F;
            // An ellipse around (0.5, 0.42), about 0.22 to each side and 0.25 up and down. It is
            // painted after the background and shoulders, so it lies over them, and only its right
            // half is shaded.
            if (dx * dx + hy * hy * 0.8F < 0.05F) {
                rgb = color(r.third, 1.0F - 0.4F * std::max(0.0F, dx));
            }
            c.put(x, y, rgb);
        }
    }
}

/// Whether (u, v) lies in the box from (u0, v0) to (u1, v1).
bool inside(float u, float v, float u0, float v0, float u1, float v1) {
    return u >= u0 && u <= u1 && v >= v0 && v <= v1;
}

/// Whether (u, v) lies within `r` of (cu, cv).
bool near(float u, float v, float cu, float cv, float r) {
    return (u - cu) * (u - cu) + (v - cv) * (v - cv) <= r * r;
}

constexpr Rgb gold_color{226, 184, 72};
constexpr Rgb paper_color{232, 220, 188};
constexpr Rgb wood_color{122, 78, 44};
constexpr Rgb ink_color{92, 62, 40};

/// The glyph's colour at (u, v), or none where the background shows.
std::optional<std::array<float, 3>> glyph_at(IconGlyph glyph, float u, float v,
                                             const TextureRecipe& r) {
    // The first shape that contains the point wins, so within each glyph the parts in front are
    // tested before those behind them. Swapping two tests can hide a detail such as the chest's
    // lock under the larger box.
    switch (glyph) {
        case IconGlyph::Emblem:
            if (std::abs(u - 0.5F) + std::abs(v - 0.5F) < 0.28F) {
                return color(r.second, 1.1F - std::abs(u - 0.5F));
            }
            return std::nullopt;
        case IconGlyph::Book:
            // The page edges come before the cover, which overlaps them between u = 0.68 and 0.70.
            // The sine over v draws the stripes of the single leaves.
            if (inside(u, v, 0.68F, 0.22F, 0.75F, 0.78F)) {
                return color(paper_color, 0.85F + 0.15F * std::abs(std::sin(v * 90.0F)));
            }
            if (inside(u, v, 0.27F, 0.18F, 0.70F, 0.82F)) {
                if (std::abs(u - 0.49F) + std::abs(v - 0.5F) < 0.09F) {
                    return color(gold_color);
                }
                return color({132, 38, 42}, u < 0.35F ? 0.65F : 1.0F - 0.4F * (u - 0.35F));
            }
            return std::nullopt;
        case IconGlyph::Head:
            if (near(u, v, 0.5F, 0.38F, 0.15F)) {
                return color({214, 170, 130}, 1.1F - 1.6F * std::abs(u - 0.46F));
            }
            // The upper part of an ellipse centred at v = 0.9, cut off at 0.58 to make the
            // shoulders.
            if (v > 0.58F &&
                (u - 0.5F) * (u - 0.5F) / 0.09F + (v - 0.9F) * (v - 0.9F) / 0.1F <= 1.0F) {
                return color(wood_color, 1.2F - 1.2F * std::abs(u - 0.5F));
            }
            return std::nullopt;
        case IconGlyph::Scroll:
            for (const float roll : {0.22F, 0.78F}) {
                if (inside(u, v, 0.22F, roll - 0.05F, 0.78F, roll + 0.05F)) {
                    return color(wood_color, 1.25F - 5.0F * std::abs(v - roll));
                }
            }
            if (inside(u, v, 0.27F, 0.22F, 0.73F, 0.78F)) {
                for (const float line : {0.36F, 0.45F, 0.54F, 0.63F}) {
                    if (std::abs(v - line) < 0.012F && u > 0.34F && u < 0.66F) {
                        return color(ink_color);
                    }
                }
                return color(paper_color, 0.92F + 0.1F * std::sin(u * 20.0F));
            }
            return std::nullopt;
        case IconGlyph::Chest:
            // The coins reach slightly below the chest's top edge at v = 0.36; being tested first,
            // they lie in front of it.
            for (const std::array<float, 3> coin :
                 {std::array{0.38F, 0.3F, 0.075F}, std::array{0.53F, 0.27F, 0.08F},
                  std::array{0.64F, 0.32F, 0.065F}}) {
                if (near(u, v, coin[0], coin[1], coin[2])) {
                    return color(gold_color, 1.15F - 2.0F * std::abs(u - coin[0]));
                }
            }
            if (inside(u, v, 0.46F, 0.5F, 0.54F, 0.6F)) {
                return color({60, 56, 50});
            }
            if (inside(u, v, 0.2F, 0.36F, 0.8F, 0.8F)) {
                if (std::abs(u - 0.3F) < 0.025F || std::abs(u - 0.7F) < 0.025F ||
                    std::abs(v - 0.47F) < 0.015F) {
                    return color(gold_color, 0.8F);
                }
                return color(wood_color, v < 0.47F ? 0.8F : 1.05F);
            }
            return std::nullopt;
        case IconGlyph::Gear: {
            const float du = u - 0.5F;
            const float dv = v - 0.5F;
            const float d = std::sqrt(du * du + dv * dv);
            // Turns the angle into a position from 0 to 8 around the wheel. The first half of each
            // unit reaches out to 0.36 and the second to 0.28, which makes eight teeth; the ring
            // starts at 0.1, leaving a hole in the middle.
            const float turns =
                (std::atan2(dv, du) / (2.0F * std::numbers::pi_v<float>)+0.5F) * 8.0F;
            const float outer = turns - std::floor(turns) < 0.5F ? 0.36F : 0.28F;
            if (d > 0.1F && d < outer) {
                return color({168, 172, 180}, 1.15F - 0.9F * (du + dv + 0.5F) * 0.5F);
            }
            return std::nullopt;
        }
        case IconGlyph::Triangle: {
            // NOTE: apex at the top, base 0.56 wide; lit from the upper left.
            const float half_width = (v - 0.2F) / 0.56F * 0.3F;
            // The half width grows from 0 at v = 0.2 to 0.3 at v = 0.76, so the lowest row spans u
            // = 0.2 to 0.8.
            if (v > 0.2F && v < 0.76F && std::abs(u - 0.5F) < half_width) {
                return color({70, 200, 80}, 1.15F - 0.6F * (u - 0.2F));
            }
            return std::nullopt;
        }
        case IconGlyph::Cross: {
            const float du = u - 0.5F;
            const float dv = v - 0.5F;
            // Two diagonal bars, du = dv and du = -dv, cut to a square of 0.3 to each side so that
            // their ends do not run on to the icon's border.
            if (std::abs(du) < 0.3F && std::abs(dv) < 0.3F &&
                (std::abs(du - dv) < 0.09F || std::abs(du + dv) < 0.09F)) {
                return color({214, 48, 40}, 1.1F - 0.5F * (du + dv + 0.6F) * 0.5F);
            }
            return std::nullopt;
        }
        case IconGlyph::Skull: {
            constexpr Rgb bone{228, 224, 208};
            constexpr Rgb socket{40, 34, 30};
            // Eye sockets and nose lie inside the skull's circle, so they have to be tested before
            // the bone.
            if (near(u, v, 0.4F, 0.44F, 0.065F) || near(u, v, 0.6F, 0.44F, 0.065F) ||
                (std::abs(u - 0.5F) + std::abs(v - 0.56F) * 1.6F < 0.04F)) {
                return color(socket);
            }
            if (near(u, v, 0.5F, 0.44F, 0.22F) || inside(u, v, 0.38F, 0.56F, 0.62F, 0.74F)) {
                // Dark lines between the teeth, 0.06 apart in u: at u = 0.45 the remainder of 45
                // by 6 is 3, the centre of a line. The circle ends at v = 0.66, so they fall only
                // on the jaw.
                if (v > 0.66F && std::abs(std::fmod(u * 100.0F, 6.0F) - 3.0F) < 0.6F) {
                    return color(socket);
                }
                return color(bone, 1.1F - 0.5F * std::abs(u - 0.45F));
            }
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// Three layers, each replacing the one below: a background lighter at the top, the glyph, then the
// border. A glyph that reaches into the outer 0.07 is covered by the border, which is four pixels
// wide at 64 × 64.
void draw_icon(Canvas& c, const TextureRecipe& r) {
    for (std::uint32_t y = 0; y < c.height; ++y) {
        for (std::uint32_t x = 0; x < c.width; ++x) {
            const float u = uv(x, c.width);
            const float v = uv(y, c.height);
            const float edge = std::min(std::min(u, 1.0F - u), std::min(v, 1.0F - v));
            std::array<float, 3> rgb = color(r.tint, 0.55F + 0.6F * (1.0F - v));
            if (const std::optional<std::array<float, 3>> glyph = glyph_at(r.glyph, u, v, r)) {
                rgb = *glyph;
            }
            if (edge < 0.07F) {
                rgb = color(r.third, 0.7F + 2.0F * edge);
            }
            c.put(x, y, rgb);
        }
    }
}

void draw_swatch(Canvas& c, const TextureRecipe& r) {
    for (std::uint32_t y = 0; y < c.height; ++y) {
        for (std::uint32_t x = 0; x < c.width; ++x) {
            const float n = grain(uv(x, c.width), uv(y, c.height), r.seed);
            c.put(x, y, color(r.tint, 0.8F + 0.35F * n));
        }
    }
}

/// The distance in pixels from (x, y) to the nearest edge of the box from (x0, y0) to (x1, y1),
/// negative outside it.
float inset(std::uint32_t x, std::uint32_t y, float x0, float y0, float x1, float y1) {
    // Measures from the pixel's centre, so a pixel just inside a box with whole-number edges has a
    // distance of 0.5.
    const float px = static_cast<float>(x) + 0.5F;
    const float py = static_cast<float>(y) + 0.5F;
    return std::min(std::min(px - x0, x1 - px), std::min(py - y0, y1 - py));
}

/// A bronze band `width` pixels wide inside the box's edge: a dark outer line, a bevel lit in
/// its middle and a dark inner line; none past the band.
std::optional<std::array<float, 3>> band_at(float d, float width, const TextureRecipe& r) {
    if (d < 0.0F || d >= width) {
        return std::nullopt;
    }
    // This test also covers every d when width is 3, so such a band is all dark and the division
    // by middle, which would then be 0, is not reached. Wider bands get a bevel: at width 7 middle
    // is 2 and the light peaks at d = 3.5.
    if (d < 1.5F || d >= width - 1.5F) {
        return color(r.second, 0.4F);
    }
    const float middle = (width - 3.0F) / 2.0F;
    const float lit = 1.0F - std::abs(d - 1.5F - middle) / middle;
    return mix(color(r.second, 0.8F), color(r.third), 0.45F * lit);
}

void draw_frame(Canvas& c, const TextureRecipe& r) {
    // Three tenths of a third of the width, 9.6 pixels at 96, so the band stays well inside the
    // outer thirds of the art.
    const float band = static_cast<float>(c.width) / 3.0F * 0.3F;
    for (std::uint32_t y = 0; y < c.height; ++y) {
        for (std::uint32_t x = 0; x < c.width; ++x) {
            const float d = inset(x, y, 0.0F, 0.0F, static_cast<float>(c.width),
                                  static_cast<float>(c.height));
            if (const auto rgb = band_at(d, band, r)) {
                c.put(x, y, *rgb);
            } else {
                // The middle is written with alpha 0, so whatever lies behind the frame shows
                // through.
                c.put(x, y, {0.0F, 0.0F, 0.0F}, 0.0F);
            }
        }
    }
}

// Only tiling noise and no border, so the picture can be repeated without visible seams.
void draw_panel(Canvas& c, const TextureRecipe& r) {
    for (std::uint32_t y = 0; y < c.height; ++y) {
        for (std::uint32_t x = 0; x < c.width; ++x) {
            const float n = grain(uv(x, c.width), uv(y, c.height), r.seed);
            c.put(x, y, color(r.tint, 0.85F + 0.3F * n));
        }
    }
}

void draw_parchment(Canvas& c, const TextureRecipe& r) {
    constexpr Rgb paper{222, 204, 164};
    for (std::uint32_t y = 0; y < c.height; ++y) {
        for (std::uint32_t x = 0; x < c.width; ++x) {
            const float u = uv(x, c.width);
            const float v = uv(y, c.height);
            const float n = grain(u, v, r.seed, 8);
            const float edge = std::min(std::min(u, 1.0F - u), std::min(v, 1.0F - v));
            // The outer fifth on each side darkens smoothly, by up to 0.2 at the very edge;
            // farther in, the shade stays between 0.86 and 1.
            c.put(x, y,
                  color(paper, 0.86F + 0.14F * n - 0.2F * (1.0F - smoothstep(0.0F, 0.2F, edge))));
        }
    }
}

/// The distance from (u, v) to the segment from a to b.
float to_segment(float u, float v, std::array<float, 2> a, std::array<float, 2> b) {
    const float du = b[0] - a[0];
    const float dv = b[1] - a[1];
    // t is the point's projection on the segment, held to 0 to 1 so that points beyond an end are
    // measured to that end, which gives round caps. a and b must differ, since their squared
    // distance is the divisor.
    const float t =
        std::clamp(((u - a[0]) * du + (v - a[1]) * dv) / (du * du + dv * dv), 0.0F, 1.0F);
    return std::hypot(u - a[0] - t * du, v - a[1] - t * dv);
}

void draw_tick(Canvas& c, const TextureRecipe& r) {
    for (std::uint32_t y = 0; y < c.height; ++y) {
        for (std::uint32_t x = 0; x < c.width; ++x) {
            const float u = uv(x, c.width);
            const float v = uv(y, c.height);
            // The two strokes share the point (0.42, 0.76), so the nearer distance joins them
            // without a gap.
            const float d = std::min(to_segment(u, v, {0.2F, 0.52F}, {0.42F, 0.76F}),
                                     to_segment(u, v, {0.42F, 0.76F}, {0.82F, 0.22F}));
            const float alpha = 1.0F - smoothstep(0.05F, 0.08F, d);
            // The colour is the same even where alpha is 0; only alpha draws the shape, so
            // filtering at the edge brings in no other colour.
            c.put(x, y, color(r.third), alpha);
        }
    }
}

/// The box a dialog cuts out of its 512 × 128 header art.
constexpr std::array<float, 4> plate_box{118.0F, 2.0F, 394.0F, 80.0F};

void draw_plate(Canvas& c, const TextureRecipe& r) {
    const auto [x0, y0, x1, y1] = plate_box;
    for (std::uint32_t y = 0; y < c.height; ++y) {
        for (std::uint32_t x = 0; x < c.width; ++x) {
            const float d = inset(x, y, x0, y0, x1, y1);
            // Tested before the band because band_at returns none both outside the box and in its
            // interior; after this check, none can only mean the interior.
            if (d < 0.0F) {
                c.put(x, y, {0.0F, 0.0F, 0.0F}, 0.0F);
            } else if (const auto rgb = band_at(d, 7.0F, r)) {
                c.put(x, y, *rgb);
            } else {
                const float v = (static_cast<float>(y) - y0) / (y1 - y0);
                c.put(x, y, color(r.tint, 1.6F - 0.6F * v));
            }
        }
    }
}

/// The box a panel cuts out of its 32 × 32 button art.
constexpr std::array<float, 4> button_box{5.0F, 6.0F, 26.0F, 27.0F};

void draw_panel_button(Canvas& c, const TextureRecipe& r) {
    const auto [x0, y0, x1, y1] = button_box;
    for (std::uint32_t y = 0; y < c.height; ++y) {
        for (std::uint32_t x = 0; x < c.width; ++x) {
            const float d = inset(x, y, x0, y0, x1, y1);
            if (d < 0.0F) {
                c.put(x, y, {0.0F, 0.0F, 0.0F}, 0.0F);
                continue;
            }
            // At a width of 3 the band has no bevel and is one dark line around the button.
            if (const auto rgb = band_at(d, 3.0F, r)) {
                c.put(x, y, *rgb);
                continue;
            }
            // From here on u and v run over the box instead of the canvas, so the cross stays
            // centred in the button. Its strokes reach 0.07 to each side, about 1.5 pixels.
            const float u = (static_cast<float>(x) + 0.5F - x0) / (x1 - x0);
            const float v = (static_cast<float>(y) + 0.5F - y0) / (y1 - y0);
            const float cross = std::min(to_segment(u, v, {0.3F, 0.3F}, {0.7F, 0.7F}),
                                         to_segment(u, v, {0.3F, 0.7F}, {0.7F, 0.3F}));
            c.put(x, y, cross < 0.07F ? color(r.third) : color({110, 32, 26}, 1.1F - 0.4F * v));
        }
    }
}

void draw_lightmap(Canvas& c) {
    const float level = neutral_lightmap_level();
    // NOTE: lightmaps load as sRGB images, so the linear level is encoded before it is stored.
    const float encoded =
        level <= 0.0031308F ? level * 12.92F : 1.055F * std::pow(level, 1.0F / 2.4F) - 0.055F;
    const float byte = encoded * 255.0F;
    for (std::uint32_t y = 0; y < c.height; ++y) {
        for (std::uint32_t x = 0; x < c.width; ++x) {
            c.put(x, y, {byte, byte, byte});
        }
    }
}

}  // namespace

// The painters rely on these sizes: the figure skin needs a square, the courses need multiples of
// their blocks, and the plate and the panel button use fixed pixel boxes.
std::array<std::uint32_t, 2> texture_size(TextureKind kind) {
    switch (kind) {
        case TextureKind::FigureSkin:
        case TextureKind::Wall:
        case TextureKind::Cliff:
        case TextureKind::Brick:
        case TextureKind::Ceiling:
            return {128, 128};
        case TextureKind::TileAtlas:
            return {512, 256};
        case TextureKind::SmallAtlas:
            return {256, 256};
        case TextureKind::Sky:
            return {256, 128};
        case TextureKind::Lightmap:
            return {16, 16};
        case TextureKind::Frame:
            return {96, 96};
        case TextureKind::Parchment:
            return {512, 512};
        case TextureKind::Plate:
            return {512, 128};
        case TextureKind::Tick:
        case TextureKind::PanelButton:
            return {32, 32};
        // Kinds without a case of their own, such as Icon, Water and Glow, get this size, and so
        // does a newly added kind.
        default:
            return {64, 64};
    }
}

// A kind without a case in the switch would come out as the untouched canvas, fully transparent,
// so a new kind needs a painter here as well as a size.
asset::Image draw_texture(const TextureRecipe& recipe) {
    const auto [width, height] = texture_size(recipe.kind);
    Canvas c(width, height);
    const std::array<float, 3> white{255.0F, 255.0F, 255.0F};
    switch (recipe.kind) {
        case TextureKind::FigureSkin:
            draw_figure_skin(c, recipe);
            break;
        case TextureKind::Glow:
            draw_radial(c, white, [](float d, float, float) {
                // The maximum is needed before squaring: in the corners d is about 1.4, and (1 -
                // 1.4)² would be a visible 0.16 instead of 0.
                const float t = std::max(0.0F, 1.0F - d);
                return t * t;
            });
            break;
        case TextureKind::LitRim:
            draw_lit_rim(c);
            break;
        case TextureKind::Footprint:
            draw_radial(c, {40.0F, 30.0F, 20.0F}, [](float, float dx, float dy) {
                // Sole and heel are two ellipses, each below 1 on its inside, so the smaller value
                // tells whether the point is in either. The sole is centred above the middle and
                // the heel below it; the distance itself is not used.
                const float sole = (dx * dx) / 0.09F + ((dy + 0.25F) * (dy + 0.25F)) / 0.3F;
                const float heel = (dx * dx) / 0.07F + ((dy - 0.55F) * (dy - 0.55F)) / 0.06F;
                return std::min(sole, heel) < 1.0F ? 0.7F : 0.0F;
            });
            break;
        case TextureKind::Decal:
            draw_radial(c, color(recipe.tint), [](float d, float, float) {
                // A ring around d = 0.75 that fades to nothing 0.125 to either side, so it ends at
                // 0.875 and does not touch the picture's edge.
                return std::max(0.0F, 1.0F - std::abs(d - 0.75F) * 8.0F);
            });
            break;
        case TextureKind::TileAtlas:
        case TextureKind::SmallAtlas:
            // Both kinds share the painter and the size makes the difference: 512 × 256 has room
            // for eight columns, 256 × 256 for four, which leaves only the transition pieces.
            draw_tile_atlas(c, recipe);
            break;
        case TextureKind::Wall:
            draw_courses(c, recipe, 64, 32, 0.7F);
            break;
        case TextureKind::Brick:
            draw_courses(c, recipe, 32, 16, 0.9F);
            break;
        case TextureKind::Cliff:
            draw_cliff(c, recipe);
            break;
        case TextureKind::Ceiling:
            draw_planks(c, recipe);
            break;
        case TextureKind::Sky:
            draw_sky(c, recipe);
            break;
        case TextureKind::Water:
            draw_water(c, recipe);
            break;
        case TextureKind::Portrait:
            draw_portrait(c, recipe);
            break;
        case TextureKind::Icon:
            draw_icon(c, recipe);
            break;
        case TextureKind::Swatch:
            draw_swatch(c, recipe);
            break;
        case TextureKind::Lightmap:
            draw_lightmap(c);
            break;
        case TextureKind::Frame:
            draw_frame(c, recipe);
            break;
        case TextureKind::Panel:
            draw_panel(c, recipe);
            break;
        case TextureKind::Parchment:
            draw_parchment(c, recipe);
            break;
        case TextureKind::Tick:
            draw_tick(c, recipe);
            break;
        case TextureKind::Plate:
            draw_plate(c, recipe);
            break;
        case TextureKind::PanelButton:
            draw_panel_button(c, recipe);
            break;
    }
    asset::Image image;
    image.width = width;
    image.height = height;
    image.format = asset::PixelFormat::Rgba8UnormSrgb;
    // Takes over the buffer without copying it; the canvas is not used after this.
    image.data = std::move(c.rgba);
    return image;
}

float neutral_lightmap_level() {
    // The scenery gives lightmaps the exposure sun ÷ π + ambient; what the ambient light alone
    // would have added is the ambient's share of that.
    const float sun = 9000.0F;
    const float ambient = 600.0F;
    // 9000 ÷ π is about 2865, so the result is 600 ÷ 3465, about 0.173. Both constants have to
    // follow the scenery's light, or the level is no longer neutral.
    return ambient / (sun / std::numbers::pi_v<float> + ambient);
}

// Tiles are placed by the height, always four rows. For 512 × 256: cell 64, pad 10, inner 42,
// pitch 62 and eight columns. Code that looks up tiles in the atlas needs these same numbers,
// since the integer divisions leave unused strips at the right and bottom.
AtlasLayout atlas_layout(std::uint32_t width, std::uint32_t height) {
    AtlasLayout layout;
    const std::uint32_t cell = height / 4;
    layout.pad = height / 24;
    layout.inner = (2 * cell) / 3;
    layout.pitch = layout.inner + 2 * layout.pad;
    // Heights below 8 make both inner and pad 0; the pitch is raised to 1 so that the division
    // below is not by zero.
    if (layout.pitch == 0) {
        layout.pitch = 1;
    }
    layout.columns = width / layout.pitch;
    return layout;
}

}  // namespace vornhall::art
