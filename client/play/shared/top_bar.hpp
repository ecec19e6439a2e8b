#pragma once
// The band that a bar across the top of the screen takes (the replay bar while a recording is
// watched), so that HUD parts laid out along the top edge can start below it instead of lying
// under it, and parts beside it can stay where they are.

#include <cstdint>
#include <limits>

#include <glm/vec2.hpp>

#include "engine/ui/node.hpp"

namespace vornhall::play {

/// The Update step after which `TopBar` holds this frame's bar, inside `PlaySet::Present`;
/// the parts placed along the top edge order after it, so that they stand clear of the bar
/// on the very frame it shows.
enum class TopBarSet : std::uint8_t {
    /// `TopBar` says whether the bar shows this frame, with its edges as last laid out.
    Published,
};

/// The bar across the top of the screen, its frame included, in logical px: its bottom edge,
/// 0 while there is none, and its left and right edges (resource; by default no bar, and a
/// bar written with a bottom only spans the whole width). The replay's controls write it
/// every frame in the world in `TopBarSet::Published`, once the bar's showing is decided, and
/// again after the layout.
struct TopBar {
    float bottom = 0.0f;
    float left = -std::numeric_limits<float>::infinity();
    float right = std::numeric_limits<float>::infinity();
    bool operator==(const TopBar&) const = default;
};

/// The left and right edges of a part, in logical px.
struct Span {
    float left = 0.0f;
    float right = 0.0f;
};

/// The laid-out left and right edges of a node, in logical px.
[[nodiscard]] inline Span span_of(const ui::ComputedNode& node) noexcept {
    const ui::Rect rect = node.rect();
    return Span{rect.min.x * node.inverse_scale_factor, rect.max.x * node.inverse_scale_factor};
}

/// Where a part laid out `top` px from the screen's top edge goes: there, or `gap` px below
/// the top bar when the bar reaches further down.
[[nodiscard]] constexpr float below_top_bar(float top, const TopBar* bar, float gap) noexcept {
    if (bar == nullptr || bar->bottom <= 0.0f) {
        return top;
    }
    return bar->bottom + gap > top ? bar->bottom + gap : top;
}

/// The same for a part across `span`: it stays at `top` unless it comes within `gap` px of
/// the bar sideways, so a part beside the bar keeps its place.
[[nodiscard]] constexpr float below_top_bar(float top, const TopBar* bar, float gap,
                                            Span span) noexcept {
    if (bar == nullptr || span.right + gap <= bar->left || span.left - gap >= bar->right) {
        return top;
    }
    return below_top_bar(top, bar, gap);
}

/// How far a node is drawn from where it is laid out, in logical px: the translation of its
/// `UiTransform` (a movable HUD part's offset); a length not in px counts as none.
[[nodiscard]] constexpr glm::vec2 drawn_offset(const ui::UiTransform& transform) noexcept {
    const ui::Val2& moved = transform.translation;
    return {moved.x.kind == ui::ValKind::Px ? moved.x.value : 0.0f,
            moved.y.kind == ui::ValKind::Px ? moved.y.value : 0.0f};
}

/// The same for a part across `span` as laid out, drawn `offset` px from there (a movable HUD
/// part): the top to lay it out at so that it is drawn clear of the bar, and `top` when it is
/// drawn clear there, beside the bar or below it.
[[nodiscard]] constexpr float below_top_bar(float top, const TopBar* bar, float gap, Span span,
                                            glm::vec2 offset) noexcept {
    const Span drawn{span.left + offset.x, span.right + offset.x};
    const float placed = below_top_bar(top + offset.y, bar, gap, drawn);
    return placed > top + offset.y ? placed - offset.y : top;
}

}  // namespace vornhall::play
