/*
 * Computes sizes and positions for a tree of styled nodes, with flexbox for flowing children and
 * separate placement for absolute ones. `compute` starts at a root and `layout` recurses in two
 * modes: measuring returns a size and caches it, performing also writes each node's result. A flex
 * container measures its items, breaks them into lines, shares out the main axis, then sizes and
 * places them on the cross axis before performing their layout at the final sizes. Sizes passed
 * between nodes include padding, border and scrollbar but not margins. Nodes refer to each other
 * by index into `nodes_`, so the tree must be complete before `compute` runs.
 */
#include "engine/ui/layout.hpp"

#include <algorithm>
#include <cassert>
#include <cmath>

#include <glm/common.hpp>

#include "engine/ui/layout_internal.hpp"

namespace vornhall::ui {

using namespace detail;

// Working record of one flowing child during a single `layout_flex` call. `flex_items` fills it,
// the content minimums may raise it, `resolve_flexible_lengths` settles `target`, and the cross
// sizing and placing steps settle `cross`.
struct LayoutTree::Item {
    std::uint32_t id = 0;
    Margins margin;
    AlignItems align = AlignItems::Stretch;
    std::optional<float> min_main;
    std::optional<float> max_main;
    std::optional<float> min_cross;
    std::optional<float> max_cross;
    // The cross size from the style, not yet clamped. Empty when it is auto or a percentage of an
    // unknown size, which is what lets the item stretch.
    std::optional<float> cross_style;
    // The main size before growing or shrinking, already held within minimum and maximum. Line
    // breaking uses this one, not `target`.
    float hypothetical = 0.0f;
    float target = 0.0f;
    float cross = 0.0f;
    // Set once the item's main size is settled, so that later rounds share free space among the
    // others only.
    bool is_frozen = false;
    /// True when the item's minimum is its content's narrowest size: a row's item that sets
    /// no width, minimum width or aspect ratio and lets its content overflow.
    bool has_content_min = false;
    /// True when `flex_basis` set the item's basis.
    bool has_basis_style = false;
    // Copied from the style because `apply_content_minimums` has no access to the nodes.
    float flex_shrink = 1.0f;
};

namespace {

using Lines = std::vector<std::pair<std::size_t, std::size_t>>;

/// Raises the minimum of each item that needs one to its content's narrowest main size, as
/// `narrowest` measures it (never above its maximum). Before the lines are known (`lines`
/// null) only an item whose basis is set may start below its content; after, only an item of
/// a line that shrinks may end below it.
template <class Measure>
void apply_content_minimums(std::vector<LayoutTree::Item>& items, const Lines* lines,
                            std::optional<float> inner_main, float main_gap, int m,
                            Measure&& narrowest) {
    // Without known lines all items count as one.
    const Lines whole{{0, items.size()}};
    for (auto [first, last] : lines != nullptr ? *lines : whole) {
        // An empty range would make `last - first - 1` wrap around to a huge unsigned number.
        if (first == last) {
            continue;
        }
        bool is_shrinking = false;
        if (lines != nullptr && inner_main) {
            float used = main_gap * static_cast<float>(last - first - 1);
            for (std::size_t i = first; i < last; ++i) {
                used += items[i].hypothetical + items[i].margin.both(m);
            }
            // Items of 80 and 60 with a gap of 10 use 150, so in a container of 120 the line
            // shrinks and its minimums matter.
            is_shrinking = used > *inner_main;
        }
        for (std::size_t i = first; i < last; ++i) {
            LayoutTree::Item& item = items[i];
            const bool is_needed = lines != nullptr ? is_shrinking && item.flex_shrink > 0.0f
                                                    : item.has_basis_style;
            // Measuring lays out the item's subtree, so it is done just where the result can
            // count. An item given its minimum in the first pass has `min_main` set and is not
            // measured again in the second.
            if (!item.has_content_min || item.min_main || !is_needed) {
                continue;
            }
            float minimum = narrowest(item);
            if (item.max_main) {
                minimum = std::min(minimum, *item.max_main);
            }
            item.min_main = minimum;
            // A set basis of 0 on a text whose longest word is 50 wide starts at 50. `target`
            // follows, since a line that never flexes keeps it as the final size.
            item.hypothetical = clamp_size(item.hypothetical, item.min_main, item.max_main);
            item.target = item.hypothetical;
        }
    }
}

}  // namespace

// --- Tree ---

std::uint32_t LayoutTree::add(const Node& style, MeasureFunc measure) {
    // The returned id is the node's index in `nodes_`; it stays valid until `clear`.
    NodeData node;
    node.style = style;
    node.measure = std::move(measure);
    nodes_.push_back(std::move(node));
    return static_cast<std::uint32_t>(nodes_.size() - 1);
}

// Children flow in the order they are added. Both ids must come from `add` on this tree, as they
// are used as indices unchecked.
void LayoutTree::add_child(std::uint32_t parent, std::uint32_t child) {
    nodes_[parent].children.push_back(child);
}

// Stores the wish in unscaled units. `store_flex_result` scales it and limits it to the
// overflowing content, so it has to be set before `compute`.
void LayoutTree::set_scroll(std::uint32_t node, glm::vec2 offset) {
    nodes_[node].scroll_request = offset;
}

void LayoutTree::clear() { nodes_.clear(); }

void LayoutTree::compute(std::uint32_t root, glm::vec2 viewport, float scale) {
    viewport_ = viewport;
    scale_ = scale;
    // NOTE: results of other roots' trees stay; every node under this root is written below.
    for (NodeData& node : nodes_) {
        // Cached sizes hold for one viewport, scale and set of styles, none of which is part of
        // the cache key, so they cannot outlive a run.
        node.cache.clear();
    }
    const Node& style = nodes_[root].style;
    if (style.display == Display::None) {
        hide(root);
        return;
    }
    const MaybeSize parent{viewport.x, viewport.y};
    MaybeSize known;
    // An auto side of the root fills the viewport. A styled side stays unknown here, so that
    // `layout` resolves it against the viewport itself.
    known.width = style.width.is_auto() ? std::optional<float>(viewport.x) : std::nullopt;
    known.height = style.height.is_auto() ? std::optional<float>(viewport.y) : std::nullopt;
    layout(root, known, parent, parent, true);
    // A root is placed by `left` and `top` alone, with auto counting as 0.
    nodes_[root].result.location = glm::vec2(resolve(style.left, viewport.x).value_or(0.0f),
                                             resolve(style.top, viewport.y).value_or(0.0f));
}

// Turns a style value into the units of the viewport. Empty means "no size given": auto, or a
// percentage whose basis is not known yet. Only pixel values take the scale, since the others
// derive from sizes that are already in final units: at scale 2, 10 px gives 20, while 50 percent
// of 300 gives 150.
std::optional<float> LayoutTree::resolve(Val v, std::optional<float> basis) const {
    switch (v.kind) {
        case ValKind::Auto:
            return std::nullopt;
        case ValKind::Px:
            return v.value * scale_;
        case ValKind::Percent:
            if (!basis) {
                return std::nullopt;
            }
            return *basis * v.value / 100.0f;
        case ValKind::Vw:
            return viewport_.x * v.value / 100.0f;
        case ValKind::Vh:
            return viewport_.y * v.value / 100.0f;
        case ValKind::VMin:
            return std::min(viewport_.x, viewport_.y) * v.value / 100.0f;
        case ValKind::VMax:
            return std::max(viewport_.x, viewport_.y) * v.value / 100.0f;
    }
    return std::nullopt;
}

// One basis serves all four sides. The callers here pass a width, so a vertical margin or padding
// in percent follows the width too. Auto and unresolvable sides become 0.
Edges LayoutTree::resolve_edges(const UiRect& rect, std::optional<float> basis) const {
    return Edges{resolve(rect.left, basis).value_or(0.0f),
                 resolve(rect.right, basis).value_or(0.0f), resolve(rect.top, basis).value_or(0.0f),
                 resolve(rect.bottom, basis).value_or(0.0f)};
}

// Resets the whole subtree, so that no sizes from an earlier run remain on nodes that are now
// hidden.
void LayoutTree::hide(std::uint32_t id) {
    nodes_[id].result = LayoutResult{};
    nodes_[id].result.is_displayed = false;
    for (std::uint32_t child : nodes_[id].children) {
        hide(child);
    }
}

// --- One node ---

glm::vec2 LayoutTree::layout(std::uint32_t id, MaybeSize known, MaybeSize parent,
                             MaybeSize available, bool perform) {
    // `known` holds outer sizes the parent imposes, `parent` the sizes percentages refer to, and
    // `available` the room content may wrap in; an empty side means unknown or unlimited. With
    // `perform` false no result is written here.
    NodeData& node = nodes_[id];
    // A performing call cannot return early on a cached size, because it still has to write the
    // results of the subtree.
    if (!perform) {
        for (const CacheEntry& entry : node.cache) {
            if (same(entry.known, known) && same(entry.available, available)) {
                return entry.size;
            }
        }
    }
    const Node& style = node.style;
    Frame frame;
    frame.id = id;
    // Top and bottom percentages refer to the parent's width as well.
    frame.padding = resolve_edges(style.padding, parent.width);
    frame.border = resolve_edges(style.border, parent.width);
    frame.chrome = frame.padding.sum() + frame.border.sum();
    // The axes cross over: scrolling vertically needs a vertical bar, which takes width.
    if (style.overflow.y == OverflowAxis::Scroll) {
        frame.scrollbar.x = style.scrollbar_width * scale_;
    }
    if (style.overflow.x == OverflowAxis::Scroll) {
        frame.scrollbar.y = style.scrollbar_width * scale_;
    }
    // From here on the chrome includes the scrollbars. With padding 10 and border 1 on both sides
    // and a bar of 8, a width of 200 has a chrome of 30 and leaves 170 for content.
    frame.chrome += frame.scrollbar;
    frame.min_size = {resolve(style.min_width, parent.width),
                      resolve(style.min_height, parent.height)};
    frame.max_size = {resolve(style.max_width, parent.width),
                      resolve(style.max_height, parent.height)};
    MaybeSize outer = known;
    // A size imposed by the parent wins over the node's own style, which is how flexed and
    // stretched items get their final size.
    if (!outer.width) {
        outer.width = resolve(style.width, parent.width);
    }
    if (!outer.height) {
        outer.height = resolve(style.height, parent.height);
    }
    // The ratio is width over height and fills in just the missing side: with a ratio of 2, a
    // width of 200 gives a height of 100. When both are missing, it has to wait until the content
    // is measured.
    if (style.aspect_ratio && *style.aspect_ratio > 0.0f) {
        if (outer.width && !outer.height) {
            outer.height = *outer.width / *style.aspect_ratio;
        } else if (outer.height && !outer.width) {
            outer.width = *outer.height * *style.aspect_ratio;
        }
    }
    for (int axis = 0; axis < 2; ++axis) {
        if (std::optional<float>& side = at(outer, axis)) {
            // The chrome is the lower bound even against a smaller maximum, so the inner size
            // cannot become negative.
            side = std::max(clamp_size(*side, at(frame.min_size, axis), at(frame.max_size, axis)),
                            frame.chrome[axis]);
            at(frame.inner, axis) = *side - frame.chrome[axis];
        }
        if (std::optional<float> room = at(available, axis)) {
            // Room is handed on without this node's own chrome. A side without a limit stays
            // empty, which differs from 0: no room at all makes a text wrap at every chance.
            at(frame.available, axis) = std::max(0.0f, *room - frame.chrome[axis]);
        }
    }
    frame.outer = outer;

    glm::vec2 size;
    bool has_flow_children = false;
    for (std::uint32_t child : node.children) {
        const Node& child_style = nodes_[child].style;
        // Only displayed children in the flow need flexbox or grid. A node with nothing but
        // absolute or hidden children is sized as a leaf, and `place_children` still handles those
        // children.
        has_flow_children =
            has_flow_children || (child_style.display != Display::None &&
                                  child_style.position_type == PositionType::Relative);
    }
    // With both sides fixed the children cannot change the size, so measuring skips the whole
    // subtree.
    if (!perform && outer.width && outer.height) {
        size = glm::vec2(*outer.width, *outer.height);
    } else if (style.display == Display::Grid && has_flow_children) {
        size = layout_grid(frame, perform);
    } else if (has_flow_children) {
        size = layout_flex(frame, perform);
    } else {
        size = layout_leaf(frame, perform);
    }
    if (!perform) {
        // NOTE: a node is asked for its size with its main size unknown and known, narrowest
        // and with room, by its parent's measuring and laying-out passes; eight entries keep
        // those, and older ones are replaced (with four, squeezed rows measured their texts
        // again and again).
        NodeData& again = nodes_[id];
        if (again.cache.size() >= 8) {
            again.cache.erase(again.cache.begin());
        }
        again.cache.push_back(CacheEntry{known, available, size});
    }
    return size;
}

// Sizes a node without flowing children by its measure function, or by zero content when it has
// none. `place_children` then writes the result and lays out any absolute children.
glm::vec2 LayoutTree::layout_leaf(const Frame& frame, bool perform) {
    NodeData& node = nodes_[frame.id];
    glm::vec2 content(0.0f);
    // When both sides are fixed the measured content could not change them, so the measuring is
    // skipped and the content size is reported as zero.
    if (node.measure && (!frame.outer.width || !frame.outer.height)) {
        MaybeSize available = frame.available;
        if (frame.inner.width) {
            // A known inner width replaces the room the parent offered, so text wraps at the
            // node's real width.
            available.width = frame.inner.width;
        }
        content = node.measure(frame.inner, available);
    }
    glm::vec2 size(frame.size_for_content(0, content.x), frame.size_for_content(1, content.y));
    const Node& style = node.style;
    // With neither side given, the ratio applies to the measured width: content that makes the
    // node 120 wide at a ratio of 2 makes it 60 high.
    if (style.aspect_ratio && *style.aspect_ratio > 0.0f && !frame.outer.width &&
        !frame.outer.height) {
        size.y = size.x / *style.aspect_ratio;
    }
    if (perform) {
        place_children(frame, size, content);
    }
    return size;
}

// --- Flexbox ---
//
// A row's item that sets no width, minimum width or aspect ratio and lets its content overflow
// does not shrink below its content's narrowest width (a text's longest word), nor start
// below it from a set basis; a column's items may shrink to zero. A wrapping container whose
// main size is not known breaks its lines at the room it has and at its maximum size.

/// The container's axes: `m` the main axis, `c` the cross axis, with their inner sizes and gaps.
struct LayoutTree::FlexAxes {
    bool is_row = true;
    bool is_reverse = false;
    int m = 0;
    int c = 1;
    // Empty while the container's main size still depends on its content. There is then no free
    // space to share out and the items keep their hypothetical sizes.
    std::optional<float> inner_main;
    std::optional<float> inner_cross;
    float main_gap = 0.0f;
    float cross_gap = 0.0f;
    // A single line takes the container's whole inner cross size, so its items can be stretched
    // before they are measured.
    bool is_single_line = true;
    /// Where a wrapping container breaks its lines: its inner main size, or when that is not
    /// known the room it has and its maximum size.
    std::optional<float> line_limit;
};

/// Each line's cross size and the longest line's main size.
struct LayoutTree::FlexCross {
    std::vector<float> line_cross;
    float content_main = 0.0f;
    // All lines' cross sizes plus the gaps between the lines.
    float content_cross = 0.0f;
};

// Runs the flexbox steps in an order that matters: main sizes come before cross sizes, since a
// text's height depends on the width it ends up with. A measuring call stops as soon as the size
// is known; a performing one goes on to place the items and lay them out.
glm::vec2 LayoutTree::layout_flex(const Frame& frame, bool perform) {
    const FlexAxes axes = flex_axes(frame);
    std::vector<Item> items = flex_items(frame, axes);
    // NOTE: the narrowest main size is what the item measures to with no room on that axis
    // (a text's longest word, a row's items side by side at theirs).
    auto narrowest = [&](const Item& item) {
        MaybeSize known;
        MaybeSize available;
        // The cross size is fixed only when the style sets it; otherwise the item measures freely
        // within the cross room given below.
        at(known, axes.c) = item.cross_style;
        at(available, axes.m) = 0.0f;
        at(available, axes.c) = item.cross_style  ? item.cross_style
                                : axes.inner_cross ? axes.inner_cross
                                                   : at(frame.available, axes.c);
        return layout(item.id, known, frame.inner, available, false)[axes.m];
    };
    // Done before the lines are broken, because a raised starting size can push an item onto the
    // next line.
    apply_content_minimums(items, nullptr, axes.inner_main, axes.main_gap, axes.m, narrowest);
    const FlexLines lines = flex_lines(items, axes);
    if (axes.inner_main) {
        // The second pass must come before flexing, which uses these minimums as the limits for
        // shrinking.
        apply_content_minimums(items, &lines, axes.inner_main, axes.main_gap, axes.m, narrowest);
        resolve_flexible_lengths(items, lines, axes);
    }
    FlexCross cross = flex_cross_sizes(frame, items, lines, axes);

    glm::vec2 size;
    size[axes.m] = frame.size_for_content(axes.m, cross.content_main);
    size[axes.c] = frame.size_for_content(axes.c, cross.content_cross);
    if (!perform) {
        return size;
    }
    // Taken from the final size, not from `frame.inner`, which is empty on a side that came from
    // the content.
    const glm::vec2 inner = size - frame.chrome;
    glm::vec2 extent(0.0f);
    const std::vector<Placement> placements =
        place_flex_lines(frame, items, lines, axes, cross, inner, extent);
    store_flex_result(frame, size, inner, placements, extent);
    return size;
}

// Maps the flex direction onto axis indices, 0 for x and 1 for y, so that the remaining steps can
// be written once for rows and columns.
LayoutTree::FlexAxes LayoutTree::flex_axes(const Frame& frame) const {
    const Node& style = nodes_[frame.id].style;
    FlexAxes axes;
    axes.is_row = style.flex_direction == FlexDirection::Row ||
                  style.flex_direction == FlexDirection::RowReverse;
    axes.is_reverse = style.flex_direction == FlexDirection::RowReverse ||
                      style.flex_direction == FlexDirection::ColumnReverse;
    axes.m = axes.is_row ? 0 : 1;
    axes.c = 1 - axes.m;
    axes.inner_main = at(frame.inner, axes.m);
    axes.inner_cross = at(frame.inner, axes.c);
    // The gap between a row's items is the column gap, and for a column's items it is the row gap.
    // A percentage of an unknown size counts as 0.
    axes.main_gap =
        resolve(axes.is_row ? style.column_gap : style.row_gap, axes.inner_main).value_or(0.0f);
    axes.cross_gap =
        resolve(axes.is_row ? style.row_gap : style.column_gap, axes.inner_cross).value_or(0.0f);
    axes.is_single_line = style.flex_wrap == FlexWrap::NoWrap;
    axes.line_limit = axes.inner_main;
    if (!axes.line_limit) {
        axes.line_limit = at(frame.available, axes.m);
        if (const std::optional<float> max = at(frame.max_size, axes.m)) {
            const float inner_max = std::max(0.0f, *max - frame.chrome[axes.m]);
            // The smaller of the room and the inner maximum wins: with 500 available, a maximum of
            // 400 and a chrome of 20, lines break at 380.
            axes.line_limit = std::min(axes.line_limit.value_or(inner_max), inner_max);
        }
    }
    return axes;
}

// Collects the flowing children with their starting main sizes. The basis comes from the first
// source that yields one: `flex_basis`, the main size in the style, the aspect ratio with a cross
// size, and last the measured content.
std::vector<LayoutTree::Item> LayoutTree::flex_items(const Frame& frame, const FlexAxes& axes) {
    const Node& style = nodes_[frame.id].style;
    const bool is_row = axes.is_row;
    const int m = axes.m;
    const int c = axes.c;
    const std::optional<float>& inner_main = axes.inner_main;
    const std::optional<float>& inner_cross = axes.inner_cross;
    std::vector<Item> items;
    for (std::uint32_t child : nodes_[frame.id].children) {
        const Node& cs = nodes_[child].style;
        if (cs.display == Display::None || cs.position_type == PositionType::Absolute) {
            continue;
        }
        Item item;
        item.id = child;
        // Auto margins resolve to 0 here and are remembered as flags; `place_flex_lines` gives
        // them their share of the free space.
        item.margin.px = resolve_edges(cs.margin, frame.inner.width);
        item.margin.auto_left = cs.margin.left.is_auto();
        item.margin.auto_right = cs.margin.right.is_auto();
        item.margin.auto_top = cs.margin.top.is_auto();
        item.margin.auto_bottom = cs.margin.bottom.is_auto();
        item.align = align_of(style, cs);
        const Val main_size = is_row ? cs.width : cs.height;
        const Val cross_size = is_row ? cs.height : cs.width;
        // While the container's own size is unknown, a percentage limit resolves to nothing and
        // does not apply.
        item.min_main = resolve(is_row ? cs.min_width : cs.min_height, inner_main);
        item.max_main = resolve(is_row ? cs.max_width : cs.max_height, inner_main);
        item.min_cross = resolve(is_row ? cs.min_height : cs.min_width, inner_cross);
        item.max_cross = resolve(is_row ? cs.max_height : cs.max_width, inner_cross);
        item.cross_style = resolve(cross_size, inner_cross);

        std::optional<float> basis = resolve(cs.flex_basis, inner_main);
        item.has_basis_style = basis.has_value();
        // A percentage width that cannot be resolved counts as no width, so such an item is
        // protected from shrinking below its content as well.
        item.has_content_min = is_row && !item.min_main && !resolve(main_size, inner_main) &&
                               !cs.aspect_ratio && cs.overflow.x == OverflowAxis::Visible;
        item.flex_shrink = cs.flex_shrink;
        if (!basis) {
            basis = resolve(main_size, inner_main);
        }
        if (!basis && cs.aspect_ratio && item.cross_style && *cs.aspect_ratio > 0.0f) {
            basis = is_row ? *item.cross_style * *cs.aspect_ratio
                           : *item.cross_style / *cs.aspect_ratio;
        }
        if (!basis) {
            MaybeSize known;
            MaybeSize available;
            at(known, c) = item.cross_style;
            const bool stretches = item.align == AlignItems::Stretch && !item.cross_style &&
                                   !item.margin.auto_start(c) && !item.margin.auto_end(c);
            // A stretched item's cross size is already certain in a single line of known size, and
            // measuring with it gives the right wrap: in a column 300 wide, a text with margins of
            // 10 is measured at a width of 280. With several lines, the line's size is not known
            // yet.
            if (!at(known, c) && stretches && axes.is_single_line && inner_cross) {
                at(known, c) =
                    clamp_size(*inner_cross - item.margin.both(c), item.min_cross, item.max_cross);
            }
            const std::optional<float> room_main = inner_main ? inner_main : at(frame.available, m);
            if (room_main) {
                // The room is meant for the item's outer size, so its margins come off first.
                at(available, m) = *room_main - item.margin.both(m);
            }
            // NOTE: with no inner cross size the item wraps within the room the container has.
            const std::optional<float> room_cross =
                inner_cross ? inner_cross : at(frame.available, c);
            at(available, c) = at(known, c) ? at(known, c) : room_cross;
            // Measuring only: the item's final layout waits until both its sizes are settled.
            basis = layout(item.id, known, frame.inner, available, false)[m];
        }
        item.hypothetical = clamp_size(*basis, item.min_main, item.max_main);
        item.target = item.hypothetical;
        items.push_back(item);
    }
    return items;
}

// Returns half-open index ranges that cover the items in order. With a limit of 200 and a gap of
// 10, three items of 90 give a first line of two, using 190, and a second line of one. Without
// items there is still one empty range, so later steps can rely on at least one line.
LayoutTree::FlexLines LayoutTree::flex_lines(const std::vector<Item>& items, const FlexAxes& axes) {
    FlexLines lines;
    std::size_t first = 0;
    float used = 0.0f;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const float outer = items[i].hypothetical + items[i].margin.both(axes.m);
        // `i > first` puts at least one item on a line, so an item wider than the limit gets a
        // line of its own instead of leaving an empty one behind.
        if (!axes.is_single_line && axes.line_limit && i > first &&
            used + axes.main_gap + outer > *axes.line_limit) {
            lines.emplace_back(first, i);
            first = i;
            used = 0.0f;
        }
        used += (i > first ? axes.main_gap : 0.0f) + outer;
    }
    lines.emplace_back(first, items.size());
    return lines;
}

