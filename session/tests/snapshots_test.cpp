/*
 * Follows server snapshots into the session and checks everything derived from them: the
 * prediction view, unit and crowd histories, statistics, lateness, the input buffer and the local
 * unit's state. Most tests call take_snapshot directly with a hand-built snapshot, while world
 * entry and rosters go through the playback connection and receive_messages. Tests that need a
 * prediction call enter_playing first, since the entry and the roster together create it. Times
 * are seconds of session time, turned into clock instants by instant_at, so results do not hang on
 * how fast the test runs.
 */
#include "session/snapshots.hpp"

#include <chrono>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "content/ticks.hpp"
#include "session/receive.hpp"

namespace vornhall::session {
namespace {

namespace server = protocol::server;

// Index into the aura list that fear_content builds. An aura inserted ahead of the fear entry
// there would shift it and make this constant name the wrong one.
constexpr std::uint16_t fear_aura = 0;

// The single class has index 0, radius 0.5 and speed 7, which the expected positions further down
// rely on. The open circle has no obstacles, so predicted walking near the origin is never
// deflected.
std::shared_ptr<const SessionContent> fear_content() {
    auto content = std::make_shared<SessionContent>();
    sim::ZizorMap open;
    open.area = sim::CircleShape{{0, 0}, 50};
    content->arenas = {open};
    content->classes = {ClassMovement{0.5f, 7.0f}};
    content->auras.auras = {{modifier::Control{ControlKind::Fear}}};
    return content;
}

// During Preparation the gates are closed and gates_tick carries the tick of the phase; in Open
// they are open. The snapshot holds neither unit 7 nor an own record, so lists_unit and player
// must stay unset rather than take defaults that look like data.
TEST(PredictionView, GatesFollowThePhase) {
    protocol::Snapshot snapshot;
    snapshot.phase = protocol::MatchPhase{protocol::phase::Preparation{300}};
    SnapshotView view = prediction_view(snapshot, 7);
    EXPECT_FALSE(view.gates_flag);
    EXPECT_EQ(view.gates_tick, 300u);
    EXPECT_FALSE(view.lists_unit);
    EXPECT_FALSE(view.player);
    snapshot.phase = protocol::MatchPhase{protocol::phase::Open{310}};
    view = prediction_view(snapshot, 7);
    EXPECT_TRUE(view.gates_flag);
    snapshot.phase.reset();
    EXPECT_TRUE(prediction_view(snapshot, 7).gates_flag);  // no match holds anyone back
}

TEST(PlayerRecordView, ReadsTheOwnState) {
    protocol::OwnState own;
    own.unit = 7;
    own.position = {1.5f, -2.0f};
    own.height = 0.5f;
    own.facing = {0.0f, 1.0f};
    own.last_input = 120;
    PlayerRecordView grounded = player_record_view(own);
    // Two optionals are nested: the outer one says that an own record exists, the inner one that
    // the server has applied an input. Here both are set, with tick 120.
    EXPECT_EQ(grounded.acked_input, std::optional<std::optional<std::uint64_t>>{120});
    EXPECT_EQ(grounded.state.air, 2);
    EXPECT_EQ(grounded.state.position, (sim::Vec2{1.5f, -2.0f}));
    EXPECT_EQ(grounded.state.facing, (sim::Vec2{0, 1}));
    EXPECT_FALSE(grounded.prediction_off);
    own.last_input.reset();
    own.prediction_off = true;
    // The 130 must come back as arc_tick and {2, 0} as air_velocity. The last field is is_still:
    // false gives AirborneMoving, and setting it to true below gives AirborneStill.
    own.airborne = protocol::Airborne{130, 0.5f, 9, {2.0f, 0.0f}, false};
    const PlayerRecordView moving = player_record_view(own);
    ASSERT_TRUE(moving.acked_input);
    EXPECT_FALSE(*moving.acked_input);  // present, but no input applied yet
    EXPECT_TRUE(moving.prediction_off);
    EXPECT_EQ(moving.state.air, 0);
    EXPECT_EQ(server_state(moving.state, 0.5f).air, sim::Air::AirborneMoving);
    EXPECT_EQ(server_state(moving.state, 0.5f).air_velocity, (sim::Vec2{2, 0}));
    EXPECT_EQ(server_state(moving.state, 0.5f).arc_tick, 130u);
    own.airborne->is_still = true;
    EXPECT_EQ(server_state(player_record_view(own).state, 0.5f).air, sim::Air::AirborneStill);
}

// Positions here are whole centimetres and facings are scaled so that 127 means 1.0, unlike
// own_at, which takes metres. An x_cm of 200 is therefore read back from the history as 2.0.
protocol::UnitState unit_at(std::uint16_t id, std::int16_t x_cm,
                            std::vector<protocol::UnitAura> auras = {}) {
    protocol::UnitState unit;
    unit.id = id;
    unit.position = {x_cm, 0};
    unit.facing = {127, 0};
    unit.health = 100;
    unit.auras = std::move(auras);
    return unit;
}

// The phase is Open so that closed gates do not hold the unit back in tests that predict movement.
protocol::Snapshot snapshot_at(std::uint64_t tick, std::vector<protocol::UnitState> units) {
    protocol::Snapshot facts;
    facts.tick = tick;
    facts.units = std::move(units);
    facts.phase = protocol::MatchPhase{protocol::phase::Open{0}};
    return facts;
}

// An acked value of 0 is an acknowledged tick, whereas nullopt means that no input has been
// applied yet. The fill_ins count is a running total, not the number since the last snapshot.
protocol::OwnState own_at(std::uint16_t unit, float x, std::optional<std::uint64_t> acked,
                          std::uint32_t fill_ins = 0) {
    protocol::OwnState own;
    own.unit = unit;
    own.position = {x, 0.0f};
    own.facing = {1.0f, 0.0f};
    own.last_input = acked;
    own.fill_ins = fill_ins;
    return own;
}

// The member order matters: session is built from playback.connection and epoch, so both must be
// declared before it. Only the connection is moved out of playback; its inbound end stays here for
// the tests to send on.
struct SnapshotTest : testing::Test {
    net::PlaybackConnection playback = net::new_playback_connection();
    net::Clock::time_point epoch = net::Clock::now();
    GameSession session = new_session(std::move(playback.connection), fear_content(), epoch);
    std::vector<SessionEvent> events;

