/*
 * Turns player requests into typed client messages and hands them to the session's connection
 * through `send_reliable`, the single exit for outgoing requests here. The senders keep no state
 * of their own and return nothing, so a caller learns the outcome from later changes to the
 * session. Leaving the world is the one request that also changes local state. The two name
 * lookups send nothing and read the friends list held in `player_roster`, which may be absent.
 */
#include "session/requests.hpp"

#include <algorithm>
#include <utility>

#include "engine/core/unicode.hpp"

#include "net/connection.hpp"
#include "session/receive.hpp"

namespace vornhall::session {

// Callers pass a concrete message struct, which converts to a temporary `ClientMessage` that lives
// until this call ends. Encoding happens before the return, so nothing the caller passed has to
// outlive the request. The `false` flag is the one `start_session` uses for its hello, so requests
// travel the same way.
void send_reliable(GameSession& session, const protocol::ClientMessage& message) {
    // NOTE: requests never report failure; a refused message is lost.
    (void)net::send_message(session.connection, false, protocol::encode_client_message(message));
}

void enter_zizor_request(GameSession& session, protocol::Bracket bracket, std::uint8_t hero,
                         bool rated) {
    send_reliable(session, protocol::client::JoinQueue{bracket, hero, rated});
}

void leave_queue(GameSession& session) { send_reliable(session, protocol::client::LeaveQueue{}); }

void answer_match_found(GameSession& session, bool accept) {
    send_reliable(session, protocol::client::AnswerMatchFound{accept});
}

void choose_hero(GameSession& session, std::uint8_t hero) {
    send_reliable(session, protocol::client::ChooseHero{hero});
}

// The view is copied into a string the message owns, as in the other senders that take text, so
// the caller's buffer is needed just for the duration of the call.
void invite_to_party(GameSession& session, std::string_view name) {
    send_reliable(session, protocol::client::InviteToParty{std::string(name)});
}

void answer_party_invite(GameSession& session, bool accept) {
    send_reliable(session, protocol::client::AnswerPartyInvite{accept});
}

void challenge_to_duel(GameSession& session, std::string_view name) {
    send_reliable(session, protocol::client::ChallengeToDuel{std::string(name)});
}

void answer_duel(GameSession& session, bool accept) {
    send_reliable(session, protocol::client::AnswerDuel{accept});
}

void remove_from_party(GameSession& session, std::string_view name) {
    send_reliable(session, protocol::client::RemoveFromParty{std::string(name)});
}

void promote_in_party(GameSession& session, std::string_view name) {
    send_reliable(session, protocol::client::PromoteInParty{std::string(name)});
}

void party_chat(GameSession& session, std::string_view text) {
    send_reliable(session, protocol::client::PartyChat{std::string(text)});
}

// Both bounds go out in the order given, so the caller decides which is low and which is high.
void roll_random(GameSession& session, std::uint32_t low, std::uint32_t high) {
    send_reliable(session, protocol::client::Roll{low, high});
}

void start_practice(GameSession& session, protocol::client::StartPractice settings) {
    send_reliable(session, std::move(settings));
}

// The message is handed over before the local reset, and the reset does not wait for an answer:
// the player is out of the match locally as soon as this returns.
void leave_world(GameSession& session) {
    send_reliable(session, protocol::client::LeaveWorld{});
    reset_match_state(session);
}

void request_restart(GameSession& session) { send_reliable(session, protocol::client::Restart{}); }

void send_ready(GameSession& session) { send_reliable(session, protocol::client::Ready{}); }

void send_chat(GameSession& session, std::string_view text) {
    send_reliable(session, protocol::client::Chat{std::string(text)});
}

void request_inspect(GameSession& session, std::uint16_t unit) {
    send_reliable(session, protocol::client::Inspect{unit});
}

void send_hero_build(GameSession& session, protocol::client::SetHeroBuild build) {
    send_reliable(session, std::move(build));
}

// An empty optional is forwarded as such and stays distinct from a title that is an empty string.
void choose_title(GameSession& session, std::optional<std::string> title) {
    send_reliable(session, protocol::client::ChooseTitle{std::move(title)});
}

void send_staff_action(GameSession& session, std::string_view name, protocol::StaffAction action) {
    send_reliable(session, protocol::client::Staff{std::string(name), std::move(action)});
}

void gm_announce(GameSession& session, std::string_view text) {
    send_reliable(session, protocol::client::Announce{std::string(text)});
}

void request_live_matches(GameSession& session) {
    send_reliable(session, protocol::client::ListLiveMatches{});
}

void watch_match(GameSession& session, std::uint64_t match) {
    send_reliable(session, protocol::client::Watch{match});
}

void add_friend(GameSession& session, protocol::FriendRef friend_ref) {
    send_reliable(session, protocol::client::AddFriend{std::move(friend_ref)});
}

void remove_friend(GameSession& session, std::uint64_t friend_id) {
    send_reliable(session, protocol::client::RemoveFriend{friend_id});
}

// Recipient first, then text: both are string views, so swapped arguments would still compile.
void whisper(GameSession& session, std::string_view to, std::string_view text) {
    send_reliable(session, protocol::client::Whisper{std::string(to), std::string(text)});
}

void send_callout(GameSession& session, protocol::Callout callout) {
    send_reliable(session, protocol::client::SendCallout{std::move(callout)});
}

void send_emote(GameSession& session, std::uint16_t emote) {
    send_reliable(session, protocol::client::Emote{emote});
}

void send_fishing_action(GameSession& session, protocol::FishingAction action) {
    send_reliable(session, protocol::client::Fishing{std::move(action)});
}

void report_player(GameSession& session, std::string_view name, std::string_view reason) {
    send_reliable(session, protocol::client::Report{std::string(name), std::string(reason)});
}

// Scans in list order, so the earliest of several matching entries wins. Null means either no list
// yet or no match. The pointer refers into the session's own list, so use it before the roster is
// replaced or its friends change.
const protocol::Friend* find_player_by_name(const GameSession& session, std::string_view name) {
    if (!session.player_roster) {
        return nullptr;
    }
    for (const protocol::Friend& entry : session.player_roster->friends) {
        if (equals_ascii_case_blind(entry.name, name)) {
            return &entry;
        }
    }
    return nullptr;
}

// Stricter than `find_player_by_name`: with a friend stored as "Anna", looking up "anna" finds the
// entry there but gives false here. Without a list the answer is also false.
bool is_friend(const GameSession& session, std::string_view name) {
    if (!session.player_roster) {
        return false;
    }
    const auto& friends = session.player_roster->friends;
    return std::any_of(friends.begin(), friends.end(),
                       [&](const protocol::Friend& f) { return f.name == name; });
}

}  // namespace vornhall::session
