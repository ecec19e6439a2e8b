// Everything the client says to the game server: `ClientMessage` on the reliable channel and
// `ClientDatagram` unreliably, one per datagram. Each is one value of its union in the compact
// encoding with no further header. Variant order is tag order; field order is wire order.
//
// Sections: shared small types, client message unions, client messages, client datagrams,
// encoders.

#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <variant>
#include <vector>

#include "content/ids.hpp"
#include "protocol/compact.hpp"
#include "protocol/sim_types.hpp"

namespace vornhall::protocol {

// --- Shared small types ---

/// The protocol version every Hello carries.
inline constexpr std::uint32_t protocol_version = 80;

/// The four queue brackets.
enum class Bracket : std::uint8_t { OneVsOne, TwoVsTwo, ThreeVsThree, SoloShuffle };
constexpr std::size_t wire_variant_count(Bracket) {
    return 4;
}

/// A world's map: its position among the content pack's eight arena maps.
using MapIndex = Choice<8>;

/// A hero's build choices as positions in the pack (the content's hero build record).
struct HeroBuild {
    content::ClassId class_id = 0;
    std::uint8_t spec = 0;
    std::array<std::uint8_t, 5> talents{};    ///< the choice in each talent row
    std::array<std::uint8_t, 2> utilities{};  ///< positions of the chosen utilities
    std::optional<content::SpellId> opener{};
    bool operator==(const HeroBuild&) const = default;
};
constexpr auto wire_fields(std::type_identity<HeroBuild>) {
    return std::tuple{&HeroBuild::class_id, &HeroBuild::spec, &HeroBuild::talents,
                      &HeroBuild::utilities, &HeroBuild::opener};
}

/// A record of three signed 16-bit values: a point's x, y and height in centimetres
/// (callout kinds 0, 2 and 4).
template <std::size_t Kind>
struct CalloutPoint {
    std::int16_t first = 0;
    std::int16_t second = 0;
    std::int16_t third = 0;
    bool operator==(const CalloutPoint&) const = default;
};
template <std::size_t Kind>
constexpr auto wire_fields(std::type_identity<CalloutPoint<Kind>>) {
    return std::tuple{&CalloutPoint<Kind>::first, &CalloutPoint<Kind>::second,
                      &CalloutPoint<Kind>::third};
}

/// Callout kinds 1 and 3: three signed 16-bit values (a unit's x, y and height in
/// centimetres) and an optional 16-bit value (the unit).
template <std::size_t Kind>
struct CalloutPointUnit {
    std::int16_t first = 0;
    std::int16_t second = 0;
    std::int16_t third = 0;
    std::optional<std::uint16_t> fourth;
    bool operator==(const CalloutPointUnit&) const = default;
};
template <std::size_t Kind>
constexpr auto wire_fields(std::type_identity<CalloutPointUnit<Kind>>) {
    return std::tuple{&CalloutPointUnit<Kind>::first, &CalloutPointUnit<Kind>::second,
                      &CalloutPointUnit<Kind>::third, &CalloutPointUnit<Kind>::fourth};
}

/// A callout (ping) to the teammates, sent and heard alike: 0 attack a point, 1 attack a
/// unit, 2 danger at a point, 3 as 1, 4 assist at a point, 5 out of mana, 6 crowd-controlled.
/// The tag is one byte, so kinds 0 to 2 read as they always did.
using Callout = std::variant<CalloutPoint<0>, CalloutPointUnit<1>, CalloutPoint<2>,
                             CalloutPointUnit<3>, CalloutPoint<4>, Empty<5>, Empty<6>>;

// --- Client message unions ---

/// Signed-in session token.
struct IdentityToken {
    std::string token;
};
constexpr auto wire_fields(std::type_identity<IdentityToken>) {
    return std::tuple{&IdentityToken::token};
}

/// Player name used without an account.
struct IdentityName {
    std::string name;
};
constexpr auto wire_fields(std::type_identity<IdentityName>) {
    return std::tuple{&IdentityName::name};
}

/// Who the client says it is.
using Identity = std::variant<IdentityToken, IdentityName>;

namespace staff {

struct Info {};
struct Kick {};
/// Mute for `duration` (absent: without end).
struct Mute {
    std::optional<std::uint64_t> duration;
    std::string reason;
};
constexpr auto wire_fields(std::type_identity<Mute>) {
    return std::tuple{&Mute::duration, &Mute::reason};
}
struct Unmute {};
/// Ban for `duration` (absent: without end), by address too when `with_ip`.
struct Ban {
    std::optional<std::uint64_t> duration;
    std::string reason;
    bool with_ip = false;
};
constexpr auto wire_fields(std::type_identity<Ban>) {
    return std::tuple{&Ban::duration, &Ban::reason, &Ban::with_ip};
}
struct GrantSupporter {};
struct RevokeSupporter {};

}  // namespace staff

/// A staff moderation action.
using StaffAction = std::variant<staff::Info, staff::Kick, staff::Mute, staff::Unmute, staff::Ban,
                                 staff::GrantSupporter, staff::RevokeSupporter>;

/// A friend named by unit.
struct FriendUnit {
    std::uint16_t unit = 0;
};
constexpr auto wire_fields(std::type_identity<FriendUnit>) {
    return std::tuple{&FriendUnit::unit};
}

/// A friend named by name.
struct FriendName {
    std::string name;
};
constexpr auto wire_fields(std::type_identity<FriendName>) {
    return std::tuple{&FriendName::name};
}

/// Who to add as a friend.
using FriendRef = std::variant<FriendUnit, FriendName>;

namespace fishing {

/// Cast the line into a fishing water (its index in the map's list, 255 for any larger).
struct Cast {
    std::uint8_t water = 0;
    bool operator==(const Cast&) const = default;
};
constexpr auto wire_fields(std::type_identity<Cast>) { return std::tuple{&Cast::water}; }
/// Strike: whole milliseconds from the bite to the press (0 when struck before any bite).
struct Hook {
    std::uint32_t millis = 0;
    bool operator==(const Hook&) const = default;
};
constexpr auto wire_fields(std::type_identity<Hook>) { return std::tuple{&Hook::millis}; }
/// Try to land the hooked fish: whole milliseconds from the hook to the press.
struct Land {
    std::uint32_t millis = 0;
    bool operator==(const Land&) const = default;
};
constexpr auto wire_fields(std::type_identity<Land>) { return std::tuple{&Land::millis}; }
/// Take the line back in.
struct Cancel {
    bool operator==(const Cancel&) const = default;
};

}  // namespace fishing

/// A step of the fishing mini-game (tags 0 to 3 in this order).
using FishingAction = std::variant<fishing::Cast, fishing::Hook, fishing::Land, fishing::Cancel>;

// --- Client messages ---

namespace client {

/// First message on every connection.
struct Hello {
    std::uint32_t protocol = protocol_version;
    std::uint64_t build = 0;  ///< the build fingerprint
    Identity identity;
    std::optional<std::uint8_t> kept_hero;
};
constexpr auto wire_fields(std::type_identity<Hello>) {
    return std::tuple{&Hello::protocol, &Hello::build, &Hello::identity, &Hello::kept_hero};
}

struct JoinQueue {
    Bracket bracket = Bracket::OneVsOne;
    std::uint8_t hero = 0;
    bool rated = false;
};
constexpr auto wire_fields(std::type_identity<JoinQueue>) {
    return std::tuple{&JoinQueue::bracket, &JoinQueue::hero, &JoinQueue::rated};
}

struct LeaveQueue {};

/// A message whose one field is a yes/no answer.
template <std::size_t Kind>
struct Answer {
    bool accept = false;
};
template <std::size_t Kind>
constexpr auto wire_fields(std::type_identity<Answer<Kind>>) {
    return std::tuple{&Answer<Kind>::accept};
}
using AnswerMatchFound = Answer<3>;
using AnswerPartyInvite = Answer<6>;
using AnswerDuel = Answer<8>;

struct ChooseHero {
    std::uint8_t hero = 0;
};
constexpr auto wire_fields(std::type_identity<ChooseHero>) {
    return std::tuple{&ChooseHero::hero};
}

/// A message whose one field is a text (a player's name or a chat line).
template <std::size_t Kind>
struct Text {
    std::string text;
};
template <std::size_t Kind>
constexpr auto wire_fields(std::type_identity<Text<Kind>>) {
    return std::tuple{&Text<Kind>::text};
}
using InviteToParty = Text<5>;
using ChallengeToDuel = Text<7>;
using RemoveFromParty = Text<10>;
using PromoteInParty = Text<11>;
using PartyChat = Text<12>;
using Chat = Text<18>;
using Announce = Text<23>;

struct LeaveParty {};

struct Roll {
    std::uint32_t low = 0;
    std::uint32_t high = 0;
};
constexpr auto wire_fields(std::type_identity<Roll>) {
    return std::tuple{&Roll::low, &Roll::high};
}

struct StartPractice {
    Bracket bracket = Bracket::OneVsOne;
    std::vector<std::uint8_t> picks;  ///< class indices for the other seats
    std::uint8_t hero = 0;
    std::optional<MapIndex> map;
};
constexpr auto wire_fields(std::type_identity<StartPractice>) {
    return std::tuple{&StartPractice::bracket, &StartPractice::picks, &StartPractice::hero,
                      &StartPractice::map};
}

struct LeaveWorld {};
struct Restart {};
struct Ready {};

struct Inspect {
    std::uint16_t unit = 0;
};
constexpr auto wire_fields(std::type_identity<Inspect>) {
    return std::tuple{&Inspect::unit};
}

struct SetHeroBuild {
    std::optional<HeroBuild> build;
    std::vector<content::SpellId> loadout;  ///< the action bar in slot order
};
constexpr auto wire_fields(std::type_identity<SetHeroBuild>) {
    return std::tuple{&SetHeroBuild::build, &SetHeroBuild::loadout};
}

struct ChooseTitle {
    std::optional<std::string> title;  ///< absent: show none
};
constexpr auto wire_fields(std::type_identity<ChooseTitle>) {
    return std::tuple{&ChooseTitle::title};
}

struct Staff {
    std::string name;
    StaffAction action;
};
constexpr auto wire_fields(std::type_identity<Staff>) {
    return std::tuple{&Staff::name, &Staff::action};
}

struct ListLiveMatches {};

struct Watch {
    std::uint64_t match = 0;
};
constexpr auto wire_fields(std::type_identity<Watch>) {
    return std::tuple{&Watch::match};
}

struct AddFriend {
    FriendRef friend_ref;
};
constexpr auto wire_fields(std::type_identity<AddFriend>) {
    return std::tuple{&AddFriend::friend_ref};
}

struct RemoveFriend {
    std::uint64_t friend_id = 0;
};
constexpr auto wire_fields(std::type_identity<RemoveFriend>) {
    return std::tuple{&RemoveFriend::friend_id};
}

struct Whisper {
    std::string to;
    std::string text;
};
constexpr auto wire_fields(std::type_identity<Whisper>) {
    return std::tuple{&Whisper::to, &Whisper::text};
}

struct SendCallout {
    Callout callout;
};
constexpr auto wire_fields(std::type_identity<SendCallout>) {
    return std::tuple{&SendCallout::callout};
}

struct Emote {
    std::uint16_t emote = 0;
};
constexpr auto wire_fields(std::type_identity<Emote>) {
    return std::tuple{&Emote::emote};
}

struct Fishing {
    FishingAction action;
};
constexpr auto wire_fields(std::type_identity<Fishing>) {
    return std::tuple{&Fishing::action};
}

struct Report {
    std::string name;
    std::string reason;
};
constexpr auto wire_fields(std::type_identity<Report>) {
    return std::tuple{&Report::name, &Report::reason};
}

}  // namespace client

/// A reliable message from the client (33 kinds; the first byte is the kind).
using ClientMessage =
    std::variant<client::Hello, client::JoinQueue, client::LeaveQueue, client::AnswerMatchFound,
                 client::ChooseHero, client::InviteToParty, client::AnswerPartyInvite,
                 client::ChallengeToDuel, client::AnswerDuel, client::LeaveParty,
                 client::RemoveFromParty, client::PromoteInParty, client::PartyChat,
                 client::Roll, client::StartPractice, client::LeaveWorld, client::Restart,
                 client::Ready, client::Chat, client::Inspect, client::SetHeroBuild,
                 client::ChooseTitle, client::Staff, client::Announce, client::ListLiveMatches,
                 client::Watch, client::AddFriend, client::RemoveFriend, client::Whisper,
                 client::SendCallout, client::Emote, client::Fishing, client::Report>;

// --- Client datagrams ---

/// One tick of the player's input, quantised.
struct TickInput {
    std::uint64_t tick = 0;
    std::int8_t move_x = 0;  ///< clamped to length 1, times 127
    std::int8_t move_y = 0;
    std::optional<Facing> facing;  ///< absent when the player does not steer the facing
    std::optional<Action> action;
    bool jump = false;  ///< pressed since the previous tick
    std::optional<std::uint16_t> unit;
};
constexpr auto wire_fields(std::type_identity<TickInput>) {
    return std::tuple{&TickInput::tick,   &TickInput::move_x, &TickInput::move_y,
                      &TickInput::facing, &TickInput::action, &TickInput::jump,
                      &TickInput::unit};
}

/// A spectator's avatar walking the stands.
struct StandsWalker {
    std::int16_t x = 0;  ///< hundredths
    std::int16_t y = 0;
    std::int8_t dir_x = 0;  ///< clamped to length 1, times 127
    std::int8_t dir_y = 0;
    bool moving = false;
};
constexpr auto wire_fields(std::type_identity<StandsWalker>) {
    return std::tuple{&StandsWalker::x, &StandsWalker::y, &StandsWalker::dir_x,
                      &StandsWalker::dir_y, &StandsWalker::moving};
}

namespace client {

/// The newest inputs; `newest_tick` acknowledges the newest snapshot held.
struct Input {
    std::optional<std::uint64_t> newest_tick;
    std::vector<TickInput> inputs;
};
constexpr auto wire_fields(std::type_identity<Input>) {
    return std::tuple{&Input::newest_tick, &Input::inputs};
}

/// A ping; `client_time` is the session clock in microseconds.
struct Ping {
    std::uint32_t seq = 0;
    std::uint64_t client_time = 0;
};
constexpr auto wire_fields(std::type_identity<Ping>) {
    return std::tuple{&Ping::seq, &Ping::client_time};
}

/// A watching client's acknowledgement and stands walker.
struct Spectator {
    std::optional<std::uint64_t> newest_tick;
    std::optional<StandsWalker> walker;
    bool jump = false;
};
constexpr auto wire_fields(std::type_identity<Spectator>) {
    return std::tuple{&Spectator::newest_tick, &Spectator::walker, &Spectator::jump};
}

}  // namespace client

/// An unreliable message from the client.
using ClientDatagram = std::variant<client::Input, client::Ping, client::Spectator>;

VORNHALL_EXTERN_COMPACT_INSTANCES(ClientMessage);
VORNHALL_EXTERN_COMPACT_INSTANCES(ClientDatagram);

// --- Encoders ---

/// The bytes of one reliable client message.
[[nodiscard]] std::vector<std::uint8_t> encode_client_message(const ClientMessage& message);

/// The bytes of one client datagram.
[[nodiscard]] std::vector<std::uint8_t> encode_client_datagram(const ClientDatagram& datagram);

}  // namespace vornhall::protocol
