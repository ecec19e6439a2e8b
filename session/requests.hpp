#pragma once
// Everything the player asks of the server outside the per-tick input: one small operation
// per reliable client message. Each builds its message, encodes it and queues it on the
// reliable channel; none waits for an answer (answers arrive through the receive loop) and
// none reports failure: a message the connection refuses is lost. Also the two questions
// about the friends list the server sent.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "protocol/client_messages.hpp"
#include "protocol/records.hpp"
#include "session/session.hpp"

namespace vornhall::session {

/// Encodes a built message and queues it on the reliable channel; a refusal is dropped.
void send_reliable(GameSession& session, const protocol::ClientMessage& message);

/// Kind 1: enter the arena queue.
void enter_zizor_request(GameSession& session, protocol::Bracket bracket, std::uint8_t hero,
                         bool rated);
/// Kind 2: leave the arena queue.
void leave_queue(GameSession& session);
/// Kind 3: answer the match-found prompt.
void answer_match_found(GameSession& session, bool accept);
/// Kind 4: select the hero (class index).
void choose_hero(GameSession& session, std::uint8_t hero);
/// Kind 5: invite a player to the party.
void invite_to_party(GameSession& session, std::string_view name);
/// Kind 6: answer a party invitation.
void answer_party_invite(GameSession& session, bool accept);
/// Kind 7: challenge a player to a duel.
void challenge_to_duel(GameSession& session, std::string_view name);
/// Kind 8: answer a duel challenge.
void answer_duel(GameSession& session, bool accept);
/// Kind 10: remove a member from the party.
void remove_from_party(GameSession& session, std::string_view name);
/// Kind 11: make a member the party leader.
void promote_in_party(GameSession& session, std::string_view name);
/// Kind 12: a line to the party.
void party_chat(GameSession& session, std::string_view text);
/// Kind 13: a random roll between two bounds.
void roll_random(GameSession& session, std::uint32_t low, std::uint32_t high);
/// Kind 14: start a practice match.
void start_practice(GameSession& session, protocol::client::StartPractice settings);
/// Kind 15: leave the world or match; the match state is reset whatever the send's outcome.
void leave_world(GameSession& session);
/// Kind 16: restart the practice match.
void request_restart(GameSession& session);
/// Kind 17: the player is ready.
void send_ready(GameSession& session);
/// Kind 18: a line to the current chat room.
void send_chat(GameSession& session, std::string_view text);
/// Kind 19: ask for a unit's details.
void request_inspect(GameSession& session, std::uint16_t unit);
/// Kind 20: the hero's build and action bar.
void send_hero_build(GameSession& session, protocol::client::SetHeroBuild build);
/// Kind 21: which title to show (none: no title).
void choose_title(GameSession& session, std::optional<std::string> title);
/// Kind 22: a staff action on a player.
void send_staff_action(GameSession& session, std::string_view name, protocol::StaffAction action);
/// Kind 23: an announcement to everyone online.
void gm_announce(GameSession& session, std::string_view text);
/// Kind 24: ask for the matches being fought.
void request_live_matches(GameSession& session);
/// Kind 25: watch a running match.
void watch_match(GameSession& session, std::uint64_t match);
/// Kind 26: add a friend by unit or name.
void add_friend(GameSession& session, protocol::FriendRef friend_ref);
/// Kind 27: remove a friend by id.
void remove_friend(GameSession& session, std::uint64_t friend_id);
/// Kind 28: a private line.
void whisper(GameSession& session, std::string_view to, std::string_view text);
/// Kind 29: a map callout to the team.
void send_callout(GameSession& session, protocol::Callout callout);
/// Kind 30: an emote.
void send_emote(GameSession& session, std::uint16_t emote);
/// Kind 31: a fishing action.
void send_fishing_action(GameSession& session, protocol::FishingAction action);
/// Kind 32: report a player.
void report_player(GameSession& session, std::string_view name, std::string_view reason);

/// The first friend whose name equals `name` with ASCII letters compared case-blind (other
/// bytes compare as they are); none without a friends list.
[[nodiscard]] const protocol::Friend* find_player_by_name(const GameSession& session,
                                                          std::string_view name);

/// Whether some friend's name equals `name` byte for byte.
[[nodiscard]] bool is_friend(const GameSession& session, std::string_view name);

}  // namespace vornhall::session
