/*
 * Checks the spectator's stands frame by frame: set-up of the walker, walking, jumping, following
 * a fighter, the bar with its queue line, and the reset on leaving. A test writes session data and
 * resources such as the player's intent, the target and the map index, runs frames, then reads
 * what the plugin left in Spectating, Stands, Walkway, StandsLink, OwnJump and the session's
 * movement slot. Nothing written takes effect before the next frame, so each change is followed by
 * one. The order in watch_at matters: the seat must have been seen by a frame before the match
 * state is entered, or no bar appears. The last test needs no app and calls the queue line's
 * function with times of its own.
 */
#include "client/play/stands/stands.hpp"

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/ecs/hierarchy.hpp"

#include "client/online/net_plugin.hpp"
#include "client/play/lobby/queue.hpp"
#include "client/play/lobby/social/social.hpp"
#include "client/play/orbit/tests/camera_fixture.hpp"
#include "client/play/shared/input_links.hpp"
#include "client/play/shared/lobby_requests.hpp"
#include "client/toolkit/button.hpp"
#include "content/ticks.hpp"

namespace vornhall::play {
namespace {
namespace stands_test {

using namespace std::chrono_literals;
using test::CameraApp;

/// The index of the first arena whose stands are a ring (`ring`) or ledges.
std::uint8_t arena_with_stands(const content::Pack& pack, bool ring) {
    // A ring is told from ledges by its inner radius: above zero is a ring, zero is ledges. Maps
    // without stands match neither, and MatchMap::none comes back when nothing fits, so callers
    // check for it before indexing the maps.
    for (std::size_t i = 0; i < pack.maps.size(); ++i) {
        const auto& stands = pack.maps[i].stands;
        if (stands && (stands->inner > 0.0f) == ring) {
            return static_cast<std::uint8_t>(i);
        }
    }
    return MatchMap::none;
}

/// The stands plugin over the death state and the camera; `watch_at` seats a spectator in the
/// stands of the first ring arena, with fighters 2 and 3 of team 1 and fighter 4 of team 0
/// alive.
struct StandsWorld {
    // The resources go in before StandsPlugin. The ring is looked up in the body because it needs
    // the content pack that the finished CameraApp holds.
    StandsWorld()
        : c([](ecs::App& app) {
              app.init_resource<online::PlayerIntent>()
                  .init_resource<Target>()
                  .init_resource<LeaveRequested>()
                  .init_resource<QueueState>()
                  .init_resource<Social>()
                  .add_plugins(StandsPlugin{});
          }) {
        ring = arena_with_stands(*c.pack, true);
    }
    // With `with_map` false the map index is left alone, so a test can enter the match first and
    // watch the set-up wait for the map.
    void watch_at(sim::Vec2 spot, bool with_map = true) {
        c.watch_from_stands();
        c.session().match.world->seat = protocol::BystanderSeat{7, {spot.x, spot.y}};
        c.unit(2, 1, {1.0f, 0.0f});
        c.unit(3, 1, {2.0f, 0.0f});
        c.unit(4, 0, {3.0f, 0.0f});
        // The names give the watching line something to show, such as "Watching Fighter 2" for
        // unit 2.
        for (protocol::RosterEntry& entry : c.session().match.roster->units) {
            entry.name = fmt::format("Fighter {}", entry.unit);
        }
        c.push();
        if (with_map) {
            c.res<MatchMap>().index = ring;
        }
        // NOTE: a frame first, so that the match is entered in the stands.
        c.frame();
        c.go(AppState::Match);
    }
    [[nodiscard]] const Spectating& spectating() { return c.spectating(); }
    [[nodiscard]] online::PlayerIntent& intent() { return c.res<online::PlayerIntent>(); }
    void target(std::optional<std::uint16_t> unit) { c.res<Target>().unit = unit; }
    // Visibility is not looked at, so a hidden line's text is returned too. The queue line test
    // relies on that to see that the text outlives the hiding.
    [[nodiscard]] std::vector<std::string> texts_with(bool queue_line) {
        std::vector<std::string> texts;
        if (queue_line) {
            for (auto [text, marker] : c.world().query<const ui::Text&, const QueueText&>()) {
                texts.push_back(text.value);
            }
        } else {
            for (auto [text, marker] : c.world().query<const ui::Text&, const WatchingLine&>()) {
                texts.push_back(text.value);
            }
        }
        return texts;
    }

