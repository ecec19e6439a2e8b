#pragma once
// The unit frames: the HUD panels of the player, the target, the target's target, the focus,
// four teammates, five enemies and the player's pet. The plugin builds their tree each time
// the world is entered (it goes with the world), keeps the pressed frame, which is forgotten
// when the world is left, and orders the frame systems in a chain of steps inside the Present
// phase. It also puts the interface image cache's loader in place (`IconSource`), so every
// screen dresses with streamed art once the manifest lists it.

#include <cstdint>

#include "engine/app/app.hpp"

#include "client/play/shared/frame_subject.hpp"
#include "client/play/shared/prelude.hpp"

namespace vornhall::play {

/// The steps of the frame systems, chained in this order inside `PlaySet::Present`, with no
/// run conditions (outside a match they find nothing to do). Each keeps the named parts of
/// every frame up to date; the systems join their step as their features are added.
enum class FrameSteps : std::uint8_t {
    /// The pressed frame's unit becomes the target (`PressedFrame`).
    Press,
    /// A frame is shown while its unit is in the match (`FrameRoot`).
    Visibility,
    /// Portrait image and tint, banner and name colours.
    Looks,
    /// Health, resource, name and spec texts and the bars' widths.
    Texts,
    /// Names are cut to fit their banner.
    FitNames,
    /// Outline copies follow their source text (`OutlineOf`).
    Outlines,
    /// The resource track's look.
    ResourceTracks,
    /// The doomed overlays inside the health fills.
    Doomed,
    /// The absorb-shield overlays beside the health fills.
    Shields,
    /// Each frame's cast bar follows the frame's unit (`FrameCast`).
    CastLinks,
    /// Aura rows grow their cells (`AuraLine`).
    AuraLines,
    /// Aura cells show their auras.
    AuraIcons,
    /// The shade, its label and the target ring.
    Shades,
    /// Aura stacks, sweeps and times.
    AuraOverlays,
    /// The target frame's combo pips.
    ComboPips,
    /// Teammates' and enemies' pet bars.
    PetBars,
    /// Teammates' and enemies' utility cells.
    Utilities,
    /// The rune rows.
    Runes,
    /// Each portrait's loss-of-control overlay follows the frame's unit.
    ControlOverlays,
};

/// Adds `PressedFrame` (cleared on leaving `InWorld`), `spawn_unit_frames` on entering
/// `InWorld`, the chain of `FrameSteps` inside `PlaySet::Present`, and the image cache's
/// `ManifestIconLoader` as `IconSource` (an existing `IconSource` is kept).
struct FramesPlugin {
    void build(ecs::App& app) const;
};

/// Puts `PressedFrame` back to none (runs on leaving `InWorld`).
void clear_pressed_frame(ecs::ResMut<PressedFrame> pressed);

}  // namespace vornhall::play
