#include <algorithm>
#include <cmath>

#include <glm/common.hpp>

#include "engine/ui/layout_internal.hpp"

namespace vornhall::ui {

using namespace detail;

namespace {

/// The most rows an explicit placement or span may reach.
constexpr int max_grid_lines = 1000;

}  // namespace

// --- Grid ---

glm::vec2 LayoutTree::layout_grid(const Frame& frame, bool perform) {
    const Node& style = nodes_[frame.id].style;
    std::vector<GridTrack> columns = style.grid_template_columns;
    if (columns.empty()) {
        columns.push_back(GridTrack::automatic());
    }
    const std::size_t column_count = columns.size();
    const float column_gap = resolve(style.column_gap, frame.inner.width).value_or(0.0f);
    const float row_gap = resolve(style.row_gap, frame.inner.height).value_or(0.0f);

    struct GridItem {
        std::uint32_t id = 0;
        std::size_t column = 0;
        std::size_t row = 0;
        std::size_t column_span = 1;
        std::size_t row_span = 1;
        Margins margin;
    };
    std::vector<GridItem> items;
    std::vector<std::vector<bool>> taken;
    auto is_free = [&](std::size_t row, std::size_t column, std::size_t rows, std::size_t cols) {
        if (column + cols > column_count) {
            return false;
        }
        for (std::size_t r = row; r < row + rows; ++r) {
            for (std::size_t k = column; k < column + cols; ++k) {
                if (r < taken.size() && taken[r][k]) {
                    return false;
                }
            }
        }
        return true;
    };
    auto take = [&](const GridItem& item) {
        while (taken.size() < item.row + item.row_span) {
            taken.emplace_back(column_count, false);
        }
        for (std::size_t r = item.row; r < item.row + item.row_span; ++r) {
            for (std::size_t k = item.column; k < item.column + item.column_span; ++k) {
                taken[r][k] = true;
            }
        }
    };
    std::size_t cursor_row = 0;
    std::size_t cursor_column = 0;
    for (std::uint32_t child : nodes_[frame.id].children) {
        const Node& cs = nodes_[child].style;
        if (cs.display == Display::None || cs.position_type == PositionType::Absolute) {
            continue;
        }
        GridItem item;
        item.id = child;
        item.column_span = std::clamp<std::size_t>(
            static_cast<std::size_t>(std::max(cs.grid_column.span, 1)), 1, column_count);
        item.row_span = static_cast<std::size_t>(std::clamp(cs.grid_row.span, 1, max_grid_lines));
        item.margin.px = resolve_edges(cs.margin, frame.inner.width);
        if (cs.grid_column.start > 0) {
            item.column = std::min(static_cast<std::size_t>(cs.grid_column.start - 1),
                                   column_count - item.column_span);
        }
        // NOTE: explicit lines past `max_grid_lines` are pulled back, so a stray line number
        // can't make the grid allocate millions of rows.
        const int row_start = std::min(cs.grid_row.start, max_grid_lines);
        if (cs.grid_column.start > 0 && row_start > 0) {
            item.row = static_cast<std::size_t>(row_start - 1);
        } else if (row_start > 0) {
            item.row = static_cast<std::size_t>(row_start - 1);
            item.column = 0;
            while (!is_free(item.row, item.column, item.row_span, item.column_span)) {
                ++item.column;
                if (item.column + item.column_span > column_count) {
                    item.column = 0;
                    ++item.row;
                }
            }
        } else if (cs.grid_column.start > 0) {
            item.row = 0;
            while (!is_free(item.row, item.column, item.row_span, item.column_span)) {
                ++item.row;
            }
        } else {
            std::size_t row = cursor_row;
            std::size_t column = cursor_column;
            while (!is_free(row, column, item.row_span, item.column_span)) {
                ++column;
                if (column + item.column_span > column_count) {
                    column = 0;
                    ++row;
                }
            }
            item.row = row;
            item.column = column;
            cursor_row = row;
            cursor_column = column + item.column_span;
        }
        take(item);
        items.push_back(item);
    }
    std::vector<GridTrack> rows = style.grid_template_rows;
    while (rows.size() < taken.size()) {
        rows.push_back(style.grid_auto_rows);
    }

    // Track sizes on one axis; `measure` gives an item's outer size on that axis.
    auto size_tracks = [&](const std::vector<GridTrack>& tracks, std::optional<float> space,
                           float gap, bool is_columns, auto&& measure) {
        std::vector<float> sizes(tracks.size(), 0.0f);
        float fixed = gap * static_cast<float>(tracks.empty() ? 0 : tracks.size() - 1);
        float fr_sum = 0.0f;
        float fr_content = 0.0f;
        for (std::size_t t = 0; t < tracks.size(); ++t) {
            const GridTrack& track = tracks[t];
            if (track.kind == GridTrack::Kind::Px) {
                sizes[t] = track.value * scale_;
            } else if (track.kind == GridTrack::Kind::Percent) {
                sizes[t] = space ? *space * track.value / 100.0f : 0.0f;
            } else {
                float content = 0.0f;
                for (const GridItem& item : items) {
                    const std::size_t start = is_columns ? item.column : item.row;
                    const std::size_t span = is_columns ? item.column_span : item.row_span;
                    if (start == t && span == 1) {
                        content = std::max(content, measure(item));
                    }
                }
                if (track.kind == GridTrack::Kind::Fr) {
                    fr_sum += track.value;
                    if (track.value > 0.0f) {
                        fr_content = std::max(fr_content, content / track.value);
                    }
                    continue;
                }
                sizes[t] = content;
            }
            fixed += sizes[t];
        }
        if (fr_sum > 0.0f) {
            const float per_fr = space ? std::max(0.0f, *space - fixed) / fr_sum : fr_content;
            for (std::size_t t = 0; t < tracks.size(); ++t) {
                if (tracks[t].kind == GridTrack::Kind::Fr) {
                    sizes[t] = per_fr * tracks[t].value;
                }
            }
        }
        return sizes;
    };
    auto span_size = [](const std::vector<float>& sizes, std::size_t start, std::size_t span,
                        float gap) {
        float total = gap * static_cast<float>(span - 1);
        for (std::size_t t = start; t < start + span && t < sizes.size(); ++t) {
            total += sizes[t];
        }
        return total;
    };
    const std::vector<float> column_sizes =
        size_tracks(columns, frame.inner.width, column_gap, true, [&](const GridItem& item) {
            return layout(item.id, {}, frame.inner, {}, false).x + item.margin.both(0);
        });
    const std::vector<float> row_sizes =
        size_tracks(rows, frame.inner.height, row_gap, false, [&](const GridItem& item) {
            const float width =
                std::max(0.0f, span_size(column_sizes, item.column, item.column_span, column_gap) -
                                   item.margin.both(0));
            return layout(item.id, MaybeSize{width, std::nullopt}, frame.inner,
                          MaybeSize{width, std::nullopt}, false)
                       .y +
                   item.margin.both(1);
        });
    const glm::vec2 content(
        span_size(column_sizes, 0, column_sizes.size(), column_gap),
        rows.empty() ? 0.0f : span_size(row_sizes, 0, row_sizes.size(), row_gap));
    glm::vec2 size(frame.size_for_content(0, content.x), frame.size_for_content(1, content.y));
    if (!perform) {
        return size;
    }
    const glm::vec2 inner = size - frame.chrome;
    auto starts = [](const std::vector<float>& sizes, float gap, float offset) {
        std::vector<float> out(sizes.size(), 0.0f);
        float cursor = offset;
        for (std::size_t t = 0; t < sizes.size(); ++t) {
            out[t] = cursor;
            cursor += sizes[t] + gap;
        }
        return out;
    };
    const std::vector<float> column_starts = starts(
        column_sizes, column_gap, distribute(style.justify_content, inner.x - content.x, 1).first);
    const std::vector<float> row_starts =
        starts(row_sizes, row_gap,
               distribute(as_justify(style.align_content), inner.y - content.y, 1).first);

    NodeData& node = nodes_[frame.id];
    node.result.size = size;
    node.result.border = frame.border;
    node.result.padding = frame.padding;
    node.result.scrollbar_size = frame.scrollbar;
    node.result.content_size = content;
    const glm::vec2 origin = frame.border.start() + frame.padding.start();
    for (const GridItem& item : items) {
        const Node& cs = nodes_[item.id].style;
        const glm::vec2 cell(span_size(column_sizes, item.column, item.column_span, column_gap),
                             span_size(row_sizes, item.row, item.row_span, row_gap));
        const glm::vec2 room = glm::max(cell - item.margin.px.sum(), glm::vec2(0.0f));
        MaybeSize known{resolve(cs.width, cell.x), resolve(cs.height, cell.y)};
        const AlignItems align = align_of(style, cs);
        if (!known.width) {
            known.width = room.x;
        }
        if (!known.height && align == AlignItems::Stretch) {
            known.height = room.y;
        }
        const glm::vec2 measured =
            layout(item.id, known, MaybeSize{inner.x, inner.y}, MaybeSize{room.x, room.y}, false);
        const float free_y = room.y - measured.y;
        const float offset_y = align == AlignItems::End      ? free_y
                               : align == AlignItems::Center ? free_y / 2.0f
                                                             : 0.0f;
        layout(item.id, MaybeSize{measured.x, measured.y}, MaybeSize{inner.x, inner.y},
               MaybeSize{measured.x, measured.y}, true);
        nodes_[item.id].result.location =
            origin + glm::vec2(column_starts[item.column] + item.margin.px.left,
                               row_starts[item.row] + item.margin.px.top + offset_y);
    }
    place_children(frame, size, content);
    return size;
}

}  // namespace vornhall::ui
