// The party invitation prompt in the whole client in the scripted town over the socket-free
// outlet, on the connection's manual clock: the answers as the server hears them (buttons,
// Enter and Escape), the automatic decline at the deadline, a repeated invitation, the
// inviter's portrait, and leaving and re-entering the town.

#include "client/play/lobby/social/invite_prompt.hpp"

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client/play/lobby/social/tests/social_client.hpp"
#include "client/play/shared/clock.hpp"

namespace vornhall::play {
namespace {
namespace invite_prompt_test {

using namespace std::chrono_literals;

// Drives the party invitation prompt through its whole life. The fixture writes an invitation with
// a deadline straight into Social and steps a frame, after which the client's own systems show the
// prompt, count down and send the answer. Time is moved by advancing the connection's clock before
// a frame is stepped, so that frame already sees the new time. The answers heard pile up over a
// test, so each expected list also holds the earlier ones.
class InvitePromptInTown : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(s.enter_town()); }

    // The countdown runs on the connection's clock, which the tests move by hand, so deadlines
    // have to be made from that clock too.
    net::Clock::time_point now() {
        return clock_now(s.world().resource<online::NetState>());
    }
    /// An invitation from `from` arriving now, as the server's message would set it.
    void invite(std::string from) {
        s.social().invite = Invite{std::move(from), now() + invite_window};
        s.step();
    }
    /// Moves the connection's clock on by `by` (a frame is stepped as well).
    void wait(std::chrono::nanoseconds by) {
        s.c.app.advance(by);
        s.step();
    }
    std::vector<bool> answers() {
        std::vector<bool> out;
        for (const auto& answer : s.c.heard<protocol::client::AnswerPartyInvite>()) {
            out.push_back(answer.accept);
        }
        return out;
    }
    std::string countdown() {
        // Without a prompt this gives an empty string, so a missing line shows as a failed
        // comparison and not as a null access.
        const ecs::Entity line = s.first<InviteLine>();
        return line.is_null() ? std::string() : s.world().get<ui::Text>(line)->value;
    }

