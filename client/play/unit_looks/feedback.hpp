#pragma once
// Feedback flashes: a unit's model lights up when it is hit or dies, holds the light for
// 0.12 s and fades back. The flash of a physical blow waits until the attacker's swing lands
// (at most 0.6 s), so flash, sound and combat number come together. One flash per unit is
// kept in `Flashes`; each unit entity carries the flash's colour as `wc3::Flash`.

#include <cstdint>
#include <optional>
#include <unordered_map>

#include <glm/vec3.hpp>

#include "engine/app/app.hpp"

namespace vornhall::play {

/// Adds `Flashes` (empty, emptied on leaving the world) and, in `PlaySet::Present` after the
/// blow timing, `collect_flashes` then `apply_flashes`.
struct FeedbackPlugin {
    void build(ecs::App& app) const;
};

/// One unit's flash, on the frame clock.
struct FlashEntry {
    /// When it began, seconds of the game clock.
    float start = 0.0f;
    /// How long it lasts: 0.5 for a hit, 0.9 for a death.
    float duration = 0.0f;
    /// Its peak strength: 1, or 0.45 for a hit caused by an aura.
    float strength = 1.0f;

    /// Whether it shows at `now` (0 <= age < duration).
    [[nodiscard]] bool is_active(float now) const noexcept;
    /// Its intensity at `now`: full for 0.12 s, then falling with the square to 0.
    [[nodiscard]] float intensity(float now) const noexcept;
    bool operator==(const FlashEntry&) const = default;
};

/// The current flash of each unit, by unit id (resource).
struct Flashes {
    std::unordered_map<std::uint16_t, FlashEntry> units;
    bool operator==(const Flashes&) const = default;
};

/// The model colour multipliers of a flash of intensity `k`: a warm brightening.
[[nodiscard]] glm::vec3 flash_color(float k) noexcept;

}  // namespace vornhall::play
