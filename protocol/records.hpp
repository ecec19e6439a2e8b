// Records that server messages carry: a world's roster, a match's result, the Solo Shuffle
// standing and inspect answers; chat lines, friends, ratings, titles, watchable matches,
// onlookers, the login line, heard callouts and fishing steps. Field order is wire order.
//
// Sections: world and match records, lobby and social records.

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
#include "protocol/client_messages.hpp"
#include "protocol/compact.hpp"
#include "protocol/sim_types.hpp"

namespace vornhall::protocol {

// --- World and match records ---

/// A title shown with a name, with its colour (red, green, blue).
struct Title {
    std::string text;
    std::array<std::uint8_t, 3> color{};
};
constexpr auto wire_fields(std::type_identity<Title>) {
    return std::tuple{&Title::text, &Title::color};
}

/// The unit a roster entry belongs to (a pet's owner).
struct RosterOwner {
    std::uint16_t unit = 0;
    std::uint8_t value = 0;
    bool flag = false;  ///< false for the player's own pet
};
constexpr auto wire_fields(std::type_identity<RosterOwner>) {
    return std::tuple{&RosterOwner::unit, &RosterOwner::value, &RosterOwner::flag};
}

/// One unit of a world's roster.
struct RosterEntry {
    std::uint16_t unit = 0;
    std::uint8_t team = 0;
    std::optional<content::ClassId> class_id{};  ///< present for a hero
    std::optional<std::uint8_t> second{};
    std::string name{};
    std::optional<Title> title{};
    float x = 0.0F;  ///< starting position east, metres
    float y = 0.0F;  ///< starting position north, metres
    std::optional<RosterOwner> owner{};
    bool flag = false;
};
constexpr auto wire_fields(std::type_identity<RosterEntry>) {
    return std::tuple{&RosterEntry::unit,  &RosterEntry::team, &RosterEntry::class_id,
                      &RosterEntry::second, &RosterEntry::name, &RosterEntry::title,
                      &RosterEntry::x,     &RosterEntry::y,    &RosterEntry::owner,
                      &RosterEntry::flag};
}

/// One unit's totals in a match result.
struct UnitStatsEntry {
    std::uint16_t unit = 0;
    UnitStats stats;
};
constexpr auto wire_fields(std::type_identity<UnitStatsEntry>) {
    return std::tuple{&UnitStatsEntry::unit, &UnitStatsEntry::stats};
}

/// A rated player's rating before and after a match.
struct RatingChange {
    std::uint16_t unit = 0;
    std::uint16_t before = 0;
    std::uint16_t after = 0;
};
constexpr auto wire_fields(std::type_identity<RatingChange>) {
    return std::tuple{&RatingChange::unit, &RatingChange::before, &RatingChange::after};
}

/// A player's rounds in a Solo Shuffle.
struct ShuffleRecord {
    std::uint16_t unit = 0;
    std::uint8_t won = 0;
    std::uint8_t lost = 0;
    std::uint8_t other = 0;
};
constexpr auto wire_fields(std::type_identity<ShuffleRecord>) {
    return std::tuple{&ShuffleRecord::unit, &ShuffleRecord::won, &ShuffleRecord::lost,
                      &ShuffleRecord::other};
}

/// The standing of a Solo Shuffle.
struct ShuffleProgress {
    std::uint8_t round = 0;
    std::uint8_t rounds = 0;
    std::vector<ShuffleRecord> records;
    bool over = false;
    std::optional<std::uint16_t> leaver;
};
constexpr auto wire_fields(std::type_identity<ShuffleProgress>) {
    return std::tuple{&ShuffleProgress::round, &ShuffleProgress::rounds,
                      &ShuffleProgress::records, &ShuffleProgress::over,
                      &ShuffleProgress::leaver};
}

/// The result of a match.
struct MatchResult {
    std::optional<std::uint8_t> winner;
    std::uint64_t match_id = 0;
    std::uint64_t length = 0;  ///< ticks
    std::vector<UnitStatsEntry> stats;
    std::vector<RatingChange> ratings;
    std::vector<std::string> spectators;
    std::optional<ShuffleProgress> shuffle;
};
constexpr auto wire_fields(std::type_identity<MatchResult>) {
    return std::tuple{&MatchResult::winner,  &MatchResult::match_id,   &MatchResult::length,
                      &MatchResult::stats,   &MatchResult::ratings,    &MatchResult::spectators,
                      &MatchResult::shuffle};
}

/// The answer to an inspect request.
struct Inspected {
    std::uint16_t unit = 0;
    std::string name;
    content::ClassId class_id = 0;
    std::optional<HeroBuild> build;
    std::vector<content::SpellId> loadout;
    std::array<std::optional<std::uint16_t>, 4> slots{};
};
constexpr auto wire_fields(std::type_identity<Inspected>) {
    return std::tuple{&Inspected::unit,  &Inspected::name,    &Inspected::class_id,
                      &Inspected::build, &Inspected::loadout, &Inspected::slots};
}

// --- Lobby and social records ---

/// Where a chat line belongs.
enum class ChatChannel : std::uint8_t {
    Lobby,
    Team,
    Party,
    Notice,
    Notice2,
    Announcement,
    Spectators,
    WhisperFrom,
    WhisperTo,
    Plain,
};
constexpr std::size_t wire_variant_count(ChatChannel) {
    return 10;
}

/// One chat line.
struct ChatLine {
    ChatChannel channel = ChatChannel::Lobby;
    std::string sender;
    std::optional<std::uint16_t> speaker_unit;
    std::optional<std::uint16_t> speaker_crowd;
    std::optional<Title> title;
    std::string text;
};
constexpr auto wire_fields(std::type_identity<ChatLine>) {
    return std::tuple{&ChatLine::channel,       &ChatLine::sender, &ChatLine::speaker_unit,
                      &ChatLine::speaker_crowd, &ChatLine::title,  &ChatLine::text};
}

namespace presence {

struct Online {};
struct InTown {};
struct Queued {
    Bracket bracket = Bracket::OneVsOne;
    bool rated = false;
};
constexpr auto wire_fields(std::type_identity<Queued>) {
    return std::tuple{&Queued::bracket, &Queued::rated};
}
struct InMatch {};
struct Watching {};

}  // namespace presence

/// Where an online friend is.
using Presence = std::variant<presence::Online, presence::InTown, presence::Queued,
                              presence::InMatch, presence::Watching>;

/// One friend.
struct Friend {
    std::uint64_t id = 0;
    std::string name;
    std::optional<Presence> presence;  ///< absent: offline
};
constexpr auto wire_fields(std::type_identity<Friend>) {
    return std::tuple{&Friend::id, &Friend::name, &Friend::presence};
}

/// The account's rating in one class, spec and bracket.
struct Rating {
    content::ClassId class_id = 0;
    std::uint8_t spec = 0;
    Bracket bracket = Bracket::OneVsOne;
    std::uint16_t rating = 0;
    std::uint32_t games = 0;
    std::uint32_t wins = 0;
};
constexpr auto wire_fields(std::type_identity<Rating>) {
    return std::tuple{&Rating::class_id, &Rating::spec,  &Rating::bracket,
                      &Rating::rating,   &Rating::games, &Rating::wins};
}

/// A title the account owns; `key` is what the title request sends.
struct OwnedTitle {
    std::string key;
    std::string text;
    std::array<std::uint8_t, 3> color{};
};
constexpr auto wire_fields(std::type_identity<OwnedTitle>) {
    return std::tuple{&OwnedTitle::key, &OwnedTitle::text, &OwnedTitle::color};
}

/// The account's titles, the one shown and the staff rank.
struct Titles {
    std::vector<OwnedTitle> titles;
    std::optional<std::string> shown;
    std::optional<bool> staff;  ///< absent: no staff rank
};
constexpr auto wire_fields(std::type_identity<Titles>) {
    return std::tuple{&Titles::titles, &Titles::shown, &Titles::staff};
}

/// What kind of match can be watched.
enum class LiveMatchKind : std::uint8_t { Rated, Unrated, Duel };
constexpr std::size_t wire_variant_count(LiveMatchKind) {
    return 3;
}

/// A player of a watchable match.
struct LivePlayer {
    std::string name;
    content::ClassId class_id = 0;
    std::optional<std::uint8_t> spec;
    std::optional<std::uint16_t> rating;
};
constexpr auto wire_fields(std::type_identity<LivePlayer>) {
    return std::tuple{&LivePlayer::name, &LivePlayer::class_id, &LivePlayer::spec,
                      &LivePlayer::rating};
}

/// A match that can be watched.
struct LiveMatch {
    std::uint64_t id = 0;
    LiveMatchKind kind = LiveMatchKind::Rated;
    Bracket bracket = Bracket::OneVsOne;
    std::array<std::vector<LivePlayer>, 2> teams;
    std::optional<std::uint64_t> elapsed_ms;
    std::uint8_t watching = 0;
};
constexpr auto wire_fields(std::type_identity<LiveMatch>) {
    return std::tuple{&LiveMatch::id,    &LiveMatch::kind,       &LiveMatch::bracket,
                      &LiveMatch::teams, &LiveMatch::elapsed_ms, &LiveMatch::watching};
}

/// A player watching from the stands.
struct Onlooker {
    std::uint16_t crowd_id = 0;
    std::string name;
    std::optional<Title> title;
    std::uint8_t value = 0;
    std::optional<std::uint8_t> extra;
};
constexpr auto wire_fields(std::type_identity<Onlooker>) {
    return std::tuple{&Onlooker::crowd_id, &Onlooker::name, &Onlooker::title, &Onlooker::value,
                      &Onlooker::extra};
}

/// The player's place in the login line.
struct LoginLine {
    std::uint32_t position = 0;  ///< 1 is next
    std::uint32_t length = 0;
    std::uint64_t waited_ms = 0;
    std::optional<std::uint32_t> estimate;  ///< seconds from sending
    bool full = false;
    bool operator==(const LoginLine&) const = default;
};
constexpr auto wire_fields(std::type_identity<LoginLine>) {
    return std::tuple{&LoginLine::position, &LoginLine::length, &LoginLine::waited_ms,
                      &LoginLine::estimate, &LoginLine::full};
}

/// A teammate's callout as heard: the callout as its sender sent it.
using HeardCallout = Callout;

namespace fishing {

/// The catch bar of a bite: the gold zone's share of the bar, the mean sweep in seconds, how
/// much the marker varies (0 to 1) and the seed of its path.
struct BarTuning {
    float zone = 0.0F;
    float sweep_seconds = 0.0F;
    float vary = 0.0F;
    std::uint32_t seed = 0;
    bool operator==(const BarTuning&) const = default;
};
constexpr auto wire_fields(std::type_identity<BarTuning>) {
    return std::tuple{&BarTuning::zone, &BarTuning::sweep_seconds, &BarTuning::vary,
                      &BarTuning::seed};
}

/// The bobber landed at this map point, in centimetres.
struct Landed {
    std::int16_t x = 0;
    std::int16_t y = 0;
    bool operator==(const Landed&) const = default;
};
constexpr auto wire_fields(std::type_identity<Landed>) {
    return std::tuple{&Landed::x, &Landed::y};
}

/// Something stirs the bobber; no fish yet.
struct Nibble {
    bool operator==(const Nibble&) const = default;
};

/// A fish bites, with the tuning of its catch bar when present.
struct Bite {
    std::optional<BarTuning> tuning;
    bool operator==(const Bite&) const = default;
};
constexpr auto wire_fields(std::type_identity<Bite>) { return std::tuple{&Bite::tuning}; }

/// The fish was landed: its id and its weight in grams.
struct Caught {
    std::string fish;
    std::uint32_t grams = 0;
    bool operator==(const Caught&) const = default;
};
constexpr auto wire_fields(std::type_identity<Caught>) {
    return std::tuple{&Caught::fish, &Caught::grams};
}

/// The fish got away.
struct GotAway {
    bool operator==(const GotAway&) const = default;
};

/// The line is out of the water with no catch and no escape.
struct Cleared {
    bool operator==(const Cleared&) const = default;
};

}  // namespace fishing

/// One step of a unit's fishing (tags 0 to 5 in this order).
using FishingStep = std::variant<fishing::Landed, fishing::Nibble, fishing::Bite, fishing::Caught,
                                 fishing::GotAway, fishing::Cleared>;

/// A step of a unit's fishing.
struct FishingEvent {
    std::uint16_t unit = 0;
    FishingStep step;
};
constexpr auto wire_fields(std::type_identity<FishingEvent>) {
    return std::tuple{&FishingEvent::unit, &FishingEvent::step};
}

}  // namespace vornhall::protocol
