/*
 * Reads paint entries from text and lays them on a square's table of tile indices. One overloaded
 * selection rule per kind decides whether a corner takes the tile; both the single-corner query
 * and the full-table loop call these rules, so the two agree. `lay_paint` handles one entry, and
 * the caller's order of calls decides which tile ends on top. Scatter draws its choice from a pure
 * hash of seed, column and line, so no random state is kept and repeated runs match.
 */
#include "content/scenery/paint.hpp"

#include <cassert>
#include <cmath>

#include "engine/ron/enum.hpp"
#include "engine/ron/record.hpp"

namespace vornhall::content::scenery {

namespace paint {
namespace {

// NOTE: field errors name the kind alone ("in `Circle`"), as the texts know it.
constexpr ron::Field<Circle> circle_fields[] = {
    ron::required<&Circle::tile>("tile"),
    ron::required<&Circle::center>("center"),
    ron::required<&Circle::radius>("radius"),
};
constexpr ron::RecordDesc<Circle> circle_desc{"Circle", circle_fields};

constexpr ron::Field<Ring> ring_fields[] = {
    ron::required<&Ring::tile>("tile"),
    ron::required<&Ring::center>("center"),
    ron::required<&Ring::inner>("inner"),
    ron::required<&Ring::outer>("outer"),
};
constexpr ron::RecordDesc<Ring> ring_desc{"Ring", ring_fields};

constexpr ron::Field<Rect> rect_fields[] = {
    ron::required<&Rect::tile>("tile"),
    ron::required<&Rect::min>("min"),
    ron::required<&Rect::max>("max"),
};
constexpr ron::RecordDesc<Rect> rect_desc{"Rect", rect_fields};

constexpr ron::Field<Scatter> scatter_fields[] = {
    ron::required<&Scatter::tile>("tile"),
    ron::required<&Scatter::share>("share"),
    ron::required<&Scatter::seed>("seed"),
    ron::with_default<&Scatter::on>("on"),
};
constexpr ron::RecordDesc<Scatter> scatter_desc{"Scatter", scatter_fields};

// `Fill` has a single value and is written bare, as in `Fill("dirt")`; the other kinds name their
// fields.
constexpr ron::VariantCase<Paint> paint_cases[] = {
    ron::value_case<&Fill::tile>("Fill"),      ron::struct_case<circle_desc>("Circle"),
    ron::struct_case<ring_desc>("Ring"),       ron::struct_case<rect_desc>("Rect"),
    ron::struct_case<scatter_desc>("Scatter"),
};
constexpr ron::EnumDesc<Paint> paint_desc{"Paint", paint_cases};

}  // namespace

// Declared in `paint` so that argument-dependent lookup finds it: the namespaces searched for the
// `Paint` variant include that of its alternatives.
ron::Status read_value(ron::Reader& reader, Paint& out) {
    return ron::read_enum(reader, paint_desc, out);
}

}  // namespace paint

// The view points into the entry's own string, so it is valid only while `paint` lives and its
// tile is unchanged. The visitor takes the entry by reference; a copy would leave the view
// dangling.
std::string_view paint_tile(const Paint& paint) noexcept {
    return std::visit([](const auto& entry) -> std::string_view { return entry.tile; }, paint);
}

float corner_hash(std::uint64_t seed, std::uint64_t column, std::uint64_t line) noexcept {
    // The two multipliers have to differ. With one for both, equal column and line would cancel to
    // the bare seed, and (1, 2) would hash like (2, 1). Products wrap modulo 2^64, as unsigned
    // arithmetic defines.
    std::uint64_t h = seed ^ (column * 0x9E3779B97F4A7C15ull) ^ (line * 0xC2B2AE3D27D4EB4Full);
    h ^= h >> 30;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 27;
    h *= 0x94D049BB133111EBull;
    // A float holds 24 bits exactly, so nothing rounds up to 1: the largest result is 16777215 /
    // 16777216. Keeping more bits could round to 1.0.
    return static_cast<float>(h >> 40) * 0x1p-24f;
}

namespace {

// One selection rule per kind, for a corner at `p`; shared by `paint_selects` and the
// per-kind loops of `lay_paint`.

float distance(Vec2 p, Vec2 center) noexcept {
    const float dx = p.x - center.x;
    const float dy = p.y - center.y;
    return std::sqrt(dx * dx + dy * dy);
}

// The overloads share one parameter list, used or not, so that a generic visitor can call them all
// in the same way.
bool selects(const paint::Fill&, Vec2, std::uint32_t, std::uint32_t, bool) noexcept { return true; }

bool selects(const paint::Circle& circle, Vec2 p, std::uint32_t, std::uint32_t, bool) noexcept {
    return distance(p, circle.center) <= circle.radius;
}

// Both edges count: with `inner` 2 and `outer` 5, a corner at exactly 2 is taken, as it is by a
// circle of radius 2. An `inner` above `outer` selects nothing.
bool selects(const paint::Ring& ring, Vec2 p, std::uint32_t, std::uint32_t, bool) noexcept {
    const float d = distance(p, ring.center);
    return ring.inner <= d && d <= ring.outer;
}

bool selects(const paint::Rect& rect, Vec2 p, std::uint32_t, std::uint32_t, bool) noexcept {
    return rect.min.x <= p.x && p.x <= rect.max.x && rect.min.y <= p.y && p.y <= rect.max.y;
}

bool selects(const paint::Scatter& scatter, Vec2, std::uint32_t column, std::uint32_t line,
             bool on_matches) noexcept {
    if (scatter.on && !on_matches) {
        return false;
    }
    // The strict comparison makes share 0 select no corner and share 1 select every candidate,
    // since the hash stays below 1.
    return corner_hash(scatter.seed, column, line) < scatter.share;
}

}  // namespace

bool paint_selects(const Paint& paint, const PaintedSquare& square, std::uint32_t column,
                   std::uint32_t line, bool on_matches) noexcept {
    const Vec2 p = corner_position(square, column, line);
    return std::visit(
        [&](const auto& entry) { return selects(entry, p, column, line, on_matches); }, paint);
}

void lay_paint(const Paint& paint, std::uint8_t tile, std::optional<std::uint8_t> on,
               const PaintedSquare& square, std::span<std::uint8_t> corners) noexcept {
    const std::uint32_t n = square.corners_per_side;
    // The cast comes first so that the product is formed in `size_t`. With assertions off nothing
    // checks the size, and a shorter span would be written past its end.
    assert(corners.size() == static_cast<std::size_t>(n) * n && "one tile index per corner");
    // NOTE: the kind is chosen once per entry rather than once per corner, and a corner's
    // choice reads only its own tile, before this entry writes it, so the table is painted
    // in place.
    std::visit(
        [&](const auto& entry) {
            for (std::uint32_t line = 0; line < n; ++line) {
                for (std::uint32_t column = 0; column < n; ++column) {
                    std::uint8_t& corner = corners[corner_index(square, column, line)];
                    // A scatter that names an `on` tile needs its index passed in `on`: with none,
                    // this is false for every corner and the entry paints nothing.
                    const bool on_matches = on && corner == *on;
                    if (selects(entry, corner_position(square, column, line), column, line,
                                on_matches)) {
                        corner = tile;
                    }
                }
            }
        },
        paint);
}

}  // namespace vornhall::content::scenery
