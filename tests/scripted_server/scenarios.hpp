#pragma once
// The stock scenarios, as builders so a test can add its own steps and knobs before it
// builds them.
//
// Arena (Nagrand, the default entry tick T0 = 1000): the player is hero 1, a Beast Mastery
// hunter with a build and its bar, beside a bot priest (2); against them a Frost mage (3,
// "Bo") and a bot rogue (4); unit 5 is the hunter's wolf. The match prepares until
// G = T0 + `preparation`; the ready request is answered with every hero's ready event and
// then the all-ready event. After G (offsets from G):
//
// | tick | what happens (event tags)                                                   |
// |------|-----------------------------------------------------------------------------|
// | 1    | everyone in combat and in the combat stance                                  |
// | 10   | 3 casts Frostbolt at 1 (1 cast start; 2 when it goes off at 70)              |
// | 20   | 2 channels Penance at 1 (1; 3 per channel tick; 2 at its end)                |
// | 70   | the bolt flies from 3 to 1 (8), hits at 80 (9): damage and Chilled (16)      |
// | 90   | 3 casts Polymorph at 1; 1 interrupts it at 100 (7) and locks Arcane (20)     |
// | 95   | a Frostbolt of 3 is refused (6)                                              |
// | 110  | 4 enters stealth (22, 16)                                                    |
// | 120  | 1 lays a Freezing Trap; 4 springs it at 150 (23) and is frozen (16)          |
// | 160  | 1 hits 4, 2 heals 1                                                          |
// | 180  | 4 dies                                                                       |
// | 190  | the match is over, team 0 won (phase), 191 the result, 220 the world exit    |
//
// Town: the player is hero 1 in the town among two other players who walk about and
// fish. Fishing: the town with the player standing by the water, the player's fishing
// requests answered (see `FishingOptions`). Matchmaking: the town where a match is found and
// a duel challenge may come (see `MatchmakingOptions`). Watching: the player sits in the
// stands of the arena match above without a hero, among two other spectators.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "content/pack/pack.hpp"
#include "content/zizor/shape.hpp"
#include "protocol/client_messages.hpp"
#include "protocol/records.hpp"
#include "sim/vec2.hpp"
#include "tests/scripted_server/scenario.hpp"

