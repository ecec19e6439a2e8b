#pragma once
// A headless app with the HUD and what it reads: the app states, a manual clock, the network's
// record with a monotonic clock of the test's own, a game session whose seat, roster, newest
// snapshot, server time and silence the test sets by hand, the built-in pack, settings, cast
// feedback, the Solo Shuffle standing and a sounds record with a click and an error row; the
// test hears the sound cues and takes out what the session sent. With `real_layout` the UI
// layer lays the tree out on a 1280 × 720 surface and the layout plugin moves the movable parts.
//
//     HudApp h;
//     h.go(AppState::Match);
//     h.seat(1, {hero(1, 0, "Ana")});
//     h.snapshot(open_at(1000));
//     h.server_tick(1000 + 30 * 65);
//     h.frame();

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "engine/app/testing.hpp"
#include "engine/app/time.hpp"
#include "engine/input/input_plugin.hpp"
#include "engine/tests/support/message_log.hpp"
#include "engine/tests/support/world_lookup.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "client/base/states.hpp"
#include "client/online/net_plugin.hpp"
#include "client/online/net_state.hpp"
#include "client/play/hud/hud.hpp"
#include "client/play/scoreboard/scoreboard.hpp"
#include "client/play/shared/cast_feedback.hpp"
#include "client/play/shared/prelude.hpp"
#include "client/play/shared/shared.hpp"
#include "client/play/shared/sounds_record.hpp"
#include "client/settings/settings.hpp"
#include "client/tests/support/tick_events.hpp"
#include "client/toolkit/hud_placement.hpp"
#include "client/toolkit/menu_state.hpp"
#include "client/toolkit/ui.hpp"
#include "content/visuals/visuals.hpp"
#include "net/connection.hpp"
#include "protocol/client_messages.hpp"
#include "protocol/server_messages.hpp"
#include "session/session.hpp"
#include "tests/scripted_server/scenarios.hpp"

