#pragma once
// Spell light: the point lights that spells add to the world (missile lights, spell
// flashes) carry `SpellLight`; a light given `Dying` fades out and goes. The fade takes the
// light's intensity on its first frame and scales it by the square of the share of the
// duration left each frame after; the entity is despawned when that share reaches 0.
//
// Which spell lights shine at once (the "Spell lighting" setting and its limit) is not
// decided here: every spell light shines.

#include "engine/app/app.hpp"
#include "engine/app/time.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/query.hpp"
#include "engine/render/light.hpp"

namespace vornhall::play {

/// Adds `fade_dying_lights` to `PlaySet::Present`.
struct SpellLightPlugin {
    void build(ecs::App& app) const;
};

/// Marks a point light that a spell added to the world (component, no data).
struct SpellLight {
    bool operator==(const SpellLight&) const = default;
};

/// Fades the point light out over `duration` seconds, then despawns its entity (component).
struct Dying {
    /// Seconds the fade takes.
    float duration = 0.0f;
    /// Seconds since the fade began.
    float elapsed = 0.0f;
    /// The light's intensity when the fade began; taken on the first frame.
    float start = 0.0f;
    /// The first frame has taken `start`.
    bool started = false;
    bool operator==(const Dying&) const = default;
};

/// The fade's factor on the starting intensity: max(0, 1 − elapsed / duration)², 0 for a
/// duration that is not above 0.
[[nodiscard]] float dying_factor(const Dying& dying) noexcept;

/// Each frame: takes the starting intensity of a new fade, advances every fade by the
/// frame's time and sets the light's intensity, and despawns the lights whose factor is 0.
void fade_dying_lights(ecs::Query<ecs::Entity, Dying&, render::PointLight&> lights,
                       ecs::Res<ecs::Time> time, ecs::Commands cmds);

}  // namespace vornhall::play
