/*
 * Wires the HUD into the app: entering `InWorld` spawns the tree, leaving it puts the two
 * resources back, and the per-frame systems fill in the tree between the two. A click travels from
 * the button's observer through `RestartRequest` to a system.
 */
#include "client/play/hud/hud.hpp"
#include "client/base/play_set.hpp"
#include "client/play/hud/hud_systems.hpp"
#include "client/base/states.hpp"
#include "client/play/shared/top_bar.hpp"

namespace vornhall::play::hud {

using namespace ecs;

namespace {

void spawn_hud(OptRes<State<AppState>> state, Commands cmds);
void reset_combat_log(Commands cmds);
void reset_restart_request(Commands cmds);

}  // namespace

void HudPlugin::build(App& app) const {
    using namespace detail;
    // `place_match_corner` is added apart from the other match systems because it alone must run
    // after `TopBarSet::Published`. No exit system removes the tree, since its root layer carries
    // `DespawnOnExit`.
    app.add_message<wc3::SoundCue>()
        .init_resource<CombatLog>()
        .add_systems(OnExit{InWorld{}}, reset_combat_log)
        .init_resource<RestartRequest>()
        .add_systems(OnExit{InWorld{}}, reset_restart_request)
        .add_systems(OnEnter{InWorld{}}, spawn_hud)
        .add_systems(Update, systems(update_match_corner, update_countdown, update_shuffle_round)
                                 .run_if(in_state(AppState::Match))
                                 .in_set(PlaySet::Present))
        .add_systems(Update, system(place_match_corner)
                                 .after(TopBarSet::Published)
                                 .run_if(in_state(AppState::Match))
                                 .in_set(PlaySet::Present))
        .add_systems(Update,
                     systems(write_combat_log, update_cast_bar, update_attack_indicator,
                             update_restart_button, update_status_texts, play_feedback_sound,
                             play_countdown_sound, update_first_match_hint, hide_empty_panels,
                             update_fps_text, update_latency_text, keep_status_clear)
                         .in_set(PlaySet::Present));
}

namespace {

void spawn_hud(OptRes<State<AppState>> state, Commands cmds) {
    // Read once per entry; without a `State<AppState>` the town layout is built.
    const bool in_match = state && state->get() == AppState::Match;
    build_hud_tree(cmds, in_match);
}

void reset_combat_log(Commands cmds) { cmds.insert_resource(CombatLog{}); }

// Drops a click not yet taken when the world is left, which could otherwise carry over into the
// next match.
void reset_restart_request(Commands cmds) { cmds.insert_resource(RestartRequest{}); }

}  // namespace
}  // namespace vornhall::play::hud
