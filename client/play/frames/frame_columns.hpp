#pragma once
// The teammate and enemy columns: a frame without a unit is taken out of its column, so a
// column is centred on the frames it shows, and each column's space runs from its own top
// (230 px for the teammates, 160 px for the enemies; in the stands, where the teammates'
// column shows a whole side as the enemies' does, 160 px for both) down to the first part of
// the HUD in its band of the screen (`KeepsColumnsClear`: the chat, the bottom bars, the micro
// menu).
// A column taller than that space shrinks to fit it; from the stands both columns then take
// the same size, the smaller one. Each column also claims the room it
// takes at full size (`KeepsChatClear`), so the chat's lines give way to it as they do to the
// player frame (in the stands, where no player frame shortens them). On a narrow window the
// player frame moves towards the middle to stand clear of the teammates' column, and the
// target frames move towards it to stand clear of the town's Heroes panel and the enemies'
// column (`KeepsTargetClear`), the target's target frame going over the target frame where
// beside it there is no room.

#include <span>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/app/app.hpp"
#include "engine/transform/transform.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "client/play/frames/frame_parts.hpp"
#include "client/play/shared/keeps_columns_clear.hpp"
#include "client/play/shared/layout_surface.hpp"
#include "client/play/shared/stands_watching.hpp"

