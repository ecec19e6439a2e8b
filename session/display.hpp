#pragma once
// Where the local unit is drawn: the prediction's previous and current tick states blended
// by how far the input clock is into the tick, plus the decaying correction offset; and the
// short visual blend that hides the jump when the prediction is switched off or on.

#include <optional>

#include "session/prediction.hpp"
#include "sim/vec2.hpp"

namespace vornhall::session {

/// The local unit as drawn.
struct DisplayState {
    /// Ground position.
    sim::Vec2 position;
    /// Feet height.
    float height = 0.0f;
    /// Facing.
    sim::Vec2 facing;
};

/// The prediction's display state: previous to current blended by `fraction` (clamped to
/// 0..1; the current state alone without a previous one) plus the correction offset, with
/// the current facing. None without a current state.
[[nodiscard]] std::optional<DisplayState> prediction_display(const Prediction& prediction,
                                                             double fraction);

/// A visual blend: an offset that fades out over 0.25 s from its start.
struct VisualBlend {
    /// Offset at the start (x, y, height).
    sim::Vec3 offset;
    /// When it started, seconds; absent when no blend runs.
    std::optional<double> start;
};

/// Starts a blend from the drawn state before a change to the one after, unless the jump
/// between them is 4 m or more (then it is shown at once and any running blend ends).
void start_visual_blend(VisualBlend& blend, const DisplayState& before, const DisplayState& after,
                        double now);

/// The blend's offset at `now`: offset k^2 (3 - 2k) with k = 1 - 4 (now - start), while k > 0.
[[nodiscard]] sim::Vec3 visual_blend_offset(const VisualBlend& blend, double now);

}  // namespace vornhall::session
