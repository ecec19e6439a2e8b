#pragma once
// What an entity carries to leave a trail of puffs behind it (`Trail`, with `PuffStyle` for
// another look than the missiles' glow): effects put it on missiles, the fishing trophy on its
// swimmer; the trails (`overlays/trails.hpp`) lay and fade the puffs.

#include <variant>

#include <glm/vec3.hpp>

namespace vornhall::play::trails {

/// A request to leave puffs behind this entity (component).
struct Trail {
    /// sRGB colour of the puffs.
    glm::vec3 color{1.0f};
    /// Seconds left until the next puff; inserted as 0, so the first puff comes at once.
    float timer = 0.0f;
    bool operator==(const Trail&) const = default;
};

/// Seconds between two puffs of a trail.
inline constexpr float puff_interval = 0.04f;

/// The soft glowing dot laid flat.
struct Glow {
    bool operator==(const Glow&) const = default;
};
/// The glossy bubble that rises.
struct Bubble {
    /// 0..1.
    float opacity = 1.0f;
    bool operator==(const Bubble&) const = default;
};
using PuffKind = std::variant<Glow, Bubble>;

/// The look of a trail's puffs (component beside `Trail`; without it the default glow).
struct PuffStyle {
    PuffKind kind = Glow{};
    /// The puff's starting size, metres.
    float size = 0.45f;
    /// Seconds a puff lives.
    float life = 0.25f;
    bool operator==(const PuffStyle&) const = default;
};

/// The missiles' glow: 0.45 m, 0.25 s.
inline constexpr PuffStyle glow_puffs{};
/// The fishing trophy swimmer's bubbles, with their colour.
inline const PuffStyle swimmer_puffs{Bubble{0.45f}, 0.16f, 0.6f};
inline constexpr glm::vec3 swimmer_color{0.55f, 0.88f, 1.0f};

}  // namespace vornhall::play::trails
