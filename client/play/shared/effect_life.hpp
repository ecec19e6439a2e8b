#pragma once
// The life of an effect model: a model shown on its own (a puff, a splash, a spell's glow)
// that plays its birth, stand and death and then goes. Spawners put `EffectLife` on the
// model's entity in its starting state; the spell effects' life system ages it and despawns
// the entity when its effect is over.

#include <cstdint>
#include <optional>
#include <string>

namespace vornhall::play {

/// The life record of an effect model (component).
struct EffectLife {
    /// A named sequence played instead of the birth, stand and death cycle.
    std::optional<std::string> sequence;
    /// Seconds into the sequence being played.
    float time = 0.0f;
    /// Seconds since the effect was spawned.
    float age = 0.0f;
    /// Seconds since `ending` was set.
    float ending_for = 0.0f;
    /// Play rate of the birth sequence (the others play at rate 1).
    float birth_speed = 1.0f;
    /// The effect stays until it is ended; otherwise it goes after its birth and death.
    bool held = false;
    /// The effect is to end: it plays its death and goes.
    bool ending = false;
    /// 0 birth, 1 stand, 2 death; `unchosen` before the first sequence was chosen.
    std::uint8_t phase = unchosen;

    static constexpr std::uint8_t unchosen = 255;
    bool operator==(const EffectLife&) const = default;
};

}  // namespace vornhall::play