    // Seats the player as unit 7 and then names its class in a roster, because the prediction
    // takes its body and speed from that class. The ASSERT checks return only from this helper, so
    // after a failure the calling test still runs on.
    void enter_playing(std::uint64_t tick, double t_now) {
        server::EnterWorld entry;
        entry.seat = protocol::HeroSeat{7, std::nullopt, {}};
        entry.tick = tick;
        protocol::RosterEntry unit;
        unit.unit = 7;
        unit.class_id = 0;
        ASSERT_TRUE(playback.inbound.send(net::ReceivedMessage{
            protocol::encode_server_message(entry), false, instant_at(session, t_now)}));
        ASSERT_TRUE(playback.inbound.send(
            net::ReceivedMessage{protocol::encode_server_message(server::UnitRoster{{unit}}), false,
                                 instant_at(session, t_now)}));
        receive_messages(session, t_now, false, events);
        ASSERT_TRUE(session.match.prediction);
    }
};

// A snapshot counts only if its tick is newer than the last one taken. A repeat or an older one
// returns false and must leave the counters, bytes included, as they were.
TEST_F(SnapshotTest, StaleSnapshotsChangeNothingAndGapsAreCounted) {
    EXPECT_TRUE(take_snapshot(session, snapshot_at(10, {unit_at(1, 0)}), 100, 1.0, std::nullopt));
    EXPECT_FALSE(take_snapshot(session, snapshot_at(10, {unit_at(1, 0)}), 100, 1.0, std::nullopt));
    EXPECT_FALSE(take_snapshot(session, snapshot_at(9, {unit_at(1, 0)}), 100, 1.0, std::nullopt));
    EXPECT_EQ(session.stats.snapshots, 1u);
    EXPECT_EQ(session.stats.snapshot_bytes, 100u);
    EXPECT_TRUE(take_snapshot(session, snapshot_at(11, {unit_at(1, 100)}), 50, 1.0, std::nullopt));
    EXPECT_TRUE(take_snapshot(session, snapshot_at(14, {unit_at(1, 200)}), 50, 1.0, std::nullopt));
    EXPECT_EQ(session.stats.snapshots, 3u);
    // Ticks 12 and 13 are missing between 11 and 14, so 14 - 11 - 1 = 2. The step from 10 to 11
    // adds nothing, and neither do the two refused snapshots.
    EXPECT_EQ(session.stats.snapshots_missed, 2u);
    EXPECT_EQ(session.stats.snapshot_bytes, 200u);
    ASSERT_EQ(session.match.unit_history.entries.size(), 3u);
    EXPECT_FLOAT_EQ(session.match.unit_history.entries.back().units[0].sample.x, 2.0f);
}

TEST_F(SnapshotTest, CrowdHistoryKeepsMembersOnTheGround) {
    protocol::Snapshot facts = snapshot_at(10, {});
    facts.crowd = {protocol::CrowdMember{3, 150, -50, {0, 127}, false, std::nullopt}};
    ASSERT_TRUE(take_snapshot(session, facts, 10, 1.0, std::nullopt));
    const UnitSample* member = find_unit(session.match.crowd_history.entries.back(), 3);
    ASSERT_NE(member, nullptr);
    // Centimetres become metres, so 150 and -50 give 1.5 and -0.5. The third value is the height,
    // which is 0 for a crowd member, and the facing {0, 127} becomes {0, 1}.
    EXPECT_EQ(*member, (UnitSample{1.5f, -0.5f, 0.0f, 0.0f, 1.0f}));
    // Not synced yet: no crowd member at the render tick.
    EXPECT_FALSE(crowd_member_at_render(session, 3, instant_at(session, 1.0)));
    // Set by hand because no clock exchange takes place in this test. The lookup then returns a
    // pair: the member as the snapshot sent it, in centimetres, and its sample in metres.
    session.clock.clock_synced = true;
    const auto seen = crowd_member_at_render(session, 3, instant_at(session, 1.0));
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->first.x, 150);
    EXPECT_FLOAT_EQ(seen->second.x, 1.5f);
    EXPECT_FALSE(crowd_member_at_render(session, 4, instant_at(session, 1.0)));
}

// Three conditions are tried one after another: too few pings, then an unknown arrival time, then
// both satisfied. Only the last may add a sample.
TEST_F(SnapshotTest, LatenessCountsOnlyAfterEightPingsWithAClockSample) {
    enter_playing(100, 1.0);
    add_clock_sample(session.clock, 1.0, 1.1, 100, 0.0f);
    std::uint64_t tick = 100;
    take_snapshot(session, snapshot_at(tick, {}), 10, 1.2, 1.2);
    take_snapshot(session, snapshot_at(++tick, {}), 10, 1.2, 1.2);
    EXPECT_TRUE(session.match.lateness.samples.empty());  // fewer than 8 pings
    session.match.pings_sent = 8;
    take_snapshot(session, snapshot_at(++tick, {}), 10, 1.2, std::nullopt);
    EXPECT_TRUE(session.match.lateness.samples.empty());  // arrival unknown
    take_snapshot(session, snapshot_at(++tick, {}), 10, 1.3, 1.3);
    ASSERT_EQ(session.match.lateness.samples.size(), 1u);
    // Lateness is measured in ticks: the arrival moved onto the server's clock and multiplied by
    // the tick rate, less the tick before the snapshot's own. By now tick is 103, so 102 is
    // subtracted.
    EXPECT_NEAR(session.match.lateness.samples[0],
                (1.3 + session.clock.clock_offset) * content::ticks_per_second -
                    static_cast<double>(tick - 1),
                1e-9);
}

TEST_F(SnapshotTest, FillInsRaiseTheInputBuffer) {
    enter_playing(100, 1.0);
    add_clock_sample(session.clock, 1.0, 1.05, 100, 0.0f);
    protocol::Snapshot first = snapshot_at(200, {unit_at(7, 0)});
    first.own = own_at(7, 0.0f, 0, 5);
    take_snapshot(session, first, 10, 3.0, std::nullopt);
    protocol::Snapshot second = snapshot_at(201, {unit_at(7, 0)});
    second.own = own_at(7, 0.0f, 0, 6);
    take_snapshot(session, second, 10, 3.1, std::nullopt);
    // The result is 6 and not 5 + 6 = 11, because the second record repeats the five fill-ins
    // already reported and adds one.
    EXPECT_EQ(session.stats.input_misses, 6u);
    EXPECT_EQ(session.match.input_buffer.input_buffer, 3.0);
    EXPECT_EQ(session.stats.input_buffer, 3.0);
}

// The server's record replaces the predicted state at the acknowledged tick, and the inputs after
// it are replayed on top.
TEST_F(SnapshotTest, SnapshotsCorrectThePrediction) {
    enter_playing(100, 1.0);
    for (std::uint64_t tick = 101; tick <= 110; ++tick) {
        predict_input(*session.match.prediction, session.content->auras, session.shapes,
                      MoveInput{tick, 127, 0, std::nullopt, false});
    }
    protocol::Snapshot facts = snapshot_at(105, {unit_at(7, 0)});
    // The own record says x = 1.0 while the unit list says 0. The expected position starts from
    // 1.0, so the correction has to come from the own record.
    facts.own = own_at(7, 1.0f, 105);
    ASSERT_TRUE(take_snapshot(session, facts, 10, 1.2, std::nullopt));
    const Prediction& prediction = *session.match.prediction;
    // Inputs 101 to 110 were predicted and 105 is acknowledged, which leaves 106 to 110. Each of
    // the five replayed steps covers 7 / ticks_per_second at full stick.
    EXPECT_EQ(prediction.pending.size(), 5u);
    ASSERT_TRUE(prediction.current);
    EXPECT_NEAR(prediction.current->position.x, 1.0f + 5.0f * 7.0f / content::ticks_per_second,
                1e-4f);
    // Another unit's record does not touch the prediction.
    protocol::Snapshot other = snapshot_at(106, {unit_at(7, 0)});
    // Had this record been applied, acknowledging 106 would have left four pending inputs instead
    // of five.
    other.own = own_at(8, 9.0f, 106);
    take_snapshot(session, other, 10, 1.3, std::nullopt);
    EXPECT_EQ(session.match.prediction->pending.size(), 5u);
}

// When an aura takes control away, the shown position has to change from the predicted one to the
// server's. A jump of 3 is blended over a quarter of a second, while a jump of 5 is shown at once.
TEST_F(SnapshotTest, SwitchingThePredictionOffBlendsAShortJumpAndShowsALongOne) {
    for (const float jump : {3.0f, 5.0f}) {
        SCOPED_TRACE(jump);
        playback = net::new_playback_connection();
        // The session has to be new for each jump: the first pass ends at tick 1028, so tick 1027
        // of the second would be refused as stale.
        session = new_session(std::move(playback.connection), fear_content(), epoch);
        enter_playing(1000, 1.0);
        // Looking at session time 2.0 s: server tick 1030.75, render tick 1027.75.
        session.clock_override = instant_at(session, 2.0);
        protocol::Snapshot calm = snapshot_at(1027, {unit_at(7, 0)});
        calm.own = own_at(7, 0.0f, 0);
        take_snapshot(session, calm, 10, 2.0, std::nullopt);
        ASSERT_FALSE(session.match.prediction->disabled);
        const auto x_cm = static_cast<std::int16_t>(jump * 100.0f);
        protocol::Snapshot feared =
            snapshot_at(1028, {unit_at(7, x_cm, {protocol::UnitAura{fear_aura, 0, 0, 0, 5000}})});
        feared.own = own_at(7, jump, 0);
        take_snapshot(session, feared, 10, 2.0, std::nullopt);
        ASSERT_TRUE(session.match.prediction->disabled);
        // The override decides the time, so the real instant passed to local_unit_state has no
        // effect on the result. Moving it forward steps through the blend.
        const auto at = [&](double t) {
            session.clock_override = instant_at(session, t);
            return local_unit_state(session, net::Clock::now())->first.position.x;
        };
        if (jump < 4.0f) {
            EXPECT_NEAR(at(2.0), 0.0f, 1e-4f);
            // Halfway through the 0.25 s blend half of the jump is left, so 3 - 1.5 = 1.5.
            EXPECT_NEAR(at(2.125), jump - jump * 0.5f, 1e-3f);
            EXPECT_NEAR(at(2.25), jump, 1e-4f);
        } else {
            EXPECT_NEAR(at(2.0), jump, 1e-4f);
        }
    }
}

/// Whether two views say the same to the prediction.
bool same_view(const SnapshotView& a, const SnapshotView& b) {
    const auto same_auras = [&] {
        for (std::size_t i = 0; i < a.auras.size(); ++i) {
            if (a.auras[i].aura != b.auras[i].aura || a.auras[i].end_tick != b.auras[i].end_tick ||
                a.auras[i].dose != b.auras[i].dose ||
                a.auras[i].start_tick != b.auras[i].start_tick) {
                return false;
            }
        }
        return true;
    };
    return a.lists_unit == b.lists_unit && a.health == b.health &&
           a.auras.size() == b.auras.size() && same_auras() &&
           a.player.has_value() == b.player.has_value() &&
           (!a.player || a.player->acked_input == b.player->acked_input) &&
           a.gates_flag == b.gates_flag && a.gates_tick == b.gates_tick;
}

// NOTE: the session rebuilds one kept view for every snapshot; nothing of an earlier
// snapshot (auras, the own record, the unit itself) may linger in it.
TEST_F(SnapshotTest, TheKeptPredictionViewIsWhatEachSnapshotSays) {
    enter_playing(100, 1.0);
    const protocol::UnitAura fear{fear_aura, 0, 0, 0, 5000};
    std::vector<protocol::Snapshot> sequence;
    sequence.push_back(snapshot_at(101, {unit_at(7, 0, {fear, fear})}));
    sequence.back().own = own_at(7, 0.0f, 101);
    sequence.push_back(snapshot_at(102, {unit_at(7, 0)}));
    sequence.push_back(snapshot_at(103, {unit_at(8, 0, {fear})}));
    sequence.back().own = own_at(7, 0.0f, 102);
    sequence.push_back(snapshot_at(104, {unit_at(7, 0, {fear})}));
    sequence.back().phase = protocol::MatchPhase{protocol::phase::Preparation{150}};
    for (const protocol::Snapshot& snapshot : sequence) {
        ASSERT_TRUE(take_snapshot(session, snapshot, 10, 1.2, std::nullopt));
        // prediction_view builds its result from this snapshot alone, so a leftover in the kept
        // view shows up as a difference.
        EXPECT_TRUE(same_view(session.match.snapshot_view, prediction_view(snapshot, 7)))
            << "tick " << snapshot.tick;
    }
}

// Nothing is returned outside a match, nor between world entry and the first snapshot. After that
// the pair holds the state and the unit's id.
TEST_F(SnapshotTest, LocalStateNeedsAPlayingSessionWithAPrediction) {
    EXPECT_FALSE(local_unit_state(session, net::Clock::now()));
    enter_playing(100, 1.0);
    EXPECT_FALSE(local_unit_state(session, net::Clock::now()));  // no state before a snapshot
    protocol::Snapshot facts = snapshot_at(100, {unit_at(7, 0)});
    facts.own = own_at(7, 2.0f, 0);
    take_snapshot(session, facts, 10, 1.0, std::nullopt);
    const auto state = local_unit_state(session, net::Clock::now());
    ASSERT_TRUE(state);
    EXPECT_EQ(state->second, 7);
    EXPECT_FLOAT_EQ(state->first.position.x, 2.0f);
}

}  // namespace
}  // namespace vornhall::session

