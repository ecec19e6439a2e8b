// The social state in the whole client against the scripted town over the socket-free outlet:
// the server's friends lists, party, invitations and population counts as `Social`, the
// notices and sounds they cause, the requests the social screens ask for as the server hears
// them, and the panel key with real key presses.

#include "client/play/lobby/social/social.hpp"

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/input/input_plugin.hpp"
#include "engine/input/input_state.hpp"

#include "client/online/tests/scripted_client.hpp"
#include "client/play/lobby/lobby_screen.hpp"
#include "client/settings/settings.hpp"
#include "client/toolkit/menu_state.hpp"
#include "client/wc3/sound/sound.hpp"

namespace vornhall::play {
namespace {

using protocol::Friend;
namespace presence = protocol::presence;

/// The toasts and sound cues the client wrote, in order.
struct Noticed {
    std::vector<std::string> toasts;
    std::vector<std::string> cues;
};

// Appends every toast text and cue name to `Noticed` and clears nothing, so a test that wants only
// the news of its next stretch resets the resource first.
void collect_noticed(ecs::MessageReader<Toast> toasts, ecs::MessageReader<wc3::SoundCue> cues,
                     ecs::ResMut<Noticed> noticed) {
    for (const Toast& toast : toasts.read()) {
        noticed->toasts.push_back(toast.text);
    }
    for (const wc3::SoundCue& cue : cues.read()) {
        noticed->cues.push_back(cue.name);
    }
}

protocol::server::Friends friends(std::vector<Friend> list) {
    return protocol::server::Friends{std::move(list)};
}

// The expected cue name has forward slashes although SetUp registers this file with backslashes,
// so the comparison also proves that the path is normalised before the cue is written.
const std::string online_sound = "war3.w3mod/sound/interface/questactivatewhat1.ogg";
const std::string invite_sound = "war3.w3mod/sound/interface/claninvitation.ogg";

/// The scripted town with a timeline of social messages (ticks from the welcome).
class SocialInTown : public ::testing::Test {
protected:
    // The ticks order the cases: three friends lists whose differences decide who is announced,
    // then the counts, a party, three invitations (the first from an ignored name) and last a
    // party message without a party. The tests stop between these ticks, so moving one message
    // shifts what several tests see.
    static std::shared_ptr<const scripted::Scenario> scenario() {
        scripted::ScenarioBuilder b = scripted::town_scenario(scripted::builtin_pack());
        b.send(10, friends({{1, "Ann", std::nullopt},
                            {2, "Bo", std::nullopt},
                            {3, "Cy", presence::InTown{}}}))
            .send(20, friends({{1, "Ann", presence::Online{}},
                               {4, "Dee", presence::InMatch{}},
                               {2, "Bo", presence::Queued{protocol::Bracket::TwoVsTwo, true}},
                               {3, "Cy", std::nullopt}}))
            .send(30, friends({{1, "Ann", std::nullopt},
                               {4, "Dee", presence::InMatch{}},
                               {2, "Bo", presence::Watching{}}}))
            .send(40, protocol::server::Population{57, {1, 2, 3, 0, 0, 0, 0, 4}})
            .send(50, protocol::server::Party{protocol::PartyInfo{"Bo", {"Ana", "Bo"}}})
            .send(60, protocol::server::PartyInvite{"BOB"})
            .send(70, protocol::server::PartyInvite{"bobby"})
            .send(100, protocol::server::PartyInvite{"Cy"})
            .send(110, protocol::server::Party{});
        // A scenario that doesn't build fails the test here and yields null instead of
        // dereferencing the missing result.
        auto built = b.build();
        EXPECT_TRUE(built.has_value());
        return built ? *built : nullptr;
    }

    // The ignored name and the sounds are in place before the client enters the lobby, so they
    // already apply when the first scripted message arrives.
    void SetUp() override {
        c.world().insert_resource(Ignored{{"bob"}});
        content::sounds::ResolvedSounds sounds;
        sounds.interface["friend_online"] = content::sounds::FileSound{
            "war3.w3mod\\sound\\interface\\questactivatewhat1.ogg", 0.6f};
        sounds.interface["invite"] =
            content::sounds::FileSound{"war3.w3mod/sound/interface/claninvitation.ogg", 0.7f};
        c.world().insert_resource(std::move(sounds));
        c.app.go(AppState::Lobby);
        ASSERT_TRUE(c.app.settle());
        ASSERT_TRUE(c.play_until([&] { return c.app.state() == AppState::Town; }));
    }
    /// Plays until the server has reached `tick` ticks after its welcome (and a frame more,
    /// for the message to arrive).
    void play_to(std::uint64_t tick) {
        // The scripted server's count stands at 1000 at the welcome, so `play_to(20)` waits for
        // tick 1020. While there is no link the condition is simply false and play goes on.
        ASSERT_TRUE(c.play_until([&] {
            const scripted::LocalLink* link = c.server.newest();
            return link != nullptr && link->run().server_tick() >= 1000 + tick;
        }));
        c.step();
        c.step();
    }
    Social& social() { return c.world().resource<Social>(); }
    Noticed& noticed() { return c.world().resource<Noticed>(); }
    bool is_panel_closed() { return c.world().resource<Settings>().interface.social_closed; }