    CameraApp c;
    std::uint8_t ring = MatchMap::none;
};

// StandsWorld stays a plain struct besides being the fixture's base, so that a test can build
// further worlds of its own.
class StandsTest : public ::testing::Test, public StandsWorld {};

TEST_F(StandsTest, TheWalkerArrivesOnItsSpotFacingTheMiddle) {
    ASSERT_NE(ring, MatchMap::none);
    struct Case {
        sim::Vec2 spot;
        sim::Vec2 facing;
    };
    // The facing expected is the unit vector from the spot to the middle: from (0, 28) that is (0,
    // -1), from (-28, 0) it is (1, 0). On the middle itself there is no direction to take, and (1,
    // 0) stands in.
    const std::vector<Case> cases = {
        {{0.0f, 28.0f}, {0.0f, -1.0f}},
        {{-28.0f, 0.0f}, {1.0f, 0.0f}},
        {{0.0f, 0.0f}, {1.0f, 0.0f}},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(testing::Message() << one.spot.x << ", " << one.spot.y);
        // Each case enters the match in a world of its own, so no walker is left from the case
        // before. The fixture's `ring` serves for all of them, as the same search finds it.
        StandsWorld fresh;
        fresh.watch_at(one.spot);
        const Spectating& s = fresh.spectating();
        EXPECT_TRUE(fresh.c.res<Stands>().watching);
        EXPECT_TRUE(s.in_stands);
        ASSERT_TRUE(s.walker);
        EXPECT_EQ(s.walker->position, one.spot);
        EXPECT_NEAR(s.walker->facing.x, one.facing.x, 1e-6f);
        EXPECT_NEAR(s.walker->facing.y, one.facing.y, 1e-6f);
        EXPECT_FLOAT_EQ(s.walker->speed, 6.0f);
        EXPECT_FLOAT_EQ(s.walker->radius, 0.5f);
        EXPECT_FLOAT_EQ(s.stands_value, fresh.c.pack->maps[ring].stands->elevation);
        EXPECT_TRUE(fresh.c.res<Walkway>().shapes);
    }
}

TEST_F(StandsTest, SetUpWaitsForTheMapTheStandsAndTheSeat) {
    // The first map with no stands at all, neither ring nor ledges.
    const std::uint8_t without_stands = [&] {
        for (std::size_t i = 0; i < c.pack->maps.size(); ++i) {
            if (!c.pack->maps[i].stands) {
                return static_cast<std::uint8_t>(i);
            }
        }
        return MatchMap::none;
    }();
    ASSERT_NE(without_stands, MatchMap::none);
    watch_at({0.0f, 28.0f}, false);
    // An unknown map and a known map without stands must both leave the walker and the walkway
    // unset.
    for (const std::uint8_t index : {MatchMap::none, without_stands}) {
        c.res<MatchMap>().index = index;
        c.frame();
        EXPECT_FALSE(spectating().walker) << "map " << int{index};
        EXPECT_FALSE(c.res<Walkway>().shapes);
    }
    // Only the index changes here and the match is not entered again, so the set-up has to be
    // tried in later frames as well as on entering.
    c.res<MatchMap>().index = ring;
    c.frame();
    ASSERT_TRUE(spectating().walker) << "retried once the map has stands";
    EXPECT_TRUE(c.res<Walkway>().shapes);
}

TEST_F(StandsTest, AFighterSeatOrNoSessionIsNoStands) {
    c.play_as(1);
    c.frame();
    EXPECT_FALSE(c.res<Stands>().watching);
    c.res<MatchMap>().index = ring;
    c.go(AppState::Match);
    EXPECT_FALSE(spectating().walker);
    EXPECT_FALSE(spectating().in_stands);
    // Without a session there is no seat to read, and the frame must cope with that.
    c.net().session.reset();
    c.frame();
    EXPECT_FALSE(c.res<Stands>().watching);
}

TEST_F(StandsTest, WalkingKeepsTheWalkerOnTheStandsAndFillsTheMovementSlot) {
    watch_at({0.0f, 28.0f});
    // From y = 28, moving along +y leads away from the middle and towards the outer edge.
    intent().move = {0.0f, 1.0f};
    c.run_for(2.0f);
    const LocalWalker& walker = *spectating().walker;
    // The walker's radius of 0.5 keeps its centre that far inside the edge; 0.49 leaves 0.01 for
    // rounding. With an outer radius of 30 the limit would be 29.51.
    const float outer = c.pack->maps[ring].stands->outer;
    EXPECT_LE(std::hypot(walker.position.x, walker.position.y), outer - 0.49f)
        << "the ring's outer edge holds the walker";
    EXPECT_FLOAT_EQ(walker.height, 0.0f) << "the stands have no floors";
    const std::optional<protocol::StandsWalker>& slot = c.session().stand_state;
    ASSERT_TRUE(slot);
    // The slot carries the position as shown between two steps, not the newest one. A step time of
    // 0 gives t = 1, the newest position; one whole tick below 0 gives t = 0, the previous one.
    const float t = walker.step_time * content::ticks_per_second + 1.0f;
    const float shown_y = walker.previous.y * (1.0f - t) + walker.position.y * t;
    // Positions go out as rounded hundredths: 29.5 becomes 2950.
    EXPECT_EQ(slot->y, static_cast<std::int16_t>(std::lround(shown_y * 100.0f)));
    // Directions go out scaled to 127, so 127 is a full unit along +y. The walker began facing the
    // middle, along -y, so with no aim asked for, walking has turned it.
    EXPECT_EQ(slot->dir_y, 127);
    EXPECT_TRUE(slot->moving);

    intent().move = {};
    c.frame();
    EXPECT_FALSE(c.session().stand_state->moving);

    // The facing asked for turns the walker, standing or walking another way, and goes out.
    intent().aim = sim::Vec2{1.0f, 0.0f};
    c.run_for(0.2f);
    EXPECT_NEAR(spectating().walker->facing.x, 1.0f, 1e-6f);
    EXPECT_EQ(c.session().stand_state->dir_x, 127);
    EXPECT_EQ(c.session().stand_state->dir_y, 0);
    // The aim is still set to +x while the walk goes along -y: an aim wins over the walking
    // direction.
    intent().move = {0.0f, -1.0f};
    c.run_for(0.2f);
    EXPECT_NEAR(spectating().walker->facing.x, 1.0f, 1e-6f);
    EXPECT_EQ(c.session().stand_state->dir_x, 127);
}

TEST_F(StandsTest, JumpsComeAtMostEverySixTenthsOfASecond) {
    watch_at({0.0f, 28.0f});
    // Holds the jump for one frame of `ms` milliseconds and tells whether that frame jumped. The
    // session's flag is cleared afterwards, so that each call reports its own press and not an
    // earlier one.
    const auto jump_after = [&](int ms) {
        intent().jump = true;
        c.frame(ms);
        intent().jump = false;
        const bool jumped = c.session().match.stand_jump;
        c.session().match.stand_jump = false;
        return jumped;
    };
    EXPECT_TRUE(jump_after(16));
    // Copied, because the second jump overwrites the stored time.
    const net::Clock::time_point first = *c.res<OwnJump>().at;
    EXPECT_FALSE(jump_after(500)) << "0.5 s after";
    // A refused press must not move the stored time. If it did, the next press would count as 0.1
    // s after it and be refused too.
    EXPECT_EQ(c.res<OwnJump>().at, first);
    // 500 ms and 100 ms make exactly 600 ms, so the limit itself already allows a jump.
    EXPECT_TRUE(jump_after(100)) << "0.6 s after";
    EXPECT_EQ(*c.res<OwnJump>().at - first, 600ms);
}

TEST_F(StandsTest, TargetingFollowsAFighterUntilWalkingEndsIt) {
    watch_at({0.0f, 28.0f});
    EXPECT_EQ(c.res<StandsLink>().watchable, (std::vector<std::uint16_t>{4, 2, 3}))
        << "by team, in roster order within a team";
    target(3);
    c.frame();
    EXPECT_EQ(spectating().watched, 3);

    intent().move = {1.0f, 0.0f};
    c.frame();
    intent().move = {};
    EXPECT_EQ(spectating().watched, std::nullopt) << "walking ends the following";
    // The target is still 3 here. Following starts when the target changes, not while it merely
    // stays set; otherwise walking could not end it.
    c.frame();
    EXPECT_EQ(spectating().watched, std::nullopt) << "the same target does not restart it";

    target(2);
    c.frame();
    EXPECT_EQ(spectating().watched, 2) << "another fighter does";
    // Unit 9 is none of the fighters placed by watch_at.
    target(9);
    c.frame();
    EXPECT_EQ(spectating().watched, 2) << "a unit nobody can follow changes nothing";
}

TEST_F(StandsTest, AFollowedFighterIsDroppedWhenItDies) {
    watch_at({0.0f, 28.0f});
    target(2);
    c.frame();
    ASSERT_EQ(spectating().watched, 2);
    // The target stays on unit 2, so it is the death alone that ends the following and takes the
    // unit off the list.
    c.state(2).health = 0;
    c.push();
    c.frame();
    EXPECT_EQ(spectating().watched, std::nullopt);
    EXPECT_EQ(c.res<StandsLink>().watchable, (std::vector<std::uint16_t>{4, 3}));
}

TEST_F(StandsTest, WithoutARosterNobodyCanBeFollowed) {
    watch_at({0.0f, 28.0f});
    // The fighters themselves are still alive; the list of whom to follow is built from the
    // roster, so it empties without one.
    c.session().match.roster.reset();
    target(2);
    c.frame();
    EXPECT_EQ(spectating().watched, std::nullopt);
    EXPECT_TRUE(c.res<StandsLink>().watchable.empty());
}

TEST_F(StandsTest, TheBarSaysWhomTheSpectatorFollows) {
    watch_at({0.0f, 28.0f});
    EXPECT_EQ(texts_with(false), std::vector<std::string>{"In the stands"});
    target(2);
    c.frame();
    EXPECT_EQ(texts_with(false), std::vector<std::string>{"Watching Fighter 2"});
    // Unit 77 has no roster entry and a null session has no roster, so both fall back to the
    // unit's number.
    EXPECT_EQ(watching_line(&c.session(), 77), "Watching Unit 77");
    EXPECT_EQ(watching_line(nullptr, 5), "Watching Unit 5");
}

TEST_F(StandsTest, TheQueueLineHidesWhileNotQueuedAndKeepsItsText) {
    watch_at({0.0f, 28.0f});
    c.res<QueueState>().state =
        queue_state::Queued{c.now, false, false, protocol::Bracket::ThreeVsThree};
    // The slot is the bracket's number times two, plus one when rated: unrated 3v3 is 2 * 2 + 0 =
    // 4.
    c.res<Social>().queue_counts[2 * 2] = 8;
    c.frame();
    const std::vector<std::string> shown = texts_with(true);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("8 players"), std::string::npos) << shown[0];
    for (auto [marker, visibility] :
         c.world().query<const QueueText&, const transform::Visibility&>()) {
        EXPECT_EQ(visibility.mode, transform::Visibility::Mode::Inherited);
    }