namespace vornhall::session {
namespace {

// For other units, moving means that the position differs between the last two snapshots; a unit
// in neither of them, like 5, is not moving. The local unit is judged by its predicted state
// instead.
TEST_F(SnapshotTest, UnitsMoveWhenTheirPositionChanges) {
    enter_playing(100, 1.0);
    take_snapshot(session, snapshot_at(100, {unit_at(3, 0), unit_at(4, 0)}), 10, 1.0, std::nullopt);
    EXPECT_FALSE(unit_is_moving(session, 3));
    take_snapshot(session, snapshot_at(101, {unit_at(3, 50), unit_at(4, 0)}), 10, 1.0,
                  std::nullopt);
    EXPECT_TRUE(unit_is_moving(session, 3));
    EXPECT_FALSE(unit_is_moving(session, 4));
    EXPECT_FALSE(unit_is_moving(session, 5));
    // The local unit moves by its prediction.
    protocol::Snapshot facts = snapshot_at(102, {unit_at(7, 0)});
    facts.own = own_at(7, 0.0f, 0);
    take_snapshot(session, facts, 10, 1.0, std::nullopt);
    EXPECT_FALSE(unit_is_moving(session, 7));
    // One predicted input is enough to make unit 7 count as moving, although no new snapshot has
    // arrived.
    predict_input(*session.match.prediction, session.content->auras, session.shapes,
                  MoveInput{103, 127, 0, std::nullopt, false});
    EXPECT_TRUE(unit_is_moving(session, 7));
    // Positions at the render tick come from the history.
    session.clock_override.reset();
    // Unit 3 is not in the newest snapshot: it has no position at any tick.
    EXPECT_FALSE(unit_position_at_render(session, 3, instant_at(session, 1.2)));
    const std::optional<sim::Vec3> position =
        unit_position_at_render(session, 7, instant_at(session, 1.2));
    ASSERT_TRUE(position);
    // The predicted step for tick 103 is not part of the history, so the x of 0 from snapshot 102
    // is returned.
    EXPECT_EQ(*position, (sim::Vec3{0, 0, 0}));
}

}  // namespace
}  // namespace vornhall::session

