// Duel challenges on a clock the test moves: ignored challengers declined unseen, the
// countdown and its end, a second challenger, accepting and declining through the buttons and
// the window keys, the events that end a challenge, and no session.

#include "client/play/lobby/duel.hpp"

#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "client/play/lobby/tests/prompt_fixture.hpp"

namespace vornhall::play {
namespace {
namespace duel_test {

using namespace std::chrono_literals;

// Answers are compared as encoded bytes, so a check of the whole sent list also fixes how many
// messages went out and in what order.
const std::vector<std::uint8_t> yes = test::bytes_of(protocol::client::AnswerDuel{true});
const std::vector<std::uint8_t> no = test::bytes_of(protocol::client::AnswerDuel{false});

// The window is in milliseconds here and in seconds in line_within, so the default 30'000 pairs
// with line_within(30).
session::SessionEvent challenge_from(std::string name, std::uint64_t answer_ms = 30'000) {
    return test::event(session::event_kind::duel_challenge,
                       protocol::server::DuelChallenge{std::move(name), answer_ms});
}

// Holds the prompt's full wording while a challenge waits for its answer; once accepted, the same
// line reads differently and is compared with its own literal.
std::string line_within(std::uint64_t seconds) {
    return "An unrated 1v1 in the arena. Answer within " + std::to_string(seconds) + " s.";
}

/// A rig in the town whose sounds record has the "duel" sound.
class Duel : public ::testing::Test {
protected:
    void SetUp() override {
        content::sounds::ResolvedSounds sounds;
        // The path is given with backslashes and capitals on purpose: the countdown test expects
        // the cue as "sound/interface/duel.wav", so the name must be normalised on its way to the
        // player, while the volume 0.6 passes through unchanged.
        sounds.interface["duel"] = content::sounds::FileSound{"Sound\\Interface\\Duel.WAV", 0.6f};
        rig.world().insert_resource(std::move(sounds));
    }
    // Looks the resource up anew on each call and returns a reference into it, so a check sees the
    // challenge as the last event, click or key left it. Test that it has a value before reading
    // through it.
    [[nodiscard]] const std::optional<duel::Pending>& held() {
        return rig.world().resource<Challenge>().pending;
    }
    test::PromptRig rig;
};

TEST_F(Duel, AnIgnoredChallengerIsDeclinedAtOnceAndNeverShown) {
    struct Case {
        std::string ignored;
        std::string challenger;
        bool declined;
    };
    const Case cases[] = {
        {"mage", "Mage", true},
        {"Mage", "MAGE", true},
        {"Ilsa", "\u00cdlsa", false},       // an accented I is another letter
        {"\u00edlsa", "\u00cdlsa", false},  // and non-ASCII letters are not folded
        {"mage", "mage ", false},           // no trimming
    };
    for (const Case& c : cases) {
        // The cases share one rig, so the ignore list, the held challenge and the recorded cues
        // are put back first. A case that is not declined leaves all three behind, and the next
        // declined case would then fail its checks for emptiness. The sent messages need no reset,
        // because reading them with sent() also takes them out.
        rig.world().insert_resource(Ignored{{c.ignored}});
        rig.world().resource<Challenge>() = Challenge{};
        rig.heard().cues.clear();
        rig.send({challenge_from(c.challenger)});
        // Frames run before the checks so that a prompt, a cue or an attention line would have had
        // its chance to appear; their absence then means something.
        rig.frames(2);
        if (c.declined) {
            EXPECT_EQ(rig.sent(), (std::vector<std::vector<std::uint8_t>>{no})) << c.challenger;
            EXPECT_FALSE(held().has_value());
            EXPECT_TRUE(rig.all<duel::Prompt>().empty());
            EXPECT_TRUE(rig.heard().cues.empty());
            EXPECT_FALSE(rig.attention().duel_challenge.has_value());
        } else {
            EXPECT_TRUE(rig.sent().empty()) << c.challenger;
            ASSERT_TRUE(held().has_value());
            EXPECT_EQ(rig.text_of<duel::PromptLine>(), line_within(30));
            EXPECT_EQ(rig.attention().duel_challenge, c.challenger + " challenges you to a duel!");
        }
    }

    // An ignored challenger's challenge leaves a held one alone.
    rig.world().insert_resource(Ignored{{"Bo"}});
    // The last case's "mage " is still held at this point, so Ana first takes its place. She is
    // not ignored and gets no answer, which leaves the refusal of "bo" as the one message expected
    // below.
    rig.send({challenge_from("Ana")});
    rig.send({challenge_from("bo")});
    ASSERT_TRUE(held().has_value());
    EXPECT_EQ(held()->challenger, "Ana");
    EXPECT_EQ(rig.sent(), (std::vector<std::vector<std::uint8_t>>{no}));

    // Without a session it is dropped unanswered.
    rig.world().resource<online::NetState>().session.reset();
    // Bo is still on the ignore list, so this checks the ignored path with no session to refuse
    // through: the challenge must neither fail nor replace Ana's.
    rig.send({challenge_from("Bo")});
    EXPECT_EQ(held()->challenger, "Ana");
}

TEST_F(Duel, TheCountdownShowsWholeSecondsAndThePromptGoesAtTheDeadline) {
    rig.send({challenge_from("Bo", 30'000)});
    rig.frames(1);
    const ecs::Entity root = rig.one<duel::Prompt>();
    ASSERT_FALSE(root.is_null());
    EXPECT_TRUE(rig.has_text_under(root, "Bo challenges you to a duel!"));
    EXPECT_NE(rig.world().get<Confirmable>(root), nullptr);
    EXPECT_NE(rig.world().get<Dismissable>(root), nullptr);
    EXPECT_EQ(rig.text_of<duel::PromptLine>(), line_within(30));
    // The bar is a percentage of the answer window that remains, so it starts at 100.
    EXPECT_NEAR(rig.bar_under(root), 100.0f, 0.01f);
    ASSERT_EQ(rig.heard().cues.size(), 1u);
    EXPECT_EQ(rig.heard().cues[0].name, "sound/interface/duel.wav");
    EXPECT_EQ(rig.heard().cues[0].volume, 0.6f);
    EXPECT_EQ(rig.heard().cues[0].channel, wc3::SoundChannel::Interface);
    EXPECT_FALSE(rig.heard().cues[0].position.has_value());

    // Half a second is left of 30 s. The text rounds up, so it reads 1 s and not 0, while the bar
    // is not rounded: 0.5 / 30 of 100 is 100 / 60, about 1.67.
    rig.advance(29'500ms);
    rig.frames(1);
    EXPECT_EQ(rig.text_of<duel::PromptLine>(), line_within(1));
    EXPECT_NEAR(rig.bar_under(root), 100.0f / 60.0f, 0.01f);
    // This brings the clock to exactly 30 s, so the deadline itself already counts as over.
    rig.advance(500ms);
    rig.frames(1);
    EXPECT_TRUE(rig.all<duel::Prompt>().empty()) << "gone at the deadline";
    EXPECT_FALSE(rig.attention().duel_challenge.has_value());
    // Running out of time only takes the prompt and its attention away. The client sends no
    // refusal of its own, and the challenge stays held until an event such as duel_challenge_over
    // clears it.
    EXPECT_TRUE(held().has_value()) << "held until the server ends it";
    EXPECT_TRUE(rig.sent().empty());
}

// With a window of 0 ms the deadline is reached on arrival, so the rule that hides an expired
// prompt applies before one is ever built. The challenge is held all the same, as after an
// ordinary timeout.
TEST_F(Duel, AWindowOfNothingIsHeldButNeverShown) {
    rig.send({challenge_from("Bo", 0)});
    rig.frames(2);
    ASSERT_TRUE(held().has_value());
    EXPECT_TRUE(rig.all<duel::Prompt>().empty());
    EXPECT_FALSE(rig.attention().duel_challenge.has_value());
}

TEST_F(Duel, ASecondChallengerRebuildsThePromptAndRestartsTheTimer) {
    rig.send({challenge_from("Bo")});
    rig.frames(1);
    const ecs::Entity first = rig.one<duel::Prompt>();
    // 20 of Bo's 30 seconds pass first. Had the timer carried over, the new prompt would read 10 s
    // with a bar near 33 instead of 30 s and 100.
    rig.advance(20s);
    rig.send({challenge_from("Cleric")});
    rig.frames(1);
    const ecs::Entity second = rig.one<duel::Prompt>();
    ASSERT_FALSE(second.is_null());
    // The prompt must be a new entity, not the old one with new text, so a stored root from before
    // the second challenge is out of date.
    EXPECT_NE(second, first);
    EXPECT_EQ(rig.world().get<duel::Prompt>(second)->challenger, "Cleric");
    EXPECT_TRUE(rig.has_text_under(second, "Cleric challenges you to a duel!"));
    EXPECT_EQ(rig.text_of<duel::PromptLine>(), line_within(30));
    EXPECT_NEAR(rig.bar_under(second), 100.0f, 0.01f);
    EXPECT_EQ(rig.attention().duel_challenge, "Cleric challenges you to a duel!");

    rig.click(second, "Accept");
    // The single message also shows that replacing Bo sent him no refusal.
    EXPECT_EQ(rig.sent(), (std::vector<std::vector<std::uint8_t>>{yes}));
    EXPECT_EQ(held()->challenger, "Cleric") << "answering answers the second";
}

TEST_F(Duel, AcceptingThenEscapeSendsNothingMoreAndKeepsEnteringTheArena) {
    rig.send({challenge_from("Bo")});
    rig.frames(1);
    const ecs::Entity root = rig.one<duel::Prompt>();
    // Accepting marks the challenge as answered but keeps it held, because the prompt goes on to
    // show that the arena is being entered.
    rig.key<Confirm>(root);
    rig.frames(1);
    EXPECT_EQ(rig.sent(), (std::vector<std::vector<std::uint8_t>>{yes}));
    EXPECT_TRUE(held()->answered);
    // Once answered, neither the dismiss key nor the two buttons may send anything. A refusal
    // after the acceptance would contradict it.
    rig.key<Dismiss>(root);
    rig.click(root, "Decline");
    rig.click(root, "Accept");
    EXPECT_TRUE(rig.sent().empty());
    // 60 s is well past the 30 s window; an unanswered prompt would be gone by now.
    rig.advance(60s);
    rig.frames(1);
    EXPECT_EQ(rig.one<duel::Prompt>(), root) << "kept past the deadline once accepted";
    EXPECT_EQ(rig.text_of<duel::PromptLine>(), "Entering the arena\u2026");
    EXPECT_TRUE(rig.is_hidden(rig.one<duel::PromptButtons>()));
    EXPECT_EQ(rig.bar_under(root), 0.0f);
    EXPECT_FALSE(rig.attention().duel_challenge.has_value());
}

TEST_F(Duel, DecliningSendsOneRefusalAndEmptiesTheChallenge) {
    // The second pass also shows that a declined challenge leaves nothing behind: the same
    // challenger can ask again and gets a fresh prompt.
    for (const bool by_key : {true, false}) {
        rig.send({challenge_from("Bo")});
        rig.frames(1);
        const ecs::Entity root = rig.one<duel::Prompt>();
        ASSERT_FALSE(root.is_null());
        if (by_key) {
            rig.key<Dismiss>(root);
        } else {
            rig.click(root, "Decline");
        }
        // The challenge is emptied by the answer itself, before the next frame; the prompt is only
        // checked after that frame has run.
        EXPECT_FALSE(held().has_value());
        rig.frames(1);
        EXPECT_TRUE(rig.all<duel::Prompt>().empty());
        // root now names a prompt that is gone. A late key press on it must not send a second
        // refusal, so the list below still holds just one.
        rig.key<Dismiss>(root);
        EXPECT_EQ(rig.sent(), (std::vector<std::vector<std::uint8_t>>{no}));
    }
}

TEST_F(Duel, WorldsAndTheServersEndsDecideWhetherTheChallengeStays) {
    struct Case {
        const char* what;
        session::SessionEvent event;
        bool kept;
    };
    // Entering a world is one event kind with two outcomes: an entry into the town keeps the
    // challenge, an entry into a match drops it, so the handler has to read the entry and not just
    // the kind.
    const Case cases[] = {
        {"the town entered",
         test::event(session::event_kind::world_entered,
                     online::test::entry_message(online::test::hero_entry(5, 1, true))),
         true},
        {"a match entered",
         test::event(session::event_kind::world_entered,
                     online::test::entry_message(online::test::hero_entry(6, 1))),
         false},
        {"the challenge withdrawn", test::bare(session::event_kind::duel_challenge_over), false},
        {"the connection's end", test::bare(session::event_kind::closed), false},
        {"a chat line", test::event(session::event_kind::chat_line, online::test::chat("hi")),
         true},
    };
    for (const Case& c : cases) {
        // A case that keeps its challenge leaves it for the next one; this new challenge replaces
        // it, so each case starts with one held.
        rig.send({challenge_from("Bo")});
        rig.send({c.event});
        EXPECT_EQ(held().has_value(), c.kept) << c.what;
    }
}

TEST_F(Duel, WithoutASessionNothingIsSentAndTheChallengeStays) {
    rig.send({challenge_from("Bo")});
    rig.frames(1);
    const ecs::Entity root = rig.one<duel::Prompt>();
    rig.world().resource<online::NetState>().session.reset();
    rig.click(root, "Accept");
    rig.click(root, "Decline");
    rig.key<Confirm>(root);
    rig.key<Dismiss>(root);
    ASSERT_TRUE(held().has_value());
    // An answer that could not be sent must not be recorded. Marking it answered would switch the
    // prompt to entering the arena and block further tries, though no acceptance had gone out.
    EXPECT_FALSE(held()->answered);
    EXPECT_EQ(rig.one<duel::Prompt>(), root);
}

TEST_F(Duel, ThePromptLivesInTheTownAndItsAttentionGoesElsewhere) {
    rig.send({challenge_from("Bo")});
    rig.frames(1);
    ASSERT_EQ(rig.all<duel::Prompt>().size(), 1u);
    rig.go(AppState::Lobby);
    EXPECT_TRUE(rig.all<duel::Prompt>().empty());
    // The prompt is gone as soon as the state changes, but the attention line is checked only
    // after another frame has had the chance to clear it.
    rig.frames(1);
    EXPECT_FALSE(rig.attention().duel_challenge.has_value());
    EXPECT_TRUE(held().has_value()) << "a change of state leaves the challenge alone";
    rig.go(AppState::Town);
    // The prompt is built again from the challenge that stayed held. The test has not moved the
    // clock, so the deadline is still ahead; after 30 s nothing would come back.
    rig.frames(2);
    EXPECT_EQ(rig.all<duel::Prompt>().size(), 1u);
    EXPECT_EQ(rig.attention().duel_challenge, "Bo challenges you to a duel!");
}

}  // namespace duel_test
}  // namespace
}  // namespace vornhall::play