namespace vornhall::play {

/// On the outer node of the teammate or enemy column: the top of its space as laid out
/// when there is room (logical px), the side it hangs from and the movable column inside.
struct FrameColumn {
    float top = 0.0f;
    /// The top of its space while the player watches from the stands (logical px): the
    /// enemies' column's, for both.
    float stands_top = 0.0f;
    /// True for a column that hangs from the window's left edge, false for the right edge.
    bool is_left = true;
    /// Its distance from that edge (logical px).
    float edge = 16.0f;
    ecs::Entity column;
    /// The column's `ColumnRoom`.
    ecs::Entity room;
    bool operator==(const FrameColumn&) const = default;
};

/// On a node of the frames' layer that draws nothing: the room a teammate or enemy column
/// takes at full size, from its top down to its laid-out height and `frame_columns::clearance`
/// more, marked `KeepsChatClear`.
struct ColumnRoom {
    bool operator==(const ColumnRoom&) const = default;
};

/// On the player frame's container: its distance from the middle of the window follows
/// `player_frame_margin`.
struct PlayerFramePlace {
    bool operator==(const PlayerFramePlace&) const = default;
};

/// On the target frame's container: its distance from the middle of the window leaves the
/// target frame and its target's frame clear of the panels marked `KeepsTargetClear`.
struct TargetFramePlace {
    bool operator==(const TargetFramePlace&) const = default;
};

namespace frame_columns {
/// The room left between a column and a part it keeps clear of (logical px): enough for
/// the framed edges the panels' art draws out of both boxes, and a little more.
inline constexpr float clearance = 24.0f;
/// How far the two utility cells beside each frame reach out of the column on its inner
/// side (logical px: 6 px off the frame, two 34 px cells and a 3 px gap).
inline constexpr float utility_reach = 77.0f;
/// The smallest a column shrinks to.
inline constexpr float smallest = 0.3f;
/// The smallest the target frames shrink to, where there is no room for them at full size:
/// their 11 px texts stay over 8 px tall.
inline constexpr float smallest_target = 0.75f;
}  // namespace frame_columns

/// A column's space and size, in logical px from the window's top edge.
struct ColumnFit {
    float top = 0.0f;
    float bottom = 0.0f;
    /// The column's scale: 1, or less when it does not fit its space.
    float scale = 1.0f;
    bool operator==(const ColumnFit&) const = default;
};

/// Where a column of laid-out height `height` stands: in [`top`, `below`], shrunk when it is
/// taller than that (never below `frame_columns::smallest`).
[[nodiscard]] ColumnFit fit_column(float top, float below, float height);

/// The player frame's distance from the window's middle on a window `width` logical px wide:
/// 150 px, or less on a narrow window, so that the frame stands clear of the teammates'
/// column with its utility cells (16 + 226 + 77 px from the left edge, and 8 px more).
[[nodiscard]] float player_frame_margin(float width);

/// Keeps the player frame's distance from the middle at `player_frame_margin` of the width of
/// the surface it is laid out in (the window, or a video's picture).
void place_player_frame(
    ecs::Query<ecs::Entity, ui::Node&, const ui::ComputedNode&, ecs::With<PlayerFramePlace>> places,
    LayoutTree tree, ecs::OptRes<ui::UiSurface> surface);

/// The target container's distance from the middle of the window (logical px): its own 150,
/// less where the target group, `group` (drawn at that distance), would reach within `gap` of
/// one of `panels` beside it, but never so little that it comes within `gap` of
/// `player_right`, the player frame's right edge.
[[nodiscard]] float target_frame_margin(const ui::Rect& group, std::span<const ui::Rect> panels,
                                        float player_right, float gap) noexcept;

/// Where the target frames stand: the container's distance from the middle and whether the
/// target's target frame stands beside the target frame, to its right, or over it.
struct TargetGroupPlace {
    float margin = frame_containers::target_margin;
    bool is_beside = true;
    /// The scale the two are drawn at about the container's middle: 1, or less where even over
    /// the target frame there is no room (never below `frame_columns::smallest_target`).
    float scale = 1.0f;
    bool operator==(const TargetGroupPlace&) const = default;
};

/// Where the target frames stand when the target frame is drawn at `target` (unscaled) with
/// the container 150 px from the middle and its target's frame is drawn `other` in size,
/// `spacing` apart: beside it at `target_frame_margin`, or, where that leaves the two within
/// `gap` of one of `panels`, over it at its own margin when that clears them, else over it and
/// shrunk to the room between `player_right` and the nearest of those panels.
[[nodiscard]] TargetGroupPlace place_target_group(const ui::Rect& target, glm::vec2 other,
                                                  float spacing, std::span<const ui::Rect> panels,
                                                  float player_right, float gap) noexcept;

/// Keeps the target frame's container at its distance from the middle and its target's frame
/// beside it or over it (`place_target_group`), measuring the two where they were last laid
/// out (shown or not, so that the place is right in the frame a target is first shown), the
/// target's target frame only while this frame shows it, and keeping them clear of the player
/// frame and its pet's frame.
void place_target_frame(
    ecs::Query<ui::Node&, ui::UiTransform&, ecs::With<TargetFramePlace>> places,
    ecs::Query<const FrameRoot&, const ui::ComputedNode&, const ui::UiGlobalTransform&,
               const transform::Visibility*>
        frames,
    ecs::Query<const FrameRoot&, ui::Node&, ecs::Without<TargetFramePlace>> roots,
    ecs::Query<const ui::ComputedNode&, const ui::UiGlobalTransform&, ecs::With<KeepsTargetClear>>
        panels,
    ecs::Local<std::vector<ui::Rect>> boxes);

/// Takes the teammate and enemy frames without a unit out of their column's layout (run
/// after the frames are shown or hidden).
void fold_absent_frames(
    ecs::Query<const FrameRoot&, const transform::Visibility&, ui::Node&> roots);

/// Keeps each column's `ColumnRoom` over the room the column takes at full size (none while
/// the column shows no frame).
void claim_column_rooms(
    ecs::Query<const FrameColumn&> spaces,
    ecs::Query<const ui::ComputedNode&, const ui::UiGlobalTransform&, ecs::Without<ColumnRoom>>
        columns,
    ecs::Query<ui::Node&, ecs::With<ColumnRoom>> rooms, ecs::OptRes<Stands> stands);

/// Ends each column's space above the first part of the HUD below its top in its band (or the
/// bottom of the surface it is laid out in: the window, or a video's picture), and shrinks the
/// column when the space is too short; in the stands, where both columns show a whole side,
/// both take the smaller of their sizes.
void fit_frame_columns(
    ecs::Query<const FrameColumn&, ui::Node&> spaces,
    ecs::Query<const ui::ComputedNode&, const ui::UiGlobalTransform&, ui::UiTransform&> columns,
    ecs::Query<const ui::ComputedNode&, const ui::UiGlobalTransform&, ecs::With<KeepsColumnsClear>>
        parts,
    LayoutTree tree, ecs::OptRes<ui::UiSurface> surface, ecs::OptRes<Stands> stands);

}  // namespace vornhall::play
