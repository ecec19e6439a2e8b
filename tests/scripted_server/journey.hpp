#pragma once
// The journey: one scripted world that goes the way a player goes, kept per account for the
// whole connection and any reconnect. The player is welcomed into the town (their hero among
// Bo walking about, Cleric fishing by the water and their friend Dee, who is online and joins
// a party when invited; chat lines now and then; Bo challenges the player to a duel when the
// player asks for one in chat, and a town player challenged by name accepts). A queue joined
// at the battlemaster (any bracket, rated or not; Solo Shuffle is always rated) finds a match
// after `queue_ticks`; every other seat accepts a few seconds later, and once the player has
// accepted too the arena is entered: preparation (the gates open `all_ready` after everyone
// is ready, or when the preparation ends), then a fight in which the bots cast back and the
// player's own casts, target and place decide it (casts are checked as the server checks them
// and refused with their reasons), until a side has no hero standing. The final score carries
// what each unit did; the world stays up, in the phase over, until the player leaves it (or
// `stay_after_ticks` pass), and the player is taken back to the town for the next queue. A
// Solo Shuffle plays three rounds of 2v2 with the partners changed each round. The spectate
// list offers a bot match running in the same world, watched from the stands.
//
// Time passes in a journey world only while one of its connections plays it: a reconnect
// takes it up at the tick the last connection left it.

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "content/pack/pack.hpp"
#include "tests/scripted_server/scenario.hpp"

namespace vornhall::scripted {

/// How the journey plays; ticks are 30 a second.
struct JourneyOptions {
    /// Ticks in the queue before a match is found (default 3 s).
    std::uint64_t queue_ticks = 90;
    /// The time the player has to answer a found match (default 30 s).
    std::uint64_t answer_ms = 30'000;
    /// Ticks after the match was found at which the other seats accept, one seat after the
    /// other (default 0.7 s apart, starting at 0.7 s).
    std::uint64_t accept_every = 20;
    /// Ticks from the last acceptance to the arena entry (default 1 s).
    std::uint64_t enter_after = 30;
    /// Ticks from the arena entry to the gates opening when not everyone is ready (none: the
    /// match rules' preparation).
    std::optional<std::uint64_t> preparation;
    /// Ticks between two actions of a bot (default 2 s).
    std::uint64_t bot_pace = 60;
    /// The share of its spells' damage and healing a bot deals (default 0.35).
    float bot_power = 0.35f;
    /// The share of its class's health a bot of a match the player plays enters it with
    /// (default 0.2), so a fight takes about twenty seconds rather than a minute and a half.
    float bot_health = 0.2f;
    /// Ticks the world stays up after a match is decided, unless the player leaves first
    /// (default 3 minutes).
    std::uint64_t stay_after_ticks = 5400;
    /// Ticks between two rounds of a Solo Shuffle (default 8 s).
    std::uint64_t round_break_ticks = 240;
};

/// The friend who is online in the journey's town.
inline constexpr std::string_view journey_friend = "Dee";
/// The town player who challenges the player to a duel when asked.
inline constexpr std::string_view journey_challenger = "Bo";

/// The journey scenario. Each call makes a world of its own: every scenario built from the
/// builder shares it, and each account in it keeps its state for as long as one of them lives.
[[nodiscard]] ScenarioBuilder journey_scenario(std::shared_ptr<const content::Pack> pack,
                                               JourneyOptions options = {});

}  // namespace vornhall::scripted
