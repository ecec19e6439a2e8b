// The found match's ready prompt on a clock the test moves: its title and attention, the
// countdown turning urgent with one reminder, answering through the buttons and the window
// keys, the seats filling in as the server reports answers, and where and how long it shows.

#include "client/play/lobby/ready_prompt.hpp"

#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "client/play/lobby/tests/prompt_fixture.hpp"
#include "client/toolkit/tests/toolkit_fixtures.hpp"
#include "content/pack/lookups.hpp"

namespace vornhall::play {
namespace {
namespace ready_prompt_test {

using namespace std::chrono_literals;
using protocol::Bracket;

// Both answers are encoded once and compared as raw bytes against the whole of `rig.sent()`, so a
// check covers the message as well as how many went out. Reading `rig.sent()` also empties it:
// after one accepted answer has been read, the next read in the same test is expected to be empty.
const std::vector<std::uint8_t> ready_yes =
    test::bytes_of(protocol::client::AnswerMatchFound{true});
const std::vector<std::uint8_t> ready_no =
    test::bytes_of(protocol::client::AnswerMatchFound{false});

// The table varies the two parts of the title, rated or unrated and the bracket's name. Every case
// gets its own rig, so a title or an attention text left by the case before can't satisfy the
// checks.
TEST(ReadyPrompt, TheTitleNamesTheMatchAndTheWindowAsksForAttention) {
    struct Case {
        bool rated;
        Bracket bracket;
        std::string title;
    };
    const Case cases[] = {
        {true, Bracket::TwoVsTwo, "Your rated 2v2 is ready!"},
        {false, Bracket::OneVsOne, "Your unrated 1v1 is ready!"},
        {true, Bracket::SoloShuffle, "Your rated Solo Shuffle is ready!"},
    };
    for (const Case& c : cases) {
        test::PromptRig rig;
        // The first duration is the whole answer window, the second what is left of it now.
        // Passing 30 s and 15 s elsewhere gives a half-full bar, while here the two are equal.
        rig.find_match(20s, 20s, c.rated, c.bracket);
        rig.frames(2);
        const ecs::Entity root = rig.one<queue::Prompt>();
        ASSERT_FALSE(root.is_null());
        EXPECT_TRUE(rig.has_text_under(root, c.title));
        // The window's attention request carries the title word for word, so the two texts have to
        // change together.
        EXPECT_EQ(rig.attention().match_ready, c.title);
        // `Confirmable` on the root is what lets the confirm key accept. `Dismissable` has to be
        // missing, or Escape would act on the prompt.
        EXPECT_NE(rig.world().get<Confirmable>(root), nullptr);
        EXPECT_EQ(rig.world().get<Dismissable>(root), nullptr) << "Escape never leaves the queue";
    }
}

// The clock is set from the match's own deadline for each step, which makes the expected values
// exact. The steps run in order on one prompt, so the test also shows what is remembered between
// them: the reminder count reaches 1 at ten seconds and stays there.
TEST(ReadyPrompt, TheCountdownTurnsUrgentAtTenSecondsAndRemindsOnce) {
    test::PromptRig rig;
    content::sounds::ResolvedSounds sounds;
    sounds.match_found = "ReadyCheck";
    rig.world().insert_resource(std::move(sounds));
    rig.find_match(30s, 15s);
    rig.frames(2);
    const ecs::Entity root = rig.one<queue::Prompt>();
    struct Step {
        std::chrono::nanoseconds left;
        std::string line;
        bool urgent;
        std::size_t reminders;
        float bar;
    };
    // Seconds are rounded up, so 10.2 s left reads "11 s" and is still calm, while exactly 10 s is
    // already urgent. The bar is the share of the 30 s window: 10.2 / 30 gives 34, 5 / 30 gives
    // 16.67. Past the deadline both the line and the bar stop at zero instead of going negative.
    const Step steps[] = {
        {15s, "Enter within 15 s, or you leave the queue.", false, 0, 50.0f},
        {10'200ms, "Enter within 11 s, or you leave the queue.", false, 0, 34.0f},
        {10s, "Enter within 10 s, or you leave the queue.", true, 1, 100.0f / 3.0f},
        {5s, "Enter within 5 s, or you leave the queue.", true, 1, 100.0f / 6.0f},
        {-2s, "Enter within 0 s, or you leave the queue.", true, 1, 0.0f},
        {-60s, "Enter within 0 s, or you leave the queue.", true, 1, 0.0f},
    };
    // A negative `left` puts the clock after the deadline: -2 s means two seconds late.
    for (const Step& step : steps) {
        *rig.clock =
            std::get<queue_state::MatchFound>(rig.world().resource<QueueState>().state).deadline -
            step.left;
        rig.frames(2);
        EXPECT_EQ(rig.text_of<queue::PromptLine>(), step.line);
        EXPECT_EQ(rig.world().get<ui::TextColor>(rig.one<queue::PromptLine>())->color,
                  step.urgent ? ready_look::urgent : ready_look::line)
            << step.line;
        // Cues pile up in `heard()` over the whole test, so a reminder repeated on a later frame
        // or step would show here as a count above 1.
        EXPECT_EQ(rig.heard().cues.size(), step.reminders) << step.line;
        EXPECT_NEAR(rig.bar_under(root), step.bar, 0.01f) << step.line;
    }
    EXPECT_EQ(rig.one<queue::Prompt>(), root) << "the prompt waits for the server's verdict";
    ASSERT_FALSE(rig.heard().cues.empty());
    EXPECT_EQ(rig.heard().cues[0].name, "ReadyCheck");
    EXPECT_EQ(rig.heard().cues[0].channel, wc3::SoundChannel::Interface);

    // A new found match after the server ended this one reminds again.
    rig.world().resource<QueueState>().state = queue_state::Idle{};
    // This frame runs with no match found, so the prompt sees the old match end before the next
    // one arrives. The new match starts with 9 s left, already under the ten-second mark, and so
    // reminds at once and brings the total to 2.
    rig.frames(1);
    rig.find_match(20s, 9s);
    rig.frames(3);
    EXPECT_EQ(rig.heard().cues.size(), 2u);
}

// Follows one accepted match through its stages: buttons offered, accepted by key, waiting, then
// counting the others. Accepting changes what the prompt offers but doesn't close it, so the root
// entity stays the same throughout.
TEST(ReadyPrompt, AcceptingHidesTheButtonsEmptiesTheBarAndCountsTheAnswers) {
    test::PromptRig rig;
    rig.find_match(30s, 20s);
    rig.frames(2);
    const ecs::Entity root = rig.one<queue::Prompt>();
    ASSERT_FALSE(root.is_null());
    EXPECT_FALSE(rig.is_hidden(rig.one<queue::PromptButtons>()));

    // The key goes straight to the root, and nothing may be sent even when the prompt is dismissed
    // this way.
    rig.key<Dismiss>(root);
    EXPECT_TRUE(rig.sent().empty()) << "dismissing the window does not decline";
    rig.key<Confirm>(root);
    rig.frames(1);
    EXPECT_EQ(rig.sent(), (std::vector<std::vector<std::uint8_t>>{ready_yes}));
    EXPECT_TRUE(rig.is_hidden(rig.one<queue::PromptButtons>()));
    EXPECT_EQ(rig.bar_under(root), 0.0f);
    EXPECT_EQ(rig.text_of<queue::PromptLine>(), "Waiting for everyone else\u2026");
    EXPECT_EQ(rig.world().get<ui::TextColor>(rig.one<queue::PromptLine>())->color,
              ready_look::line);
    // The attention request is withdrawn on accepting, although the prompt itself is still on
    // screen.
    EXPECT_FALSE(rig.attention().match_ready.has_value());
    EXPECT_TRUE(rig.has_text_under(root, "Your rated 2v2 is ready!")) << "the title stays";

    // The line adds both sides together: two ready seats of two, plus one ready mark of two, gives
    // "3 of 4 ready".
    protocol::server::ReadyAnswers ready;
    ready.seats = {{3, true}, {1, true}};
    ready.marks = {true, false};
    rig.send({test::event(session::event_kind::ready_answers, ready)});
    rig.frames(1);
    EXPECT_EQ(rig.text_of<queue::PromptLine>(), "3 of 4 ready");

    // The three ways to answer are tried again on the accepted prompt. The leave button matters
    // most here: a decline after the accept would contradict what the server was already told.
    rig.click(root, "Enter Zizor");
    rig.click(root, "Leave Queue");
    rig.key<Confirm>(root);
    EXPECT_TRUE(rig.sent().empty()) << "answered once; no decline after accepting";
}

// Walks the clock across the deadline in fine steps. With 1 s left at the start the line is urgent
// in all of them, so what changes is whether an answer is still offered.
TEST(ReadyPrompt, AtItsDeadlineUnansweredItOffersNoAnswerAndWaitsForTheServer) {
    test::PromptRig rig;
    rig.find_match(20s, 1s);
    rig.frames(2);
    const ecs::Entity root = rig.one<queue::Prompt>();
    ASSERT_FALSE(root.is_null());
    const net::Clock::time_point deadline =
        std::get<queue_state::MatchFound>(rig.world().resource<QueueState>().state).deadline;
    struct Step {
        std::chrono::nanoseconds left;
        std::string line;
        bool offered;
    };
    // The window is open strictly before the deadline: with 1 ns left the line still rounds up to
    // 1 s and the buttons show, at exactly 0 they are gone.
    const Step steps[] = {
        {1ns, "Enter within 1 s, or you leave the queue.", true},
        {0ns, "Enter within 0 s, or you leave the queue.", false},
        {-1ms, "Enter within 0 s, or you leave the queue.", false},
        {-90s, "Enter within 0 s, or you leave the queue.", false},
    };
    for (const Step& step : steps) {
        *rig.clock = deadline - step.left;
        rig.frames(1);
        SCOPED_TRACE(step.left.count());
        EXPECT_EQ(rig.one<queue::Prompt>(), root) << "the prompt waits for the server's verdict";
        EXPECT_EQ(rig.text_of<queue::PromptLine>(), step.line);
        EXPECT_EQ(rig.world().get<ui::TextColor>(rig.one<queue::PromptLine>())->color,
                  ready_look::urgent);
        EXPECT_EQ(rig.is_hidden(rig.one<queue::PromptButtons>()), !step.offered);
        // The bar is checked in the shut steps, where it has to be exactly zero. With 1 ns left it
        // may still hold a tiny fraction.
        if (!step.offered) {
            EXPECT_EQ(rig.bar_under(root), 0.0f);
        }
    }

    // Neither the key nor a button still answers a shut window, nor gives up the queue.
    rig.key<Confirm>(root);
    rig.click(root, "Enter Zizor");
    rig.click(root, "Leave Queue");
    rig.frames(1);
    EXPECT_TRUE(rig.sent().empty());
    // A shut window isn't recorded as an answer. `answered` stays false and the buttons are hidden
    // because of the clock, so the two reasons for hiding them must be kept apart.
    const auto& found = std::get<queue_state::MatchFound>(rig.world().resource<QueueState>().state);
    EXPECT_FALSE(found.answered);
    EXPECT_TRUE(rig.is_hidden(rig.one<queue::PromptButtons>()));

    // A match found again in its place is answered as before.
    rig.find_match(20s, 20s);
    // The new match replaces the old state directly, with no idle frame between. The buttons come
    // back because its deadline lies ahead of the clock, and the same root entity still takes the
    // confirm key.
    rig.frames(1);
    EXPECT_FALSE(rig.is_hidden(rig.one<queue::PromptButtons>()));
    rig.key<Confirm>(root);
    EXPECT_EQ(rig.sent(), (std::vector<std::vector<std::uint8_t>>{ready_yes}));
}

// Declining doesn't lock the prompt as accepting does: two clicks send two declines, and an accept
// can still follow. The second half takes the session away to check that an answer that can't be
// sent isn't counted as given.
TEST(ReadyPrompt, TheButtonsAnswerAndNothingGoesOutWithoutASession) {
    test::PromptRig rig;
    rig.find_match(30s, 20s);
    rig.frames(2);
    const ecs::Entity root = rig.one<queue::Prompt>();
    rig.click(root, "Leave Queue");
    rig.click(root, "Leave Queue");
    EXPECT_EQ(rig.sent(), (std::vector<std::vector<std::uint8_t>>{ready_no, ready_no}))
        << "the prompt stays until the server's answer";
    EXPECT_EQ(rig.one<queue::Prompt>(), root);

    online::NetState& net = rig.world().resource<online::NetState>();
    std::optional<session::GameSession> session = std::move(net.session);
    // Moving from an optional leaves it engaged with a moved-from value, so it has to be reset for
    // the world to really have no session.
    net.session.reset();
    rig.click(root, "Enter Zizor");
    rig.key<Confirm>(root);
    // If `answered` were set here, the player would be stuck on a waiting prompt though the server
    // had heard nothing.
    EXPECT_FALSE(
        std::get<queue_state::MatchFound>(rig.world().resource<QueueState>().state).answered);
    EXPECT_TRUE(rig.attention().match_ready.has_value());
    rig.world().resource<online::NetState>().session = std::move(session);
    rig.frames(1);
    rig.click(root, "Enter Zizor");
    // Exactly one accept is expected: the click and the key tried without a session were not
    // stored up to be sent later.
    EXPECT_EQ(rig.sent(), (std::vector<std::vector<std::uint8_t>>{ready_yes}));
}

// The attention text lives outside the prompt's entities, so removing them doesn't clear it. The
// test checks that it goes in three situations: left over with no match found, after a match ends
// in town, and after the match ends in a state where no prompt is shown.
TEST(ReadyPrompt, ItGoesWhenTheMatchEndsAndNeverLeavesAnAttentionBehind) {
    test::PromptRig rig;
    rig.attention().match_ready = "Your rated 3v3 is ready!";
    // Counted before the first frame, so even an empty or hidden root spawned without a found
    // match would be noticed.
    const std::size_t entities = rig.world().entity_count();
    rig.frames(2);
    EXPECT_EQ(rig.world().entity_count(), entities) << "nothing spawned while not found";
    EXPECT_FALSE(rig.attention().match_ready.has_value()) << "a stale text is cleared";

    rig.find_match(30s, 20s);
    rig.frames(2);
    ASSERT_EQ(rig.all<queue::Prompt>().size(), 1u);
    rig.world().resource<QueueState>().state = queue_state::Queued{};
    rig.frames(2);
    EXPECT_TRUE(rig.all<queue::Prompt>().empty());
    EXPECT_FALSE(rig.attention().match_ready.has_value());

    // Where the prompt does not run (the between screen), the request is still withdrawn.
    rig.find_match(30s, 20s);
    rig.frames(2);
    rig.go(AppState::Lobby);
    EXPECT_TRUE(rig.all<queue::Prompt>().empty()) << "leaving the world takes the prompt";
    // The match ends after the prompt is already gone, so the clearing can't depend on a prompt
    // being there to do it.
    rig.world().resource<QueueState>().state = queue_state::Idle{};
    rig.frames(1);
    EXPECT_FALSE(rig.attention().match_ready.has_value());
}

// `Match` appears twice because the state alone doesn't decide: someone watching from the stands
// gets the prompt, someone fighting doesn't. A match is found in all four cases, so a missing
// prompt comes from the place and not from the queue.
TEST(ReadyPrompt, ShowsInTheTownOrFromTheStandsOnly) {
    struct Case {
        AppState state;
        bool watching;
        bool shown;
    };
    const Case cases[] = {
        {AppState::Town, false, true},
        {AppState::Match, true, true},
        {AppState::Match, false, false},
        {AppState::Lobby, false, false},
    };
    for (const Case& c : cases) {
        test::PromptRig rig;
        rig.go(c.state);
        rig.world().insert_resource(Stands{c.watching});
        rig.find_match(30s, 20s);
        rig.frames(2);
        EXPECT_EQ(rig.all<queue::Prompt>().size(), c.shown ? 1u : 0u)
            << static_cast<int>(c.state) << " watching " << c.watching;
    }
}

/// The seat rows as the tests read them: one letter per child: "R" a gold seat, "r" a gold
/// seat with a portrait, "w" a waiting seat, "v" the "vs" text.
class PromptSeats : public ::testing::Test {
protected:
    // Gives both classes a portrait path but makes just the mage's image ready, which leaves the
    // warrior as the class whose portrait is still pending. The loader is shared with the world's
    // `IconSource`, so a test can finish that image later.
    void SetUp() override {
        const content::Pack& pack = *rig.world().resource<Content>().pack;
        mage = pack.class_ids.at("mage");
        warrior = pack.class_ids.at("warrior");
        content::visuals::Visuals visuals;
        content::visuals::ClassVisuals mage_look;
        mage_look.portrait = "portraits/mage.blp";
        visuals.classes[mage] = mage_look;
        content::visuals::ClassVisuals warrior_look;
        warrior_look.portrait = "portraits/warrior.blp";
        visuals.classes[warrior] = warrior_look;
        rig.world().insert_resource(std::move(visuals));
        rig.world().insert_resource(IconSource{loader});
        loader->ready("portraits/mage.blp", 7);
        rig.find_match(30s, 20s);
        rig.frames(2);
        row = rig.one<queue::PromptSeats>();
        ASSERT_FALSE(row.is_null());
    }
    // Delivers the answers as a server event and runs one frame, after which the row can be read.
    // Each report is the full state of both sides, not an addition to the last.
    void answer(std::vector<protocol::ReadySeat> seats, std::vector<bool> marks) {
        protocol::server::ReadyAnswers ready;
        ready.seats = std::move(seats);
        ready.marks = std::move(marks);
        rig.send({test::event(session::event_kind::ready_answers, std::move(ready))});
        rig.frames(1);
    }
    // Reads a seat from what is drawn: the border colour says ready or waiting, a child entity
    // says there is a portrait. A waiting seat with a portrait becomes "?", which no expected
    // string contains, so showing a teammate's class too early fails the test.
    std::string seats() {
        std::string shown;
        for (const ecs::Entity child : rig.world().children_of(row)) {
            if (rig.world().get<ui::Text>(child) != nullptr) {
                EXPECT_EQ(rig.world().get<ui::Text>(child)->value, "vs");
                shown += 'v';
                continue;
            }
            const ui::BorderColor border = *rig.world().get<ui::BorderColor>(child);
            const bool is_gold = border == ui::BorderColor::all(prompt_look::gold);
            const bool has_portrait = !rig.world().children_of(child).empty();
            if (has_portrait) {
                const ecs::Entity icon = rig.world().children_of(child).front();
                // Both portraits are readied with the number 7 in these tests, so one handle fits
                // every seat that has an icon.
                EXPECT_EQ(rig.world().get<ui::ImageNode>(icon)->image,
                          (render::Handle<render::Image>{7, 0}));
            }
            shown += is_gold ? (has_portrait ? 'r' : 'R') : (has_portrait ? '?' : 'w');
        }
        return shown;
    }

    test::PromptRig rig;
    std::shared_ptr<toolkit::test::TableIcons> loader =
        std::make_shared<toolkit::test::TableIcons>();
    content::ClassId mage = 0;
    content::ClassId warrior = 0;
    ecs::Entity row;
};

TEST_F(PromptSeats, TeammatesShowTheirClassOnlyOnceReadyAndOpponentsNever) {
    EXPECT_EQ(seats(), "") << "no answers reported yet";
    struct Case {
        std::vector<protocol::ReadySeat> team;
        std::vector<bool> opponents;
        std::string shown;
    };
    // Opponents are reported as bare marks, so a ready one is "R" without a portrait, and with no
    // marks the "vs" is left out too. In the third case two ready mages give "rr", then "v", then
    // "Rw". The cases share one rig, so leftovers from an earlier row would show up as extra
    // letters.
    const Case cases[] = {
        {{{mage, true}, {mage, false}}, {}, "rw"},
        {{}, {false, true, false}, "vwRw"},
        {{{mage, true}, {mage, true}}, {true, false}, "rrvRw"},
        {{{200, true}, {mage, false}}, {true}, "RwvR"},  // a class the pack doesn't hold
    };
    for (const Case& c : cases) {
        answer(c.team, c.opponents);
        EXPECT_EQ(seats(), c.shown);
    }
}

// The identity of the first child tells whether the row was rebuilt: a rebuild spawns new
// entities, an untouched row keeps them. A pending portrait must cause one rebuild when it
// arrives, not one on each frame of the wait.
TEST_F(PromptSeats, APortraitOnItsWayFillsInWhenItComesWithoutOtherRebuilds) {
    answer({{warrior, true}, {mage, true}}, {});
    EXPECT_EQ(seats(), "Rr") << "the warrior's portrait is on its way";
    const ecs::Entity first = rig.world().children_of(row).front();
    rig.frames(3);
    EXPECT_EQ(rig.world().children_of(row).front(), first) << "no rebuild while it waits";
    loader->ready("portraits/warrior.blp", 7);
    rig.frames(2);
    EXPECT_EQ(seats(), "rr");
    const ecs::Entity rebuilt = rig.world().children_of(row).front();
    rig.frames(3);
    EXPECT_EQ(rig.world().children_of(row).front(), rebuilt) << "steady once every portrait came";
}

}  // namespace ready_prompt_test
}  // namespace
}  // namespace vornhall::play
