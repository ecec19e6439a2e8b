#pragma once
// How much the world's colour grade mourns the local hero: the death feature eases it after
// the hero dies and puts it back at once when the hero lives again; the world's colour grade
// multiplies its saturation by `saturation` and adds `exposure` to its exposure.

namespace vornhall::play {

/// The world grade's mourning (resource; resting value (1, 0)).
struct Mourning {
    /// Factor on the world grade's saturation (default 1).
    float saturation = 1.0f;
    /// Added to the world grade's exposure (default 0).
    float exposure = 0.0f;
    bool operator==(const Mourning&) const = default;
};

}  // namespace vornhall::play
