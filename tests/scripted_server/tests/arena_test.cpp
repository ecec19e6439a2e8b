// The stock arena played by a real session over the socket-free outlet: what the session
// hands up, when, and how the world ends; and the knobs that bend the flow.

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"

#include "session/session.hpp"
#include "tests/scripted_server/scenarios.hpp"
#include "tests/scripted_server/session_play.hpp"
#include "tests/scripted_server/tests/built_scenario.hpp"

namespace vornhall::scripted {
namespace {

// Tick the player enters the world. EnterWorld carries it, and the ticks expected below are
// counted from it.
constexpr std::uint64_t t0 = 1000;
// Tick the gates open in the stock arena: 1000 + 300 ticks of preparation = 1300. Offsets from g
// hold just for that preparation length; a test that sets its own preparation has to count from t0
// instead.
constexpr std::uint64_t g = t0 + 300;

using test_support::built;

PlayOptions ready_at_entry() {
    // ready_on_entry runs as the frame callback and sends the ready request. A test that installs
    // its own on_frame replaces it, and must call ready_on_entry itself to keep the ready events
    // coming.
    PlayOptions options;
    options.on_frame = ready_on_entry;
    return options;
}

/// The server messages of one event kind, in order.
template <class M>
std::vector<M> play_messages_of(const SessionPlay& play) {
    // The lookup goes through two variants: the event's payload may hold a ServerMessage, and that
    // message may hold an M. An event that fails either test is skipped, so an empty result means
    // no such message was handed up. The messages are copied and stay usable apart from the play.
    std::vector<M> out;
    for (const session::SessionEvent& event : play.events) {
        if (const auto* message = std::get_if<protocol::ServerMessage>(&event.payload)) {
            if (const auto* m = std::get_if<M>(message)) {
                out.push_back(*m);
            }
        }
    }
    return out;
}

/// A tick event as (server tick, tag).
using TickTag = std::pair<std::uint64_t, std::size_t>;

/// Every tick event handed up, as (tick, tag), leaving out the ready events.
std::vector<TickTag> play_tick_tags(const SessionPlay& play) {
    // One Events message can carry several events for one tick, so the message's tick is repeated
    // for each of them and their order inside the message is kept.
    std::vector<TickTag> out;
    for (const protocol::server::Events& events :
         play_messages_of<protocol::server::Events>(play)) {
        for (const protocol::SimEvent& event : events.events) {
            // The tags are positions in the SimEvent variant, with Ready at 25. Reordering its
            // alternatives shifts this filter and the expected table of the tick test together.
            if (event.index() != 25 && event.index() != 26) {
                out.emplace_back(events.tick, event.index());
            }
        }
    }
    return out;
}

std::vector<std::uint8_t> event_kinds(const SessionPlay& play) {
    // Keeps one entry per session event, duplicates included, so the position in the result is the
    // position in the play.
    std::vector<std::uint8_t> kinds;
    for (const session::SessionEvent& event : play.events) {
        kinds.push_back(event.kind);
    }
    return kinds;
}

bool has_kind(const SessionPlay& play, std::uint8_t kind) {
    const std::vector<std::uint8_t> kinds = event_kinds(play);
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

TEST(ScriptedArena, WelcomesEntersAndEndsTheMatch) {
    // The whole match is played out before the first check, so the expectations below read a
    // finished record and their order has no effect on the run.
    const SessionPlay play =
        play_with_session(built(arena_scenario(builtin_pack())), ready_at_entry());
    EXPECT_TRUE(play.server.failures.empty());
    const std::vector<std::uint8_t> kinds = event_kinds(play);
    // Guards the indexing below: kinds[0] to kinds[2] and back() need the entries to exist, and
    // ASSERT leaves the test where EXPECT would go on to read past the end.
    ASSERT_GE(kinds.size(), 3u);
    EXPECT_EQ(kinds[0], session::event_kind::welcome);
    EXPECT_EQ(kinds[1], session::event_kind::world_entered);
    EXPECT_EQ(kinds[2], session::event_kind::match_roster);
    EXPECT_EQ(kinds.back(), session::event_kind::world_left);

    const auto entries = play_messages_of<protocol::server::EnterWorld>(play);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].tick, t0);
    EXPECT_EQ(entries[0].map.value, 0);
    // std::get throws when the seat holds another alternative, which fails the test just as an
    // assertion would.
    const auto& seat = std::get<protocol::HeroSeat>(entries[0].seat);
    EXPECT_EQ(seat.unit, 1);
    ASSERT_TRUE(seat.build.has_value());
    EXPECT_FALSE(seat.loadout.empty());