namespace vornhall::play::hud::test {

/// A roster entry of a player's hero.
inline protocol::RosterEntry hero(std::uint16_t unit, std::uint8_t team, std::string name) {
    protocol::RosterEntry entry;
    entry.unit = unit;
    entry.team = team;
    entry.name = std::move(name);
    entry.class_id = 0;
    return entry;
}

/// A roster entry of a pet of `owner`.
inline protocol::RosterEntry pet(std::uint16_t unit, std::uint8_t team, std::uint16_t owner) {
    protocol::RosterEntry entry;
    entry.unit = unit;
    entry.team = team;
    entry.name = "Wolf";
    entry.owner = protocol::RosterOwner{owner, 0, false};
    return entry;
}

/// Phases of a snapshot.
inline protocol::MatchPhase preparing_until(std::uint64_t tick) {
    return protocol::phase::Preparation{tick};
}
inline protocol::MatchPhase open_at(std::uint64_t tick) { return protocol::phase::Open{tick}; }
inline protocol::MatchPhase over(std::optional<std::uint8_t> winner) {
    return protocol::phase::Over{winner, 0};
}

/// One server tick's combat events as the network publishes them.
inline online::ServerEvent combat(std::vector<protocol::SimEvent> events) {
    return client::test::tick_event(1, std::move(events));
}

/// The sound cues the HUD wrote, oldest first.
using HeardCues = vornhall::test::MessageLog<wc3::SoundCue>;

/// A sounds record with only the two interface rows the HUD plays.
inline Sounds hud_sounds() {
    auto record = std::make_shared<content::sounds::ResolvedSounds>();
    record->click = "click";
    record->error = "error";
    return Sounds{std::move(record)};
}

/// The HUD in a headless app over the built-in pack; `more` adds what a test needs beside it
/// before the first frame.
class HudApp {
public:
    explicit HudApp(bool real_layout = false,
                    const std::function<void(ecs::App&)>& more = nullptr) {
        app_.add_plugins(ecs::MinimalPlugins{});
        clock_ = &ecs::use_manual_clock(app_);
        if (real_layout) {
            app_.add_plugins(input::InputPlugin{}, ui::UiPlugin{});
            world().insert_resource(ui::UiSurface{glm::vec2(1280.0f, 720.0f), 1.0f});
            world().init_resource<toolkit::menu::MenuState>();
            app_.add_plugins(LayoutPlugin{});
        }
        add_app_states(app_);
        app_.add_message<online::ServerEvent>()
            .insert_non_send_resource(online::make_net_state(nullptr))
            .insert_resource(Content{pack})
            .insert_resource(content::visuals::Visuals{})
            .init_resource<Icons>()
            .insert_resource(Settings{})
            .init_resource<CastFeedback>()
            .init_resource<scoreboard::ShuffleStanding>()
            .insert_resource(hud_sounds())
            .init_resource<HeardCues>()
            .add_plugins(HudPlugin{})
            .add_systems(ecs::Last, vornhall::test::log_messages<wc3::SoundCue>);
        net().clocks.monotonic = [this] { return now; };
        // NOTE: without a runtime the record starts as the networking failure; the tests
        // start from an idle connection instead.
        net().status = online::status::Idle{};
        if (more) {
            more(app_);
        }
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

    /// One frame of `ms` milliseconds. The network's clock reads `now` during the frame and
    /// moves on after it, so what the test sets at `now` is what the frame sees.
    void frame(int ms = 16) {
        clock_->advance(std::chrono::milliseconds(ms));
        app_.update();
        now += std::chrono::milliseconds(ms);
    }
    /// Frames of 16 ms until `seconds` have passed.
    void run_for(double seconds) {
        for (int passed = 0; passed < static_cast<int>(seconds * 1000.0); passed += 16) {
            frame();
        }
    }
    void go(AppState state) {
        world().resource<ecs::NextState<AppState>>().set(state);
        frame();
    }

    /// A welcomed session in no world.
    void connect() {
        if (!net().session) {
            net::NewConnection made = net::new_connection();
            ends_.emplace(std::move(made.ends));
            net().session = session::new_session(std::move(made.connection),
                                                 std::make_shared<session::SessionContent>(),
                                                 now);
            net().session->welcome = protocol::server::Welcome{"Ana", false};
            net().status = online::status::Connected{};
        }
    }
    /// Seats the player as unit `own` (none: in the stands) among `units`.
    void seat(std::optional<std::uint16_t> own, std::vector<protocol::RosterEntry> units) {
        connect();
        protocol::server::EnterWorld entry;
        if (own) {
            entry.seat = protocol::HeroSeat{*own, std::nullopt, {}};
        } else {
            entry.seat = protocol::BystanderSeat{1, {0.0f, 0.0f}};
        }
        session().match.world = entry;
        session().match.roster = protocol::server::UnitRoster{std::move(units)};
    }
    /// A newest snapshot in `phase` (none: without a phase).
    void snapshot(std::optional<protocol::MatchPhase> phase, std::uint64_t tick = 0) {
        connect();
        protocol::Snapshot newest;
        newest.tick = tick == 0 ? session().match.snapshots.size() + 1 : tick;
        newest.phase = std::move(phase);
        session().match.snapshots.push(std::move(newest));
    }
    /// The session's clock reads `tick` now (and moves on with the test's clock).
    void server_tick(double tick) {
        session::ClockEstimate& clock = session().clock;
        clock.clock_synced = true;
        clock.clock_offset =
            tick * clock.tick_interval - session::seconds_since_epoch(session(), now);
    }
    /// The server was last heard `seconds` ago.
    void heard_ago(double seconds) {
        session().last_heard = session::seconds_since_epoch(session(), now) - seconds;
    }

    /// The kind bytes of the messages the session sent since the last call.
    std::vector<std::uint8_t> sent_kinds() {
        std::vector<std::uint8_t> kinds;
        while (ends_) {
            std::variant<net::OutgoingMessage, net::ChannelPoll> polled =
                ends_->outbound.try_receive();
            auto* message = std::get_if<net::OutgoingMessage>(&polled);
            if (message == nullptr) {
                return kinds;
            }
            net::release_budget(*ends_->outbound_budget, message->bytes.size());
            if (!message->bytes.empty()) {
                kinds.push_back(message->bytes.front());
            }
        }
        return kinds;
    }
    /// The sound cues heard since the last call.
    std::vector<wc3::SoundCue> heard() { return std::exchange(res<HeardCues>().items, {}); }

    /// The server sends an event (taken in the next frame).
    void send(online::ServerEvent event) { world().write_message(std::move(event)); }

    /// Every entity with `Marker`.
    template <class Marker>
    std::vector<ecs::Entity> all() {
        return vornhall::test::entities_with<Marker>(world());
    }
    /// The one entity with `Marker`, or null.
    template <class Marker>
    ecs::Entity the() {
        const std::vector<ecs::Entity> found = all<Marker>();
        EXPECT_LE(found.size(), 1u);
        return found.empty() ? ecs::Entity::null() : found.front();
    }
    template <class C>
    const C& get(ecs::Entity entity) {
        const C* component = world().get<C>(entity);
        EXPECT_NE(component, nullptr);
        static const C none{};
        return component != nullptr ? *component : none;
    }
    /// The text of the one entity with `Marker`.
    template <class Marker>
    std::string text() {
        return get<ui::Text>(the<Marker>()).value;
    }
    /// The laid-out border box of `entity`, in logical px.
    ui::Rect rect(ecs::Entity entity) { return get<ui::ComputedNode>(entity).rect(); }

    std::shared_ptr<const content::Pack> pack = scripted::builtin_pack();
    net::Clock::time_point now = net::Clock::now();

private:
    ecs::App app_;
    ecs::ManualClock* clock_ = nullptr;
    /// The transport's end of the session's connection, once connected.
    std::optional<net::TransportEnds> ends_;
};

}  // namespace vornhall::play::hud::test