namespace vornhall::session {
namespace {

TEST_F(SnapshotTest, ANewRosterRestartsThePredictionFromTheNewestSnapshot) {
    enter_playing(100, 1.0);
    protocol::Snapshot facts = snapshot_at(100, {unit_at(7, 0)});
    facts.own = own_at(7, 4.0f, 0);
    take_snapshot(session, facts, 10, 1.0, std::nullopt);
    // The unit's class changes its body: a new prediction, seeded from tick 100's state.
    auto content = std::make_shared<SessionContent>(*session.content);
    // The copy is extended because the session holds its content as const. Appending keeps class 0
    // where it was and gives the new class index 1, which the roster below refers to. The content
    // has to be swapped in before receive_messages, as the old one has no class 1.
    content->classes.push_back(ClassMovement{0.7f, 6.0f});
    session.content = content;
    protocol::RosterEntry unit;
    unit.unit = 7;
    unit.class_id = 1;
    ASSERT_TRUE(playback.inbound.send(
        net::ReceivedMessage{protocol::encode_server_message(protocol::server::UnitRoster{{unit}}),
                             false, instant_at(session, 1.1)}));
    receive_messages(session, 1.1, false, events);
    ASSERT_TRUE(session.match.prediction);
    EXPECT_EQ(session.match.prediction->radius, 0.7f);
    ASSERT_TRUE(session.match.prediction->current);
    // No snapshot follows the roster, so the position 4.0 can only come from the one taken at tick
    // 100. The radius is that of the new class.
    EXPECT_EQ(session.match.prediction->current->position, (sim::Vec2{4.0f, 0}));
    EXPECT_EQ(session.match.prediction->current->radius, 0.7f);
}

}  // namespace
}  // namespace vornhall::session
