/*
 * Turns server events into application state changes, through one system added to the update
 * schedule.
 */
#include "client/src/net/tests/support/world_harness.hpp"

#include <variant>

#include "client/play/play_plugin.hpp"
#include "client/play/states.hpp"
#include "client/src/net/net_plugin.hpp"

namespace vornhall::online::test {

namespace {

using namespace ecs;
using play::AppState;

// `set` asks for the next state while `app` still shows the current one, so all events read in one
// run are judged against the same state. An exit followed by an entry, read together in the town,
// therefore ends in the lobby.
void follow_world_entry(MessageReader<ServerEvent> events, Res<State<AppState>> app,
                        ResMut<NextState<AppState>> next) {
    for (const ServerEvent& event : events.read()) {
        if (event.event.kind == session::event_kind::world_left &&
            (app->get() == AppState::Town || app->get() == AppState::Match)) {
            next->set(AppState::Lobby);
            continue;
        }
        if (event.event.kind != session::event_kind::world_entered ||
            app->get() != AppState::Lobby) {
            continue;
        }
        const auto* message = std::get_if<protocol::ServerMessage>(&event.event.payload);
        // An entry event with some other payload changes nothing.
        const auto* entry =
            message != nullptr ? std::get_if<protocol::server::EnterWorld>(message) : nullptr;
        if (entry != nullptr) {
            next->set(entry->town ? AppState::Town : AppState::Match);
        }
    }
}

}  // namespace

void WorldHarnessPlugin::build(App& app) const {
    app.add_systems(Update, system(follow_world_entry).after(play::PlaySet::Session));
}

}  // namespace vornhall::online::test