// Settles each line's main sizes by growing or shrinking to the inner main size, which must be
// known. In a width of 300 with a gap of 10, items of 100 and 50 that grow by 1 and 3 share 140 as
// 35 and 105 and end at 135 and 155.
void LayoutTree::resolve_flexible_lengths(std::vector<Item>& items, const FlexLines& lines,
                                          const FlexAxes& axes) const {
    const int m = axes.m;
    const float main_gap = axes.main_gap;
    const float inner_main = *axes.inner_main;
    for (auto [first, last] : lines) {
        const std::size_t count = last - first;
        float hypothetical_sum = main_gap * static_cast<float>(count - 1);
        for (std::size_t i = first; i < last; ++i) {
            hypothetical_sum += items[i].hypothetical + items[i].margin.both(m);
        }
        // Decided once per line from the starting sizes, so later rounds do not switch between
        // growing and shrinking.
        const bool is_growing = hypothetical_sum < inner_main;
        for (std::size_t i = first; i < last; ++i) {
            const Node& cs = nodes_[items[i].id].style;
            // Items that cannot flex in this direction keep the `target` they came with, which
            // equals their hypothetical size.
            items[i].is_frozen = is_growing ? cs.flex_grow <= 0.0f : cs.flex_shrink <= 0.0f;
        }
        // A round that hits a limit freezes at least one item, so `count` such rounds and a final
        // one without a limit are enough.
        for (std::size_t round = 0; round <= count; ++round) {
            float used = main_gap * static_cast<float>(count - 1);
            float factor_sum = 0.0f;
            for (std::size_t i = first; i < last; ++i) {
                const Item& item = items[i];
                const Node& cs = nodes_[item.id].style;
                // Unfrozen items count from their starting size in each round, so what an earlier
                // round gave them is discarded and shared anew.
                used += item.margin.both(m) + (item.is_frozen ? item.target : item.hypothetical);
                if (!item.is_frozen) {
                    // Shrinking is weighted by size, so large items give up more: 200 and 100 with
                    // equal factors in a width of 240 lose 40 and 20.
                    factor_sum += is_growing ? cs.flex_grow : cs.flex_shrink * item.hypothetical;
                }
            }
            float free = inner_main - used;
            // Growth factors below 1 in total take only that fraction of the space: a lone item
            // with a factor of 0.5 takes 50 of 100 free.
            if (is_growing && factor_sum > 0.0f && factor_sum < 1.0f) {
                free *= factor_sum;
            }
            bool is_clamped = false;
            for (std::size_t i = first; i < last; ++i) {
                Item& item = items[i];
                if (item.is_frozen) {
                    continue;
                }
                const Node& cs = nodes_[item.id].style;
                // The sum is 0 when no unfrozen item has any weight, for example shrinking items
                // of size 0; the check avoids dividing by it.
                const float share = factor_sum <= 0.0f ? 0.0f
                                    : is_growing       ? cs.flex_grow / factor_sum
                                                 : cs.flex_shrink * item.hypothetical / factor_sum;
                const float wanted = item.hypothetical + free * share;
                const float allowed =
                    std::max(clamp_size(wanted, item.min_main, item.max_main), 0.0f);
                item.target = allowed;
                // An item stopped by a limit stays there, and the next round offers the others
                // what it could not take. Two items starting at 0 in a width of 300 with equal
                // growth want 150 each; if one has a maximum of 50, the other gets 250 in the
                // second round.
                if (allowed != wanted) {
                    item.is_frozen = true;
                    is_clamped = true;
                }
            }
            if (!is_clamped) {
                break;
            }
        }
    }
}

