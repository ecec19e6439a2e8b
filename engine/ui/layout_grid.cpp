/*
 * Lays out a grid node in steps that feed each other: children get cells, tracks get sizes, then
 * each item is laid out inside its cell. Cells come first because an auto or fr track is measured
 * from the items sitting in it, and columns are sized before rows because an item's height depends
 * on its width. A measuring call stops once the grid's own size is known; a performing call goes
 * on to write the results of the node and its items. Items hold zero-based track indices, which
 * are used to look up both track sizes and track starts.
 */
#include <algorithm>
#include <cmath>

#include <glm/common.hpp>

#include "engine/ui/layout_internal.hpp"

namespace vornhall::ui {

using namespace detail;

namespace {

/// The most rows an explicit placement or span may reach.
constexpr int max_grid_lines = 1000;

/// Which cells of the grid are taken, row by row; rows are added as items reach them.
class Occupancy {
public:
    explicit Occupancy(std::size_t column_count) : column_count_(column_count) {}

    // Rows not added yet count as free, while a span past the last column never fits. The
    // placement searches rely on both: they wrap at the right edge and end at the latest on a
    // fresh row.
    [[nodiscard]] bool is_free(std::size_t row, std::size_t column, std::size_t rows,
                               std::size_t cols) const {
        if (column + cols > column_count_) {
            return false;
        }
        for (std::size_t r = row; r < row + rows; ++r) {
            for (std::size_t k = column; k < column + cols; ++k) {
                if (r < taken_.size() && taken_[r][k]) {
                    return false;
                }
            }
        }
        return true;
    }

    // Marks cells without checking them, so overlapping items are allowed. The caller must keep
    // `column + cols` within the column count. Taking row 2 of an empty grid adds rows 0 to 2.
    void take(std::size_t row, std::size_t column, std::size_t rows, std::size_t cols) {
        while (taken_.size() < row + rows) {
            taken_.emplace_back(column_count_, false);
        }
        for (std::size_t r = row; r < row + rows; ++r) {
            for (std::size_t k = column; k < column + cols; ++k) {
                taken_[r][k] = true;
            }
        }
    }

    // Counts rows up to the lowest one reached, including empty ones that a fixed placement
    // skipped.
    [[nodiscard]] std::size_t row_count() const { return taken_.size(); }

private:
    std::size_t column_count_;
    std::vector<std::vector<bool>> taken_;
};

/// Summed size of `span` tracks from `start`, with the gaps between them.
float span_size(const std::vector<float>& sizes, std::size_t start, std::size_t span, float gap) {
    // `span` must be at least 1, as the unsigned subtraction would wrap at 0. Tracks of 100 and 50
    // with a gap of 10 give 160.
    float total = gap * static_cast<float>(span - 1);
    for (std::size_t t = start; t < start + span && t < sizes.size(); ++t) {
        total += sizes[t];
    }
    return total;
}

/// Where each track begins, the first at `offset`.
std::vector<float> track_starts(const std::vector<float>& sizes, float gap, float offset) {
    // Sizes 100 and 50 with a gap of 10 and an offset of 5 start at 5 and 115.
    std::vector<float> out(sizes.size(), 0.0f);
    float cursor = offset;
    for (std::size_t t = 0; t < sizes.size(); ++t) {
        out[t] = cursor;
        cursor += sizes[t] + gap;
    }
    return out;
}

}  // namespace

// One in-flow child and the cells it covers. Indices are zero-based, unlike the one-based lines in
// the style, and the spans are already clamped.
struct LayoutTree::GridItem {
    std::uint32_t id = 0;
    std::size_t column = 0;
    std::size_t row = 0;
    std::size_t column_span = 1;
    std::size_t row_span = 1;
    Margins margin;
};

// Final track sizes and gaps in scaled pixels, kept together so that measuring and placing add
// them up the same way.
struct LayoutTree::GridTracks {
    std::vector<float> column_sizes;
    std::vector<float> row_sizes;
    float column_gap = 0.0f;
    float row_gap = 0.0f;

