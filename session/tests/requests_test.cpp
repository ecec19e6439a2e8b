/*
 * Checks what each request function puts on the wire, what leaving the world does to local state,
 * and how names are looked up in the friend list. The wire cases run against a WiredSession, which
 * holds the transport end: a request queues an encoded message on the outbound channel and
 * take_sent drains it for comparison. Incoming state arrives either as an encoded server message
 * that receive_messages applies, or by direct assignment to the session.
 */
#include "session/requests.hpp"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "session/receive.hpp"
#include "session/tests/support/wired_session.hpp"

namespace vornhall::session {
namespace {

// Steps three characters at a time: two hex digits and one separator, which is skipped without
// being looked at. "04 05" has size 5, so i takes 0 and 3 and gives two bytes. Empty text gives an
// empty vector, a lone last digit is dropped, and std::stoul throws when a pair does not start
// with a hex number.
std::vector<std::uint8_t> hex(std::string_view text) {
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i + 1 < text.size(); i += 3) {
        out.push_back(
            static_cast<std::uint8_t>(std::stoul(std::string(text.substr(i, 2)), nullptr, 16)));
    }
    return out;
}

// One row of the table: the request to make on a new session and the exact message it must
// produce, written in the form hex() reads.
struct RequestCase {
    const char* name;
    std::function<void(GameSession&)> call;
    const char* bytes;
};

TEST(Requests, EveryKindSendsItsBytesOnTheReliableChannel) {
    // The lambdas for StartPractice and SetHeroBuild capture these two by reference, so they must
    // outlive the loop that makes the calls.
    protocol::client::StartPractice practice{
        protocol::Bracket::ThreeVsThree, {1, 2}, 4, protocol::MapIndex{3}};
    protocol::HeroBuild build{1, 2, {0, 1, 2, 0, 1}, {3, 4}, 9};
    // Multi-byte numbers are expected low byte first: Inspect sends 300, which is 1 * 256 + 44, as
    // 2C 01. Text is expected with its length ahead of it, so "Bo" is 02 42 6F.
    const std::vector<RequestCase> cases = {
        {"JoinQueue", [](auto& s) { enter_zizor_request(s, protocol::Bracket::TwoVsTwo, 3, true); },
         "01 01 03 01"},
        {"LeaveQueue", [](auto& s) { leave_queue(s); }, "02"},
        {"AnswerMatchFound", [](auto& s) { answer_match_found(s, true); }, "03 01"},
        {"ChooseHero", [](auto& s) { choose_hero(s, 5); }, "04 05"},
        {"InviteToParty", [](auto& s) { invite_to_party(s, "Bo"); }, "05 02 42 6F"},
        {"AnswerPartyInvite", [](auto& s) { answer_party_invite(s, false); }, "06 00"},
        {"ChallengeToDuel", [](auto& s) { challenge_to_duel(s, "Bo"); }, "07 02 42 6F"},
        {"AnswerDuel", [](auto& s) { answer_duel(s, true); }, "08 01"},
        {"LeaveParty", [](auto& s) { send_reliable(s, protocol::client::LeaveParty{}); }, "09"},
        {"RemoveFromParty", [](auto& s) { remove_from_party(s, "Bo"); }, "0A 02 42 6F"},
        {"PromoteInParty", [](auto& s) { promote_in_party(s, "Bo"); }, "0B 02 42 6F"},
        {"PartyChat", [](auto& s) { party_chat(s, "hi"); }, "0C 02 68 69"},
        {"Roll", [](auto& s) { roll_random(s, 1, 100); }, "0D 04 01 04 64"},
        {"StartPractice", [&](auto& s) { start_practice(s, practice); }, "0E 02 02 01 02 04 01 03"},
        {"LeaveWorld", [](auto& s) { leave_world(s); }, "0F"},
        {"Restart", [](auto& s) { request_restart(s); }, "10"},
        {"Ready", [](auto& s) { send_ready(s); }, "11"},
        {"Chat", [](auto& s) { send_chat(s, "gg"); }, "12 02 67 67"},
        {"Inspect", [](auto& s) { request_inspect(s, 300); }, "13 2C 01"},
        {"SetHeroBuild without build",
         [](auto& s) { send_hero_build(s, protocol::client::SetHeroBuild{std::nullopt, {7}}); },
         "14 00 01 07 00"},
        {"SetHeroBuild", [&](auto& s) { send_hero_build(s, {build, {}}); },
         "14 01 01 02 08 66 03 04 01 09 00 00"},
        {"ChooseTitle", [](auto& s) { choose_title(s, "x"); }, "15 01 01 78"},
        {"ChooseTitle none", [](auto& s) { choose_title(s, std::nullopt); }, "15 00"},
        {"Staff mute",
         [](auto& s) { send_staff_action(s, "Bo", protocol::staff::Mute{std::nullopt, "spam"}); },
         "16 02 42 6F 02 00 04 73 70 61 6D"},
        {"Staff ban with ip",
         [](auto& s) { send_staff_action(s, "Bo", protocol::staff::Ban{60, "x", true}); },
         "16 02 42 6F 04 01 06 3C 01 78 01"},
        {"Staff revoke",
         [](auto& s) { send_staff_action(s, "Bo", protocol::staff::RevokeSupporter{}); },
         "16 02 42 6F 06"},
        {"Announce", [](auto& s) { gm_announce(s, "hi"); }, "17 02 68 69"},
        {"ListLiveMatches", [](auto& s) { request_live_matches(s); }, "18"},
        {"Watch", [](auto& s) { watch_match(s, 70000); }, "19 02 70 11 01 00"},
        {"AddFriend by name", [](auto& s) { add_friend(s, protocol::FriendName{"Bo"}); },
         "1A 01 02 42 6F"},
        {"AddFriend by unit", [](auto& s) { add_friend(s, protocol::FriendUnit{5}); },
         "1A 00 05 00"},
        {"RemoveFriend", [](auto& s) { remove_friend(s, 5); }, "1B 06 05"},
        {"Whisper", [](auto& s) { whisper(s, "Bo", "hi"); }, "1C 02 42 6F 02 68 69"},
        {"Callout", [](auto& s) { send_callout(s, protocol::CalloutPointUnit<1>{1, -1, 2, 7}); },
         "1D 01 01 00 FF FF 02 00 01 07 00"},
        {"Emote", [](auto& s) { send_emote(s, 3); }, "1E 03 00"},
        {"Fishing cast", [](auto& s) { send_fishing_action(s, protocol::fishing::Cast{2}); },
         "1F 00 02"},
        {"Fishing hook", [](auto& s) { send_fishing_action(s, protocol::fishing::Hook{500}); },
         "1F 01 02 F4 01"},
        {"Report", [](auto& s) { report_player(s, "Bo", "x"); }, "20 02 42 6F 01 78"},
    };
    for (const RequestCase& c : cases) {
        // A new session for each row keeps a message or a state change of one request from
        // reaching the next row.
        test::WiredSession wired;
        c.call(wired.session);
        const std::vector<test::Sent> sent = wired.take_sent();
        // Must be an ASSERT, because sent[0] is read next and would be out of bounds on an empty
        // vector. A failure here ends the whole test, so later rows do not run; the EXPECT checks
        // below let the loop go on.
        ASSERT_EQ(sent.size(), 1u) << c.name;
        EXPECT_FALSE(sent[0].unreliable) << c.name;
        EXPECT_EQ(sent[0].bytes, hex(c.bytes)) << c.name;
    }
}

// The local reset must not depend on the message getting out: with the connection closed nothing
// is sent, and the session still drops to NotInWorld.
TEST(Requests, LeaveWorldClearsTheMatchEvenOnAClosedConnection) {
    test::WiredSession wired;
    wired.send(test::hero_entry(100, 7), 1.0);
    std::vector<SessionEvent> events;
    // The entry only waits in the inbound channel until this call applies it, so Playing can be
    // checked only afterwards.
    receive_messages(wired.session, 1.0, false, events);
    ASSERT_EQ(match_state(wired.session), MatchState::Playing);
    net::close_connection(wired.session.connection);
    leave_world(wired.session);
    EXPECT_EQ(match_state(wired.session), MatchState::NotInWorld);
    EXPECT_FALSE(wired.session.clock.clock_synced);
    EXPECT_TRUE(wired.take_sent().empty());
}

// The two lookups compare names differently: find_player_by_name ignores ASCII case, while
// is_friend wants the exact bytes. Both must also cope with a session that has no roster yet.
TEST(Requests, FriendQueries) {
    test::WiredSession wired;
    GameSession& session = wired.session;
    EXPECT_EQ(find_player_by_name(session, "Ana"), nullptr);
    EXPECT_FALSE(is_friend(session, "Ana"));
    // Entries 11 and 13 are equal once case is ignored, which makes the order of the search
    // visible. Entry 12 starts with a two-byte UTF-8 letter, which shows where case folding stops.
    session.player_roster =
        protocol::server::Friends{{protocol::Friend{11, "Ana", std::nullopt},
                                   protocol::Friend{12, "\xC3\x89lo", std::nullopt},
                                   protocol::Friend{13, "ANA", std::nullopt}}};
    const protocol::Friend* found = find_player_by_name(session, "aNA");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->id, 11u);  // the first match in order
    EXPECT_EQ(find_player_by_name(session, "Ana "), nullptr);
    // The bytes C3 89 are the same on both sides and only "LO" needs folding. The next lookup has
    // the lower-case letter C3 A9, a different byte pair, and finds nothing.
    EXPECT_NE(find_player_by_name(session, "\xC3\x89LO"), nullptr);  // only ASCII folds
    EXPECT_EQ(find_player_by_name(session, "\xC3\xA9lo"), nullptr);
    EXPECT_TRUE(is_friend(session, "Ana"));
    EXPECT_FALSE(is_friend(session, "ana"));
    // An empty list is a different state from an absent roster, and must also answer false.
    session.player_roster->friends.clear();
    EXPECT_FALSE(is_friend(session, "Ana"));
}

}  // namespace
}  // namespace vornhall::session
