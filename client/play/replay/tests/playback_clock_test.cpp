// The playback clock: frame steps at the chosen speed, at most a second of real time a frame,
// pausing (also at the end), jumps that replay the skipped part quietly, and the program's
// clock and the virtual clock following the replay.

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"

#include "client/play/meter/meter.hpp"
#include "client/play/replay/replay_internal.hpp"
#include "client/play/replay/tests/replay_fixture.hpp"
#include "client/play/shared/clock.hpp"

namespace vornhall::play::replay::test {
namespace {

/// A client watching `busy_recording(20)` in its match, 1 s in.
struct Watched {
    Watched() {
        client.connect_welcomed();
        set_latest(client, busy_recording(20));
        client.watch();
        client.steps(59);
        EXPECT_EQ(client.state(), AppState::Match);
        EXPECT_NEAR(time(), 1.0, 1e-6);
    }
    Watching& watching() { return *client.watching(); }
    double time() { return client.watching()->playback.time; }
    std::size_t published() { return client.net_app().published().events.size(); }
    /// The texts of the chat lines published since `from`.
    std::vector<std::string> chat_since(std::size_t from) {
        std::vector<std::string> texts;
        for (const session::SessionEvent& event :
             published_of(client, session::event_kind::chat_line, from)) {
            const auto& message = std::get<protocol::ServerMessage>(event.payload);
            texts.push_back(std::get<protocol::ChatLine>(message).text);
        }
        return texts;
    }
    /// The callouts' units published since `from`.
    std::vector<std::uint16_t> callouts_since(std::size_t from) {
        std::vector<std::uint16_t> units;
        for (const session::SessionEvent& event :
             published_of(client, session::event_kind::team_callout, from)) {
            const auto& message = std::get<protocol::ServerMessage>(event.payload);
            units.push_back(std::get<protocol::server::TeamCallout>(message).unit);
        }
        return units;
    }
    /// The ticks of the combat-event batches published since `from`.
    std::vector<std::uint64_t> batches_since(std::size_t from) {
        std::vector<std::uint64_t> ticks;
        for (const session::SessionEvent& event :
             published_of(client, session::event_kind::tick_events, from)) {
            const auto& message = std::get<protocol::ServerMessage>(event.payload);
            ticks.push_back(std::get<protocol::server::Events>(message).tick);
        }
        return ticks;
    }

