/*
 * Blends the prediction's two tick states into the local unit's drawn state, and computes the
 * fading offset that hides a jump between two drawn states. The two halves share nothing: the
 * caller owns the VisualBlend, start_visual_blend fills or clears it, and visual_blend_offset only
 * reads it, so a finished blend stays stored and yields zero.
 */
#include "session/display.hpp"

#include <algorithm>
#include <cmath>

namespace vornhall::session {
namespace {

/// Jumps at least this long are shown at once.
constexpr float blend_limit = 4.0f;
/// The blend's speed: it is over after 1/4 s.
constexpr double blend_rate = 4.0;

}  // namespace

std::optional<DisplayState> prediction_display(const Prediction& prediction, double fraction) {
    if (!prediction.current) {
        return std::nullopt;
    }
    const sim::MoveState& current = *prediction.current;
    const sim::MoveState& previous = prediction.previous ? *prediction.previous : current;
    const auto f = static_cast<float>(std::clamp(fraction, 0.0, 1.0));
    const sim::Vec2 position = previous.position + (current.position - previous.position) * f;
    const float height = previous.height + (current.height - previous.height) * f;
    return DisplayState{
        {position.x + prediction.offset.x, position.y + prediction.offset.y},
        height + prediction.offset.z,
        current.facing,
    };
}

void start_visual_blend(VisualBlend& blend, const DisplayState& before, const DisplayState& after,
                        double now) {
    const sim::Vec3 offset{before.position.x - after.position.x,
                           before.position.y - after.position.y, before.height - after.height};
    const float length = std::sqrt(offset.x * offset.x + offset.y * offset.y + offset.z * offset.z);
    // The negated comparison also catches a NaN length, so a NaN offset is never stored.
    if (!(length < blend_limit)) {
        blend.start.reset();
        return;
    }
    blend.offset = offset;
    blend.start = now;
}

sim::Vec3 visual_blend_offset(const VisualBlend& blend, double now) {
    if (!blend.start) {
        return {};
    }
    // The upper bound holds the full weight when `now` lies before the start. Halfway, 0.125 s in,
    // k is 0.5 and the weight 0.25 × 2 = 0.5.
    const double k = std::min(1.0 - blend_rate * (now - *blend.start), 1.0);
    if (!(k > 0.0)) {
        return {};
    }
    const auto weight = static_cast<float>(k * k * (3.0 - 2.0 * k));
    return {blend.offset.x * weight, blend.offset.y * weight, blend.offset.z * weight};
}

}  // namespace vornhall::session