    c.res<QueueState>().state = queue_state::Idle{};
    c.frame();
    // Going idle changes only the visibility; the last text stays in place.
    EXPECT_EQ(texts_with(true), shown);
    for (auto [marker, visibility] :
         c.world().query<const QueueText&, const transform::Visibility&>()) {
        EXPECT_EQ(visibility.mode, transform::Visibility::Mode::Hidden);
    }
}

TEST_F(StandsTest, EnteringTheStandsAfterTheMatchBeganShowsNoBar) {
    c.play_as(1);
    c.go(AppState::Match);
    // The seat changes after the match was entered as a fighter. Watching follows the seat, but
    // the bar is made only on entering the match.
    c.watch_from_stands();
    c.session().match.world->seat = protocol::BystanderSeat{7, {0.0f, 28.0f}};
    c.frame();
    ASSERT_TRUE(c.res<Stands>().watching);
    EXPECT_TRUE(texts_with(false).empty());
}

TEST_F(StandsTest, LeaveAsksTheLobbyToLeave) {
    watch_at({0.0f, 28.0f});
    ecs::Entity button = ecs::Entity::null();
    // The loop keeps the last button it finds, so the test holds while the bar's leave button is
    // the only UiButton in this app.
    for (auto [entity, marker] : c.world().query<ecs::Entity, const UiButton&>()) {
        button = entity;
    }
    ASSERT_NE(button, ecs::Entity::null());
    c.world().trigger_target(Clicked{}, button);
    c.frame();
    EXPECT_TRUE(c.res<LeaveRequested>().is_requested);
}

TEST_F(StandsTest, LeavingTheWorldPutsTheStandsBack) {
    watch_at({0.0f, 28.0f});
    // The jump gives OwnJump a value, without which comparing it with a fresh one below would show
    // nothing.
    intent().jump = true;
    c.frame();
    // The seat goes away with the match, as a spectator's seat still in place could turn watching
    // on again.
    c.session().match = {};
    c.go(AppState::Lobby);
    EXPECT_EQ(c.res<Stands>(), Stands{});
    EXPECT_FALSE(c.res<Walkway>().shapes);
    EXPECT_EQ(c.res<OwnJump>(), OwnJump{});
    EXPECT_EQ(c.res<StandsLink>(), StandsLink{});
}

TEST(StandsQueueLine, CountsThePlayersAndHintsAtTheRating) {
    const net::Clock::time_point queued_at{std::chrono::seconds(1000)};
    struct Case {
        std::string name;
        protocol::Bracket bracket;
        bool rated;
        bool declined;
        std::uint16_t count;
        std::chrono::seconds waited;
        std::string parts;
    };
    // A count of 0 still reads "1 of 4", since the player counts too. The rating hint is there at
    // 19 s and gone at 20 s. Eight players exceed the six of a 3v3, so the "of" part is dropped.
    // After a decline the notice comes first and the hint is left out, though only 5 s have
    // passed. The bytes C2 B7 are the middle dot in UTF-8.
    const std::vector<Case> cases = {
        {"rated 2v2, nobody else", protocol::Bracket::TwoVsTwo, true, false, 0, 5s,
         "1 of 4 players \xC2\xB7 Looking for opponents of a similar rating"},
        {"rated 2v2, one waiting", protocol::Bracket::TwoVsTwo, true, false, 1, 19s,
         "1 of 4 players \xC2\xB7 Looking for opponents of a similar rating"},
        {"rated 2v2 after 20 s", protocol::Bracket::TwoVsTwo, true, false, 1, 20s,
         "1 of 4 players"},
        {"unrated 3v3 with eight", protocol::Bracket::ThreeVsThree, false, false, 8, 5s,
         "8 players"},
        {"after a decline", protocol::Bracket::TwoVsTwo, true, true, 3, 5s,
         "Someone declined: you're back at the front \xC2\xB7 3 of 4 players"},
        {"shuffle", protocol::Bracket::SoloShuffle, false, false, 2, 5s, "2 of 4 players"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QueueState queue;
        queue.state = queue_state::Queued{queued_at, c.rated, c.declined, c.bracket};
        Social social;
        social.queue_counts[static_cast<std::size_t>(c.bracket) * 2 + (c.rated ? 1 : 0)] = c.count;
        const net::Clock::time_point now = queued_at + c.waited;
        const std::optional<std::string> line = stands_queue_line(queue, &social, now);
        ASSERT_TRUE(line);
        // The general queue status comes first, then a middle dot, then the part given by the
        // case.
        EXPECT_EQ(*line, *describe_queue_status(queue, now) + " \xC2\xB7 " + c.parts);
    }
    // Neither an idle queue nor a found match needs the social data, so null is passed for it.
    EXPECT_EQ(stands_queue_line(QueueState{}, nullptr, queued_at), std::nullopt);
    QueueState found;
    found.state = queue_state::MatchFound{queued_at, 30s, true, false, protocol::Bracket::TwoVsTwo};
    EXPECT_EQ(stands_queue_line(found, nullptr, queued_at), describe_queue_status(found, queued_at))
        << "the ready prompt's status alone";
}

}  // namespace stands_test
}  // namespace
}  // namespace vornhall::play
