// The queue line's text, answering a found match, and the notice of a return to the front.

#include "client/play/lobby/queue.hpp"

#include <chrono>
#include <memory>

#include <gtest/gtest.h>

#include "engine/app/app.hpp"

#include "client/play/lobby/tests/lobby_fixture.hpp"
#include "content/sounds/resolved_sounds.hpp"

namespace vornhall::play {
namespace {
namespace queue_test {

using namespace std::chrono_literals;
using protocol::Bracket;

TEST(DescribeQueueStatus, NamesTheQueueAndCountsTheWait) {
    // A fixed now keeps the texts independent of the real clock, with room for the longest wait
    // below, 3'725 s.
    const net::Clock::time_point now = net::Clock::time_point{} + 10'000s;
    struct Case {
        QueueState queue;
        std::optional<std::string> text;
    };
    // Minutes never roll over into hours: 3'725'000 ms is 62 minutes and 5 seconds, shown as
    // 62:05. Part seconds are cut off, so 7'999 ms reads 0:07. A start 5 s in the future reads
    // 0:00, not a negative time. Being at the front does not alter the text.
    const Case cases[] = {
        {QueueState{queue_state::Idle{}}, std::nullopt},
        {QueueState{queue_state::Queued{now, true, false, Bracket::OneVsOne}}, "Rated 1v1 · 0:00"},
        {QueueState{queue_state::Queued{now - 60s, true, false, Bracket::OneVsOne}},
         "Rated 1v1 · 1:00"},
        {QueueState{queue_state::Queued{now - 3'725'000ms, false, true, Bracket::TwoVsTwo}},
         "Unrated 2v2 · 62:05"},
        {QueueState{queue_state::Queued{now - 7'999ms, false, false, Bracket::SoloShuffle}},
         "Unrated Solo Shuffle · 0:07"},
        {QueueState{queue_state::Queued{now + 5s, true, false, Bracket::ThreeVsThree}},
         "Rated 3v3 · 0:00"},
        {QueueState{queue_state::MatchFound{now, 20s, false, false, Bracket::SoloShuffle}},
         "Your unrated Solo Shuffle is ready"},
        {QueueState{queue_state::MatchFound{now, 20s, true, true, Bracket::ThreeVsThree}},
         "Your rated 3v3 is ready"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(describe_queue_status(c.queue, now), c.text);
    }
}

/// A world with a live session and the queue, to run the answers in.
class Answering : public ::testing::Test {
protected:
    void SetUp() override {
        // Fills in `ends`, which is null until then; `sent` dereferences it, so this must come
        // first.
        world.insert_resource(test::connected_net(ends));
        world.insert_resource(QueueState{queue_state::MatchFound{}});
    }
    // Takes the messages out as it reads them, so each call returns only those sent since the last
    // one.
    std::vector<std::vector<std::uint8_t>> sent() { return online::test::take_reliable(*ends); }
    void press(bool accept) {
        if (accept) {
            // A failed assertion here leaves `press` only; the test that called it goes on.
            ASSERT_TRUE(world.run_system_once(queue::accept).has_value());
        } else {
            ASSERT_TRUE(world.run_system_once(queue::decline).has_value());
        }
    }
    // Valid only while a match is found, because `std::get` throws for any other state.
    [[nodiscard]] bool answered() {
        return std::get<queue_state::MatchFound>(world.resource<QueueState>().state).answered;
    }

    std::shared_ptr<net::TransportEnds> ends;
    ecs::World world;
    const std::vector<std::uint8_t> yes = test::bytes_of(protocol::client::AnswerMatchFound{true});
    const std::vector<std::uint8_t> no = test::bytes_of(protocol::client::AnswerMatchFound{false});
};

TEST_F(Answering, AcceptingTwiceSendsOneAcceptance) {
    press(true);
    // The first acceptance set the mark, and the mark blocks every later answer, an acceptance or
    // a decline.
    press(true);
    EXPECT_EQ(sent(), (std::vector<std::vector<std::uint8_t>>{yes}));
    EXPECT_TRUE(answered());
    press(false);
    EXPECT_TRUE(sent().empty()) << "no decline after accepting";
}

// A decline sets no mark, so each press goes out and the player can still change their mind: two
// declines and then an acceptance give no, no, yes.
TEST_F(Answering, DecliningTwiceSendsTwoAndAnAcceptStillFollows) {
    press(false);
    press(false);
    EXPECT_FALSE(answered());
    press(true);
    EXPECT_EQ(sent(), (std::vector<std::vector<std::uint8_t>>{no, no, yes}));
}

TEST_F(Answering, NothingGoesOutWithoutASessionOrAFoundMatch) {
    // The two conditions are taken one at a time: first a found match without a session, then a
    // session without a found match.
    world.resource<online::NetState>().session.reset();
    press(true);
    press(false);
    // The mark is set only when an answer is really sent; set here, it would block the press after
    // reconnecting.
    EXPECT_FALSE(answered()) << "a press once connected still answers";
    world.resource<QueueState>().state = queue_state::Queued{};
    // With a live session back, the queued state alone must hold the answers back.
    world.insert_resource(test::connected_net(ends));
    press(true);
    press(false);
    EXPECT_TRUE(sent().empty());
}

TEST(AnnounceRequeue, TellsOncePerReturnToTheFront) {
    ecs::App app;
    app.add_plugins(ecs::MinimalPlugins{});
    content::sounds::ResolvedSounds sounds;
    sounds.error = "Error";
    app.insert_resource(std::move(sounds));
    app.add_plugins(QueuePlugin{});
    app.add_message<online::ServerEvent>()
        .init_resource<test::Heard>()
        .add_systems(ecs::Update, test::collect_heard);
    app.update();
    const queue_state::Queued front{{}, true, true, Bracket::TwoVsTwo};
    const queue_state::Queued behind{{}, true, false, Bracket::TwoVsTwo};
    struct Step {
        QueueState queue;
        // The running total since the start, not the notices of this step.
        std::size_t notices;
    };
    // A notice comes when the front flag turns on, whatever came before. The repeated front adds
    // none, a found match in between allows a second, and a spell further back allows the third.
    const Step steps[] = {
        {QueueState{front}, 1},
        {QueueState{front}, 1},  // a further queued event at the front
        {QueueState{queue_state::MatchFound{}}, 1},
        {QueueState{front}, 2},
        {QueueState{behind}, 2},
        {QueueState{front}, 3},
    };
    // Each step writes the resource, even with an equal value, so the second step shows that a
    // write alone gives no notice.
    for (const Step& step : steps) {
        *app.world().resource_mut<QueueState>() = step.queue;
        app.update();
        EXPECT_EQ(app.world().resource<test::Heard>().toasts.size(), step.notices);
    }
    const test::Heard& heard = app.world().resource<test::Heard>();
    EXPECT_EQ(heard.toasts.back(), (Toast{std::string(requeue_notice), 5.0f, ToastKind::Bad}));
    ASSERT_EQ(heard.cues.size(), 3u);
    EXPECT_EQ(heard.cues.back().name, "Error");
    EXPECT_EQ(heard.cues.back().channel, wc3::SoundChannel::Interface);
}

TEST(TrackAnswers, AFoundMatchEmptiesTheAnswersAndTheServersAnswersReplaceThem) {
    ecs::App app;
    app.add_plugins(ecs::MinimalPlugins{});
    app.add_message<online::ServerEvent>().add_plugins(QueuePlugin{});
    // Filled with three marks beforehand, so that the first frame shows the old answers replaced
    // and not added to.
    app.world().resource<Answers>().opponents = {true, true, true};
    protocol::server::ReadyAnswers ready;
    ready.seats = {{4, true}, {2, false}};
    ready.marks = {false, true};
    const Answers expected{{TeamSeat{4, true}, TeamSeat{2, false}}, {false, true}};
    const auto found = [] {
        return test::event(session::event_kind::match_found, protocol::server::MatchFound{});
    };
    struct Frame {
        std::vector<session::SessionEvent> events;
        Answers answers;
    };
    // The frames share one app, so each starts from the answers of the one before. Order within a
    // frame decides: a found match and then answers keeps the answers, while the reverse ends
    // empty, as the match clears what came before it.
    const Frame frames[] = {
        {{test::event(session::event_kind::ready_answers, ready)}, expected},
        {{found()}, Answers{}},
        {{found(), test::event(session::event_kind::ready_answers, ready)}, expected},
        {{test::event(session::event_kind::ready_answers, ready), found()}, Answers{}},
        {{test::bare(session::event_kind::closed)}, Answers{}},
    };
    for (const Frame& frame : frames) {
        // All of a frame's events are written before the single update, so they are handled
        // together.
        for (const session::SessionEvent& event : frame.events) {
            app.world().write_message(online::ServerEvent{event});
        }
        app.update();
        EXPECT_EQ(app.world().resource<Answers>(), frame.answers);
    }
}

}  // namespace queue_test
}  // namespace
}  // namespace vornhall::play
