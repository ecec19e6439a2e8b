/*
 * Resets the shared resources of a world and decides how long entities live. `take_match_map`
 * fills the map index from server events, and the `clear_` systems put the start values back. For
 * lifetimes, `InWorld::compute` sorts the app state into world or screen: `scope_to` attaches the
 * matching despawn marker, while `scope_sound_to_state` diverts world ambience and music to
 * `WorldBackdrop`, which `fade_world_backdrop` later turns into a fade.
 */
#include "client/play/shared/shared.hpp"

#include <variant>

#include "client/online/net_plugin.hpp"
#include "protocol/server_messages.hpp"
#include "session/session.hpp"

namespace vornhall::play {

// `set_if_neq` writes only on a difference, so clearing an already empty target does not mark it
// changed.
void clear_target(ecs::ResMut<Target> target) { target.set_if_neq(Target{}); }

void clear_focus(ecs::ResMut<Focus> focus) { focus.set_if_neq(Focus{}); }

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
        if (entry != nullptr) {
            map->index = entry->map.value;
        }
    }
}

void scope_sound_to_state(ecs::Trigger<ecs::OnAdd<wc3::PlayingSound>> trigger,
                          ecs::OptRes<ecs::State<AppState>> state,
                          ecs::Query<const wc3::PlayingSound&> sounds, ecs::Commands cmds) {
    if (!state) {
        return;
    }
    const AppState now = state->get();
    const bool in_world = InWorld::compute(now).has_value();
    const auto sound = sounds.get(trigger.target());
    const bool backdrop = sound && (sound->channel == wc3::SoundChannel::Ambience ||
                                    sound->channel == wc3::SoundChannel::Music);
    // A backdrop sound gets no despawn marker, as that would cut it off on leaving the world
    // before its fade could play. Music started outside the world takes the other branch and ends
    // with its screen.
    if (backdrop && in_world) {
        cmds.entity(trigger.target()).insert(WorldBackdrop{});
    } else {
        scope_to(cmds, trigger.target(), now);
    }
}

void scope_to(ecs::Commands& cmds, ecs::Entity entity, AppState now) {
    // Town and match share the one `InWorld` value, so an entity made in the town is not despawned
    // by a move into a match, as a marker for the exact `AppState` would do.
    if (InWorld::compute(now)) {
        cmds.entity(entity).insert(ecs::DespawnOnExit<InWorld>{InWorld{}});
    } else {
        cmds.entity(entity).insert(ecs::DespawnOnExit<AppState>{now});
    }
}

void fade_world_backdrop(
    ecs::Query<ecs::Entity, ecs::With<WorldBackdrop>, ecs::Without<wc3::Stopping>> backdrops,
    ecs::Commands cmds) {
    for (const ecs::Entity e : backdrops) {
        // The marker goes as the fade is attached, and the `Without` filter spares a sound already
        // stopping, whose remaining time would otherwise start over.
        cmds.entity(e).remove<WorldBackdrop>().insert(
            wc3::Stopping{.left = backdrop_fade_seconds, .total = backdrop_fade_seconds});
    }
}

}  // namespace vornhall::play
