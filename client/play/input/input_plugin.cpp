/*
 * Registers the resources and systems that turn keys and clicks into the player's intent, and
 * fixes their order within a frame. Cast feedback, the tab round and the auto walk go back to
 * their defaults when the world is left, and the feedback also at a replay jump.
 */
#include "client/play/input/input_plugin.hpp"

#include "engine/render/render_plugin.hpp"

#include "client/base/play_set.hpp"
#include "client/base/states.hpp"
#include "client/play/input/action_keys.hpp"
#include "client/play/input/autoplay.hpp"
#include "client/play/input/ground_aim.hpp"
#include "client/play/input/movement.hpp"
#include "client/play/input/targeting.hpp"
#include "client/play/replay/export.hpp"
#include "client/play/replay/replay.hpp"
#include "client/play/shared/bar_state.hpp"
#include "client/play/shared/cast_feedback.hpp"
#include "client/play/shared/input_links.hpp"

namespace vornhall::play {

void InputPlugin::build(ecs::App& app) const {
    using namespace ecs;
    app.init_resource<CastFeedback>()
        .add_systems(OnExit{InWorld{}}, reset_cast_feedback)
        .init_resource<TabRound>()
        .add_systems(OnExit{InWorld{}}, reset_tab_round)
        .init_resource<AutoWalk>()
        .add_systems(OnExit{InWorld{}}, reset_auto_walk)
        // NOTE: the ground plugin owns `Aiming` and the aiming circle; the ground aim needs
        // the resource even in an app without it.
        .init_resource<Aiming>()
        .init_resource<ActionBarLink>()
        .init_resource<SlotClick>()
        .init_resource<HotbarOrder>()
        .init_resource<TownBar>()
        .init_resource<AutoplayRun>();
    // The order carries data within one frame: targeting and the action keys run after the ground
    // aim has updated `Aiming`, and the ghost walk comes last so that it can empty whatever
    // movement the earlier steps left in the intent. The export condition holds for all six sets.
    app.configure_sets(Update, chain_sets(InputSystems::Movement, InputSystems::GroundAim,
                                          InputSystems::Targeting, InputSystems::ActionKeys,
                                          InputSystems::Autoplay, InputSystems::GhostWalk)
                                   .in_set(PlaySet::Input)
                                   .run_if(!resource_exists<replay::Exporting>()));
    // `time_autoplay` is placed before the input set but in none of the chained sets, so their
    // export condition does not stop it. The jump reset is chained ahead of
    // `show_server_refusals`, so feedback added there in the same frame is not wiped.
    app.add_systems(Update, system(move_from_keys).in_set(InputSystems::Movement))
        .add_systems(Update, system(aim_at_ground).in_set(InputSystems::GroundAim))
        .add_systems(
            Update,
            chain(cycle_and_click_targets, target_from_keys).in_set(InputSystems::Targeting))
        .add_systems(Update, system(press_action_keys).in_set(InputSystems::ActionKeys))
        .add_systems(Update, system(time_autoplay).before(PlaySet::Input))
        .add_systems(Update, system(autoplay).in_set(InputSystems::Autoplay))
        .add_systems(Update, system(walk_as_ghost).in_set(InputSystems::GhostWalk))
        .add_message<replay::Jumped>()
        .add_systems(
            Update,
            chain(forget_cast_feedback_at_jump, show_server_refusals).in_set(PlaySet::Present));
}

void reset_tab_round(ecs::ResMut<TabRound> round) {
    // A round already at its default is not written, so leaving the world does not mark it as
    // changed.
    if (round.get() != TabRound{}) {
        *round = TabRound{};
    }
}

// Reading takes all waiting jumps at once, so several in one frame lead to a single reset.
void forget_cast_feedback_at_jump(ecs::MessageReader<replay::Jumped> jumps,
                                  ecs::ResMut<CastFeedback> feedback) {
    // NOTE: a jump leaves the moment the lines and the predicted cast were of: kept, a refusal
    // from later in the match stood over the earlier moment until the replay came back to it.
    if (!jumps.read().empty() && feedback.get() != CastFeedback{}) {
        *feedback = CastFeedback{};
    }
}

void reset_auto_walk(ecs::ResMut<AutoWalk> walk) {
    if (walk.get() != AutoWalk{}) {
        *walk = AutoWalk{};
    }
}

}  // namespace vornhall::play
