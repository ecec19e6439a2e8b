/*
 * Drives poll_session at chosen times and checks the events it returns, the datagrams it leaves in
 * the wired session and the state it keeps in session.match. Most tests first enter a world, which
 * already takes one poll and so sends datagrams of its own. Reading the sent datagrams also
 * removes them, so a test that looks at one poll's output drains the earlier output first.
 * Snapshots are pushed straight into the match instead of going over the wire, which leaves the
 * input clock and the jump notes to be tested without a simulated server.
 */
#include "session/poll.hpp"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "content/ticks.hpp"
#include "protocol/compact.hpp"
#include "session/tests/support/wired_session.hpp"

namespace vornhall::session {
namespace {

struct PollTest : testing::Test {
    test::WiredSession wired;
    GameSession& session = wired.session;

    std::vector<SessionEvent> poll(double t, const InputState& input = {}) {
        return poll_session(session, wired.at(t), input);
    }

    /// The datagrams sent since the last call, decoded.
    std::vector<protocol::ClientDatagram> datagrams() {
        std::vector<protocol::ClientDatagram> out;
        for (const test::Sent& sent : wired.take_sent()) {
            // These checks are EXPECT and not ASSERT because gtest's fatal assertions return
            // without a value, which does not compile in a function that returns a vector. A
            // datagram that fails to decode is therefore reported and left out, and the rest are
            // still returned.
            EXPECT_TRUE(sent.unreliable);
            auto decoded = protocol::decode_compact<protocol::ClientDatagram>(sent.bytes);
            EXPECT_TRUE(decoded.has_value());
            if (decoded) {
                out.push_back(std::move(*decoded));
            }
        }
        return out;
    }

    // Calls datagrams(), so it empties the sent list as well: pings and acknowledgements sent in
    // the same span are dropped and cannot be read afterwards. Tests that need those kinds call
    // datagrams() directly and pick them out.
    std::vector<protocol::client::Input> inputs() {
        std::vector<protocol::client::Input> out;
        for (auto& d : datagrams()) {
            if (auto* input = std::get_if<protocol::client::Input>(&d)) {
                out.push_back(std::move(*input));
            }
        }
        return out;
    }

    /// Enters a world as unit 7 at tick 3000, received and polled at `t`.
    void enter(double t) {
        // The entry must be sent before the poll at the same time, since that poll is what handles
        // it. Its events are discarded here, so a test that wants to see them has to do the two
        // steps itself.
        wired.send(test::hero_entry(3000, 7), t);
        poll(t);
    }

