// What the game server sends: `ServerMessage` on the reliable channel (32 kinds; the first
// byte is the kind) and the decoders of reliable frames and datagrams. Decoders keep no state
// between messages and never throw.
//
// Sections: small types, server messages, decoders.

#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <type_traits>
#include <variant>
#include <vector>

#include "content/ids.hpp"
#include "protocol/client_messages.hpp"
#include "protocol/compact.hpp"
#include "protocol/records.hpp"
#include "protocol/sim_types.hpp"
#include "protocol/snapshot_delta.hpp"

namespace vornhall::protocol {

/// The largest reliable message or datagram a decoder accepts, in bytes.
inline constexpr std::size_t max_server_message_size = 65536;

// --- Small types ---

/// Where the player is seated in a world.
struct HeroSeat {
    std::uint16_t unit = 0;
    std::optional<HeroBuild> build;
    std::vector<content::SpellId> loadout;  ///< the action bar
};
constexpr auto wire_fields(std::type_identity<HeroSeat>) {
    return std::tuple{&HeroSeat::unit, &HeroSeat::build, &HeroSeat::loadout};
}

/// Watching from the stands.
struct BystanderSeat {
    std::uint16_t crowd_id = 0;
    std::array<float, 2> spot{};  ///< x, y in metres
};
constexpr auto wire_fields(std::type_identity<BystanderSeat>) {
    return std::tuple{&BystanderSeat::crowd_id, &BystanderSeat::spot};
}

/// The player's seat in a world.
using Seat = std::variant<HeroSeat, BystanderSeat>;

/// Why the player is out of the queue.
enum class LeaveReason : std::uint8_t { Left, Declined, Away };
constexpr std::size_t wire_variant_count(LeaveReason) {
    return 3;
}

/// Why the server refused to queue the player.
enum class QueueRefusal : std::uint8_t {
    NoSuchClass,
    AlreadyQueued,
    NotLeader,
    PartyBusy,
    PartyTooBig,
    NoCharacter,
    Restarting,
    ShuffleInParty,
    ShuffleNeedsAccount,
};
constexpr std::size_t wire_variant_count(QueueRefusal) {
    return 9;
}

/// Why a watch request was refused.
enum class WatchRefusal : std::uint8_t { Over, Full, Unavailable };
constexpr std::size_t wire_variant_count(WatchRefusal) {
    return 3;
}

namespace refusal {

/// The server's protocol version differs.
struct OldProtocol {
    std::uint32_t server_protocol = 0;
};
constexpr auto wire_fields(std::type_identity<OldProtocol>) {
    return std::tuple{&OldProtocol::server_protocol};
}
/// The game was updated (the number is not shown).
struct GameUpdated {
    std::uint64_t value = 0;
};
constexpr auto wire_fields(std::type_identity<GameUpdated>) {
    return std::tuple{&GameUpdated::value};
}
struct BadName {};
struct SessionEnded {};
struct SignInNeeded {};
struct AlreadyInMatch {};
struct SignedInElsewhere {};
struct BrokeProtocol {};
/// A text written by the server, shown as it is.
struct ServerText {
    std::string text;
};
constexpr auto wire_fields(std::type_identity<ServerText>) {
    return std::tuple{&ServerText::text};
}
struct TooManyConnections {};
struct AwayWhileFull {};

}  // namespace refusal

/// Why the server refuses or ends the player's session.
using RefusalReason =
    std::variant<refusal::OldProtocol, refusal::GameUpdated, refusal::BadName,
                 refusal::SessionEnded, refusal::SignInNeeded, refusal::AlreadyInMatch,
                 refusal::SignedInElsewhere, refusal::BrokeProtocol, refusal::ServerText,
                 refusal::TooManyConnections, refusal::AwayWhileFull>;

/// One seat's answer to the match-found prompt.
struct ReadySeat {
    std::uint8_t value = 0;
    bool ready = false;
};
constexpr auto wire_fields(std::type_identity<ReadySeat>) {
    return std::tuple{&ReadySeat::value, &ReadySeat::ready};
}

/// The player's party.
struct PartyInfo {
    std::string leader;
    std::vector<std::string> members;
};
constexpr auto wire_fields(std::type_identity<PartyInfo>) {
    return std::tuple{&PartyInfo::leader, &PartyInfo::members};
}

// --- Server messages ---

namespace server {

struct Welcome {
    std::string name;
    bool flag = false;
};
constexpr auto wire_fields(std::type_identity<Welcome>) {
    return std::tuple{&Welcome::name, &Welcome::flag};
}

struct EnterWorld {
    MapIndex map;
    Seat seat;
    std::uint64_t tick = 0;
    std::uint32_t value = 0;
    bool practice = false;
    bool town = false;
    std::uint64_t world = 0;
    std::uint64_t instance = 0;
};
constexpr auto wire_fields(std::type_identity<EnterWorld>) {
    return std::tuple{&EnterWorld::map,      &EnterWorld::seat,  &EnterWorld::tick,
                      &EnterWorld::value,    &EnterWorld::practice, &EnterWorld::town,
                      &EnterWorld::world,    &EnterWorld::instance};
}

struct LeftWorld {};

struct MatchFound {
    Bracket bracket = Bracket::OneVsOne;
    bool rated = false;
    std::uint64_t answer_ms = 0;
    bool accepted = false;
};
constexpr auto wire_fields(std::type_identity<MatchFound>) {
    return std::tuple{&MatchFound::bracket, &MatchFound::rated, &MatchFound::answer_ms,
                      &MatchFound::accepted};
}

struct Queued {
    Bracket bracket = Bracket::OneVsOne;
    bool rated = false;
    std::uint64_t waited_ms = 0;
};
constexpr auto wire_fields(std::type_identity<Queued>) {
    return std::tuple{&Queued::bracket, &Queued::rated, &Queued::waited_ms};
}

struct ReadyAnswers {
    std::vector<ReadySeat> seats;
    std::vector<bool> marks;
};
constexpr auto wire_fields(std::type_identity<ReadyAnswers>) {
    return std::tuple{&ReadyAnswers::seats, &ReadyAnswers::marks};
}

struct LeftQueue {
    LeaveReason reason = LeaveReason::Left;
};
constexpr auto wire_fields(std::type_identity<LeftQueue>) {
    return std::tuple{&LeftQueue::reason};
}

struct Population {
    std::uint32_t online = 0;
    std::array<std::uint16_t, 8> queued{};
};
constexpr auto wire_fields(std::type_identity<Population>) {
    return std::tuple{&Population::online, &Population::queued};
}

struct Friends {
    std::vector<Friend> friends;
};
constexpr auto wire_fields(std::type_identity<Friends>) {
    return std::tuple{&Friends::friends};
}

struct Ratings {
    std::vector<Rating> ratings;
};
constexpr auto wire_fields(std::type_identity<Ratings>) {
    return std::tuple{&Ratings::ratings};
}

struct SeatedHero {
    std::optional<HeroBuild> build;
    std::vector<content::SpellId> loadout;
};
constexpr auto wire_fields(std::type_identity<SeatedHero>) {
    return std::tuple{&SeatedHero::build, &SeatedHero::loadout};
}

struct Party {
    std::optional<PartyInfo> party;
};
constexpr auto wire_fields(std::type_identity<Party>) {
    return std::tuple{&Party::party};
}

struct PartyInvite {
    std::string from;
};
constexpr auto wire_fields(std::type_identity<PartyInvite>) {
    return std::tuple{&PartyInvite::from};
}

struct DuelChallenge {
    std::string from;
    std::uint64_t answer_ms = 0;
};
constexpr auto wire_fields(std::type_identity<DuelChallenge>) {
    return std::tuple{&DuelChallenge::from, &DuelChallenge::answer_ms};
}

struct DuelChallengeOver {};

struct QueueRefused {
    QueueRefusal reason = QueueRefusal::NoSuchClass;
};
constexpr auto wire_fields(std::type_identity<QueueRefused>) {
    return std::tuple{&QueueRefused::reason};
}

struct TurnedAway {
    RefusalReason reason;
};
constexpr auto wire_fields(std::type_identity<TurnedAway>) {
    return std::tuple{&TurnedAway::reason};
}

struct UnitRoster {
    std::vector<RosterEntry> units;
};
constexpr auto wire_fields(std::type_identity<UnitRoster>) {
    return std::tuple{&UnitRoster::units};
}

struct Events {
    std::uint64_t tick = 0;
    std::vector<SimEvent> events;
};
constexpr auto wire_fields(std::type_identity<Events>) {
    return std::tuple{&Events::tick, &Events::events};
}

struct MatchOver {
    MatchResult result;
};
constexpr auto wire_fields(std::type_identity<MatchOver>) {
    return std::tuple{&MatchOver::result};
}

struct FullSnapshot {
    SnapshotDelta snapshot;  ///< has no baseline
};
constexpr auto wire_fields(std::type_identity<FullSnapshot>) {
    return std::tuple{&FullSnapshot::snapshot};
}

struct InspectRefused {
    std::uint16_t unit = 0;
    bool enemy = false;
};
constexpr auto wire_fields(std::type_identity<InspectRefused>) {
    return std::tuple{&InspectRefused::unit, &InspectRefused::enemy};
}

struct LiveMatches {
    std::vector<LiveMatch> matches;
};
constexpr auto wire_fields(std::type_identity<LiveMatches>) {
    return std::tuple{&LiveMatches::matches};
}

struct Onlookers {
    std::vector<Onlooker> onlookers;
};
constexpr auto wire_fields(std::type_identity<Onlookers>) {
    return std::tuple{&Onlookers::onlookers};
}

struct WatchRefused {
    WatchRefusal reason = WatchRefusal::Over;
};
constexpr auto wire_fields(std::type_identity<WatchRefused>) {
    return std::tuple{&WatchRefused::reason};
}

struct TeamCallout {
    std::uint16_t unit = 0;
    HeardCallout call;
};
constexpr auto wire_fields(std::type_identity<TeamCallout>) {
    return std::tuple{&TeamCallout::unit, &TeamCallout::call};
}

}  // namespace server

/// A reliable message from the server (32 kinds).
using ServerMessage =
    std::variant<server::Welcome, server::EnterWorld, server::LeftWorld, ChatLine,
                 server::MatchFound, server::Queued, server::ReadyAnswers, server::LeftQueue,
                 server::Population, server::Friends, server::Ratings, server::SeatedHero,
                 server::Party, server::PartyInvite, server::DuelChallenge,
                 server::DuelChallengeOver, server::QueueRefused, server::TurnedAway,
                 server::UnitRoster, server::Events, server::MatchOver, ShuffleProgress,
                 server::FullSnapshot, Inspected, server::InspectRefused, Titles,
                 server::LiveMatches, server::Onlookers, server::WatchRefused, LoginLine,
                 server::TeamCallout, FishingEvent>;

VORNHALL_EXTERN_COMPACT_INSTANCES(ServerMessage);
VORNHALL_EXTERN_COMPACT_INSTANCES(ServerDatagram);

// --- Decoders ---

/// The failure to decode one incoming game message.
struct MessageError {
    /// What went wrong.
    enum class Kind : std::uint8_t { TooLong, Malformed };
    Kind kind = Kind::Malformed;
    std::size_t size = 0;  ///< the byte count of a message that is too long
};

/// "message of {} bytes exceeds the {}-byte limit" or "malformed message: {}".
[[nodiscard]] std::string message_error_text(const MessageError& error);

/// Decodes one reliable frame; over 65,536 bytes it is refused unread.
[[nodiscard]] std::expected<ServerMessage, MessageError> decode_server_message(
    std::span<const std::uint8_t> bytes);

/// Decodes one datagram; over 65,536 bytes it is refused unread.
[[nodiscard]] std::expected<ServerDatagram, MessageError> decode_server_datagram(
    std::span<const std::uint8_t> bytes);

/// As `decode_server_message`, into `out`, whose vectors keep their capacity from one message
/// to the next (no allocation once warm for messages of one shape). On failure `out` is
/// untouched, or a default message when memory ran out.
[[nodiscard]] std::expected<void, MessageError> decode_server_message_into(
    std::span<const std::uint8_t> bytes, ServerMessage& out);

/// As `decode_server_datagram`, into `out`, as above.
[[nodiscard]] std::expected<void, MessageError> decode_server_datagram_into(
    std::span<const std::uint8_t> bytes, ServerDatagram& out);

/// The bytes of a server message (for tests, fixtures and recordings; the client never sends one).
[[nodiscard]] std::vector<std::uint8_t> encode_server_message(const ServerMessage& message);

/// The bytes of a server datagram (for tests, fixtures and recordings).
[[nodiscard]] std::vector<std::uint8_t> encode_server_datagram(const ServerDatagram& datagram);

}  // namespace vornhall::protocol
