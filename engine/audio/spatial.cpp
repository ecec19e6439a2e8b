/*
 * Turns two ear positions and an emitter position into one gain per output channel: `pan_gains`
 * reduces the geometry to `toward_left`, from -1 (right) to 1 (left), and the pan law maps that to
 * gains.
 */
#include "engine/audio/spatial.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <glm/geometric.hpp>

namespace vornhall::audio {

Listener listener_at(glm::vec3 position, glm::quat rotation, float half_span) noexcept {
    const glm::vec3 side = rotation * glm::vec3(half_span, 0.0f, 0.0f);
    return Listener{.left_ear = position - side, .right_ear = position + side};
}

EarGains pan_gains(const Listener& listener, glm::vec3 emitter) noexcept {
    const float span = glm::distance(listener.left_ear, listener.right_ear);
    float toward_left = 0.0f;
    if (span > 0.0f && std::isfinite(span)) {
        const float to_left = glm::distance(emitter, listener.left_ear);
        const float to_right = glm::distance(emitter, listener.right_ear);
        // With ears at x -0.5 and 0.5 and an emitter at x -2, the distances are 1.5 and 2.5, so
        // this gives 1. The clamp absorbs rounding but lets NaN through, hence the next test.
        toward_left = std::clamp((to_right - to_left) / span, -1.0f, 1.0f);
        // NOTE: a non-finite emitter position is heard centred rather than poisoning the mix.
        if (!std::isfinite(toward_left)) {
            toward_left = 0.0f;
        }
    }
    switch (listener.law) {
        case PanLaw::EqualPower: {
            // 1 gives angle 0 and gains 1 and 0; 0 gives a quarter of pi and 0.707 each.
            const float angle = (1.0f - toward_left) * std::numbers::pi_v<float> / 4.0f;
            return {std::cos(angle), std::sin(angle)};
        }
        case PanLaw::EarDistance:
            break;
    }
    return {0.5f + 0.25f * (1.0f + toward_left), 0.5f + 0.25f * (1.0f - toward_left)};
}

}  // namespace vornhall::audio