    // Pushes a snapshot with one living unit whose id matches the one used by enter(); with
    // another id the unit would not be the local one. Call it after enter(), so that it lands in
    // the match the test goes on to poll.
    void put_local_unit(std::uint64_t tick, std::vector<protocol::UnitAura> auras = {}) {
        protocol::Snapshot snapshot;
        snapshot.tick = tick;
        protocol::UnitState unit;
        unit.id = 7;
        unit.health = 100;
        unit.auras = std::move(auras);
        snapshot.units.push_back(unit);
        session.match.snapshots.push(snapshot);
    }
};

std::vector<std::uint64_t> ticks_of(const protocol::client::Input& input) {
    std::vector<std::uint64_t> out;
    for (const auto& frame : input.inputs) {
        out.push_back(frame.tick);
    }
    return out;
}

TEST_F(PollTest, PingsFollowTheirScheduleFromTheFirstPollInAWorld) {
    // Polls come every 0.05 s up to 4.5 s. The first nine pings are 0.25 s apart, from 0 to 2 s,
    // then the spacing grows to 1 s, so the next one after 4 s would fall due at 5 s, past the end
    // of the loop. client_time is in microseconds: 0.25 s reads 250'000.
    enter(0.0);
    for (int k = 1; k <= 90; ++k) {
        poll(k / 20.0);
    }
    std::vector<std::uint32_t> seqs;
    std::vector<std::uint64_t> times;
    for (const auto& d : datagrams()) {
        if (const auto* ping = std::get_if<protocol::client::Ping>(&d)) {
            seqs.push_back(ping->seq);
            times.push_back(ping->client_time);
        }
    }
    const std::vector<std::uint64_t> expected = {0,         250'000,   500'000,   750'000,
                                                 1'000'000, 1'250'000, 1'500'000, 1'750'000,
                                                 2'000'000, 3'000'000, 4'000'000};
    EXPECT_EQ(times, expected);
    EXPECT_EQ(seqs, (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
}

TEST_F(PollTest, OutsideAWorldNothingIsSentAndSilenceIsAllowed) {
    session.silence_timeout = 8.0;
    // 400 steps of 0.05 s make 20 s, well over the 8 s timeout, so an empty result shows that the
    // timeout does not apply before a world is entered.
    for (int k = 0; k <= 400; ++k) {
        EXPECT_TRUE(poll(k / 20.0).empty());
    }
    EXPECT_TRUE(wired.take_sent().empty());
}

TEST_F(PollTest, SilenceClosesOnceThenReportsClosedLocally) {
    session.silence_timeout = 8.0;
    enter(0.0);
    // The entry at 0.0 is the last thing received. Step 160 is exactly 8.0 s and must still pass,
    // so the limit has to be exceeded, not just reached: 8.05 s is the first poll that closes.
    for (int k = 1; k <= 160; ++k) {
        ASSERT_TRUE(poll(k / 20.0).empty()) << k;
    }
    std::vector<SessionEvent> events = poll(8.05);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, event_kind::closed);
    EXPECT_EQ(std::get<std::string>(events[0].payload), "nothing from the server for 8 s");
    // Once closed, each later poll still returns a closed event instead of an empty list, but the
    // reason changes, so the timeout text is seen a single time.
    for (double t : {8.1, 9.0}) {
        events = poll(t);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].kind, event_kind::closed);
        EXPECT_EQ(std::get<std::string>(events[0].payload), "closed locally");
    }
}

TEST_F(PollTest, ALongFrameDoesNotCountAsSilence) {
    session.silence_timeout = 8.0;
    enter(0.0);
    // Regular polls end at 7.5 s. Without the stall rule, the timeout would run from the entry at
    // 0.0 and the session would close just after 8.0 s.
    for (int k = 1; k <= 150; ++k) {
        poll(k / 20.0);
    }
    poll(8.0);  // a 0.5 s frame: a stall
    EXPECT_EQ(session.stall_mark, 8.0);
    // Silence is now measured from the stall mark at 8.0 s: step 320 is 16.0 s, exactly 8 s later
    // and still allowed, and 16.05 s is over the limit.
    for (int k = 161; k <= 320; ++k) {
        ASSERT_TRUE(poll(k / 20.0).empty()) << k;
    }
    EXPECT_EQ(poll(16.05).size(), 1u);
}

TEST_F(PollTest, InputClockCatchesUpWithTheFourNewestTicksAndSnapsBack) {
    enter(10.0);  // the server is at tick 3002.25, the input clock 4.25 ticks ahead
    std::vector<protocol::client::Input> sent = inputs();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(ticks_of(sent[0]), (std::vector<std::uint64_t>{3006}));
    // No snapshot has been pushed yet, so the message has no newest tick to report.
    EXPECT_FALSE(sent[0].newest_tick);
    EXPECT_NEAR(session.stats.input_lead, 4.25, 1e-6);

    // Ten ticks later the clock jumps; only the four newest ticks get frames.
    poll(10.0 + 10.0 / content::ticks_per_second);
    sent = inputs();
    ASSERT_EQ(sent.size(), 1u);
    // The clock goes from 3006.5 to 3016.5, which makes 3007 to 3016 due. Ticks 3007 to 3012 are
    // skipped for good, because next_input_tick moves on to 3017.
    EXPECT_EQ(ticks_of(sent[0]), (std::vector<std::uint64_t>{3013, 3014, 3015, 3016}));
    EXPECT_EQ(session.match.next_input_tick, 3017u);

    // 29 ticks ahead: kept (nothing due, nothing sent).
    session.match.next_input_tick = 3017 + 30;
    poll(10.0 + 11.0 / content::ticks_per_second);
    EXPECT_TRUE(inputs().empty());
    EXPECT_EQ(session.match.next_input_tick, 3047u);
    // More than 30 ahead: back to the due tick.
    session.match.next_input_tick = 3018 + 31;
    // The due tick is 3018 and the next one is 3049, 31 ahead. The step before had 3047 against
    // 3017, exactly 30, and was kept, so the limit itself does not snap back.
    poll(10.0 + 12.0 / content::ticks_per_second);
    sent = inputs();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(ticks_of(sent[0]).back(), 3018u);
    EXPECT_EQ(session.match.next_input_tick, 3019u);
}

TEST_F(PollTest, AnActionBetweenTicksGoesOutInAnEarlyFrameThenUnchanged) {
    enter(10.0);
    (void)inputs();
    queue_action(session, protocol::action::CastSpell{5, std::nullopt});
    InputState input;
    input.move = {1.0f, 0.0f};
    // At 10.01 tick 3007 is not due yet, but the queued action makes its frame at once and is used
    // up by it. Tick 3006 is sent again beside it. A full move of 1.0 becomes 127 on the wire.
    poll(10.01, input);
    std::vector<protocol::client::Input> sent = inputs();
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_EQ(ticks_of(sent[0]), (std::vector<std::uint64_t>{3006, 3007}));
    const protocol::TickInput early = sent[0].inputs[1];
    ASSERT_TRUE(early.action);
    EXPECT_EQ(early.move_x, 127);
    EXPECT_FALSE(session.match.pending_action);

    input.move = {0.0f, 1.0f};  // the frame keeps what it was made with
    // Tick 3007 is due now. The stored early frame must be sent as it is: rebuilding it from the
    // new move would give the server two different inputs for one tick.
    poll(10.03, input);
    sent = inputs();
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_EQ(ticks_of(sent[0]), (std::vector<std::uint64_t>{3006, 3007}));
    EXPECT_TRUE(protocol::wire_equal(sent[0].inputs[1], early));
    EXPECT_FALSE(session.match.early_frame);
}

TEST_F(PollTest, AJumpWithin18TicksIsSentButNotedOnce) {
    enter(10.0);
    put_local_unit(3001);
    InputState jump;
    jump.jump = true;
    // Drains the sent inputs and returns the tick of the newest frame, so each jump must be polled
    // and read before the next one.
    const auto jumped_tick = [&] {
        std::vector<protocol::client::Input> sent = inputs();
        EXPECT_FALSE(sent.empty());
        const protocol::TickInput& newest = sent.back().inputs.back();
        EXPECT_TRUE(newest.jump);
        return newest.tick;
    };
    poll(10.0 + 1.0 / content::ticks_per_second, jump);
    const std::uint64_t first = jumped_tick();
    ASSERT_EQ(session.match.last_jump_tick, first);
    poll(10.0 + 6.0 / content::ticks_per_second, jump);
    const std::uint64_t second = jumped_tick();
    EXPECT_LT(second, first + 18);
    EXPECT_EQ(session.match.last_jump_tick, first);
    // Polls without a jump keep the clock moving tick by tick until the 18 ticks have passed. With
    // the clock running as in the catch-up test, the three jumps fall on 3007, 3012 and 3025: 5
    // ticks after the first is too soon, 18 is enough.
    for (int k = 7; k < 19; ++k) {
        poll(10.0 + static_cast<double>(k) / content::ticks_per_second);
    }
    (void)inputs();
    poll(10.0 + 19.0 / content::ticks_per_second, jump);
    const std::uint64_t third = jumped_tick();
    EXPECT_GE(third, first + 18);
    EXPECT_EQ(session.match.last_jump_tick, third);
    EXPECT_EQ(session.match.last_jump_time, wired.at(10.0 + 19.0 / content::ticks_per_second));
}

TEST_F(PollTest, AStunnedUnitsJumpIsNotNoted) {
    enter(10.0);
    put_local_unit(3001, {protocol::UnitAura{0, 1, 0, 0, 100'000, 0, 1, 0}});
    InputState jump;
    jump.jump = true;
    poll(10.0 + 1.0 / content::ticks_per_second, jump);
    // Only the local note is held back. The frame still carries the jump flag, so the server gets
    // the input and decides for itself.
    EXPECT_FALSE(session.match.last_jump_tick);
    EXPECT_TRUE(inputs().back().inputs.back().jump);
}

TEST_F(PollTest, WatchingAcknowledgesEachNewSnapshotOnce) {
    protocol::server::EnterWorld entry = test::hero_entry(3000, 0);
    entry.seat = protocol::BystanderSeat{4, {0.0f, 0.0f}};
    wired.send(entry, 1.0);
    poll(1.0);
    protocol::Snapshot snapshot;
    snapshot.tick = 3001;
    session.match.snapshots.push(snapshot);
    session.match.stand_jump = true;
    // The first of these polls acknowledges tick 3001 and takes stand_jump with it, clearing the
    // flag. The second finds no newer snapshot and sends no acknowledgement.
    poll(1.02);
    poll(1.04);
    std::vector<protocol::client::Spectator> acks;
    for (auto& d : datagrams()) {
        if (auto* ack = std::get_if<protocol::client::Spectator>(&d)) {
            acks.push_back(*ack);
        }
    }
    ASSERT_EQ(acks.size(), 1u);
    EXPECT_EQ(acks[0].newest_tick, 3001u);
    EXPECT_TRUE(acks[0].jump);
    EXPECT_FALSE(session.match.stand_jump);
}

struct DelayCase {
    double from;
    double target;
    double seconds;
    double expected;
};

TEST_F(PollTest, InterpolationDelayRisesFastAndFallsSlowly) {
    // The delay rises by 0.5 per second and falls by 0.2, stopping at the target. A target 0.4
    // lower is ignored, while one 0.6 lower starts a fall that runs all the way: after 1 s it is
    // at 3.8, only 0.4 above 3.4, and still goes on.
    const std::vector<DelayCase> cases = {
        {3.0, 4.0, 1.0, 3.5}, {3.0, 4.0, 2.0, 4.0}, {3.0, 4.0, 5.0, 4.0}, {4.0, 3.6, 5.0, 4.0},
        {4.0, 3.4, 1.0, 3.8}, {4.0, 3.4, 3.0, 3.4}, {4.0, 3.4, 6.0, 3.4},
    };
    for (const DelayCase& c : cases) {
        // Each case needs its own session, since the delay and the time of the last poll would
        // otherwise carry over.
        test::WiredSession fresh;
        GameSession& s = fresh.session;
        s.interpolation_delay = c.from;
        s.match.lateness.delay_target_valid = true;
        s.match.lateness.delay_target = c.target;
        const int steps = static_cast<int>(std::lround(c.seconds * 20.0));
        // The loop includes step 0, which sets the starting time, so 1 s takes 21 polls with 20
        // intervals between them.
        for (int k = 0; k <= steps; ++k) {
            (void)poll_session(s, fresh.at(k / 20.0), {});
        }
        EXPECT_NEAR(s.interpolation_delay, c.expected, 1e-9)
            << c.from << " to " << c.target << " in " << c.seconds << " s";
        EXPECT_EQ(s.stats.interpolation_delay, s.interpolation_delay);
    }
}

}  // namespace
}  // namespace vornhall::session
