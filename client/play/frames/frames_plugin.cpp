#include "client/play/frames/frames_plugin.hpp"

#include "client/play/frames/frame_tree.hpp"
#include "client/play/icon_cache.hpp"
#include "client/play/play_plugin.hpp"
#include "client/play/states.hpp"

namespace vornhall::play {

using namespace vornhall::ecs;

void FramesPlugin::build(App& app) const {
    if (!app.world().has_resource<IconSource>()) {
        app.insert_resource(manifest_icon_source(app.world()));
    }
    app.init_resource<PressedFrame>()
        .add_systems(OnExit{InWorld{}}, clear_pressed_frame)
        .add_systems(OnEnter{InWorld{}}, spawn_unit_frames);
    using enum FrameSteps;
    app.configure_sets(Update, chain_sets(Press, Visibility, Looks, Texts, FitNames, Outlines,
                                          ResourceTracks, Doomed, Shields, CastLinks, AuraLines,
                                          AuraIcons, Shades, AuraOverlays, ComboPips, PetBars,
                                          Utilities, Runes, ControlOverlays)
                                   .in_set(PlaySet::Present));
}

void clear_pressed_frame(ResMut<PressedFrame> pressed) { pressed.set_if_neq(PressedFrame{}); }

}  // namespace vornhall::play
