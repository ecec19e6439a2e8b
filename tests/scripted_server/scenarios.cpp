/*
 * Fills scenario builders with a cast, a timeline of ticks and reply handlers, and builds one by
 * name for callers that need no changes. The arena and the watched match share the same match and
 * fight helpers; the town, fishing and matchmaking scenarios share the same townspeople. Timeline
 * steps get their ticks while the builder is filled, whereas reply handlers run when a client
 * message arrives and send or schedule their answers from the run's current tick. The run's log of
 * heard requests is the state that tells a pending fishing answer whether it is still current.
 */
#include "tests/scripted_server/scenarios.hpp"

#include <algorithm>
#include <cmath>
#include <expected>
#include <memory>
#include <type_traits>
#include <utility>
#include <variant>

#include "content/pack/build.hpp"
#include "tests/scripted_server/journey.hpp"
#include "tests/scripted_server/run.hpp"

namespace vornhall::scripted {

namespace {

/// The player's hero and the rest of the arena's cast.
constexpr std::uint16_t hunter = 1;
constexpr std::uint16_t priest = 2;
constexpr std::uint16_t mage = 3;
constexpr std::uint16_t rogue = 4;
constexpr std::uint16_t wolf = 5;

/// The kind of the fishing request among the client's messages.
constexpr std::size_t fishing_kind = 31;
// Reply handlers are registered by position in the message variant, so an alternative inserted
// before this one would shift the number. The assertion turns that into a compile error instead of
// a handler bound to another message, whose std::get would throw.
static_assert(std::is_same_v<std::variant_alternative_t<fishing_kind, protocol::ClientMessage>,
                             protocol::client::Fishing>);

/// The kind of the answer to a found match among the client's messages.
constexpr std::size_t answer_match_kind = 3;
static_assert(std::is_same_v<std::variant_alternative_t<answer_match_kind, protocol::ClientMessage>,
                             protocol::client::AnswerMatchFound>);

/// The kind of the callout request among the client's messages.
constexpr std::size_t callout_kind = 29;
static_assert(std::is_same_v<std::variant_alternative_t<callout_kind, protocol::ClientMessage>,
                             protocol::client::SendCallout>);

/// How far to the angler's left of a round water's middle a cast lands, metres (at most half
/// the water's radius).
constexpr float cast_aside = 1.5f;

/// How many fishing requests the run has heard.
std::size_t fishing_requests(const ScriptRun& run) {
    // Counts over the whole log, so the result only grows during a run and also serves as the
    // number of the newest request.
    std::size_t count = 0;
    for (const Heard& heard : run.log().heard) {
        const auto* message = std::get_if<protocol::ClientMessage>(&heard.request);
        if (message != nullptr && message->index() == fishing_kind) {
            ++count;
        }
    }
    return count;
}

/// The arena's units and the match around them.
void add_arena_match(ScenarioBuilder& b, const ArenaOptions& options) {
    // Sides are 0 for the hunter and priest, 1 for the mage and rogue. The fight steps refer to
    // these units by the same constants, so the cast has to stay in step with them.
    b.arena("nagrand")
        .hero({hunter, 0, "hunter", "beast_mastery", "Ana", false})
        .hero({priest, 0, "priest", "discipline", "Cleric", true})
        .hero({mage, 1, "mage", "frost", "Bo", false})
        .hero({rogue, 1, "rogue", "subtlety", "Shade", true})
        .pet(wolf, hunter, "hunter.wolf")
        .match(options.preparation)
        .ready_replies();
    // Units 6 to 8 follow the wolf's 5, and the watched 3v3 uses 9 and 10, so the ids stay
    // distinct across the variants.
    if (options.with_extras) {
        b.dummy(6, 1, sim::Vec2{0.0f, 12.0f})
            .summon(7, mage, "warlock.infernal")
            .hero({8, 1, "warrior", std::nullopt, "Spare", true});
    }
}

/// The fight after the gates open at `g` (ticks from the welcome).
void add_arena_fight(ScenarioBuilder& b, std::uint64_t g, const ArenaOptions& options) {
    // Causes and effects are separate steps whose ticks must be kept in step by hand: the bolt
    // launched at g + 70 flies 10 ticks, so its damage and chill stand at g + 80, and the trap
    // laid at g + 120 springs 30 ticks later, at g + 150. Moving one step means moving its
    // partners.
    b.combat(g + 1, true)
        .cast(g + 10, mage, "mage.frostbolt", hunter)
        .channel(g + 20, priest, "priest.penance", hunter)
        .launch(g + 70, mage, hunter, "mage.frostbolt", 10)
        .damage(g + 80, mage, hunter, 1500, "mage.frostbolt")
        .aura(g + 80, hunter, "mage.chilled", mage)
        .cast(g + 90, mage, "mage.polymorph", hunter)
        .refuse(g + 95, mage, "mage.frostbolt", protocol::Empty<3>{})
        .interrupt(g + 100, mage, hunter, 90)
        .stealth(g + 110, rogue, "rogue.stealth")
        .trap(g + 120, hunter, "hunter.freezing_trap", sim::Vec2{6.0f, 0.0f}, rogue, 30)
        .damage(g + 160, hunter, rogue, 2500, std::nullopt)
        .heal(g + 160, priest, hunter, 1200, "priest.penance")
        .die(g + 180, rogue, hunter);
    // Stays empty for a match without a winner; otherwise side 0, the hunter's, wins.
    std::optional<std::uint8_t> winner;
    if (!options.without_winner) {
        winner = 0;
    }
    // The last argument is the wait from the end to the world exit: 220 - 190 = 30 ticks, which
    // puts the exit at g + 220. Changing the end tick needs the same change in the subtraction.
    b.end_match(g + 190, winner, arena_fight_ticks - 190);
}

/// How the town's angler (hero 3, Cleric) comes to `angler_seat`: he walks there from his
/// spawn point, or stands there from the entry.
enum class AnglerComes : std::uint8_t { Walking, Standing };

/// The town's people: the player (hero 1), Bo (2) walking about, and Cleric (3) fishing once
/// from `angler_seat`.
void add_town(ScenarioBuilder& b, AnglerComes angler) {
    b.town()
        .hero({1, 0, "hunter", "beast_mastery", "Ana", false})
        .hero({2, 0, "mage", "frost", "Bo", false})
        .hero({3, 1, "priest", "shadow", "Cleric", false})
        .play_as(1)
        .walk(2, {sim::Vec2{-8.0f, 10.0f}, sim::Vec2{0.0f, 14.0f}, sim::Vec2{8.0f, 10.0f}})
        .jump(20, 2);
    if (angler == AnglerComes::Walking) {
        b.walk(3, {angler_seat});
    } else {
        b.stand(3, angler_seat);
    }
    using protocol::FishingEvent;
    namespace fishing = protocol::fishing;
    // One whole bout of hero 3 on fixed ticks, independent of anything the player requests. Each
    // event carries his unit number, which keeps it apart from the player's own bout in the
    // fishing scenario.
    b.send(30, FishingEvent{3, fishing::Landed{angler_landing.first, angler_landing.second}})
        .send(35, FishingEvent{3, fishing::Nibble{}})
        .send(40, FishingEvent{3, fishing::Bite{fishing::BarTuning{0.2f, 1.6f, 0.45f, 1}}})
        .send(100, FishingEvent{3, fishing::Caught{"barrens_carp", 1850}})
        .send(110, FishingEvent{3, fishing::Cleared{}});
}

/// NOTE: a server follows every world exit with the town. The watching match the program
/// serves does so too, once its timeline has played out at the match's own exit
/// (`exit_at`); a player who left the stands earlier waits for the town until then, while the
/// rest of the match's timeline plays on without a world (written down as script failures).
void follow_exit_with_town(ScenarioBuilder& b, std::shared_ptr<const content::Pack> pack,
                           std::uint64_t exit_at) {
    // Only the entry world of this second scenario is used; its timeline of walks and fishing
    // events is dropped. The angler therefore has to stand at his seat from the entry.
    ScenarioBuilder town(std::move(pack), "town");
    add_town(town, AnglerComes::Standing);
    std::expected<std::shared_ptr<const Scenario>, ScriptError> built = town.build();
    // This function has no way to return an error, so a town that does not build becomes a failure
    // written down by the run at the exit tick.
    if (!built || !(*built)->world) {
        b.at(exit_at, [](ScriptRun& run) { run.fail("the town after the match does not build"); });
        return;
    }
    // The world is copied into the step, because the built town is local and is gone long before
    // the step runs.
    b.at(exit_at, [world = *(*built)->world](ScriptRun& run) {
        // The town is entered only from outside a world, so the match's own exit has to take
        // effect before this step does.
        if (!run.in_world()) {
            run.enter_world(world);
        }
    });
}

}  // namespace

std::shared_ptr<const content::Pack> builtin_pack() {
    // The static is initialised once, even with several threads calling. A failed assembly is kept
    // too: its error is dropped and every later call returns the same null without trying again.
    static const std::shared_ptr<const content::Pack> pack =
        []() -> std::shared_ptr<const content::Pack> {
        std::expected<content::Pack, content::ContentError> made =
            content::assemble_builtin_content();
        if (!made) {
            return nullptr;
        }
        return std::make_shared<const content::Pack>(std::move(*made));
    }();
    return pack;
}

// The gates open at `preparation`, which is passed on as the fight's base tick. With the default
// 300 the first Frostbolt starts at tick 310, its damage comes at 380 and the world exit at 300 +
// 220 = 520.
ScenarioBuilder arena_scenario(std::shared_ptr<const content::Pack> pack,
                               const ArenaOptions& options) {
    ScenarioBuilder b(std::move(pack), "arena");
    add_arena_match(b, options);
    b.play_as(hunter, options.with_build)
        .walk(mage, {sim::Vec2{4.0f, 38.0f}, sim::Vec2{-4.0f, 38.0f}})
        .jump(30, priest);
    add_arena_fight(b, options.preparation, options);
    // NOTE: the server relays a callout to the sender's team, the sender included.
    b.reply(callout_kind, [](ScriptRun& run, const protocol::ClientMessage& message) {
        // Without a unit of the player's own there is no sender to name, so the callout gets no
        // answer.
        if (const std::optional<std::uint16_t> own = run.own_unit()) {
            run.send(protocol::server::TeamCallout{
                *own, std::get<protocol::client::SendCallout>(message).callout});
        }
    });
    return b;
}

ScenarioBuilder town_scenario(std::shared_ptr<const content::Pack> pack) {
    ScenarioBuilder b(std::move(pack), "town");
    add_town(b, AnglerComes::Walking);
    return b;
}

ScenarioBuilder fishing_scenario(std::shared_ptr<const content::Pack> pack,
                                 FishingOptions options) {
    ScenarioBuilder b(std::move(pack), "town");
    // The other angler stands at his seat from the entry and still plays his fixed bout beside the
    // player's.
    add_town(b, AnglerComes::Standing);
    b.stand(1, fishing_spot);
    // The handler owns the options, since the parameter ends with this call while the handler is
    // used during the run.
    b.reply(fishing_kind,
            [options = std::move(options)](ScriptRun& run, const protocol::ClientMessage& message) {
                answer_fishing(run, message, options);
            });
    return b;
}

// For example, from (0, 0) onto a circle at (0, 4) with radius 4 the offset is min(1.5, 2) = 1.5 m
// to the left, giving (-1.5, 4) and so {-150, 400}. With radius 2 the offset shrinks to 1 m,
// giving {-100, 400}.
std::pair<std::int16_t, std::int16_t> cast_landing(sim::Vec2 from,
                                                   const content::ConvexShape& water) {
    const auto centimetres = [](sim::Vec2 at) {
        // Clamping comes before the cast because converting a float outside the 16-bit range is
        // undefined. The range reaches about 327 m either way, so 400 m becomes 32767.
        const auto clamp = [](float metres) {
            return static_cast<std::int16_t>(std::clamp(std::round(metres * 100.0f), -32768.0f,
                                                        32767.0f));
        };
        return std::pair{clamp(at.x), clamp(at.y)};
    };
    // The middle is the mean of the corners, which lies inside a convex shape, and `from` plays no
    // part. Corners (0, 0), (4, 0), (4, 2) and (0, 2) give (2, 1), so {200, 100}.
    if (const auto* polygon = std::get_if<content::convex::Polygon>(&water)) {
        sim::Vec2 sum{0.0f, 0.0f};
        for (const content::Vec2 point : polygon->points) {
            sum = sum + sim::Vec2{point.x, point.y};
        }
        // At least 1, so a polygon without points yields the origin rather than a division by
        // zero.
        const float count = static_cast<float>(std::max<std::size_t>(polygon->points.size(), 1));
        return centimetres(sum * (1.0f / count));
    }
    const auto& circle = std::get<content::convex::Circle>(water);
    const sim::Vec2 centre{circle.center.x, circle.center.y};
    const sim::Vec2 out = centre - from;
    const float length = sim::length(out);
    // NOTE: from the middle itself there is no facing; the bobber lands there.
    if (!(length > 1e-3f)) {
        return centimetres(centre);
    }
    // The direction to the middle turned a quarter counterclockwise and scaled to length 1; the
    // check above keeps the division away from zero.
    const sim::Vec2 left{-out.y / length, out.x / length};
    return centimetres(centre + left * std::min(cast_aside, circle.radius * 0.5f));
}

// Every answer is scheduled for a later tick, none is sent at once. With the default options a
// cast at tick 200 lands at 215, nibbles at 225 and bites at 235; a strike at 220 makes the last
// two stale.
void answer_fishing(ScriptRun& run, const protocol::ClientMessage& message,
                    const FishingOptions& options) {
    const std::optional<std::uint16_t> own = run.own_unit();
    if (!own) {
        return;
    }
    // The number of this request. It matches later only if the log already holds the request when
    // this handler runs.
    const std::size_t bout = fishing_requests(run);
    const std::uint16_t unit = *own;
    // NOTE: a step still to come when a later request arrives belongs to an older bout.
    const auto later = [&run, bout, unit](std::uint64_t ticks, protocol::FishingStep step) {
        // The step captures plain values and uses the run handed to it, so it holds no reference
        // to this call's locals. Any newer fishing request raises the count and silences it, even
        // one that gets no answer itself.
        run.schedule(run.server_tick() + ticks, [bout, unit, step](ScriptRun& at) {
            if (fishing_requests(at) == bout) {
                at.send(protocol::FishingEvent{unit, step});
            }
        });
    };
    const protocol::FishingAction& action = std::get<protocol::client::Fishing>(message).action;
    namespace fishing = protocol::fishing;
    if (const auto* cast = std::get_if<fishing::Cast>(&action)) {
        if (!options.landed_after) {
            return;
        }
        // The zero pair is only a placeholder: without a fixed landing it is either replaced below
        // or the function returns before using it.
        std::pair<std::int16_t, std::int16_t> landing = options.landing.value_or(
            std::pair<std::int16_t, std::int16_t>{0, 0});
        if (!options.landing) {
            const std::optional<sim::Vec3> at = run.position_of(unit);
            const std::optional<protocol::server::EnterWorld>& entry = run.world_entry();
            const content::ZizorGeometry* map =
                entry && entry->map.value < run.pack().maps.size()
                    ? &run.pack().maps[entry->map.value]
                    : nullptr;
            // The water index comes from the client and the map index from the entry, so both are
            // checked against their lists before use. A cast that fails a check gets no answer.
            if (at == std::nullopt || map == nullptr || cast->water >= map->fishing.size()) {
                return;
            }
            landing = cast_landing(sim::Vec2{at->x, at->y}, map->fishing[cast->water]);
        }
        const std::uint64_t landed = *options.landed_after;
        later(landed, fishing::Landed{landing.first, landing.second});
        // Nibble and bite are both counted from the landing, not from each other, so `bite_after`
        // has to be larger than `nibble_after` for the nibble to come first.
        later(landed + options.nibble_after, fishing::Nibble{});
        later(landed + options.bite_after, fishing::Bite{options.tuning});
    } else if (const auto* hook = std::get_if<fishing::Hook>(&action)) {
        // Zero millis marks a strike before the bite. Any other value gets no answer here, and the
        // bout goes on until the client's next request.
        if (hook->millis == 0) {
            later(1, fishing::GotAway{});
        }
    } else if (std::holds_alternative<fishing::Land>(action)) {
        later(1, fishing::Caught{options.fish, options.grams});
    } else {
        later(1, fishing::Cleared{});
    }
}

ScenarioBuilder matchmaking_scenario(std::shared_ptr<const content::Pack> pack,
                                     MatchmakingOptions options) {
    // The class ids are read before the pack is moved into the town below, so the pack must not be
    // null. These locals hide the unit numbers of the same names, and `at` throws if a class is
    // absent.
    const content::ClassId hunter = pack->class_ids.at("hunter");
    const content::ClassId mage = pack->class_ids.at("mage");
    ScenarioBuilder b = town_scenario(std::move(pack));
    // The mage teammate is always ready and the second opponent never is; the player's seat and
    // the first opponent follow `is_accepted` together.
    const auto answers = [hunter, mage](bool is_accepted) {
        protocol::server::ReadyAnswers ready;
        ready.seats = {{hunter, is_accepted}, {mage, true}};
        ready.marks = {is_accepted, false};
        return ready;
    };
    if (options.found_at) {
        b.send(*options.found_at, protocol::server::Queued{protocol::Bracket::TwoVsTwo, true, 0})
            .send(*options.found_at,
                  protocol::server::MatchFound{protocol::Bracket::TwoVsTwo, true,
                                               options.answer_ms, false})
            .send(*options.found_at, answers(false));
    }
    b.reply(answer_match_kind, [answers](ScriptRun& run, const protocol::ClientMessage& message) {
        const bool is_accepted = std::get<protocol::client::AnswerMatchFound>(message).accept;
        // The flag is read out first and captured by value, because `message` is a reference that
        // need not last until the next tick.
        run.schedule(run.server_tick() + 1, [is_accepted, answers](ScriptRun& at) {
            if (is_accepted) {
                at.send(answers(true));
            } else {
                at.send(protocol::server::LeftQueue{protocol::LeaveReason::Declined});
            }
        });
    });
    if (options.challenge_at) {
        b.send(*options.challenge_at,
               protocol::server::DuelChallenge{options.challenger, options.challenge_ms});
    }
    return b;
}

ScenarioBuilder watching_scenario(std::shared_ptr<const content::Pack> pack,
                                  const WatchingOptions& watched) {
    ScenarioBuilder b(std::move(pack), "watching");
    // Default options keep the gates at tick 300, which `stock_scenario` relies on when it works
    // out the exit tick for the town.
    const ArenaOptions options;
    add_arena_match(b, options);
    // The extra pair only fills the sides; no step of the fight names units 9 or 10.
    if (watched.is_three_a_side) {
        b.hero({9, 0, "warlock", "affliction", "Vex", true})
            .hero({10, 1, "warrior", "arms", "Pim", true});
    }
    // The player is also listed as onlooker 1, so the crowd number and position are given twice
    // and must agree.
    b.watch_as(1, sim::Vec2{0.0f, 28.0f})
        .onlooker(1, "Ana", sim::Vec2{0.0f, 28.0f})
        .onlooker(2, "Dee", sim::Vec2{-3.0f, 28.0f}, {sim::Vec2{-6.0f, 27.0f}})
        .onlooker(3, "Eli", sim::Vec2{3.0f, 28.0f});
    add_arena_fight(b, options.preparation, options);
    // NOTE: the server relays a callout to the sender's team, the sender included.
    b.reply(callout_kind, [](ScriptRun& run, const protocol::ClientMessage& message) {
        if (const std::optional<std::uint16_t> own = run.own_unit()) {
            run.send(protocol::server::TeamCallout{
                *own, std::get<protocol::client::SendCallout>(message).callout});
        }
    });
    return b;
}

// An unknown name and a scenario that fails to build both come back as none; the build error is
// dropped.
std::optional<std::shared_ptr<const Scenario>> stock_scenario(
    std::shared_ptr<const content::Pack> pack, std::string_view name) {
    std::optional<ScenarioBuilder> builder;
    if (name == "arena") {
        builder.emplace(arena_scenario(std::move(pack)));
    } else if (name == "town") {
        builder.emplace(town_scenario(std::move(pack)));
    } else if (name == "fishing") {
        builder.emplace(fishing_scenario(std::move(pack)));
    } else if (name == "matchmaking") {
        builder.emplace(
            matchmaking_scenario(std::move(pack), MatchmakingOptions{.challenge_at = 60}));
    } else if (name == "watching" || name == "watching-3v3") {
        // The pack is copied here because the next call still needs it and moves it. The exit tick
        // there, 300 + 220 = 520, must equal the one the fight helper gives the match.
        builder.emplace(watching_scenario(pack, WatchingOptions{name == "watching-3v3"}));
        follow_exit_with_town(*builder, std::move(pack),
                              ArenaOptions{}.preparation + arena_fight_ticks);
    } else if (name == "journey") {
        builder.emplace(journey_scenario(std::move(pack)));
    } else {
        return std::nullopt;
    }
    std::expected<std::shared_ptr<const Scenario>, ScriptError> built = builder->build();
    if (!built) {
        return std::nullopt;
    }
    return *built;
}

}  // namespace vornhall::scripted
