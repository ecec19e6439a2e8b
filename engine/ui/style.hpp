#pragma once
// How a UI node lays out: the `Node` component and its value types. Lengths are logical
// pixels (multiplied by the UI scale and the window's scale factor), percentages of the
// parent's content box, or viewport units. Sizes are border-box sizes: a node's width
// includes its padding and border.

#include <cstdint>
#include <optional>
#include <tuple>
#include <vector>

namespace vornhall::ui {

/// What a length is measured in.
enum class ValKind : std::uint8_t { Auto, Px, Percent, Vw, Vh, VMin, VMax };

/// A length: auto, logical pixels, a percentage or a viewport unit (negative allowed).
struct Val {
    ValKind kind = ValKind::Auto;
    float value = 0.0f;

    [[nodiscard]] static constexpr Val automatic() noexcept { return {}; }
    [[nodiscard]] static constexpr Val px(float v) noexcept { return {ValKind::Px, v}; }
    [[nodiscard]] static constexpr Val percent(float v) noexcept { return {ValKind::Percent, v}; }
    [[nodiscard]] static constexpr Val vw(float v) noexcept { return {ValKind::Vw, v}; }
    [[nodiscard]] static constexpr Val vh(float v) noexcept { return {ValKind::Vh, v}; }
    [[nodiscard]] static constexpr Val vmin(float v) noexcept { return {ValKind::VMin, v}; }
    [[nodiscard]] static constexpr Val vmax(float v) noexcept { return {ValKind::VMax, v}; }
    [[nodiscard]] constexpr bool is_auto() const noexcept { return kind == ValKind::Auto; }
    bool operator==(const Val&) const = default;
};

/// Shorthands: `px(12)`, `percent(50)`.
[[nodiscard]] constexpr Val px(float v) noexcept { return Val::px(v); }
[[nodiscard]] constexpr Val percent(float v) noexcept { return Val::percent(v); }

/// Four lengths, one per side.
struct UiRect {
    Val left;
    Val right;
    Val top;
    Val bottom;

    [[nodiscard]] static constexpr UiRect all(Val v) noexcept { return {v, v, v, v}; }
    [[nodiscard]] static constexpr UiRect axes(Val horizontal, Val vertical) noexcept {
        return {horizontal, horizontal, vertical, vertical};
    }
    /// Zero on every side (the default for padding and border is zero, not auto).
    [[nodiscard]] static constexpr UiRect zero() noexcept { return all(px(0)); }
    bool operator==(const UiRect&) const = default;
};

/// How a node lays out its children, or whether it takes part at all.
enum class Display : std::uint8_t {
    Flex,
    Grid,
    /// Takes no room; the node and its descendants are neither drawn nor picked.
    None,
};
/// In the flow or placed by insets.
enum class PositionType : std::uint8_t {
    /// In the parent's flow (default).
    Relative,
    /// Out of flow, placed by its insets inside the parent's padding box.
    Absolute,
};
/// The main axis and its direction.
enum class FlexDirection : std::uint8_t { Row, Column, RowReverse, ColumnReverse };
/// Whether items wrap onto more lines.
enum class FlexWrap : std::uint8_t { NoWrap, Wrap, WrapReverse };
/// Main-axis distribution. Start and End follow the flex direction (reversed rows start
/// at the right).
enum class JustifyContent : std::uint8_t {
    Start,
    End,
    Center,
    SpaceBetween,
    SpaceAround,
    SpaceEvenly,
    Stretch,
};
/// Cross-axis placement of items in their line (and of grid items in their cell).
enum class AlignItems : std::uint8_t { Stretch, Start, End, Center, Baseline };
/// An item's own cross-axis placement; Auto takes the parent's `align_items`.
enum class AlignSelf : std::uint8_t { Auto, Stretch, Start, End, Center, Baseline };
/// Distribution of wrapped lines (and of grid tracks) on the cross axis.
enum class AlignContent : std::uint8_t {
    Stretch,
    Start,
    End,
    Center,
    SpaceBetween,
    SpaceAround,
    SpaceEvenly,
};
/// What content past a node's edge does, per axis.
enum class OverflowAxis : std::uint8_t {
    Visible,
    /// Cut at the padding box.
    Clip,
    /// Cut, and shifted by the node's `ScrollPosition`.
    Scroll,
};

/// What content past the edge does, per axis (default visible).
struct Overflow {
    OverflowAxis x = OverflowAxis::Visible;
    OverflowAxis y = OverflowAxis::Visible;

    [[nodiscard]] static constexpr Overflow clip() noexcept {
        return {OverflowAxis::Clip, OverflowAxis::Clip};
    }
    [[nodiscard]] static constexpr Overflow scroll_y() noexcept {
        return {OverflowAxis::Clip, OverflowAxis::Scroll};
    }
    bool operator==(const Overflow&) const = default;
};

/// A grid track's size.
struct GridTrack {
    enum class Kind : std::uint8_t { Px, Percent, Fr, Auto };
    Kind kind = Kind::Auto;
    float value = 0.0f;

    [[nodiscard]] static constexpr GridTrack px(float v) noexcept { return {Kind::Px, v}; }
    [[nodiscard]] static constexpr GridTrack percent(float v) noexcept {
        return {Kind::Percent, v};
    }
    [[nodiscard]] static constexpr GridTrack fr(float v) noexcept { return {Kind::Fr, v}; }
    [[nodiscard]] static constexpr GridTrack automatic() noexcept { return {}; }
    bool operator==(const GridTrack&) const = default;
};

/// Where a grid item goes on one axis: a 1-based start line (0 = next free cell) and a span.
struct GridPlacement {
    int start = 0;
    int span = 1;
    bool operator==(const GridPlacement&) const = default;
};

/// The layout style of a UI node. Every field has the CSS default unless noted.
struct Node {
    using Requires = std::tuple<struct ComputedNode, struct UiGlobalTransform>;
    Display display = Display::Flex;
    PositionType position_type = PositionType::Relative;
    Overflow overflow;
    /// Insets of absolute nodes, and offsets of relative ones (default auto).
    Val left;
    Val right;
    Val top;
    Val bottom;
    Val width;
    Val height;
    Val min_width;
    Val min_height;
    Val max_width;
    Val max_height;
    /// Width over height; fills in a missing size (default none).
    std::optional<float> aspect_ratio;
    AlignItems align_items = AlignItems::Stretch;
    AlignSelf align_self = AlignSelf::Auto;
    AlignContent align_content = AlignContent::Stretch;
    JustifyContent justify_content = JustifyContent::Start;
    /// Auto margins absorb free space (default zero).
    UiRect margin = UiRect::zero();
    UiRect padding = UiRect::zero();
    UiRect border = UiRect::zero();
    FlexDirection flex_direction = FlexDirection::Row;
    FlexWrap flex_wrap = FlexWrap::NoWrap;
    float flex_grow = 0.0f;
    float flex_shrink = 1.0f;
    Val flex_basis;
    /// Gaps between lines and between items (negative allowed; default zero).
    Val row_gap = px(0);
    Val column_gap = px(0);
    /// Width of the vertical scrollbar and height of the horizontal one that scroll areas
    /// reserve (default 0).
    float scrollbar_width = 0.0f;
    /// Grid tracks (only with `Display::Grid`).
    std::vector<GridTrack> grid_template_columns;
    std::vector<GridTrack> grid_template_rows;
    /// Size of rows the template does not list (default auto).
    GridTrack grid_auto_rows;
    GridPlacement grid_column;
    GridPlacement grid_row;

    bool operator==(const Node&) const = default;
};

}  // namespace vornhall::ui
