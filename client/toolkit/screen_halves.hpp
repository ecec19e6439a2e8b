#pragma once
// The two halves of a full-screen column that share the height left over by a line between
// them, so that line sits at the middle of the screen: the upper half packs its children at
// its bottom, the lower at its top (the between screen, the loading curtain).

#include "engine/ui/style.hpp"

namespace vornhall::toolkit {

/// A half that grows to balance the other: 100 % wide, a column centred across with 14 px
/// between its children and 28 px of padding toward the middle.
[[nodiscard]] inline ui::Node screen_half_node(bool is_upper) {
    ui::Node node;
    node.width = ui::percent(100);
    node.flex_grow = 1.0f;
    node.flex_basis = ui::px(0);
    node.min_height = ui::px(0);
    node.flex_direction = ui::FlexDirection::Column;
    node.align_items = ui::AlignItems::Center;
    node.justify_content = is_upper ? ui::JustifyContent::End : ui::JustifyContent::Start;
    node.row_gap = ui::px(14);
    if (is_upper) {
        node.padding.bottom = ui::px(28);
    } else {
        node.padding.top = ui::px(28);
    }
    return node;
}

}  // namespace vornhall::toolkit
