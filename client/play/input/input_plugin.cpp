#include "client/play/input/input_plugin.hpp"

#include "client/play/input/action_keys.hpp"
#include "client/play/input/cast_feedback.hpp"
#include "client/play/input/links.hpp"
#include "client/play/play_plugin.hpp"
#include "client/play/states.hpp"

namespace vornhall::play {

namespace {

bool not_exporting(ecs::Res<InputBlockers> blockers);

}  // namespace

void InputPlugin::build(ecs::App& app) const {
    using namespace ecs;
    app.init_resource<CastFeedback>()
        .add_systems(OnExit{InWorld{}}, reset_cast_feedback)
        .init_resource<TabRound>()
        .add_systems(OnExit{InWorld{}}, reset_tab_round)
        .init_resource<AutoWalk>()
        .add_systems(OnExit{InWorld{}}, reset_auto_walk)
        .init_resource<Aiming>()
        .init_resource<ActionBarLink>()
        .init_resource<InputBlockers>();
    app.configure_sets(Update, chain_sets(InputSystems::Movement, InputSystems::GroundAim,
                                          InputSystems::Targeting, InputSystems::ActionKeys,
                                          InputSystems::Autoplay, InputSystems::GhostWalk)
                                   .in_set(PlaySet::Input)
                                   .run_if(not_exporting));
    app.add_systems(Update, system(press_action_keys).in_set(InputSystems::ActionKeys))
        .add_systems(Update, system(show_server_refusals).in_set(PlaySet::Present));
}

void reset_tab_round(ecs::ResMut<TabRound> round) {
    if (round.get() != TabRound{}) {
        *round = TabRound{};
    }
}

void reset_auto_walk(ecs::ResMut<AutoWalk> walk) {
    if (walk.get() != AutoWalk{}) {
        *walk = AutoWalk{};
    }
}

namespace {

bool not_exporting(ecs::Res<InputBlockers> blockers) { return !blockers->exporting; }

}  // namespace

}  // namespace vornhall::play
