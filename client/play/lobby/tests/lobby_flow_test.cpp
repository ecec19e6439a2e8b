// The lobby in the whole headless client: the screens followed through a scripted server's
// worlds, queueing again after a match, the autoplay join, leaving a match while the
// connection is being restored, and the Download NPC's chatter in the town.

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"
#include "engine/app/time.hpp"
#include "engine/tests/support/message_log.hpp"

#include "client/play/lobby/roster/tests/roster_fixture.hpp"
#include "client/play/chat/chat.hpp"
#include "client/play/lobby/npcs/download_page.hpp"
#include "client/play/lobby/lobby_plugin.hpp"
#include "client/play/lobby/tests/lobby_fixture.hpp"
#include "client/play/net_content.hpp"
#include "client/online/tests/net_fixture.hpp"
#include "client/base/update_plugin.hpp"
#include "tests/scripted_server/local_link.hpp"
#include "tests/scripted_server/scenarios.hpp"

namespace vornhall::play {
namespace {
namespace lobby_flow_test {

using namespace std::chrono_literals;
using online::test::NetApp;
using online::test::take_reliable;
namespace server = protocol::server;

/// The arena entry a scripted town sends to move the player into a match.
server::EnterWorld arena_entry() {
    // Neither this entry nor its seat says anything of a town: the `town` flag keeps its default,
    // and the flow test expects the client to end up in `Match` because of it.
    server::EnterWorld entry;
    entry.seat = protocol::HeroSeat{1, std::nullopt, {}};
    entry.world = 99;
    entry.instance = 1;
    return entry;
}

TEST(LobbyFlow, FollowsTheScriptedServerFromTheTownIntoAMatchAndBack) {
    scripted::ScenarioBuilder script = scripted::town_scenario(scripted::builtin_pack());
    // The first argument of each step places it in the script. The queue notices at 20 and 30 come
    // before the arena entry at 40, so the client is still in the town when they arrive, and the
    // world exit at 70 ends the match.
    script.send(20, server::Queued{protocol::Bracket::TwoVsTwo, true, 0})
        .send(30, server::MatchFound{protocol::Bracket::TwoVsTwo, true, 20'000, false})
        .send(40, arena_entry())
        .send(70, server::LeftWorld{});
    std::expected<std::shared_ptr<const scripted::Scenario>, scripted::ScriptError> scenario =
        script.build();
    ASSERT_TRUE(scenario.has_value());
    scripted::LocalServer server(*scenario);
    // The client takes its content from the same built-in pack the scenario is written against, so
    // the ids in the server's messages mean the same on both ends.
    NetApp app(online::test::test_account(), NetApp::default_options(), false, [](ecs::App& made) {
        made.insert_resource(net_content(*scripted::builtin_pack()));
    });
    // The connector has to be in place before the move to the lobby below, so that the client's
    // connection goes to the scripted server.
    app.net().connector = server.connector();

    // Seeded with the starting state, then extended only when the state differs from the last one
    // noted. However many frames a state lasts, it leaves one entry.
    std::vector<AppState> states{app.state()};
    bool was_queued_in_town = false;
    bool was_found_in_town = false;
    app.go(AppState::Lobby);
    // 600 steps of 16,666,667 ns give the script about ten seconds of app time at most. In each
    // step the clock moves first, the server then sends what has fallen due, and the client's
    // frame runs last, so it can already read it.
    for (int frame = 0; frame < 600; ++frame) {
        app.advance(16'666'667ns);
        server.step(app.now());
        app.frame();
        if (states.back() != app.state()) {
            states.push_back(app.state());
        }
        const QueueState& queue = app.app().world().resource<QueueState>();
        // The queue is sampled only while the town is showing, and both flags stay set once seen,
        // since `MatchFound` replaces `Queued` and the start of the match returns the queue to
        // idle.
        if (app.state() == AppState::Town) {
            was_queued_in_town =
                was_queued_in_town || std::holds_alternative<queue_state::Queued>(queue.state);
            was_found_in_town =
                was_found_in_town || std::holds_alternative<queue_state::MatchFound>(queue.state);
        }
        // Six is the length of the expected list. Stopping there saves the remaining frames; if a
        // state is skipped the loop runs out instead and the comparison shows which one.
        if (states.size() == 6) {
            break;
        }
    }
    // The new world's entry arrived in the town: the driver went to the lobby first and the
    // lobby then took the player into the match; the world exit brought them back.
    EXPECT_EQ(states, (std::vector<AppState>{AppState::SignIn, AppState::Lobby, AppState::Town,
                                             AppState::Lobby, AppState::Match, AppState::Lobby}));
    EXPECT_TRUE(was_queued_in_town);
    EXPECT_TRUE(was_found_in_town);
    EXPECT_TRUE(app.app().world().resource<QueueState>().is_idle()) << "the match began";
}

/// A signed-in client welcomed into the town, with a roster whose mage is selected.
class InTown : public ::testing::Test {
protected:
    // The order matters: entering the town empties the roster, so the test's heroes go in only
    // once the town is up. The messages sent on the way in are then drained, so each test reads
    // only what it caused itself.
    void SetUp() override {
        ends = app.connect_welcomed();
        online::test::send_server(*ends, online::test::entry_message(town()), app.now());
        app.frame();
        app.frame();
        ASSERT_EQ(app.state(), AppState::Town);
        world().insert_resource(test::roster_of({"rogue", "mage"}, "mage"));
        (void)take_reliable(*ends);
    }
    static server::EnterWorld town() { return online::test::hero_entry(5, 1, true); }
    [[nodiscard]] ecs::World& world() { return app.app().world(); }
    // The id is looked up in the loaded pack, not written as a number, so the expected messages
    // follow the content. `at` throws if the pack has no mage.
    [[nodiscard]] std::uint8_t mage_id() {
        return world().resource<Content>().pack->class_ids.at("mage");
    }

    NetApp app;
    std::shared_ptr<net::TransportEnds> ends;
};

// `rated` is what the last join chose, or none if there was no join. With none there is nothing to
// repeat: no message goes out, yet the request is still used up, as the check that `again` is
// false shows for all three cases.
TEST_F(InTown, QueueingAgainUsesTheLastJoinsRatedChoice) {
    struct Case {
        std::optional<bool> rated;
        std::vector<std::vector<std::uint8_t>> sent;
    };
    const Case cases[] = {
        {std::nullopt, {}},
        {false,
         {test::bytes_of(
             protocol::client::JoinQueue{protocol::Bracket::TwoVsTwo, mage_id(), false})}},
        {true,
         {test::bytes_of(
             protocol::client::JoinQueue{protocol::Bracket::TwoVsTwo, mage_id(), true})}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rated ? (*c.rated ? "rated" : "unrated") : "never queued");
        // The previous case's join leaves `kind` set, and a join under way holds back queueing
        // again, so it is cleared before each case.
        world().resource<Joining>().kind.reset();
        world().resource<QueueAgain>() = QueueAgain{true, c.rated};
        app.frame();
        EXPECT_EQ(take_reliable(*ends), c.sent);
        EXPECT_FALSE(world().resource<QueueAgain>().again);
        EXPECT_EQ(world().resource<QueueAgain>().rated, c.rated);
        EXPECT_EQ(world().resource<Joining>().kind.has_value(), c.rated.has_value());
        if (c.rated) {
            EXPECT_EQ(world().resource<PlayingAs>().class_name, "mage");
        }
    }
}

TEST_F(InTown, QueueingAgainWaitsForAnIdleQueueAndNoJoinUnderWay) {
    world().resource<QueueAgain>() = QueueAgain{true, true};
    // The two obstacles are tried one at a time. In the first frame the queue is busy and no join
    // is under way; in the second the queue is idle but a practice join is open. Either alone must
    // hold the request back.
    world().resource<QueueState>().state = queue_state::Queued{};
    app.frame();
    world().resource<QueueState>().state = queue_state::Idle{};
    world().resource<Joining>().kind = JoinKind::Practice;
    app.frame();
    // This one read covers both frames above, since nothing was drained between them. The request
    // must also survive the wait, or the third frame would have nothing to send.
    EXPECT_TRUE(take_reliable(*ends).empty());
    EXPECT_TRUE(world().resource<QueueAgain>().again);
    world().resource<Joining>().kind.reset();
    app.frame();
    EXPECT_EQ(take_reliable(*ends).size(), 1u);
    EXPECT_FALSE(world().resource<QueueAgain>().again);
}

TEST_F(InTown, QueueingAgainWaitsForTheHeroesTheTownFetchesAnew) {
    // NOTE: as the town does on its entry: the roster emptied and its heroes asked for.
    Roster& roster = world().resource<Roster>();
    roster = Roster{};
    // The slot is created empty and this test never fills it, so the fetch stays pending for as
    // long as this roster is in place.
    roster.pending_fetch.emplace(
        std::make_shared<
            account::detail::Slot<account::CallResult<std::vector<account::Character>>>>());
    world().resource<QueueAgain>() = QueueAgain{true, true};
    app.frame();
    app.frame();
    EXPECT_TRUE(take_reliable(*ends).empty());
    EXPECT_TRUE(world().resource<QueueAgain>().again) << "kept until the heroes are in";
    // The new resource replaces the whole roster, pending fetch included, so the next frame finds
    // a selected mage and can send the join that was held back.
    world().insert_resource(test::roster_of({"rogue", "mage"}, "mage"));
    app.frame();
    EXPECT_EQ(take_reliable(*ends),
              (std::vector<std::vector<std::uint8_t>>{test::bytes_of(
                  protocol::client::JoinQueue{protocol::Bracket::TwoVsTwo, mage_id(), true})}));
    EXPECT_FALSE(world().resource<QueueAgain>().again);
}

// The press depends on the queue: `Queued` sends a leave, `MatchFound` sends nothing, and idle
// sends a join for the chosen bracket. In the last case the unrated button is pressed for Solo
// Shuffle, yet the message carries `true`.
TEST_F(InTown, TheJoinLeavesTheQueueWhileQueuedAndJoinsSoloShuffleRated) {
    using protocol::Bracket;
    using protocol::client::JoinQueue;
    struct Case {
        const char* what;
        QueueState queue;
        Bracket bracket;
        bool is_rated_button;
        std::vector<std::vector<std::uint8_t>> sent;
    };
    const Case cases[] = {
        {"queued: leave", QueueState{queue_state::Queued{}}, Bracket::TwoVsTwo, true,
         {test::bytes_of(protocol::client::LeaveQueue{})}},
        {"a match waits for an answer", QueueState{queue_state::MatchFound{}}, Bracket::TwoVsTwo,
         false, {}},
        {"unrated 3v3", QueueState{}, Bracket::ThreeVsThree, false,
         {test::bytes_of(JoinQueue{Bracket::ThreeVsThree, mage_id(), false})}},
        {"Solo Shuffle is always rated", QueueState{}, Bracket::SoloShuffle, false,
         {test::bytes_of(JoinQueue{Bracket::SoloShuffle, mage_id(), true})}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        world().resource<QueueState>() = c.queue;
        world().resource<Joining>().kind.reset();
        world().resource<ChosenBracket>().bracket = c.bracket;
        // A refusal is planted before each press to show that a join clears it, while a leave or
        // an ignored press lets it stand.
        world().resource<NotLetIn>().text = "Refused.";
        ASSERT_TRUE((c.is_rated_button ? world().run_system_once(enter_zizor<true>)
                                       : world().run_system_once(enter_zizor<false>))
                        .has_value());
        EXPECT_EQ(take_reliable(*ends), c.sent);
        const bool joined = c.queue.is_idle();
        EXPECT_EQ(world().resource<Joining>().kind.has_value(), joined);
        EXPECT_EQ(world().resource<NotLetIn>().text.has_value(), !joined);
        if (joined) {
            // What is remembered is the button pressed, not the flag sent. After the Solo Shuffle
            // case the message said rated, but `QueueAgain` holds false.
            EXPECT_EQ(world().resource<QueueAgain>().rated, c.is_rated_button);
        }
    }
    // A second press while the first join is unanswered sends nothing.
    ASSERT_TRUE(world().run_system_once(enter_zizor<true>).has_value());
    EXPECT_TRUE(take_reliable(*ends).empty());
}

TEST_F(InTown, TheDownloadNpcsChatterRunsInTheTownOfTheBuiltApp) {
    EXPECT_TRUE(app.app().is_plugin_added<DownloadPlugin>());
    world().insert_resource(base::DownloadOffer{"https://x.example/download/Vornhall.exe"});
    TownNpc download;
    download.npc.role = content::scenery::NpcRole::Download;
    download.npc.name = "Gazlowe";
    const ecs::Entity npc = world().spawn(std::move(download));
    // The log runs in `Last`, after the `Update` systems of the same frame, so a line spoken
    // during a frame can be counted as soon as that frame returns.
    app.app()
        .init_resource<vornhall::test::MessageLog<NpcSays>>()
        .add_systems(ecs::Last, vornhall::test::log_messages<NpcSays>);
    const auto chatter_said = [&] {
        const std::vector<NpcSays>& said =
            world().resource<vornhall::test::MessageLog<NpcSays>>().items;
        // Both the speaker and the text are matched, so lines by other NPCs, or other lines by
        // this one, do not count.
        return std::count_if(said.begin(), said.end(), [&](const NpcSays& line) {
            return line.npc == npc && line.text.find("Windows app") != std::string::npos;
        });
    };
    // Setting `next_line` back to zero makes a line due at once instead of after the usual pause.
    // A frame may still bring a different line or none, hence up to 30 tries, ending at the first
    // match.
    for (int i = 0; i < 30 && chatter_said() == 0; ++i) {
        world().resource<Chatter>().next_line = std::chrono::nanoseconds{0};
        app.frame();
    }
    EXPECT_EQ(chatter_said(), 1) << "said as the Download NPC's speech";
}

TEST(LobbyAutoplay, JoinsTheRated2v2QueueOnceAfterTheWelcome) {
    base::LaunchOptions options = NetApp::default_options();
    options.autoplay = 30.0f;
    NetApp app(online::test::test_account(), options);
    ASSERT_EQ(app.state(), AppState::Lobby);
    // NOTE: the connection is settled before its opening messages are drained, so that the
    // frame after cannot be the one that sends them.
    ASSERT_TRUE(app.settle());
    std::shared_ptr<net::TransportEnds> ends = app.script->newest();
    ASSERT_NE(ends, nullptr);
    app.frame();
    (void)take_reliable(*ends);
    // A second frame without a welcome must stay silent, which shows that the autoplay join waits
    // for the server and not merely for an open connection.
    app.frame();
    EXPECT_TRUE(take_reliable(*ends).empty()) << "not before the welcome";
    online::test::send_server(*ends, online::test::welcome(), app.now());
    // NOTE: the welcome reaches the client on the connection's own thread, so the join is
    // awaited over frames; a few more frames then show that it is sent only once.
    std::vector<std::vector<std::uint8_t>> sent;
    for (int i = 0; i < 300 && sent.empty(); ++i) {
        app.frame();
        sent = take_reliable(*ends);
    }
    for (int i = 0; i < 5; ++i) {
        app.frame();
        // Later messages are appended to the first ones, so a repeated join would make the list
        // longer than the single entry expected below.
        for (std::vector<std::uint8_t>& more : take_reliable(*ends)) {
            sent.push_back(std::move(more));
        }
    }
    // The test provides no roster, so the autoplay join names no hero: it carries class id 0, and
    // `PlayingAs` stays without a class name even though an account is signed in.
    EXPECT_EQ(sent, (std::vector<std::vector<std::uint8_t>>{test::bytes_of(
                        protocol::client::JoinQueue{protocol::Bracket::TwoVsTwo, 0, true})}));
    EXPECT_EQ(app.app().world().resource<Joining>().kind, JoinKind::Queue);
    EXPECT_FALSE(app.app().world().resource<PlayingAs>().class_name.has_value());
}

/// Connects, is welcomed and lets the server seat the player in an arena; the server's end.
std::shared_ptr<net::TransportEnds> enter_match(NetApp& app) {
    std::shared_ptr<net::TransportEnds> ends = app.connect_welcomed();
    // Unlike the town entry in `InTown`, the third argument is left out here, and the callers
    // assert that this leads to `Match`. They check the state themselves, since this helper does
    // not.
    online::test::send_server(*ends, online::test::entry_message(online::test::hero_entry(5, 1)),
                              app.now());
    app.frame();
    app.frame();
    return ends;
}

TEST(LobbyLeave, LeavingWhileReconnectingWaitsForTheServerToTakeThePlayerBack) {
    NetApp app;
    const std::shared_ptr<net::TransportEnds> ends = enter_match(app);
    ASSERT_EQ(app.state(), AppState::Match);
    // The failure is queued before the connection drops, so the next attempt to connect fails and
    // the client is still `Reconnecting` when the leave is requested.
    app.script->fail_next(net::NetConnect{"down"});
    online::test::drop_connection(*ends);
    app.frame();
    ASSERT_TRUE(std::holds_alternative<online::status::Reconnecting>(app.net().status));
    (void)take_reliable(*ends);

    app.app().world().resource<LeaveRequested>().is_requested = true;
    app.frame();
    // With no live connection the leave cannot be sent, so it is kept in `leave_on_rejoin`. The
    // request itself is used up in the same frame, and the player still reaches the lobby one
    // frame later.
    EXPECT_TRUE(app.net().leave_on_rejoin);
    EXPECT_TRUE(take_reliable(*ends).empty());
    EXPECT_FALSE(app.app().world().resource<LeaveRequested>().is_requested);
    app.frame();
    EXPECT_EQ(app.state(), AppState::Lobby);
}

TEST(LobbyLeave, LeavingALiveMatchSendsTheLeaveAndGoesToTheLobby) {
    NetApp app;
    const std::shared_ptr<net::TransportEnds> ends = enter_match(app);
    ASSERT_EQ(app.state(), AppState::Match);
    (void)take_reliable(*ends);
    app.app().world().resource<LeaveRequested>().is_requested = true;
    app.frame();
    EXPECT_EQ(
        take_reliable(*ends),
        (std::vector<std::vector<std::uint8_t>>{test::bytes_of(protocol::client::LeaveWorld{})}));
    // The leave goes out in the first frame, but the new state is only checked after a second one,
    // because a requested state takes effect on a later frame.
    app.frame();
    EXPECT_EQ(app.state(), AppState::Lobby);
}

}  // namespace lobby_flow_test
}  // namespace
}  // namespace vornhall::play
