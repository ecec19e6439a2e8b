// The journey driven run by run: the town and the queue, a match fought to its end by the
// player's own casts, the final score and the way back to the town; the server's checks of a
// cast; declining and missing a found match; the party, the duels and the spectate list; the
// town's other angler, apart from the player's place at the water in every world that has him;
// a Solo Shuffle's rounds; and a reconnect that takes up the same world.

#include "tests/scripted_server/journey.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "content/pack/lookups.hpp"
#include "content/ticks.hpp"
#include "content/zizor/geometry.hpp"
#include "content/zizor/shape.hpp"
#include "protocol/server_messages.hpp"
#include "protocol/texts.hpp"
#include "session/session.hpp"
#include "tests/scripted_server/run.hpp"
#include "tests/scripted_server/scenarios.hpp"
#include "tests/scripted_server/tests/built_scenario.hpp"

namespace vornhall::scripted {
namespace {

namespace client = protocol::client;
namespace server = protocol::server;

using test_support::built;

/// A quick journey: a short preparation and bots that barely hurt.
JourneyOptions quick() {
    // At 30 ticks a second, 150 ticks are 5 s of preparation.
    JourneyOptions options;
    options.preparation = 150;
    options.bot_power = 0.05f;
    return options;
}

/// One client's connection to a journey, driven tick by tick; it keeps everything the server
/// sent.
class Connection {
public:
    // The sign-in happens in the constructor, so the server's first messages are already in `got`
    // when a test gets the object. `run` and `got` are both initialised before the body needs
    // them.
    Connection(std::shared_ptr<const Scenario> scenario, std::string name)
        : run(std::move(scenario)) {
        hello(protocol::IdentityName{std::move(name)});
    }
    /// Signs in with `token`, whose owner `owners` names.
    Connection(std::shared_ptr<const Scenario> scenario, std::string token, TokenNames owners)
        : run(std::move(scenario), std::move(owners)) {
        hello(protocol::IdentityToken{std::move(token)});
    }

    // The message passes through the wire encoding, as a client's would, and goes in as reliable.
    // Answers are collected at once, so a test can check a reply that needs no tick straight after
    // this call.
    void request(const protocol::ClientMessage& message) {
        run.receive(protocol::encode_client_message(message), false);
        take();
    }
    /// One input at the next tick: a move, an action, a target.
    void input(std::optional<protocol::Action> action, std::optional<std::uint16_t> target = {},
               std::int8_t move_x = 0) {
        // The input is stamped for the tick after the current one and goes in as a datagram.
        // Nothing is collected here: its effect shows only after the caller's next tick().
        client::Input datagram;
        datagram.inputs.push_back(protocol::TickInput{
            run.server_tick() + 1, move_x, 0, {}, std::move(action), false, target});
        run.receive(protocol::encode_client_datagram(datagram), true);
    }
    void tick(std::uint64_t ticks = 1) {
        // Stops early once the server is closing the connection, so fewer ticks than asked for may
        // pass.
        for (std::uint64_t i = 0; i < ticks && !run.is_closing(); ++i) {
            run.tick();
            take();
        }
    }
    /// Ticks until `done` holds (at most `ticks` times); whether it did.
    bool tick_until(const std::function<bool()>& done, std::uint64_t ticks = 3000) {
        // The condition is tested before each tick, so one that already holds costs no tick, and
        // once more after the last. Conditions with side effects, such as sending a cast, run once
        // per pass. The default of 3000 ticks is 100 s of game time.
        for (std::uint64_t i = 0; i < ticks; ++i) {
            if (done()) {
                return true;
            }
            tick();
        }
        return done();
    }

    // Copies the messages of kind `M`, oldest first, out of everything received since sign-in. The
    // result is a new vector, so calling back() or indexing it needs at least one such message,
    // and a reference into it must not outlive the statement.
    template <class M>
    std::vector<M> all() const {
        std::vector<M> out;
        for (const protocol::ServerMessage& message : got) {
            if (const auto* m = std::get_if<M>(&message)) {
                out.push_back(*m);
            }
        }
        return out;
    }
    // Counts from the sign-in on, so a test that looks for a new message compares with a count
    // taken before.
    template <class M>
    std::size_t count() const {
        return all<M>().size();
    }
    /// Every tick event of kind `E`, in order.
    template <class E>
    std::vector<E> events() const {
        std::vector<E> out;
        for (const server::Events& batch : all<server::Events>()) {
            for (const protocol::SimEvent& event : batch.events) {
                if (const auto* e = std::get_if<E>(&event)) {
                    out.push_back(*e);
                }
            }
        }
        return out;
    }
    // The world entered last, whether town or arena. It relies on an earlier EnterWorld, which the
    // sign-in brings.
    [[nodiscard]] server::EnterWorld entry() const { return all<server::EnterWorld>().back(); }