    // A grid with no row template and no items has no rows, hence the guard against a span of 0.
    // Columns need none, since `layout_grid` supplies at least one.
    [[nodiscard]] glm::vec2 content() const {
        return {span_size(column_sizes, 0, column_sizes.size(), column_gap),
                row_sizes.empty() ? 0.0f : span_size(row_sizes, 0, row_sizes.size(), row_gap)};
    }
    [[nodiscard]] glm::vec2 cell(const GridItem& item) const {
        return {span_size(column_sizes, item.column, item.column_span, column_gap),
                span_size(row_sizes, item.row, item.row_span, row_gap)};
    }
};

// --- Grid ---

glm::vec2 LayoutTree::layout_grid(const Frame& frame, bool perform) {
    const Node& style = nodes_[frame.id].style;
    std::vector<GridTrack> columns = style.grid_template_columns;
    // At least one column must exist: the span clamp in `place_grid_items` needs an upper bound of
    // 1 or more.
    if (columns.empty()) {
        columns.push_back(GridTrack::automatic());
    }
    std::size_t row_count = 0;
    const std::vector<GridItem> items = place_grid_items(frame, columns.size(), row_count);
    std::vector<GridTrack> rows = style.grid_template_rows;
    // Items may reach past the template. With one template row and items down to the third, two
    // rows of `grid_auto_rows` are added; template rows without items stay.
    while (rows.size() < row_count) {
        rows.push_back(style.grid_auto_rows);
    }
    const GridTracks tracks = size_grid_tracks(frame, columns, rows, items);

    const glm::vec2 content = tracks.content();
    const glm::vec2 size(frame.size_for_content(0, content.x),
                         frame.size_for_content(1, content.y));
    // The items have only been measured so far, and nothing is written to this node's result.
    if (!perform) {
        return size;
    }
    store_grid_result(frame, size, content);
    lay_out_grid_items(frame, tracks, items, size - frame.chrome, content);
    place_children(frame, size, content);
    return size;
}

// A single pass in child order: each item sees only the cells taken by the children before it.
// `row_count` is an output, the number of rows the items reach.
std::vector<LayoutTree::GridItem> LayoutTree::place_grid_items(const Frame& frame,
                                                               std::size_t column_count,
                                                               std::size_t& row_count) const {
    std::vector<GridItem> items;
    Occupancy occupancy(column_count);
    auto is_free = [&](const GridItem& item) {
        return occupancy.is_free(item.row, item.column, item.row_span, item.column_span);
    };
    std::size_t cursor_row = 0;
    std::size_t cursor_column = 0;
    for (std::uint32_t child : nodes_[frame.id].children) {
        const Node& cs = nodes_[child].style;
        // These children take no cell and add nothing to the track sizes.
        if (cs.display == Display::None || cs.position_type == PositionType::Absolute) {
            continue;
        }
        GridItem item;
        item.id = child;
        // A span of 0 or less becomes 1, and a span of 5 in 3 columns becomes 3, so every item
        // fits in an empty row.
        item.column_span = std::clamp<std::size_t>(
            static_cast<std::size_t>(std::max(cs.grid_column.span, 1)), 1, column_count);
        item.row_span = static_cast<std::size_t>(std::clamp(cs.grid_row.span, 1, max_grid_lines));
        // Vertical margins use the grid's inner width as their basis too; no cell size is known at
        // this point.
        item.margin.px = resolve_edges(cs.margin, frame.inner.width);
        if (cs.grid_column.start > 0) {
            item.column = std::min(static_cast<std::size_t>(cs.grid_column.start - 1),
                                   column_count - item.column_span);
        }
        // NOTE: explicit lines past `max_grid_lines` are pulled back, so a stray line number
        // can't make the grid allocate millions of rows.
        const int row_start = std::min(cs.grid_row.start, max_grid_lines);
        // With both lines given the item goes exactly there, even over cells already taken.
        if (cs.grid_column.start > 0 && row_start > 0) {
            item.row = static_cast<std::size_t>(row_start - 1);
        } else if (row_start > 0) {
            // A fixed row: the first free column from its start, wrapping to later rows.
            item.row = static_cast<std::size_t>(row_start - 1);
            item.column = 0;
            while (!is_free(item)) {
                ++item.column;
                if (item.column + item.column_span > column_count) {
                    item.column = 0;
                    ++item.row;
                }
            }
        } else if (cs.grid_column.start > 0) {
            // A fixed column: the first row where it fits.
            item.row = 0;
            // Ends at the latest on the first row not added yet, because the column was clamped
            // above to leave room for the span.
            while (!is_free(item)) {
                ++item.row;
            }
        } else {
            // Auto placement: the next free cell after the previous auto-placed item.
            item.row = cursor_row;
            // The cursor may stand just past the last column. In 3 columns it can be 3: that
            // doesn't fit, so the search moves on to column 0 of the next row. It never turns
            // back, so earlier holes stay empty.
            item.column = cursor_column;
            while (!is_free(item)) {
                ++item.column;
                if (item.column + item.column_span > column_count) {
                    item.column = 0;
                    ++item.row;
                }
            }
            // Only auto-placed items move the cursor; fixed ones just block cells.
            cursor_row = item.row;
            cursor_column = item.column + item.column_span;
        }
        occupancy.take(item.row, item.column, item.row_span, item.column_span);
        items.push_back(item);
    }
    row_count = occupancy.row_count();
    return items;
}

// Sizes the tracks of one axis; `measure` gives an item's margin-box size along it. With 300 px of
// space, a gap of 10 and tracks of 100px, 1fr and 2fr, `fixed` reaches 120, one fr is 60 and the
// sizes are 100, 60 and 120.
template <typename Measure>
std::vector<float> LayoutTree::size_grid_axis(const std::vector<GridTrack>& tracks,
                                              std::optional<float> space, float gap,
                                              bool is_columns, const std::vector<GridItem>& items,
                                              Measure&& measure) const {
    std::vector<float> sizes(tracks.size(), 0.0f);
    // Gaps are taken off the space before the fr tracks share it. The empty case is apart because
    // `size() - 1` would wrap.
    float fixed = gap * static_cast<float>(tracks.empty() ? 0 : tracks.size() - 1);
    float fr_sum = 0.0f;
    float fr_content = 0.0f;
    for (std::size_t t = 0; t < tracks.size(); ++t) {
        const GridTrack& track = tracks[t];
        if (track.kind == GridTrack::Kind::Px) {
            sizes[t] = track.value * scale_;
        } else if (track.kind == GridTrack::Kind::Percent) {
            // A percentage of an unknown space counts as zero. A known space is used whole, with
            // the gaps not deducted.
            sizes[t] = space ? *space * track.value / 100.0f : 0.0f;
        } else {
            // Auto and fr tracks: the largest item that sits in this track alone.
            float content = 0.0f;
            for (const GridItem& item : items) {
                const std::size_t start = is_columns ? item.column : item.row;
                const std::size_t span = is_columns ? item.column_span : item.row_span;
                // Items spanning several tracks don't widen any of them, so an auto track crossed
                // only by such items stays at 0.
                if (start == t && span == 1) {
                    content = std::max(content, measure(item));
                }
            }
            if (track.kind == GridTrack::Kind::Fr) {
                fr_sum += track.value;
                // Keeps the largest need per fr: 120 px in a 2fr track asks for 60, 90 px in a 1fr
                // track for 90, and the 2fr track then gets 180. A 0fr track is left out to avoid
                // dividing by zero.
                if (track.value > 0.0f) {
                    fr_content = std::max(fr_content, content / track.value);
                }
                // Fr tracks are sized after the loop, so they must not add to `fixed`.
                continue;
            }
            sizes[t] = content;
        }
        fixed += sizes[t];
    }
    // When the space is known the content has no say: fr tracks may end up narrower than their
    // items, down to 0 if the fixed tracks use up the space.
    if (fr_sum > 0.0f) {
        // Fr tracks share what is left, or without a known space grow to fit their content.
        const float per_fr = space ? std::max(0.0f, *space - fixed) / fr_sum : fr_content;
        for (std::size_t t = 0; t < tracks.size(); ++t) {
            if (tracks[t].kind == GridTrack::Kind::Fr) {
                sizes[t] = per_fr * tracks[t].value;
            }
        }
    }
    return sizes;
}

// The column sizes must be complete before the rows are measured, as the row callback reads them.
LayoutTree::GridTracks LayoutTree::size_grid_tracks(const Frame& frame,
                                                    const std::vector<GridTrack>& columns,
                                                    const std::vector<GridTrack>& rows,
                                                    const std::vector<GridItem>& items) {
    const Node& style = nodes_[frame.id].style;
    GridTracks tracks;
    tracks.column_gap = resolve(style.column_gap, frame.inner.width).value_or(0.0f);
    tracks.row_gap = resolve(style.row_gap, frame.inner.height).value_or(0.0f);
    tracks.column_sizes = size_grid_axis(
        columns, frame.inner.width, tracks.column_gap, true, items, [&](const GridItem& item) {
            // Measured with no known size and without performing the layout. The margin is added
            // because a track has to hold the whole margin box.
            return layout(item.id, {}, frame.inner, {}, false).x + item.margin.both(0);
        });
    // Rows are measured at the width of the columns each item spans.
    tracks.row_sizes = size_grid_axis(
        rows, frame.inner.height, tracks.row_gap, false, items, [&](const GridItem& item) {
            // Columns of 100 and 50 with a gap of 10, less margins of 5 on both sides, leave 150.
            // Margins wider than the cell leave 0, not a negative width.
            const float width = std::max(0.0f, span_size(tracks.column_sizes, item.column,
                                                         item.column_span, tracks.column_gap) -
                                                   item.margin.both(0));
            return layout(item.id, MaybeSize{width, std::nullopt}, frame.inner,
                          MaybeSize{width, std::nullopt}, false)
                       .y +
                   item.margin.both(1);
        });
    return tracks;
}

// `content` is the extent of all tracks and gaps, so empty tracks count as well. The node's own
// location isn't touched here.
void LayoutTree::store_grid_result(const Frame& frame, glm::vec2 size, glm::vec2 content) {
    NodeData& node = nodes_[frame.id];
    node.result.size = size;
    node.result.border = frame.border;
    node.result.padding = frame.padding;
    node.result.scrollbar_size = frame.scrollbar;
    node.result.content_size = content;
}

// Lays out each item twice: once to learn its size, once to perform the layout at that size.
// `inner` is the grid's size without its chrome.
void LayoutTree::lay_out_grid_items(const Frame& frame, const GridTracks& tracks,
                                    const std::vector<GridItem>& items, glm::vec2 inner,
                                    glm::vec2 content) {
    const Node& style = nodes_[frame.id].style;
    // The tracks move as one block: only the leading offset is used and the gaps keep their size.
    // The free space passed in is negative when the tracks overflow.
    const std::vector<float> column_starts =
        track_starts(tracks.column_sizes, tracks.column_gap,
                     distribute(style.justify_content, inner.x - content.x, 1).first);
    const std::vector<float> row_starts =
        track_starts(tracks.row_sizes, tracks.row_gap,
                     distribute(as_justify(style.align_content), inner.y - content.y, 1).first);
    // Locations count from the border box corner, while track starts count from the content box.
    const glm::vec2 origin = frame.border.start() + frame.padding.start();
    for (const GridItem& item : items) {
        const Node& cs = nodes_[item.id].style;
        const glm::vec2 cell = tracks.cell(item);
        const glm::vec2 room = glm::max(cell - item.margin.px.sum(), glm::vec2(0.0f));
        // The item's own sizes resolve against its cell, margins included, not against the whole
        // grid.
        MaybeSize known{resolve(cs.width, cell.x), resolve(cs.height, cell.y)};
        const AlignItems align = align_of(style, cs);
        // Without a width of its own an item fills the cell's width whatever its alignment; the
        // height is filled only under `Stretch` and otherwise comes from measuring.
        if (!known.width) {
            known.width = room.x;
        }
        if (!known.height && align == AlignItems::Stretch) {
            known.height = room.y;
        }
        const glm::vec2 measured =
            layout(item.id, known, MaybeSize{inner.x, inner.y}, MaybeSize{room.x, room.y}, false);
        // With a room of 100 and a height of 40, `Center` shifts by 30 and `End` by 60. An item
        // taller than the room gets a negative shift and rises above its place.
        const float free_y = room.y - measured.y;
        const float offset_y = align == AlignItems::End      ? free_y
                               : align == AlignItems::Center ? free_y / 2.0f
                                                             : 0.0f;
        // Both sides are now fixed to the measured size, the one `offset_y` was worked out from.
        layout(item.id, MaybeSize{measured.x, measured.y}, MaybeSize{inner.x, inner.y},
               MaybeSize{measured.x, measured.y}, true);
        // An origin of 12, a column start of 110 and a left margin of 5 give x = 127. There is no
        // horizontal alignment shift, so an item narrower than its cell stays at the left.
        nodes_[item.id].result.location =
            origin + glm::vec2(column_starts[item.column] + item.margin.px.left,
                               row_starts[item.row] + item.margin.px.top + offset_y);
    }
}

}  // namespace vornhall::ui