// Finds each item's cross size at its final main size and from these the size of each line. A
// styled size comes first, then stretching in a single line of known size, then the aspect ratio,
// and measuring is the last resort because it walks the subtree.
LayoutTree::FlexCross LayoutTree::flex_cross_sizes(const Frame& frame, std::vector<Item>& items,
                                                   const FlexLines& lines, const FlexAxes& axes) {
    const int m = axes.m;
    const int c = axes.c;
    const std::optional<float>& inner_cross = axes.inner_cross;
    FlexCross cross;
    cross.line_cross.assign(lines.size(), 0.0f);
    for (std::size_t l = 0; l < lines.size(); ++l) {
        float used = 0.0f;
        for (std::size_t i = lines[l].first; i < lines[l].second; ++i) {
            Item& item = items[i];
            used += (i > lines[l].first ? axes.main_gap : 0.0f) + item.target + item.margin.both(m);
            const Node& cs = nodes_[item.id].style;
            const bool stretches = item.align == AlignItems::Stretch &&
                                   !item.margin.auto_start(c) && !item.margin.auto_end(c);
            if (item.cross_style) {
                item.cross = clamp_size(*item.cross_style, item.min_cross, item.max_cross);
            } else if (stretches && axes.is_single_line && inner_cross) {
                // NOTE: the line is as big as the container, so a stretched item's own size
                // does not matter (measuring it would walk its subtree again).
                item.cross =
                    clamp_size(*inner_cross - item.margin.both(c), item.min_cross, item.max_cross);
            } else if (cs.aspect_ratio && *cs.aspect_ratio > 0.0f) {
                item.cross =
                    axes.is_row ? item.target / *cs.aspect_ratio : item.target * *cs.aspect_ratio;
            } else {
                MaybeSize known;
                MaybeSize available;
                // The settled main size is imposed as known, so a text reports the height it needs
                // at exactly that width.
                at(known, m) = item.target;
                at(available, m) = item.target;
                const std::optional<float> room_cross =
                    inner_cross ? inner_cross : at(frame.available, c);
                if (room_cross) {
                    at(available, c) = *room_cross - item.margin.both(c);
                }
                item.cross = clamp_size(layout(item.id, known, frame.inner, available, false)[c],
                                        item.min_cross, item.max_cross);
            }
            // A line is as big as its biggest item with margins: items of 30 and 20, the second
            // with margins of 8 on both sides, make a line of 36.
            cross.line_cross[l] = std::max(cross.line_cross[l], item.cross + item.margin.both(c));
        }
        // The container's content is as long as its longest line; gaps and margins are already
        // part of `used`.
        cross.content_main = std::max(cross.content_main, used);
    }
    cross.content_cross = axes.cross_gap * static_cast<float>(lines.size() - 1);
    for (float line : cross.line_cross) {
        cross.content_cross += line;
    }
    return cross;
}

