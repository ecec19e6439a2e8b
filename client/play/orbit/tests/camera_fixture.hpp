#pragma once
// A headless app with the death state and the orbit camera and what they read: a manual
// clock, the network's monotonic clock of the test's own, settings, the wheel, an input state
// the test presses and moves, the built-in pack and a world camera. The session is built by
// hand: the player's seat, the roster, snapshots pushed with their unit history, a clock whose
// render tick is the newest snapshot's, and the hero's predicted body. The phases run only in
// the world, as in the client. Header-only, so the benchmark uses it too.
//
//     CameraApp c;
//     c.play_as(1);
//     c.unit(1, 0, {0, 0});
//     c.push();
//     c.frame();

#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/app/time.hpp"
#include "engine/input/input_state.hpp"
#include "engine/render/camera.hpp"
#include "engine/transform/transform.hpp"

#include "client/base/play_set.hpp"
#include "client/base/states.hpp"
#include "client/online/net_plugin.hpp"
#include "client/online/net_state.hpp"
#include "client/play/death/death.hpp"
#include "client/play/orbit/orbit.hpp"
#include "client/play/shared/prelude.hpp"
#include "client/play/shared/shared.hpp"
#include "client/play/shared/world_camera.hpp"
#include "client/settings/settings.hpp"
#include "client/settings/settings_plugin.hpp"
#include "net/connection.hpp"
#include "protocol/server_messages.hpp"
#include "protocol/snapshot.hpp"
#include "session/interpolate.hpp"
#include "session/prediction.hpp"
#include "session/session.hpp"
#include "tests/scripted_server/scenarios.hpp"

namespace vornhall::play::test {

/// A direction as the snapshot keeps it (times 127).
inline protocol::Facing wire_facing(sim::Vec2 direction) {
    return protocol::Facing{static_cast<std::int8_t>(std::lround(direction.x * 127.0f)),
                            static_cast<std::int8_t>(std::lround(direction.y * 127.0f))};
}

/// The death state and the orbit camera in a headless app over the built-in pack.
class CameraApp {
public:
    /// `more` adds the test's own plugins and resources before the first frame.
    explicit CameraApp(const std::function<void(ecs::App&)>& more = {}) {
        app_.add_plugins(ecs::MinimalPlugins{});
        clock_ = &ecs::use_manual_clock(app_);
        add_app_states(app_);
        // NOTE: as the play plugin gates them: the phases run only in the world.
        app_.configure_sets(ecs::Update,
                            ecs::chain_sets(PlaySet::Input, PlaySet::Session, PlaySet::Present))
            .configure_sets(ecs::Update,
                            ecs::sets(PlaySet::Input).run_if(ecs::state_exists<InWorld>()))
            .configure_sets(ecs::Update,
                            ecs::sets(PlaySet::Present).run_if(ecs::state_exists<InWorld>()));
        app_.add_message<online::ServerEvent>()
            .insert_non_send_resource(online::make_net_state(nullptr))
            .insert_resource(Content{pack})
            .init_resource<MatchMap>()
            .insert_resource(Settings{})
            .init_resource<Wheel>()
            .init_resource<input::InputState>()
            .add_plugins(DeathPlugin{}, OrbitPlugin{});
        if (more) {
            more(app_);
        }
        net().clocks.monotonic = [this] { return now; };
        render::Camera camera;
        camera.projection = render::PerspectiveProjection{1.2217305f, 0.1f, 1000.0f};
        camera_ = world().spawn(WorldCamera{}, camera, transform::Transform{});
        frame();
    }

    ecs::App& app() { return app_; }
    ecs::World& world() { return app_.world(); }
    template <class T>
    T& res() {
        return world().resource<T>();
    }
    [[nodiscard]] online::NetState& net() { return world().resource<online::NetState>(); }
    [[nodiscard]] session::GameSession& session() { return *net().session; }
    [[nodiscard]] Orbit& orbit() { return res<Orbit>(); }
    [[nodiscard]] Spectating& spectating() { return res<Spectating>(); }
    [[nodiscard]] input::InputState& input() { return res<input::InputState>(); }
    [[nodiscard]] const transform::Transform& camera() {
        return *world().get<transform::Transform>(camera_);
    }
    [[nodiscard]] const render::Camera& lens() { return *world().get<render::Camera>(camera_); }

    /// One frame, `ms` milliseconds of real time after the last; the input's per-frame parts
    /// (presses, releases, motion) are cleared after it.
    void frame(int ms = 16) {
        clock_->advance(std::chrono::milliseconds(ms));
        now += std::chrono::milliseconds(ms);
        app_.update();
        // NOTE: what the test changes between frames is newer than the last system's run, as a
        // change by any later system of the client is; without a tick of its own it would tie
        // with that run and be no news to it (the camera's blockers are marked last here).
        (void)world().increment_change_tick();
        input::begin_input_frame(input());
    }
    /// Frames of 16 ms for `seconds`.
    void run_for(float seconds) {
        for (int passed = 0; passed < static_cast<int>(seconds * 1000.0f); passed += 16) {
            frame();
        }
    }
    void go(AppState state) {
        world().resource<ecs::NextState<AppState>>().set(state);
        frame();
    }

