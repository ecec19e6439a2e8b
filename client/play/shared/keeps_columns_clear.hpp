#pragma once
// Parts of the HUD that others give way to where they share a band of the screen: the
// teammate and enemy frame columns keep clear of the boxes marked `KeepsColumnsClear` (the
// chat, the bottom bars, the micro menu), the chat's lines get shorter under a box marked
// `KeepsChatClear` (the player frame and what hangs under it, the room of the teammate and
// enemy columns), the connection's status line stands below the panels marked
// `KeepsStatusClear` (the town's social panel and the lobby's bar) that its place at the top
// left would cover, the stands' watcher count likewise stands below a box marked
// `KeepsCountClear` (the match corner with its readouts), the fishing's catch card rises above
// a box marked `KeepsCardClear` (the unit frames) where it would meet one, and the unit plates
// stacked on one another go downwards rather than under a box marked `PlateCeiling` (the
// stands bar).

#include <cmath>
#include <optional>
#include <span>
#include <vector>

#include <glm/common.hpp>
#include <glm/vec2.hpp>

#include "engine/ui/node.hpp"

namespace vornhall::play {

/// Where a laid-out box is drawn, its transforms applied, in logical px (the factor of its
/// own layout).
[[nodiscard]] inline ui::Rect drawn_box_rect(const ui::ComputedNode& node,
                                             const ui::UiGlobalTransform& at) noexcept {
    const glm::vec2 half = node.size * 0.5f;
    const glm::vec2 a = at.apply(-half) * node.inverse_scale_factor;
    const glm::vec2 b = at.apply(half) * node.inverse_scale_factor;
    return ui::Rect{glm::min(a, b), glm::max(a, b)};
}

/// Where a laid-out box is drawn (`drawn_box_rect`) while it shows with a size; none while it
/// is hidden or empty, when the parts that give way to it pass it by.
[[nodiscard]] inline std::optional<ui::Rect> shown_box_rect(
    const ui::ComputedNode& node, const ui::UiGlobalTransform& at) noexcept {
    if (!node.is_visible || node.size.x <= 0.0f || node.size.y <= 0.0f) {
        return std::nullopt;
    }
    return drawn_box_rect(node, at);
}

/// Puts where each shown box of `boxes` (laid-out nodes with their transforms, as a query
/// yields them) is drawn into `drawn`, in place of what it held.
template <typename Boxes>
void collect_shown_boxes(Boxes&& boxes, std::vector<ui::Rect>& drawn) {
    drawn.clear();
    for (auto [node, at] : boxes) {
        if (const std::optional<ui::Rect> shown = shown_box_rect(node, at)) {
            drawn.push_back(*shown);
        }
    }
}

/// Slides `box` up (`is_up`, towards smaller y) or down until it meets none of `boxes`
/// (touching edges do not meet): each box it meets puts it `gap` past that box, and a box it
/// then meets further on puts it further still. `box_of` gives an element's box. How far it
/// went.
template <typename Boxes, typename BoxOf>
float slide_clear(ui::Rect& box, const Boxes& boxes, BoxOf box_of, bool is_up, float gap) noexcept {
    // NOTE: each step puts the box wholly past the one it met, and the box only goes one way,
    // so no box is met twice and the walk ends.
    float went = 0.0f;
    bool is_moved = true;
    while (is_moved) {
        is_moved = false;
        for (const auto& element : boxes) {
            const ui::Rect other = box_of(element);
            if (box.intersect(other).is_empty()) {
                continue;
            }
            const float step =
                is_up ? box.max.y - (other.min.y - gap) : other.max.y + gap - box.min.y;
            const float shift = is_up ? -step : step;
            box.min.y += shift;
            box.max.y += shift;
            went += step;
            is_moved = true;
        }
    }
    return went;
}

/// `slide_clear` among plain boxes.
inline float slide_clear(ui::Rect& box, std::span<const ui::Rect> boxes, bool is_up,
                         float gap) noexcept {
    return slide_clear(
        box, boxes, [](const ui::Rect& other) { return other; }, is_up, gap);
}

/// The top at which a box of `size` whose own place has its top left at `place` (logical px)
/// covers none of `boxes`: each box it would meet puts it `gap` below that box's bottom, and a
/// box it then meets lower down puts it lower still. `place`'s top where it meets none.
[[nodiscard]] inline float top_clear_below(glm::vec2 place, glm::vec2 size,
                                           std::span<const ui::Rect> boxes, float gap) noexcept {
    ui::Rect box{place, place + size};
    slide_clear(box, boxes, false, gap);
    return box.min.y;
}

/// Stands a node (an `ecs::Mut<ui::Node>` of an absolutely placed node) at `top_clear_below`
/// its own place, writing its top only where it stood more than half a pixel elsewhere.
template <typename NodeMut>
void stand_clear_below(NodeMut& node, glm::vec2 place, glm::vec2 size,
                       std::span<const ui::Rect> boxes, float gap) {
    const float top = top_clear_below(place, size, boxes, gap);
    const ui::Val& now = node.get().top;
    if (now.kind != ui::ValKind::Px || std::abs(now.value - top) > 0.5f) {
        node->top = ui::px(top);
    }
}

/// Marker of a HUD box the frame columns keep clear of.
struct KeepsColumnsClear {
    bool operator==(const KeepsColumnsClear&) const = default;
};

/// Marker of a HUD box the chat keeps below.
struct KeepsChatClear {
    bool operator==(const KeepsChatClear&) const = default;
};

/// Marker of a panel the connection's status line stands below, where it would cover it.
struct KeepsStatusClear {
    bool operator==(const KeepsStatusClear&) const = default;
};

/// Marker of a HUD box the stands' watcher count stands below, where it would cover it.
struct KeepsCountClear {
    bool operator==(const KeepsCountClear&) const = default;
};

/// Marker of a HUD box the catch card stands clear of.
struct KeepsCardClear {
    bool operator==(const KeepsCardClear&) const = default;
};

/// Marker of a panel the target frames stand clear of (the town's Heroes panel, the enemies'
/// frames with their cast bars and utility cells): where the target frame and its target's
/// frame beside it would meet one, they stand further left, or the target's frame over it.
struct KeepsTargetClear {
    bool operator==(const KeepsTargetClear&) const = default;
};

/// Marker of a HUD box over the top of the 3D view that the unit plates stay out from under:
/// a plate that the stacking of plates would raise into it, as above the screen's top edge,
/// is stacked downwards instead.
struct PlateCeiling {
    bool operator==(const PlateCeiling&) const = default;
};

}  // namespace vornhall::play
