/*
 * Wires the unit frames into the app: resources, messages, observers, world enter and exit hooks,
 * and the systems that refresh the frames. The refresh systems run in Update, each tagged with a
 * step, and the steps are tied into one chain, so a later system works on what the earlier ones
 * wrote in the same pass. Presses come in through observers and are picked up by the first step.
 */
#include "client/play/frames/frames_plugin.hpp"

#include "client/base/play_set.hpp"
#include "client/base/states.hpp"
#include "client/play/frames/frame_auras.hpp"
#include "client/play/frames/frame_bars.hpp"
#include "client/play/frames/frame_columns.hpp"
#include "client/play/frames/frame_combo_runes.hpp"
#include "client/play/frames/frame_looks.hpp"
#include "client/play/frames/frame_presses.hpp"
#include "client/play/frames/frame_shades.hpp"
#include "client/play/frames/frame_tree.hpp"
#include "client/play/frames/frame_utilities.hpp"
#include "client/toolkit/icon_cache.hpp"
#include "client/wc3/sound/sound.hpp"

namespace vornhall::play {

using namespace vornhall::ecs;

void FramesPlugin::build(App& app) const {
    // An IconSource inserted before this plugin is built wins. Building the default one needs the
    // world, hence the check here instead of a plain init.
    if (!app.world().has_resource<IconSource>()) {
        app.insert_resource(manifest_icon_source(app.world()));
    }
    app.init_resource<PressedFrame>()
        .add_systems(OnExit{InWorld{}}, clear_pressed_frame)
        .add_systems(OnEnter{InWorld{}}, spawn_unit_frames);
    using enum FrameSteps;
    // The order of this list sets the running order, not the order of the enumerators. A new step
    // has to be added here too, or its systems get neither a place in the chain nor membership in
    // Present.
    app.configure_sets(Update, chain_sets(Press, Visibility, Looks, Texts, FitNames, Outlines,
                                          ResourceTracks, Doomed, Shields, CastLinks, AuraLines,
                                          AuraIcons, Shades, AuraOverlays, ComboPips, PetBars,
                                          Utilities, Runes, ControlOverlays)
                                   .in_set(PlaySet::Present));
    // ControlOverlays ends the chain, so this one constraint puts all the frame steps ahead of the
    // easing, which then sees values from the same pass.
    app.configure_sets(Update, sets(ControlOverlays).before(BarEasing{}));
    // Visibility is the step with several systems. They are chained once more because sharing a
    // set gives them no order among themselves.
    app.init_resource<Inspecting>()
        .init_resource<UnknownContent>()
        .add_message<wc3::SoundCue>()
        .add_observer(press_frame)
        .add_observer(press_pet_bar)
        .add_systems(Update, system(apply_frame_press).in_set(Press))
        .add_systems(Update, chain(show_frames_with_units, fold_absent_frames, fit_frame_columns,
                                   claim_column_rooms, place_player_frame, place_target_frame)
                                 .in_set(Visibility))
        .add_systems(Update, system(update_frame_looks).in_set(Looks))
        .add_systems(Update, system(update_frame_texts).in_set(Texts))
        .add_systems(Update, system(fit_frame_names).in_set(FitNames))
        .add_systems(Update, system(mirror_outlines).in_set(Outlines))
        .add_systems(Update, system(update_resource_tracks).in_set(ResourceTracks))
        .add_systems(Update, system(update_frame_doomed).in_set(Doomed))
        .add_systems(Update, system(update_frame_shields).in_set(Shields))
        .add_systems(Update, system(link_frame_casts).in_set(CastLinks))
        .add_systems(Update, system(grow_aura_lines).in_set(AuraLines))
        .add_systems(Update, system(update_aura_icons).in_set(AuraIcons))
        .add_systems(Update, system(update_frame_shades).in_set(Shades))
        .add_systems(Update, system(update_aura_overlays).in_set(AuraOverlays))
        .add_systems(Update, system(update_combo_pips).in_set(ComboPips))
        .add_systems(Update, system(update_pet_bars).in_set(PetBars))
        .add_systems(Update, system(update_frame_utilities).in_set(Utilities))
        .add_systems(Update, system(update_runes).in_set(Runes))
        .add_systems(Update, system(link_control_overlays).in_set(ControlOverlays));
}

// Writes only when a press is held, so leaving without one does not mark the resource as changed.
void clear_pressed_frame(ResMut<PressedFrame> pressed) { pressed.set_if_neq(PressedFrame{}); }

}  // namespace vornhall::play