    // --- The session ---

    /// A session whose player plays `own`, with a predicted body at `at` facing `facing`
    /// (radius 0.5, speed 7); `with_prediction` false leaves the movement state out.
    void play_as(std::uint16_t own, sim::Vec2 at = {0.0f, 0.0f}, sim::Vec2 facing = {1.0f, 0.0f},
                 bool with_prediction = true) {
        connect();
        protocol::server::EnterWorld entry;
        entry.seat = protocol::HeroSeat{own, std::nullopt, {}};
        session().match.world = entry;
        session().match.roster = protocol::server::UnitRoster{};
        if (with_prediction) {
            predict(own, at, facing);
        }
    }
    /// A spectator in the stands (no unit of one's own).
    void watch_from_stands() {
        connect();
        protocol::server::EnterWorld entry;
        entry.seat = protocol::BystanderSeat{1, {0.0f, 0.0f}};
        session().match.world = entry;
        session().match.roster = protocol::server::UnitRoster{};
    }
    /// The hero's predicted body (the session's movement state).
    void predict(std::uint16_t own, sim::Vec2 at, sim::Vec2 facing, float height = 0.0f) {
        auto prediction = session::make_prediction(own, 0.5f, 7.0f);
        sim::MoveState state;
        state.position = at;
        state.facing = facing;
        state.height = height;
        prediction->current = state;
        prediction->previous = state;
        session().match.prediction = std::move(*prediction);
    }
    /// Adds a unit of `team` to the roster and the next snapshot, alive unless `health` 0.
    void unit(std::uint16_t id, std::uint8_t team, sim::Vec2 at, sim::Vec2 facing = {1, 0},
              std::uint16_t health = 100, float height = 0.0f) {
        protocol::RosterEntry entry;
        entry.unit = id;
        entry.team = team;
        entry.class_id = 0;
        session().match.roster->units.push_back(entry);
        protocol::UnitState state;
        state.id = id;
        state.position = protocol::Point16{static_cast<std::int16_t>(std::lround(at.x * 100.0f)),
                                           static_cast<std::int16_t>(std::lround(at.y * 100.0f))};
        state.height = static_cast<std::int16_t>(std::lround(height * 100.0f));
        state.facing = wire_facing(facing);
        state.health = health;
        state.max_health = 100;
        next.units.push_back(state);
        std::ranges::sort(next.units, {}, &protocol::UnitState::id);
    }
    /// A unit of the next snapshot.
    protocol::UnitState& state(std::uint16_t id) {
        return *std::ranges::find(next.units, id, &protocol::UnitState::id);
    }
    /// Moves a unit of the next snapshot.
    void move(std::uint16_t id, sim::Vec2 at, float height = 0.0f) {
        state(id).position =
            protocol::Point16{static_cast<std::int16_t>(std::lround(at.x * 100.0f)),
                              static_cast<std::int16_t>(std::lround(at.y * 100.0f))};
        state(id).height = static_cast<std::int16_t>(std::lround(height * 100.0f));
    }
    /// The next snapshot's phase.
    void phase(std::optional<protocol::MatchPhase> phase) { next.phase = std::move(phase); }

    /// Sends the next snapshot (one tick after the last) with its unit history, and sets the
    /// clock so that the render tick is its tick.
    void push() {
        next.tick = ++tick_;
        session::GameSession& s = session();
        if (std::vector<session::HistoryUnit>* units =
                session::begin_history_entry(s.match.unit_history, next.tick)) {
            for (const protocol::UnitState& u : next.units) {
                units->push_back(session::HistoryUnit{
                    u.id, session::sample_from_wire(u.position.x, u.position.y, u.height,
                                                    u.facing.x, u.facing.y)});
            }
        }
        s.match.snapshots.push(next);
        s.clock.clock_synced = true;
        const double render = static_cast<double>(next.tick) + s.interpolation_delay;
        s.clock.clock_offset =
            render * s.clock.tick_interval - std::chrono::duration<double>(now - s.epoch).count();
    }

    /// The server sends an event (taken in the next frame).
    void send(online::ServerEvent event) { world().write_message(std::move(event)); }

    std::shared_ptr<const content::Pack> pack = scripted::builtin_pack();
    net::Clock::time_point now = net::Clock::now();
    protocol::Snapshot next;

private:
    void connect() {
        if (!net().session) {
            net().session = session::new_session(net::new_connection().connection,
                                                 std::make_shared<session::SessionContent>(), now);
        }
    }

    ecs::App app_;
    ecs::ManualClock* clock_ = nullptr;
    ecs::Entity camera_;
    std::uint64_t tick_ = 1000;
};

}  // namespace vornhall::play::test