    ReplayClient client;
};

TEST(PlaybackClock, FramesAdvanceByTheirRealTimeTimesTheSpeed) {
    Watched w;
    EXPECT_EQ(clock_now(w.client.net()), session::playback_instant(w.watching().playback));

    // A speed change reaches the virtual clock in the frame it is seen.
    w.watching().speed = 4.0f;
    w.client.step(100ms);
    EXPECT_NEAR(w.time(), 1.4, 1e-6);
    EXPECT_EQ(w.client.time().relative_speed(), 4.0);

    // A frame over a second advances at most a second times the speed.
    struct Case {
        float speed;
        std::chrono::nanoseconds frame;
        double advance;
    };
    for (const Case& c : {Case{1.0f, 3s, 1.0}, Case{2.0f, 3s, 2.0}, Case{0.5f, 500ms, 0.25}}) {
        w.watching().speed = c.speed;
        const double before = w.time();
        w.client.step(c.frame);
        EXPECT_NEAR(w.time() - before, c.advance, 1e-6) << c.speed;
        EXPECT_EQ(w.client.time().relative_speed(), c.speed);
    }
    EXPECT_EQ(clock_now(w.client.net()), session::playback_instant(w.watching().playback));
}

TEST(PlaybackClock, PausedTheReplayAndItsClocksStandStill) {
    Watched w;
    w.watching().paused = true;
    w.client.step();
    const double time = w.time();
    const net::Clock::time_point now = clock_now(w.client.net());
    const ecs::Duration elapsed = w.client.time().elapsed();
    EXPECT_TRUE(w.client.time().is_paused());
    w.client.steps(10);
    EXPECT_EQ(w.time(), time);
    EXPECT_EQ(clock_now(w.client.net()), now);
    EXPECT_EQ(w.client.time().elapsed(), elapsed);
    EXPECT_TRUE(is_clock_overridden(w.client.net()));

    w.watching().paused = false;
    w.client.step();
    EXPECT_GT(w.time(), time);
    EXPECT_FALSE(w.client.time().is_paused());
}

TEST(PlaybackClock, TheReplayPausesAtItsEnd) {
    Watched w;
    w.watching().jump_to = 19.9;
    w.client.step();
    EXPECT_FALSE(w.watching().paused);
    w.client.steps(10);
    EXPECT_EQ(w.time(), 20.0);
    EXPECT_TRUE(w.watching().paused);
    EXPECT_TRUE(w.client.time().is_paused());
    EXPECT_NE(w.client.watching(), nullptr) << "an entered replay stays at its end";

    // A jump past the end is held at the end.
    w.watching().jump_to = 100.0;
    w.client.step();
    EXPECT_EQ(w.time(), 20.0);
}

TEST(PlaybackClock, AJumpBackRestartsFromTheBeginning) {
    Watched w;
    w.client.steps(240);
    ASSERT_NEAR(w.time(), 5.0, 1e-6);
    ecs::LogCapture logs;
    const std::size_t from = w.published();
    const int jumps = w.client.world().resource<Jumps>().count;
    w.watching().jump_to = 0.0;
    w.client.step();
    EXPECT_EQ(w.client.world().resource<Jumps>().count, jumps + 1);
    EXPECT_EQ(w.time(), 0.0);
    EXPECT_EQ(logs.count("the replay's welcome"), 1);
    EXPECT_EQ(published_of(w.client, session::event_kind::world_entered, from).size(), 1u);

    // It goes on from the beginning.
    w.client.steps(31);
    EXPECT_EQ(w.chat_since(from), std::vector<std::string>{"0"});
    EXPECT_EQ(w.client.state(), AppState::Match);
}

TEST(PlaybackClock, AForwardJumpShowsOnlyTheLastSecondsChatCalloutsAndCombat) {
    Watched w;
    const std::size_t from = w.published();
    w.watching().jump_to = 11.0;
    w.client.step();
    EXPECT_EQ(w.time(), 11.0);
    // Skipped: what happened from 1 s to 10 s; shown: 10.5 s.
    EXPECT_EQ(w.chat_since(from), std::vector<std::string>{"10"});
    EXPECT_EQ(w.callouts_since(from), std::vector<std::uint16_t>{10});
    EXPECT_EQ(w.batches_since(from), std::vector<std::uint64_t>{10});
}

/// The damage the meter holds for the player's own hero, every label together.
std::uint64_t metered(ReplayClient& client) {
    std::uint64_t sum = 0;
    for (const auto& [label, entry] : client.world().resource<meter::Meter>().damage) {
        sum += entry.total;
    }
    return sum;
}

TEST(PlaybackClock, AfterAJumpTheMeterHoldsTheTotalsUpToTheNewTime) {
    // The fixture's hero (unit 3) strikes for 100 at k + 0.5 s, each whole second k.
    std::vector<Sent> sent{{0.0, match_entry()}};
    for (std::uint64_t k = 0; k < 20; ++k) {
        protocol::event::Damage hit;
        hit.source = 3;
        hit.target = 4;
        hit.amount = 100;
        sent.push_back(
            {static_cast<double>(k) + 0.5,
             protocol::ServerMessage{protocol::server::Events{k + 1, {protocol::SimEvent{hit}}}}});
    }
    ReplayClient client;
    client.connect_welcomed();
    set_latest(client, made_recording(fixture_hash, sent, 20.0));
    client.watch();
    client.steps(59);
    ASSERT_EQ(client.state(), AppState::Match);
    EXPECT_EQ(metered(client), 100u) << "the hit at 0.5 s";

    struct Case {
        double to;
        std::uint64_t total;
    };
    // Forward past hits that are skipped, back into the middle, to the end, back to the start.
    for (const Case c : {Case{11.2, 1100}, Case{4.7, 500}, Case{20.0, 2000}, Case{0.2, 0}}) {
        SCOPED_TRACE(testing::Message() << "to " << c.to);
        client.watching()->jump_to = c.to;
        client.step();
        EXPECT_EQ(metered(client), c.total);
    }
}

TEST(PlaybackClock, ATargetThatIsNotANumberIsIgnored) {
    Watched w;
    const int jumps = w.client.world().resource<Jumps>().count;
    w.watching().jump_to = std::numeric_limits<double>::quiet_NaN();
    w.client.step(100ms);
    EXPECT_EQ(w.client.world().resource<Jumps>().count, jumps);
    EXPECT_NEAR(w.time(), 1.1, 1e-6) << "the frame plays on";
    EXPECT_FALSE(w.watching().jump_to.has_value());
}

/// The kinds published by forwarding one event of each kind in `kinds`.
struct Forwarded {
    std::vector<std::uint8_t> kinds;
};

TEST(PlaybackClock, TheWorldExitAndTheConnectionsEndNeverReachTheClient) {
    ecs::App app;
    app.add_message<online::ServerEvent>().init_resource<Forwarded>();
    app.add_systems(ecs::Update,
                    ecs::chain(
                        [](ecs::MessageWriter<online::ServerEvent> out) {
                            for (const std::uint8_t kind : {1, 2, 4, 6, 7, 21, 22, 31}) {
                                forward_replay_event(session::SessionEvent{kind, {}}, out);
                            }
                        },
                        [](ecs::MessageReader<online::ServerEvent> in, ecs::ResMut<Forwarded> out) {
                            for (const online::ServerEvent& event : in.read()) {
                                out->kinds.push_back(event.event.kind);
                            }
                        }));
    ecs::LogCapture logs;
    app.update();
    EXPECT_EQ(app.world().resource<Forwarded>().kinds,
              (std::vector<std::uint8_t>{1, 2, 6, 7, 21, 22}));
    EXPECT_EQ(logs.count("the replay's welcome"), 1);
}

TEST(PlaybackClock, TheProgramsClockIsHeldOnlyWhileOverridden) {
    online::NetState state = online::make_net_state(nullptr);
    const net::Clock::time_point monotonic = net::Clock::time_point{} + 7s;
    state.clocks.monotonic = [monotonic] { return monotonic; };
    EXPECT_EQ(clock_now(state), monotonic);
    const net::Clock::time_point held = net::Clock::time_point{} + 123s;
    set_clock_override(state, held);
    EXPECT_TRUE(is_clock_overridden(state));
    EXPECT_EQ(clock_now(state), held);
    set_clock_override(state, std::nullopt);
    EXPECT_FALSE(is_clock_overridden(state));
    EXPECT_EQ(clock_now(state), monotonic);
}

TEST(PlaybackClock, AReplayInOneAppHoldsNoOtherAppsClock) {
    Watched w;
    ReplayClient other;
    other.connect_welcomed();
    other.steps(3);
    ASSERT_TRUE(is_clock_overridden(w.client.net()));
    EXPECT_FALSE(is_clock_overridden(other.net()));
    EXPECT_EQ(clock_now(other.net()), other.now());
    EXPECT_EQ(clock_now(w.client.net()), session::playback_instant(w.watching().playback));
}

}  // namespace
}  // namespace vornhall::play::replay::test
