// The recording outlet, and the town and watching scenarios as a session sees them.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "session/replay.hpp"
#include "session/requests.hpp"
#include "session/session.hpp"
#include "tests/scripted_server/scenarios.hpp"
#include "tests/scripted_server/session_play.hpp"
#include "tests/scripted_server/tests/built_scenario.hpp"

namespace vornhall::scripted {
namespace {

using test_support::built;

/// The server messages of one kind among the events, in order.
template <class M>
std::vector<M> messages_of(const std::vector<session::SessionEvent>& events) {
    // Unpacks two layers of variant: the event's payload must hold a server message, and that
    // message must hold an M. Events that carry something else are skipped, so no match gives an
    // empty vector. The matches are copied, so the result stays valid after the events are gone.
    std::vector<M> out;
    for (const session::SessionEvent& event : events) {
        if (const auto* message = std::get_if<protocol::ServerMessage>(&event.payload)) {
            if (const auto* m = std::get_if<M>(message)) {
                out.push_back(*m);
            }
        }
    }
    return out;
}

/// Every tick event as (tick, tag).
std::vector<std::pair<std::uint64_t, std::size_t>> tick_tags(
    const std::vector<session::SessionEvent>& events) {
    // One message can carry several simulation events, and each gets a pair with the message's
    // tick: two events at tick 40 give two pairs starting with 40. The tag is only the index of
    // the variant's alternative, so comparing these lists checks order, time and kind but not the
    // events' contents.
    std::vector<std::pair<std::uint64_t, std::size_t>> out;
    for (const protocol::server::Events& message : messages_of<protocol::server::Events>(events)) {
        for (const protocol::SimEvent& event : message.events) {
            out.emplace_back(message.tick, event.index());
        }
    }
    return out;
}

// Plays a live arena match with recording on, reads the recorded bytes back and steps a playback
// through them, then compares the two runs by their tick events and by the units of their last
// snapshots.
TEST(ScriptedRecording, PlaysBackToTheSameEvents) {
    ArenaOptions arena;
    arena.preparation = 60;
    PlayOptions options;
    options.is_recording = true;
    options.on_frame = ready_on_entry;
    const SessionPlay live =
        play_with_session(built(arena_scenario(builtin_pack(), arena)), options);
    ASSERT_TRUE(live.recording.has_value());

    std::expected<session::Recording, session::RecordingError> read =
        session::read_recording(*live.recording);
    ASSERT_TRUE(read.has_value());
    // The parsed recording moves into shared ownership, because the playback is handed the pointer
    // while the test goes on reading the header and the length. `read` is moved from here and must
    // not be used after this.
    auto recording = std::make_shared<const session::Recording>(std::move(*read));
    EXPECT_EQ(recording->header.content_hash, builtin_pack()->content_hash);
    // The content comes from a second build of the scenario with the same arena options, so
    // playback leans on the recording and equal content, not on objects left over from the live
    // run.
    session::StartedPlayback started =
        session::start_playback(recording, built(arena_scenario(builtin_pack(), arena))->content,
                                net::Clock::time_point{} + std::chrono::hours(3));
    std::vector<session::SessionEvent> replayed;
    const double length = session::replay_length(*recording);
    // Adding 1/60 again and again gathers rounding error, so a loop that stopped at the exact
    // length could miss the last recorded moment. The extra half second, about 30 more steps,
    // makes sure the end is passed.
    for (double t = 0.0; t <= length + 0.5; t += 1.0 / 60.0) {
        for (session::SessionEvent& event :
             session::advance_playback(started.playback, started.session, t)) {
            replayed.push_back(std::move(event));
        }
    }
    EXPECT_EQ(tick_tags(replayed), tick_tags(live.events));
    // Exactly one roster and one match end: playback must neither drop these messages nor deliver
    // them again on later steps.
    EXPECT_EQ(messages_of<protocol::server::UnitRoster>(replayed).size(), 1u);
    EXPECT_EQ(messages_of<protocol::server::MatchOver>(replayed).size(), 1u);
    // Both checks guard the lines below: `back()` on an empty container and reading an empty
    // optional are undefined.
    ASSERT_FALSE(started.session.match.snapshots.empty());
    ASSERT_TRUE(live.last_snapshot.has_value());
    EXPECT_EQ(started.session.match.snapshots.back().tick, live.last_snapshot->tick);
    EXPECT_TRUE(protocol::wire_equal(started.session.match.snapshots.back().units,
                                     live.last_snapshot->units));
}

TEST(ScriptedTown, OtherPlayersWalkJumpAndFish) {
    PlayOptions options;
    options.max_frames = 600;
    // The peak has to be gathered frame by frame, since the walker is on the ground again by the
    // last snapshot. Starting at zero means a walker that is never seen fails the height check
    // below.
    std::int16_t highest = 0;
    std::optional<protocol::Point16> first_place;
    options.on_frame = [&](session::GameSession& live, std::span<const session::SessionEvent>,
                           session::InputState&) {
        // The callback also runs on frames before the first snapshot has come, when there is
        // nothing to search.
        if (live.match.snapshots.empty()) {
            return;
        }
        const protocol::UnitState* walker =
            protocol::find_snapshot_unit(live.match.snapshots.back(), 2);
        if (walker != nullptr) {
            highest = std::max(highest, walker->height);
            // Set once, on the first frame that shows the walker, so the later comparison is
            // against where it started and not where it last stood.
            if (!first_place) {
                first_place = walker->position;
            }
        }
    };
    const SessionPlay play = play_with_session(built(town_scenario(builtin_pack())), options);
    EXPECT_TRUE(play.server.failures.empty());
    const auto entries = messages_of<protocol::server::EnterWorld>(play.events);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_TRUE(entries[0].town);
    EXPECT_EQ(entries[0].map.value, 2);
    // The town has no match: it is open from the entry on.
    ASSERT_TRUE(play.last_snapshot.has_value());
    ASSERT_TRUE(play.last_snapshot->phase.has_value());
    EXPECT_TRUE(std::holds_alternative<protocol::phase::Open>(*play.last_snapshot->phase));
    // A walker moved and jumped.
    ASSERT_TRUE(first_place.has_value());
    const protocol::UnitState* walker = protocol::find_snapshot_unit(*play.last_snapshot, 2);
    ASSERT_NE(walker, nullptr);
    // Only x is compared, so a walk that ended back at its starting x would fail here.
    EXPECT_NE(walker->position.x, first_place->x);
    EXPECT_GT(highest, 50);
    EXPECT_EQ(walker->height, 0);
    // A fisher cast, saw the bobber land and stir, hooked a bite, caught a carp and put the
    // rod away.
    const auto fishing = messages_of<protocol::FishingEvent>(play.events);
    // The count covers the steps of every unit, so it also shows that nobody else fished. It must
    // hold before the fixed indices below are used.
    ASSERT_EQ(fishing.size(), 5u);
    EXPECT_EQ(fishing[0].unit, 3);
    const auto* bite = std::get_if<protocol::fishing::Bite>(&fishing[2].step);
    ASSERT_NE(bite, nullptr);
    EXPECT_TRUE(bite->tuning.has_value());
    const auto* caught = std::get_if<protocol::fishing::Caught>(&fishing[3].step);
    ASSERT_NE(caught, nullptr);
    EXPECT_EQ(caught->fish, "barrens_carp");
}

TEST(ScriptedFishing, AnswersThePlayersRequests) {
    namespace fishing = protocol::fishing;
    PlayOptions options;
    options.max_frames = 400;
    std::vector<fishing::Landed> landed_seen;
    // Counts the requests sent so far and also serves as the script's state: 0 before the first
    // cast, 1 waiting for the bite, 3 after hook and land, 5 after the second cast and its cancel.
    // Each branch tests for one value, so it runs once.
    std::size_t sent = 0;
    // Cast on entry; strike at the bite, then land; cast again and cancel at once.
    options.on_frame = [&](session::GameSession& live,
                           std::span<const session::SessionEvent> events, session::InputState&) {
        for (const session::SessionEvent& event : events) {
            const auto* message = std::get_if<protocol::ServerMessage>(&event.payload);
            const auto* step =
                message != nullptr ? std::get_if<protocol::FishingEvent>(message) : nullptr;
            // Fishing steps of other units must not drive the script, which answers unit 1 alone.
            if (step == nullptr || step->unit != 1) {
                continue;
            }
            if (std::holds_alternative<fishing::Bite>(step->step) && sent == 1) {
                // Both requests go out in the same frame without waiting for an answer in between,
                // so their order here matters.
                session::send_fishing_action(live, fishing::Hook{120});
                session::send_fishing_action(live, fishing::Land{900});
                sent = 3;
            } else if (std::holds_alternative<fishing::Caught>(step->step) && sent == 3) {
                // The cancel follows the cast within the same frame, before any landing could be
                // reported.
                session::send_fishing_action(live, fishing::Cast{0});
                session::send_fishing_action(live, fishing::Cancel{});
                sent = 5;
            }
        }
        // The first cast waits until the session has a world.
        if (sent == 0 && live.match.world) {
            session::send_fishing_action(live, fishing::Cast{0});
            sent = 1;
        }
    };
    const SessionPlay play = play_with_session(built(fishing_scenario(builtin_pack())), options);
    EXPECT_TRUE(play.server.failures.empty());
    std::vector<protocol::FishingStep> mine;
    for (const protocol::FishingEvent& event : messages_of<protocol::FishingEvent>(play.events)) {
        if (event.unit == 1) {
            mine.push_back(event.step);
        }
    }
    // The second cast's landing never comes: the cancel dropped it.
    ASSERT_EQ(mine.size(), 5u);
    // NOTE: 1.5 m to the player's left of the middle of the water (3.8 m round (2.41, 24.08)),
    // the player facing it from the south.
    EXPECT_EQ(mine[0], (protocol::FishingStep{fishing::Landed{91, 2408}}));
    EXPECT_EQ(mine[1], protocol::FishingStep{fishing::Nibble{}});
    EXPECT_EQ(mine[2],
              (protocol::FishingStep{fishing::Bite{fishing::BarTuning{0.2f, 1.6f, 0.45f, 7}}}));
    EXPECT_EQ(mine[3], (protocol::FishingStep{fishing::Caught{"barrens_carp", 1850}}));
    EXPECT_EQ(mine[4], protocol::FishingStep{fishing::Cleared{}});
}

TEST(ScriptedFishing, ACastLandsOnTheWaterToTheAnglersLeftOfItsMiddle) {
    using Landing = std::pair<std::int16_t, std::int16_t>;
    // Landings are in hundredths of the metres used for the shape. With the middle at (2, 20) and
    // the angler to the south, left is west: 2.0 - 1.5 = 0.5 gives 50, and 20.0 gives 2000. From
    // the east, left is south: 20.0 - 1.5 = 18.5 gives 1850.
    const content::ConvexShape pond = content::convex::Circle{{2.0f, 20.0f}, 4.0f};
    // Facing north from the south: 1.5 m west of the middle, whatever the distance.
    EXPECT_EQ(cast_landing({2.0f, 15.0f}, pond), (Landing{50, 2000}));
    EXPECT_EQ(cast_landing({2.0f, 17.5f}, pond), (Landing{50, 2000}));
    // Facing west from the east, in the water already: the left is the south.
    EXPECT_EQ(cast_landing({5.0f, 20.0f}, pond), (Landing{200, 1850}));
    // An angler exactly on the middle has no direction towards it, hence no left, and the landing
    // is the middle itself.
    EXPECT_EQ(cast_landing({2.0f, 20.0f}, pond), (Landing{200, 2000})) << "from the middle";
    // Half of this radius is 1 m, less than the usual 1.5 m, so the landing is at x = -1.0, or
    // -100. The pond's half radius of 2 m left the 1.5 m untouched.
    const content::ConvexShape puddle = content::convex::Circle{{0.0f, 0.0f}, 2.0f};
    EXPECT_EQ(cast_landing({0.0f, -5.0f}, puddle), (Landing{-100, 0})) << "half a small radius";
    // The corners average to (2, 1), which gives (200, 100) with no shift to the left, wherever
    // the angler stands.
    const content::ConvexShape square =
        content::convex::Polygon{{{0.0f, 0.0f}, {4.0f, 0.0f}, {4.0f, 2.0f}, {0.0f, 2.0f}}};
    EXPECT_EQ(cast_landing({10.0f, 10.0f}, square), (Landing{200, 100})) << "a polygon's middle";
}

TEST(ScriptedWatching, SitsInTheStandsAmongTheCrowd) {
    PlayOptions options;
    options.max_frames = 300;
    const SessionPlay play = play_with_session(built(watching_scenario(builtin_pack())), options);
    EXPECT_TRUE(play.server.failures.empty());
    const auto entries = messages_of<protocol::server::EnterWorld>(play.events);
    ASSERT_EQ(entries.size(), 1u);
    ASSERT_TRUE(std::holds_alternative<protocol::BystanderSeat>(entries[0].seat));
    const auto crowd = messages_of<protocol::server::Onlookers>(play.events);
    ASSERT_EQ(crowd.size(), 1u);
    EXPECT_EQ(crowd[0].onlookers.size(), 3u);
    ASSERT_TRUE(play.last_snapshot.has_value());
    // A bystander has no unit of its own, so the snapshot's own part stays empty.
    EXPECT_FALSE(play.last_snapshot->own.has_value());
    ASSERT_EQ(play.last_snapshot->crowd.size(), 3u);
    // The second spectator walked to its spot.
    EXPECT_EQ(play.last_snapshot->crowd[1].x, -600);
    // The watcher's acknowledgements give the deltas their baselines.
    ASSERT_FALSE(play.server.deltas.empty());
    // The last delta is checked because by then the acknowledgements have had the whole run to
    // take effect.
    EXPECT_TRUE(play.server.deltas.back().baseline.has_value());
    EXPECT_EQ(play.stats.delta_failures, 0u);
}

TEST(ScriptedWatching, TheProgramsWatchingMatchIsFollowedByTheTown) {
    struct Case {
        const char* name;
        std::string_view scenario;
        bool leaves_early;
    };
    const Case cases[] = {
        {"the match's own exit", "watching", false},
        {"three a side", "watching-3v3", false},
        {"left from the stands before the gates", "watching", true},
    };
    for (const Case& c : cases) {
        // Names the case in failure output. A failed ASSERT returns from the whole test, so the
        // cases after it do not run.
        SCOPED_TRACE(c.name);
        const std::optional<std::shared_ptr<const Scenario>> scenario =
            stock_scenario(builtin_pack(), c.scenario);
        ASSERT_TRUE(scenario.has_value());
        PlayOptions options;
        // NOTE: after an early leave the town comes at the match's exit, 520 ticks in.
        options.frames_after_exit = 1'200;
        if (c.leaves_early) {
            // The flag lives inside the callback and is changed by it, which is why the lambda is
            // mutable. The options are built anew for each case, so it starts false every time.
            options.on_frame = [left = false](session::GameSession& session,
                                              std::span<const session::SessionEvent>,
                                              session::InputState&) mutable {
                // Waits for a snapshot so that the leave comes from inside the running world, and
                // sends it only once.
                if (!left && !session.match.snapshots.empty()) {
                    left = true;
                    session::leave_world(session);
                }
            };
        }
        const SessionPlay play = play_with_session(*scenario, options);
        // NOTE: after an early leave the rest of the match's timeline finds no world, which
        // the run writes down.
        EXPECT_EQ(play.server.failures.empty(), !c.leaves_early);
        const auto entries = messages_of<protocol::server::EnterWorld>(play.events);
        ASSERT_EQ(entries.size(), 2u);
        EXPECT_TRUE(std::holds_alternative<protocol::BystanderSeat>(entries[0].seat));
        EXPECT_FALSE(entries[0].town);
        EXPECT_TRUE(entries[1].town);
        // Points into `entries`, and the roster check at the end still reads through it.
        const auto* seat = std::get_if<protocol::HeroSeat>(&entries[1].seat);
        ASSERT_NE(seat, nullptr) << "the player walks the town as a hero";

        // The town comes after the world exit, and nothing of the match follows it.
        const auto is_town_entry = [](const session::SessionEvent& event) {
            // The single event is wrapped in a one-element vector to reuse the unpacking helper.
            // The order of the conditions matters: index 0 is read only once the list is known not
            // to be empty.
            return event.kind == session::event_kind::world_entered &&
                   !messages_of<protocol::server::EnterWorld>({event}).empty() &&
                   messages_of<protocol::server::EnterWorld>({event})[0].town;
        };
        const auto town_at = std::ranges::find_if(play.events, is_town_entry);
        ASSERT_NE(town_at, play.events.end());
        // The split puts the town entry itself at the head of `after`, so the world exit must be
        // found in `before`.
        const std::vector<session::SessionEvent> before(play.events.begin(), town_at);
        const std::vector<session::SessionEvent> after(town_at, play.events.end());
        EXPECT_TRUE(std::ranges::any_of(before, [](const session::SessionEvent& event) {
            return event.kind == session::event_kind::world_left;
        }));
        // A watcher who left early is out of the world when the match ends and gets no result; one
        // who stays gets exactly one.
        EXPECT_EQ(messages_of<protocol::server::MatchOver>(before).size(),
                  c.leaves_early ? 0u : 1u);
        EXPECT_TRUE(messages_of<protocol::server::MatchOver>(after).empty());
        EXPECT_TRUE(std::ranges::none_of(after, [](const session::SessionEvent& event) {
            return event.kind == session::event_kind::world_left;
        }));
        // Taken from the second half only, so the first roster here is the town's and not the
        // match's.
        const auto rosters = messages_of<protocol::server::UnitRoster>(after);
        ASSERT_FALSE(rosters.empty());
        EXPECT_TRUE(std::ranges::any_of(rosters[0].units, [&](const protocol::RosterEntry& unit) {
            return unit.unit == seat->unit;
        })) << "the town's roster holds the player's hero";
    }
}

}  // namespace
}  // namespace vornhall::scripted
