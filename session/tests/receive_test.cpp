/*
 * Feeds encoded frames to a game session over a playback connection and checks how they change its
 * state and which events it hands up. A test queues messages with a session time, then calls
 * receive, which runs receive_messages over the queue; fields, events and, for bad frames, the
 * captured log are compared with worked-out values. State of a world is taken in only after an
 * EnterWorld, so tests of it send playing_entry first. One long test runs a datagram sequence
 * through both the session and a plain reference decoder and compares the two after each datagram.
 * The last tests cover which event fields name a unit and the hello that start_session queues.
 */
#include "session/receive.hpp"

#include <chrono>
#include <memory>
#include <span>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>

#include "engine/core/log.hpp"

#include "content/ticks.hpp"
#include "net/connection.hpp"
#include "protocol/server_messages.hpp"
#include "protocol/snapshot.hpp"
#include "session/snapshots.hpp"

namespace vornhall::session {
namespace {

namespace server = protocol::server;

// Arena 0 is open and arena 1 differs from it by one round obstacle of radius 1 at (5, 0), so the
// obstacle count, 0 or 1, tells a test which arena the session built. Class 0 takes the given
// body, by default radius 0.5 and speed 7; class 1 has radius 0, which the prediction must refuse.
std::shared_ptr<const SessionContent> test_content(ClassMovement body = {0.5f, 7.0f}) {
    auto content = std::make_shared<SessionContent>();
    content->content_hash = 42;
    sim::ZizorMap open;
    open.area = sim::CircleShape{{0, 0}, 30};
    sim::ZizorMap walled = open;
    walled.obstacles.push_back(sim::Obstacle{sim::CircleShape{{5, 0}, 1}, true, 0, {}});
    content->arenas = {open, walled};
    content->classes = {body, ClassMovement{0.0f, 7.0f}};
    return content;
}

// The arena defaults to 1, not to the open arena a session starts with, so that entering a world
// visibly changes the shapes. The seat holds the given unit with an empty loadout; a test that
// needs another kind of seat overwrites it.
server::EnterWorld playing_entry(std::uint64_t tick, std::uint16_t unit, std::uint8_t arena = 1) {
    server::EnterWorld entry;
    entry.map.value = arena;
    entry.seat = protocol::HeroSeat{unit, std::nullopt, {}};
    entry.tick = tick;
    return entry;
}

// class_id is an index into the two classes of test_content: 0 is usable, 1 has the refused radius
// and 9, used below, is out of range.
server::UnitRoster roster_with(std::uint16_t unit, std::uint8_t class_id) {
    protocol::RosterEntry entry;
    entry.unit = unit;
    entry.class_id = class_id;
    entry.name = "Ana";
    entry.x = 3.0f;
    return server::UnitRoster{{entry}};
}

/// A session on a playback connection that the test feeds with frames.
struct ReceiveTest : testing::Test {
    // Member order matters: session is initialised after playback and epoch because it takes over
    // playback's connection and is given epoch as its start. playback stays beside it, as its
    // inbound end is what the tests write to.
    net::PlaybackConnection playback = net::new_playback_connection();
    net::Clock::time_point epoch = net::Clock::now();
    GameSession session = new_session(std::move(playback.connection), test_content(), epoch);
    std::vector<SessionEvent> events;

