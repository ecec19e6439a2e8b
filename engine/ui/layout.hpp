#pragma once
// The layout engine: flexbox and a small grid subset over a tree of styled nodes, with no
// ECS and no GPU. The UI plugin fills a `LayoutTree` from the world when something changed;
// tools and tests can fill one by hand. Results are in the same pixels as the scale passed
// to `compute` (physical pixels in the app).
// Implements: flex direction, wrap, justify, align items/self/content, grow, shrink, basis,
// gaps, auto margins, min/max sizes, aspect ratio, absolute insets, display none, scroll
// offsets, grid tracks in px, percent, fr and auto with placement and spans.
// Does not implement: baselines (treated as start), content minimums of column items (a row's
// item stops at its narrowest content width), grid areas by name, dense packing.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/ui/style.hpp"

namespace vornhall::ui {

namespace detail {
struct Placement;
}  // namespace detail

/// A size where either side may be unknown.
struct MaybeSize {
    std::optional<float> width;
    std::optional<float> height;
};

/// Measures a leaf's content (text, an image): its content-box size given what is known of
/// it and the width available for wrapping (0: as narrow as it goes with its words whole).
using MeasureFunc = std::function<glm::vec2(MaybeSize known, MaybeSize available)>;

/// Resolved widths of four sides.
struct Edges {
    float left = 0.0f;
    float right = 0.0f;
    float top = 0.0f;
    float bottom = 0.0f;
    [[nodiscard]] glm::vec2 start() const noexcept { return {left, top}; }
    [[nodiscard]] glm::vec2 sum() const noexcept { return {left + right, top + bottom}; }
    bool operator==(const Edges&) const = default;
};

/// Where one node ended up.
struct LayoutResult {
    /// Top-left of the border box relative to the parent's border box top-left, after the
    /// parent's scroll offset.
    glm::vec2 location{0.0f};
    /// Border-box size.
    glm::vec2 size{0.0f};
    /// Extent of the children's margin boxes from the content-box origin (what scrolls).
    glm::vec2 content_size{0.0f};
    Edges border;
    Edges padding;
    /// Room reserved for scrollbars (x: the vertical bar's width, y: the horizontal's height).
    glm::vec2 scrollbar_size{0.0f};
    /// The scroll offset applied to the children, clamped to what can scroll.
    glm::vec2 scroll{0.0f};
    /// False for nodes under `Display::None` (they take no room and have no size).
    bool is_displayed = true;
};

/// A tree of nodes to lay out. Node ids are indices in insertion order.
class LayoutTree {
public:
    /// Adds a node; `measure` sizes a leaf's content.
    std::uint32_t add(const Node& style, MeasureFunc measure = {});
    /// Appends `child` to `parent`'s children (children keep insertion order).
    void add_child(std::uint32_t parent, std::uint32_t child);
    /// Sets the scroll offset a scroll area asks for (clamped during layout).
    void set_scroll(std::uint32_t node, glm::vec2 offset);
    /// Removes every node.
    void clear();
    [[nodiscard]] std::size_t size() const noexcept { return nodes_.size(); }

    /// Lays out the tree under `root` in a viewport of `viewport` pixels; pixel lengths of
    /// the styles are multiplied by `scale`. The root is as big as the viewport unless its
    /// style says otherwise.
    void compute(std::uint32_t root, glm::vec2 viewport, float scale = 1.0f);

    [[nodiscard]] const LayoutResult& result(std::uint32_t node) const {
        return nodes_[node].result;
    }

    struct Item;

private:
    struct CacheEntry {
        MaybeSize known;
        MaybeSize available;
        glm::vec2 size{0.0f};
    };
    struct NodeData {
        Node style;
        MeasureFunc measure;
        std::vector<std::uint32_t> children;
        glm::vec2 scroll_request{0.0f};
        LayoutResult result;
        std::vector<CacheEntry> cache;
    };

    glm::vec2 layout(std::uint32_t id, MaybeSize known, MaybeSize parent, MaybeSize available,
                     bool perform);
    struct Frame;
    glm::vec2 layout_flex(const Frame& frame, bool perform);
    // The steps of `layout_flex`, in order.
    struct FlexAxes;
    struct FlexCross;
    using FlexLines = std::vector<std::pair<std::size_t, std::size_t>>;
    [[nodiscard]] FlexAxes flex_axes(const Frame& frame) const;
    [[nodiscard]] std::vector<Item> flex_items(const Frame& frame, const FlexAxes& axes);
    [[nodiscard]] static FlexLines flex_lines(const std::vector<Item>& items, const FlexAxes& axes);
    void resolve_flexible_lengths(std::vector<Item>& items, const FlexLines& lines,
                                  const FlexAxes& axes) const;
    [[nodiscard]] FlexCross flex_cross_sizes(const Frame& frame, std::vector<Item>& items,
                                             const FlexLines& lines, const FlexAxes& axes);
    [[nodiscard]] std::vector<detail::Placement> place_flex_lines(
        const Frame& frame, std::vector<Item>& items, const FlexLines& lines, const FlexAxes& axes,
        FlexCross& cross, glm::vec2 inner, glm::vec2& extent) const;
    void store_flex_result(const Frame& frame, glm::vec2 size, glm::vec2 inner,
                           const std::vector<detail::Placement>& placements, glm::vec2 extent);
    glm::vec2 layout_grid(const Frame& frame, bool perform);
    // The steps of `layout_grid`, in order.
    struct GridItem;
    struct GridTracks;
    [[nodiscard]] std::vector<GridItem> place_grid_items(const Frame& frame,
                                                         std::size_t column_count,
                                                         std::size_t& row_count) const;
    [[nodiscard]] GridTracks size_grid_tracks(const Frame& frame,
                                              const std::vector<GridTrack>& columns,
                                              const std::vector<GridTrack>& rows,
                                              const std::vector<GridItem>& items);
    template <typename Measure>
    [[nodiscard]] std::vector<float> size_grid_axis(const std::vector<GridTrack>& tracks,
                                                    std::optional<float> space, float gap,
                                                    bool is_columns,
                                                    const std::vector<GridItem>& items,
                                                    Measure&& measure) const;
    void store_grid_result(const Frame& frame, glm::vec2 size, glm::vec2 content);
    void lay_out_grid_items(const Frame& frame, const GridTracks& tracks,
                            const std::vector<GridItem>& items, glm::vec2 inner,
                            glm::vec2 content);
    glm::vec2 layout_leaf(const Frame& frame, bool perform);
    void place_children(const Frame& frame, glm::vec2 size, glm::vec2 content_extent);
    void layout_absolute(std::uint32_t id, std::uint32_t parent, glm::vec2 parent_size);
    void hide(std::uint32_t id);
    [[nodiscard]] std::optional<float> resolve(Val v, std::optional<float> basis) const;
    [[nodiscard]] Edges resolve_edges(const UiRect& rect, std::optional<float> basis) const;

    std::vector<NodeData> nodes_;
    glm::vec2 viewport_{0.0f};
    float scale_ = 1.0f;
};

}  // namespace vornhall::ui
