#include "client/play/play_plugin.hpp"

#include "client/play/shared.hpp"
#include "client/play/states.hpp"
#include "client/src/net/net_plugin.hpp"

namespace vornhall::play {

void PlayPlugin::build(ecs::App& app) const {
    using namespace ecs;
    // TODO: assemble the built-in content and parse the visuals here once the content
    // pack lands; until then no `Content`, `Kit` or `Visuals` resource exists.
    add_app_states(app);

    app.init_resource<Target>()
        .add_systems(OnExit{InWorld{}}, clear_target)
        .init_resource<Focus>()
        .add_systems(OnExit{InWorld{}}, clear_focus)
        .init_resource<UnitEntities>()
        .add_systems(OnExit{InWorld{}}, clear_unit_entities)
        .init_resource<MatchMap>()
        .add_systems(OnExit{InWorld{}}, clear_match_map);

    // NOTE: the Lobby test comes first; in the lobby it decides alone.
    app.configure_sets(Update, chain_sets(PlaySet::Input, PlaySet::Session, PlaySet::Present))
        .configure_sets(Update, sets(PlaySet::Input).run_if(state_exists<InWorld>()))
        .configure_sets(Update, sets(PlaySet::Session)
                                    .run_if(in_state(AppState::Lobby) || state_exists<InWorld>()))
        .configure_sets(Update, sets(PlaySet::Present).run_if(state_exists<InWorld>()));

    app.add_plugins(online::NetPlugin{});
}

}  // namespace vornhall::play