namespace vornhall::scripted {

/// The built-in content pack, assembled once per process (null when it does not assemble).
[[nodiscard]] std::shared_ptr<const content::Pack> builtin_pack();

/// Ticks from the gates opening to the world exit in the stock arena.
inline constexpr std::uint64_t arena_fight_ticks = 220;

/// Variants of the stock arena.
struct ArenaOptions {
    /// Ticks from the entry to the gates opening (G - T0).
    std::uint64_t preparation = 300;
    /// The player's seat carries a build (else none).
    bool with_build = true;
    /// Adds a training dummy (6), a summon of the mage (7) and a warrior without a spec (8).
    bool with_extras = false;
    /// The match ends without a winner.
    bool without_winner = false;
};

/// The arena match described above.
[[nodiscard]] ScenarioBuilder arena_scenario(std::shared_ptr<const content::Pack> pack,
                                             const ArenaOptions& options = {});

/// The town: the player (hero 1) among two other players (2, 3) who walk and fish, the
/// angler (3) at `angler_seat`.
[[nodiscard]] ScenarioBuilder town_scenario(std::shared_ptr<const content::Pack> pack);

/// How the fishing town answers the player's fishing requests. A cast is answered with the
/// bobber landing at `landing` after `landed_after` ticks (none: never), a nibble
/// `nibble_after` ticks after the landing and a bite with `tuning` `bite_after` ticks after
/// it; a strike before the bite with the fish getting away; an attempt to land with a catch
/// of `fish` weighing `grams`; a cancel with the line cleared. Each answer comes one tick
/// after its request; a later request drops the steps of an earlier one still to come.
struct FishingOptions {
    std::optional<std::uint64_t> landed_after = 15;
    std::uint64_t nibble_after = 10;
    std::uint64_t bite_after = 20;
    /// Centimetres in the map's plane; none: out on the water (`cast_landing`).
    std::optional<std::pair<std::int16_t, std::int16_t>> landing;
    std::optional<protocol::fishing::BarTuning> tuning =
        protocol::fishing::BarTuning{0.2f, 1.6f, 0.45f, 7};
    std::string fish = "barrens_carp";
    std::uint32_t grams = 1850;
};

/// Where a cast from `from` onto `water` lands, in centimetres of the map's plane: 1.5 m (at
/// most half the radius) to the left of a round water's middle as seen from `from` (the middle
/// of a polygon), so that from behind the angler the bobber floats beside the angler and its
/// plate, not hidden behind them.
[[nodiscard]] std::pair<std::int16_t, std::int16_t> cast_landing(sim::Vec2 from,
                                                                 const content::ConvexShape& water);

/// Answers the player's fishing request `message` as `options` say (see `FishingOptions`);
/// nothing without a hero of the player's.
void answer_fishing(ScriptRun& run, const protocol::ClientMessage& message,
                    const FishingOptions& options);

/// Where the fishing town's player stands: 1.4 m from the water's edge, facing its middle,
/// where a player who walks up to the water fishes.
inline constexpr sim::Vec2 fishing_spot{2.41f, 18.9f};

/// Where the town's other angler (Cleric) fishes in every world that has him: 2.4 m to the
/// right of `fishing_spot` (as the player faces the water), casting ahead of himself, so that
/// neither his figure nor his plate stands in the player's, nor before the player's line.
inline constexpr sim::Vec2 angler_seat{4.8f, 18.4f};
/// Where the other angler's bobber lands (centimetres of the map's plane).
inline constexpr std::pair<std::int16_t, std::int16_t> angler_landing{390, 2200};

/// The town with the player (hero 1) standing at `fishing_spot`, fishing as `options` say;
/// the other angler (hero 3) stands at `angler_seat` from the entry.
[[nodiscard]] ScenarioBuilder fishing_scenario(std::shared_ptr<const content::Pack> pack,
                                               FishingOptions options = {});

/// When the matchmaking town finds the player a match and challenges them to a duel.
struct MatchmakingOptions {
    /// Tick of the found rated 2v2 and its first answers (the teammate, a mage, ready; the
    /// player, whose seat is a hunter, and both opponents not yet); none: no match is found.
    std::optional<std::uint64_t> found_at = 30;
    std::uint64_t answer_ms = 20'000;
    /// Tick of a duel challenge from `challenger`; none: nobody challenges.
    std::optional<std::uint64_t> challenge_at;
    std::string challenger = "Bo";
    std::uint64_t challenge_ms = 30'000;
};

/// The town (as `town_scenario`) where the server finds a match and may challenge the player
/// to a duel. The player's acceptance of the match is answered one tick later with the
/// answers with the player's seat and one opponent ready; a decline with the queue left
/// (declined). The duel answers are only written down.
[[nodiscard]] ScenarioBuilder matchmaking_scenario(std::shared_ptr<const content::Pack> pack,
                                                   MatchmakingOptions options = {});

/// The watched match's size.
struct WatchingOptions {
    /// Adds a third hero a side, a warlock (9) to the hunter's side and a warrior (10) to the
    /// other, for a 3v3 (else the stock arena's 2v2).
    bool is_three_a_side = false;
};

/// The arena match watched from the stands (crowd member 1) beside two spectators.
[[nodiscard]] ScenarioBuilder watching_scenario(std::shared_ptr<const content::Pack> pack,
                                                const WatchingOptions& options = {});

/// The stock scenario of a name ("arena", "town", "fishing", "matchmaking", "watching",
/// "watching-3v3", "journey" of `journey.hpp`), built; none for another name. The two watching
/// ones put the player in the town (hero 1, as `town_scenario`) at the match's world exit.
[[nodiscard]] std::optional<std::shared_ptr<const Scenario>> stock_scenario(
    std::shared_ptr<const content::Pack> pack, std::string_view name);

}  // namespace vornhall::scripted
