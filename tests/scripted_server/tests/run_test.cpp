// One run driven directly: the Hello's answers, what the entry sends, requests written down,
// staff rank, the datagram limit, and scripts that name what the pack does not have.

#include "tests/scripted_server/run.hpp"

#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"

#include "content/pack/lookups.hpp"
#include "protocol/server_messages.hpp"
#include "session/input.hpp"
#include "session/session.hpp"
#include "tests/scripted_server/scenarios.hpp"
#include "tests/scripted_server/tests/built_scenario.hpp"

namespace vornhall::scripted {
namespace {

using test_support::built;

// A Hello that a default run welcomes: its build is computed from this build's revision and the
// pack's content hash, and its protocol keeps the default. Tests that want a refusal change one
// field of it.
protocol::client::Hello hello(protocol::Identity identity = protocol::IdentityName{"Ana"}) {
    protocol::client::Hello made;
    made.build =
        session::build_fingerprint(session::build_revision(), builtin_pack()->content_hash);
    made.identity = std::move(identity);
    return made;
}

// The false marks the bytes as a reliable message; datagrams are encoded by another function and
// passed with true.
void send(ScriptRun& run, const protocol::ClientMessage& message) {
    run.receive(protocol::encode_client_message(message), false);
}

/// The reliable messages among the frames.
std::vector<protocol::ServerMessage> messages(const std::vector<Frame>& frames) {
    // Unreliable frames are left out because they need decode_server_datagram. A frame that does
    // not decode fails the test and is dropped, so later positions in the result move up by one.
    std::vector<protocol::ServerMessage> out;
    for (const Frame& frame : frames) {
        if (!frame.unreliable) {
            std::expected<protocol::ServerMessage, protocol::MessageError> decoded =
                protocol::decode_server_message(frame.bytes);
            EXPECT_TRUE(decoded.has_value());
            if (decoded) {
                out.push_back(std::move(*decoded));
            }
        }
    }
    return out;
}

// A message's kind is its position in the ServerMessage variant, so the numbers expected below
// change if alternatives are inserted or reordered.
std::vector<std::size_t> kinds(const std::vector<protocol::ServerMessage>& list) {
    std::vector<std::size_t> out;
    for (const protocol::ServerMessage& message : list) {
        out.push_back(message.index());
    }
    return out;
}

TEST(ScriptedRun, TheEntrySendsTheWorldRosterEventsAndAFullSnapshot) {
    ArenaOptions options;
    options.with_extras = true;
    ScriptRun run(built(arena_scenario(builtin_pack(), options)));
    send(run, hello());
    const std::vector<protocol::ServerMessage> sent = messages(run.take_frames());
    // Welcome, world entry, roster, the preparation event, the full snapshot.
    ASSERT_EQ(kinds(sent), (std::vector<std::size_t>{0, 1, 18, 19, 22}));

    // Positions count from 0, so roster[5] is the sixth unit. The size is asserted first because
    // the checks below index up to 7.
    const auto& roster = std::get<protocol::server::UnitRoster>(sent[2]).units;
    ASSERT_EQ(roster.size(), 8u);
    // A dummy has neither class nor owner, a summon an owner whose flag is set, the spare
    // warrior a class but no spec.
    EXPECT_FALSE(roster[5].class_id.has_value());
    EXPECT_FALSE(roster[5].owner.has_value());
    ASSERT_TRUE(roster[6].owner.has_value());
    EXPECT_TRUE(roster[6].owner->flag);
    EXPECT_EQ(roster[6].owner->unit, 3);
    EXPECT_TRUE(roster[7].class_id.has_value());
    EXPECT_FALSE(roster[7].second.has_value());

    const protocol::SnapshotDelta& full =
        std::get<protocol::server::FullSnapshot>(sent[4]).snapshot;
    EXPECT_EQ(full.tick, 1000u);
    // Without a baseline there is nothing to fill gaps from, which is why every unit below must
    // carry all its fields.
    EXPECT_FALSE(full.baseline.has_value());
    ASSERT_TRUE(full.phase.has_value());
    // The run starts at tick 1000, so the preparation's tick lies 300 ticks ahead.
    EXPECT_EQ(std::get<protocol::phase::Preparation>(*full.phase).tick, 1300u);
    // `own` is an optional inside an optional; both layers must hold a value before the unit can
    // be read.
    ASSERT_TRUE(full.own.has_value() && full.own->has_value());
    EXPECT_EQ((*full.own)->unit, 1);
    ASSERT_EQ(full.units.size(), 8u);
    for (const protocol::UnitUpdate& unit : full.units) {
        SCOPED_TRACE(unit.id);
        // Checks only that each field is present, not what it holds; the trace above names the
        // unit that lacks one.
        EXPECT_TRUE(unit.position && unit.height && unit.facing && unit.health && unit.max_health &&
                    unit.resource && unit.pools && unit.runes && unit.cast && unit.auras &&
                    unit.twelfth && unit.target && unit.in_combat && unit.fifteenth &&
                    unit.utilities);
    }
}

TEST(ScriptedRun, AnswersTheHello) {
    // `bend` changes the scenario and `hello` the client's side, so a row can set up a mismatch
    // from either end.
    struct Case {
        std::string name;
        std::function<void(ScenarioBuilder&)> bend;
        protocol::client::Hello hello;
        std::optional<std::size_t> refusal;  // the refusal's kind; none: welcomed
    };
    protocol::client::Hello other_build = hello();
    other_build.build += 1;
    protocol::client::Hello old_protocol = hello();
    old_protocol.protocol -= 1;
    // The refusal numbers are positions in the reason variant: 0 for the protocol, 1 for the
    // build, 9 for too many connections. The fourth row sends the same Hello as the second, so
    // only any_fingerprint() can explain the different outcome; the last sends a matching Hello,
    // so only the script can be refusing it.
    const std::vector<Case> cases = {
        {"this build is welcomed", [](ScenarioBuilder&) {}, hello(), std::nullopt},
        {"another build is turned away", [](ScenarioBuilder&) {}, other_build, 1},
        {"another protocol is turned away", [](ScenarioBuilder&) {}, old_protocol, 0},
        {"any build is welcomed when the script says so",
         [](ScenarioBuilder& b) { b.any_fingerprint(); }, other_build, std::nullopt},
        {"a scripted refusal wins",
         [](ScenarioBuilder& b) { b.turn_away(protocol::refusal::TooManyConnections{}); }, hello(),
         9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new run, since a refusal leaves the run closing.
        ScenarioBuilder builder(builtin_pack(), "lobby");
        c.bend(builder);
        ScriptRun run(built(std::move(builder)));
        send(run, c.hello);
        const std::vector<protocol::ServerMessage> sent = messages(run.take_frames());
        ASSERT_FALSE(sent.empty());
        // A refusal must be the first message and must also close the run; a welcome must leave it
        // open.
        if (c.refusal) {
            const auto* turned = std::get_if<protocol::server::TurnedAway>(&sent[0]);
            ASSERT_NE(turned, nullptr);
            EXPECT_EQ(turned->reason.index(), *c.refusal);
            EXPECT_TRUE(run.is_closing());
        } else {
            EXPECT_TRUE(std::holds_alternative<protocol::server::Welcome>(sent[0]));
            EXPECT_FALSE(run.is_closing());
        }
    }
}

TEST(ScriptedRun, GreetsByNameOrByTheTokensAccountAndNeverLogsTheToken) {
    // Set up before either run exists, so that whatever they log while greeting is captured.
    ecs::LogCapture log;
    const std::shared_ptr<const Scenario> scenario =
        built(ScenarioBuilder(builtin_pack(), "lobby"));
    // The second argument turns a token into its account and name, or nullopt for a token it does
    // not know. The run by name below is made without one.
    ScriptRun by_token(scenario, [](std::string_view token) -> std::optional<TokenOwner> {
        return token == "secret-token-of-bo" ? std::optional<TokenOwner>({"account 4", "Bo"})
                                             : std::nullopt;
    });
    send(by_token, hello(protocol::IdentityToken{"secret-token-of-bo"}));
    ScriptRun by_name(scenario);
    send(by_name, hello(protocol::IdentityName{"Cy"}));
    EXPECT_EQ(std::get<protocol::server::Welcome>(messages(by_token.take_frames())[0]).name, "Bo");
    EXPECT_EQ(std::get<protocol::server::Welcome>(messages(by_name.take_frames())[0]).name, "Cy");
    // The key is the account behind the token, or the given name itself when there is no token.
    EXPECT_EQ(by_token.account_key(), "account 4");
    EXPECT_EQ(by_name.account_key(), "Cy");
    EXPECT_EQ(log.count("secret-token-of-bo"), 0);
    // The log gives only the token's length: "secret-token-of-bo" has 18 characters. Changing the
    // token above means changing this number too.
    EXPECT_EQ(log.count("hello from a token of 18 characters"), 1);
}

TEST(ScriptedRun, WritesDownEveryRequestAndActsOnStaffRequestsOnlyForStaff) {
    for (const bool is_staff : {false, true}) {
        SCOPED_TRACE(is_staff);
        ScenarioBuilder builder(builtin_pack(), "lobby");
        if (is_staff) {
            builder.staff();
        }
        ScriptRun run(built(std::move(builder)));
        send(run, hello());
        // Taking the frames here also empties the queue, so `answers` below holds only what the
        // two requests caused.
        const std::vector<protocol::ServerMessage> welcome = messages(run.take_frames());
        // A staff member learns the rank with the welcome.
        ASSERT_EQ(welcome.size(), is_staff ? 2u : 1u);
        if (is_staff) {
            // Compared with an optional holding true, so a Titles message that leaves the rank
            // unset fails as well.
            EXPECT_EQ(std::get<protocol::Titles>(welcome[1]).staff, std::optional<bool>(true));
        }
        send(run, protocol::client::Chat{"hello"});
        send(run, protocol::client::Staff{"Bo", protocol::staff::Kick{}});
        const std::vector<protocol::ServerMessage> answers = messages(run.take_frames());
        // Both requests are written down whatever the rank; the rank decides only whether the
        // staff request is acted on.
        ASSERT_EQ(run.log().heard.size(), 2u);
        EXPECT_EQ(std::get<protocol::ClientMessage>(run.log().heard[0].request).index(), 18u);
        EXPECT_EQ(std::get<protocol::ClientMessage>(run.log().heard[1].request).index(), 22u);
        EXPECT_EQ(run.log().heard[1].acted, is_staff);
        // Without the rank neither request is answered, so the single answer a staff member gets
        // belongs to the kick and not to the chat.
        EXPECT_EQ(answers.size(), is_staff ? 1u : 0u);
    }
}

TEST(ScriptedRun, AnswersPingsAndFailsOnADatagramOverTheLimit) {
    ScenarioBuilder builder(builtin_pack(), "crowded");
    builder.arena("nagrand");
    // NOTE: two hundred heroes without a baseline cannot fit one datagram.
    for (std::uint16_t unit = 1; unit <= 200; ++unit) {
        // The remainder puts odd units on side 1 and even ones on side 0, a hundred each.
        builder.hero({unit, static_cast<std::uint8_t>(unit % 2), "warrior", "arms", "W", true});
    }
    builder.play_as(1);
    ScriptRun run(built(std::move(builder)));
    send(run, hello());
    (void)run.take_frames();
    // The true marks a datagram, and 0.5 is how far into the current tick it arrives, which the
    // pong must report back.
    run.receive(protocol::encode_client_datagram(protocol::client::Ping{7, 123'456}), true, 0.5f);
    const std::vector<Frame> pong = run.take_frames();
    ASSERT_EQ(pong.size(), 1u);
    ASSERT_TRUE(pong[0].unreliable);
    // The pong travels as a datagram, so messages() would skip it and it is decoded here directly.
    const auto answered =
        std::get<protocol::Pong>(*protocol::decode_server_datagram(pong[0].bytes));
    EXPECT_EQ(answered.seq, 7u);
    EXPECT_EQ(answered.sent_us, 123'456u);
    // Still the starting tick: answering a ping does not wait for tick() or advance the run.
    EXPECT_EQ(answered.server_tick, 1000u);
    EXPECT_FLOAT_EQ(answered.tick_fraction, 0.5f);

    // The client has acknowledged no snapshot, so this tick's delta has no baseline and must
    // describe all two hundred heroes.
    run.tick();
    ASSERT_FALSE(run.log().deltas.empty());
    // The size is logged even though the delta is too big, so a script's author can see by how
    // much it went over.
    EXPECT_GT(run.log().deltas.back().bytes, max_datagram_bytes);
    ASSERT_EQ(run.log().failures.size(), 1u);
    // The failure's text spells out the limit, so this string has to follow max_datagram_bytes if
    // that changes.
    EXPECT_NE(run.log().failures[0].find("over 1100"), std::string::npos);
    // The oversized delta is withheld altogether; no datagram, whole or cut, may be among the
    // frames.
    for (const Frame& frame : run.take_frames()) {
        EXPECT_FALSE(frame.unreliable);
    }
}

/// The tick events among the frames, as (tick, event).
std::vector<std::pair<std::uint64_t, protocol::SimEvent>> tick_events(
    const std::vector<Frame>& frames) {
    // An Events message has one tick for all its events; it is repeated for each, so that the
    // tests can check order and timing in one flat list.
    std::vector<std::pair<std::uint64_t, protocol::SimEvent>> out;
    for (const protocol::ServerMessage& message : messages(frames)) {
        if (const auto* events = std::get_if<protocol::server::Events>(&message)) {
            for (const protocol::SimEvent& event : events->events) {
                out.emplace_back(events->tick, event);
            }
        }
    }
    return out;
}

TEST(ScriptedRun, ThePlayersCastsStartAndGoOffOrAreRefused) {
    // The mage is the player's seat and the warrior, unit 2, the target. Polymorph is set to be
    // refused with Empty<7>, a reason the run must pass on unchanged.
    ScenarioBuilder builder(builtin_pack(), "casting");
    builder.arena("nagrand")
        .hero({1, 0, "mage", "frost", "Ana", false})
        .hero({2, 1, "warrior", "arms", "Bo", false})
        .play_as(1, false)
        .refuse_player_casts("mage.polymorph", protocol::Empty<7>{});
    ScriptRun run(built(std::move(builder)));
    send(run, hello());
    const std::vector<protocol::ServerMessage> entered = messages(run.take_frames());
    const auto& seat =
        std::get<protocol::HeroSeat>(std::get<protocol::server::EnterWorld>(entered[1]).seat);
    // The false given to play_as leaves the seat without a build, yet the loadout must still be
    // filled.
    EXPECT_FALSE(seat.build.has_value());
    EXPECT_FALSE(seat.loadout.empty());

    const content::Pack& pack = *builtin_pack();
    const content::SpellId frostbolt = *content::find_spell_id(pack, "mage.frostbolt");
    const content::SpellId polymorph = *content::find_spell_id(pack, "mage.polymorph");
    protocol::client::Input input;
    // The run stands at tick 1000, so inputs for 1001, 1002 and 1003 belong to the next three
    // ticks, one cast each.
    input.inputs.push_back(
        protocol::TickInput{1001, 0, 0, {}, protocol::action::CastSpell{frostbolt, 2}, false, {}});
    input.inputs.push_back(
        protocol::TickInput{1002, 0, 0, {}, protocol::action::CastSpell{polymorph, 2}, false, {}});
    // A second Frostbolt while the first is under way is refused as already casting.
    input.inputs.push_back(
        protocol::TickInput{1003, 0, 0, {}, protocol::action::CastSpell{frostbolt, 2}, false, {}});
    run.receive(protocol::encode_client_datagram(input), true);
    // The same inputs again (every datagram repeats the newest ones) are taken once.
    run.receive(protocol::encode_client_datagram(input), true);
    // Two datagrams brought six inputs, but the repeated ticks are dropped before anything is
    // written down, so three remain.
    ASSERT_EQ(run.log().heard.size(), 3u);

    std::vector<Frame> frames;
    // Taken from the pack, so the test follows a change of the cast time. The order expected below
    // needs a cast of more than two ticks, so that it is still under way at 1003.
    const std::uint64_t cast_ticks = pack.spells[frostbolt].cast.ticks;
    // The cast starts at 1001 and goes off `cast_ticks` later, which takes cast_ticks + 1 ticks;
    // the extra one would show a stray event. With a cast of 40 ticks, the run reaches 1042 and
    // the spell goes off at 1041.
    for (std::uint64_t i = 0; i < cast_ticks + 2; ++i) {
        run.tick();
        for (Frame& frame : run.take_frames()) {
            frames.push_back(std::move(frame));
        }
    }
    const auto events = tick_events(frames);
    // Exactly four: the start, two refusals and the spell going off. A repeated input that was
    // acted on would add to them.
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].first, 1001u);
    const auto& start = std::get<protocol::event::CastStart>(events[0].second);
    EXPECT_EQ(start.spell, frostbolt);
    EXPECT_EQ(start.target, std::optional<std::uint16_t>{2});
    // The start event carries the cast's length in ticks in this field.
    EXPECT_EQ(start.fourth, cast_ticks);
    EXPECT_EQ(events[1].first, 1002u);
    const auto& refused = std::get<protocol::event::Refused>(events[1].second);
    EXPECT_EQ(refused.spell, polymorph);
    EXPECT_TRUE(std::holds_alternative<protocol::Empty<7>>(refused.reason));
    EXPECT_EQ(events[2].first, 1003u);
    // Empty<6> is the run's own reason for a cast during another cast, as opposed to the scripted
    // Empty<7> above.
    EXPECT_TRUE(std::holds_alternative<protocol::Empty<6>>(
        std::get<protocol::event::Refused>(events[2].second).reason));
    // The refusals at 1002 and 1003 neither interrupt nor delay the cast under way.
    EXPECT_EQ(events[3].first, 1001u + cast_ticks);
    EXPECT_EQ(std::get<protocol::event::CasterEvent<2>>(events[3].second).second, frostbolt);
    // The newest input's tick counts as taken even though its cast was refused.
    EXPECT_EQ(run.log().last_input, std::optional<std::uint64_t>{1003});
}

TEST(ScenarioBuilder, NamesThePackDoesNotHaveFailTheBuild) {
    struct Case {
        // Each row adds one mistake to an arena scenario that is otherwise complete, so the
        // message can only come from that mistake.
        std::string name;
        std::function<void(ScenarioBuilder&)> compose;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"spell", [](ScenarioBuilder& b) { b.cast(1, 1, "mage.frostbolts", 2); },
         "unknown spell mage.frostbolts"},
        {"aura", [](ScenarioBuilder& b) { b.aura(1, 1, "mage.warm", 2); },
         "unknown aura mage.warm"},
        {"class",
         [](ScenarioBuilder& b) {
             // Unit 9 is not in the arena scenario, so the class is the only thing wrong with this
             // hero.
             b.hero({9, 0, "bard", std::nullopt, "X", false});
         },
         "unknown class bard"},
        {"spec",
         [](ScenarioBuilder& b) {
             // The class exists here and only the spec does not; the message names both, joined by
             // a dot.
             b.hero({9, 0, "mage", "water", "X", false});
         },
         "unknown spec mage.water"},
        {"pet", [](ScenarioBuilder& b) { b.pet(9, 1, "hunter.bear"); }, "unknown pet hunter.bear"},
        {"trap", [](ScenarioBuilder& b) { b.trap(1, 1, "hunter.snare", {}, 2, 5); },
         "unknown trap hunter.snare"},
        {"arena", [](ScenarioBuilder& b) { b.arena("atlantis"); }, "unknown arena atlantis"},
        {"a channel that is a cast",
         [](ScenarioBuilder& b) { b.channel(1, 1, "mage.frostbolt", 2); },
         "mage.frostbolt is not channelled"},
        {"a seat on a pet", [](ScenarioBuilder& b) { b.play_as(5); },
         "the player's unit 5 is no hero"},
        {"a unit twice",
         [](ScenarioBuilder& b) {
             // The arena scenario already has a unit 2, and the class is valid, so only the number
             // clashes.
             b.hero({2, 0, "mage", std::nullopt, "X", false});
         },
         "unit 2 is added twice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScenarioBuilder builder = arena_scenario(builtin_pack());
        c.compose(builder);
        // The composing calls report nothing themselves; a mistake made in any of them comes out
        // here.
        std::expected<std::shared_ptr<const Scenario>, ScriptError> made = builder.build();
        // Must stop the test on failure, since error() may not be read from an expected that holds
        // a value.
        ASSERT_FALSE(made.has_value());
        EXPECT_EQ(made.error().message, c.message);
    }
}

}  // namespace
}  // namespace vornhall::scripted
