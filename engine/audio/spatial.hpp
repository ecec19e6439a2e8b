#pragma once
// Stereo panning between a listener's two ears. The output applies no distance
// attenuation of its own: a voice's loudness is its volume, whatever its distance, and
// callers compute their own falloff. Panning depends only on the difference of the
// distances to the two ears relative to the ears' span, so it does not care about scale.

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace vornhall::audio {

/// How a spatial voice is shared between the ears.
enum class PanLaw {
    /// Each ear gets 0.5 .. 1 by how much nearer it is than the other: 0.75 each when
    /// centred, 1 and 0.5 when straight to one side. Multiply a voice's volume by 4/3 to
    /// keep a centred sound at its own volume.
    EarDistance,
    /// Constant power: cos/sin of the pan angle; 0.707 each when centred, 1 and 0 to a side.
    EqualPower,
};

/// The one listener: where its two ears are in the world, and the pan law.
struct Listener {
    /// Left ear position (default -0.5 on x).
    glm::vec3 left_ear{-0.5f, 0.0f, 0.0f};
    /// Right ear position (default +0.5 on x).
    glm::vec3 right_ear{0.5f, 0.0f, 0.0f};
    /// Pan law (default `PanLaw::EarDistance`).
    PanLaw law = PanLaw::EarDistance;

    friend bool operator==(const Listener&, const Listener&) = default;
};

/// Linear gains of the two output channels.
struct EarGains {
    float left = 1.0f;
    float right = 1.0f;

    friend bool operator==(EarGains, EarGains) = default;
};

/// A listener at `position` turned by `rotation`, its ears `half_span` to either side
/// along its local x axis.
[[nodiscard]] Listener listener_at(glm::vec3 position, glm::quat rotation,
                                   float half_span = 0.5f) noexcept;

/// The ear gains of a voice at `emitter`. Ears at the same point hear every voice centred.
[[nodiscard]] EarGains pan_gains(const Listener& listener, glm::vec3 emitter) noexcept;

}  // namespace vornhall::audio
