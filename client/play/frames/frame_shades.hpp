#pragma once
// The smaller pieces around a frame: the pet bar of a teammate or enemy (shown while its pet
// is in play), the shade over the frame (dark for the dead, darker with "Stealth" for an
// enemy out of sight, a warm flash when the frame's unit becomes the target and a faint glow
// under the mouse), the ring on the current target's frame, and the frame's cast bar link.

#include "engine/app/app.hpp"
#include "engine/app/time.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "client/play/castbar/cast_bar.hpp"
#include "client/play/frames/frame_parts.hpp"
#include "client/play/shared/shared.hpp"

namespace vornhall::online {
struct NetState;
}  // namespace vornhall::online

namespace vornhall::play {

namespace shade_look {
/// The shade over an enemy out of sight.
inline constexpr float stealth = 0.6f;
/// The shade over a dead unit.
inline constexpr float dead = 0.5f;
/// Seconds the shade takes from clear to the stealth shade.
inline constexpr float ease_secs = 0.4f;
/// Seconds the target flash takes to fade.
inline constexpr float flash_secs = 0.15f;
inline constexpr ui::Color flash = ui::srgba(1.0f, 0.95f, 0.8f, 1.0f);
}  // namespace shade_look

/// Pet bar visibility, fill and name.
void update_pet_bars(ecs::NonSend<online::NetState> net, ecs::Res<Target> target,
                     ecs::Res<Focus> focus,
                     ecs::Query<const PetBar&, transform::Visibility&> bars,
                     ecs::Query<const PetBarFill&, ui::Node&, ui::BackgroundColor&> fills,
                     ecs::Query<const PetBarName&, ui::Text&> names);

/// Shades, their labels and the target rings.
void update_frame_shades(ecs::NonSend<online::NetState> net, ecs::Res<Target> target,
                         ecs::Res<Focus> focus, ecs::Res<ecs::Time> time,
                         ecs::Query<const FrameRoot&, const ui::Interaction*> roots,
                         ecs::Query<FrameShade&, ui::BackgroundColor&> shades,
                         ecs::Query<const FrameShadeLabel&, ui::Text&> labels,
                         ecs::Query<const FrameRing&, transform::Visibility&> rings);

/// Points each frame's cast bar at the frame's unit (never the player's own while playing).
void link_frame_casts(ecs::NonSend<online::NetState> net, ecs::Res<Target> target,
                      ecs::Res<Focus> focus, ecs::Query<const FrameCast&, CastOf&> bars);

}  // namespace vornhall::play