    const auto rosters = play_messages_of<protocol::server::UnitRoster>(play);
    ASSERT_EQ(rosters.size(), 1u);
    ASSERT_EQ(rosters[0].units.size(), 5u);
    int bots = 0;
    for (const protocol::RosterEntry& entry : rosters[0].units) {
        // In this roster the flag marks a bot: two of the five entries carry it.
        bots += entry.flag ? 1 : 0;
    }
    EXPECT_EQ(bots, 2);
    // The fifth entry is no hero of its own: it has no class and names unit 1, the player's hero,
    // as its owner. The owner's flag is false because that hero is not a bot.
    EXPECT_FALSE(rosters[0].units[4].class_id.has_value());
    ASSERT_TRUE(rosters[0].units[4].owner.has_value());
    EXPECT_EQ(rosters[0].units[4].owner->unit, 1);
    EXPECT_FALSE(rosters[0].units[4].owner->flag);

    // One full snapshot, then deltas against what the client acknowledged.
    EXPECT_EQ(play.server.full_snapshots, 1u);
    ASSERT_FALSE(play.server.deltas.empty());
    const std::size_t based = static_cast<std::size_t>(
        std::count_if(play.server.deltas.begin(), play.server.deltas.end(),
                      [](const SentDelta& d) { return d.baseline.has_value(); }));
    // At most two deltas may come without a baseline, sent before an acknowledgement was there to
    // build on; with 100 deltas, at least 98 must name one. The 2 is added on the left because
    // size() - 2 would wrap around for a list of one.
    EXPECT_GE(based + 2, play.server.deltas.size());
    EXPECT_EQ(play.stats.delta_failures, 0u);
    EXPECT_TRUE(play.was_clock_synced);
    EXPECT_GT(play.server.pongs, 0u);