// Turns sizes into positions measured from the start of the content area, before scrolling. It
// also finishes `line_cross` and the stretched items' `cross`, which could not be final earlier,
// and reports through `extent` how far the content reaches.
std::vector<Placement> LayoutTree::place_flex_lines(const Frame& frame, std::vector<Item>& items,
                                                    const FlexLines& lines, const FlexAxes& axes,
                                                    FlexCross& cross, glm::vec2 inner,
                                                    glm::vec2& extent) const {
    const Node& style = nodes_[frame.id].style;
    const int m = axes.m;
    const int c = axes.c;
    std::vector<float>& line_cross = cross.line_cross;

    // Lines on the cross axis.
    if (axes.is_single_line) {
        // Alignment in a single line works against the container, not just against its biggest
        // item.
        line_cross[0] = inner[c];
    }
    float free_cross = inner[c] - cross.content_cross;
    if (!axes.is_single_line && style.align_content == AlignContent::Stretch && free_cross > 0.0f) {
        for (float& line : line_cross) {
            // Lines of 50 and 70 without a gap in a cross size of 200 leave 80 free, so each gets
            // 40 more and they become 90 and 110.
            line += free_cross / static_cast<float>(line_cross.size());
        }
        // The lines have used up the space, so `distribute` must not hand it out a second time.
        free_cross = 0.0f;
    }
    auto [line_offset, line_between] =
        axes.is_single_line ? std::pair<float, float>{0.0f, 0.0f}
                            : distribute(as_justify(style.align_content), free_cross, lines.size());

    std::vector<Placement> placements;
    placements.reserve(items.size());
    float line_start = line_offset;
    for (std::size_t l = 0; l < lines.size(); ++l) {
        const auto [first, last] = lines[l];
        float used = axes.main_gap * static_cast<float>(last - first - 1);
        int auto_margins = 0;
        for (std::size_t i = first; i < last; ++i) {
            used += items[i].target + items[i].margin.both(m);
            // The flags add up as 0 or 1, so an item with both margins auto takes two shares.
            auto_margins += items[i].margin.auto_start(m) + items[i].margin.auto_end(m);
        }
        float free = inner[m] - used;
        float auto_margin = 0.0f;
        if (auto_margins > 0) {
            // Auto margins take the free space before `justify_content` sees any. With 60 free,
            // one auto margin before the last item pushes it to the far end. When the items
            // overflow, auto margins stay 0 and the negative space is left to `distribute`.
            auto_margin = std::max(free, 0.0f) / static_cast<float>(auto_margins);
            free = std::min(free, 0.0f);
        }
        auto [offset, between] = distribute(style.justify_content, free, last - first);
        float cursor = offset;
        for (std::size_t i = first; i < last; ++i) {
            Item& item = items[i];
            const Node& cs = nodes_[item.id].style;
            const float start_margin =
                item.margin.start(m) + (item.margin.auto_start(m) ? auto_margin : 0.0f);
            const float end_margin =
                item.margin.end(m) + (item.margin.auto_end(m) ? auto_margin : 0.0f);
            float main_pos = cursor + start_margin;
            cursor += start_margin + item.target + end_margin + axes.main_gap + between;
            if (axes.is_reverse) {
                // A reversed direction mirrors the position within the container: in 300, an item
                // of 100 that would start at 0 starts at 200.
                main_pos = inner[m] - main_pos - item.target;
            }

            const bool auto_cross_start = item.margin.auto_start(c);
            const bool auto_cross_end = item.margin.auto_end(c);
            if (item.align == AlignItems::Stretch && !item.cross_style && !auto_cross_start &&
                !auto_cross_end) {
                // Stretches again now that the line's final size is known; in a wrapping container
                // the earlier cross size was only the item's measured one. The item's limits still
                // apply, so it can end up smaller than the line.
                item.cross =
                    clamp_size(line_cross[l] - item.margin.both(c), item.min_cross, item.max_cross);
            }
            const float free_line = line_cross[l] - item.cross - item.margin.both(c);
            float cross_offset = 0.0f;
            // Auto margins on the cross axis override the alignment, and they do not move an item
            // that is bigger than its line.
            if (auto_cross_start || auto_cross_end) {
                cross_offset = auto_cross_start && auto_cross_end ? std::max(free_line, 0.0f) / 2.0f
                               : auto_cross_start                 ? std::max(free_line, 0.0f)
                                                                  : 0.0f;
            } else if (item.align == AlignItems::End) {
                cross_offset = free_line;
            } else if (item.align == AlignItems::Center) {
                // Negative space is kept here: an item of 60 centred in a line of 40 starts at -10
                // and overflows evenly on both sides.
                cross_offset = free_line / 2.0f;
            }
            float cross_pos = line_start + cross_offset + item.margin.start(c);
            if (style.flex_wrap == FlexWrap::WrapReverse) {
                // Mirrors the lines and the items within them, so the first line sits at the far
                // end of the cross axis.
                cross_pos = inner[c] - cross_pos - item.cross;
            }
            Placement placement;
            placement.child = item.id;
            placement.position[m] = main_pos;
            placement.position[c] = cross_pos;
            placement.size[m] = item.target;
            placement.size[c] = item.cross;
            // NOTE: relative offsets move the item without moving its neighbours.
            const MaybeSize basis{inner.x, inner.y};
            // `left` wins over `right`, and `top` over `bottom`, when both are set.
            if (std::optional<float> left = resolve(cs.left, basis.width)) {
                placement.position.x += *left;
            } else if (std::optional<float> right = resolve(cs.right, basis.width)) {
                placement.position.x -= *right;
            }
            if (std::optional<float> top = resolve(cs.top, basis.height)) {
                placement.position.y += *top;
            } else if (std::optional<float> bottom = resolve(cs.bottom, basis.height)) {
                placement.position.y -= *bottom;
            }
            // The trailing margins count as content, so they can be scrolled into view. The extent
            // starts at 0, so content that sticks out before the start does not enlarge it.
            extent = glm::max(extent, placement.position + placement.size +
                                          glm::vec2(item.margin.px.right, item.margin.px.bottom));
            placements.push_back(placement);
        }
        line_start += line_cross[l] + axes.cross_gap + line_between;
    }
    return placements;
}

