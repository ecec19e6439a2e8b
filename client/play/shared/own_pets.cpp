/*
 * Keeps the list of the local hero's pets in step with the session's roster, and replaces it with
 * an empty one on leaving the world. Without a session, a roster or a local unit id the list stays
 * as it was.
 */
#include "client/play/shared/own_pets.hpp"

#include <algorithm>
#include <optional>

#include "client/base/play_set.hpp"
#include "client/base/states.hpp"
#include "client/online/net_state.hpp"
#include "client/play/shared/prelude.hpp"
#include "session/session.hpp"

namespace vornhall::play {

using namespace vornhall::ecs;

namespace {

void track_own_pets(NonSend<online::NetState> net, ResMut<OwnPets> own);
void reset_own_pets(Commands cmds);

}  // namespace

void OwnPetsPlugin::build(App& app) const {
    app.init_resource<OwnPets>()
        .add_systems(Update, system(track_own_pets).in_set(PlaySet::Session))
        .add_systems(OnExit{InWorld{}}, reset_own_pets);
}

namespace {

void track_own_pets(NonSend<online::NetState> net, ResMut<OwnPets> own) {
    if (!net->session || !net->session->match.roster) {
        return;
    }
    const std::optional<std::uint16_t> local = session::local_unit_id(*net->session);
    if (!local) {
        return;
    }
    // Edited as a copy and written back through `set_if_neq`, so an unchanged roster leaves the
    // resource alone. Example: from pets 7 and 9, a roster where 7 has another owner, 9 is absent
    // and 12 is ours gives 9 and 12.
    std::vector<OwnPet> pets = own.get().pets;
    for (const protocol::RosterEntry& entry : net->session->match.roster->units) {
        const bool mine = entry.owner && entry.owner->unit == *local;
        const auto found = std::ranges::find(pets, entry.unit, &OwnPet::unit);
        if (found != pets.end() && mine) {
            found->name = entry.name;
        } else if (found != pets.end()) {
            pets.erase(found);
        } else if (mine) {
            pets.push_back(OwnPet{entry.unit, entry.name});
        }
    }
    own.set_if_neq(OwnPets{std::move(pets)});
}

void reset_own_pets(Commands cmds) { cmds.insert_resource(OwnPets{}); }

}  // namespace

}  // namespace vornhall::play