    // Public, so that tests can read the server's own state and also set it, for instance a unit's
    // resource before a cast.
    ScriptRun run;
    // Reliable messages in the order they came. It is not cleared, which is what lets the tests
    // count.
    std::vector<protocol::ServerMessage> got;

private:
    void hello(protocol::Identity identity) {
        // The fingerprint is computed from this build's revision and the pack's content hash, the
        // same pack the scenarios are built from.
        client::Hello hello;
        hello.build =
            session::build_fingerprint(session::build_revision(), builtin_pack()->content_hash);
        hello.identity = std::move(identity);
        request(hello);
    }
    void take() {
        for (const Frame& frame : run.take_frames()) {
            // Datagrams are left out, so a snapshot sent unreliably is not found in `got`; tests
            // read such state from `run`.
            if (frame.unreliable) {
                continue;
            }
            std::expected<protocol::ServerMessage, protocol::MessageError> decoded =
                protocol::decode_server_message(frame.bytes);
            // A fatal assertion leaves this function only. The test goes on, without the remaining
            // frames of this batch.
            ASSERT_TRUE(decoded.has_value());
            got.push_back(std::move(*decoded));
        }
    }
};

content::SpellId spell(std::string_view name) {
    // The name must exist in the pack, as the optional is read without a check.
    return *content::find_spell_id(*builtin_pack(), name);
}
std::uint8_t class_id(std::string_view name) {
    // An unknown class name throws here, which fails the test at the lookup.
    return builtin_pack()->class_ids.at(std::string(name));
}

/// Queues `c` as a hunter, accepts the found match and plays until the arena is entered.
void enter_arena(Connection& c, protocol::Bracket bracket = protocol::Bracket::TwoVsTwo,
                 bool rated = true) {
    // The fatal assertions in this helper return from the helper and not from the test, so the
    // caller's later checks still run after a failure.
    c.request(client::JoinQueue{bracket, class_id("hunter"), rated});
    ASSERT_TRUE(c.tick_until([&] { return c.count<server::MatchFound>() > 0; }));
    c.request(client::AnswerMatchFound{true});
    // Accepting is not enough: the others answer over the following ticks, and the arena begins
    // with an EnterWorld that is not a town.
    ASSERT_TRUE(c.tick_until([&] { return !c.entry().town; }));
}

/// Fights with Arcane Shot at the nearest standing enemy until the match is decided.
void fight_to_the_end(Connection& c) {
    // Ready opens the gates before the preparation has run out. A caller that has already opened
    // them passes the wait below without a tick.
    c.request(client::Ready{});
    ASSERT_TRUE(c.tick_until([&] { return protocol::gates_of(c.run.phase()).is_open; }));
    const content::SpellId shot = spell("hunter.arcane_shot");
    // The condition does the fighting: each pass picks a target and sends one cast for the next
    // tick. Casts out of range or on cooldown are simply refused, so the first tick that allows a
    // shot gets one. The limit of 20'000 ticks is about 11 minutes of game time.
    ASSERT_TRUE(c.tick_until(
        [&] {
            if (c.run.phase() && std::holds_alternative<protocol::phase::Over>(*c.run.phase())) {
                return true;
            }
            const protocol::RosterEntry* own = c.run.roster(1);
            const sim::Vec3 at = *c.run.position_of(1);
            // Chosen anew in each pass, since units move and die. The player is among the ids too,
            // but the team comparison leaves them out.
            std::optional<std::uint16_t> nearest;
            float shortest = 1e9f;
            for (const std::uint16_t id : c.run.unit_ids()) {
                const sim::Vec3 there = *c.run.position_of(id);
                const float d = std::hypot(there.x - at.x, there.y - at.y);
                if (c.run.roster(id)->team != own->team && c.run.unit(id)->health > 0 &&
                    d < shortest) {
                    shortest = d;
                    nearest = id;
                }
            }
            // With no enemy standing nothing is sent, and the loop waits for the phase to turn to
            // Over.
            if (nearest) {
                c.input(protocol::action::CastSpell{shot, *nearest}, *nearest);
            }
            return false;
        },
        20'000));
}

TEST(Journey, GoesFromTheTownThroughAQueuedMatchFoughtToItsEndBackToTheTown) {
    Connection c(built(journey_scenario(builtin_pack(), quick())), "Ana");
    // Welcomed into the town, among the others, with the friend online.
    ASSERT_FALSE(c.got.empty());
    EXPECT_TRUE(std::holds_alternative<server::Welcome>(c.got.front()));
    EXPECT_TRUE(c.entry().town);
    ASSERT_EQ(c.count<server::Friends>(), 1u);
    EXPECT_EQ(c.all<server::Friends>()[0].friends[0].name, journey_friend);
    EXPECT_TRUE(c.all<server::Friends>()[0].friends[0].presence.has_value());
    const server::UnitRoster town = c.all<server::UnitRoster>().back();
    ASSERT_EQ(town.units.size(), 4u);
    EXPECT_EQ(town.units[0].name, "Ana");
    // Four seconds of town life, enough for a line of chat and a step of fishing.
    c.tick(120);
    EXPECT_FALSE(c.all<protocol::ChatLine>().empty()) << "the town talks";
    EXPECT_FALSE(c.all<protocol::FishingEvent>().empty()) << "and fishes";

    // The queue finds a match; the others accept a few seconds later, one by one.
    c.request(client::JoinQueue{protocol::Bracket::TwoVsTwo, class_id("hunter"), true});
    // No tick lies between the request and this check: the queue answers at once.
    ASSERT_EQ(c.count<server::Queued>(), 1u);
    EXPECT_TRUE(c.all<server::Queued>()[0].rated);
    ASSERT_TRUE(c.tick_until([&] { return c.count<server::MatchFound>() > 0; }, 200));
    const server::MatchFound found = c.all<server::MatchFound>()[0];
    EXPECT_EQ(found.bracket, protocol::Bracket::TwoVsTwo);
    EXPECT_FALSE(found.accepted);
    // The answers come in two lists, seats and bare marks, and a player is in one or the other.
    // The ready ones of both are added, and the sizes of both together make the four players of a
    // 2v2.
    const auto ready_count = [](const server::ReadyAnswers& answers) {
        return std::ranges::count_if(answers.seats, [](const auto& s) { return s.ready; }) +
               std::ranges::count(answers.marks, true);
    };
    // Three ready answers are reached while the player has not answered yet, which shows that the
    // others accept on their own and that the match still waits for the fourth.
    ASSERT_TRUE(
        c.tick_until([&] { return ready_count(c.all<server::ReadyAnswers>().back()) == 3; }, 200));
    EXPECT_EQ(c.all<server::ReadyAnswers>().back().seats.size() +
                  c.all<server::ReadyAnswers>().back().marks.size(),
              4u);
    EXPECT_TRUE(c.entry().town) << "not before the player has accepted";
    c.request(client::AnswerMatchFound{true});
    EXPECT_EQ(ready_count(c.all<server::ReadyAnswers>().back()), 4);
    ASSERT_TRUE(c.tick_until([&] { return !c.entry().town; }, 100));

    // The arena: seated as a hunter, preparing until everyone is ready.
    const server::EnterWorld arena = c.entry();
    const auto& seat = std::get<protocol::HeroSeat>(arena.seat);
    EXPECT_EQ(seat.unit, 1u);
    EXPECT_FALSE(seat.loadout.empty());
    ASSERT_EQ(c.all<server::UnitRoster>().back().units.size(), 4u);
    ASSERT_TRUE(c.run.phase().has_value());
    EXPECT_TRUE(std::holds_alternative<protocol::phase::Preparation>(*c.run.phase()));
    // The bots enter with a share of their class's health, the player with all of it.
    const auto class_health = [](std::string_view name) {
        // Widened to long, so that it compares with the unit's health and with std::lround without
        // a change of type.
        return static_cast<long>(builtin_pack()->classes[class_id(name)].health);
    };
    EXPECT_EQ(long{c.run.unit(1)->max_health}, class_health("hunter"));
    // The options of quick() leave bot_health alone, so a default JourneyOptions gives the share
    // this journey uses.
    EXPECT_EQ(long{c.run.unit(3)->max_health},
              std::lround(static_cast<float>(class_health("mage")) * JourneyOptions{}.bot_health));
    EXPECT_EQ(c.run.unit(3)->health, c.run.unit(3)->max_health);
    fight_to_the_end(c);

    // The player's side won by the player's casts: the final score says who did what.
    const auto& over = std::get<protocol::phase::Over>(*c.run.phase());
    EXPECT_EQ(over.winner, std::optional<std::uint8_t>{0});
    // Exactly two deaths: both opponents fell, and neither the player nor the teammate did.
    EXPECT_EQ(c.events<protocol::event::Died>().size(), 2u);
    // The phase turns to Over first; the MatchOver message may take another tick or two.
    c.tick(2);
    ASSERT_EQ(c.count<server::MatchOver>(), 1u);
    const protocol::MatchResult result = c.all<server::MatchOver>()[0].result;
    EXPECT_EQ(result.winner, std::optional<std::uint8_t>{0});
    EXPECT_EQ(result.match_id, arena.world);
    EXPECT_GT(result.length, 0u);
    ASSERT_EQ(result.stats.size(), 4u);
    const protocol::UnitStats own = result.stats[0].stats;
    EXPECT_EQ(result.stats[0].unit, 1u);
    // The sum is exact only if damage beyond a target's last health point is not counted and
    // nobody but the player hurt the two opponents.
    EXPECT_EQ(own.damage, c.run.unit(3)->max_health + c.run.unit(4)->max_health)
        << "both opponents fell to the player's shots";
    EXPECT_EQ(own.killing_blows, 2u);
    // The stats follow the unit order, so index 2 is unit 3, the first opponent.
    EXPECT_GT(result.stats[2].stats.damage_taken, 0u);
    EXPECT_GT(result.stats[2].stats.damage + result.stats[3].stats.damage, 0u)
        << "the opponents cast back";
    ASSERT_FALSE(result.ratings.empty()) << "a rated match";
    EXPECT_EQ(result.ratings[0].unit, 1u);
    EXPECT_GT(result.ratings[0].after, result.ratings[0].before);

    // The world stays up for the scoreboard until the player leaves it.
    c.tick(600);
    EXPECT_EQ(c.count<server::LeftWorld>(), 0u);
    EXPECT_FALSE(c.entry().town);
    c.request(client::LeaveWorld{});
    // Leaving is confirmed at once, while the town's EnterWorld is given two ticks.
    EXPECT_EQ(c.count<server::LeftWorld>(), 1u);
    c.tick(2);
    EXPECT_TRUE(c.entry().town) << "back in the town";
    c.request(client::JoinQueue{protocol::Bracket::TwoVsTwo, class_id("hunter"), false});
    EXPECT_EQ(c.count<server::Queued>(), 2u) << "the next queue";
    EXPECT_TRUE(c.run.log().failures.empty());
}

TEST(Journey, TheServerChecksThePlayersCastsAndRefusesThemWithTheirReasons) {
    Connection c(built(journey_scenario(builtin_pack(), quick())), "Ana");
    // Sends one cast, plays one tick and looks for a new Refused event. The result is the position
    // of the reason in its variant, so the numbers in this test depend on the order of the
    // variant's alternatives. Nothing means that the cast was accepted.
    const auto refusal_of = [&](protocol::Action action, std::optional<std::uint16_t> target,
                                std::int8_t move_x = 0) -> std::optional<std::size_t> {
        const std::size_t before = c.events<protocol::event::Refused>().size();
        c.input(std::move(action), target, move_x);
        c.tick();
        const std::vector<protocol::event::Refused> refused = c.events<protocol::event::Refused>();
        if (refused.size() == before) {
            return std::nullopt;
        }
        return refused.back().reason.index();
    };
    const content::SpellId shot = spell("hunter.arcane_shot");
    // Unit 3 exists in the town as well, so this refusal is about the place and not about an
    // unknown target.
    EXPECT_EQ(refusal_of(protocol::action::CastSpell{shot, 3}, 3), 19u)
        << "nothing hostile in the town";

    enter_arena(c);
    EXPECT_EQ(refusal_of(protocol::action::CastSpell{shot, 3}, 3), 2u) << "the gates are shut";
    c.request(client::Ready{});
    ASSERT_TRUE(c.tick_until([&] { return protocol::gates_of(c.run.phase()).is_open; }));
    struct Case {
        const char* what;
        protocol::Action action;
        std::optional<std::uint16_t> target;
        std::int8_t move_x;
        std::optional<std::size_t> reason;
    };
    // Each case takes one tick. As all of them are refused, none starts a cast or a global
    // cooldown that would hide the reason of the next. A target named in the action is also sent
    // as the input's target.
    const Case cases[] = {
        {"out of range across the arena", protocol::action::CastSpell{shot, 3}, 3, 0, 13},
        {"another class's spell", protocol::action::CastSpell{spell("mage.frostbolt"), 3}, 3, 0, 1},
        {"no target", protocol::action::CastSpell{shot, std::nullopt}, std::nullopt, 0, 11},
        {"the teammate", protocol::action::CastSpell{shot, 2}, 2, 0, 12},
        {"no such unit", protocol::action::CastSpell{shot, 77}, 77, 0, 12},
        {"a cast time while moving", protocol::action::CastSpell{spell("hunter.aimed_shot"), 3}, 3,
         127, 7},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        EXPECT_EQ(refusal_of(each.action, each.target, each.move_x), each.reason);
    }
    // Once the opponent has come within reach: a cast under way refuses the next one, and the
    // global cooldown of a shot that went off refuses another.
    const content::SpellId steady = spell("hunter.steady_shot");
    // Every pass costs two ticks, one in refusal_of and one in tick_until, so 900 passes cover up
    // to a minute. The first accepted cast ends the loop without a further tick, which leaves that
    // cast still under way for the next check.
    ASSERT_TRUE(c.tick_until(
        [&] {
            return !refusal_of(protocol::action::CastSpell{steady, 3}, 3).has_value();
        },
        900));
    ASSERT_TRUE(c.run.unit(1)->cast.has_value());
    EXPECT_EQ(refusal_of(protocol::action::CastSpell{shot, 3}, 3), 6u) << "already casting";
    ASSERT_TRUE(c.tick_until([&] { return !c.run.unit(1)->cast.has_value(); }, 100));
    // Checked with no tick in between after the cast has ended, while the global cooldown is still
    // running.
    EXPECT_EQ(refusal_of(protocol::action::CastSpell{shot, 3}, 3), 9u) << "the global cooldown";
}

/// The tenths of its class's resource unit `id` holds in the snapshot of the current tick.
std::uint32_t pool_of(const Connection& c, std::uint16_t id) {
    for (const protocol::UnitState& unit : c.run.snapshot().units) {
        if (unit.id == id) {
            return unit.resource;
        }
    }
    // The 0 returned below could equal an expected empty pool, so the missing unit is reported as
    // a failure of its own.
    ADD_FAILURE() << "no unit " << id << " in the snapshot";
    return 0;
}

TEST(Journey, HeroesEnterWithTheirPoolsFullAndTheEarnedOnesEmpty) {
    Connection c(built(journey_scenario(builtin_pack(), quick())), "Ana");
    // Pools are counted in tenths: 1000 is 100 focus.
    EXPECT_EQ(pool_of(c, 1), 1000u) << "the town's hunter holds all its focus";
    enter_arena(c, protocol::Bracket::ThreeVsThree);
    // The 3v3: hunter, discipline priest and warrior against mage, rogue and shadow priest; a
    // healer's spec holds more mana than its class.
    const struct {
        std::uint16_t unit;
        const char* class_key;
        // In tenths as well: the discipline priest's 75000 are 7500 mana, against 6250 for the
        // mage and the shadow priest.
        std::uint32_t tenths;
    } cases[] = {{1, "hunter", 1000},   {2, "priest", 75000}, {3, "warrior", 0},
                 {4, "mage", 62500},    {5, "rogue", 1000},   {6, "priest", 62500}};
    for (const auto& each : cases) {
        SCOPED_TRACE(each.class_key);
        // Fatal, so that a changed line-up is reported as such and not as a wrong pool.
        ASSERT_EQ(c.run.roster(each.unit)->class_id, class_id(each.class_key));
        EXPECT_EQ(pool_of(c, each.unit), each.tenths);
    }
}

TEST(Journey, AHeroChosenInTheTownIsSeatedWhereThePlayerStandsAndOnlyThere) {
    Connection c(built(journey_scenario(builtin_pack(), quick())), "Ana");
    const std::uint16_t own = *c.run.own_unit();
    c.tick(30);
    // A copy, since the switch of hero changes the entry that roster() points to.
    const protocol::RosterEntry before = *c.run.roster(own);
    const std::size_t rosters = c.count<server::UnitRoster>();

    c.request(client::ChooseHero{class_id("warrior")});
    c.tick();
    ASSERT_EQ(c.count<server::UnitRoster>(), rosters + 1) << "the switch is told at once";
    // Kept in a local vector because `mine` points into it.
    const std::vector<protocol::RosterEntry> units = c.all<server::UnitRoster>().back().units;
    const auto mine = std::ranges::find_if(
        units, [&](const protocol::RosterEntry& entry) { return entry.unit == own; });
    ASSERT_NE(mine, units.end());
    EXPECT_EQ(mine->class_id, class_id("warrior"));
    EXPECT_EQ(mine->name, before.name);
    // The new hero takes over the place of the old one and is not sent back to a spawn point.
    EXPECT_EQ(std::pair(mine->x, mine->y), std::pair(before.x, before.y));
    ASSERT_EQ(c.count<server::SeatedHero>(), 1u);
    const server::SeatedHero seated = c.all<server::SeatedHero>().back();
    ASSERT_TRUE(seated.build.has_value());
    EXPECT_EQ(seated.build->class_id, class_id("warrior"));
    EXPECT_FALSE(seated.loadout.empty());
    // An empty pool shows that the resource was set up for the new class: the hunter's full 1000
    // tenths were not carried over.
    EXPECT_EQ(pool_of(c, own), 0u) << "the warrior's rage, not the hunter's focus";

    // The same hero again is seated anew without a switch; a class the pack lacks is refused.
    c.request(client::ChooseHero{class_id("warrior")});
    // 255 is a class index the pack does not have. Of the two requests, one must count as a
    // seating and this one must not.
    c.request(client::ChooseHero{255});
    c.tick();
    // Still one roster more than at the start: seating the same class again tells the others
    // nothing new.
    EXPECT_EQ(c.count<server::UnitRoster>(), rosters + 1);
    EXPECT_EQ(c.count<server::SeatedHero>(), 2u);

    // In an arena a choice changes nothing.
    enter_arena(c);
    // Entering the arena sent messages of its own, so the counts are taken again before the
    // choice.
    const std::size_t rosters_in_arena = c.count<server::UnitRoster>();
    const std::size_t seats_in_arena = c.count<server::SeatedHero>();
    c.request(client::ChooseHero{class_id("mage")});
    c.tick(5);
    EXPECT_EQ(c.count<server::UnitRoster>(), rosters_in_arena);
    EXPECT_EQ(c.count<server::SeatedHero>(), seats_in_arena);
    EXPECT_EQ(c.run.roster(own)->class_id, class_id("hunter"));
}

TEST(Journey, ACastSpendsItsCostAndOneShortOfItIsRefusedForWantOfTheResource) {
    Connection c(built(journey_scenario(builtin_pack(), quick())), "Ana");
    enter_arena(c);
    c.request(client::Ready{});
    ASSERT_TRUE(c.tick_until([&] { return protocol::gates_of(c.run.phase()).is_open; }));
    // Works as in the cast test above: one cast, one tick, then the variant index of a new
    // refusal, or nothing if the cast was accepted.
    const auto refusal_of = [&](content::SpellId id,
                                std::optional<std::uint16_t> target) -> std::optional<std::size_t> {
        const std::size_t before = c.events<protocol::event::Refused>().size();
        c.input(protocol::action::CastSpell{id, target}, target);
        c.tick();
        const std::vector<protocol::event::Refused> refused = c.events<protocol::event::Refused>();
        return refused.size() == before ? std::nullopt
                                        : std::optional<std::size_t>{refused.back().reason.index()};
    };
    const content::SpellId shot = spell("hunter.arcane_shot");
    // The table below is built on this cost of 250 tenths. If the pack changes it, the test stops
    // here instead of failing case by case.
    ASSERT_EQ(builtin_pack()->spells[shot].cost, 25.0f);
    // The want of focus comes after the global cooldown and before the target's checks; the
    // pool regains about 3 tenths in the tick the cast is checked.
    const struct {
        const char* what;
        // With 200 tenths the pool reaches about 203 in the tick of the check and is short of 250.
        // With 250 it reaches about 253, so the cast gets as far as the checks of its target.
        std::uint32_t focus;
        std::optional<std::uint16_t> target;
        std::optional<std::size_t> reason;
    } cases[] = {
        {"short of the cost, no target", 200, std::nullopt, 10},
        {"short of the cost, the teammate", 200, 2, 10},
        {"short of the cost, out of range", 200, 3, 10},
        {"the cost held, no target", 250, std::nullopt, 11},
        {"the cost held, out of range", 250, 3, 13},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.what);
        // Written straight into the server's unit before each case, so what the pool regained in
        // the case before does not count.
        c.run.unit(1)->resource = each.focus;
        EXPECT_EQ(refusal_of(shot, each.target), each.reason);
    }
    EXPECT_EQ(static_cast<std::uint8_t>(builtin_pack()->classes[class_id("hunter")].resource.kind),
              static_cast<std::uint8_t>(content::ResourceKind::Focus))
        << "the client words kind 10 by the class's pool: \"Not enough focus\"";

    // Within reach: a shot that goes off takes its 25 focus, and the snapshot shows it.
    c.run.unit(1)->resource = 1000;
    // Refused shots cost nothing and a full pool stays full, so the pool is still at 1000 when the
    // opponent comes within reach. The first accepted shot ends the loop in its own tick: 1000 -
    // 250 leaves exactly 750.
    ASSERT_TRUE(c.tick_until([&] { return !refusal_of(shot, 3).has_value(); }, 900));
    EXPECT_EQ(pool_of(c, 1), 750u);
    EXPECT_EQ(refusal_of(shot, 3), 9u) << "the global cooldown comes before the pool";
    // A cast time is paid when the cast goes off, not when it starts.
    ASSERT_TRUE(c.tick_until([&] { return c.run.gcd_end() <= c.run.server_tick(); }, 100));
    const content::SpellId aimed = spell("hunter.aimed_shot");
    c.run.unit(1)->resource = 1000;
    ASSERT_EQ(refusal_of(aimed, 3), std::nullopt);
    ASSERT_TRUE(c.run.unit(1)->cast.has_value());
    // The cast is under way and the pool is still untouched.
    EXPECT_EQ(pool_of(c, 1), 1000u);
    ASSERT_TRUE(c.tick_until([&] { return !c.run.unit(1)->cast.has_value(); }, 100));
    // The cast time's cost is 35 focus. The margin of 3 tenths leaves room for a tick of
    // regeneration, which at 8 focus a second is about 2.7 tenths.
    EXPECT_NEAR(static_cast<double>(pool_of(c, 1)), 1000.0 - 350.0, 3.0);
    EXPECT_TRUE(c.run.log().failures.empty());
}

TEST(Journey, PoolsRefillDrainAndEarnAtTheirClassRates) {
    JourneyOptions options = quick();
    // The seven cases take 7 x 30 = 210 ticks, more than the 150 of quick(), so with the shorter
    // preparation the gates would open in the middle of the table.
    options.preparation = 900;
    Connection c(built(journey_scenario(builtin_pack(), options)), "Ana");
    enter_arena(c, protocol::Bracket::ThreeVsThree);
    // A second before the gates, out of combat and then in it: each pool's change.
    const struct {
        const char* what;
        std::uint16_t unit;
        bool in_combat;
        // Tenths of the resource: 8 focus a second take the pool from 0 to 80, and 25 mana a
        // second take it from 1000 to 1250.
        std::uint32_t from;
        std::uint32_t after_a_second;
    } cases[] = {
        {"focus regenerates 8 a second", 1, false, 0, 80},
        {"mana out of combat 100 a second", 4, false, 1000, 2000},
        {"mana in combat 25 a second", 4, true, 1000, 1250},
        {"energy 10 a second", 5, true, 500, 600},
        {"rage decays 3 a second", 3, true, 500, 470},
        {"rage stays at none", 3, false, 0, 0},
        {"a full pool stays full", 1, true, 1000, 1000},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.what);
        // A reference to the server's live state: the writes below take effect in the next tick.
        protocol::UnitState& state = *c.run.unit(each.unit);
        state.in_combat = each.in_combat;
        state.resource = each.from;
        c.tick(30);
        EXPECT_EQ(pool_of(c, each.unit), each.after_a_second);
        // Units are used by more than one case, and the fight below must not begin with a combat
        // flag set by hand.
        state.in_combat = false;
    }

    // In the fight the warrior bot, given rage to open with, pays for its strike and earns
    // rage by the damage it deals.
    c.request(client::Ready{});
    ASSERT_TRUE(c.tick_until([&] { return protocol::gates_of(c.run.phase()).is_open; }));
    // Rage drains to nothing while the warrior walks, so it is given enough to reach its target
    // and still pay for a strike.
    c.run.unit(3)->resource = 800;
    const content::CheckedPool& rage = builtin_pack()->classes[class_id("warrior")].resource;
    // The warrior's pool after the last tick without a hit. The condition runs once per tick and
    // stops updating this as soon as a hit is found.
    std::uint32_t before = 0;
    std::vector<protocol::event::Damage> hits;
    ASSERT_TRUE(c.tick_until(
        [&] {
            for (const protocol::event::Damage& hit : c.events<protocol::event::Damage>()) {
                // Hits that name no spell are passed over, since the sum below needs the cost of
                // the spell that struck.
                if (hit.source == 3 && hit.spell) {
                    hits.push_back(hit);
                }
            }
            if (hits.empty()) {
                before = pool_of(c, 3);
            }
            // The loop ends in the pass that finds a hit, so the events, which are read from the
            // beginning in each pass, are added to `hits` just once.
            return !hits.empty();
        },
        3000));
    // The sum below accounts for the rage of one hit, so the strike must have landed on a single
    // target.
    ASSERT_EQ(hits.size(), 1u);
    const content::SpellEntry& strike = builtin_pack()->spells[*hits[0].spell];
    SCOPED_TRACE(strike.id);
    // One tick's change, in tenths: the decay of a single tick, the strike's cost, and the rage
    // earned per point of damage. At 3 rage a second the decay is 30 tenths over 30 ticks, or one
    // tenth. The margin of 1.5 covers the rounding to whole tenths.
    const double expected = static_cast<double>(before) -
                            rage.rates[0] * 10.0 / content::ticks_per_second - strike.cost * 10.0 +
                            rage.rates[1] * hits[0].amount * 10.0;
    EXPECT_NEAR(static_cast<double>(pool_of(c, 3)), expected, 1.5);
}

TEST(Journey, TheBotsCastOnlyWhatTheirPoolsHold) {
    Connection c(built(journey_scenario(builtin_pack(), quick())), "Ana");
    enter_arena(c);
    c.request(client::Ready{});
    ASSERT_TRUE(c.tick_until([&] { return protocol::gates_of(c.run.phase()).is_open; }));
    // The mage opens with an empty pool: it waits for its mana instead of casting.
    c.run.unit(3)->resource = 0;
    const std::uint64_t opened = c.run.server_tick();
    std::map<std::uint16_t, std::uint32_t> before;
    // Position in the growing list of cast starts. It carries over from tick to tick, so that each
    // cast is judged once, against the pool of its own tick.
    std::size_t seen = 0;
    std::size_t mage_casts = 0;
    std::optional<std::uint64_t> first_mage_cast;
    for (int i = 0; i < 900; ++i) {
        // Read before the tick, because after it the pool may already have been charged for the
        // cast.
        for (const std::uint16_t id : {std::uint16_t{3}, std::uint16_t{4}}) {
            before[id] = c.run.unit(id)->resource;
        }
        c.tick();
        const std::vector<protocol::event::CastStart> casts =
            c.events<protocol::event::CastStart>();
        for (; seen < casts.size(); ++seen) {
            const protocol::event::CastStart& cast = casts[seen];
            // The player and the teammate are not part of this check.
            if (cast.caster != 3 && cast.caster != 4) {
                continue;
            }
            const content::SpellEntry& entry = builtin_pack()->spells[cast.spell];
            SCOPED_TRACE(entry.id);
            // NOTE: a tick's regeneration comes before the bot acts: a few tenths at most.
            EXPECT_GE(static_cast<long>(before[cast.caster]) + 4, std::lround(entry.cost * 10.0f));
            if (cast.caster == 3) {
                ++mage_casts;
                // Keeps the tick of the first cast; later ones leave it as it is.
                first_mage_cast = first_mage_cast.value_or(c.run.server_tick());
            }
        }
    }
    ASSERT_TRUE(first_mage_cast.has_value()) << "the mage casts once its pool holds a cost";
    // None of its spells costs under 100 mana, 4 s of its regeneration in combat.
    EXPECT_GE(*first_mage_cast - opened, 120u);
    // Below the full pool of 6250 mana, which also shows that 30 seconds of play did not simply
    // refill it.
    EXPECT_LT(c.run.unit(3)->resource, 62500u);
    EXPECT_TRUE(c.run.log().failures.empty());
}

/// The client's reach of a ready button, metres in the plane (`play::ready_reach`).
constexpr float lever_reach = 6.0f;

/// How far the player stands from their side's lever, and whether no one of the side stands
/// nearer it.
std::pair<float, bool> off_the_lever(const Connection& c) {
    // The map is looked up from the world entered last, so this also works for later rounds and
    // other arenas.
    const content::ZizorGeometry& map = builtin_pack()->maps[c.entry().map.value];
    const std::uint8_t team = c.run.roster(1)->team;
    // One lever for each side, indexed by team; a team without one would throw here.
    const content::Vec2 lever = map.ready_buttons.at(team);
    // Measured in the plane: height is left out.
    const auto off = [&](std::uint16_t unit) {
        const sim::Vec3 at = *c.run.position_of(unit);
        return std::hypot(at.x - lever.x, at.y - lever.y);
    };
    bool nearest = true;
    for (const std::uint16_t id : c.run.unit_ids()) {
        const protocol::RosterEntry* entry = c.run.roster(id);
        // Units without a roster entry and those of the other side do not count. The player is
        // compared with themselves and passes, and a team-mate at the same distance still leaves
        // the player nearest.
        nearest = nearest && (entry == nullptr || entry->team != team || off(id) >= off(1));
    }
    return {off(1), nearest};
}

TEST(Journey, ThePlayerEntersEveryMatchBesideTheSidesLever) {
    for (const protocol::Bracket bracket :
         {protocol::Bracket::TwoVsTwo, protocol::Bracket::ThreeVsThree,
          protocol::Bracket::SoloShuffle}) {
        SCOPED_TRACE(protocol::bracket_name(bracket));
        // NOTE: the match rules' whole preparation, so that an early opening shows.
        JourneyOptions options = quick();
        options.preparation.reset();
        // Harmless bots cannot decide a round before the player does.
        options.bot_power = 0.0f;
        options.round_break_ticks = 60;
        Connection c(built(journey_scenario(builtin_pack(), options)), "Ana");
        enter_arena(c, bracket, false);
        const std::uint64_t entered = c.run.server_tick();
        // Measured before a tick is played, so it is the spawn point itself that is checked.
        const auto [off, is_nearest] = off_the_lever(c);
        EXPECT_LE(off, lever_reach) << "a click on the lever from the spawn pulls it";
        EXPECT_TRUE(is_nearest) << "no team-mate stands nearer the lever";
        // The player pulls it from there: everyone is ready, the gates open early.
        c.request(client::Ready{});
        ASSERT_TRUE(c.tick_until([&] { return protocol::gates_of(c.run.phase()).is_open; }));
        // Exactly one AllReady: the gates opened because everybody was ready and not because the
        // time ran out.
        EXPECT_EQ(c.events<protocol::event::AllReady>().size(), 1u);
        // Half of the preparation is a wide margin that an ordinary countdown could not meet.
        EXPECT_LT(c.run.server_tick() - entered,
                  static_cast<std::uint64_t>(builtin_pack()->rules.preparation) / 2);
        if (bracket != protocol::Bracket::SoloShuffle) {
            continue;
        }
        // Each later round seats the player beside it again, whoever the partner is.
        fight_to_the_end(c);
        // The break lasts 60 ticks, well inside the limit of 200. Once the phase is no longer
        // Over, the units stand at the places of the next round.
        ASSERT_TRUE(c.tick_until(
            [&] { return !std::holds_alternative<protocol::phase::Over>(*c.run.phase()); }, 200));
        const auto [next_off, is_next_nearest] = off_the_lever(c);
        EXPECT_LE(next_off, lever_reach) << "round 2";
        EXPECT_TRUE(is_next_nearest) << "round 2";
    }
}

TEST(Journey, AFoundMatchDeclinedOrLeftUnansweredTakesThePlayerOutOfTheQueue) {
    struct Case {
        const char* what;
        // Nothing here means that the player sends no answer at all.
        std::optional<bool> answer;
        protocol::LeaveReason reason;
    };
    for (const Case& each : {Case{"declined", false, protocol::LeaveReason::Declined},
                             Case{"unanswered", std::nullopt, protocol::LeaveReason::Away}}) {
        SCOPED_TRACE(each.what);
        JourneyOptions options = quick();
        // Two seconds are 60 ticks, so the unanswered case too is over well before the limit of
        // 200 ticks below.
        options.answer_ms = 2'000;
        Connection c(built(journey_scenario(builtin_pack(), options)), "Ana");
        c.request(client::JoinQueue{protocol::Bracket::ThreeVsThree, class_id("mage"), false});
        ASSERT_TRUE(c.tick_until([&] { return c.count<server::MatchFound>() > 0; }));
        if (each.answer) {
            c.request(client::AnswerMatchFound{*each.answer});
        }
        ASSERT_TRUE(c.tick_until([&] { return c.count<server::LeftQueue>() > 0; }, 200));
        EXPECT_EQ(c.all<server::LeftQueue>()[0].reason, each.reason);
        // More than three times the answer period, in which a match that still went ahead would
        // have begun.
        c.tick(200);
        EXPECT_TRUE(c.entry().town) << "no match follows";
    }
}

TEST(Journey, TheFriendJoinsAPartyAndDuelsComeOnRequest) {
    Connection c(built(journey_scenario(builtin_pack(), quick())), "Ana");
    c.request(client::InviteToParty{std::string(journey_friend)});
    // Looks at the newest Party message, since the party may be told about more than once; an
    // empty one means that there is no party.
    ASSERT_TRUE(c.tick_until([&] { return c.all<server::Party>().back().party.has_value(); }, 60));
    const protocol::PartyInfo party = *c.all<server::Party>().back().party;
    EXPECT_EQ(party.leader, "Ana");
    EXPECT_EQ(party.members, (std::vector<std::string>{"Ana", std::string(journey_friend)}));

    // A party of two is refused the brackets it is too big for, as a real server refuses them.
    const struct {
        protocol::Bracket bracket;
        protocol::QueueRefusal refusal;
    } too_big[] = {{protocol::Bracket::OneVsOne, protocol::QueueRefusal::PartyTooBig},
                   {protocol::Bracket::SoloShuffle, protocol::QueueRefusal::ShuffleInParty}};
    for (const auto& each : too_big) {
        // Taken afresh for each bracket, so that every refusal is counted against the one before.
        const std::size_t refusals = c.count<server::QueueRefused>();
        c.request(client::JoinQueue{each.bracket, class_id("mage"), true});
        ASSERT_EQ(c.count<server::QueueRefused>(), refusals + 1)
            << protocol::bracket_name(each.bracket);
        EXPECT_EQ(c.all<server::QueueRefused>().back().reason, each.refusal);
    }
    // Neither refused request may have left the player in a queue.
    EXPECT_EQ(c.count<server::Queued>(), 0u);

    // Asking in chat brings a challenge; accepting it starts an unrated 1v1 with the challenger.
    c.request(client::Chat{"anyone for a duel?"});
    ASSERT_TRUE(c.tick_until([&] { return c.count<server::DuelChallenge>() > 0; }, 60));
    EXPECT_EQ(c.all<server::DuelChallenge>()[0].from, journey_challenger);
    c.request(client::AnswerDuel{true});
    ASSERT_TRUE(c.tick_until([&] { return !c.entry().town; }, 100));
    const server::UnitRoster duel = c.all<server::UnitRoster>().back();
    // A duel holds just the two players, with the player first and the challenger at index 1.
    ASSERT_EQ(duel.units.size(), 2u);
    EXPECT_EQ(duel.units[1].name, journey_challenger);
    EXPECT_NE(duel.units[0].team, duel.units[1].team);
    c.request(client::LeaveWorld{});
    // The town is entered again within two ticks, and its roster is then the newest one, which the
    // search below relies on.
    c.tick(2);
    ASSERT_TRUE(c.entry().town);

    // A town player challenged by name accepts, and fights as the hero the town shows.
    const std::optional<content::ClassId> town_class = [&]() -> std::optional<content::ClassId> {
        const server::UnitRoster town = c.all<server::UnitRoster>().back();
        for (const protocol::RosterEntry& entry : town.units) {
            if (entry.name == journey_friend) {
                return entry.class_id;
            }
        }
        return std::nullopt;
    }();
    ASSERT_EQ(town_class, class_id("priest")) << "the friend is the party's priest in the town";
    for (const std::string_view challenged : {"Cleric", "Dee"}) {
        SCOPED_TRACE(challenged);
        std::optional<protocol::RosterEntry> in_town;
        const server::UnitRoster town = c.all<server::UnitRoster>().back();
        for (const protocol::RosterEntry& entry : town.units) {
            // Copied out of the town's roster, as the duel brings a roster of its own and the
            // comparison comes after that.
            in_town = entry.name == challenged ? std::optional(entry) : in_town;
        }
        ASSERT_TRUE(in_town.has_value());
        c.request(client::ChallengeToDuel{std::string(challenged)});
        ASSERT_TRUE(c.tick_until([&] { return !c.entry().town; }, 100));
        const protocol::RosterEntry foe = c.all<server::UnitRoster>().back().units[1];
        EXPECT_EQ(foe.name, challenged);
        EXPECT_EQ(foe.class_id, in_town->class_id);
        EXPECT_EQ(foe.second, in_town->second);
        // The next challenge is made from the town, and the next pass reads the town's roster as
        // the newest.
        c.request(client::LeaveWorld{});
        c.tick(2);
        ASSERT_TRUE(c.entry().town);
    }
}

TEST(Journey, ThePlayersFishingInTheTownIsAnsweredOutOnTheWater) {
    namespace fishing = protocol::fishing;
    Connection c(built(journey_scenario(builtin_pack(), quick())), "Ana");
    const std::uint16_t own = *c.run.own_unit();
    // Others fish in the same town, so the steps are filtered by the player's unit. They are read
    // again at each call and therefore grow as the ticks pass.
    const auto mine = [&] {
        std::vector<protocol::FishingStep> steps;
        for (const protocol::FishingEvent& event : c.all<protocol::FishingEvent>()) {
            if (event.unit == own) {
                steps.push_back(event.step);
            }
        }
        return steps;
    };
    // Taken before the cast, since the landing point is computed from where the player stands.
    const sim::Vec3 at = *c.run.position_of(own);
    const content::ZizorGeometry& town = builtin_pack()->maps[c.entry().map.value];
    ASSERT_FALSE(town.fishing.empty());
    c.request(client::Fishing{fishing::Cast{0}});
    ASSERT_TRUE(c.tick_until([&] { return mine().size() >= 3; }, 300));
    // The expected point comes from the same function and the same stretch of water, so it is
    // compared exactly and not within a margin.
    const auto [x, y] = cast_landing(sim::Vec2{at.x, at.y}, town.fishing[0]);
    EXPECT_EQ(mine()[0], (protocol::FishingStep{fishing::Landed{x, y}}));
    EXPECT_EQ(mine()[1], protocol::FishingStep{fishing::Nibble{}});
    EXPECT_TRUE(std::holds_alternative<fishing::Bite>(mine()[2]));
    // Sent in this order with no tick between them, after the bite has been seen; the catch is the
    // single step expected in answer.
    c.request(client::Fishing{fishing::Hook{300}});
    c.request(client::Fishing{fishing::Land{900}});
    ASSERT_TRUE(c.tick_until([&] { return mine().size() >= 4; }, 30));
    EXPECT_TRUE(std::holds_alternative<fishing::Caught>(mine()[3]));

    // Nothing to fish in an arena.
    enter_arena(c);
    const std::size_t before = mine().size();
    c.request(client::Fishing{fishing::Cast{0}});
    // As long as the town was given for its three steps, so silence here is not just a slow
    // answer.
    c.tick(300);
    EXPECT_EQ(mine().size(), before);
}

TEST(Journey, TheTownsOtherAnglerFishesApartFromWhereThePlayerWould) {
    struct World {
        std::string_view name;
        std::shared_ptr<const Scenario> scenario;
    };
    // NOTE: Cleric is unit 3 in every world that has him.
    constexpr std::uint16_t angler = 3;
    // The three scenarios are built separately, so a change to the angler's place in one of them
    // shows under that world's name.
    const std::vector<World> worlds = {
        {"journey", built(journey_scenario(builtin_pack(), quick()))},
        {"town", built(town_scenario(builtin_pack()))},
        {"fishing", built(fishing_scenario(builtin_pack()))},
    };
    for (const World& world : worlds) {
        SCOPED_TRACE(world.name);
        Connection c(world.scenario, "Ana");
        // Fatal, as the next line reads through the pointer.
        ASSERT_NE(c.run.roster(angler), nullptr);
        ASSERT_EQ(c.run.roster(angler)->name, "Cleric");
        const content::ZizorGeometry& town = builtin_pack()->maps[c.entry().map.value];
        ASSERT_FALSE(town.fishing.empty());
        // NOTE: the angler walks from his spawn point in the journey and the town; ten
        // seconds bring him to his place.
        c.tick(300);
        const sim::Vec3 at = *c.run.position_of(angler);
        // Where a player who walks up to the water fishes, and the angler's figure and plate
        // beside it: two bodies and a hand apart.
        EXPECT_GE(std::hypot(at.x - fishing_spot.x, at.y - fishing_spot.y), 2.0f)
            << "the angler stands at " << at.x << ", " << at.y;
        EXPECT_TRUE(content::fishing_water_at(town, content::Vec2{at.x, at.y}).has_value())
            << "the angler stands out of the water's reach";
        // Kept in a local vector, because the iterator found below points into it.
        const std::vector<protocol::FishingEvent> fishing = c.all<protocol::FishingEvent>();
        const auto landed = std::ranges::find_if(fishing, [&](const protocol::FishingEvent& e) {
            return e.unit == angler && std::holds_alternative<protocol::fishing::Landed>(e.step);
        });
        ASSERT_NE(landed, fishing.end()) << "the angler never cast";
        const auto& bobber = std::get<protocol::fishing::Landed>(landed->step);
        // The bobber's coordinates are hundredths of a metre: 1250 becomes 12.5. A distance below
        // zero means inside the shape, so a bobber exactly on the edge of the water does not pass.
        EXPECT_LT(content::shape_distance(town.fishing[0],
                                          content::Vec2{bobber.x / 100.0f, bobber.y / 100.0f}),
                  0.0f)
            << "his bobber lands off the water";
    }
}

TEST(Journey, TheSpectateListOffersALiveMatchWatchedFromTheStands) {
    Connection c(built(journey_scenario(builtin_pack(), quick())), "Ana");
    c.request(client::ListLiveMatches{});
    ASSERT_EQ(c.count<server::LiveMatches>(), 1u);
    const std::vector<protocol::LiveMatch> live = c.all<server::LiveMatches>()[0].matches;
    ASSERT_EQ(live.size(), 1u);
    EXPECT_EQ(live[0].teams[0].size(), 2u);
    // One more than the single id in the list, so it names no running match and is refused as
    // over.
    c.request(client::Watch{live[0].id + 1});
    ASSERT_EQ(c.count<server::WatchRefused>(), 1u);
    EXPECT_EQ(c.all<server::WatchRefused>()[0].reason, protocol::WatchRefusal::Over);

    // Three seconds pass before the list is asked for again, so that its clock must have moved on;
    // the check of at least 2'900 ms allows a tenth of a second less.
    c.tick(90);
    c.request(client::ListLiveMatches{});
    const std::vector<protocol::LiveMatch> later = c.all<server::LiveMatches>().back().matches;
    c.request(client::Watch{live[0].id});
    // The watcher is in the arena with no tick in between, so little time separates the list from
    // the world it is compared with.
    ASSERT_FALSE(c.entry().town);
    EXPECT_TRUE(std::holds_alternative<protocol::BystanderSeat>(c.entry().seat));
    // The match plays the heroes, classes and specs the list named, at the time it gave.
    const server::UnitRoster watched = c.all<server::UnitRoster>().back();
    for (std::uint8_t team = 0; team < 2; ++team) {
        for (const protocol::LivePlayer& listed : later[0].teams[team]) {
            SCOPED_TRACE(listed.name);
            // Found by name, since the order in the list need not be that of the roster.
            const auto seated =
                std::ranges::find(watched.units, listed.name, &protocol::RosterEntry::name);
            ASSERT_NE(seated, watched.units.end());
            EXPECT_EQ(seated->team, team);
            EXPECT_EQ(seated->class_id, listed.class_id);
            EXPECT_EQ(seated->second, listed.spec);
        }
    }
    ASSERT_TRUE(c.run.phase() && std::holds_alternative<protocol::phase::Open>(*c.run.phase()));
    // Multiplied before it is divided, so that the whole-number division keeps the milliseconds:
    // 93 ticks give 93'000 / 30 = 3100 ms.
    const std::uint64_t clock_ms =
        (c.run.server_tick() - std::get<protocol::phase::Open>(*c.run.phase()).tick) * 1000 /
        content::tick_rate;
    ASSERT_TRUE(later[0].elapsed_ms.has_value());
    EXPECT_GE(*later[0].elapsed_ms, 2'900u);
    // The margin of 100 ms is three ticks.
    EXPECT_NEAR(static_cast<double>(clock_ms), static_cast<double>(*later[0].elapsed_ms), 100.0)
        << "the watched clock goes on from the list's";
    ASSERT_EQ(c.count<server::Onlookers>(), 1u);
    EXPECT_EQ(c.all<server::Onlookers>()[0].onlookers[0].name, "Ana");
    ASSERT_TRUE(protocol::gates_of(c.run.phase()).is_open) << "the match is under way";
    ASSERT_TRUE(c.tick_until([&] { return !c.events<protocol::event::Damage>().empty(); }, 900))
        << "the bots fight";
    c.request(client::LeaveWorld{});
    c.tick(2);
    EXPECT_TRUE(c.entry().town);
}

TEST(Journey, ASoloShufflePlaysThreeRoundsWithTheStandingAfterEach) {
    JourneyOptions options = quick();
    // The player must win all three rounds for the records below to hold, so the bots do no harm.
    options.bot_power = 0.0f;
    options.round_break_ticks = 60;
    Connection c(built(journey_scenario(builtin_pack(), options)), "Ana");
    enter_arena(c, protocol::Bracket::SoloShuffle, false);
    // The queue was joined as unrated above, and the answer still says rated.
    EXPECT_TRUE(c.all<server::Queued>()[0].rated) << "Solo Shuffle is always rated";
    std::uint64_t fought = 0;
    for (std::uint8_t round = 1; round <= 3; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << int{round});
        c.request(client::Ready{});
        ASSERT_TRUE(c.tick_until([&] { return protocol::gates_of(c.run.phase()).is_open; }));
        // Read in the pass that first sees the gates open, which may be a tick after they opened.
        const std::uint64_t opened = c.run.server_tick();
        fight_to_the_end(c);
        ASSERT_TRUE(std::holds_alternative<protocol::phase::Over>(*c.run.phase()));
        // The ticks of fighting alone: breaks and preparations are left out, as they are in the
        // length compared at the end.
        fought += std::get<protocol::phase::Over>(*c.run.phase()).tick - opened;
        c.tick(2);
        const protocol::MatchResult result = c.all<server::MatchOver>().back().result;
        ASSERT_TRUE(result.shuffle.has_value());
        EXPECT_EQ(result.shuffle->round, round);
        EXPECT_EQ(result.shuffle->rounds, 3u);
        EXPECT_EQ(result.shuffle->over, round == 3);
        // The player is at index 0 and has won each round so far, so the number of wins equals the
        // round.
        EXPECT_EQ(result.shuffle->records[0].won, round);
        if (round < 3) {
            // The partner of the round to come: unit 3 after the first round and unit 4 after the
            // second.
            const auto partner = static_cast<std::uint16_t>(1 + round + 1);
            ASSERT_TRUE(c.tick_until(
                [&] { return !std::holds_alternative<protocol::phase::Over>(*c.run.phase()); },
                200));
            EXPECT_EQ(c.run.roster(partner)->team, c.run.roster(1)->team) << "a new partner";
            // A unit that fell in the round before must stand again with full health.
            EXPECT_EQ(c.run.unit(partner)->health, c.run.unit(partner)->max_health);
            ASSERT_FALSE(c.all<protocol::ShuffleProgress>().empty());
            // The result above still named the round just decided; this message is already one
            // ahead.
            EXPECT_EQ(c.all<protocol::ShuffleProgress>().back().round, round + 1)
                << "the standing names the round now prepared";
        }
    }
    // NOTE: after each of the first two rounds, the standing of the round decided and then
    // that of the round prepared.
    EXPECT_EQ(c.count<protocol::ShuffleProgress>(), 4u);
    // NOTE: each gates' tick is seen a tick late at most.
    EXPECT_NEAR(static_cast<double>(c.all<server::MatchOver>().back().result.length),
                static_cast<double>(fought), 3.0)
        << "the final score's length counts every round, as its totals do";
    EXPECT_FALSE(c.all<server::MatchOver>().back().result.ratings.empty());
}

TEST(Journey, AReconnectTakesUpTheSameWorldAndAnotherAccountHasItsOwn) {
    // The connections share this one scenario object while each has a run of its own, so what a
    // later connection finds again is kept with the scenario.
    const std::shared_ptr<const Scenario> scenario =
        built(journey_scenario(builtin_pack(), quick()));
    Connection first(scenario, "Ana");
    first.request(client::JoinQueue{protocol::Bracket::TwoVsTwo, class_id("hunter"), true});
    ASSERT_TRUE(first.tick_until([&] { return first.count<server::MatchFound>() > 0; }));
    first.request(client::AnswerMatchFound{true});
    // A few ticks only, so that the others have not all accepted and the match is still waiting
    // when the player comes back.
    first.tick(5);
    const std::uint64_t left_at = first.run.server_tick();

    // Back while the match waits for the others: the same town, the queue and the answers.
    Connection again(scenario, "Ana");
    // The tick has not moved: the world goes on from where the older connection left it.
    EXPECT_EQ(again.run.server_tick(), left_at);
    EXPECT_EQ(again.entry().world, first.entry().world);
    EXPECT_EQ(again.entry().instance, first.entry().instance);
    ASSERT_EQ(again.count<server::MatchFound>(), 1u);
    // The acceptance given on the older connection still counts, and the found match is told again
    // with it.
    EXPECT_TRUE(again.all<server::MatchFound>()[0].accepted);
    EXPECT_EQ(again.count<server::ReadyAnswers>(), 1u);
    // The older connection learns that it was replaced at its own next tick, not when the new one
    // signs in.
    first.tick();
    ASSERT_FALSE(first.all<server::TurnedAway>().empty()) << "the older connection is gone";
    EXPECT_TRUE(std::holds_alternative<protocol::refusal::SignedInElsewhere>(
        first.all<server::TurnedAway>()[0].reason));
    EXPECT_TRUE(first.run.is_closing());

    // The match goes on in the new connection, and a later one is put back into the arena.
    ASSERT_TRUE(again.tick_until([&] { return !again.entry().town; }, 300));
    // Play goes on for a second in the arena, so the third connection enters a world that is
    // already running.
    again.tick(30);
    Connection third(scenario, "Ana");
    EXPECT_EQ(third.entry().world, again.entry().world);
    EXPECT_FALSE(third.entry().town);
    EXPECT_EQ(third.count<server::FullSnapshot>(), 0u) << "sent with the next tick";
    third.tick();
    EXPECT_EQ(third.count<server::FullSnapshot>(), 1u);

    // The same scenario under another name: a town of its own, without the match found by the
    // first account.
    Connection other(scenario, "Bo");
    EXPECT_TRUE(other.entry().town);
    EXPECT_EQ(other.count<server::MatchFound>(), 0u);
}


TEST(Journey, AGuestSavedUnderAnotherNameKeepsItsRatingsAndComesBackByItsNewName) {
    const std::shared_ptr<const Scenario> scenario =
        built(journey_scenario(builtin_pack(), quick()));
    // NOTE: both tokens are the same account's: the guest's, then the saved account's.
    const TokenNames owners = [](std::string_view token) -> std::optional<TokenOwner> {
        if (token == "guest-token") {
            return TokenOwner{"account 3", "Guest 1"};
        }
        if (token == "saved-token") {
            return TokenOwner{"account 3", "Rook"};
        }
        return std::nullopt;
    };
    Connection guest(scenario, "guest-token", owners);
    // The default bracket is rated, which the rating checked below needs.
    enter_arena(guest);
    fight_to_the_end(guest);
    guest.request(client::LeaveWorld{});
    guest.tick(2);
    ASSERT_TRUE(guest.entry().town);
    ASSERT_FALSE(guest.all<server::Ratings>().back().ratings.empty());
    // A copy, to be compared after the second sign-in.
    const protocol::Rating won = guest.all<server::Ratings>().back().ratings[0];
    EXPECT_GT(won.rating, 1500u);

    Connection saved(scenario, "saved-token", owners);
    ASSERT_FALSE(saved.all<server::Welcome>().empty());
    EXPECT_EQ(saved.all<server::Welcome>()[0].name, "Rook");
    ASSERT_FALSE(saved.all<server::Ratings>().empty());
    const std::vector<protocol::Rating> kept = saved.all<server::Ratings>().back().ratings;
    // One entry and one game: the rating was carried over, not started anew beside the old one.
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].rating, won.rating);
    EXPECT_EQ(kept[0].games, 1u);
    EXPECT_TRUE(saved.entry().town);
    EXPECT_EQ(saved.all<server::UnitRoster>().back().units[0].name, "Rook")
        << "the hero is named anew";
}

}  // namespace
}  // namespace vornhall::scripted
