#pragma once
// The journey's state behind its scenario: one `Player` per account, shared by every run of
// that account, and the fight of an arena world. Only the journey's files include this.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/records.hpp"
#include "protocol/server_messages.hpp"
#include "tests/scripted_server/journey.hpp"
#include "tests/scripted_server/run.hpp"

namespace vornhall::scripted::journey {

/// Unit ids in the journey's worlds: the player is always 1.
inline constexpr std::uint16_t own_unit = 1;
/// The world id of the town (the match worlds have their match id).
inline constexpr std::uint64_t town_world = 1;
/// The first live match a spectator can watch.
inline constexpr std::uint64_t first_live_match = 7001;

/// One of the town's people: the hero the town shows, and the one a duel with them seats.
struct Townsman {
    std::string_view name;
    std::string_view class_key;
    std::string_view spec;
};
/// The town's people; the friend is the priest who fights beside a party.
inline constexpr std::array<Townsman, 3> town_people = {
    Townsman{"Bo", "mage", "frost"}, Townsman{"Cleric", "priest", "shadow"},
    Townsman{journey_friend, "priest", "discipline"}};

/// The town's person named `name`, or null.
[[nodiscard]] const Townsman* townsman(std::string_view name);

/// One hero of a fight and how it acts.
struct Fighter {
    std::uint16_t unit = 0;
    std::uint8_t team = 0;
    bool is_bot = true;
    /// Bots with heals mend their side and never strike.
    bool is_healer = false;
    /// Spells a bot strikes with and spells it heals with.
    std::vector<content::SpellId> harm;
    std::vector<content::SpellId> mend;
    std::uint64_t next_act = 0;
    sim::Vec2 spawn;
};

/// An arena match under way in a player's world (played or watched).
struct Fight {
    std::uint64_t match_id = 0;
    protocol::Bracket bracket = protocol::Bracket::TwoVsTwo;
    bool rated = false;
    /// The player sits in the stands.
    bool is_watched = false;
    std::uint64_t entered_at = 0;
    std::uint64_t gates_at = 0;
    bool is_open = false;
    /// The player pressed ready, and the all-ready event was sent.
    bool is_player_ready = false;
    bool is_all_ready = false;
    std::uint64_t opened_at = 0;
    /// Ticks fought in the rounds decided so far (a Solo Shuffle's score counts them all).
    std::uint64_t fought_before = 0;
    /// The tick a round was decided; none while it is fought.
    std::optional<std::uint64_t> decided_at;
    /// The whole match is decided (the last round of a Solo Shuffle, or the only one).
    bool is_over = false;
    std::vector<Fighter> fighters;
    std::map<std::uint16_t, protocol::UnitStats> stats;
    std::uint8_t round = 1;
    std::uint8_t rounds = 1;
    std::vector<protocol::ShuffleRecord> standing;
    std::optional<std::uint64_t> next_round_at;
    /// The final score as sent, for a player who comes back.
    std::optional<protocol::MatchResult> result;
};

/// A queue the player waits in.
struct Waiting {
    protocol::Bracket bracket = protocol::Bracket::TwoVsTwo;
    bool rated = false;
    std::uint8_t hero = 0;
    std::uint64_t since = 0;
};

/// A match found for the queue, waiting for answers.
struct Found {
    Waiting queue;
    std::uint64_t at = 0;
    std::uint64_t deadline = 0;
    bool is_accepted = false;
    /// How many of the other seats have accepted.
    std::size_t others_accepted = 0;
    std::optional<std::uint64_t> enter_at;
    /// A duel rather than a queued match (answered already, entered at `enter_at`).
    std::optional<std::string> duel_with;
};

/// One account's journey.
struct Player {
    std::shared_ptr<RunWorld> world = std::make_shared<RunWorld>();
    std::string name;
    /// The class of the hero shown in the town.
    std::uint8_t town_hero = 0;
    std::optional<std::uint64_t> town_since;
    std::optional<Waiting> queue;
    std::optional<Found> found;
    std::optional<Fight> fight;
    std::optional<protocol::PartyInfo> party;
    std::optional<std::uint64_t> friend_joins_at;
    std::optional<std::uint64_t> duel_challenge_at;
    std::optional<std::pair<std::string, std::uint64_t>> duel_accept_at;
    bool is_challenged = false;
    std::uint64_t matches = 0;
    std::map<protocol::Bracket, protocol::Rating> ratings;
    std::uint64_t live_match = first_live_match;
    std::uint64_t live_since = 0;
};

/// Every account's journey, and the rules they share.
struct Journey {
    JourneyOptions options;
    std::shared_ptr<const content::Pack> pack;
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<Player>, std::less<>> players;

