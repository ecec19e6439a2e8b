#pragma once
// Bites: a pet whose look has `bite` shows each of its plain attacks, hit or dodged, as a
// short lunge of its model: it bends one way, swings back past rest and settles, in 0.44 s.
// The lunge drives the model's `wc3::Bend` while it plays and removes it at the end; a new
// attack starts the lunge over.

#include "engine/app/app.hpp"

namespace vornhall::play::bite {

/// Adds `start_bites` and `play_bites`, chained in that order, to `PlaySet::Present` with no
/// run condition of their own. Needs the network's `ServerEvent` messages, the visuals and
/// `UnitEntities`.
struct BitePlugin {
    void build(ecs::App& app) const;
};

/// A pet's lunge in progress (component on its unit entity).
struct Bite {
    /// Seconds since the bite began (0 when inserted).
    float time = 0.0f;
    bool operator==(const Bite&) const = default;
};

/// Seconds a bite lasts.
inline constexpr float bite_length = 0.44f;

/// The lunge's bend at `t` seconds into the bite: rising to 0.7 by 0.06 s, falling smoothly
/// to −0.3 by 0.22 s and back to 0 by 0.44 s; 0 outside the bite.
[[nodiscard]] float bite_bend(float t) noexcept;

}  // namespace vornhall::play::bite
