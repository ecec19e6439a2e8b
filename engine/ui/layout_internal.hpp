#pragma once
// Layout engine internals shared by its source files. Not for use outside engine/ui.

#include <algorithm>
#include <optional>
#include <utility>

#include "engine/ui/layout.hpp"

namespace vornhall::ui::detail {

inline std::optional<float>& at(MaybeSize& size, int axis) {
    return axis == 0 ? size.width : size.height;
}
inline std::optional<float> at(const MaybeSize& size, int axis) {
    return axis == 0 ? size.width : size.height;
}

inline float clamp_size(float value, std::optional<float> min, std::optional<float> max) {
    // NOTE: as in CSS, a minimum wins over a smaller maximum.
    if (max) {
        value = std::min(value, *max);
    }
    if (min) {
        value = std::max(value, *min);
    }
    return value;
}

inline bool same(const MaybeSize& a, const MaybeSize& b) {
    return a.width == b.width && a.height == b.height;
}

/// A child's resolved margins and which of them are auto.
struct Margins {
    Edges px;
    bool auto_left = false;
    bool auto_right = false;
    bool auto_top = false;
    bool auto_bottom = false;

    [[nodiscard]] float start(int axis) const { return axis == 0 ? px.left : px.top; }
    [[nodiscard]] float end(int axis) const { return axis == 0 ? px.right : px.bottom; }
    [[nodiscard]] float both(int axis) const { return start(axis) + end(axis); }
    [[nodiscard]] bool auto_start(int axis) const { return axis == 0 ? auto_left : auto_top; }
    [[nodiscard]] bool auto_end(int axis) const { return axis == 0 ? auto_right : auto_bottom; }
};

inline AlignItems align_of(const Node& parent, const Node& child) {
    switch (child.align_self) {
        case AlignSelf::Auto:
            return parent.align_items;
        case AlignSelf::Stretch:
            return AlignItems::Stretch;
        case AlignSelf::Start:
            return AlignItems::Start;
        case AlignSelf::End:
            return AlignItems::End;
        case AlignSelf::Center:
            return AlignItems::Center;
        case AlignSelf::Baseline:
            return AlignItems::Baseline;
    }
    return AlignItems::Stretch;
}

/// Offset of the first of `count` things and the extra space between them, for `free` space.
inline std::pair<float, float> distribute(JustifyContent justify, float free, std::size_t count) {
    const float n = static_cast<float>(count);
    switch (justify) {
        case JustifyContent::Start:
        case JustifyContent::Stretch:
            return {0.0f, 0.0f};
        case JustifyContent::End:
            return {free, 0.0f};
        case JustifyContent::Center:
            return {free / 2.0f, 0.0f};
        case JustifyContent::SpaceBetween:
            if (free <= 0.0f || count < 2) {
                return {0.0f, 0.0f};
            }
            return {0.0f, free / (n - 1.0f)};
        case JustifyContent::SpaceAround:
            if (free <= 0.0f || count == 0) {
                return {free / 2.0f, 0.0f};
            }
            return {free / n / 2.0f, free / n};
        case JustifyContent::SpaceEvenly:
            if (free <= 0.0f || count == 0) {
                return {free / 2.0f, 0.0f};
            }
            return {free / (n + 1.0f), free / (n + 1.0f)};
    }
    return {0.0f, 0.0f};
}

inline JustifyContent as_justify(AlignContent align) {
    switch (align) {
        case AlignContent::Stretch:
        case AlignContent::Start:
            return JustifyContent::Start;
        case AlignContent::End:
            return JustifyContent::End;
        case AlignContent::Center:
            return JustifyContent::Center;
        case AlignContent::SpaceBetween:
            return JustifyContent::SpaceBetween;
        case AlignContent::SpaceAround:
            return JustifyContent::SpaceAround;
        case AlignContent::SpaceEvenly:
            return JustifyContent::SpaceEvenly;
    }
    return JustifyContent::Start;
}

/// A child's final place and size inside its parent's content box (before scrolling).
struct Placement {
    std::uint32_t child = 0;
    glm::vec2 position{0.0f};
    glm::vec2 size{0.0f};
};

}  // namespace vornhall::ui::detail

namespace vornhall::ui {

/// What one call of `layout` knows about its node.
struct LayoutTree::Frame {
    std::uint32_t id = 0;
    /// Content-box size where known.
    MaybeSize inner;
    /// Padding, border and scrollbars on each axis.
    glm::vec2 chrome{0.0f};
    /// Border-box size where known.
    MaybeSize outer;
    MaybeSize min_size;
    MaybeSize max_size;
    /// Content-box space available for wrapping.
    MaybeSize available;
    Edges padding;
    Edges border;
    glm::vec2 scrollbar{0.0f};

    /// The border-box size on `axis` for content of `content` length: the known size if there
    /// is one, else the content plus chrome within the minimum and maximum (never below chrome).
    [[nodiscard]] float size_for_content(int axis, float content) const {
        if (const std::optional<float> known = detail::at(outer, axis)) {
            return *known;
        }
        return std::max(detail::clamp_size(content + chrome[axis], detail::at(min_size, axis),
                                           detail::at(max_size, axis)),
                        chrome[axis]);
    }
};

}  // namespace vornhall::ui