    test::SocialClient s;
};

TEST_F(InvitePromptInTown, AcceptSendsTrueOnceAndTheInvitationGoes) {
    invite("Bo");
    ASSERT_EQ(s.count<InvitePrompt>(), 1u);
    EXPECT_NE(s.text("Bo invites you to their party!"), ecs::Entity::null());
    s.step();
    EXPECT_EQ(countdown(), "Answer within 60 s.");
    s.click(s.text("Accept"));
    // The extra frames leave room for a second answer, which the one-element list would expose.
    s.step(3);
    EXPECT_EQ(answers(), std::vector<bool>{true});
    EXPECT_FALSE(s.social().invite.has_value());
    EXPECT_EQ(s.count<InvitePrompt>(), 0u);

    invite("Cleric");
    s.click(s.text("Decline"));
    s.step(3);
    EXPECT_EQ(answers(), (std::vector<bool>{true, false}));
    EXPECT_EQ(s.count<InvitePrompt>(), 0u);
}

TEST_F(InvitePromptInTown, EnterAcceptsAndEscapeDeclinesTheTopmostPrompt) {
    struct Case {
        input::KeyCode key;
        bool accept;
    };
    const Case cases[] = {{input::KeyCode::Enter, true},
                          {input::KeyCode::NumpadEnter, true},
                          {input::KeyCode::Escape, false}};
    std::vector<bool> expected;
    for (const Case& test : cases) {
        invite("Bo");
        s.step();
        s.c.tap(test.key);
        s.step(2);
        expected.push_back(test.accept);
        EXPECT_EQ(answers(), expected);
        EXPECT_EQ(s.count<InvitePrompt>(), 0u);
    }
}

TEST_F(InvitePromptInTown, TheDeadlineDeclinesOnceAndTheBarDrainsToIt) {
    invite("Bo");
    wait(30s);
    EXPECT_EQ(countdown(), "Answer within 30 s.");
    // Now 59.5 s have gone; the half second left is rounded up and shown as 1.
    wait(29s + 500ms);
    EXPECT_EQ(countdown(), "Answer within 1 s.");
    // This reaches 60 s exactly, and the deadline itself already counts as passed. Five more
    // frames show that the decline is not repeated.
    wait(500ms);
    s.step(5);
    EXPECT_EQ(answers(), std::vector<bool>{false});
    EXPECT_FALSE(s.social().invite.has_value());
    EXPECT_EQ(s.count<InvitePrompt>(), 0u);
}

TEST_F(InvitePromptInTown, AnAnswerTakenAfterTheDeadlineStillCounts) {
    invite("Bo");
    // The click came just before the deadline; the answer is taken after it.
    s.social().action = social_action::Accept{};
    // With the deadline at now, the next frame finds both a pending accept and an expired
    // invitation. The pending answer has to win, or the server would hear false.
    s.social().invite->deadline = now();
    s.step(3);
    EXPECT_EQ(answers(), std::vector<bool>{true});
    EXPECT_EQ(s.count<InvitePrompt>(), 0u);
}

TEST_F(InvitePromptInTown, TheSameInviterAgainRestartsTheCountdownInThePrompt) {
    invite("Bo");
    const ecs::Entity prompt = s.first<InvitePrompt>();
    wait(20s);
    EXPECT_EQ(countdown(), "Answer within 40 s.");
    invite("Bo");
    s.step();
    EXPECT_EQ(s.first<InvitePrompt>(), prompt) << "no new prompt";
    EXPECT_EQ(countdown(), "Answer within 60 s.");

    // The prompt belongs to the inviter's name: Bo again kept the entity, while Cleric replaces it
    // and the count stays at one.
    invite("Cleric");
    EXPECT_EQ(s.count<InvitePrompt>(), 1u);
    EXPECT_NE(s.first<InvitePrompt>(), prompt) << "another inviter gets a prompt of their own";
}

TEST_F(InvitePromptInTown, ThePortraitShowsTheInvitersClassWhenListed) {
    const content::Pack& pack = *scripted::builtin_pack();
    struct Case {
        const char* from;
        std::optional<std::uint8_t> portrait;
    };
    const Case cases[] = {{"Bo", pack.class_ids.at("mage")}, {"Nobody", std::nullopt}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.from);
        invite(test.from);
        // Stays empty unless a portrait gives a class, which is the result expected for an inviter
        // outside the town's roster.
        std::optional<std::uint8_t> shown;
        for (const ClassPortrait& portrait : s.world().query<const ClassPortrait&>()) {
            shown = portrait.class_index;
        }
        EXPECT_EQ(shown, test.portrait);
        // The prompt must be gone before the next case, or its portrait could be found again
        // there.
        s.social().invite.reset();
        s.step();
    }
}

TEST_F(InvitePromptInTown, LeavingTheTownHidesThePromptAndReturningShowsTheTimeLeft) {
    invite("Bo");
    ASSERT_EQ(s.count<InvitePrompt>(), 1u);
    s.c.app.go(AppState::Lobby);
    s.step();
    EXPECT_EQ(s.count<InvitePrompt>(), 0u);
    EXPECT_TRUE(s.social().invite.has_value()) << "the invitation waits";
    // The deadline is a point in time, not a remaining duration, so it runs on in the lobby: 60 s
    // less these 15 s gives the 45 s below.
    wait(15s);
    s.c.app.go(AppState::Town);
    s.step(2);
    ASSERT_EQ(s.c.app.state(), AppState::Town);
    EXPECT_EQ(s.count<InvitePrompt>(), 1u);
    EXPECT_EQ(countdown(), "Answer within 45 s.");
}

}  // namespace invite_prompt_test
}  // namespace
}  // namespace vornhall::play