    /// The journey of the account keyed `account` (`ScriptRun::account_key`), made on first
    /// use.
    Player& player(const std::string& account);
};

// --- The fight (journey_fight.cpp) ---

/// The id within its class of the first spec of `class_key` (none for a class without one).
std::optional<std::string> first_spec(const content::Pack& pack, std::string_view class_key);
/// The world `builder` composes, or none (logged) when it does not build.
std::optional<WorldScript> world_of(ScenarioBuilder& builder);

/// Starts a match for the player: the arena world with the player as unit 1 (a hero of
/// `hero`'s class), the bots around them, entered now.
void start_match(ScriptRun& run, Journey& journey, Player& player, const Waiting& queue,
                 std::optional<std::string> duel_with);
/// Puts the player in the stands of the live bot match.
void watch_live_match(ScriptRun& run, Journey& journey, Player& player);
/// Runs the fight's tick: readiness, the gates, the bots, the end of a round or the match.
void run_fight(ScriptRun& run, Journey& journey, Player& player);
/// The player's ready request.
void take_ready(ScriptRun& run, Player& player);
/// A cast that went off in the fight: its damage, healing, interrupts and auras.
void land_spell(ScriptRun& run, Journey& journey, Player& player, std::uint16_t caster,
                content::SpellId spell, std::optional<std::uint16_t> target);
/// Why the player's cast is refused in the fight or the town (none: it starts).
std::optional<protocol::RefusalKind> check_cast(ScriptRun& run, Player& player,
                                                content::SpellId spell,
                                                std::optional<std::uint16_t> target,
                                                bool is_moving);
/// The live bot match as the spectate list shows it.
protocol::LiveMatch live_match(const ScriptRun& run, const Journey& journey, const Player& player);

// --- The pools (journey_resources.cpp) ---

/// Fills the pools of every hero of `world` (the earned ones, Rage and Runic Power, emptied).
void fill_pools(const content::Pack& pack, WorldScript& world);
/// Fills `unit`'s pools again as at the entry (a new round).
void refill_pools(ScriptRun& run, std::uint16_t unit);
/// Whether `unit`'s pools hold what `spell` costs it.
bool can_pay(ScriptRun& run, std::uint16_t unit, content::SpellId spell);
/// Spends what `spell` costs `unit` from the pools it pays.
void pay_for(ScriptRun& run, std::uint16_t unit, content::SpellId spell);
/// Gives `unit` `amount` of `kind` (none: its class's main resource), within the pool's bounds.
void gain_resource(ScriptRun& run, std::uint16_t unit, std::optional<content::ResourceKind> kind,
                   float amount);
/// The Rage `source` earns by dealing `dealt` damage to `target`, and `target` by taking it.
void rage_from_damage(ScriptRun& run, std::uint16_t source, std::uint16_t target,
                      std::uint32_t dealt);
/// One tick of every hero's pools: regeneration, and the drain of the earned ones.
void regain_pools(ScriptRun& run);

// --- The town (journey.cpp) ---

/// Takes the player (back) into the town now.
void enter_town(ScriptRun& run, Journey& journey, Player& player);

}  // namespace vornhall::scripted::journey
