#pragma once
// The stealth veil: how visible each unit of the match is drawn. A unit the latest snapshot
// carries with a `Stealth` aura is drawn veiled (45 % opacity with the full cloaked look); a
// unit of the match the snapshot leaves out (the server no longer lets this player see it)
// fades out and is hidden; every other unit is drawn normally. Each change is a 0.3 s fade
// with a 0.4 s flicker over it. A `Transformed` unit's own model stays hidden, as a stand-in
// shows it. The target and focus are dropped when their unit vanishes, and the target when
// the server says a hostile target stealthed (match event kind 22).

#include <optional>

#include "engine/app/app.hpp"

namespace vornhall::play {

/// Adds `veil_units`, `drop_vanished_targets` and `drop_stealthed_target` to
/// `PlaySet::Present`, in no order among them. Needs the network module, `Content`,
/// `UnitEntities`, `Target`, `Focus` and the `ServerEvent` messages.
struct StealthPlugin {
    void build(ecs::App& app) const;
};

/// A unit's veil (component, added the first time `veil_units` meets the unit's entity).
/// The veil value is 1 shown, 0.45 stealthed, 0 gone, in between while fading.
struct Veil {
    /// Seconds since the running flicker began; none while no flicker runs.
    std::optional<float> flicker;
    /// The veil value at the start of the current fade.
    float from = 1.0f;
    /// The veil value the current fade goes to.
    float to = 1.0f;
    /// Seconds of the current fade, at most `veil_fade_seconds`.
    float elapsed = 0.0f;
    bool operator==(const Veil&) const = default;
};

/// The veil value of a unit with a `Stealth` aura.
inline constexpr float stealthed_veil = 0.45f;
/// The length of a fade between two veil values, seconds.
inline constexpr float veil_fade_seconds = 0.3f;
/// The length of the flicker that starts with each fade, seconds.
inline constexpr float veil_flicker_seconds = 0.4f;
/// The largest dip of the flicker.
inline constexpr float veil_flicker_depth = 0.6f;
/// The veil drop over which the cloak rises from 0 to 1.
inline constexpr float veil_cloak_span = 0.55f;
/// The opacity at or above which a unit carries no `Opacity` and `Cloak`.
inline constexpr float veil_opaque_limit = 0.999f;

/// The veil value shown `veil`'s elapsed fade time in: smoothstep from `from` to `to`.
[[nodiscard]] float shown_veil(const Veil& veil) noexcept;

/// The flicker's factor on the opacity `seconds` into a flicker: three dips that start 60 %
/// deep and flatten out; 1 past the flicker.
[[nodiscard]] float flicker_factor(float seconds) noexcept;

/// The cloak strength of a veil value: 0 fully shown, 1 at the stealthed value and below.
[[nodiscard]] float cloak_of(float veil) noexcept;

}  // namespace vornhall::play
