#pragma once
// Spell light: the point lights that spells and ground areas add to the world (impact
// flashes, missile lights, cast telegraphs, area glows) carry `SpellLight`. A light given
// `Rising` fades in to its peak over 0.4 s; a light given `Dying` fades out from whatever it
// shines at and is then despawned. At most the 16 brightest spell lights shine at once, and
// the "Spell lighting" setting hides them all. Spawners choose colour, range and shadows; only
// the intensity and the visibility are driven here.

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/app/time.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/query.hpp"
#include "engine/render/light.hpp"
#include "engine/transform/transform.hpp"

#include "client/play/shared/moment.hpp"
#include "client/play/shared/prelude.hpp"

namespace vornhall::settings {
struct Settings;
}  // namespace vornhall::settings

namespace vornhall::play {

/// Adds `raise_spell_lights`, `fade_spell_lights` and `limit_spell_lights`, chained in that
/// order, to `PlaySet::Present`.
struct SpellLightPlugin {
    void build(ecs::App& app) const;
};

/// Seconds a `Rising` light takes to reach its peak.
inline constexpr float spell_light_rise_seconds = 0.4f;
/// Spell lights shown at once at most: the brightest.
inline constexpr std::size_t MAX_SPELL_LIGHTS = 16;

/// Marks a point light that a spell or a ground area added (component, no data): it is
/// counted by the limit and hidden by the setting.
struct SpellLight {
    bool operator==(const SpellLight&) const = default;
};

/// Fades the point light in from 0 to `peak` over 0.4 s (component); removed once the rise is
/// over, the light keeping `peak`.
struct Rising {
    /// Seconds since the rise began (0 at insertion).
    float elapsed = 0.0f;
    /// The intensity reached at the end of the rise.
    float peak = 0.0f;
    bool operator==(const Rising&) const = default;
};

/// Fades the point light out over `fade` seconds, then despawns its entity (component). A
/// spawner ending a rising light removes `Rising` first.
struct Dying {
    /// The intensity the fade starts from; unset at insertion, taken from the light on the
    /// fade's first frame.
    std::optional<float> start = std::nullopt;
    /// Seconds since the fade began (0 at insertion).
    float elapsed = 0.0f;
    /// Seconds the fade takes; 0 despawns the light in its first frame.
    float fade = 0.0f;
    bool operator==(const Dying&) const = default;
};

/// The rise's intensity `elapsed` seconds in: `peak` × c² × (3 − 2c), c = clamp(elapsed / 0.4).
[[nodiscard]] float rising_intensity(const Rising& rising) noexcept;

/// The fade's factor on its start: max(1 − elapsed / fade, 0)²; 0 for a fade not above 0.
[[nodiscard]] float dying_factor(const Dying& dying) noexcept;

/// Each frame: advances every rise and sets the light's intensity; removes `Rising` once
/// 0.4 s have passed.
void raise_spell_lights(ecs::Query<ecs::Entity, Rising&, render::PointLight&> lights,
                        ecs::Res<ecs::Time> time, ecs::Commands cmds);

/// Each frame, after the rise: takes a new fade's start from the light, advances every fade
/// and sets the intensity, and despawns the lights whose fade is over; in the frame the moment
/// shown was left (`MomentLeft`), despawns at once the lights that were fading before it.
void fade_spell_lights(ecs::Query<ecs::Entity, Dying&, render::PointLight&> lights,
                       ecs::Res<ecs::Time> time, ecs::OptRes<MomentLeft> moment,
                       ecs::Commands cmds);

/// Each frame, after the fades: hides every spell light but the 16 brightest, or all of them
/// while the "Spell lighting" setting is off (no `Settings`: on); the others inherit their
/// visibility. Writes a visibility only when it differs.
void limit_spell_lights(ecs::OptRes<Settings> settings,
                        ecs::Query<ecs::Entity, const render::PointLight&, transform::Visibility&,
                                   ecs::With<SpellLight>>
                            lights,
                        ecs::Local<std::vector<std::pair<float, ecs::Entity>>> dimmed);

}  // namespace vornhall::play