    void send(const protocol::ServerMessage& message, double at) {
        send_bytes(protocol::encode_server_message(message), false, at);
    }
    void send_datagram(const protocol::ServerDatagram& datagram, double at) {
        send_bytes(protocol::encode_server_datagram(datagram), true, at);
    }
    void send_bytes(std::vector<std::uint8_t> bytes, bool unreliable, double at) {
        // The session time becomes a clock instant here, so a frame carries its own arrival time,
        // apart from the t_now passed to receive later. A failed assertion returns from this
        // helper only, not from the calling test.
        ASSERT_TRUE(playback.inbound.send(
            net::ReceivedMessage{std::move(bytes), unreliable, instant_at(session, at)}));
    }
    std::vector<std::uint8_t> kinds() const {
        std::vector<std::uint8_t> out;
        for (const SessionEvent& e : events) {
            out.push_back(e.kind);
        }
        return out;
    }
    void receive(double t_now, bool stalled = false) {
        // Events gather in the fixture's list; a test that looks only at its next step clears the
        // list first.
        receive_messages(session, t_now, stalled, events);
    }
};

TEST_F(ReceiveTest, WorldEntrySyncsTheClockAndBuildsTheArena) {
    EXPECT_EQ(session.shapes.obstacles.size(), 0u);  // the first arena at start
    send(playing_entry(3000, 7), 10.0);
    receive(10.0);
    EXPECT_EQ(match_state(session), MatchState::Playing);
    EXPECT_EQ(local_unit_id(session), 7);
    EXPECT_TRUE(session.clock.clock_synced);
    // At 30 ticks a second, tick 3000 is server second 100. The entry adds a lead of 0.075 s,
    // which is 2.25 ticks, and takes off the local time: 100 + 0.075 - 10 = 90.075.
    EXPECT_NEAR(session.clock.clock_offset, 90.075, 1e-9);
    EXPECT_EQ(session.stall_mark, 10.0);
    EXPECT_EQ(session.last_heard, 10.0);
    EXPECT_EQ(session.shapes.obstacles.size(), 1u);
    ASSERT_EQ(kinds(), std::vector<std::uint8_t>{event_kind::world_entered});
    EXPECT_TRUE(std::holds_alternative<server::EnterWorld>(
        std::get<protocol::ServerMessage>(events[0].payload)));
    // Rendering runs 3 ticks behind the estimated server tick: 3000 + 2.25 - 3 = 2999.25. One
    // second later, in the next check, it has moved on by 30 ticks.
    EXPECT_EQ(render_tick_at(session, 10.0), 3000.0 + 2.25 - 3.0);
    EXPECT_NEAR(*render_tick_now(session, instant_at(session, 11.0)), 3000.0 + 2.25 + 30.0 - 3.0,
                1e-6);
    EXPECT_TRUE(server_tick_now(session, instant_at(session, 10.0)).first);
    EXPECT_EQ(time_since_heard(session, instant_at(session, 12.0)), 2.0);
}

TEST_F(ReceiveTest, WatchingWithoutAUnit) {
    server::EnterWorld entry = playing_entry(100, 0);
    // A bystander seat has no unit of its own, so the match state becomes Watching and
    // local_unit_id stays empty. Code that wants the local unit has to allow for that even inside
    // a world.
    entry.seat = protocol::BystanderSeat{4, {1.0f, 2.0f}};
    send(entry, 1.0);
    receive(1.0);
    EXPECT_EQ(match_state(session), MatchState::Watching);
    EXPECT_FALSE(local_unit_id(session));
}

// No EnterWorld has come yet, so the first six messages must leave neither an event nor state
// behind: a roster or round trip kept here would belong to no match. The pong travels as a
// datagram and the others as reliable messages, so both paths are tried.
TEST_F(ReceiveTest, WorldOnlyKindsAreIgnoredInTheLobby) {
    send(roster_with(7, 0), 1.0);
    send(server::Events{5, {}}, 1.0);
    send(server::SeatedHero{}, 1.0);
    send(server::Onlookers{}, 1.0);
    send(server::MatchOver{}, 1.0);
    send_datagram(protocol::Pong{1, 0, 10, 0.5f, 0}, 1.0);
    receive(1.0);
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(session.match.roster);
    EXPECT_FALSE(session.clock.has_rtt);
    EXPECT_FALSE(session.clock.has_ping);
    // Kinds that are not world-only pass with their own payload.
    send(server::Welcome{"hi", true}, 1.0);
    send(server::Party{protocol::PartyInfo{"Ana", {"Ana", "Bo"}}}, 1.0);
    send(server::DuelChallengeOver{}, 1.0);
    receive(1.0);
    EXPECT_EQ(kinds(), (std::vector<std::uint8_t>{event_kind::welcome, event_kind::party,
                                                  event_kind::duel_challenge_over}));
    EXPECT_EQ(session.welcome->name, "hi");
    EXPECT_EQ(session.friends->members.size(), 2u);
    // This event carries no message, only its kind, and its payload is monostate. A consumer must
    // look at the kind before it reads a ServerMessage from the payload.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(events[2].payload));
}

/// Collects log lines while it lives.
struct LogLines {
    // The sink keeps a reference to stream, so stream is declared first and destroyed last.
    std::ostringstream stream;
    spdlog::sink_ptr sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(stream);
    LogLines() {
        log::set_console_enabled(false);
        log::add_sink(sink);
    }
    // The sink must leave the log before stream dies, or a later log line would be written to a
    // destroyed stream. Doing this in the destructor also covers a test that returns early from a
    // failed assertion.
    ~LogLines() {
        log::remove_sink(sink);
        log::set_console_enabled(true);
    }
};

// The bad frames stand between two good ones in the same batch, so the test shows that dropping a
// frame does not stop the rest: the entry before them and the welcome after them both arrive.
// 65537 bytes is one over the limit and is tried on both paths, because the log line names the
// path.
TEST_F(ReceiveTest, MalformedAndOversizedFramesAreLoggedAndDropped) {
    LogLines logged;
    send(playing_entry(100, 7), 1.0);
    send_bytes(std::vector<std::uint8_t>(65537, 0), true, 1.0);
    send_bytes({0xff, 0xff}, false, 1.0);
    send_bytes(std::vector<std::uint8_t>(65537, 1), false, 1.0);
    send(server::Welcome{"still here", false}, 1.0);
    receive(1.0);
    const std::string text = logged.stream.str();
    EXPECT_NE(text.find("malformed unreliable message (error: message of 65537 bytes exceeds the "
                        "65536-byte limit)"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("malformed reliable message (error: malformed message"), std::string::npos);
    EXPECT_NE(text.find("malformed reliable message (error: message of 65537 bytes"),
              std::string::npos);
    EXPECT_EQ(kinds(), (std::vector<std::uint8_t>{event_kind::world_entered, event_kind::welcome}));
    // A datagram of exactly 65536 bytes is decoded (and here found malformed, not too long).
    send_bytes(std::vector<std::uint8_t>(65536, 0), true, 2.0);
    receive(2.0);
    EXPECT_EQ(logged.stream.str().find("65536 bytes exceeds"), std::string::npos);
}

TEST_F(ReceiveTest, PongsFeedPingAndClockExceptInAStalledFrame) {
    send(playing_entry(300, 7), 10.0);
    receive(10.0);
    // A ping sent at 10.0 s answered at 10.1 s; the server held it 20 ms.
    send_datagram(protocol::Pong{1, 10'000'000, 302, 0.5f, 20'000}, 10.1);
    receive(10.1, true);
    EXPECT_TRUE(session.clock.has_ping);
    // The ping leaves out the time the server held it: 10.1 - 10.0 - 0.02 = 0.08 s. A stalled
    // frame still updates this value, but it must not touch the round trip or the clock samples.
    EXPECT_NEAR(session.clock.ping, 0.08, 1e-6);
    EXPECT_FALSE(session.clock.has_rtt);
    EXPECT_TRUE(session.clock.samples.empty());
    send_datagram(protocol::Pong{2, 10'000'000, 302, 0.5f, 20'000}, 10.1);
    receive(10.1);
    EXPECT_TRUE(session.clock.has_rtt);
    // The round trip, unlike the ping, includes the 20 ms hold, and the first sample sets the
    // smoothed value outright to 0.1 s.
    EXPECT_NEAR(session.clock.srtt, 0.1, 1e-6);
    // The entry synced the clock at 0.075; the sample lies within 0.25 s, so a tenth of the
    // difference is taken.
    const double sample = 0.05 + 302.5 / content::ticks_per_second - 10.1;
    // Half the round trip is added to the server time in the pong: 0.05 + 302.5 / 30 - 10.1 is
    // about 0.0333. A tenth of the gap from 0.075 moves the offset to about 0.0708.
    EXPECT_NEAR(session.clock.clock_offset, 0.075 + (sample - 0.075) * 0.1, 1e-6);
}

TEST_F(ReceiveTest, RosterStartsThePredictionFromTheClassBody) {
    send(playing_entry(100, 7), 1.0);
    send(roster_with(7, 0), 1.0);
    receive(1.0);
    // The prediction takes its unit from the entry's seat and its body from the class the roster
    // gives that unit, so the roster has to arrive after the entry.
    ASSERT_TRUE(session.match.prediction);
    EXPECT_EQ(session.match.prediction->unit_id, 7);
    EXPECT_EQ(session.match.prediction->radius, 0.5f);
    EXPECT_EQ(session.match.prediction->speed, 7.0f);
    ASSERT_EQ(kinds().back(), event_kind::match_roster);
    // The same roster again keeps the running prediction.
    session.match.prediction->pending.push(MoveInput{5, 0, 0, std::nullopt, false});
    send(roster_with(7, 0), 2.0);
    receive(2.0);
    // The input queued above serves as a mark: it would be gone if the repeated roster had
    // replaced the prediction with a new one.
    EXPECT_EQ(session.match.prediction->pending.size(), 1u);
    // A class with a radius of 0 is refused: no prediction.
    LogLines logged;
    send(roster_with(7, 1), 3.0);
    receive(3.0);
    // The refusal also removes the prediction that was running for class 0; keeping it would move
    // the unit with a body that is no longer its own.
    EXPECT_FALSE(session.match.prediction);
    EXPECT_NE(logged.stream.str().find("a unit radius must be positive"), std::string::npos);
    // A class id outside the content: no prediction either.
    send(roster_with(7, 9), 4.0);
    receive(4.0);
    EXPECT_FALSE(session.match.prediction);
    EXPECT_NE(logged.stream.str().find("class 9 is not in the content"), std::string::npos);
}

TEST_F(ReceiveTest, SeatedHeroReplacesBuildAndLoadoutKeepingTheUnit) {
    send(playing_entry(100, 7), 1.0);
    send(server::SeatedHero{std::nullopt, {11, 12}}, 1.0);
    receive(1.0);
    const auto& seat = std::get<protocol::HeroSeat>(session.match.world->seat);
    // SeatedHero carries no unit number, so the 7 has to survive from the entry already stored in
    // match.world.
    EXPECT_EQ(seat.unit, 7);
    EXPECT_EQ(seat.loadout, (std::vector<content::SpellId>{11, 12}));
    EXPECT_EQ(kinds().back(), event_kind::seated_hero);
}

TEST_F(ReceiveTest, LeavingAndReenteringResetTheMatchState) {
    send(playing_entry(100, 7), 1.0);
    send(roster_with(7, 0), 1.0);
    // Sent at 0.9 s and received at 1.0 s, this pong gives the clock a round trip, so the reset
    // below has something to clear.
    send_datagram(protocol::Pong{1, 900'000, 100, 0.0f, 0}, 1.0);
    receive(1.0);
    // These two values are marks that tell what a reset clears from what it keeps: the correction
    // count must fall back to 0, while the interpolation delay must survive and appear again in
    // the fresh statistics.
    session.interpolation_delay = 4.0;
    session.stats.corrections = 3;
    ASSERT_TRUE(session.match.prediction);
    // A second entry without an exit resets everything and enters again.
    send(playing_entry(500, 8, 0), 2.0);
    receive(2.0);
    EXPECT_EQ(local_unit_id(session), 8);
    EXPECT_FALSE(session.match.prediction);
    EXPECT_FALSE(session.match.roster);
    EXPECT_FALSE(session.clock.has_rtt);
    EXPECT_EQ(session.stats.corrections, 0u);
    // The second entry names arena 0, so the obstacle count drops from 1 to 0; shapes left over
    // from the first entry would show here.
    EXPECT_EQ(session.shapes.obstacles.size(), 0u);
    send(server::LeftWorld{}, 3.0);
    receive(3.0);
    EXPECT_EQ(match_state(session), MatchState::NotInWorld);
    EXPECT_EQ(kinds().back(), event_kind::world_left);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(events.back().payload));
    EXPECT_EQ(session.interpolation_delay, 4.0);
    EXPECT_EQ(session.stats.interpolation_delay, 4.0);
    EXPECT_TRUE(session.clock.has_ping);  // kept, so the next poll reports it again
    // Outside a world the result is empty, not a duration that keeps growing, so callers have to
    // check it before use.
    EXPECT_FALSE(time_since_heard(session, instant_at(session, 5.0)));
}

// The last field is 1 here. The test below writes a start with 0 in that field by hand, and that
// start must not be tracked.
protocol::event::CastStart cast_start(std::uint16_t caster, std::uint16_t spell) {
    return protocol::event::CastStart{caster, spell, std::nullopt, 1};
}

TEST_F(ReceiveTest, TickEventsTrackStartedPairsAndPassAtOnce) {
    send(playing_entry(100, 7), 1.0);
    receive(1.0);
    events.clear();
    server::Events ticks{
        101,
        {cast_start(3, 40), cast_start(3, 41), cast_start(4, 50),
         protocol::event::Refused{4, 50, {}}, protocol::event::CastStart{5, 60, std::nullopt, 0}}};
    send(ticks, 1.1);
    receive(1.1);
    // Of five events one pair remains. Caster 3 starts 40 and then 41, and the later start
    // replaces the earlier; the refusal of (4, 50) removes caster 4's pair; the start of caster 5
    // has 0 in its last field and is not recorded.
    EXPECT_EQ(session.match.started_pairs,
              (std::vector<std::pair<std::uint16_t, std::uint16_t>>{{3, 41}}));
    ASSERT_EQ(kinds(), std::vector<std::uint8_t>{event_kind::tick_events});
    EXPECT_EQ(std::get<server::Events>(std::get<protocol::ServerMessage>(events[0].payload)).tick,
              101u);
    // At most 64 pairs, the oldest dropped.
    server::Events many{102, {}};
    for (std::uint16_t caster = 100; caster < 200; ++caster) {
        many.events.push_back(cast_start(caster, 1));
    }
    send(many, 1.2);
    receive(1.2);
    ASSERT_EQ(session.match.started_pairs.size(), 64u);
    // With {3, 41} already held, the hundred new casters make 101 pairs. The newest 64 are casters
    // 136 to 199, so 136 is at the front.
    EXPECT_EQ(session.match.started_pairs.front().first, 136);
}

TEST_F(ReceiveTest, DelayedTickEventsWaitForTheRenderTickUnlessUrgent) {
    // With this flag left alone, as in the test above, tick events pass at once. When it is set
    // they wait in match.delayed_events until release_delayed_events lets them go.
    session.delay_tick_events = true;
    send(playing_entry(3000, 7), 10.0);
    receive(10.0);
    events.clear();
    // The render tick at 10.0 s is 2999.25: events of tick 3010 wait.
    const protocol::SimEvent far_away = protocol::event::Event22{9};
    send(server::Events{3010, {far_away}}, 10.0);
    receive(10.0);
    EXPECT_TRUE(events.empty());
    ASSERT_EQ(session.match.delayed_events.size(), 1u);
    // At 10.2 s the render tick is 2999.25 + 6 = 3005.25, still short of 3010, and the wait of 0.2
    // s is below the half second, so nothing is released yet.
    release_delayed_events(session, true, *render_tick_at(session, 10.2), 10.2, events);
    EXPECT_TRUE(events.empty());
    // After 0.5 s of waiting they are handed up.
    release_delayed_events(session, true, *render_tick_at(session, 10.5), 10.5, events);
    EXPECT_EQ(kinds(), std::vector<std::uint8_t>{event_kind::tick_events});
    events.clear();
    // Events naming the local unit are urgent: the queue is flushed first, in order.
    send(server::Events{3020, {far_away}}, 10.6);
    send(server::Events{3021, {protocol::event::Event22{7}}}, 10.6);
    receive(10.6);
    // At 10.6 s the render tick is 3017.25, so neither 3020 nor 3021 is due. The second batch
    // names unit 7, the local one, and brings the waiting 3020 out ahead of it; passing it alone
    // would hand up ticks out of order.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(std::get<server::Events>(std::get<protocol::ServerMessage>(events[0].payload)).tick,
              3020u);
    EXPECT_EQ(std::get<server::Events>(std::get<protocol::ServerMessage>(events[1].payload)).tick,
              3021u);
    // The world's exit hands up whatever still waits, before its own event.
    events.clear();
    send(server::Events{3030, {far_away}}, 10.7);
    send(server::LeftWorld{}, 10.7);
    receive(10.7);
    EXPECT_EQ(kinds(),
              (std::vector<std::uint8_t>{event_kind::tick_events, event_kind::world_left}));
}

/// A delta that stands alone: every field of every unit present.
protocol::SnapshotDelta full_delta(std::uint64_t tick, std::vector<std::uint16_t> ids) {
    // The baseline stays unset, which lets the delta apply with no earlier snapshot held. A unit's
    // x is its id times 100, so ids above 327 would not fit the 16-bit coordinate.
    protocol::SnapshotDelta delta;
    delta.tick = tick;
    delta.phase = protocol::MatchPhase{protocol::phase::Open{0}};
    delta.list_a = std::vector<protocol::EntryA>{};
    delta.ground = std::vector<protocol::GroundObject>{};
    // This is an optional inside an optional. The outer one is now set and the inner one empty,
    // which says "there is none"; leaving the outer one unset would say that the field is absent
    // from the delta. The cast, target and similar unit fields below work the same way.
    delta.own = std::optional<protocol::OwnState>{};
    for (const std::uint16_t id : ids) {
        protocol::UnitUpdate unit;
        unit.id = id;
        unit.position = protocol::Point16{static_cast<std::int16_t>(id * 100), 0};
        unit.height = 0;
        unit.facing = protocol::Facing{127, 0};
        unit.health = 100;
        unit.max_health = 100;
        unit.resource = 0;
        unit.pools = std::vector<std::uint32_t>{};
        unit.runes = std::vector<protocol::Rune>{};
        unit.cast = std::optional<protocol::Cast>{};
        unit.auras = std::vector<protocol::UnitAura>{};
        unit.twelfth = std::optional<std::uint32_t>{};
        unit.target = std::optional<std::uint16_t>{};
        unit.in_combat = false;
        unit.fifteenth = false;
        unit.utilities = std::vector<protocol::UtilityState>{};
        delta.units.push_back(unit);
    }
    return delta;
}

/// A delta against `baseline` that moves one unit.
protocol::SnapshotDelta moving_delta(std::uint64_t tick, std::uint64_t baseline, std::uint16_t id,
                                     std::int16_t x_cm) {
    // Fields left unset are taken from the baseline, so this delta applies only if the baseline
    // holds the unit. A new unit sent this way lacks fields and is refused, which
    // shifting_datagrams uses to provoke a failure.
    protocol::SnapshotDelta delta;
    delta.tick = tick;
    delta.baseline = baseline;
    protocol::UnitUpdate unit;
    unit.id = id;
    unit.position = protocol::Point16{x_cm, 0};
    delta.units.push_back(unit);
    return delta;
}

TEST_F(ReceiveTest, SnapshotDatagramsAreAppliedAgainstTheirBaseline) {
    send_datagram(full_delta(90, {1}), 0.5);  // outside a world: dropped
    receive(0.5);
    EXPECT_EQ(session.stats.snapshots, 0u);
    send(playing_entry(100, 7), 1.0);
    receive(1.0);
    const std::vector<std::uint8_t> first =
        protocol::encode_server_datagram(full_delta(100, {1, 2}));
    send_bytes(first, true, 1.0);
    send_datagram(moving_delta(101, 100, 2, 500), 1.03);
    receive(1.05);
    EXPECT_EQ(session.stats.snapshots, 2u);
    EXPECT_GE(session.stats.snapshot_bytes, first.size());
    ASSERT_EQ(session.match.snapshots.size(), 2u);
    // Unit 2 stood at 200 and the delta puts it at 500, while unit 1, which the delta does not
    // mention, keeps its 100 from the baseline. The difference between the two snapshots is also
    // what makes unit 2 count as moving.
    EXPECT_EQ(protocol::find_snapshot_unit(session.match.snapshots.back(), 2)->position.x, 500);
    EXPECT_EQ(protocol::find_snapshot_unit(session.match.snapshots.back(), 1)->position.x, 100);
    EXPECT_TRUE(unit_is_moving(session, 2));
    EXPECT_FALSE(unit_is_moving(session, 1));
    // A duplicate or late one changes nothing, not even the statistics.
    send_datagram(moving_delta(101, 100, 2, 900), 1.1);
    send_datagram(full_delta(99, {1}), 1.1);
    receive(1.1);
    EXPECT_EQ(session.stats.snapshots, 2u);
    EXPECT_EQ(session.stats.delta_failures, 0u);
    // Ticks skipped between applied snapshots are counted.
    send_datagram(moving_delta(104, 101, 2, 600), 1.2);
    receive(1.2);
    // Going from 101 to 104 skips 102 and 103, hence 2. The step from 100 to 101 added nothing.
    EXPECT_EQ(session.stats.snapshots_missed, 2u);
}

TEST_F(ReceiveTest, ADeltaWhoseBaselineLeftTheRingCountsAFailure) {
    send(playing_entry(100, 7), 1.0);
    receive(1.0);
    // Seventy snapshots, ticks 120 to 189, pass through a ring of 64, so the first six fall out
    // and 126 is the oldest left.
    for (std::uint64_t tick = 120; tick < 120 + 70; ++tick) {
        send_datagram(full_delta(tick, {1}), 1.0);
    }
    receive(1.0);
    EXPECT_EQ(session.match.snapshots.size(), 64u);
    EXPECT_EQ(session.match.snapshots.front().tick, 126u);
    send_datagram(moving_delta(200, 100, 1, 5), 1.1);
    send_datagram(moving_delta(201, 125, 1, 5), 1.1);
    receive(1.1);
    // Tick 100 was the entry's tick and never a snapshot, while 125 is the last one dropped from
    // the ring; both baselines are therefore unknown. The failed deltas leave 189 as the newest,
    // and 202 still applies because 130 is held.
    EXPECT_EQ(session.stats.delta_failures, 2u);
    send_datagram(moving_delta(202, 130, 1, 5), 1.1);
    receive(1.1);
    EXPECT_EQ(session.stats.delta_failures, 2u);
    EXPECT_EQ(session.match.snapshots.back().tick, 202u);
}

/// The datagram path as it was before values were kept: each datagram decoded afresh and each
/// delta applied into a new snapshot, over a plain ring of the newest snapshots.
struct FreshDecodes {
    std::vector<protocol::Snapshot> snapshots;
    std::uint64_t delta_failures = 0;

    void receive(std::span<const std::uint8_t> bytes) {
        auto decoded = protocol::decode_server_datagram(bytes);
        if (!decoded || !std::holds_alternative<protocol::SnapshotDelta>(*decoded)) {
            return;
        }
        auto& delta = std::get<protocol::SnapshotDelta>(*decoded);
        // This check comes before the baseline lookup, so a repeated or late delta ends here
        // without counting as a failure. The session's failure count can match this one only if it
        // keeps the same order.
        if (!snapshots.empty() && snapshots.back().tick >= delta.tick) {
            return;
        }
        const protocol::Snapshot* baseline = nullptr;
        for (const protocol::Snapshot& held : snapshots) {
            // delta.baseline is optional, and an empty one equals no tick, so the pointer stays
            // null for a delta that stands alone. A named baseline that is not held leaves it null
            // too, and applying the delta then fails.
            if (delta.baseline == held.tick) {
                baseline = &held;
            }
        }
        // baseline points into snapshots, so the new snapshot has to be finished before push_back,
        // which may move the elements.
        auto applied = protocol::apply_snapshot_delta(std::move(delta), baseline);
        if (!applied) {
            delta_failures += 1;
            return;
        }
        snapshots.push_back(std::move(*applied));
        if (snapshots.size() > history_capacity) {
            snapshots.erase(snapshots.begin());
        }
    }
};

/// A datagram sequence that changes shape at every turn: units joining and leaving, aura
/// lists growing and shrinking, crowds coming and going, pongs between snapshots, and
/// failures mid-way (a cut datagram, an unknown baseline, an incomplete new unit, a repeat).
std::vector<std::vector<std::uint8_t>> shifting_datagrams() {
    std::vector<std::vector<std::uint8_t>> out;
    const auto add = [&](const protocol::ServerDatagram& datagram) {
        out.push_back(protocol::encode_server_datagram(datagram));
    };
    protocol::SnapshotDelta first = full_delta(100, {1, 2, 3});
    first.units[1].auras =
        std::vector<protocol::UnitAura>(3, protocol::UnitAura{40, 1, 90, 0, 300, 0, 1, 0});
    add(first);
    std::uint64_t tick = 100;
    for (int step = 0; step < 90; ++step) {
        ++tick;
        // Each step builds on the snapshot of the tick before, so the chain breaks unless the last
        // form of every delta applies. A broken variant is therefore followed by a good one with
        // the same tick; a failure does not advance the newest tick, so the good one is not taken
        // for a repeat.
        protocol::SnapshotDelta delta =
            moving_delta(tick, tick - 1, 2, static_cast<std::int16_t>(step));
        const protocol::UnitAura aura{41, 3, static_cast<std::uint32_t>(step), 0, 400, 0, 2, 0};
        // The list cycles through 0 to 4 auras: it grows for four steps and then falls from 4 to
        // 0, so entries left in reused storage would show up.
        delta.units[0].auras =
            std::vector<protocol::UnitAura>(static_cast<std::size_t>(step % 5), aura);
        // Unit 3 leaves at steps 1, 7, 13 and so on, and returns one step later. It is no longer
        // in the baseline by then, so it comes back with all its fields, borrowed from a full
        // delta.
        if (step % 6 == 1) {
            delta.removed_units = {3};
        } else if (step % 6 == 2) {
            protocol::SnapshotDelta whole = full_delta(tick, {3});
            delta.units.push_back(whole.units[0]);
        }
        if (step % 4 == 0) {
            delta.crowd = {protocol::CrowdMember{static_cast<std::uint16_t>(step % 3), 10, 20,
                                                 protocol::Facing{127, 0}, false, std::nullopt}};
        } else if (step % 4 == 2) {
            delta.removed_crowd = {0, 1, 2};
        }
        if (step % 7 == 3) {
            delta.own = std::optional<protocol::OwnState>{protocol::OwnState{}};
            delta.own->value().unit = 7;
            delta.own->value().cooldowns.resize(static_cast<std::size_t>(step % 3));
        }
        const std::vector<std::uint8_t> bytes = protocol::encode_server_datagram(delta);
        switch (step % 9) {
            case 2:  // cut short, then whole
                out.emplace_back(bytes.begin(),
                                 bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() / 2));
                break;
            case 4:  // an unknown baseline, then the right one
                // Ticks in this sequence start at 100, so no held snapshot can have tick 7.
                delta.baseline = 7;
                add(delta);
                delta.baseline = tick - 1;
                break;
            case 6:  // a new unit lacking fields, then without it
                delta.units.push_back(moving_delta(tick, tick - 1, 60, 0).units[0]);
                add(delta);
                delta.units.pop_back();
                break;
            case 8:
                add(protocol::Pong{static_cast<std::uint32_t>(step), 900'000, tick, 0.5f, 0});
                break;
            default:
                break;
        }
        add(delta);
        if (step % 10 == 5) {
            add(delta);  // a repeat, not newer than the newest
        }
        if (step == 60) {
            // NOTE: a delta that stands alone replaces the whole world.
            tick += 1;
            // tick has moved on once more, so the next step, which uses tick - 1 as its baseline,
            // builds on this whole world and not on the one it replaced.
            add(full_delta(tick, {2, 5}));
        }
    }
    return out;
}

TEST_F(ReceiveTest, KeptDatagramsReceiveWhatFreshDecodesWould) {
    LogLines logged;
    send(playing_entry(100, 7), 1.0);
    receive(1.0);
    FreshDecodes fresh;
    double t = 1.0;
    const std::vector<std::vector<std::uint8_t>> datagrams = shifting_datagrams();
    for (std::size_t i = 0; i < datagrams.size(); ++i) {
        const std::vector<std::uint8_t>& bytes = datagrams[i];
        t += 0.01;
        send_bytes(bytes, true, t);
        receive(t);
        fresh.receive(bytes);

        // received_datagrams has one slot for each kind of datagram, picked by the variant's index
        // and reused. Anything left in it from an earlier, longer datagram would make it differ
        // from the fresh decode. Bytes that do not decode are not compared.
        if (const auto decoded = protocol::decode_server_datagram(bytes)) {
            ASSERT_TRUE(
                protocol::wire_equal(session.received_datagrams[decoded->index()], *decoded))
                << "datagram " << i;
        }
        // Comparing after each datagram makes a failure name the first one at which the two sides
        // part. The sizes come before the contents because the loop below indexes the session's
        // snapshots by the reference's count.
        ASSERT_EQ(session.stats.delta_failures, fresh.delta_failures) << "datagram " << i;
        ASSERT_EQ(session.match.snapshots.size(), fresh.snapshots.size()) << "datagram " << i;
        for (std::size_t k = 0; k < fresh.snapshots.size(); ++k) {
            ASSERT_TRUE(protocol::wire_equal(session.match.snapshots[k], fresh.snapshots[k]))
                << "datagram " << i << ", snapshot " << k;
        }
    }
    // The sequence filled the ring, so later snapshots were built in dropped ones, and each
    // kind of failure happened.
    EXPECT_EQ(session.match.snapshots.size(), history_capacity);
    // Steps 4, 13 and so on up to 85 send ten deltas with the unknown baseline, and steps 6 to 87
    // send ten with the incomplete unit. The cut datagrams fail to decode, and the reference does
    // not count those.
    EXPECT_GE(session.stats.delta_failures, 10u);
    EXPECT_TRUE(session.clock.has_ping);
}

TEST_F(ReceiveTest, ReliableSnapshotsAreAppliedToo) {
    send(server::FullSnapshot{full_delta(50, {3})}, 1.0);  // outside a world: dropped
    send(playing_entry(100, 7), 1.0);
    send(server::FullSnapshot{full_delta(101, {3})}, 1.0);
    receive(1.0);
    // All three messages are handled in one batch and in order, so the same kind of message is
    // dropped before the entry and applied after it.
    EXPECT_EQ(session.stats.snapshots, 1u);
    EXPECT_EQ(kinds(), std::vector<std::uint8_t>{event_kind::world_entered});  // no event
    EXPECT_EQ(session.match.snapshots.back().tick, 101u);
}

TEST(TickEventUnits, FieldsByKind) {
    namespace ev = protocol::event;
    // The number 7 moves from field to field, because a match must depend on what a field holds: a
    // spell or aura id may equal the unit's number. A false match would flush delayed tick events
    // too early, and a missed one would keep an urgent event waiting.
    EXPECT_TRUE(tick_event_names_unit(ev::CastStart{1, 2, 7, 0}, 7));
    EXPECT_FALSE(tick_event_names_unit(ev::CastStart{1, 7, std::nullopt, 0}, 7));  // a spell
    EXPECT_TRUE(
        tick_event_names_unit(ev::Interrupted{1, 2, protocol::Payload<3, std::uint16_t>{7}}, 7));
    EXPECT_FALSE(tick_event_names_unit(ev::Interrupted{1, 7, {}}, 7));
    // Both Event8 cases have 7 in the first field, so the result turns on the two optional fields:
    // a 7 counts in the fifth but not in the fourth.
    EXPECT_TRUE(tick_event_names_unit(ev::Event8{7, 1, 2, std::nullopt, 7, false}, 7));
    EXPECT_FALSE(tick_event_names_unit(ev::Event8{7, 1, 2, 7, std::nullopt, false}, 7));
    EXPECT_TRUE(tick_event_names_unit(ev::Gain{1, 2, 7, 0}, 7));
    EXPECT_FALSE(tick_event_names_unit(ev::Gain{1, 7, 2, 0}, 7));  // an aura id
    EXPECT_TRUE(tick_event_names_unit(ev::Died{1, 7}, 7));
    // In this pair event the third field names the unit, and a 7 in the first does not count.
    EXPECT_TRUE(tick_event_names_unit(ev::PairEvent<23>{1, 2, 7}, 7));
    EXPECT_FALSE(tick_event_names_unit(ev::PairEvent<23>{7, 2, 3}, 7));
    EXPECT_FALSE(tick_event_names_unit(ev::AllReady{7}, 7));
}

TEST(StartSession, HelloCarriesTheFingerprintOfTheContent) {
    std::vector<std::vector<std::uint8_t>> hellos;
    for (const std::uint64_t hash : {1u, 2u}) {
        net::NewConnection made = net::new_connection();
        auto content = std::make_shared<SessionContent>();
        content->content_hash = hash;
        std::expected<GameSession, net::NetError> started =
            start_session(std::move(made.connection), content, protocol::IdentityName{"Ana"},
                          std::nullopt, net::Clock::now());
        ASSERT_TRUE(started);
        // Nothing else runs here that could send the hello, so start_session must have queued it
        // before returning. The connection itself has moved into the session; made.ends is the far
        // side that the test reads.
        auto received = made.ends.outbound.try_receive();
        auto* message = std::get_if<net::OutgoingMessage>(&received);
        ASSERT_NE(message, nullptr);
        EXPECT_FALSE(message->unreliable);
        protocol::client::Hello hello;
        hello.build = build_fingerprint(build_revision(), hash);
        hello.identity = protocol::IdentityName{"Ana"};
        EXPECT_EQ(message->bytes, protocol::encode_client_message(protocol::ClientMessage{hello}));
        hellos.push_back(message->bytes);
    }
    // The two rounds differ only in the content hash, so the bytes can differ only through the
    // fingerprint.
    EXPECT_NE(hellos[0], hellos[1]);
    EXPECT_EQ(build_revision().size(), 40u);
}

TEST(StartSession, AClosedConnectionRefusesTheHello) {
    net::NewConnection made = net::new_connection();
    // The connection is closed before it is moved into start_session. The failed send must then
    // come back as an error holding NetClosed, not as a session whose hello was never sent.
    net::close_connection(made.connection);
    std::expected<GameSession, net::NetError> started =
        start_session(std::move(made.connection), std::make_shared<SessionContent>(),
                      protocol::IdentityName{"Ana"}, std::nullopt, net::Clock::now());
    ASSERT_FALSE(started);
    EXPECT_TRUE(std::holds_alternative<net::NetClosed>(started.error()));
}

}  // namespace
}  // namespace vornhall::session
