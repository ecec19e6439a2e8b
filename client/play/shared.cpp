/*
 * Keeps a few of play's shared resources in step with the world, by recording the map when the
 * server reports the world entered and by putting target, focus, units and map back to their
 * defaults.
 */
#include "client/play/shared.hpp"

#include <variant>

#include "client/src/net/net_plugin.hpp"
#include "protocol/server_messages.hpp"
#include "session/session.hpp"

namespace vornhall::play {

void clear_target(ecs::ResMut<Target> target) { target.set_if_neq(Target{}); }

void clear_focus(ecs::ResMut<Focus> focus) { focus.set_if_neq(Focus{}); }

// Assigned without a comparison, unlike its neighbours, so it counts as a write on each run.
void clear_unit_entities(ecs::ResMut<UnitEntities> units) { *units = UnitEntities{}; }

void clear_match_map(ecs::ResMut<MatchMap> map) { map.set_if_neq(MatchMap{}); }

void take_match_map(ecs::MessageReader<online::ServerEvent> events, ecs::ResMut<MatchMap> map) {
    for (const online::ServerEvent& event : events.read()) {
        if (event.event.kind != session::event_kind::world_entered) {
            continue;
        }
        const auto* message = std::get_if<protocol::ServerMessage>(&event.event.payload);
        const auto* entry =
            message != nullptr ? std::get_if<protocol::server::EnterWorld>(message) : nullptr;
        // A world_entered event with another payload leaves the map as it was. With several
        // entries in one read the last one wins.
        if (entry != nullptr) {
            map->index = entry->map.value;
        }
    }
}

}  // namespace vornhall::play
