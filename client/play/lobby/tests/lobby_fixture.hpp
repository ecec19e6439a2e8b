#pragma once
// Test support for the lobby: a connection record with a live session whose transport end
// the test holds (to read what the client sent), a small app that runs the lobby's event
// system alone over server events the test writes, collecting the toasts and sound cues, and
// the whole headless client with the interface laid out and picked, so tests click the
// lobby's screens with synthetic pointer events.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/app/time.hpp"
#include "engine/input/input_plugin.hpp"
#include "engine/input/input_state.hpp"
#include "engine/render/render_world.hpp"
#include "engine/tests/support/world_lookup.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "client/base/states.hpp"
#include "client/online/net_plugin.hpp"
#include "client/online/tests/net_fixture.hpp"
#include "client/play/lobby/lobby_plugin.hpp"
#include "client/play/lobby/queue_events.hpp"
#include "client/play/shared/prelude.hpp"
#include "client/toolkit/toast.hpp"
#include "client/wc3/sound/sound.hpp"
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

/// The whole headless client with the interface laid out on a 1280 × 800 surface and picked
/// (signed in unless `account` is none), connected through the test's connection script.
class ScreenClient {
public:
    /// With `draws`, the interface is also drawn into a render world each frame; with
    /// `manual_time`, the app's clocks move only through `clock`.
    explicit ScreenClient(std::optional<account::Session> account = online::test::test_account(),
                          base::LaunchOptions options = online::test::NetApp::default_options(),
                          bool draws = false, bool manual_time = false)
        : app(std::move(account), std::move(options), true,
              [this, draws, manual_time](ecs::App& made) {
                  made.add_plugins(input::InputPlugin{}, ui::UiPlugin{});
                  made.world().insert_resource(ui::UiSurface{surface, 1.0f});
                  if (draws) {
                      made.world().init_resource<render::RenderWorld>();
                  }
                  if (manual_time) {
                      clock = &ecs::use_manual_clock(made);
                  }
              }) {}

    static constexpr glm::vec2 surface{1280.0f, 800.0f};

    /// Connects, is welcomed and is placed in a town world (two frames); the server's end.
    std::shared_ptr<net::TransportEnds> enter_town() {
        ends = app.connect_welcomed();
        online::test::send_server(
            *ends, online::test::entry_message(online::test::hero_entry(5, 1, true)), app.now());
        frames(2);
        EXPECT_EQ(app.state(), AppState::Town);
        return ends;
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            app.frame();
        }
    }
    [[nodiscard]] ecs::World& world() { return app.app().world(); }

    /// The first entity with `Marker`, or null.
    template <class Marker>
    ecs::Entity first() {
        return vornhall::test::first_with<Marker>(world());
    }
    /// Entities with `Marker`.
    template <class Marker>
    std::size_t count() {
        return world().query<ecs::Entity, ecs::With<Marker>>().count();
    }
    /// The first text entity showing `value`, or null.
    ecs::Entity text(std::string_view value) {
        for (auto [entity, shown] : world().query<ecs::Entity, const ui::Text&>()) {
            if (shown.value == value) {
                return entity;
            }
        }
        return ecs::Entity::null();
    }
    /// The laid-out rectangle of `entity`, physical pixels.
    ui::Rect rect(ecs::Entity entity) { return world().get<ui::ComputedNode>(entity)->rect(); }
    [[nodiscard]] bool is_displayed(ecs::Entity entity) {
        return world().get<ui::Node>(entity)->display != ui::Display::None;
    }

    /// Moves the pointer to `at` and clicks `button` there, with frames between the steps.
    void click_at(glm::vec2 at, input::MouseButton button = input::mouse_buttons::left) {
        send(input::CursorMoved{at});
        frames(2);
        send(input::MouseButtonInput{button, true});
        frames(1);
        send(input::MouseButtonInput{button, false});
        frames(2);
    }
    /// Clicks the middle of `entity` as laid out now.
    void click(ecs::Entity entity, input::MouseButton button = input::mouse_buttons::left) {
        click_at(rect(entity).center(), button);
    }
    void send(input::InputEvent event) {
        world().resource<input::PendingInput>().events.push_back(std::move(event));
    }

    /// The app's clock when made with `manual_time` (set while `app` is made), else null.
    ecs::ManualClock* clock = nullptr;
    online::test::NetApp app;
    std::shared_ptr<net::TransportEnds> ends;
};

/// An event carrying a server message.
inline session::SessionEvent event(std::uint8_t kind, protocol::ServerMessage message) {
    return session::SessionEvent{kind, std::move(message)};
}

/// An event without a message (a world exit, the connection's end).
inline session::SessionEvent bare(std::uint8_t kind) { return session::SessionEvent{kind, {}}; }

}  // namespace vornhall::play::test