// Writes the container's result, then performs the layout of its items at the sizes just settled.
// The scroll offset has to be ready first, since it shifts the items here and the absolute
// children in `place_children`.
void LayoutTree::store_flex_result(const Frame& frame, glm::vec2 size, glm::vec2 inner,
                                   const std::vector<Placement>& placements, glm::vec2 extent) {
    const Node& style = nodes_[frame.id].style;
    NodeData& node = nodes_[frame.id];
    node.result.size = size;
    node.result.border = frame.border;
    node.result.padding = frame.padding;
    node.result.scrollbar_size = frame.scrollbar;
    glm::vec2 scroll(0.0f);
    for (int axis = 0; axis < 2; ++axis) {
        const OverflowAxis overflow = axis == 0 ? style.overflow.x : style.overflow.y;
        if (overflow == OverflowAxis::Scroll) {
            // Scrolling ends where the content ends: content of 500 in an inner size of 300 can
            // move by 200. Content that fits gives a limit of 0.
            const float limit = std::max(0.0f, extent[axis] - inner[axis]);
            scroll[axis] = std::clamp(node.scroll_request[axis] * scale_, 0.0f, limit);
        }
    }
    node.result.scroll = scroll;
    node.result.content_size = extent;
    // Locations count from the container's outer corner, so border and padding are added;
    // scrolling moves the content the opposite way.
    const glm::vec2 origin = frame.border.start() + frame.padding.start() - scroll;
    for (const Placement& placement : placements) {
        // Both sides are imposed, so the item cannot choose another size, and its percentages
        // refer to the container's inner size.
        layout(placement.child, MaybeSize{placement.size.x, placement.size.y},
               MaybeSize{inner.x, inner.y}, MaybeSize{placement.size.x, placement.size.y}, true);
        nodes_[placement.child].result.location = origin + placement.position;
    }
    place_children(frame, size, extent);
}

