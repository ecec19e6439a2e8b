#pragma once
// The cooldown sweep laid over an icon: the part of the turn still cooling down, clockwise
// from the top, covered with a tint and led by a light edge, as a background gradient list.
// Every timer of the interface (frame auras, utilities, runes, the action bar, the watched
// bar) draws this one shape; `is_cooldown_sweep` lets a per-frame system compare a node's
// gradients with the wanted sweep without building it, so a steady frame allocates nothing,
// and `write_cooldown_sweep` moves a sweep on in the storage it has.

#include <span>
#include <vector>

#include "engine/ui/color.hpp"
#include "engine/ui/decoration.hpp"

namespace vornhall::toolkit {

namespace sweep_look {
/// The light edge at the sweep's front.
inline constexpr ui::Color edge = ui::srgba(1.0f, 0.95f, 0.75f, 0.55f);
/// Radians over which the edge blends into the tint.
inline constexpr float edge_radians = 0.06f;
/// The dark tint of frame and bar timers.
inline constexpr ui::Color dark_tint = ui::srgba(0.0f, 0.0f, 0.0f, 0.7f);
}  // namespace sweep_look

/// The sweep of `fraction` (the share still to cool down) in `tint`: an empty list when
/// `fraction` is not above 0 (or not a number); otherwise one conic gradient centred on the
/// node from angle 0 with five stops: clear from the top clockwise to the elapsed share
/// (1 − min(fraction, 1)) of the turn, the light edge there, blending into the tint 0.06
/// radians on, the tint to the end of the turn.
[[nodiscard]] std::vector<ui::Gradient> cooldown_sweep_shape(float fraction, ui::Color tint);

/// Whether `shown` equals `cooldown_sweep_shape(fraction, tint)` field by field; allocates
/// nothing.
[[nodiscard]] bool is_cooldown_sweep(std::span<const ui::Gradient> shown, float fraction,
                                     ui::Color tint) noexcept;

/// Makes `gradients` equal to `cooldown_sweep_shape(fraction, tint)` in place, so a sweep
/// that moves on every frame reuses the storage it already has.
void write_cooldown_sweep(std::vector<ui::Gradient>& gradients, float fraction, ui::Color tint);

}  // namespace vornhall::toolkit
