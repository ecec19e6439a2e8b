// The lobby's connection line, queue detail line and enter buttons: the rules as tables, and
// the town's top bar written from a live session's party, the roster and the queue.

#include "client/play/lobby/roster/tests/roster_fixture.hpp"
#include "client/play/lobby/enter_buttons.hpp"

#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "client/play/lobby/tests/lobby_fixture.hpp"

namespace vornhall::play {
namespace {
namespace enter_buttons_test {

using namespace std::chrono_literals;
using protocol::Bracket;

/// Facts of a welcomed, signed-in player with a hero, idle, let in through the queue.
EnterFacts settled() {
    // Fields not set here keep their defaults, and the tables rely on those meaning no queue line,
    // no party leader to wait for and a hero to play. Each test copies this and changes the one
    // fact it is about.
    EnterFacts facts;
    facts.is_welcomed = true;
    facts.is_direct_entry = false;
    return facts;
}

// Most cases set facts that several rules could answer, so the expected line shows which rule
// wins. From first to last: reconnecting, failed, joining, the queue line, a refusal, following a
// leader, having no hero, and then the state of a connection not yet welcomed.
TEST(EnterButtons, TheConnectionLineTakesTheFirstRuleThatApplies) {
    const online::ConnectionStatus connected = online::status::Connected{};
    const Joining none{};
    const NotLetIn no_refusal{};
    const NotLetIn refused{"The queue is closed."};
    EnterFacts direct = settled();
    direct.is_direct_entry = true;
    EnterFacts queued = settled();
    queued.queue_line = "Rated 2v2 \u00b7 0:07";
    EnterFacts follower = settled();
    follower.is_party_follower = true;
    EnterFacts no_hero = settled();
    no_hero.has_no_hero = true;
    EnterFacts waiting;
    EnterFacts idle;
    idle.is_idle_connection = true;
    struct Case {
        const char* what;
        online::ConnectionStatus status;
        Joining joining;
        NotLetIn not_let_in;
        EnterFacts facts;
        std::string line;
    };
    const Case cases[] = {
        {"reconnecting shows nothing", online::status::Reconnecting{}, Joining{JoinKind::Queue},
         refused, queued, ""},
        {"failed", online::status::Failed{"The server is down."}, Joining{JoinKind::Queue}, refused,
         queued, "The server is down."},
        {"joining, let straight in", connected, Joining{JoinKind::Queue}, refused, direct,
         "Joining a match\u2026"},
        {"joining the queue", connected, Joining{JoinKind::Queue}, refused, queued,
         "Joining the queue\u2026"},
        {"starting practice", connected, Joining{JoinKind::Practice}, refused, queued,
         "Starting practice\u2026"},
        {"the queue line before a refusal", connected, none, refused, queued,
         "Rated 2v2 \u00b7 0:07"},
        {"a follower's refusal", connected, none, refused, follower, "The queue is closed."},
        {"a follower", connected, none, no_refusal, follower,
         "Your party's leader queues for you."},
        {"a refusal before the missing hero", connected, none, refused, no_hero,
         "The queue is closed."},
        {"no hero", connected, none, no_refusal, no_hero, "Choose a hero to play."},
        {"not welcomed, idle", online::status::Idle{}, none, no_refusal, idle, "Not connected"},
        {"not welcomed, connecting", online::status::Connecting{}, none, no_refusal, waiting,
         "Connecting\u2026"},
        {"nothing to say", connected, none, no_refusal, settled(), ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(describe_connection_line(c.status, c.joining, c.not_let_in, c.facts), c.line)
            << c.what;
    }
}

TEST(EnterButtons, TheDetailLineCountsThePlayersOfThePlayersQueue) {
    // One fixed instant serves both for the start of each wait and for the call under test, so the
    // 19 s and 20 s cases sit exactly on either side of the limit, however slowly the test runs.
    const net::Clock::time_point now = net::Clock::now();
    const auto queued = [&](Bracket bracket, bool rated, std::chrono::seconds waited,
                            bool at_front = false) {
        queue_state::Queued state;
        state.bracket = bracket;
        state.rated = rated;
        // A negative wait puts the start after now, which is how the case of a wait that began
        // later than now is made.
        state.since = now - waited;
        state.at_front = at_front;
        return QueueState{state};
    };
    // NOTE: the server's counts sit at 2 × bracket (unrated) and 2 × bracket + 1 (rated).
    Social sizes;
    // The two 2v2 counts are equal, so those cases differ only in the hint about ratings. The
    // uneven pairs prove the index: rated 3v3 reads slot 5 and gets 9, unrated Solo Shuffle reads
    // slot 6 and gets 7, and rated Solo Shuffle reads slot 7 and gets 0.
    sizes.queue_counts = {0, 0, 3, 3, 0, 9, 7, 0};
    struct Case {
        const char* what;
        QueueState queue;
        Joining joining;
        const Social* sizes;
        std::string line;
    };
    // A count below the match size reads "3 of 4 players"; once it reaches the size only the
    // number is left, as with 9 in 3v3, where 6 are needed. A count of 0, or no sizes at all,
    // becomes 1, since the player is waiting too. The rating hint shows for waits under 20 s, so
    // 19 s has it and 20 s does not. Being back at the front replaces the hint even after 1 s.
    const Case cases[] = {
        {"unrated 2v2", queued(Bracket::TwoVsTwo, false, 5s), {}, &sizes, "3 of 4 players"},
        {"rated in the first 20 s",
         queued(Bracket::TwoVsTwo, true, 19s),
         {},
         &sizes,
         "3 of 4 players \u00b7 Looking for opponents of a similar rating"},
        {"rated after 20 s", queued(Bracket::TwoVsTwo, true, 20s), {}, &sizes, "3 of 4 players"},
        {"a wait that began later than now counts as fresh",
         queued(Bracket::TwoVsTwo, true, -3s),
         {},
         &sizes,
         "3 of 4 players \u00b7 Looking for opponents of a similar rating"},
        {"enough for a match", queued(Bracket::ThreeVsThree, true, 60s), {}, &sizes, "9 players"},
        {"none waiting counts as one",
         queued(Bracket::OneVsOne, false, 5s),
         {},
         &sizes,
         "1 of 2 players"},
        {"unknown sizes count as one",
         queued(Bracket::SoloShuffle, false, 5s),
         {},
         nullptr,
         "1 of 4 players"},
        {"the rated count is not the unrated one",
         queued(Bracket::SoloShuffle, true, 60s),
         {},
         &sizes,
         "1 of 4 players"},
        {"the unrated count is not the rated one",
         queued(Bracket::SoloShuffle, false, 60s),
         {},
         &sizes,
         "7 players"},
        {"back at the front, no rated hint",
         queued(Bracket::TwoVsTwo, true, 1s, true),
         {},
         &sizes,
         "Someone declined: you're back at the front \u00b7 3 of 4 players"},
        {"a join under way", queued(Bracket::TwoVsTwo, false, 5s), Joining{JoinKind::Queue}, &sizes,
         ""},
        {"idle", QueueState{}, {}, &sizes, ""},
        {"a match waits", QueueState{queue_state::MatchFound{}}, {}, &sizes, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(describe_queue_detail(c.queue, c.joining, c.sizes, now), c.line) << c.what;
    }
}

// The refusal is the reason a button is disabled, and no value means it can be pressed. Text and
// refusal are worked out separately, so a refused button keeps its usual label.
TEST(EnterButtons, LabelsAndRefusalsFollowTheHeroThePartyAndTheBracket) {
    const QueueState idle{};
    const QueueState queued{queue_state::Queued{}};
    // Being let straight in changes the wording from Join to Enter, and on the top bar it also
    // wins over a queue already joined, which would otherwise read "Leave Queue".
    EnterFacts direct = settled();
    direct.is_direct_entry = true;
    EnterFacts no_hero = settled();
    no_hero.has_no_hero = true;
    EnterFacts follower = settled();
    follower.is_party_follower = true;
    EnterFacts pair = settled();
    pair.party_size = 2;
    const std::string_view too_many = "Your party has too many players for this bracket.";
    struct Case {
        const char* what;
        EnterLabel label;
        EnterFacts facts;
        QueueState queue;
        Bracket chosen;
        std::optional<std::string_view> refusal;
        std::string_view text;
    };
    // Where several refusals apply, the missing hero comes first, then following a leader, then
    // the bracket: an unrated Solo Shuffle press without a hero asks for the hero and says nothing
    // of rated only. Being queued lifts the top bar's refusals, for a follower and for a pair with
    // 1v1 chosen, because the button then leaves the queue. Solo Shuffle has its own message for a
    // party in place of the general one about too many players.
    const Case cases[] = {
        {"top bar, idle", EnterLabel::TopBar, settled(), idle, Bracket::TwoVsTwo, std::nullopt,
         "Join Queue"},
        {"top bar, queued", EnterLabel::TopBar, settled(), queued, Bracket::TwoVsTwo, std::nullopt,
         "Leave Queue"},
        {"top bar, let straight in", EnterLabel::TopBar, direct, queued, Bracket::TwoVsTwo,
         std::nullopt, "Enter Zizor"},
        {"unrated with Solo Shuffle", EnterLabel::Unrated, settled(), idle, Bracket::SoloShuffle,
         "Solo Shuffle is rated only.", "Join Unrated"},
        {"rated with Solo Shuffle", EnterLabel::Rated, direct, idle, Bracket::SoloShuffle,
         std::nullopt, "Enter Rated"},
        {"unrated, let straight in", EnterLabel::Unrated, direct, idle, Bracket::OneVsOne,
         std::nullopt, "Enter Unrated"},
        {"no hero comes first", EnterLabel::Unrated, no_hero, idle, Bracket::SoloShuffle,
         "Choose a hero to play first.", "Join Unrated"},
        {"a follower, idle", EnterLabel::TopBar, follower, idle, Bracket::TwoVsTwo,
         "Your party's leader queues for you.", "Join Queue"},
        {"a follower's party queued", EnterLabel::TopBar, follower, queued, Bracket::TwoVsTwo,
         std::nullopt, "Leave Queue"},
        {"a follower's unrated button", EnterLabel::Unrated, follower, idle, Bracket::SoloShuffle,
         "Your party's leader queues for you.", "Join Unrated"},
        {"a pair can't join rated 1v1", EnterLabel::Rated, pair, idle, Bracket::OneVsOne, too_many,
         "Join Rated"},
        {"nor unrated 1v1", EnterLabel::Unrated, pair, idle, Bracket::OneVsOne, too_many,
         "Join Unrated"},
        {"nor from the top bar", EnterLabel::TopBar, pair, idle, Bracket::OneVsOne, too_many,
         "Join Queue"},
        {"nor Solo Shuffle", EnterLabel::Rated, pair, idle, Bracket::SoloShuffle,
         "Solo Shuffle is queued alone: leave your party first.", "Join Rated"},
        {"a pair fits 2v2", EnterLabel::Rated, pair, idle, Bracket::TwoVsTwo, std::nullopt,
         "Join Rated"},
        {"a queued pair may leave", EnterLabel::TopBar, pair, queued, Bracket::OneVsOne,
         std::nullopt, "Leave Queue"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(enter_refusal(c.label, c.facts, c.queue, c.chosen), c.refusal);
        EXPECT_EQ(enter_label_text(c.label, c.facts, c.queue), c.text);
    }
}

// Runs the same rules through the whole client: the facts are changed in the world or the session,
// a frame runs, and the top bar's widgets are read back. The steps build on one another, so their
// order matters.
TEST(EnterButtons, TheTopBarFollowsTheRosterThePartyAndTheQueue) {
    test::ScreenClient s;
    s.enter_town();
    ecs::World& world = s.world();
    const ecs::Entity label = s.first<EnterLabel>();
    // The label is a child of the button. Its text and colour are read from the label, but the
    // refusal is kept on the parent. Both entities are looked up once, so the top bar has to keep
    // them through the later frames.
    const ecs::Entity button = world.get<ecs::Parent>(label)->entity;
    const auto line = [&] { return world.get<ui::Text>(s.first<ConnectionLine>())->value; };
    const auto refusal = [&] { return world.get<UiButton>(button)->disabled; };
    const auto color = [&] { return world.get<ui::TextColor>(label)->color; };

    // Signed in without a roster: no hero to play.
    EXPECT_EQ(line(), "Choose a hero to play.");
    EXPECT_EQ(refusal(), "Choose a hero to play first.");
    EXPECT_EQ(color(), lobby_look::muted);

    // With a roster in the world the player has a hero, so the line, the refusal and the muted
    // colour must all clear together.
    world.insert_resource(test::roster_of({"rogue", "mage"}, "mage"));
    s.frames(1);
    EXPECT_EQ(line(), "");
    EXPECT_EQ(refusal(), std::nullopt);
    EXPECT_EQ(color(), lobby_look::gold);

    // Bo leads this party, which makes the player a follower. The party is written straight into
    // the session, with no message from the server.
    s.app.net().session->friends = protocol::PartyInfo{"Bo", {"Bo", "Ana"}};
    s.frames(1);
    EXPECT_EQ(line(), "Your party's leader queues for you.");
    EXPECT_EQ(refusal(), "Your party's leader queues for you.");

    queue_state::Queued queued;
    queued.bracket = Bracket::TwoVsTwo;
    queued.since = s.app.now();
    world.resource<QueueState>() = QueueState{queued};
    s.frames(1);
    EXPECT_EQ(refusal(), std::nullopt) << "once queued, the button can leave the queue";
    EXPECT_EQ(world.get<ui::Text>(label)->value, "Leave Queue");
    // No population has arrived yet, so the unknown count is taken as 1, the player alone, out of
    // the 4 that 2v2 needs.
    EXPECT_EQ(world.get<ui::Text>(s.first<QueueDetail>())->value, "1 of 4 players");

    // The server's population counts: three waiting in the unrated 2v2 queue.
    protocol::server::Population counts;
    counts.online = 12;
    // The slots are twice the bracket for unrated and one more for rated. The 8 in the rated slot
    // is there to be ignored: reading it by mistake would give "8 players" instead of "3 of 4
    // players".
    counts.queued[static_cast<std::size_t>(Bracket::TwoVsTwo) * 2] = 3;
    counts.queued[static_cast<std::size_t>(Bracket::TwoVsTwo) * 2 + 1] = 8;
    // Unlike the earlier steps, this goes through the connection as a server message, so it also
    // covers receiving the counts and passing them on to the detail line.
    online::test::send_server(*s.ends, counts, s.app.now());
    s.frames(2);
    EXPECT_EQ(world.get<ui::Text>(s.first<QueueDetail>())->value, "3 of 4 players");
}

}  // namespace enter_buttons_test
}  // namespace
}  // namespace vornhall::play
