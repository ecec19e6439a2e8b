#pragma once
// Scrollbars: every scroll area (a node with `ui::ScrollPosition`, or spawned with vertical
// `ui::OverflowAxis::Scroll`, which then gets one) glides to the offset the
// wheel asks for instead of jumping, shows a thin gold thumb on its right edge and a dark
// fade along its bottom edge while more content follows. Both indicators hide when there is
// nothing to scroll. A screen only spawns its scroll area; the rest is done here, and a screen
// that rebuilds its list by despawning the area's children gets the indicators back. Only the
// vertical offset is handled.

#include "engine/app/app.hpp"
#include "engine/ui/ui_plugin.hpp"

namespace vornhall::toolkit {

/// Adds the chain `attach_scrollbars`, `ease_scrolling`, `place_scrollbars` to the Update
/// schedule, outside the play phases (so lists scroll on every screen).
struct ScrollbarPlugin {
    void build(ecs::App& app) const;
};

/// The glide of a scroll area's vertical offset, in logical pixels (added to every scroll
/// area).
struct Easing {
    /// The offset the area glides to (default 0).
    float target = 0.0f;
    /// The offset last written into the scroll position (default 0).
    float current = 0.0f;
    bool operator==(const Easing&) const = default;
};

/// Marker of a scroll area's thumb child.
struct Thumb {
    bool operator==(const Thumb&) const = default;
};

/// Marker of a scroll area's bottom fade child.
struct Fade {
    bool operator==(const Fade&) const = default;
};

namespace scrollbar_style {
/// Glide speed: the share of the remaining distance covered per second (frame-rate
/// dependent, capped at all of it in one frame).
inline constexpr float glide_rate = 18.0f;
/// Below this distance (logical px) the glide snaps to its target.
inline constexpr float snap_distance = 0.5f;
/// An offset moved by more than this since the last frame was moved by someone else.
inline constexpr float outside_move = 0.01f;
/// The shortest thumb, logical px.
inline constexpr float min_thumb = 18.0f;
/// Height of the bottom fade, logical px.
inline constexpr float fade_height = 22.0f;
inline constexpr ui::Color thumb_color = ui::srgba(0.85f, 0.7f, 0.3f, 0.55f);
inline constexpr ui::Color fade_color = ui::srgba(0.035f, 0.035f, 0.045f, 0.85f);
}  // namespace scrollbar_style

/// Where a scroll area's indicators go, in logical pixels of its content (they move with
/// the scrolled content, so the offset is part of each position).
struct ScrollbarPlacement {
    /// The indicators show only when the content is more than 1 px taller than the view.
    bool shows_thumb = false;
    /// The fade also hides once the view is within 1 px of the end.
    bool shows_fade = false;
    float thumb_top = 0.0f;
    float thumb_length = 0.0f;
    float fade_top = 0.0f;
};

/// Places the indicators of a view `visible` px tall over content `content` px tall,
/// scrolled by `offset` px.
[[nodiscard]] ScrollbarPlacement place_scrollbar(float visible, float content, float offset);

}  // namespace vornhall::toolkit
