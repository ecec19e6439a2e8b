/*
 * Validates the tiles, settings, grid, paint, pools and outskirts of a `Scenery` and turns them
 * into the ground part of a `CheckedScenery`. `check_ground` drives the steps in a fixed order and
 * hands back the first error, so a failed check yields no partial result. What ties the steps
 * together is the corner buffer, one byte per corner of the painted square, holding an index into
 * the tile list. The grid writes it first and paint goes over that, both turning tile names into
 * bytes through `tile_index`. Tiles and settings must pass before the square is worked out, since
 * later steps divide by the cell size and rely on the tile count.
 */
#include "content/scenery/check_ground.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

#include <fmt/format.h>

#include "engine/core/unicode.hpp"

#include "content/scenery/check_support.hpp"
#include "content/zizor/shape.hpp"

namespace vornhall::content::scenery {

using detail::fmt_decimal_color;
using detail::invalid;
using detail::is_non_negative;
using detail::is_positive;
using detail::is_within;

namespace {

using Check = std::expected<void, ContentError>;

constexpr float densest_grass = 12.0f;
// The message in `check_grass` spells this bound out as 0.05, while the upper bounds are formatted
// from their constants; change both together.
constexpr float shortest_grass = 0.05f;
constexpr float tallest_grass = 0.35f;
constexpr float smallest_cell = 0.25f;
// Bounds extent divided by cell size, not meters: at the smallest cell of 0.25 the extent may
// reach 128, at a cell of 1 it may reach 512.
constexpr float most_cells_each_way = 512.0f;
constexpr float most_outskirts_cells = 1024.0f;
constexpr float crater_rim_past_floor = 2.0f;
constexpr float highest_crater = 200.0f;
// Must stay what `pool_frame_names` appends for frame 0, so that the first generated name equals
// the texture the pool was given.
constexpr std::string_view first_frame_ending = "00.dds";

Check check_tiles(std::span<const Tile> tiles);
Check check_grass(const Tile& tile);
Check check_settings(const Scenery& scenery);
Check lay_grid(std::span<const std::string> grid, std::span<const Tile> tiles,
               const PaintedSquare& square, std::span<std::uint8_t> corners);
Check lay_all_paint(std::span<const Paint> paint, std::span<const Tile> tiles,
                    const PaintedSquare& square, std::span<std::uint8_t> corners);
std::expected<CheckedPool, ContentError> check_pool(const Pool& pool);

}  // namespace

// Reads `scenery` without consuming it, so whatever the result keeps is copied out. Fields outside
// the ground are left at their defaults.
std::expected<CheckedScenery, ContentError> check_ground(const Scenery& scenery) {
    if (Check c = check_tiles(scenery.tiles); !c) {
        return std::unexpected(std::move(c.error()));
    }
    if (Check c = check_settings(scenery); !c) {
        return std::unexpected(std::move(c.error()));
    }
    // Relies on `check_settings` having bounded the cell size and the extent; the corner buffer
    // below grows with the square of the side.
    const PaintedSquare square = painted_square(scenery.extent, scenery.cell_size);
    CheckedScenery checked;
    const std::size_t n = square.corners_per_side;
    // Corners start as index 0, the first tile in the list, which is what they keep when the grid
    // is empty and no paint touches them. `check_tiles` has already refused an empty list, so
    // index 0 exists.
    checked.corners.assign(n * n, 0);
    if (Check c = lay_grid(scenery.grid, scenery.tiles, square, checked.corners); !c) {
        return std::unexpected(std::move(c.error()));
    }
    // Both lists get one entry per tile, in tile order, so a corner's byte indexes either of them.
    // Tiles without grass still push their empty entry; skipping it would shift the grass of later
    // tiles.
    for (const Tile& tile : scenery.tiles) {
        checked.tile_textures.push_back(tile.texture);
        checked.tile_grass.push_back(tile.grass);
    }
    // Must follow the grid: `lay_row` overwrites corners outright and would erase paint laid
    // before it.
    if (Check c = lay_all_paint(scenery.paint, scenery.tiles, square, checked.corners); !c) {
        return std::unexpected(std::move(c.error()));
    }
    for (const Pool& pool : scenery.pools) {
        auto checked_pool = check_pool(pool);
        if (!checked_pool) {
            return std::unexpected(std::move(checked_pool.error()));
        }
        checked.pools.push_back(std::move(*checked_pool));
    }
    if (scenery.outskirts) {
        auto outskirts = check_outskirts(*scenery.outskirts, square, scenery.tiles);
        if (!outskirts) {
            return std::unexpected(std::move(outskirts.error()));
        }
        checked.outskirts = std::move(*outskirts);
    }
    checked.ground.corners_per_side = square.corners_per_side;
    checked.ground.cell_size = square.cell_size;
    // The ground description repeats the outskirts shape and the pool basins, so it is filled once
    // both have been checked and stored.
    if (checked.outskirts) {
        checked.ground.outskirts = checked.outskirts->shape;
    }
    for (const CheckedPool& pool : checked.pools) {
        checked.ground.pools.push_back(pool.basin);
    }
    checked.variations = scenery.variations;
    checked.ground_tint = scenery.ground_tint;
    checked.team_color = scenery.team_color;
    checked.wet = scenery.wet;
    return checked;
}

std::expected<std::uint8_t, ContentError> tile_index(std::span<const Tile> tiles,
                                                     std::string_view name) {
    // Takes the first tile of that id. Duplicate ids are not refused, so a later tile with the
    // same id can't be reached by name.
    const auto found = std::ranges::find(tiles, name, &Tile::id);
    // NOTE: the tile count is checked first, so a found index fits a byte; past 255 the
    // lookup reports the name unknown rather than wrap.
    const auto index = static_cast<std::size_t>(found - tiles.begin());
    if (found == tiles.end() || index > std::numeric_limits<std::uint8_t>::max()) {
        return invalid("scenery paint", fmt::format("unknown tile {}", name));
    }
    return static_cast<std::uint8_t>(index);
}

// Covers `first` up to but not including `end`; an empty range gives no names. The number is
// padded to at least two digits, not cut to two: stem "water" gives water00.dds, water09.dds,
// water10.dds, and frame 100 would give water100.dds.
std::vector<std::string> pool_frame_names(std::string_view stem, std::uint32_t first,
                                          std::uint32_t end) {
    std::vector<std::string> names;
    for (std::uint32_t frame = first; frame < end; ++frame) {
        names.push_back(fmt::format("{}{:02}.dds", stem, frame));
    }
    return names;
}

std::expected<CheckedOutskirts, ContentError> check_outskirts(const Outskirts& outskirts,
                                                              const PaintedSquare& square,
                                                              std::span<const Tile> tiles) {
    auto tile = tile_index(tiles, outskirts.tile);
    if (!tile) {
        return std::unexpected(std::move(tile.error()));
    }
    const float half = half_side(square);
    // Phrased as what must hold, so a NaN fails its comparison and is refused. The ridge has to
    // fit between the painted square and the outer edge: with a half side of 64 and an extent of
    // 200, its width must be under 136.
    const bool good = is_non_negative(outskirts.hill_height) &&
                      is_non_negative(outskirts.ridge_height) && is_positive(outskirts.hill_rise) &&
                      is_positive(outskirts.hill_size) && is_positive(outskirts.ridge_width) &&
                      outskirts.extent / square.cell_size <= most_outskirts_cells &&
                      outskirts.extent > half && outskirts.ridge_width < outskirts.extent - half;
    if (!good) {
        return invalid("scenery outskirts",
                       "an extent past the painted ground (at most 1024 cells), heights of at "
                       "least 0, a positive rise and hill size, and a ridge narrower than the "
                       "outskirts");
    }
    // Stays empty when the scenery has no crater; the outskirts are then prepared without one.
    std::optional<PreparedCrater> crater;
    if (outskirts.crater) {
        auto checked = check_crater(outskirts.extent, *outskirts.crater);
        if (!checked) {
            return std::unexpected(std::move(checked.error()));
        }
        crater = *checked;
    }
    // The values are matched to members by position, so this order must follow the declaration of
    // `PreparedOutskirts`. Swapping two neighbours of the same type would still compile.
    return CheckedOutskirts{
        *tile, PreparedOutskirts{outskirts.extent, outskirts.hill_height, outskirts.hill_rise,
                                 outskirts.hill_size, outskirts.ridge_height, outskirts.ridge_width,
                                 crater}};
}

// `extent` is the outskirts' extent, which the rim must stay inside. The rim must also clear the
// floor by more than 2: a floor of 30 needs a rim above 32, and exactly 32 is refused.
std::expected<PreparedCrater, ContentError> check_crater(float extent, const Crater& crater) {
    const bool good = is_positive(crater.floor) &&
                      crater.rim > crater.floor + crater_rim_past_floor && crater.rim < extent &&
                      is_positive(crater.height) && crater.height <= highest_crater;
    if (!good) {
        return invalid("scenery crater",
                       "a floor, a rim past it within the outskirts, and a height up to 200 m");
    }
    return PreparedCrater{crater.floor, crater.rim, crater.height, crater.walls};
}

namespace {

// Uses the same white space test as `row_runs`, so an id that passes here is never split in two
// when a grid row names it.
bool contains_white_space(std::string_view text) noexcept {
    return std::ranges::any_of(
        code_points(text), [](const Utf8Step& step) { return is_white_space(step.code_point); });
}

Check check_tiles(std::span<const Tile> tiles) {
    if (tiles.empty() || tiles.size() > most_tiles) {
        return invalid("scenery tiles", fmt::format("{} tiles (1 to 255 allowed)", tiles.size()));
    }
    for (const Tile& tile : tiles) {
        // Grid rows write a run as id*count and separate runs by white space, so an id holding
        // either could not be read back.
        if (tile.id.empty() || tile.id.find('*') != std::string::npos ||
            contains_white_space(tile.id)) {
            return invalid("scenery tiles",
                           fmt::format("tile id {} (one word, without '*')", tile.id));
        }
    }
    // A second pass, so that ids are known to be well formed before a grass message quotes one.
    for (const Tile& tile : tiles) {
        if (Check c = check_grass(tile); !c) {
            return c;
        }
    }
    return {};
}

Check check_grass(const Tile& tile) {
    if (!tile.grass) {
        return {};
    }
    const Grass& grass = *tile.grass;
    const std::string what = fmt::format("scenery tile {} grass", tile.id);
    if (!is_within(grass.color, 0.0f, 1.0f)) {
        return invalid(
            what, fmt::format("color {} (0 to 1 per channel)", fmt_decimal_color(grass.color)));
    }
    // Negated comparisons rather than `density <= 0`, because a NaN makes both comparisons false
    // and is thereby refused.
    if (!(grass.density > 0.0f) || !(grass.density <= densest_grass)) {
        return invalid(what, fmt::format("density {} (above 0, up to {} a square meter)",
                                         fmt_number(grass.density), fmt_number(densest_grass)));
    }
    if (!is_within(grass.height, shortest_grass, tallest_grass)) {
        return invalid(what, fmt::format("height {} (0.05 to {} m)", fmt_number(grass.height),
                                         fmt_number(tallest_grass)));
    }
    return {};
}

Check check_settings(const Scenery& scenery) {
    constexpr std::string_view what = "scenery";
    // Comes before the extent test, which divides by the cell size.
    if (!std::isfinite(scenery.cell_size) || !(scenery.cell_size >= smallest_cell)) {
        return invalid(what, fmt::format("cell size {}", fmt_number(scenery.cell_size)));
    }
    if (!is_positive(scenery.extent) ||
        !(scenery.extent / scenery.cell_size <= most_cells_each_way)) {
        return invalid(what, fmt::format("extent {}", fmt_number(scenery.extent)));
    }
    if (!is_within(scenery.variations, 0.0f, 1.0f)) {
        return invalid(
            what, fmt::format("variations {} (0 to 1 allowed)", fmt_number(scenery.variations)));
    }
    if (!is_within(scenery.team_color, 0.0f, 1.0f)) {
        return invalid(what, fmt::format("team color {} (0 to 1 per channel)",
                                         fmt_decimal_color(scenery.team_color)));
    }
    if (!is_within(scenery.ground_tint, 0.0f, 4.0f)) {
        return invalid(what, fmt::format("ground tint {} (0 to 4 per channel)",
                                         fmt_decimal_color(scenery.ground_tint)));
    }
    return {};
}

// --- Grid ---

// The count of a run's "*count": digits with an optional leading "+"; none when the text is
// empty, holds anything else or passes 64 bits.
std::optional<std::uint64_t> run_count(std::string_view text) noexcept {
    if (text.starts_with('+')) {
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return std::nullopt;
    }
    std::uint64_t count = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        const auto digit = static_cast<std::uint64_t>(c - '0');
        if (count > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) {
            return std::nullopt;
        }
        count = count * 10 + digit;
    }
    return count;
}

// The runs of a row, split at Unicode white space.
std::vector<std::string_view> row_runs(std::string_view row) {
    std::vector<std::string_view> runs;
    std::size_t start = 0;
    bool in_run = false;
    for (const Utf8Step& step : code_points(row)) {
        const bool blank = is_white_space(step.code_point);
        if (in_run && blank) {
            runs.push_back(row.substr(start, step.offset - start));
        } else if (!in_run && !blank) {
            start = step.offset;
        }
        in_run = !blank;
    }
    if (in_run) {
        runs.push_back(row.substr(start));
    }
    return runs;
}

// Fills one line of corners from left to right, with `filled` as the next free column. For 5
// corners, "grass*3 sand*2" writes columns 0 to 2, then 3 and 4. Too many or too few corners both
// fail, and an empty row counts as 0. A failure may leave earlier runs written, which is harmless
// as `check_ground` then drops the buffer.
Check lay_row(std::string_view row, std::size_t r, std::span<const Tile> tiles,
              const PaintedSquare& square, std::span<std::uint8_t> corners) {
    const std::uint64_t n = square.corners_per_side;
    // Rows are written to the line this returns, not to `r` itself; messages still count rows by
    // `r`, from 0.
    const std::uint32_t line = grid_row_line(square, r);
    std::uint64_t filled = 0;
    for (const std::string_view run : row_runs(row)) {
        // Without a star, `substr` with npos takes the whole run as the id and the count stays 1.
        const std::size_t star = run.rfind('*');
        const std::string_view id = run.substr(0, star);
        std::uint64_t count = 1;
        if (star != std::string_view::npos) {
            const std::optional<std::uint64_t> written = run_count(run.substr(star + 1));
            if (!written) {
                return invalid("scenery grid", fmt::format("run {} in row {}", run, r));
            }
            count = *written;
        }
        // Looked up even for a count of 0, so such a run writes nothing but must still name a
        // known tile.
        auto tile = tile_index(tiles, id);
        if (!tile) {
            return std::unexpected(std::move(tile.error()));
        }
        // Saturates instead of wrapping. A huge count would otherwise wrap to a small `end`, slip
        // past the test below and be taken as a short run.
        const std::uint64_t end = count > std::numeric_limits<std::uint64_t>::max() - filled
                                      ? std::numeric_limits<std::uint64_t>::max()
                                      : filled + count;
        // Must come before the writes, as it keeps `column` inside the line.
        if (end > n) {
            return invalid("scenery grid", fmt::format("row {} has {} corners, not {}", r, end, n));
        }
        for (std::uint64_t column = filled; column < end; ++column) {
            corners[corner_index(square, static_cast<std::uint32_t>(column), line)] = *tile;
        }
        filled = end;
    }
    if (filled != n) {
        return invalid("scenery grid", fmt::format("row {} has {} corners, not {}", r, filled, n));
    }
    return {};
}

Check lay_grid(std::span<const std::string> grid, std::span<const Tile> tiles,
               const PaintedSquare& square, std::span<std::uint8_t> corners) {
    // A grid is optional; without one the corners keep their starting tile. Once given, it needs
    // exactly one row per line of corners.
    if (grid.empty()) {
        return {};
    }
    if (grid.size() != square.corners_per_side) {
        return invalid("scenery grid", fmt::format("{} rows for a painted square {} corners a side",
                                                   grid.size(), square.corners_per_side));
    }
    for (std::size_t r = 0; r < grid.size(); ++r) {
        if (Check c = lay_row(grid[r], r, tiles, square, corners); !c) {
            return c;
        }
    }
    return {};
}

// --- Paint ---

Check lay_all_paint(std::span<const Paint> paint, std::span<const Tile> tiles,
                    const PaintedSquare& square, std::span<std::uint8_t> corners) {
    // Entries are laid in list order into the same corners, so moving one in the list can change
    // the ground.
    for (const Paint& entry : paint) {
        // Declared inside the loop so one scatter's tile doesn't carry over to the next entry. It
        // stays empty for other kinds of paint and for a scatter that names no tile to lie on.
        std::optional<std::uint8_t> on;
        if (const auto* scatter = std::get_if<paint::Scatter>(&entry)) {
            if (!is_within(scatter->share, 0.0f, 1.0f)) {
                return invalid("scenery scatter",
                               fmt::format("share {}", fmt_number(scatter->share)));
            }
            if (scatter->on) {
                auto found = tile_index(tiles, *scatter->on);
                if (!found) {
                    return std::unexpected(std::move(found.error()));
                }
                on = *found;
            }
        }
        auto tile = tile_index(tiles, paint_tile(entry));
        if (!tile) {
            return std::unexpected(std::move(tile.error()));
        }
        lay_paint(entry, *tile, on, square, corners);
    }
    return {};
}

// --- Pools ---

std::expected<CheckedPool, ContentError> check_pool(const Pool& pool) {
    constexpr std::string_view what = "pool";
    auto shape = check_shape(pool.shape, what);
    if (!shape) {
        return std::unexpected(std::move(shape.error()));
    }
    if (!std::isfinite(pool.surface) || !is_positive(pool.depth)) {
        return invalid(what, "a surface height and a depth over 0 m");
    }
    if (!is_within(pool.opacity, 0.0f, 1.0f) || !is_within(pool.tint, 0.0f, 1.0f)) {
        return invalid(what, "opacity and tint channels run from 0 to 1");
    }
    if (pool.frames == 0) {
        return invalid(what, "at least one frame");
    }
    std::vector<std::string> frames;
    // A single frame uses the texture name as written, with no demand on its ending.
    if (pool.frames == 1) {
        frames.push_back(pool.texture);
    } else {
        if (!pool.texture.ends_with(first_frame_ending)) {
            return invalid(what, "frames count up from a texture ending 00.dds");
        }
        const std::string_view stem =
            std::string_view(pool.texture)
                .substr(0, pool.texture.size() - first_frame_ending.size());
        // Frame counts above `most_pool_frames` are cut down to it, not refused. With
        // "water00.dds" and 3 frames the stem is "water" and the names run from water00.dds to
        // water02.dds.
        frames = pool_frame_names(stem, 0, std::min(pool.frames, most_pool_frames));
    }
    // Can only catch the single-frame case, since generated names end in .dds.
    if (std::ranges::any_of(frames, &std::string::empty)) {
        return invalid(what, "no texture");
    }
    return CheckedPool{PreparedPool{std::move(*shape), pool.surface, pool.depth}, std::move(frames),
                       pool.tint, pool.opacity};
}

}  // namespace

}  // namespace vornhall::content::scenery
