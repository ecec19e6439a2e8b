/*
 * Wires the action bar into the app: shared resources first, then the target rule, then the
 * systems. The pointer handlers and the systems here meet in those resources rather than in direct
 * calls. A drop, for example, changes `HotbarOrder`, which the drag ghost and the slot update
 * read, and fills `OrderSave`, which `save_hotbar_order` empties when it next runs.
 */
#include "client/play/hotbar/hotbar.hpp"

#include "engine/app/time.hpp"
#include "engine/input/input_state.hpp"

#include "client/base/play_set.hpp"
#include "client/play/control/control.hpp"
#include "client/play/death/death.hpp"
#include "client/play/hotbar/hotbar_internal.hpp"
#include "client/play/shared/cast_feedback.hpp"
#include "client/play/shared/kit.hpp"
#include "client/play/shared/playing_as.hpp"
#include "client/toolkit/menu_state.hpp"
#include "client/settings/settings.hpp"
#include "client/settings/settings_plugin.hpp"
#include "client/play/shared/shared.hpp"
#include "client/toolkit/tooltip.hpp"
#include "client/account/session.hpp"
#include "client/base/launch_options.hpp"
#include "client/online/net_plugin.hpp"
#include "client/online/net_state.hpp"
#include "client/play/hotbar/usability.hpp"
#include "client/play/shared/input_links.hpp"
#include "client/base/states.hpp"

namespace vornhall::play {

using namespace ecs;

void HotbarPlugin::build(App& app) const {
    using namespace detail;
    // The systems below take these as plain `Res` or `ResMut`, so they have to exist before the
    // first of those systems runs.
    app.init_resource<Dragging>()
        .init_resource<HotbarOrder>()
        .init_resource<TownBar>()
        .init_resource<OrderSave>()
        .init_resource<SlotClick>()
        .init_resource<SlotStates>();
    // NOTE: the cast attempt resolves targets by the bar's rule from now on.
    app.world().init_resource<ActionBarLink>().resolve_target = resolve_spell_target;
    // `OrderSave` gets no reset, so an order queued by the last drop before leaving the world is
    // still sent afterwards.
    app.add_systems(OnExit{InWorld{}}, reset_dragging)
        .add_systems(OnExit{InWorld{}}, reset_hotbar_order)
        .add_systems(OnExit{InWorld{}}, reset_slot_click)
        .add_systems(OnExit{InWorld{}}, reset_slot_states)
        .add_systems(OnEnter{InWorld{}}, system(spawn_action_bar).run_if(is_not_in_stands))
        .add_systems(Update, systems(reset_order_for_new_spells, update_slot_states,
                                     show_slot_timer, animate_slot_fx, show_innate_cells,
                                     label_slot_keys, move_drag_ghost, show_bind_glow)
                                 .in_set(PlaySet::Present))
        .add_systems(Update, system(save_hotbar_order));
}

}  // namespace vornhall::play
