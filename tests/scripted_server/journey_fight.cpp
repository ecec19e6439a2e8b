// The journey's arena: the match world a found queue or a duel puts the player in, the bots'
// part in it, how the spells that go off land, the server's checks of the player's casts,
// the end of a round or a match, and the live bot match of the spectate list.

#include <algorithm>
#include <cmath>
#include <utility>

#include <fmt/format.h>

#include "engine/core/log.hpp"

#include "content/pack/lookups.hpp"
#include "content/ticks.hpp"
#include "content/zizor/builtin_maps.hpp"
#include "protocol/texts.hpp"
#include "sim/geometry.hpp"
#include "tests/scripted_server/journey_internal.hpp"

namespace vornhall::scripted::journey {

namespace {

constexpr std::string_view log_module = "scripted_server";
namespace event = protocol::event;
namespace server = protocol::server;

/// The arena every journey match is fought in.
constexpr std::string_view arena_map = "nagrand";
/// Where a watcher of the live match sits in the stands.
constexpr sim::Vec2 stands_spot{0.0f, 28.0f};
/// Ticks after the entry at which the bots press ready.
constexpr std::uint64_t bots_ready_after = 60;
/// The preparation of a Solo Shuffle round after the first.
constexpr std::uint64_t round_preparation = 300;
/// A bot heals an ally below this share of its health.
constexpr float mend_below = 0.8f;
/// The rating a rated bracket starts at, and the change of a win and a loss.
constexpr std::uint16_t first_rating = 1500;
// With these, a first rated win takes 1500 to 1514 and a first loss takes it to 1488. `decide`
// stops the player's rating at 0 instead of letting the unsigned value wrap.
constexpr std::uint16_t rating_won = 14;
constexpr std::uint16_t rating_lost = 12;
/// The eye height lines of sight are drawn between, metres above the ground.
constexpr float eye_height = 1.5f;

/// One seat of a match world as it is built.
struct SeatPlan {
    // The key that joins a seat to its roster entry, its `Fighter` and its stats, so it must be
    // unique within a match. Solo Shuffle also picks partners by this number.
    std::uint16_t unit = 0;
    // 0 or 1: it indexes the two-sided arrays used for spawns, for the standing sides and for the
    // spectate list. `start_match` puts the player on side 0.
    std::uint8_t team = 0;
    // Looked up with `at` in the pack's class ids, so a key the pack does not hold throws.
    std::string class_key;
    // The short name without its class: "frost", where the pack's own id is "mage.frost".
    // `first_spec` cuts the class off and `live_match` puts it back.
    std::optional<std::string> spec;
    std::string name;
    // False just for the player's own seat. Bots are the ones `run_fight` moves, and the ones
    // `weaken_bots` cuts down in a match the player plays.
    bool is_bot = true;
    // Decides whether the fighter keeps its healing spells, and whether `act` puts mending before
    // striking.
    bool is_healer = false;
};

/// The live match's seats, as the spectate list names them and the watched match plays them.
std::vector<SeatPlan> live_seats() {
    // Unit 1 is a bot here, while in a played match that number is the player's. That is why code
    // comparing with `own_unit` also has to look at `is_watched`.
    return {
        {1, 0, "mage", "frost", "Kel", true, false},
        {2, 0, "priest", "discipline", "Vor", true, true},
        {3, 1, "rogue", "subtlety", "Zed", true, false},
        {4, 1, "warrior", "arms", "Pim", true, false},
    };
}

// Measured flat, with height left out: points 3 apart in x and 4 apart in y are 5 apart whatever
// their z. Ranges and area radii are all compared with this value.
float distance(sim::Vec3 a, sim::Vec3 b) {
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

/// Whether `spell` strikes its target (or around it) and whether it heals.
bool strikes(const content::SpellEntry& spell) {
    // One damage effect among several is enough, so a spell that both hurts and applies an aura
    // counts.
    return std::ranges::any_of(spell.effects, [](const content::Effect& effect) {
        return std::holds_alternative<content::checked_effect::Damage>(effect.kind);
    });
}
bool mends(const content::SpellEntry& spell) {
    return std::ranges::any_of(spell.effects, [](const content::Effect& effect) {
        return std::holds_alternative<content::checked_effect::Heal>(effect.kind);
    });
}

/// The spells a bot of `class_key` uses: an enemy target and damage, or a friend and heals;
/// no channels and nothing with a cooldown longer than 10 s.
void give_spells(const content::Pack& pack, std::string_view class_key, Fighter& fighter) {
    // An unknown class key throws here; the keys come from the seat plans or from the pack itself.
    const content::ClassEntry& entry = pack.classes[pack.class_ids.at(std::string(class_key))];
    for (const content::SpellId id : entry.spells) {
        const content::SpellEntry& spell = pack.spells[id];
        // The cooldown is in ticks, 30 a second, so 300 is the 10 s limit and a spell of exactly
        // 300 is still taken. Spells with a non-finite range are left out too, so `reach` works
        // with finite distances.
        if (spell.cast.kind == content::SpellCast::Kind::Channel || spell.cooldown > 300 ||
            !std::isfinite(spell.range)) {
            continue;
        }
        // What the spell may be aimed at comes first, then what it does: a spell aimed at an enemy
        // never lands in `mend`, and one that can be aimed at anyone is taken for its healing
        // alone.
        if (spell.target == content::Targeting::Enemy && strikes(spell)) {
            fighter.harm.push_back(id);
        } else if ((spell.target == content::Targeting::Ally ||
                    spell.target == content::Targeting::Any) &&
                   mends(spell)) {
            fighter.mend.push_back(id);
        }
    }
    // Fighters who are not healers lose the healing spells their class would give them, so a
    // damage seat of a healing class, like the shadow priest in 3v3, holds harmful spells only.
    if (!fighter.is_healer) {
        fighter.mend.clear();
    }
}

/// The match world of `seats`, with the player seated as unit 1 unless `watch` is set.
std::optional<WorldScript> build_world(const Journey& journey, const std::vector<SeatPlan>& seats,
                                       std::uint64_t preparation, bool watch,
                                       const std::string& watcher) {
    ScenarioBuilder b(journey.pack, "journey match");
    b.arena(arena_map);
    for (const SeatPlan& seat : seats) {
        b.hero({seat.unit, seat.team, seat.class_key, seat.spec, seat.name, seat.is_bot});
    }
    // A watcher gets a place in the stands and no hero, so every seat in `seats` stays a bot's.
    // `preparation` has no part in this branch.
    if (watch) {
        b.watch_as(1, stands_spot).onlooker(1, watcher, stands_spot);
    } else {
        b.play_as(own_unit).match(preparation);
    }
    // Empty when the builder refuses the scenario or it holds no world; callers must check before
    // using it.
    return world_of(b);
}

/// Gives every bot seated by `seats` `share` of its class's health (at least 1) in `world`.
void weaken_bots(WorldScript& world, const std::vector<SeatPlan>& seats, float share) {
    // Seats and units are matched by unit number, not by position in the lists. A unit without a
    // seat, or the player's own, keeps its health.
    for (UnitScript& unit : world.units) {
        const auto seat = std::ranges::find(seats, unit.roster.unit, &SeatPlan::unit);
        if (seat == seats.end() || !seat->is_bot) {
            continue;
        }
        // At a share of 0.2, a maximum of 1000 becomes 200. A maximum of 2 would round from 0.4
        // down to 0, which `is_alive` reads as dead, so the lower clamp gives it 1.
        const long health = std::lround(static_cast<float>(unit.state.max_health) * share);
        unit.state.max_health = static_cast<std::uint16_t>(std::clamp(health, 1L, 65535L));
        // The maximum is lowered along with the current health, so the bot enters at full health
        // and neither healing nor a new shuffle round can lift it back to its class's value.
        unit.state.health = unit.state.max_health;
    }
}

/// The floor plan of the arena every journey match is fought in.
const content::ZizorGeometry& arena_plan(const content::Pack& pack) {
    // The lookup result is dereferenced unchecked: `arena_map` has to name one of the built-in
    // maps, and the pack has to hold that map at the index found.
    return pack.maps[*content::zizor_map_by_file_name(arena_map)];
}

/// Which of `spots` lies nearest the lever of `team` (the first when the side has none).
std::size_t nearest_the_lever(const content::ZizorGeometry& map, std::uint8_t team,
                              const std::vector<sim::Vec2>& spots) {
    // A side without a lever has nothing to measure from, so the first spot stands in and the
    // caller ends up with a valid index as long as `spots` is not empty.
    if (team >= map.ready_buttons.size()) {
        return 0;
    }
    const content::Vec2 lever = map.ready_buttons[team];
    const auto off = [lever](sim::Vec2 spot) {
        return std::hypot(spot.x - lever.x, spot.y - lever.y);
    };
    // The comparison is strict, so of two spots equally near the earlier one wins and the seating
    // comes out the same every time.
    std::size_t nearest = 0;
    for (std::size_t i = 1; i < spots.size(); ++i) {
        if (off(spots[i]) < off(spots[nearest])) {
            nearest = i;
        }
    }
    return nearest;
}

/// Seats the player in `world` at the spot of their side nearest its lever, the team-mate
/// seated there taking the player's: an arena puts a side beside its lever, within the
/// client's reach of it, so the player pulls it from where they enter.
void seat_player_beside_lever(const content::ZizorGeometry& map, WorldScript& world) {
    // A world without the player's unit is left as it is.
    const auto own = std::ranges::find(world.units, own_unit,
                                       [](const UnitScript& unit) { return unit.roster.unit; });
    if (own == world.units.end()) {
        return;
    }
    // `side` and `spots` are filled together and share their indexes, so the index chosen from the
    // spots also names the unit standing there. The player is on their own side, so neither list
    // is empty.
    std::vector<UnitScript*> side;
    std::vector<sim::Vec2> spots;
    for (UnitScript& unit : world.units) {
        if (unit.roster.team == own->roster.team) {
            side.push_back(&unit);
            spots.push_back(sim::Vec2{unit.roster.x, unit.roster.y});
        }
    }
    UnitScript& beside = *side[nearest_the_lever(map, own->roster.team, spots)];
    // The player already holds the nearest spot, so there is nothing to trade.
    if (&beside == &*own) {
        return;
    }
    // A place is kept twice, in the roster and in the live state, and both have to move together.
    // `make_fight` later takes each fighter's spawn from the roster, so this swap must come before
    // it.
    std::swap(own->roster.x, beside.roster.x);
    std::swap(own->roster.y, beside.roster.y);
    std::swap(own->state.position, beside.state.position);
    std::swap(own->state.height, beside.state.height);
    std::swap(own->state.facing, beside.state.facing);
}

// Builds the bookkeeping that runs beside the world: one `Fighter` for each seat, with its spells
// and spawn. It reads spawns out of `world`, so any change of seating has to be done by then.
Fight make_fight(const Journey& journey, const std::vector<SeatPlan>& seats,
                 const WorldScript& world) {
    Fight fight;
    for (const SeatPlan& seat : seats) {
        Fighter fighter;
        fighter.unit = seat.unit;
        fighter.team = seat.team;
        fighter.is_bot = seat.is_bot;
        fighter.is_healer = seat.is_healer;
        give_spells(*journey.pack, seat.class_key, fighter);
        for (const UnitScript& unit : world.units) {
            if (unit.roster.unit == seat.unit) {
                fighter.spawn = sim::Vec2{unit.roster.x, unit.roster.y};
            }
        }
        fight.fighters.push_back(std::move(fighter));
        // Every seat gets its zeroed stats up front, because `add_stat` passes over a unit that
        // has no entry.
        fight.stats[seat.unit] = protocol::UnitStats{};
    }
    return fight;
}

// The pointer leads into `fight.fighters` and holds only while that vector is neither resized nor
// replaced. A unit that takes no part gives null, which callers use to tell fighters from others.
Fighter* fighter_of(Fight& fight, std::uint16_t unit) {
    for (Fighter& fighter : fight.fighters) {
        if (fighter.unit == unit) {
            return &fighter;
        }
    }
    return nullptr;
}

// A unit the world does not know counts as not alive, so callers need no separate check for it.
bool is_alive(ScriptRun& run, std::uint16_t unit) {
    const protocol::UnitState* state = run.unit(unit);
    return state != nullptr && state->health > 0;
}

/// Whether `bot` is the last of its side standing.
bool stands_alone(ScriptRun& run, const Fight& fight, const Fighter& bot) {
    // The dead are not counted: a healer whose only partner has fallen stands alone, and so does
    // one who never had a partner.
    return std::ranges::none_of(fight.fighters, [&](const Fighter& other) {
        return other.unit != bot.unit && other.team == bot.team && is_alive(run, other.unit);
    });
}

// False when either unit has no position. The state of the gates goes into the test, so the same
// two spots can give another answer once the gates are open.
bool sees(ScriptRun& run, std::uint16_t from, std::uint16_t to) {
    const std::optional<sim::Vec3> a = run.position_of(from);
    const std::optional<sim::Vec3> b = run.position_of(to);
    if (!a || !b) {
        return false;
    }
    const bool gates_open = protocol::gates_of(run.phase()).is_open;
    return sim::line_of_sight_clear(run.shapes(), sim::Vec3{a->x, a->y, a->z + eye_height},
                                    sim::Vec3{b->x, b->y, b->z + eye_height}, gates_open);
}

// --- Landing ---

void add_stat(Fight& fight, std::uint16_t unit, auto&& change) {
    // A unit without an entry is passed over rather than added, which keeps the final score to the
    // seats of the match.
    if (const auto found = fight.stats.find(unit); found != fight.stats.end()) {
        change(found->second);
    }
}

// Takes health off one unit and does all that follows from it: event, stats, rage and, at zero,
// death. A target already dead is left alone, so a unit dies once and gives one killing blow.
void deal(ScriptRun& run, Fight& fight, std::uint16_t source, std::uint16_t target,
          std::uint32_t amount, const content::SpellEntry& spell, content::SpellId id) {
    protocol::UnitState* state = run.unit(target);
    if (state == nullptr || state->health == 0 || amount == 0) {
        return;
    }
    // Only what the target had left is counted: a hit of 50 on a unit with 30 health deals 30, and
    // 30 is what the event, the stats and the rage see. It also keeps the subtraction below from
    // wrapping.
    const std::uint32_t dealt = std::min<std::uint32_t>(amount, state->health);
    state->health = static_cast<std::uint16_t>(state->health - dealt);
    run.emit(event::Damage{source, target, static_cast<protocol::School>(spell.school), id,
                           std::nullopt, dealt, 0, 0, false});
    add_stat(fight, source, [dealt](protocol::UnitStats& s) { s.damage += dealt; });
    add_stat(fight, target, [dealt](protocol::UnitStats& s) { s.damage_taken += dealt; });
    rage_from_damage(run, source, target, dealt);
    if (state->health > 0) {
        return;
    }
    // Death ends the running cast, takes the unit out of combat and, last, stops its walk. The
    // round is not decided here: the sides are counted in `run_fight`, so all hits of one area
    // spell land first.
    run.interrupt_cast(target, std::nullopt);
    state->in_combat = false;
    state->fifteenth = false;
    run.emit(event::Died{target, source});
    add_stat(fight, source, [](protocol::UnitStats& s) { ++s.killing_blows; });
    run.walk(target, {});
}

// The healing counterpart of `deal`. The dead are not brought back, since a target at zero health
// is left alone.
void mend(ScriptRun& run, Fight& fight, std::uint16_t source, std::uint16_t target,
          std::uint32_t amount, content::SpellId id) {
    protocol::UnitState* state = run.unit(target);
    if (state == nullptr || state->health == 0 || amount == 0) {
        return;
    }
    // The inner `min` keeps the unsigned subtraction from wrapping if health ever exceeds the
    // maximum. With 180 of 200 health, a heal of 50 heals 20 and the event reports the other 30 as
    // overhealing, which the stats leave out.
    const std::uint32_t room = state->max_health - std::min(state->health, state->max_health);
    const std::uint32_t healed = std::min(amount, room);
    state->health = static_cast<std::uint16_t>(state->health + healed);
    run.emit(event::Heal{source, target, id, std::nullopt, healed, amount - healed, false});
    add_stat(fight, source, [healed](protocol::UnitStats& s) { s.healing += healed; });
}

/// The enemy heroes within `radius` of `around`.
std::vector<std::uint16_t> enemies_near(ScriptRun& run, const Fight& fight, std::uint8_t team,
                                        std::uint16_t around, float radius) {
    // The fallen are not filtered out here; `deal` skips them. A unit exactly at `radius` is
    // included, and a centre without a position gives an empty list.
    std::vector<std::uint16_t> near;
    const std::optional<sim::Vec3> centre = run.position_of(around);
    for (const Fighter& other : fight.fighters) {
        const std::optional<sim::Vec3> at = run.position_of(other.unit);
        if (other.team != team && centre && at && distance(*centre, *at) <= radius) {
            near.push_back(other.unit);
        }
    }
    return near;
}

// --- Rounds and results ---

void decide(ScriptRun& run, Journey& journey, Player& player, std::optional<std::uint8_t> winner);

// Ends the round as soon as a side has nobody left. `player.fight` must be set, and `run_fight`
// calls this only while the round is undecided, after the bots have acted.
void check_sides(ScriptRun& run, Journey& journey, Player& player) {
    Fight& fight = *player.fight;
    std::array<bool, 2> standing{false, false};
    for (const Fighter& fighter : fight.fighters) {
        if (fighter.team < standing.size() && is_alive(run, fighter.unit)) {
            standing[fighter.team] = true;
        }
    }
    if (standing[0] && standing[1]) {
        return;
    }
    std::optional<std::uint8_t> winner;
    // With exactly one side standing, that side wins. With both down, as when the last two fall
    // before the next count, `winner` stays empty and the round is a draw.
    if (standing[0] != standing[1]) {
        winner = standing[0] ? 0 : 1;
    }
    decide(run, journey, player, winner);
}

// The map creates a blank entry on first use, and a blank entry is known by having neither games
// nor rating. A rating that has dropped to 0 has games behind it, so it is not set back to 1500.
protocol::Rating& rating_of(Player& player, protocol::Bracket bracket, std::uint8_t hero) {
    protocol::Rating& rating = player.ratings[bracket];
    if (rating.games == 0 && rating.rating == 0) {
        rating.class_id = hero;
        rating.bracket = bracket;
        rating.rating = first_rating;
    }
    return rating;
}

// Closes a round or the whole match: it sets the phase, stills every hero, keeps the shuffle's
// standing, changes ratings and sends the score. It must run once a round; `decided_at`, set
// first, is what stops `run_fight` from coming here again.
void decide(ScriptRun& run, Journey& journey, Player& player, std::optional<std::uint8_t> winner) {
    Fight& fight = *player.fight;
    const std::uint64_t now = run.server_tick();
    fight.decided_at = now;
    const protocol::MatchPhase over{protocol::phase::Over{winner, now}};
    run.set_phase(over);
    run.emit(event::Phase{over});
    // Everyone is stilled, the winners included. A cast under way is dropped, and `land_spell`
    // ignores whatever would still land once the round is decided.
    for (const Fighter& fighter : fight.fighters) {
        if (protocol::UnitState* state = run.unit(fighter.unit)) {
            state->in_combat = false;
            state->fifteenth = false;
            state->cast.reset();
        }
        run.walk(fighter.unit, {});
    }
    const bool is_shuffle = fight.rounds > 1;
    // Records follow the unit, while the side is read from its fighter now: partners change each
    // round, so the same unit can win on side 0 in one round and on side 1 in the next. A draw
    // goes into `other`.
    if (is_shuffle) {
        for (protocol::ShuffleRecord& record : fight.standing) {
            const Fighter* fighter = fighter_of(fight, record.unit);
            if (fighter == nullptr) {
                continue;
            }
            if (!winner) {
                ++record.other;
            } else if (fighter->team == *winner) {
                ++record.won;
            } else {
                ++record.lost;
            }
        }
    }
    // Anything but a shuffle is over after one round; a shuffle is over when the round just fought
    // was its last.
    fight.is_over = !is_shuffle || fight.round >= fight.rounds;

    protocol::MatchResult result;
    result.winner = winner;
    result.match_id = fight.match_id;
    // NOTE: a Solo Shuffle's totals run across its rounds, and so does its length.
    result.length = fight.fought_before + (now - fight.opened_at);
    // For example, a first round of 900 ticks and a second of 600 give lengths of 900 and then
    // 1500. The breaks and preparations between rounds are not in it, as each round counts from
    // the opening of its gates.
    if (is_shuffle) {
        fight.fought_before = result.length;
    }
    for (const Fighter& fighter : fight.fighters) {
        // The stats are not reset between rounds, so after a shuffle's last round they cover the
        // whole match.
        result.stats.push_back(protocol::UnitStatsEntry{fighter.unit, fight.stats[fighter.unit]});
    }
    if (fight.is_watched) {
        result.spectators.push_back(player.name);
    }
    if (is_shuffle) {
        result.shuffle = protocol::ShuffleProgress{fight.round, fight.rounds, fight.standing,
                                                   fight.is_over, std::nullopt};
    }
    const Fighter* own = fighter_of(fight, own_unit);
    // Ratings move once, at the end of a rated match the player fought in. The live match is
    // marked rated as well, but its unit 1 is a bot, so it must not touch the player's rating.
    if (fight.rated && fight.is_over && own != nullptr && !fight.is_watched) {
        const protocol::RosterEntry* entry = run.roster(own_unit);
        protocol::Rating& rating =
            rating_of(player, fight.bracket, entry && entry->class_id ? *entry->class_id : 0);
        // The first record is the player's, because `start_match` seats them first. More than half
        // of the rounds must be won: of three, two wins give 4 > 3 and count as a win, one gives 2
        // and counts as a loss.
        const bool won = is_shuffle ? fight.standing.front().won * 2 > fight.rounds
                                    : winner && *winner == own->team;
        const std::uint16_t before = rating.rating;
        // A draw counts as a loss here, since `won` needs a winner. The loss stops at zero: from
        // 1488 it goes to 1476, from 5 it goes to 0.
        rating.rating =
            won ? static_cast<std::uint16_t>(before + rating_won)
                : static_cast<std::uint16_t>(before > rating_lost ? before - rating_lost : 0);
        ++rating.games;
        rating.wins += won ? 1 : 0;
        result.ratings.push_back(protocol::RatingChange{own_unit, before, rating.rating});
        for (const Fighter& fighter : fight.fighters) {
            if (fighter.unit == own_unit) {
                continue;
            }
            // Bots keep no rating between matches, so their change is always shown from 1500: to
            // 1514 for those on the winning side, to 1488 for the rest, which in a draw is all of
            // them.
            const bool bot_won = winner && *winner == fighter.team;
            result.ratings.push_back(protocol::RatingChange{
                fighter.unit, first_rating,
                static_cast<std::uint16_t>(bot_won ? first_rating + rating_won
                                                   : first_rating - rating_lost)});
        }
    }
    if (fight.is_over) {
        // The result is kept with the fight as well as sent, and stays until the fight itself is
        // dropped.
        fight.result = result;
        if (fight.is_watched) {
            // NOTE: the spectate list offers the next bot match from now on.
            ++player.live_match;
            player.live_since = now;
        }
    } else {
        // Set only when another round follows; `run_fight` uses its presence to choose between a
        // new round and closing the world.
        fight.next_round_at = now + journey.options.round_break_ticks;
    }
    log::info(log_module, "{}'s match {} round {} is decided: {}", player.name, fight.match_id,
              fight.round, winner ? fmt::format("team {} won", *winner) : std::string("a draw"));
    // NOTE: the final score follows the phase's event, which goes out at the end of the tick.
    run.schedule(now + 1, [result, is_shuffle, over = fight.is_over](ScriptRun& later) {
        // The lambda holds copies of the result and the flag, because it runs a tick later, when
        // the player may have left and the fight be gone.
        later.send(server::MatchOver{result});
        // Between rounds the shuffle's progress also goes out on its own. After the last round it
        // travels only inside the final score.
        if (is_shuffle && !over && result.shuffle) {
            later.send(*result.shuffle);
        }
    });
    // All brackets the player has a rating in are sent, not just the one played, and an unrated
    // match sends them too.
    if (fight.is_over && !fight.is_watched) {
        run.send(server::Ratings{[&] {
            std::vector<protocol::Rating> all;
            for (const auto& [bracket, each] : player.ratings) {
                all.push_back(each);
            }
            return all;
        }()});
    }
}

/// Opens the gates now; `announce`: with the phase's event (not for a match joined under way).
void open_gates(ScriptRun& run, Fight& fight, bool announce) {
    // Starts the fight proper. `is_open` lets spells land and bots act, and `opened_at` is the
    // tick the match length is counted from.
    const std::uint64_t now = run.server_tick();
    fight.is_open = true;
    fight.opened_at = now;
    const protocol::MatchPhase open{protocol::phase::Open{now}};
    run.set_phase(open);
    if (announce) {
        run.emit(event::Phase{open});
    }
    // The fighters' first actions are spread so the bots do not all cast on one tick: in seat
    // order they may act 20, 35, 50 and 65 ticks after the opening. The player's seat takes a step
    // as well, though nothing acts for it.
    std::uint64_t stagger = 0;
    for (Fighter& fighter : fight.fighters) {
        if (protocol::UnitState* state = run.unit(fighter.unit)) {
            state->in_combat = true;
            state->fifteenth = true;
        }
        fighter.next_act = now + 20 + stagger;
        stagger += 15;
    }
}

/// The next round of a Solo Shuffle: the player's partner changes, everyone is back at full
/// health at their side's spawn, and the round prepares anew.
void start_round(ScriptRun& run, Journey& journey, Fight& fight) {
    // All marks of the last round have to be cleared together. If `decided_at` stayed, `run_fight`
    // would never get to the fighting, and if `is_open` stayed, it would skip the preparation.
    const std::uint64_t now = run.server_tick();
    ++fight.round;
    fight.decided_at.reset();
    fight.next_round_at.reset();
    fight.is_open = false;
    fight.is_player_ready = false;
    fight.is_all_ready = false;
    // Counted anew for each round, because the bots' ready events are timed from the entry.
    fight.entered_at = now;
    fight.gates_at = now + round_preparation;
    // With the player as unit 1, round 2 pairs them with unit 3 and round 3 with unit 4. This
    // relies on the seats being numbered without gaps and on no more rounds than there are
    // possible partners.
    const std::uint16_t partner = static_cast<std::uint16_t>(own_unit + fight.round);
    const content::ZizorGeometry& map = arena_plan(*journey.pack);
    // Counts the spawn spots handed out on each side. When a side has more fighters than spots,
    // the last spot is given out again; a side without spots leaves its fighters their old spawn.
    std::array<std::size_t, 2> used{0, 0};
    for (Fighter& fighter : fight.fighters) {
        fighter.team = fighter.unit == own_unit || fighter.unit == partner ? 0 : 1;
        if (fighter.team < map.spawns.size() && !map.spawns[fighter.team].empty()) {
            const std::vector<content::Vec2>& spawns = map.spawns[fighter.team];
            const content::Vec2 spawn = spawns[std::min(used[fighter.team]++, spawns.size() - 1)];
            fighter.spawn = sim::Vec2{spawn.x, spawn.y};
        }
    }
    // NOTE: each round seats the player beside the lever again, as the match's entry does.
    std::vector<Fighter*> side;
    // Built in step with `side`, so an index into one fits the other. Side 0 is the player's in
    // every round.
    std::vector<sim::Vec2> spots;
    for (Fighter& fighter : fight.fighters) {
        if (fighter.team == 0) {
            side.push_back(&fighter);
            spots.push_back(fighter.spawn);
        }
    }
    // If the player already has the nearest spot, this swaps it with itself and changes nothing.
    if (Fighter* own = fighter_of(fight, own_unit); own != nullptr && !side.empty()) {
        std::swap(own->spawn, side[nearest_the_lever(map, 0, spots)]->spawn);
    }
    // This comes after all spawns are settled, because it moves the units there. Full health means
    // the maximum in the state, so weakened bots come back weakened.
    for (Fighter& fighter : fight.fighters) {
        if (protocol::UnitState* state = run.unit(fighter.unit)) {
            state->health = state->max_health;
            state->auras.clear();
            state->cast.reset();
            state->target.reset();
        }
        refill_pools(run, fighter.unit);
        run.place(fighter.unit, fighter.spawn);
        // The roster is handed out read-only, so a copy is changed and set back. It must follow
        // the new sides: `check_cast` tells friend from enemy by the roster's team, while the bots
        // go by the fighter's.
        if (const protocol::RosterEntry* entry = run.roster(fighter.unit)) {
            protocol::RosterEntry changed = *entry;
            changed.team = fighter.team;
            changed.x = fighter.spawn.x;
            changed.y = fighter.spawn.y;
            run.set_roster(fighter.unit, std::move(changed));
        }
    }
    const protocol::MatchPhase preparing{protocol::phase::Preparation{fight.gates_at}};
    run.set_phase(preparing);
    run.emit(event::Phase{preparing});
    // NOTE: the standing between rounds names the round now prepared, as the HUD shows it.
    run.send(
        protocol::ShuffleProgress{fight.round, fight.rounds, fight.standing, false, std::nullopt});
}

// --- The bots ---

/// The enemy a bot goes for: the player while they stand, else the nearest enemy standing.
std::optional<std::uint16_t> prey_of(ScriptRun& run, const Fight& fight, const Fighter& bot) {
    std::optional<std::uint16_t> prey;
    float nearest = 1e9f;
    const std::optional<sim::Vec3> at = run.position_of(bot.unit);
    for (const Fighter& other : fight.fighters) {
        if (other.team == bot.team || !is_alive(run, other.unit)) {
            continue;
        }
        // Being the player outweighs distance: a bot passes by a nearer partner to reach them. In
        // a watched match unit 1 is just another bot, and the nearest enemy is taken.
        if (other.unit == own_unit && !fight.is_watched) {
            return other.unit;
        }
        const std::optional<sim::Vec3> there = run.position_of(other.unit);
        // An unknown position counts as 1e9 away, which is not below the starting value, so such a
        // unit is never picked.
        const float d = at && there ? distance(*at, *there) : 1e9f;
        if (d < nearest) {
            nearest = d;
            prey = other.unit;
        }
    }
    return prey;
}

/// The ally a healer mends: the one with the smallest share of health below `mend_below`.
std::optional<std::uint16_t> patient_of(ScriptRun& run, const Fight& fight, const Fighter& bot) {
    // The search covers the healer itself and the player when they share its side. The limit is
    // strict: an ally at exactly 80% is left alone, and of two at 70% and 40% the second is
    // chosen.
    std::optional<std::uint16_t> patient;
    float lowest = mend_below;
    for (const Fighter& other : fight.fighters) {
        const protocol::UnitState* state = run.unit(other.unit);
        if (other.team != bot.team || state == nullptr || state->health == 0) {
            continue;
        }
        const float share = static_cast<float>(state->health) /
                            static_cast<float>(std::max<std::uint16_t>(state->max_health, 1));
        if (share < lowest) {
            lowest = share;
            patient = other.unit;
        }
    }
    return patient;
}

/// Casts the first of `spells` that reaches `target` from where the bot stands; else walks the
/// bot towards it. Whether it cast.
bool reach(ScriptRun& run, Journey& journey, Fighter& bot,
           const std::vector<content::SpellId>& spells, std::uint16_t target) {
    const std::optional<sim::Vec3> at = run.position_of(bot.unit);
    const std::optional<sim::Vec3> there = run.position_of(target);
    // Nothing is cast or planned here, so `next_act` stays as it was and the bot tries again on
    // the next tick.
    if (!at || !there || spells.empty()) {
        return false;
    }
    const float d = distance(*at, *there);
    const bool is_seen = bot.unit == target || sees(run, bot.unit, target);
    // The longest range is taken over all spells, even those that cannot be cast now, as it
    // decides how near the bot walks if none can.
    float longest = 0.0f;
    bool is_short = false;
    // NOTE: a bot goes through its spells in turn, so it does not cast the same one each time.
    const std::size_t first =
        static_cast<std::size_t>(run.server_tick() / journey.options.bot_pace);
    // The start of the round trip moves on by one every `bot_pace` ticks: at tick 600 with a pace
    // of 60 the step is 10, so a bot with three spells begins with its second. All spells are
    // still tried before it gives up.
    for (std::size_t i = 0; i < spells.size(); ++i) {
        const content::SpellId id = spells[(first + i) % spells.size()];
        const content::SpellEntry& spell = journey.pack->spells[id];
        longest = std::max(longest, spell.range);
        if (!is_seen || d > spell.range || d < spell.min_range) {
            continue;
        }
        // A spell that costs too much does not end the search, since a cheaper one may follow. It
        // is only remembered, so that the bot stands and waits instead of walking on when nothing
        // else fits.
        if (!can_pay(run, bot.unit, id)) {
            is_short = true;
            continue;
        }
        // The walk is stopped before the cast begins, so the bot casts standing still.
        run.walk(bot.unit, {});
        run.start_cast(bot.unit, id, target);
        // The pause runs from the end of the cast: a cast of 45 ticks with a pace of 60 keeps the
        // bot idle for 105 ticks, an instant for 60.
        const std::uint64_t cast =
            spell.cast.kind == content::SpellCast::Kind::Instant ? 0 : spell.cast.ticks;
        bot.next_act = run.server_tick() + cast + journey.options.bot_pace;
        return true;
    }
    if (is_short) {
        // NOTE: within reach but short of what its spells cost: the bot waits for its pools.
        run.walk(bot.unit, {});
        bot.next_act = run.server_tick() + 15;
        return false;
    }
    // NOTE: out of reach or out of sight: the bot closes in to well within its longest spell.
    const float want = is_seen ? std::min(longest * 0.7f, std::max(d - 2.0f, 0.0f)) : 0.5f;
    // The goal lies on the line between the two, `want` metres from the target. At 40 m with a
    // longest range of 30 that is 21 m; at 25 m with a range of 40 it is 23 m, since a bot in
    // sight comes at least 2 m nearer when it can.
    const float dx = at->x - there->x;
    const float dy = at->y - there->y;
    // The floor avoids a division by zero when both stand on the same point; the goal is then the
    // target's own place.
    const float length = std::max(std::sqrt(dx * dx + dy * dy), 0.001f);
    run.walk(bot.unit, {sim::Vec2{there->x + dx / length * want, there->y + dy / length * want}});
    // Half a second later the bot looks again, so it follows a target that moves without planning
    // a new path on every tick.
    bot.next_act = run.server_tick() + 15;
    return false;
}

// One decision of one bot. The dead, those in the middle of a cast and those still waiting for
// `next_act` do nothing.
void act(ScriptRun& run, Journey& journey, Fight& fight, Fighter& bot) {
    const protocol::UnitState* state = run.unit(bot.unit);
    if (state == nullptr || state->health == 0 || state->cast || run.server_tick() < bot.next_act) {
        return;
    }
    // NOTE: a healer mends its side and strikes only once it stands alone.
    if (bot.is_healer) {
        // Having a patient settles the turn even if the heal cannot be cast yet: the healer walks
        // or waits and does not strike instead.
        if (const std::optional<std::uint16_t> patient = patient_of(run, fight, bot)) {
            (void)reach(run, journey, bot, bot.mend, *patient);
            return;
        }
        if (!stands_alone(run, fight, bot)) {
            bot.next_act = run.server_tick() + 15;
            return;
        }
    }
    // With no enemy standing the bot does nothing; `check_sides` ends the round right after the
    // bots have acted.
    if (const std::optional<std::uint16_t> prey = prey_of(run, fight, bot)) {
        (void)reach(run, journey, bot, bot.harm, *prey);
    }
}

}  // namespace

// --- Starting ---

std::optional<std::string> first_spec(const content::Pack& pack, std::string_view class_key) {
    const content::ClassEntry& entry = pack.classes[pack.class_ids.at(std::string(class_key))];
    if (entry.specs.empty()) {
        return std::nullopt;
    }
    // The pack's ids carry the class in front: "mage.frost" gives "frost". An id without a dot
    // comes back whole, because `npos + 1` wraps to 0.
    const std::string& global = entry.specs.front().id;
    return global.substr(global.find('.') + 1);
}

// Builds the scenario and copies the world out of it, so the caller may reseat or weaken its units
// without touching the shared one. A failure is logged here, and the caller decides what the
// player is told.
std::optional<WorldScript> world_of(ScenarioBuilder& builder) {
    std::expected<std::shared_ptr<const Scenario>, ScriptError> built = builder.build();
    if (!built || !(*built)->world) {
        log::warn(log_module, "a journey world does not build: {}",
                  built ? "no world" : built.error().message);
        return std::nullopt;
    }
    return *(*built)->world;
}

// Turns a found queue, or a duel when `duel_with` names someone, into a match world and the fight
// beside it. The player's state is changed only after the world is built, so a failed build leaves
// them where they were.
void start_match(ScriptRun& run, Journey& journey, Player& player, const Waiting& queue,
                 std::optional<std::string> duel_with) {
    const content::Pack& pack = *journey.pack;
    const std::string& class_key = pack.classes[queue.hero].id;
    // The player's seat must stay first: the shuffle's standing is made in seat order, and
    // `decide` reads its first record as the player's.
    std::vector<SeatPlan> seats{
        {own_unit, 0, class_key, first_spec(pack, class_key), player.name, false, false}};
    const std::string mate = player.party ? std::string(journey_friend) : "Aria";
    switch (queue.bracket) {
        case protocol::Bracket::OneVsOne:
            // NOTE: a duel seats the challenged as the town shows them.
            if (const Townsman* person = duel_with ? townsman(*duel_with) : nullptr) {
                seats.push_back({2, 1, std::string(person->class_key), std::string(person->spec),
                                 std::string(person->name), true, false});
            } else {
                // A challenged name the town does not have still gets an opponent, a frost mage
                // under that name. Without a duel the opponent is Zed.
                seats.push_back({2, 1, "mage", "frost", duel_with.value_or("Zed"), true, false});
            }
            break;
        case protocol::Bracket::TwoVsTwo:
        case protocol::Bracket::SoloShuffle:
            // Solo Shuffle shares these four seats with 2v2. It needs exactly units 1 to 4,
            // because `start_round` finds the next partner by adding the round to the player's
            // number.
            seats.push_back({2, 0, "priest", "discipline", mate, true, true});
            seats.push_back({3, 1, "mage", "frost", "Zed", true, false});
            seats.push_back({4, 1, "rogue", "subtlety", "Pim", true, false});
            break;
        case protocol::Bracket::ThreeVsThree:
            seats.push_back({2, 0, "priest", "discipline", mate, true, true});
            seats.push_back({3, 0, "warrior", "arms", "Tor", true, false});
            seats.push_back({4, 1, "mage", "frost", "Zed", true, false});
            seats.push_back({5, 1, "rogue", "subtlety", "Pim", true, false});
            seats.push_back({6, 1, "priest", "shadow", "Vel", true, false});
            break;
    }
    const std::uint64_t preparation =
        journey.options.preparation.value_or(static_cast<std::uint64_t>(pack.rules.preparation));
    std::optional<WorldScript> world = build_world(journey, seats, preparation, false, {});
    if (!world) {
        run.fail("the journey's match world does not build");
        return;
    }
    // The order counts: seats are settled before `make_fight` reads the spawns, and the pools are
    // filled once the units are final.
    seat_player_beside_lever(arena_plan(pack), *world);
    weaken_bots(*world, seats, journey.options.bot_health);
    fill_pools(pack, *world);
    // Raised before the id is made and only for a world that was built, so the third match gets
    // the id 20003 and no number is skipped by a failure.
    ++player.matches;
    Fight fight = make_fight(journey, seats, *world);
    fight.match_id = 20'000 + player.matches;
    fight.bracket = queue.bracket;
    fight.rated = queue.rated;
    fight.entered_at = run.server_tick();
    fight.gates_at = run.server_tick() + preparation;
    // Only a shuffle gets a standing and more than one round; `decide` tells a shuffle from other
    // matches by that round count.
    if (queue.bracket == protocol::Bracket::SoloShuffle) {
        fight.rounds = 3;
        for (const SeatPlan& seat : seats) {
            fight.standing.push_back(protocol::ShuffleRecord{seat.unit, 0, 0, 0});
        }
    }
    world->entry.world = fight.match_id;
    world->entry.instance = fight.match_id;
    // Being in the town and being in a match exclude each other, so the town's mark is cleared as
    // the fight is put in place.
    player.town_since.reset();
    player.fight = std::move(fight);
    log::info(log_module, "{} enters match {} ({} {})", player.name, player.fight->match_id,
              queue.rated ? "rated" : "unrated", protocol::bracket_name(queue.bracket));
    run.enter_world(*world);
}

// Puts the player in the stands of the listed bot match. Unlike `start_match` it does not weaken
// the bots, so they fight at their class's full health.
void watch_live_match(ScriptRun& run, Journey& journey, Player& player) {
    const std::vector<SeatPlan> seats = live_seats();
    std::optional<WorldScript> world = build_world(journey, seats, 0, true, player.name);
    if (!world) {
        run.fail("the journey's live match does not build");
        return;
    }
    fill_pools(*journey.pack, *world);
    Fight fight = make_fight(journey, seats, *world);
    // The same id the spectate list offers; `decide` moves it on when this match ends.
    fight.match_id = player.live_match;
    fight.bracket = protocol::Bracket::TwoVsTwo;
    fight.rated = true;
    // Keeps unit 1 a plain bot in `prey_of` and `land_spell`, and keeps ratings and the ready
    // press out of the match.
    fight.is_watched = true;
    fight.entered_at = run.server_tick();
    world->entry.world = fight.match_id;
    world->entry.instance = fight.match_id;
    player.town_since.reset();
    player.fight = std::move(fight);
    run.enter_world(*world);
    // NOTE: the live match is under way: its gates opened when it started, so its clock shows
    // the time the spectate list gave it.
    open_gates(run, *player.fight, false);
    // `open_gates` has just set the opening to now, which the bots' first actions should count
    // from. The clock is then moved back to the listed start, never later than now, and the phase
    // is set again to agree with it.
    player.fight->opened_at = std::min(player.live_since, run.server_tick());
    run.set_phase(protocol::MatchPhase{protocol::phase::Open{player.fight->opened_at}});
}

// --- Every tick ---

void take_ready(ScriptRun& run, Player& player) {
    // Counts once a round and only before the gates open; anything else is ignored. It just notes
    // the press: `run_fight` decides what follows from it.
    if (!player.fight || player.fight->is_open || player.fight->is_watched ||
        player.fight->is_player_ready) {
        return;
    }
    player.fight->is_player_ready = true;
    log::info(log_module, "{} is ready in match {}", player.name, player.fight->match_id);
    run.emit(event::Ready{own_unit});
}

// One tick of the match, in one of three states: preparing until the gates open, waiting once the
// round is decided, and otherwise fighting. `player.fight` must be set.
void run_fight(ScriptRun& run, Journey& journey, Player& player) {
    Fight& fight = *player.fight;
    const std::uint64_t now = run.server_tick();
    if (!fight.is_open) {
        // An exact match, so the bots' ready events go out on a single tick and not on every later
        // one.
        if (now == fight.entered_at + bots_ready_after) {
            for (const Fighter& fighter : fight.fighters) {
                if (fighter.is_bot) {
                    run.emit(event::Ready{fighter.unit});
                }
            }
        }
        // A player who is ready early still waits for the bots: pressed at tick 10 after the
        // entry, everyone is ready at tick 60. `is_all_ready` keeps this from repeating and
        // pushing the gates back.
        if (fight.is_player_ready && !fight.is_all_ready &&
            now >= fight.entered_at + bots_ready_after) {
            // NOTE: everyone has pressed ready: the gates open `all_ready` later, or when the
            // preparation ends if that comes sooner.
            fight.is_all_ready = true;
            const std::uint64_t soon = now + journey.pack->rules.all_ready;
            fight.gates_at = std::min(fight.gates_at, soon);
            run.set_phase(protocol::MatchPhase{protocol::phase::Preparation{fight.gates_at}});
            run.emit(event::AllReady{fight.gates_at});
        }
        if (now >= fight.gates_at) {
            log::info(log_module, "the gates of {}'s match {} open {:.1f} s after the entry, {}",
                      player.name, fight.match_id,
                      static_cast<double>(now - fight.entered_at) / content::ticks_per_second,
                      fight.is_all_ready ? "everyone ready" : "the preparation over");
            open_gates(run, fight, true);
        }
        return;
    }
    if (fight.decided_at) {
        // Only a round with another to follow has `next_round_at`, so a finished match always
        // falls through to the closing below.
        if (fight.next_round_at && now >= *fight.next_round_at) {
            start_round(run, journey, fight);
        } else if (fight.is_over && now >= *fight.decided_at + journey.options.stay_after_ticks) {
            // NOTE: a world nobody leaves is closed after a while; the player goes to the town.
            player.fight.reset();
            // `fight` refers into `player.fight`, which has just been reset, so nothing from here
            // on may use it.
            run.leave_world();
            enter_town(run, journey, player);
        }
        return;
    }
    // All bots act before the sides are counted, so the order of the seats does not cut a bot's
    // turn short when a side falls.
    for (Fighter& fighter : fight.fighters) {
        if (fighter.is_bot) {
            act(run, journey, fight, fighter);
        }
    }
    check_sides(run, journey, player);
}

// Applies a spell that has gone off, effect by effect in the pack's order. Outside an open,
// undecided round it does nothing, which also covers spells cast in the town.
void land_spell(ScriptRun& run, Journey& journey, Player& player, std::uint16_t caster,
                content::SpellId id, std::optional<std::uint16_t> target) {
    if (!player.fight || !player.fight->is_open || player.fight->decided_at) {
        return;
    }
    Fight& fight = *player.fight;
    const Fighter* source = fighter_of(fight, caster);
    const content::SpellEntry* spell = content::find_spell(*journey.pack, id);
    // A caster who has died by the time the spell lands deals nothing with it.
    if (source == nullptr || spell == nullptr || !is_alive(run, caster)) {
        return;
    }
    // The player's spells land at full strength, the bots' at `bot_power`: damage of 100 becomes
    // 35 at 0.35. In a watched match unit 1 is weakened like the rest.
    const bool is_own = caster == own_unit && !fight.is_watched;
    const float power = is_own ? 1.0f : journey.options.bot_power;
    const Fighter* aimed = target ? fighter_of(fight, *target) : nullptr;
    // True only if a target was given and takes part in the fight, so the code below may read
    // `*target` wherever this holds.
    const bool at_enemy = aimed != nullptr && aimed->team != source->team;
    // A heal aimed at an enemy, or at nobody, falls back on the caster.
    const std::uint16_t friend_target = aimed != nullptr && !at_enemy ? aimed->unit : caster;
    for (const content::Effect& effect : spell->effects) {
        const content::EffectTargetKind to = effect.to.kind;
        if (const auto* damage = std::get_if<content::checked_effect::Damage>(&effect.kind)) {
            const auto amount = static_cast<std::uint32_t>(std::lround(damage->amount * power));
            if (to == content::EffectTargetKind::Target && at_enemy) {
                deal(run, fight, caster, *target, amount, *spell, id);
            } else if (to == content::EffectTargetKind::EnemiesNearCaster ||
                       (to == content::EffectTargetKind::EnemiesNearTarget && target)) {
                // A circle around the caster needs no target. One around the target needs a unit
                // to centre on, but that unit may be on either side, as the hits are chosen by
                // team.
                const std::uint16_t around =
                    to == content::EffectTargetKind::EnemiesNearCaster ? caster : *target;
                for (const std::uint16_t hit :
                     enemies_near(run, fight, source->team, around, effect.to.radius)) {
                    deal(run, fight, caster, hit, amount, *spell, id);
                }
            }
        } else if (const auto* heal = std::get_if<content::checked_effect::Heal>(&effect.kind)) {
            const auto amount = static_cast<std::uint32_t>(std::lround(heal->amount * power));
            mend(run, fight, caster,
                 to == content::EffectTargetKind::Caster ? caster : friend_target, amount, id);
        } else if (const auto* stop =
                       std::get_if<content::checked_effect::Interrupt>(&effect.kind)) {
            const protocol::UnitState* state = at_enemy ? run.unit(*target) : nullptr;
            if (state != nullptr && state->cast) {
                // Looked up before the interruption, which ends the cast that names the spell. The
                // lockout applies to the school of the stopped spell, not to that of the
                // interrupting one.
                const content::SpellEntry* stopped =
                    content::find_spell(*journey.pack, state->cast->spell);
                run.interrupt_cast(*target, caster);
                if (stopped != nullptr && stop->lockout > 0) {
                    run.lock_school(*target, static_cast<protocol::School>(stopped->school),
                                    run.server_tick() + stop->lockout);
                }
                // Counted only when a cast was really stopped; an interrupt into nothing adds no
                // stat.
                add_stat(fight, caster, [](protocol::UnitStats& s) { ++s.interrupts; });
            }
        } else if (const auto* gain =
                       std::get_if<content::checked_effect::GainResource>(&effect.kind)) {
            if (to == content::EffectTargetKind::Caster) {
                gain_resource(run, caster, std::nullopt, gain->amount);
            }
        } else if (const auto* gain = std::get_if<content::checked_effect::Gain>(&effect.kind)) {
            if (to == content::EffectTargetKind::Caster) {
                gain_resource(run, caster, gain->resource, gain->amount);
            }
        } else if (const auto* aura =
                       std::get_if<content::checked_effect::ApplyAura>(&effect.kind)) {
            // The target is checked again because an earlier damage effect of this same spell may
            // have just killed it.
            if (to == content::EffectTargetKind::Target && at_enemy && is_alive(run, *target)) {
                run.add_aura(*target, aura->aura, caster);
            } else if (to == content::EffectTargetKind::Caster) {
                run.add_aura(caster, aura->aura, caster);
            }
        }
    }
}

// An empty result means the cast may go ahead. The order of the checks decides which reason the
// player sees when several apply: a dead hero out of range is told about being dead.
std::optional<protocol::RefusalKind> check_cast(ScriptRun& run, Player& player, content::SpellId id,
                                                std::optional<std::uint16_t> target,
                                                bool is_moving) {
    const content::Pack& pack = run.pack();
    const std::optional<std::uint16_t> own = run.own_unit();
    const protocol::UnitState* caster = own ? run.unit(*own) : nullptr;
    const protocol::RosterEntry* entry = own ? run.roster(*own) : nullptr;
    if (caster == nullptr || entry == nullptr || !entry->class_id) {
        return protocol::RefusalKind{protocol::Empty<1>{}};
    }
    if (caster->health == 0) {
        return protocol::RefusalKind{protocol::Empty<0>{}};
    }
    const content::SpellEntry& spell = pack.spells[id];
    const content::ClassEntry& hero = pack.classes[*entry->class_id];
    // Spells of any of the class's specs pass, not only those of the spec being played, as do the
    // utilities shared by all classes.
    const bool is_known = std::ranges::find(hero.spells, id) != hero.spells.end() ||
                          std::ranges::find(pack.utilities, id) != pack.utilities.end() ||
                          std::ranges::any_of(hero.specs, [id](const content::Spec& spec) {
                              return std::ranges::find(spec.spells, id) != spec.spells.end() ||
                                     std::ranges::find(spec.granted, id) != spec.granted.end();
                          });
    if (!is_known) {
        return protocol::RefusalKind{protocol::Empty<1>{}};
    }
    const bool is_hostile = spell.target == content::Targeting::Enemy;
    const std::optional<protocol::MatchPhase>& phase = run.phase();
    if (!player.fight && is_hostile) {
        // NOTE: no hostile actions in the town.
        return protocol::RefusalKind{protocol::Empty<19>{}};
    }
    // Only hostile spells wait for the gates; heals and other friendly spells go through during
    // the preparation.
    if (phase && std::holds_alternative<protocol::phase::Preparation>(*phase) && is_hostile) {
        return protocol::RefusalKind{protocol::Empty<2>{}};
    }
    if (phase && std::holds_alternative<protocol::phase::Over>(*phase)) {
        return protocol::RefusalKind{protocol::Empty<3>{}};
    }
    const auto school = static_cast<protocol::School>(spell.school);
    const std::uint64_t now = run.server_tick();
    // The comparison is strict: a school locked until tick 500 can be used again at tick 500. The
    // cooldown and the global cooldown below work the same way.
    if (run.lockout_until(school) > now) {
        return protocol::RefusalKind{protocol::Payload<5, protocol::School>{school}};
    }
    if (is_moving && spell.cast.kind != content::SpellCast::Kind::Instant &&
        !spell.castable_while_moving) {
        return protocol::RefusalKind{protocol::Empty<7>{}};
    }
    if (run.cooldown_until(id) > now) {
        return protocol::RefusalKind{protocol::Empty<8>{}};
    }
    if (spell.triggers_gcd && run.gcd_end() > now) {
        return protocol::RefusalKind{protocol::Empty<9>{}};
    }
    if (!can_pay(run, *own, id)) {
        return protocol::RefusalKind{protocol::Empty<10>{}};
    }
    // Friendly spells end here, with no check of target, range or sight. `land_spell` finds whom
    // they reach and falls back on the caster.
    if (!is_hostile) {
        return std::nullopt;
    }
    if (!target) {
        return protocol::RefusalKind{protocol::Empty<11>{}};
    }
    const protocol::RosterEntry* aimed = run.roster(*target);
    const protocol::UnitState* state = run.unit(*target);
    // A hostile spell needs a living target in the roster, and one of the other side unless the
    // spell allows friends through `on_friend`.
    if (aimed == nullptr || state == nullptr || state->health == 0 ||
        (aimed->team == entry->team && !spell.on_friend)) {
        return protocol::RefusalKind{protocol::Empty<12>{}};
    }
    const float d = distance(*run.position_of(*own), *run.position_of(*target));
    // Both limits are inclusive: with a range of 30, a target at exactly 30 m can be hit.
    if (d > spell.range) {
        return protocol::RefusalKind{protocol::Empty<13>{}};
    }
    if (d < spell.min_range) {
        return protocol::RefusalKind{protocol::Empty<14>{}};
    }
    // The last check, made only for spells that ask for it, with the same sight test the bots use.
    if (spell.line_of_sight && !sees(run, *own, *target)) {
        return protocol::RefusalKind{protocol::Empty<15>{}};
    }
    return std::nullopt;
}

// The name has to match exactly, upper and lower case included. The result points into
// `town_people` itself; null means nobody in the town has that name.
const Townsman* townsman(std::string_view name) {
    const auto found = std::ranges::find(town_people, name, &Townsman::name);
    return found != town_people.end() ? &*found : nullptr;
}

protocol::LiveMatch live_match(const ScriptRun& run, const Journey& journey, const Player& player) {
    const content::Pack& pack = *journey.pack;
    protocol::LiveMatch match;
    match.id = player.live_match;
    match.kind = protocol::LiveMatchKind::Rated;
    match.bracket = protocol::Bracket::TwoVsTwo;
    // NOTE: the list names the heroes, classes and specs the match then plays.
    for (const SeatPlan& seat : live_seats()) {
        const content::ClassId class_id = pack.class_ids.at(seat.class_key);
        std::optional<std::uint8_t> spec;
        if (seat.spec) {
            const std::vector<content::Spec>& specs = pack.classes[class_id].specs;
            // The pack lists specs by their full id, so "mage" and "frost" are joined to
            // "mage.frost" for the search.
            const std::string global = fmt::format("{}.{}", seat.class_key, *seat.spec);
            const auto found = std::ranges::find(specs, global, &content::Spec::id);
            if (found != specs.end()) {
                // The spec is sent as its position in the class's list; one that is not found
                // stays empty.
                spec = static_cast<std::uint8_t>(found - specs.begin());
            }
        }
        match.teams[seat.team].push_back(
            protocol::LivePlayer{seat.name, class_id, spec, std::uint16_t{1650}});
    }
    // The inner `min` keeps a start later than now from wrapping the unsigned difference, giving 0
    // instead. Multiplying before dividing keeps parts of a second: at 30 ticks a second, 45 ticks
    // give 1500 ms.
    match.elapsed_ms = (run.server_tick() - std::min(run.server_tick(), player.live_since)) * 1000 /
                       content::tick_rate;
    match.watching = 2;
    return match;
}

}  // namespace vornhall::scripted::journey