// --- Out of flow ---

void LayoutTree::place_children(const Frame& frame, glm::vec2 size, glm::vec2 content_extent) {
    NodeData& node = nodes_[frame.id];
    node.result.size = size;
    node.result.border = frame.border;
    node.result.padding = frame.padding;
    node.result.scrollbar_size = frame.scrollbar;
    node.result.content_size = content_extent;
    // Undoes an earlier `hide`, for a node that is displayed again.
    node.result.is_displayed = true;
    const std::vector<std::uint32_t>& children = node.children;
    for (std::uint32_t child : children) {
        const Node& cs = nodes_[child].style;
        if (cs.display == Display::None) {
            hide(child);
        } else if (cs.position_type == PositionType::Absolute) {
            layout_absolute(child, frame.id, size);
            // Absolute children scroll along with the content, so they take the same offset as the
            // flowing ones.
            nodes_[child].result.location -= nodes_[frame.id].result.scroll;
        }
    }
}

// Sizes and places one child against its parent's padding box. The parent's border and padding are
// read from its result, so that must be written first. The location counts from the parent's outer
// corner and leaves scrolling to the caller.
void LayoutTree::layout_absolute(std::uint32_t id, std::uint32_t parent, glm::vec2 parent_size) {
    const Node& style = nodes_[id].style;
    // NOTE: the containing block is the parent's padding box.
    const Edges border = nodes_[parent].result.border;
    const Edges padding = nodes_[parent].result.padding;
    // Only the border comes off: insets are measured from the border's inner edge and ignore the
    // padding.
    const glm::vec2 block = parent_size - border.sum();
    const MaybeSize basis{block.x, block.y};
    const Edges margin = resolve_edges(style.margin, block.x);
    const std::optional<float> left = resolve(style.left, block.x);
    const std::optional<float> right = resolve(style.right, block.x);
    const std::optional<float> top = resolve(style.top, block.y);
    const std::optional<float> bottom = resolve(style.bottom, block.y);
    MaybeSize known{resolve(style.width, block.x), resolve(style.height, block.y)};
    // An open width between two set insets takes what they leave: in a block of 400, left 20,
    // right 30 and margins of 5 on both sides give 340. With one inset or none, the content
    // decides.
    if (!known.width && left && right) {
        known.width = std::max(0.0f, block.x - *left - *right - margin.left - margin.right);
    }
    if (!known.height && top && bottom) {
        known.height = std::max(0.0f, block.y - *top - *bottom - margin.top - margin.bottom);
    }
    // Laid out before it is positioned, because an item held by `right` or `bottom` needs its size
    // to find its start.
    const glm::vec2 size = layout(id, known, basis, basis, true);
    glm::vec2 position;
    // `left` wins when both insets are set. From the right, a parent of 200 with a border of 2, an
    // inset of 10 and a child of 50 give 138. With neither, the child starts where the parent's
    // content does, which is the one case that uses the padding.
    position.x = left    ? border.left + *left + margin.left
                 : right ? parent_size.x - border.right - *right - margin.right - size.x
                         : border.left + padding.left + margin.left;
    position.y = top      ? border.top + *top + margin.top
                 : bottom ? parent_size.y - border.bottom - *bottom - margin.bottom - size.y
                          : border.top + padding.top + margin.top;
    nodes_[id].result.location = position;
}

}  // namespace vornhall::ui