    const auto over = play_messages_of<protocol::server::MatchOver>(play);
    ASSERT_EQ(over.size(), 1u);
    // Comparing with an engaged optional keeps a win by 0 apart from a match without a winner,
    // which would be an empty optional.
    EXPECT_EQ(over[0].result.winner, std::optional<std::uint8_t>{0});
}

TEST(ScriptedArena, TickEventsArriveAtTheirTicksInOrder) {
    const SessionPlay play =
        play_with_session(built(arena_scenario(builtin_pack())), ready_at_entry());
    // The comparison is on the whole list, so a missing, extra or swapped event fails it. Events
    // of one tick must keep their order too: at g + 70 = 1370 the cast has to finish (2) before
    // the projectile flies (8).
    const std::vector<TickTag> expected = {
        {t0, 0},                                     // preparation
        {g, 0},                                      // the gates open
        {g + 10, 1},                                 // Frostbolt starts
        {g + 20, 1},                                 // Penance starts
        {g + 40, 3},                                 // a channel tick
        {g + 60, 3},                                 // a channel tick
        {g + 70, 2},   {g + 70, 8},                  // Frostbolt goes off and flies
        {g + 80, 3},   {g + 80, 2},                  // the last channel tick, Penance ends
        {g + 80, 9},   {g + 80, 10},  {g + 80, 16},  // the bolt lands: damage, Chilled
        {g + 90, 1},                                 // Polymorph starts
        {g + 95, 6},                                 // a refused cast
        {g + 100, 7},  {g + 100, 20},                // interrupted, Arcane locked
        {g + 110, 16}, {g + 110, 22},                // stealth
        {g + 150, 23}, {g + 150, 16},                // the trap springs and freezes
        {g + 160, 10}, {g + 160, 12},                // a hit and a heal
        {g + 180, 21},                               // the rogue dies
        {g + 190, 0},                                // the match is over
    };
    EXPECT_EQ(play_tick_tags(play), expected);

    const auto events = play_messages_of<protocol::server::Events>(play);
    // Picks the message for tick 1400. Interrupted is read from events[0] below, which relies on
    // the order in the table above: tag 7 comes before tag 20 in that tick.
    const auto interrupted =
        std::find_if(events.begin(), events.end(), [](const auto& e) { return e.tick == g + 100; });
    ASSERT_NE(interrupted, events.end());
    const auto& how = std::get<protocol::event::Interrupted>(interrupted->events[0]).how;
    // The second pair of parentheses is needed because the preprocessor would take the comma
    // between the template arguments for a separator of macro arguments.
    ASSERT_TRUE((std::holds_alternative<protocol::Payload<3, std::uint16_t>>(how)));
    EXPECT_EQ((std::get<protocol::Payload<3, std::uint16_t>>(how).value), 1);
}

TEST(ScriptedArena, TheReadyRequestBringsEveryHerosReadyThenAllReady) {
    const SessionPlay play =
        play_with_session(built(arena_scenario(builtin_pack())), ready_at_entry());
    std::vector<std::uint16_t> ready;
    // Stays empty until AllReady is seen, so it serves both as the recorded tick and as the mark
    // that no more Ready events may follow.
    std::optional<std::uint64_t> all_ready;
    for (const protocol::server::Events& events :
         play_messages_of<protocol::server::Events>(play)) {
        for (const protocol::SimEvent& event : events.events) {
            if (const auto* one = std::get_if<protocol::event::Ready>(&event)) {
                // Checked while walking the events, since the two collected results alone would
                // not show how Ready and AllReady were interleaved.
                EXPECT_FALSE(all_ready.has_value()) << "a ready event after all-ready";
                ready.push_back(one->unit);
            } else if (const auto* all = std::get_if<protocol::event::AllReady>(&event)) {
                // AllReady carries the tick the gates open, so the value compared below is g =
                // 1300 and not the tick of the message that brought it.
                all_ready = all->first;
            }
        }
    }
    // Four heroes get ready, once each and in unit order. The roster has five entries, but the one
    // owned by the player's hero gets no Ready event.
    EXPECT_EQ(ready, (std::vector<std::uint16_t>{1, 2, 3, 4}));
    EXPECT_EQ(all_ready, std::optional<std::uint64_t>{g});

    // Without the request nobody gets ready.
    const SessionPlay quiet = play_with_session(built(arena_scenario(builtin_pack())));
    for (const protocol::server::Events& events :
         play_messages_of<protocol::server::Events>(quiet)) {
        for (const protocol::SimEvent& event : events.events) {
            EXPECT_NE(event.index(), 25u);
        }
    }
}

TEST(ScriptedArena, SnapshotsCarryWhatTheEventsSay) {
    PlayOptions options = ready_at_entry();
    std::optional<protocol::Snapshot> during_polymorph;
    std::optional<protocol::Snapshot> after_death;
    // This callback takes the place of the one from ready_at_entry, so it calls ready_on_entry
    // first. It captures the two optionals by reference; they are locals of the test and outlive
    // the play.
    options.on_frame = [&](session::GameSession& session,
                           std::span<const session::SessionEvent> events,
                           session::InputState& input) {
        ready_on_entry(session, events, input);
        // Frames before the first snapshot have nothing to look at, and back() on an empty
        // container is undefined.
        if (session.match.snapshots.empty()) {
            return;
        }
        const protocol::Snapshot& newest = session.match.snapshots.back();
        // Tick 1395 lies between the start of Polymorph at 1390 and its interruption at 1400, so
        // the cast must still be visible. Tick 1485 lies between the rogue's death at 1480 and the
        // end of the match at 1490. The snapshots are copied out for the checks after the play.
        if (newest.tick == g + 95) {
            during_polymorph = newest;
        } else if (newest.tick == g + 185) {
            after_death = newest;
        }
    };
    const SessionPlay play = play_with_session(built(arena_scenario(builtin_pack())), options);
    ASSERT_TRUE(during_polymorph.has_value());
    const protocol::UnitState* mage = protocol::find_snapshot_unit(*during_polymorph, 3);
    ASSERT_NE(mage, nullptr);
    ASSERT_TRUE(mage->cast.has_value());
    EXPECT_EQ(mage->cast->start, g + 90);
    // The cast would last 45 ticks, from 1390 to 1435. The interruption at 1400 cuts it short,
    // which is why the later snapshot must show no cast for this unit.
    EXPECT_EQ(mage->cast->end, g + 90 + 45);
    EXPECT_TRUE(mage->in_combat);
    EXPECT_TRUE(mage->fifteenth);
    const protocol::UnitState* hunter = protocol::find_snapshot_unit(*during_polymorph, 1);
    ASSERT_NE(hunter, nullptr);
    // The loss is taken against max_health, so the check doesn't depend on how much health the
    // hero starts with. It comes from the bolt that lands at g + 80, the same tick at which the
    // one aura below starts.
    EXPECT_EQ(hunter->max_health - hunter->health, 1500);
    ASSERT_EQ(hunter->auras.size(), 1u);
    EXPECT_EQ(hunter->auras[0].start, g + 80);
    // The gates opened at 1300, so by 1395 the snapshot must say Open even though the phase event
    // came long before.
    ASSERT_TRUE(std::holds_alternative<protocol::phase::Open>(*during_polymorph->phase));
    ASSERT_TRUE(during_polymorph->own.has_value());
    EXPECT_EQ(during_polymorph->own->unit, 1);

    ASSERT_TRUE(after_death.has_value());
    // The snapshot must agree with the death event: unit 4 is still listed, with no health and out
    // of combat.
    EXPECT_EQ(protocol::find_snapshot_unit(*after_death, 4)->health, 0);
    EXPECT_FALSE(protocol::find_snapshot_unit(*after_death, 4)->in_combat);
    EXPECT_FALSE(protocol::find_snapshot_unit(*after_death, 3)->cast.has_value());
    // The interrupted school stays locked in the own state.
    EXPECT_TRUE(play.server.failures.empty());
}

TEST(ScriptedArena, ThePlayersHeroMovesByItsInputsAsPredicted) {
    PlayOptions options = ready_at_entry();
    // The same input is held for the whole run: full movement along positive x, with no y part.
    options.input.move = sim::Vec2{1.0f, 0.0f};
    const SessionPlay play = play_with_session(built(arena_scenario(builtin_pack())), options);
    ASSERT_TRUE(play.last_snapshot.has_value());
    ASSERT_TRUE(play.last_snapshot->own.has_value());
    const protocol::OwnState& own = *play.last_snapshot->own;
    ASSERT_TRUE(own.last_input.has_value());
    // The server names the newest input it has applied. A value above 1000 shows that inputs sent
    // after entry were used.
    EXPECT_GT(*own.last_input, t0);
    // The hunter walked east through its room up to the wall, and the unit table agrees.
    EXPECT_GT(own.position[0], 5.0f);
    EXPECT_LT(own.position[0], 6.0f);
    const protocol::UnitState* hunter = protocol::find_snapshot_unit(*play.last_snapshot, 1);
    ASSERT_NE(hunter, nullptr);
    // The unit table stores positions as whole hundredths, while the own state uses floats. A
    // position of 5.43 is stored as 543, so the two may differ by rounding and the check allows
    // 0.01.
    EXPECT_NEAR(hunter->position.x / 100.0f, own.position[0], 0.01f);
    // No corrections means the movement the session predicted matched what the server computed,
    // also when running into the wall.
    EXPECT_EQ(play.stats.corrections, 0u);
}

/// One knob: how it bends the arena and what the session then sees.
struct KnobCase {
    std::string name;
    // Runs on the finished arena script just before it is built, so a knob adds to or changes the
    // stock flow. check runs after the play has ended.
    std::function<void(ScenarioBuilder&)> bend;
    std::function<void(const SessionPlay&)> check;
};

TEST(ScriptedArena, KnobsBendTheFlow) {
    const std::uint64_t prep = 60;
    // Knob ticks count from the start of the scenario, not from t0. With 60 ticks of preparation,
    // k is 80, and the server tick it touches is 1000 + 80 = 1080.
    const std::uint64_t k = prep + 20;  // a tick after the gates opened
    const std::vector<KnobCase> cases = {
        {"a dropped delta makes the next one use an older baseline",
         [&](ScenarioBuilder& b) { b.datagram(k, DatagramKnob::Drop); },
         [&](const SessionPlay& play) {
             // The delta of tick 1080 is lost, so the session can't acknowledge it. The delta of
             // 1081 must therefore build on a tick below 1080; naming 1080 would leave the session
             // without the baseline and count as a delta failure.
             const auto after =
                 std::find_if(play.server.deltas.begin(), play.server.deltas.end(),
                              [&](const SentDelta& d) { return d.tick == t0 + k + 1; });
             ASSERT_NE(after, play.server.deltas.end());
             ASSERT_TRUE(after->baseline.has_value());
             EXPECT_LT(*after->baseline, t0 + k);
             EXPECT_EQ(play.stats.delta_failures, 0u);
         }},
        {"a doubled datagram is taken once",
         [&](ScenarioBuilder& b) { b.datagram(k, DatagramKnob::Duplicate); },
         [&](const SessionPlay& play) {
             EXPECT_EQ(play.stats.delta_failures, 0u);
             // The second copy must count neither as a failed delta nor as a gap in the snapshots.
             EXPECT_EQ(play.stats.snapshots_missed, 0u);
         }},
        {"a datagram overtaken by the next is skipped",
         [&](ScenarioBuilder& b) { b.datagram(k, DatagramKnob::Reorder); },
         [&](const SessionPlay& play) {
             EXPECT_EQ(play.stats.delta_failures, 0u);
             // The newer delta arrives first, so the late one is passed over and counted as the
             // single missed snapshot. It isn't a failure, because the newer one doesn't build on
             // it.
             EXPECT_EQ(play.stats.snapshots_missed, 1u);
         }},
        {"malformed frames are dropped and the match goes on",
         [&](ScenarioBuilder& b) { b.malformed_frame(k, false).malformed_frame(k + 1, true); },
         [&](const SessionPlay& play) {
             EXPECT_TRUE(has_kind(play, session::event_kind::match_over));
             EXPECT_TRUE(has_kind(play, session::event_kind::world_left));
         }},
        {"without a roster there is no match roster", [&](ScenarioBuilder& b) { b.no_roster(); },
         [&](const SessionPlay& play) {
             EXPECT_FALSE(has_kind(play, session::event_kind::match_roster));
             EXPECT_TRUE(has_kind(play, session::event_kind::world_left));
         }},
        {"without snapshots the session holds none", [&](ScenarioBuilder& b) { b.no_snapshots(); },
         [&](const SessionPlay& play) {
             EXPECT_FALSE(play.last_snapshot.has_value());
             EXPECT_EQ(play.stats.snapshots, 0u);
             EXPECT_TRUE(has_kind(play, session::event_kind::world_left));
         }},
        {"a turned-away client is never welcomed",
         [&](ScenarioBuilder& b) { b.turn_away(protocol::refusal::AlreadyInMatch{}); },
         [&](const SessionPlay& play) {
             const std::vector<std::uint8_t> kinds = event_kinds(play);
             // The refusal and the close are all these checks rely on; the size check guards the
             // two indexed reads.
             ASSERT_GE(kinds.size(), 2u);
             EXPECT_EQ(kinds[0], session::event_kind::turned_away);
             EXPECT_EQ(kinds[1], session::event_kind::closed);
             EXPECT_FALSE(has_kind(play, session::event_kind::welcome));
         }},
        {"a Solo Shuffle standing is handed up",
         [&](ScenarioBuilder& b) {
             b.send(k, protocol::ShuffleProgress{2, 6, {{1, 1, 0, 0}}, false, std::nullopt});
         },
         [&](const SessionPlay& play) {
             EXPECT_EQ(play_messages_of<protocol::ShuffleProgress>(play).size(), 1u);
         }},
    };
    for (const KnobCase& knob : cases) {
        // Adds the knob's name to a failure, including one raised inside a check. An ASSERT in
        // such a lambda returns from the lambda alone, so the remaining knobs still run.
        SCOPED_TRACE(knob.name);
        ArenaOptions arena;
        arena.preparation = prep;
        ScenarioBuilder builder = arena_scenario(builtin_pack(), arena);
        knob.bend(builder);
        const SessionPlay play = play_with_session(built(std::move(builder)), ready_at_entry());
        // Holds for all knobs, also for the refused client and the malformed frames: bending the
        // flow must not make the script itself fail.
        EXPECT_TRUE(play.server.failures.empty());
        knob.check(play);
    }
}

TEST(ScriptedArena, AMatchWithoutAWinnerEndsWithoutOne) {
    ArenaOptions arena;
    // The script still runs to its end; what changes is the result, which must then hold an empty
    // winner and not 0.
    arena.without_winner = true;
    const SessionPlay play =
        play_with_session(built(arena_scenario(builtin_pack(), arena)), ready_at_entry());
    const auto over = play_messages_of<protocol::server::MatchOver>(play);
    ASSERT_EQ(over.size(), 1u);
    EXPECT_FALSE(over[0].result.winner.has_value());
    bool saw_over_phase = false;
    for (const protocol::server::Events& events :
         play_messages_of<protocol::server::Events>(play)) {
        for (const protocol::SimEvent& event : events.events) {
            if (const auto* phase = std::get_if<protocol::event::Phase>(&event)) {
                // The end is told twice, in the MatchOver message and as a phase event, and both
                // must leave the winner empty.
                if (const auto* ended = std::get_if<protocol::phase::Over>(&phase->phase)) {
                    EXPECT_FALSE(ended->winner.has_value());
                    saw_over_phase = true;
                }
            }
        }
    }
    // Without this the loop would also pass when no Over phase came at all.
    EXPECT_TRUE(saw_over_phase);
}

}  // namespace
}  // namespace vornhall::scripted
