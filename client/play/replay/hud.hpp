#pragma once
// The interface while a replay is watched: the chat is hidden for the whole replay, the
// "Interface (H)" toggle hides every interface root, and while a video is saved with the
// interface shown everything that is not the HUD proper (nor `ShownInVideo`: nameplates and the
// match's own readouts) is hidden. The replay's own controls,
// the game menu, tooltips and floating combat text (`ShownWithoutHud`) are never hidden.
// Each hidden node remembers its own visibility and gets exactly that back.

#include <unordered_set>

#include "engine/app/app.hpp"
#include "engine/transform/transform.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "client/play/castbar/cast_bar.hpp"
#include "client/play/effects/effects.hpp"
#include "client/play/replay/controls.hpp"
#include "client/play/replay/replay.hpp"
#include "client/play/shared/moment.hpp"
#include "client/play/shared/prelude.hpp"
#include "client/toolkit/hud_placement.hpp"
#include "client/toolkit/menu_state.hpp"
#include "client/toolkit/ui.hpp"
#include "client/wc3/model/records.hpp"

namespace vornhall::play::replay {

/// Adds `hide_hud_for_replay` after `PlaySet::Present`, in every frame and state,
/// `mark_moment_left` at the end of `PlaySet::Session` (after the playback clock), and
/// `settle_hud_at_jump` in `PlaySet::Present` before the bars ease (`BarEasing`), and
/// `end_effects_at_jump` before the effects read the frame's events.
struct HudPlugin {
    void build(ecs::App& app) const;
};

/// On a node the replay hid: its visibility just before.
struct HiddenByReplay {
    transform::Visibility::Mode before = transform::Visibility::Mode::Inherited;
    bool operator==(const HiddenByReplay&) const = default;
};

/// Every interface node as the video hide set walks it.
using TreeQuery = ecs::Query<const ecs::Children*, const HudMovable*, ecs::Has<ShownWithoutHud>,
                             ecs::Has<ShownInVideo>, ecs::Has<ReplayUi>,
                             ecs::Has<toolkit::menu::MenuRoot>, ecs::With<ui::ComputedNode>>;

/// Adds to `hide` every interface node under `node` (itself included) whose subtree holds
/// nothing kept (the HUD proper, the replay's interface, the menu, `ShownWithoutHud`,
/// `ShownInVideo`), and
/// only those; true when `node`'s subtree holds something kept.
[[nodiscard]] bool collect_unkept(const TreeQuery& tree, ecs::Entity node,
                                  std::unordered_set<ecs::Entity>& hide);

/// Hides and restores the interface's nodes by the rules above.
void hide_hud_for_replay(
    ecs::OptRes<Watching> watching, ecs::OptRes<SavingVideo> saving,
    ecs::Query<ecs::Entity, transform::Visibility*, const HiddenByReplay*, const HudMovable*,
               ecs::Has<ecs::Parent>, ecs::With<ui::ComputedNode>, ecs::Without<ReplayUi>,
               ecs::Without<toolkit::menu::MenuRoot>, ecs::Without<ShownWithoutHud>>
        nodes,
    TreeQuery tree,
    ecs::Query<ecs::Entity, ecs::With<ui::ComputedNode>, ecs::Without<ecs::Parent>> roots,
    ecs::Commands cmds);

/// Sets `MomentLeft` for the frame of a jump of the replay and clears it in every other.
void mark_moment_left(ecs::MessageReader<Jumped> jumps, ecs::ResMut<MomentLeft> moment);

/// In the frame the moment shown was left, ends at once every models' cross-fade from one
/// sequence to the next and every overlay's blend: they ease by the game's clock, which stands
/// while the replay is paused, so the pose of the moment left stayed mixed into the new one.
void settle_poses_at_jump(ecs::Res<MomentLeft> moment, ecs::Query<wc3::Wc3Animation&> animations);

/// After a jump of the replay, lets every smoothed bar (`Smooth`) stand at once at its value
/// of the new moment and every cast bar start over from it, with no cast of the moment left
/// shown as ended.
void settle_hud_at_jump(ecs::MessageReader<Jumped> jumps, ecs::Query<Smooth&> bars,
                        ecs::Query<CastState&> casts);

/// After a jump of the replay, ends the casting effects and missiles of the moment left
/// (`fx::end_event_effects`): the events that would end them lie in the stretch jumped over.
void end_effects_at_jump(ecs::MessageReader<Jumped> jumps, ecs::OptResMut<fx::Effects> effects,
                         ecs::Commands cmds);

}  // namespace vornhall::play::replay
