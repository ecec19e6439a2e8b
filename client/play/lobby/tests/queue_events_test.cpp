// The lobby's event system over events the test writes: what each event does in each state,
// the queue's course through a found match, sounds and toasts, the server ending the session
// and the clock's edges.

#include "client/play/lobby/queue_events.hpp"

#include <chrono>
#include <limits>
#include <optional>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"

#include "client/account/session.hpp"
#include "client/account/tests/support.hpp"
#include "client/online/sentence.hpp"
#include "client/play/lobby/tests/lobby_fixture.hpp"
#include "content/sounds/resolved_sounds.hpp"
#include "protocol/server_messages.hpp"
#include "protocol/texts.hpp"

namespace vornhall::play {
namespace {
namespace queue_events_test {

using namespace std::chrono_literals;
using test::bare;
using test::event;
using test::EventRig;
namespace kind = session::event_kind;
namespace server = protocol::server;

// `town` picks the destination that the client asks for: from the lobby, true leads to the town
// and false to a match. The seat matters as well, since an arena entry ends the player's place in
// the queue only for a hero seat.
server::EnterWorld entered_world(bool town, bool bystander = false) {
    server::EnterWorld made;
    made.town = town;
    made.seat = bystander ? protocol::Seat{protocol::BystanderSeat{}}
                          : protocol::Seat{protocol::HeroSeat{1, std::nullopt, {}}};
    return made;
}

session::SessionEvent entered(bool town, bool bystander = false) {
    return event(kind::world_entered, entered_world(town, bystander));
}

// The bracket and the rating are fixed, so tests vary the wait alone. The message has no word on
// being at the front: the client works that out from the state it was in before.
session::SessionEvent queued(std::uint64_t waited_ms = 0) {
    return event(kind::queued, server::Queued{protocol::Bracket::ThreeVsThree, true, waited_ms});
}

// Unrated and 2v2, unlike the rated 3v3 of `queued`, so a value left over from the queued state
// would show in the checks.
session::SessionEvent match_found(std::uint64_t answer_ms = 20'000) {
    return event(kind::match_found,
                 server::MatchFound{protocol::Bracket::TwoVsTwo, false, answer_ms, false});
}

session::SessionEvent left_queue(protocol::LeaveReason reason) {
    return event(kind::left_queue, server::LeftQueue{reason});
}

TEST(FollowQueueEvents, EachStateAnswersWorldEventsAndTheConnectionsEnd) {
    struct Case {
        const char* what;
        AppState in;
        session::SessionEvent happened;
        bool is_reconnecting;
        std::optional<AppState> requested;
        // The three `keeps_` flags say whether a value set before the event is still there after
        // it.
        bool keeps_joining;
        bool keeps_line;
        bool keeps_queue;
    };
    const session::SessionEvent closed = bare(kind::closed);
    const session::SessionEvent left = bare(kind::world_left);
    // Read the rows in pairs. From the lobby, a town entry leaves the queue alone, while an arena
    // entry clears it; both end the join. A second entry in the town or a match changes nothing. A
    // closed connection clears the join, the login line and the queue in every row, but asks for
    // the lobby only from the town and only when no reconnection is under way; in a match the
    // player stays where they are.
    const Case cases[] = {
        {"town entry in the lobby", AppState::Lobby, entered(true), false, AppState::Town, false,
         true, true},
        {"arena entry in the lobby", AppState::Lobby, entered(false), false, AppState::Match,
         false, true, false},
        {"entry in the town", AppState::Town, entered(false), false, std::nullopt, true, true,
         true},
        {"entry in a match", AppState::Match, entered(true), false, std::nullopt, true, true,
         true},
        {"world left in a match", AppState::Match, left, false, AppState::Lobby, true, true, true},
        {"world left in the lobby", AppState::Lobby, left, false, std::nullopt, true, true, true},
        {"world left in the town", AppState::Town, left, false, AppState::Lobby, true, true,
         true},
        {"final score in a match", AppState::Match,
         event(kind::match_over, server::MatchOver{}), false, std::nullopt, true, true, true},
        {"connection ended in the town", AppState::Town, closed, false, AppState::Lobby, false,
         false, false},
        {"connection ended in the town while reconnecting", AppState::Town, closed, true,
         std::nullopt, false, false, false},
        {"connection ended in a match", AppState::Match, closed, false, std::nullopt, false,
         false, false},
        {"turned away for another reason in the town", AppState::Town,
         event(kind::turned_away, server::TurnedAway{protocol::refusal::BadName{}}), false,
         AppState::Lobby, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new rig for each row keeps one row's state and requests out of the next.
        EventRig rig;
        rig.go(c.in);
        // The join, the line and the queue are all filled first. Left empty, the rows that expect
        // them cleared would pass without the system doing anything.
        rig.world().resource<Joining>().kind = JoinKind::Queue;
        rig.world().resource<InLine>().place = LinePlace{};
        rig.queue().state = queue_state::Queued{};
        // Set before the event is sent, because the handling of a closed connection looks at the
        // status at that moment.
        if (c.is_reconnecting) {
            rig.net().status = online::status::Reconnecting{};
        }
        rig.send({c.happened});
        // An empty `requested` is an expectation too: the event must ask for no change of state.
        EXPECT_EQ(rig.requested(), c.requested);
        EXPECT_EQ(rig.world().resource<Joining>().kind.has_value(), c.keeps_joining);
        EXPECT_EQ(rig.world().resource<InLine>().place.has_value(), c.keeps_line);
        EXPECT_EQ(!rig.queue().is_idle(), c.keeps_queue);
    }
}

// The counterpart of the arena entry row above, which has a hero seat and loses the queue.
// Watching a match is not playing the one queued for, so the place must survive while the client
// still moves to the match.
TEST(FollowQueueEvents, ABystandersArenaEntryKeepsThePlaceInTheQueue) {
    EventRig rig;
    rig.go(AppState::Lobby);
    rig.send({queued()});
    rig.send({entered(false, true)});
    EXPECT_TRUE(std::holds_alternative<queue_state::Queued>(rig.queue().state));
    EXPECT_EQ(rig.requested(), AppState::Match);
}

TEST(FollowQueueEvents, QueuedKeepsTheWaitAndAFoundMatchWaitsForAnAnswer) {
    EventRig rig;
    rig.go(AppState::Town);
    rig.world().resource<Joining>().kind = JoinKind::Queue;
    rig.world().resource<NotLetIn>().text = "Not now.";
    // The start of the wait comes from a clock reading inside the send, so it can only be bounded.
    // With 125'000 ms already waited, it must lie between `before` less 125 s and `after` less 125
    // s.
    const net::Clock::time_point before = net::Clock::now();
    rig.send({queued(125'000)});
    const net::Clock::time_point after = net::Clock::now();
    const auto* waiting = std::get_if<queue_state::Queued>(&rig.queue().state);
    ASSERT_NE(waiting, nullptr);
    EXPECT_GE(waiting->since, before - 125s);
    EXPECT_LE(waiting->since, after - 125s);
    EXPECT_TRUE(waiting->rated);
    EXPECT_FALSE(waiting->at_front);
    EXPECT_EQ(waiting->bracket, protocol::Bracket::ThreeVsThree);
    // Being queued completes the join, and it also removes the refusal text left from an earlier
    // attempt.
    EXPECT_FALSE(rig.world().resource<Joining>().kind.has_value());
    EXPECT_FALSE(rig.world().resource<NotLetIn>().text.has_value());

    content::sounds::ResolvedSounds sounds;
    // The cue's name is taken from this resource, so a name set here shows that the sound is
    // looked up and not fixed in the code.
    sounds.match_found = "ReadyCheck";
    rig.world().insert_resource(std::move(sounds));
    const net::Clock::time_point before_found = net::Clock::now();
    rig.send({match_found(20'000)});
    const auto* found = std::get_if<queue_state::MatchFound>(&rig.queue().state);
    ASSERT_NE(found, nullptr);
    // The server sends only a length of time. The client keeps it as the window and adds it to its
    // own clock for the deadline.
    EXPECT_EQ(found->window, 20s);
    EXPECT_GE(found->deadline, before_found + 20s);
    EXPECT_LE(found->deadline, net::Clock::now() + 20s);
    EXPECT_FALSE(found->answered);
    EXPECT_FALSE(found->rated);
    ASSERT_EQ(rig.heard().cues.size(), 1u);
    EXPECT_EQ(rig.heard().cues[0].name, "ReadyCheck");
    EXPECT_EQ(rig.heard().cues[0].channel, wc3::SoundChannel::Interface);
    EXPECT_EQ(rig.heard().cues[0].volume, 1.0f);
    EXPECT_FALSE(rig.heard().cues[0].position.has_value());
    EXPECT_TRUE(online::test::take_reliable(*rig.ends).empty()) << "only autoplay answers";

    // Somebody else declined: the server queues the player again, at the front.
    rig.send({queued(4'000)});
    // The earlier pointer went stale when the state became a found match, so it has to be fetched
    // again.
    waiting = std::get_if<queue_state::Queued>(&rig.queue().state);
    ASSERT_NE(waiting, nullptr);
    EXPECT_TRUE(waiting->at_front);
    // Only the state just before counts. This event follows a queued state and not a found match,
    // so the front flag drops again.
    rig.send({queued(5'000)});
    EXPECT_FALSE(std::get<queue_state::Queued>(rig.queue().state).at_front);
}

TEST(FollowQueueEvents, AMatchFoundAndLeftInOneFrameEndsIdleWithTheBadNews) {
    EventRig rig;
    rig.go(AppState::Town);
    // All three events are handled in one run, in this order, so the last decides the state.
    // Taking only the newest or reordering them could leave a found match on show that is already
    // gone.
    rig.send({queued(), match_found(), left_queue(protocol::LeaveReason::Away)});
    EXPECT_TRUE(rig.queue().is_idle());
    const std::string sentence = "The match was found while you were away; you left the queue.";
    ASSERT_EQ(rig.heard().toasts.size(), 1u);
    EXPECT_EQ(rig.heard().toasts[0], (Toast{sentence, 5.0f, ToastKind::Bad}));
    EXPECT_EQ(rig.world().resource<NotLetIn>().text, sentence);

    // The queue is idle by now, yet the new reason still replaces the old sentence.
    rig.send({left_queue(protocol::LeaveReason::Declined)});
    EXPECT_EQ(rig.world().resource<NotLetIn>().text,
              "You declined the match, and left the queue.");
}

TEST(FollowQueueEvents, ARefusalEndsTheJoinWithTheServersReason) {
    EventRig rig;
    rig.go(AppState::Town);
    rig.world().resource<Joining>().kind = JoinKind::Practice;
    rig.send({event(kind::queue_refused, server::QueueRefused{protocol::QueueRefusal::NotLeader})});
    EXPECT_FALSE(rig.world().resource<Joining>().kind.has_value());
    // The expected text is built with the same helpers as the client's, so rewording a refusal
    // does not break this test.
    EXPECT_EQ(rig.world().resource<NotLetIn>().text,
              online::as_sentence(protocol::queue_refusal_text(protocol::QueueRefusal::NotLeader)));
    EXPECT_TRUE(rig.queue().is_idle());
}

TEST(FollowQueueEvents, TheLoginLineIsKeptWithItsArrivalUntilTheWelcome) {
    EventRig rig;
    rig.go(AppState::Lobby);
    protocol::LoginLine line;
    line.position = 3;
    line.length = 9;
    const net::Clock::time_point before = net::Clock::now();
    rig.send({event(kind::login_line, line)});
    const std::optional<LinePlace>& place = rig.world().resource<InLine>().place;
    ASSERT_TRUE(place.has_value());
    EXPECT_EQ(place->line.position, 3u);
    EXPECT_EQ(place->line.length, 9u);
    EXPECT_GE(place->at, before);
    // The welcome means that the wait to log in is over, so the place is dropped without an event
    // of its own.
    rig.send({event(kind::welcome, server::Welcome{"Ana", false})});
    EXPECT_FALSE(rig.world().resource<InLine>().place.has_value());
}

TEST(FollowQueueEvents, TheServerEndingTheSessionForgetsItFromAnyState) {
    for (const AppState state : {AppState::SignIn, AppState::Lobby, AppState::Town,
                                 AppState::Match}) {
        SCOPED_TRACE(static_cast<int>(state));
        account::testing::ConfigFolder config;
        account::write_session_files(online::test::test_account());
        // Proves that a session file exists first; otherwise the empty check after the event would
        // hold even if nothing had been removed.
        ASSERT_FALSE(config.file("session").empty());
        EventRig rig;
        rig.world().insert_resource(online::test::test_account());
        rig.go(state);
        rig.world().resource<Joining>().kind = JoinKind::Queue;
        rig.queue().state = queue_state::Queued{};
        rig.send({event(kind::turned_away, server::TurnedAway{protocol::refusal::SessionEnded{}})});
        EXPECT_EQ(rig.requested(), AppState::SignIn);
        // Work on the session files may still be pending when the send returns, so it must finish
        // before the folder is read.
        account::wait_for_session_files();
        EXPECT_TRUE(config.file("session").empty());
        EXPECT_FALSE(rig.world().has_resource<account::Session>());
        // Unlike the turning away for a bad name in the table, this one leaves the join and the
        // queue untouched and only forgets the session and asks for the sign-in screen.
        EXPECT_TRUE(rig.world().resource<Joining>().kind.has_value());
        EXPECT_FALSE(rig.queue().is_idle());
    }
}

TEST(FollowQueueEvents, AutoplayAcceptsAFoundMatchAtOnceWithoutMarkingIt) {
    EventRig rig;
    base::LaunchOptions options;
    options.autoplay = 1.0f;
    rig.world().insert_resource(options);
    rig.go(AppState::Town);
    rig.send({match_found()});
    EXPECT_EQ(online::test::take_reliable(*rig.ends),
              (std::vector<std::vector<std::uint8_t>>{
                  test::bytes_of(protocol::client::AnswerMatchFound{true})}));
    // Autoplay sends the acceptance itself and leaves the mark unset, whereas `queue::accept` sets
    // it when it sends.
    EXPECT_FALSE(std::get<queue_state::MatchFound>(rig.queue().state).answered);

    // The found match arrives again with no session to send through; the system must get past that
    // without an answer.
    rig.net().session.reset();
    rig.send({match_found()});
    EXPECT_TRUE(online::test::take_reliable(*rig.ends).empty()) << "no session, no answer";
}

TEST(FollowQueueEvents, AFrameWithoutEventsWritesNothing) {
    EventRig rig;
    rig.go(AppState::Town);
    rig.send({queued()});
    // One more frame lets the changes made by the queued event pass, so the count covers idle
    // frames only.
    rig.app.update();
    EXPECT_EQ(ecs::count_idle_writes(rig.app, 3).describe(), "");
}

TEST(QueueClock, TheWaitStopsAtTheClocksStartAndTheDeadlineAtItsEnd) {
    // Only 10 s after the clock's zero point, so a longer wait would reach back past it. 10'000 ms
    // lands exactly on zero, and 10'001 ms is held there instead of going below.
    const net::Clock::time_point now = net::Clock::time_point{} + 10s;
    EXPECT_EQ(queued_since(now, 4'000), now - 4s);
    EXPECT_EQ(queued_since(now, 10'000), net::Clock::time_point{});
    EXPECT_EQ(queued_since(now, 10'001), net::Clock::time_point{});
    // The largest count of milliseconds does not fit the clock's range. The wait must stop at zero
    // and the deadline at the latest time point, since a wrapped value would put them on the wrong
    // side of now.
    EXPECT_EQ(queued_since(now, std::numeric_limits<std::uint64_t>::max()),
              net::Clock::time_point{});
    EXPECT_EQ(answer_deadline(now, 20'000), now + 20s);
    EXPECT_EQ(answer_deadline(now, std::numeric_limits<std::uint64_t>::max()),
              net::Clock::time_point::max());
}

}  // namespace queue_events_test
}  // namespace
}  // namespace vornhall::play