    // The input plugin is there for the key taps. The collector runs after `SocialSet::Events`, so
    // it reads what that set wrote in the same update.
    online::test::ScriptedClient c{scenario(), [](ecs::App& made) {
                                       made.add_plugins(input::InputPlugin{});
                                       made.init_resource<Noticed>().add_systems(
                                           ecs::Update, ecs::system(collect_noticed)
                                                            .after(SocialSet::Events));
                                   }};
};

TEST_F(SocialInTown, FriendsComingOnlineAreAnnouncedOnceInListOrder) {
    play_to(10);
    // Cy is already in town in this first list, so the missing toast shows that presence alone
    // doesn't announce a friend; a change from offline does.
    ASSERT_EQ(social().friends.size(), 3u);
    EXPECT_TRUE(noticed().toasts.empty()) << "the first list after an empty one announces nobody";
    EXPECT_TRUE(noticed().cues.empty());

    play_to(20);
    EXPECT_EQ(noticed().toasts,
              (std::vector<std::string>{"Ann has come online.", "Bo has come online."}))
        << "Dee is new and online, Cy went offline: neither is announced";
    // Both arrivals come in one list, and the cue is written once for the list, not once for each
    // name.
    EXPECT_EQ(noticed().cues, std::vector<std::string>{online_sound}) << "one sound for both";
    ASSERT_EQ(social().friends.size(), 4u);
    // Bo was second in the old list and is third now because Dee was put before him: the server's
    // order is kept.
    EXPECT_EQ(social().friends[2].name, "Bo");
    const auto* queued = std::get_if<presence::Queued>(&*social().friends[2].status);
    ASSERT_NE(queued, nullptr);
    EXPECT_TRUE(queued->rated);

    // Forgets the two toasts of tick 20, so anything found after tick 30 was caused by the third
    // list.
    noticed() = {};
    play_to(30);
    EXPECT_TRUE(noticed().toasts.empty()) << "going offline or changing presence is no arrival";
    EXPECT_EQ(social().friends.size(), 3u) << "the list is the server's, whole";

    // The connection's end forgets the social world.
    c.server.newest()->run().close();
    ASSERT_TRUE(c.play_until([&] { return social().friends.empty(); }, 120));
    EXPECT_FALSE(social().party || social().invite);
    EXPECT_EQ(social().online, 0u);
}

TEST_F(SocialInTown, CountsPartyAndInvitationsFollowTheServer) {
    ecs::Entity line;
    for (ecs::Entity entity : c.world().query<ecs::Entity, ecs::With<OnlineLine>>()) {
        line = entity;
    }
    ASSERT_FALSE(line.is_null());
    // One more frame lets the line be written; the population message comes only at tick 40, so
    // both numbers are still zero.
    c.step();
    EXPECT_EQ(c.world().get<ui::Text>(line)->value, "0 online \u00b7 0 in queue");

    play_to(50);
    // The queue number is the sum over all eight counts: 1 + 2 + 3 + 4 = 10, the rest being zero.
    // Playing to 50 passes both the counts of tick 40 and the party of tick 50.
    EXPECT_EQ(c.world().get<ui::Text>(line)->value, "57 online \u00b7 10 in queue");
    ASSERT_TRUE(social().party.has_value());
    EXPECT_EQ(social().party->leader, "Bo");
    EXPECT_EQ(social().party->members, (std::vector<std::string>{"Ana", "Bo"}));

    noticed() = {};
    play_to(60);
    EXPECT_FALSE(social().invite.has_value()) << "BOB is ignored as bob";
    EXPECT_TRUE(noticed().cues.empty());
    // An ignored sender isn't just hidden: the client declines by itself, so the server hears one
    // answer although the player was never asked.
    const auto answers = c.heard<protocol::client::AnswerPartyInvite>();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_FALSE(answers[0].accept);

    play_to(70);
    ASSERT_TRUE(social().invite.has_value()) << "bobby is not bob";
    EXPECT_EQ(social().invite->from, "bobby");
    // Copied out, because the invitation of tick 100 replaces the whole `Invite` that holds it.
    const net::Clock::time_point first = social().invite->deadline;
    EXPECT_EQ(noticed().cues, std::vector<std::string>{invite_sound});

    play_to(100);
    EXPECT_EQ(social().invite->from, "Cy") << "a second invitation replaces the first";
    EXPECT_GT(social().invite->deadline, first) << "with a fresh deadline";
    EXPECT_EQ(noticed().cues, (std::vector<std::string>{invite_sound, invite_sound}));

    // The last party message carries no party, which is how the server says that the player is in
    // none.
    play_to(110);
    EXPECT_FALSE(social().party.has_value());
}

TEST_F(SocialInTown, RequestsGoOutOnceAndAnswersNeedAnInvitation) {
    struct Case {
        SocialAction action;
        std::size_t invites, answers, promotes, removals, leaves;
    };
    // The numbers are totals since the connection began, not per action: the single invite stays 1
    // in each later row. Accepting and declining come first, while no invitation stands, so they
    // must send nothing.
    const Case cases[] = {
        {social_action::Accept{}, 0, 0, 0, 0, 0},
        {social_action::Decline{}, 0, 0, 0, 0, 0},
        {social_action::InviteToParty{"Bo"}, 1, 0, 0, 0, 0},
        {social_action::Promote{"Bo"}, 1, 0, 1, 0, 0},
        {social_action::Remove{"Bo"}, 1, 0, 1, 1, 0},
        {social_action::LeaveParty{}, 1, 0, 1, 1, 1},
    };
    // The answers column is zero throughout, so this loop has to end before tick 60, when BOB's
    // invitation is declined automatically and adds an answer.
    for (const Case& test : cases) {
        SCOPED_TRACE(test.action.index());
        social().action = test.action;
        c.step();
        // The request is taken within one frame, which is what keeps it from being sent twice; the
        // two further steps give the message time to reach the server.
        EXPECT_FALSE(social().action.has_value());
        c.step();
        c.step();
        EXPECT_EQ(c.heard<protocol::client::InviteToParty>().size(), test.invites);
        EXPECT_EQ(c.heard<protocol::client::AnswerPartyInvite>().size(), test.answers);
        EXPECT_EQ(c.heard<protocol::client::PromoteInParty>().size(), test.promotes);
        EXPECT_EQ(c.heard<protocol::client::RemoveFromParty>().size(), test.removals);
        EXPECT_EQ(c.heard<protocol::client::LeaveParty>().size(), test.leaves);
    }
    EXPECT_EQ(c.heard<protocol::client::InviteToParty>()[0].text, "Bo");

    // By tick 70 BOB has been declined and bobby's invitation stands, so accepting now has
    // something to answer.
    play_to(70);
    social().action = social_action::Accept{};
    c.step();
    c.step();
    c.step();
    EXPECT_FALSE(social().invite.has_value()) << "the answer takes the invitation";
    const auto answers = c.heard<protocol::client::AnswerPartyInvite>();
    ASSERT_EQ(answers.size(), 2u) << "the ignored BOB's decline, then the acceptance";
    EXPECT_TRUE(answers[1].accept);

    // Without a connection the request is lost, not kept for later.
    c.world().resource<online::NetState>().session.reset();
    social().action = social_action::InviteToParty{"Cy"};
    c.step();
    EXPECT_FALSE(social().action.has_value());
}

TEST_F(SocialInTown, ThePanelKeyFlipsThePanelUnlessAMenuOrFieldHoldsTheKeyboard) {
    ecs::Entity panel;
    for (ecs::Entity entity : c.world().query<ecs::Entity, ecs::With<SocialPanel>>()) {
        panel = entity;
    }
    ASSERT_FALSE(panel.is_null());
    // Looks at the panel's node rather than the setting, so the test sees that the key changes
    // both.
    const auto shown = [&] { return c.world().get<ui::Node>(panel)->display == ui::Display::Flex; };
    // The starting state is read, not assumed, so the test holds whether the panel starts open or
    // closed.
    const bool was_closed = is_panel_closed();
    EXPECT_EQ(shown(), !was_closed);
    c.tap(input::KeyCode::KeyO);
    EXPECT_EQ(is_panel_closed(), !was_closed);
    EXPECT_EQ(shown(), was_closed);

    // The two holds are tried one at a time, with the other one off, so each is shown to block the
    // key alone.
    auto& menu = c.world().resource<toolkit::menu::MenuState>();
    menu.open = true;
    c.tap(input::KeyCode::KeyO);
    EXPECT_EQ(is_panel_closed(), !was_closed) << "the game menu holds the key";
    menu.open = false;
    menu.panel_typing = true;
    c.tap(input::KeyCode::KeyO);
    EXPECT_EQ(is_panel_closed(), !was_closed) << "the add-friend field holds the key";
    menu.panel_typing = false;
    // With both holds gone the same key works again, and this second flip brings the panel back to
    // its starting state.
    c.tap(input::KeyCode::KeyO);
    EXPECT_EQ(is_panel_closed(), was_closed);
}

}  // namespace
}  // namespace vornhall::play
