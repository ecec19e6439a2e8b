#pragma once
// Test support for the lobby: a connection record with a live session whose transport end
// the test holds (to read what the client sent), and a small app that runs the lobby's event
// system alone over server events the test writes, collecting the toasts and sound cues.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/app.hpp"

#include "client/play/lobby/lobby_plugin.hpp"
#include "client/play/lobby/queue_events.hpp"
#include "client/play/states.hpp"
#include "client/play/toast.hpp"
#include "client/src/net/net_plugin.hpp"
#include "client/src/net/tests/net_fixture.hpp"
#include "client/wc3/sound.hpp"
#include "net/connection.hpp"
#include "protocol/client_messages.hpp"
#include "session/session.hpp"

namespace vornhall::play::test {

/// A connection record whose live session sends into `ends` (status `Connected`).
inline online::NetState connected_net(std::shared_ptr<net::TransportEnds>& ends) {
    online::NetState net = online::make_net_state(nullptr);
    net::NewConnection made = net::new_connection();
    ends = std::make_shared<net::TransportEnds>(std::move(made.ends));
    net.session = session::new_session(std::move(made.connection),
                                       online::test::test_content().session, net::Clock::now());
    net.status = online::status::Connected{};
    return net;
}

/// The bytes of a client message, to compare with what was sent.
inline std::vector<std::uint8_t> bytes_of(const protocol::ClientMessage& message) {
    return protocol::encode_client_message(message);
}

/// Every toast and sound cue written (resource).
struct Heard {
    std::vector<Toast> toasts;
    std::vector<wc3::SoundCue> cues;
};

inline void collect_heard(ecs::MessageReader<Toast> toasts,
                          ecs::MessageReader<wc3::SoundCue> cues, ecs::ResMut<Heard> heard) {
    for (const Toast& toast : toasts.read()) {
        heard->toasts.push_back(toast);
    }
    for (const wc3::SoundCue& cue : cues.read()) {
        heard->cues.push_back(cue);
    }
}

/// An app that runs `follow_queue_events` alone on events the test writes.
class EventRig {
public:
    EventRig() {
        app.add_plugins(ecs::MinimalPlugins{});
        add_app_states(app);
        app.insert_non_send_resource(connected_net(ends))
            .add_message<online::ServerEvent>()
            .add_message<Toast>()
            .add_message<wc3::SoundCue>()
            .init_resource<Joining>()
            .init_resource<NotLetIn>()
            .init_resource<InLine>()
            .init_resource<QueueState>()
            .init_resource<Answers>()
            .init_resource<Heard>()
            .add_systems(ecs::Update, ecs::chain(follow_queue_events, collect_heard));
        app.update();
        (void)online::test::take_reliable(*ends);
    }

    /// Moves the app to `state` (one frame).
    void go(AppState state) {
        app.world().resource<ecs::NextState<AppState>>().set(state);
        app.update();
    }
    /// Writes the events (kind and message) and runs one frame.
    void send(std::vector<session::SessionEvent> events) {
        for (session::SessionEvent& event : events) {
            app.world().write_message(online::ServerEvent{std::move(event)});
        }
        app.update();
    }

    [[nodiscard]] ecs::World& world() { return app.world(); }
    [[nodiscard]] AppState state() { return world().resource<ecs::State<AppState>>().get(); }
    [[nodiscard]] std::optional<AppState> requested() {
        return world().resource<ecs::NextState<AppState>>().pending();
    }
    [[nodiscard]] online::NetState& net() { return world().resource<online::NetState>(); }
    [[nodiscard]] QueueState& queue() { return world().resource<QueueState>(); }
    [[nodiscard]] Heard& heard() { return world().resource<Heard>(); }

    std::shared_ptr<net::TransportEnds> ends;
    ecs::App app;
};

/// An event carrying a server message.
inline session::SessionEvent event(std::uint8_t kind, protocol::ServerMessage message) {
    return session::SessionEvent{kind, std::move(message)};
}

/// An event without a message (a world exit, the connection's end).
inline session::SessionEvent bare(std::uint8_t kind) { return session::SessionEvent{kind, {}}; }

}  // namespace vornhall::play::test
