/*
 * Plays the round from town to queue to match and back for each account. journey_scenario wires it
 * together: a first-tick script, the rules, and a reply for each request kind that looks up the
 * account's Player and passes it to a handler. Handlers mostly check a request and note it in the
 * Player, often as a server tick at which something is due; run_journey then acts on those notes
 * every tick. Since the Player is kept by account and not by connection, rejoin can send a
 * returning client its state again.
 */
#include "tests/scripted_server/journey.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <type_traits>
#include <utility>
#include <variant>

#include <fmt/format.h>

#include "engine/core/log.hpp"

#include "content/pack/lookups.hpp"
#include "content/ticks.hpp"
#include "protocol/texts.hpp"
#include "tests/scripted_server/journey_internal.hpp"
#include "tests/scripted_server/run.hpp"
#include "tests/scripted_server/scenarios.hpp"

namespace vornhall::scripted {

namespace {

using namespace journey;
namespace client = protocol::client;
namespace server = protocol::server;

constexpr std::string_view log_module = "scripted_server";

/// The place of a request kind among the client's messages.
template <class T, class Variant>
struct KindOf;
template <class T, class... Kinds>
struct KindOf<T, std::variant<Kinds...>> {
    // The fold stops at the first match and counts the alternatives before it: for B in variant<A,
    // B, C>, A raises the index to 1 and B ends the fold. A type that is not in the variant would
    // give the number of alternatives.
    static constexpr std::size_t value = [] {
        std::size_t index = 0;
        (void)((std::is_same_v<T, Kinds> ? true : (++index, false)) || ...);
        return index;
    }();
};
template <class T>
constexpr std::size_t kind_of = KindOf<T, protocol::ClientMessage>::value;
// Replies are registered by this index, so the assertion catches a reordering of the message
// variant that moves either of these two kinds.
static_assert(kind_of<client::Hello> == 0 && kind_of<client::Ready> == 17);

/// The town's other people: Bo walks about, Cleric fishes, Dee (the friend) stands by the
/// board.
constexpr std::uint16_t bo = 2;
constexpr std::uint16_t cleric = 3;
constexpr std::uint16_t dee = 4;

/// What the town says, in turn, every `chat_every` ticks from the entry on.
constexpr std::uint64_t chat_every = 900;
constexpr std::uint64_t first_chat = 60;
struct Said {
    std::string_view sender;
    std::uint16_t unit;
    std::string_view text;
};
// Each `unit` must be the speaker's id in town_of, since it is sent as the speaking unit.
constexpr std::array<Said, 4> town_chat = {
    Said{"Bo", bo, "anyone up for a 2v2?"},
    Said{"Cleric", cleric, "the carp bite well by the water today"},
    Said{"Dee", dee, "gl in the arena"},
    Said{"Bo", bo, "gates open soon, queue up"},
};
/// Cleric's fishing repeats every `fishing_every` ticks in the town.
constexpr std::uint64_t fishing_every = 600;

/// How the town's water answers the player's own fishing: the bobber lands out on the water,
/// a nibble stirs it 2.5 s later and the fish bites 5 s after the landing.
FishingOptions town_fishing() {
    FishingOptions options;
    options.landed_after = 20;
    options.nibble_after = 75;
    options.bite_after = 150;
    return options;
}

/// Ticks until the friend answers a party invitation, and a challenged player a duel.
constexpr std::uint64_t answer_ticks = 30;
/// How long a duel challenge may be answered, in milliseconds.
constexpr std::uint64_t duel_answer_ms = 30'000;

/// The text of a chat request that asks for a duel.
bool asks_for_duel(std::string_view text) {
    std::string lower(text);
    // The parameter is unsigned char because tolower is undefined for negative values. The test is
    // a plain substring search, so "DUEL me?" and "duels" both count.
    std::ranges::transform(lower, lower.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower.find("duel") != std::string::npos;
}

/// The class key of class `id` (hunter when the id is no class).
std::string class_key_of(const content::Pack& pack, std::uint8_t id) {
    return id < pack.classes.size() ? pack.classes[id].id : std::string("hunter");
}

/// The town's hero of `person` as unit `unit` of `team`.
HeroOptions town_hero(std::uint16_t unit, std::uint8_t team, const Townsman& person) {
    return HeroOptions{unit,
                       team,
                       std::string(person.class_key),
                       std::string(person.spec),
                       std::string(person.name),
                       false};
}

/// The town world of `player`.
WorldScript town_of(const Journey& journey, const Player& player) {
    // The town is built anew from the player's present class on each call, so a changed town_hero
    // shows at the next entry.
    const std::string class_key = class_key_of(*journey.pack, player.town_hero);
    const std::optional<std::string> spec = first_spec(*journey.pack, class_key);
    ScenarioBuilder b(journey.pack, "journey town");
    // The ids given here are the ones run_town uses for chat and fishing, and each name must be
    // one that townsman knows. Bo's path ends where it starts and so closes into a loop.
    b.town()
        .hero({own_unit, 0, class_key, spec, player.name, false})
        .hero(town_hero(bo, 0, *townsman("Bo")))
        .hero(town_hero(cleric, 1, *townsman("Cleric")))
        .hero(town_hero(dee, 0, *townsman(journey_friend)))
        .play_as(own_unit)
        .walk(bo, {sim::Vec2{-8.0f, 10.0f}, sim::Vec2{0.0f, 14.0f}, sim::Vec2{8.0f, 10.0f},
                   sim::Vec2{0.0f, 6.0f}, sim::Vec2{-8.0f, 10.0f}})
        .walk(cleric, {angler_seat})
        .stand(dee, sim::Vec2{-3.0f, 4.0f});
    // A town that fails to build becomes an empty world instead of an error.
    WorldScript world = world_of(b).value_or(WorldScript{});
    fill_pools(*journey.pack, world);
    world.entry.world = town_world;
    world.entry.instance = town_world;
    return world;
}

protocol::server::Friends friends_of(const Player& player) {
    protocol::Presence presence = protocol::presence::InTown{};
    // The friend's presence depends on nothing but the party, so the list has to be sent again
    // whenever the party changes.
    if (player.party) {
        presence = protocol::presence::Online{};
    }
    return server::Friends{{protocol::Friend{11, std::string(journey_friend), presence},
                            protocol::Friend{12, "Oda", std::nullopt}}};
}

server::Population population_of(const Player& player) {
    server::Population population;
    population.online = 6;
    if (player.queue) {
        // Each bracket has two neighbouring slots, unrated then rated: a bracket with value 1
        // queued as rated lands in 1 * 2 + 1 = 3.
        const std::size_t slot =
            static_cast<std::size_t>(player.queue->bracket) * 2 + (player.queue->rated ? 1 : 0);
        population.queued[slot] = 1;
    }
    return population;
}

server::Ratings ratings_of(const Player& player) {
    server::Ratings ratings;
    for (const auto& [bracket, rating] : player.ratings) {
        ratings.ratings.push_back(rating);
    }
    return ratings;
}

/// What the player knows outside any world: friends, ratings, party, population.
void send_standing(ScriptRun& run, const Player& player) {
    run.send(friends_of(player));
    run.send(ratings_of(player));
    run.send(server::Party{player.party});
    run.send(population_of(player));
}

std::vector<bool> other_answers(const Found& found, std::size_t others) {
    std::vector<bool> answers(others, false);
    // Others accept in seat order: two acceptances among three seats give true, true, false. The
    // min keeps a larger count inside the vector.
    for (std::size_t i = 0; i < std::min(found.others_accepted, others); ++i) {
        answers[i] = true;
    }
    return answers;
}

/// The other seats of a found match: the player's side first.
std::pair<std::size_t, std::size_t> seats_of(protocol::Bracket bracket) {
    // The player is not counted, so two against two is one mate and two foes.
    switch (bracket) {
        case protocol::Bracket::OneVsOne:
            return {0, 1};
        case protocol::Bracket::TwoVsTwo:
            return {1, 2};
        case protocol::Bracket::ThreeVsThree:
            return {2, 3};
        case protocol::Bracket::SoloShuffle:
            return {0, 3};
    }
    // Reached only by a value outside the enum, which is then treated as two against two.
    return {1, 2};
}

/// The answers so far: the player's side with classes (the player's own first), then the other
/// side; a Solo Shuffle has no sides yet and puts every other seat in the marks.
server::ReadyAnswers answers_of(const Journey& journey, const Found& found) {
    const auto [mates, foes] = seats_of(found.queue.bracket);
    // One list covers both sides, mates first, so the foes start at index `mates`. With two
    // acceptances in a two against two, the mate and the first foe show as accepted and the second
    // foe does not.
    const std::vector<bool> others = other_answers(found, mates + foes);
    server::ReadyAnswers answers;
    answers.seats.push_back({found.queue.hero, found.is_accepted});
    const std::uint8_t priest = journey.pack->class_ids.at("priest");
    for (std::size_t i = 0; i < mates; ++i) {
        answers.seats.push_back({priest, others[i]});
    }
    for (std::size_t i = 0; i < foes; ++i) {
        answers.marks.push_back(others[mates + i]);
    }
    return answers;
}

std::size_t others_of(protocol::Bracket bracket) {
    const auto [mates, foes] = seats_of(bracket);
    return mates + foes;
}

// --- Requests ---

void take_join(ScriptRun& run, Journey& journey, Player& player, const client::JoinQueue& join) {
    std::optional<protocol::QueueRefusal> refusal;
    // The first rule that fails decides the answer. A match the player merely watches does not
    // block queueing, while one they fight in does.
    if (player.queue || player.found || (player.fight && !player.fight->is_watched)) {
        refusal = protocol::QueueRefusal::AlreadyQueued;
    } else if (join.hero >= journey.pack->classes.size()) {
        refusal = protocol::QueueRefusal::NoSuchClass;
    } else if (join.bracket == protocol::Bracket::SoloShuffle && player.party) {
        refusal = protocol::QueueRefusal::ShuffleInParty;
    } else if (player.party &&
               player.party->members.size() > protocol::largest_party(join.bracket)) {
        refusal = protocol::QueueRefusal::PartyTooBig;
    }
    if (refusal) {
        run.send(server::QueueRefused{*refusal});
        return;
    }
    // Solo Shuffle counts as rated whatever the request says.
    const bool rated = join.rated || join.bracket == protocol::Bracket::SoloShuffle;
    // The tick stored here is both the start of the wait that run_queue measures and the base of
    // the waiting time a rejoin reports.
    player.queue = Waiting{join.bracket, rated, join.hero, run.server_tick()};
    run.send(server::Queued{join.bracket, rated, 0});
    run.send(population_of(player));
    log::info(log_module, "{} queues for {} {}", player.name, rated ? "rated" : "unrated",
              protocol::bracket_name(join.bracket));
}

void take_leave_queue(ScriptRun& run, Player& player) {
    // Once the player has accepted, the match can no longer be left this way. Before that, leaving
    // drops the found match together with the queue.
    if (!player.queue || (player.found && player.found->is_accepted)) {
        return;
    }
    player.queue.reset();
    player.found.reset();
    run.send(server::LeftQueue{protocol::LeaveReason::Left});
    run.send(population_of(player));
}

void take_answer(ScriptRun& run, Journey& journey, Player& player, bool accept) {
    // Duels are accepted from the moment they are made, and a second answer to the same match
    // changes nothing.
    if (!player.found || player.found->duel_with || player.found->is_accepted) {
        return;
    }
    if (!accept) {
        player.found.reset();
        player.queue.reset();
        run.send(server::LeftQueue{protocol::LeaveReason::Declined});
        run.send(population_of(player));
        return;
    }
    // Accepting only marks the seat; run_queue starts the match once the others have answered as
    // well.
    player.found->is_accepted = true;
    run.send(answers_of(journey, *player.found));
}

void take_invite(ScriptRun& run, Player& player, const std::string& name) {
    // Only the friend can join, and only while there is no party. With a party, the friend's name
    // gives the "already" notice and any other name the "not online" one.
    if (name != journey_friend || player.party) {
        protocol::ChatLine line;
        line.channel = protocol::ChatChannel::Notice;
        line.text = name == journey_friend ? fmt::format("{} is in your party already", name)
                                           : fmt::format("{} is not online", name);
        run.send(std::move(line));
        return;
    }
    // run_social forms the party when this tick comes.
    player.friend_joins_at = run.server_tick() + answer_ticks;
}

void take_duel_challenge(ScriptRun& run, Player& player, const std::string& name) {
    if (name != "Bo" && name != "Cleric" && name != journey_friend) {
        protocol::ChatLine line;
        line.channel = protocol::ChatChannel::Notice;
        line.text = fmt::format("{} is not online", name);
        run.send(std::move(line));
        return;
    }
    // Holds one challenge at a time; a newer one replaces it and restarts the delay.
    player.duel_accept_at = std::pair{name, run.server_tick() + answer_ticks};
}

void take_duel_answer(ScriptRun& run, Journey& journey, Player& player, bool accept) {
    if (!player.is_challenged) {
        return;
    }
    // Cleared before the answer is looked at, so one challenge can be answered only once.
    player.is_challenged = false;
    if (!accept) {
        return;
    }
    // A duel skips the queue and starts out accepted. The deadline is left unset, because
    // run_queue handles duels before it reads that field.
    Found found;
    found.queue = Waiting{protocol::Bracket::OneVsOne, false, player.town_hero, run.server_tick()};
    found.at = run.server_tick();
    found.is_accepted = true;
    found.enter_at = run.server_tick() + journey.options.enter_after;
    found.duel_with = std::string(journey_challenger);
    player.found = std::move(found);
}

void take_watch(ScriptRun& run, Journey& journey, Player& player, std::uint64_t match) {
    // A player in their own match cannot watch, but one who is already watching may ask again.
    if (player.fight && !player.fight->is_watched) {
        run.send(server::WatchRefused{protocol::WatchRefusal::Unavailable});
        return;
    }
    // Any id other than the player's current live match is answered as a match that is over.
    if (match != player.live_match) {
        run.send(server::WatchRefused{protocol::WatchRefusal::Over});
        return;
    }
    watch_live_match(run, journey, player);
}

void take_leave_world(ScriptRun& run, Journey& journey, Player& player) {
    // NOTE: the run has sent the world exit; a player out of a match or the town is taken to
    // the town next tick, as nothing else would follow the exit.
    player.fight.reset();
    player.town_since.reset();
    // The references outlast the delay because players are never removed from the journey. The
    // world is checked again when the tick comes, since another step may have entered one in the
    // meantime.
    run.schedule(run.server_tick() + 1, [&journey, &player](ScriptRun& later) {
        if (!later.in_world()) {
            enter_town(later, journey, player);
        }
    });
}

/// A hero choice in the town: the player's unit becomes a hero of that class (the unit roster
/// sent again), and the seat's build and bar follow, as a seating does; the class is the
/// town's from then on, for a duel and the next entry too. The same class again only sends the
/// seat anew. Outside the town, and for a class the pack lacks, nothing changes.
void take_choose_hero(ScriptRun& run, Journey& journey, Player& player, std::uint8_t hero) {
    if (hero >= journey.pack->classes.size() || !run.in_world() || !player.town_since ||
        player.fight) {
        return;
    }
    const bool is_switch = hero != player.town_hero;
    player.town_hero = hero;
    // A whole town is built just to read the new hero's unit and seat from it, so the pools and
    // the build match those of a real entry. It has to follow the change of town_hero, which
    // town_of reads.
    const WorldScript town = town_of(journey, player);
    const auto made = std::ranges::find_if(
        town.units, [](const UnitScript& unit) { return unit.roster.unit == own_unit; });
    const auto* seat = std::get_if<protocol::HeroSeat>(&town.entry.seat);
    const protocol::RosterEntry* shown = run.roster(own_unit);
    protocol::UnitState* state = run.unit(own_unit);
    if (made == town.units.end() || seat == nullptr || shown == nullptr || state == nullptr) {
        return;
    }
    if (is_switch) {
        // NOTE: the hero changes where it stands, under the name and title it had, with the
        // new class's pools as a fresh entry fills them.
        protocol::RosterEntry entry = made->roster;
        entry.name = shown->name;
        entry.title = shown->title;
        entry.x = shown->x;
        entry.y = shown->y;
        state->health = made->state.health;
        state->max_health = made->state.max_health;
        state->resource = made->state.resource;
        state->pools = made->state.pools;
        state->runes = made->state.runes;
        state->utilities = made->state.utilities;
        // A cast or aura of the old class must not carry over to the new one.
        state->cast.reset();
        state->auras.clear();
        // The name, title and place were copied from `shown` beforehand, as this call replaces the
        // entry it describes.
        run.set_roster(own_unit, std::move(entry));
        log::info(log_module, "{} switches to the {}", player.name,
                  journey.pack->classes[hero].name);
    }
    run.send(server::SeatedHero{seat->build, seat->loadout});
}

// --- Every tick ---

void run_queue(ScriptRun& run, Journey& journey, Player& player) {
    const std::uint64_t now = run.server_tick();
    // First stage: the wait in the queue is over and no match has been found yet. The queue entry
    // stays until the match starts or is dropped.
    if (player.queue && !player.found && now >= player.queue->since + journey.options.queue_ticks) {
        Found found;
        found.queue = *player.queue;
        found.at = now;
        // Milliseconds become ticks, multiplied before dividing so that little is lost: at 30
        // ticks a second, 30,000 ms are 900 ticks.
        found.deadline = now + journey.options.answer_ms * content::tick_rate / 1000;
        player.found = found;
        run.send(server::MatchFound{found.queue.bracket, found.queue.rated,
                                    journey.options.answer_ms, false});
        run.send(answers_of(journey, found));
        return;
    }
    if (!player.found) {
        return;
    }
    Found& found = *player.found;
    if (found.duel_with) {
        if (found.enter_at && now >= *found.enter_at) {
            // `found` refers into player.found, so what start_match needs is copied out before the
            // reset destroys it.
            const Waiting queue = found.queue;
            std::optional<std::string> with = found.duel_with;
            player.found.reset();
            start_match(run, journey, player, queue, std::move(with));
        }
        // A duel has no other seats to wait for and no deadline, so the rest does not apply.
        return;
    }
    const std::size_t others = others_of(found.queue.bracket);
    // One more seat accepts every accept_every ticks, which must not be zero. With an interval of
    // 20 and three others, 45 ticks give 45 / 20 = 2; the min stops the count at the number of
    // seats.
    const std::size_t due =
        std::min<std::size_t>(others, (now - found.at) / journey.options.accept_every);
    // Answers are sent only when the count has grown, not on every tick.
    if (due > found.others_accepted) {
        found.others_accepted = due;
        run.send(answers_of(journey, found));
    }
    // Only the player's own silence can let the match lapse, and it costs the place in the queue
    // too.
    if (!found.is_accepted && now >= found.deadline) {
        player.found.reset();
        player.queue.reset();
        run.send(server::LeftQueue{protocol::LeaveReason::Away});
        run.send(population_of(player));
        return;
    }
    if (found.is_accepted && found.others_accepted == others) {
        // The tick on which everyone has accepted only sets the entry time; the start comes on a
        // later tick, even with a delay of zero.
        if (!found.enter_at) {
            found.enter_at = now + journey.options.enter_after;
        } else if (now >= *found.enter_at) {
            const Waiting queue = found.queue;
            player.found.reset();
            player.queue.reset();
            start_match(run, journey, player, queue, std::nullopt);
        }
    }
}

void run_town(ScriptRun& run, Player& player) {
    if (!player.town_since || player.fight) {
        return;
    }
    const std::uint64_t now = run.server_tick();
    const std::uint64_t since = now - *player.town_since;
    // The first comparison keeps the unsigned subtraction from wrapping.
    if (since >= first_chat && (since - first_chat) % chat_every == 0) {
        const Said& said = town_chat[((since - first_chat) / chat_every) % town_chat.size()];
        protocol::ChatLine line;
        line.channel = protocol::ChatChannel::Lobby;
        line.sender = std::string(said.sender);
        line.speaker_unit = said.unit;
        line.text = std::string(said.text);
        run.send(std::move(line));
    }
    namespace fishing = protocol::fishing;
    // The cases match single ticks of a 600-tick cycle counted from the town entry, so this has to
    // run on every tick; an event whose tick is skipped does not happen until the next cycle.
    switch (since % fishing_every) {
        case 30:
            run.send(protocol::FishingEvent{
                cleric, fishing::Landed{angler_landing.first, angler_landing.second}});
            break;
        case 45:
            run.send(protocol::FishingEvent{cleric, fishing::Nibble{}});
            break;
        case 60:
            run.send(protocol::FishingEvent{
                cleric, fishing::Bite{fishing::BarTuning{0.2f, 1.6f, 0.45f, 1}}});
            break;
        case 130:
            run.send(protocol::FishingEvent{cleric, fishing::Caught{"barrens_carp", 1850}});
            break;
        case 140:
            run.send(protocol::FishingEvent{cleric, fishing::Cleared{}});
            break;
        case 200:
            run.jump(bo);
            break;
        default:
            break;
    }
}

void run_social(ScriptRun& run, Journey& journey, Player& player) {
    const std::uint64_t now = run.server_tick();
    if (player.friend_joins_at && now >= *player.friend_joins_at) {
        // Each timer here is cleared as it fires, so it acts once.
        player.friend_joins_at.reset();
        player.party = protocol::PartyInfo{player.name, {player.name, std::string(journey_friend)}};
        run.send(server::Party{player.party});
        run.send(friends_of(player));
    }
    if (player.duel_challenge_at && now >= *player.duel_challenge_at) {
        player.duel_challenge_at.reset();
        // A challenge that comes due during a match, or with one already found, is dropped and not
        // put off.
        if (!player.fight && !player.found) {
            player.is_challenged = true;
            run.send(server::DuelChallenge{std::string(journey_challenger), duel_answer_ms});
        }
    }
    if (player.duel_accept_at && now >= player.duel_accept_at->second) {
        std::string with = std::move(player.duel_accept_at->first);
        player.duel_accept_at.reset();
        if (!player.fight && !player.found && !player.queue) {
            Found found;
            found.queue =
                Waiting{protocol::Bracket::OneVsOne, false, player.town_hero, run.server_tick()};
            found.at = now;
            found.is_accepted = true;
            // Due at once: run_journey calls run_queue right after this function, so the duel
            // starts on the same tick.
            found.enter_at = now;
            found.duel_with = std::move(with);
            player.found = std::move(found);
        }
    }
    (void)journey;
}

void run_journey(ScriptRun& run, Journey& journey) {
    // Until the client has been welcomed there is no account, and the lookup below would create a
    // player with an empty name.
    if (run.account().empty()) {
        return;
    }
    Player& player = journey.player(run.account_key());
    // The order matters: a duel accepted in run_social is started by run_queue, and a fight begun
    // there already gets its first run_fight below.
    run_social(run, journey, player);
    run_queue(run, journey, player);
    run_town(run, player);
    regain_pools(run);
    if (player.fight) {
        run_fight(run, journey, player);
    }
}

/// Sends a returning player what they knew: their standing, their queue or found match, and
/// the final score of a match still shown.
void rejoin(ScriptRun& run, Journey& journey) {
    Player& player = journey.player(run.account_key());
    // NOTE: a guest saved as an e-mail account comes back under its new name, its hero too.
    player.name = run.account();
    if (const protocol::RosterEntry* own = run.roster(own_unit);
        own != nullptr && own->name != player.name) {
        // The entry is copied because set_roster takes a whole new one and `own` is read-only.
        protocol::RosterEntry renamed = *own;
        renamed.name = player.name;
        run.set_roster(own_unit, std::move(renamed));
    }
    send_standing(run, player);
    // The messages follow the order in which they were first sent: queued, match found, answers. A
    // duel is left out, as it was never announced as a found match.
    if (player.found && !player.found->duel_with) {
        const std::uint64_t now = run.server_tick();
        // Unsigned ticks would wrap if the deadline had passed, so the time left is then zero.
        const std::uint64_t left = player.found->deadline > now
                                       ? (player.found->deadline - now) * 1000 / content::tick_rate
                                       : 0;
        // The time waited, from ticks to milliseconds: 90 ticks at 30 a second are 3,000 ms.
        run.send(server::Queued{player.found->queue.bracket, player.found->queue.rated,
                                (now - player.found->queue.since) * 1000 / content::tick_rate});
        run.send(server::MatchFound{player.found->queue.bracket, player.found->queue.rated, left,
                                    player.found->is_accepted});
        run.send(answers_of(journey, *player.found));
    } else if (player.queue) {
        run.send(
            server::Queued{player.queue->bracket, player.queue->rated,
                           (run.server_tick() - player.queue->since) * 1000 / content::tick_rate});
    }
    if (player.fight && player.fight->result) {
        run.send(server::MatchOver{*player.fight->result});
    }
}

}  // namespace

namespace journey {

Player& Journey::player(const std::string& account) {
    // Guards the lookup and the creation. The Player itself sits behind a shared_ptr, so the
    // returned reference stays good while the map grows.
    std::lock_guard lock(mutex);
    std::shared_ptr<Player>& made = players[account];
    // operator[] leaves a null pointer for a new account, which is filled here with the default
    // class; the pack must have a "hunter".
    if (!made) {
        made = std::make_shared<Player>();
        made->name = account;
        made->town_hero = pack->class_ids.at("hunter");
    }
    return *made;
}

void enter_town(ScriptRun& run, Journey& journey, Player& player) {
    player.fight.reset();
    run.enter_world(town_of(journey, player));
    // Starts the clock of run_town, whose chat and fishing count from this tick. It is also what
    // marks the player as being in the town.
    player.town_since = run.server_tick();
    run.send(population_of(player));
}

}  // namespace journey

ScenarioBuilder journey_scenario(std::shared_ptr<const content::Pack> pack,
                                 JourneyOptions options) {
    auto made = std::make_shared<Journey>();
    made->options = options;
    made->pack = pack;
    Journey* journey = made.get();
    ScenarioBuilder b(std::move(pack), "journey");

    ScenarioRules rules;
    // The only capture that owns the Journey. The other functions hold a bare pointer, so without
    // this one they would point at a destroyed object once journey_scenario returns.
    rules.shared_world = [made](const std::string& account) { return made->player(account).world; };
    rules.rejoined = [journey](ScriptRun& run) { rejoin(run, *journey); };
    rules.every_tick = [journey](ScriptRun& run) { run_journey(run, *journey); };
    rules.went_off = [journey](ScriptRun& run, std::uint16_t caster, content::SpellId spell,
                               std::optional<std::uint16_t> target) {
        // The cost is taken before the spell lands, so the effects see the caster's pools already
        // reduced.
        pay_for(run, caster, spell);
        land_spell(run, *journey, journey->player(run.account_key()), caster, spell, target);
    };
    rules.check_cast = [journey](ScriptRun& run, content::SpellId spell,
                                 std::optional<std::uint16_t> target, bool is_moving) {
        return check_cast(run, journey->player(run.account_key()), spell, target, is_moving);
    };
    b.rules(std::move(rules));

    // NOTE: the first tick of an account's world: what it knows, then the town.
    b.at(0, [journey](ScriptRun& run) {
        Player& player = journey->player(run.account_key());
        player.name = run.account();
        // The class index comes from the client, so one beyond the pack's classes is ignored and
        // the player's class stays as it was.
        if (const std::optional<std::uint8_t> kept = run.log().hello->kept_hero;
            kept && *kept < journey->pack->classes.size()) {
            player.town_hero = *kept;
        }
        send_standing(run, player);
        enter_town(run, *journey, player);
    });

    // Turns a handler into a reply: the Player is looked up by the run's account each time a
    // message arrives, not when the scenario is built.
    const auto request = [journey](auto take) {
        return [journey, take](ScriptRun& run, const protocol::ClientMessage& message) {
            take(run, *journey, journey->player(run.account_key()), message);
        };
    };
    // std::get must name the same type as kind_of in each pair; a mismatch would compile and then
    // throw when the message arrives.
    b.reply(kind_of<client::JoinQueue>,
            request([](ScriptRun& run, Journey& j, Player& p, const protocol::ClientMessage& m) {
                take_join(run, j, p, std::get<client::JoinQueue>(m));
            }))
        .reply(kind_of<client::ChooseHero>,
               request([](ScriptRun& run, Journey& j, Player& p, const protocol::ClientMessage& m) {
                   take_choose_hero(run, j, p, std::get<client::ChooseHero>(m).hero);
               }))
        .reply(kind_of<client::LeaveQueue>,
               request([](ScriptRun& run, Journey&, Player& p, const protocol::ClientMessage&) {
                   take_leave_queue(run, p);
               }))
        .reply(kind_of<client::AnswerMatchFound>,
               request([](ScriptRun& run, Journey& j, Player& p, const protocol::ClientMessage& m) {
                   take_answer(run, j, p, std::get<client::AnswerMatchFound>(m).accept);
               }))
        .reply(kind_of<client::InviteToParty>,
               request([](ScriptRun& run, Journey&, Player& p, const protocol::ClientMessage& m) {
                   take_invite(run, p, std::get<client::InviteToParty>(m).text);
               }))
        .reply(kind_of<client::LeaveParty>,
               request([](ScriptRun& run, Journey&, Player& p, const protocol::ClientMessage&) {
                   p.party.reset();
                   run.send(server::Party{std::nullopt});
                   // Leaving the party changes the friend's presence, so the list goes out again.
                   run.send(friends_of(p));
               }))
        .reply(kind_of<client::ChallengeToDuel>,
               request([](ScriptRun& run, Journey&, Player& p, const protocol::ClientMessage& m) {
                   take_duel_challenge(run, p, std::get<client::ChallengeToDuel>(m).text);
               }))
        .reply(kind_of<client::AnswerDuel>,
               request([](ScriptRun& run, Journey& j, Player& p, const protocol::ClientMessage& m) {
                   take_duel_answer(run, j, p, std::get<client::AnswerDuel>(m).accept);
               }))
        .reply(kind_of<client::Chat>,
               request([](ScriptRun& run, Journey&, Player& p, const protocol::ClientMessage& m) {
                   const std::string& text = std::get<client::Chat>(m).text;
                   protocol::ChatLine line;
                   // Chat is echoed to the sender, as team chat in a match of their own and as
                   // lobby chat in the town or while watching.
                   line.channel = p.fight && !p.fight->is_watched ? protocol::ChatChannel::Team
                                                                  : protocol::ChatChannel::Lobby;
                   line.sender = p.name;
                   line.speaker_unit = run.own_unit();
                   line.text = text;
                   run.send(std::move(line));
                   if (asks_for_duel(text) && !p.fight && !p.found) {
                       // Asking for a duel in chat only sets the timer; run_social sends the
                       // challenge when it is due.
                       p.duel_challenge_at = run.server_tick() + answer_ticks;
                   }
               }))
        .reply(kind_of<client::ListLiveMatches>,
               request([](ScriptRun& run, Journey& j, Player& p, const protocol::ClientMessage&) {
                   run.send(server::LiveMatches{{live_match(run, j, p)}});
               }))
        .reply(kind_of<client::Watch>,
               request([](ScriptRun& run, Journey& j, Player& p, const protocol::ClientMessage& m) {
                   take_watch(run, j, p, std::get<client::Watch>(m).match);
               }))
        .reply(kind_of<client::Ready>,
               request([](ScriptRun& run, Journey&, Player& p, const protocol::ClientMessage&) {
                   take_ready(run, p);
               }))
        .reply(kind_of<client::Fishing>,
               request([](ScriptRun& run, Journey&, Player& p, const protocol::ClientMessage& m) {
                   // NOTE: only the town has water to fish in.
                   if (p.town_since && !p.fight) {
                       answer_fishing(run, m, town_fishing());
                   }
               }))
        .reply(kind_of<client::LeaveWorld>,
               request([](ScriptRun& run, Journey& j, Player& p, const protocol::ClientMessage&) {
                   take_leave_world(run, j, p);
               }));
    return b;
}

}  // namespace vornhall::scripted
