#pragma once
// Unit frames react and appear: a frame shows while its unit is in the match (an enemy out
// of sight keeps its frame), a primary press targets its unit (applied at the start of the
// next frames run), a secondary press opens it for inspection, a press on a teammate's or
// enemy's pet bar targets that pet. A dead player's press on a party frame also switches the
// watched teammate. Outline texts follow their source text.

#include "engine/app/app.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "client/play/death/death.hpp"
#include "client/play/frames/frame_parts.hpp"
#include "client/play/shared/inspecting.hpp"
#include "client/play/orbit/orbit.hpp"
#include "client/play/shared/callout_wheel.hpp"
#include "client/play/shared/shared.hpp"
#include "client/play/shared/sounds_record.hpp"

namespace vornhall::online {
struct NetState;
}  // namespace vornhall::online
namespace vornhall::wc3 {
struct SoundCue;
}  // namespace vornhall::wc3

namespace vornhall::play {

/// Observer: a press on a frame root. Primary: `PressedFrame` := the subject; secondary: the
/// subject goes to `Inspecting::frame_request`; either plays the click on the interface channel.
/// Middle: nothing. The press goes no further.
void press_frame(ecs::Trigger<ui::Pointer<ui::Press>> press, ecs::Query<const FrameRoot&> roots,
                 ecs::ResMut<PressedFrame> pressed, ecs::ResMut<Inspecting> inspecting,
                 ecs::OptRes<Sounds> sounds, ecs::MessageWriter<wc3::SoundCue> cues);

/// Observer: a primary press on a pet bar targets the pet of the frame's unit.
void press_pet_bar(ecs::Trigger<ui::Pointer<ui::Press>> press, ecs::Query<const PetBar&> bars,
                   ecs::NonSend<online::NetState> net, ecs::ResMut<Target> target,
                   ecs::Res<Focus> focus);

/// Takes `PressedFrame` and targets its unit, unless the camera turns, the callout wheel is
/// busy or there is no session.
void apply_frame_press(ecs::NonSend<online::NetState> net, ecs::Res<Focus> focus,
                       ecs::ResMut<Target> target, ecs::ResMut<PressedFrame> pressed,
                       ecs::OptResMut<Spectating> spectating, ecs::OptRes<Orbit> orbit,
                       ecs::OptRes<CalloutWheel> wheel);

/// Shows each frame while its unit is in the match.
void show_frames_with_units(ecs::NonSend<online::NetState> net, ecs::Res<Target> target,
                            ecs::Res<Focus> focus,
                            ecs::Query<const FrameRoot&, transform::Visibility&> roots);

/// Copies each outline's source text and font size when they differ.
void mirror_outlines(ecs::Query<const OutlineOf&, ui::Text&, ui::TextFont&> outlines,
                     ecs::Query<const ui::Text&, const ui::TextFont&, ecs::Without<OutlineOf>>
                         sources);

}  // namespace vornhall::play
