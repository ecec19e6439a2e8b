#pragma once
// The unit frame tree, built once each time the world is entered: five HUD containers
// (player, target, focus, party, arena), one hidden frame root per subject (one player,
// target, target's target, focus and pet frame, four teammate and five enemy frames, whatever
// the bracket), and around each frame body the rows other systems fill: combo points, runes,
// the pet bar, the aura rows and the cast bar. The containers hang in one clear full-screen
// layer, which goes when the world is left.

#include <cstddef>

#include "engine/app/app.hpp"

#include "client/play/frames/frame_body.hpp"
#include "client/play/shared/frame_subject.hpp"
#include "client/play/shared/control_overlay_link.hpp"

namespace vornhall::play {

/// Builds the five containers and their frames (runs on entering `InWorld`).
void spawn_unit_frames(ecs::Commands cmds, ecs::OptRes<ControlOverlayLink> overlays);

/// Builds one frame under the context's parent; `Player` and `Target` frames also get their
/// nested frame (the pet, the target's target) as the last child of their root. Returns the
/// frame root.
ecs::Entity spawn_frame(FrameContext context, FrameKind kind, std::size_t index);

/// Fills a frame's lower column: the pet bar, the rune row, the aura rows and the cast slot,
/// as the kind has them.
void spawn_frame_extras(FrameKind kind, std::size_t index, FrameContext column);

/// The helpful and the harmful aura row of a frame (none for the target's target).
void spawn_aura_rows(FrameContext context, FrameKind kind, std::size_t index);

/// A plain node holding the frame's cast bar (normal or compact by the kind's size).
void spawn_cast_slot(FrameContext context, FrameKind kind, std::size_t index);

/// The target frame's row of five combo pips, hidden until points show.
void spawn_combo_row(FrameContext context);

/// Per-kind sizes of the frame tree.
struct FrameSizes {
    /// The room the portrait takes in a row.
    float portrait = 62.0f;
    float bar = 150.0f;
    /// The gap after the portrait.
    float gap = 12.0f;
    float aura_row = 28.0f;
    /// Space above the frame's lower column.
    float column_margin = 10.8f;

    /// Portrait allowance + bar width + gap: the width of the frame's rows.
    [[nodiscard]] float row_width() const noexcept { return portrait + bar + gap; }
};

/// The tree sizes of a kind.
[[nodiscard]] FrameSizes frame_sizes(FrameKind kind) noexcept;

namespace frame_tree {
/// Gap between frames in a column, and between a frame and its nested frame.
inline constexpr float spacing = 24.0f;
inline constexpr std::size_t party_frames = 4;
inline constexpr std::size_t arena_frames = 5;
inline constexpr std::size_t runes = 6;
inline constexpr std::size_t combo_pips = 5;
}  // namespace frame_tree

}  // namespace vornhall::play
