// The stands and the crowd in a whole scripted match watched from the stands, through the
// headless client over the socket-free outlet: the watchers' bodies, names and count, the own
// body walking with the local walker, the stands movements the server hears, jumps, a watcher
// missing from the snapshots and changes of the crowd list.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "engine/app/testing.hpp"
#include "engine/app/time.hpp"

#include "client/online/tests/net_fixture.hpp"
#include "client/play/death/death.hpp"
#include "client/play/net_content.hpp"
#include "client/play/shared/shared.hpp"
#include "client/play/stands/crowd.hpp"
#include "client/play/stands/stands.hpp"
#include "client/wc3/sound/sound.hpp"
#include "content/pack/lookups.hpp"
#include "content/ticks.hpp"
#include "protocol/texts.hpp"
#include "tests/scripted_server/local_link.hpp"
#include "tests/scripted_server/scenarios.hpp"

namespace vornhall::play {
namespace {
namespace crowd_match_test {

using namespace std::chrono_literals;

/// The stock match watched from the stands as crowd member 1 ("Ana") beside Dee (2) and Eli
/// (3), and Gus (5) walking west along the stands for 6 s, with the test's own steps.
class CrowdMatch : public ::testing::Test {
protected:
    // The scenario is fixed before the app exists: `more` runs inside the initialiser of
    // `server_`, so a derived fixture has to pass its extra events up through this constructor and
    // cannot add them in its own body.
    explicit CrowdMatch(const std::function<void(scripted::ScenarioBuilder&)>& more = {})
        : server_(scenario(more)),
          app_(online::test::test_account(), online::test::NetApp::default_options(), false,
               [this](ecs::App& made) {
                   made.insert_resource(net_content(*scripted::builtin_pack()));
                   made.insert_resource(wc3::LoadingFade{});
                   // Keeps the address of the app's manual clock so that `step` can move it; real
                   // time never drives the frames.
                   clock_ = &ecs::use_manual_clock(made);
               }) {
        // The connector goes in before the lobby is entered, so whatever connects from there on
        // reaches the scripted server.
        app_.net().connector = server_.connector();
        app_.go(AppState::Lobby);
    }
    // Static because it runs while `server_` is being initialised, before the rest of the fixture
    // exists. `more` comes after Gus and before `build`, so it can refer to him as well as to the
    // stock watchers.
    static std::shared_ptr<const scripted::Scenario> scenario(
        const std::function<void(scripted::ScenarioBuilder&)>& more) {
        scripted::ScenarioBuilder b = scripted::watching_scenario(scripted::builtin_pack());
        b.onlooker(5, "Gus", sim::Vec2{6.0f, 28.0f}, {sim::Vec2{-6.0f, 28.0f}});
        if (more) {
            more(b);
        }
        return *b.build();
    }
    // One sixtieth of a second by default. Both clocks move by the same amount first, then the
    // server runs up to that instant, then the frame runs, so the frame can already see what the
    // server sent for its own time. Another order would put the client a step behind.
    void step(std::chrono::nanoseconds by = 16'666'667ns) {
        app_.advance(by);
        clock_->advance(by);
        server_.step(app_.now());
        app_.frame();
    }
    void steps(int n) {
        for (int i = 0; i < n; ++i) {
            step();
        }
    }
    // Bounded by 20 s of wall time, not by a number of frames. The first 600 frames (10 s of
    // simulated time) run at full speed; after that each one sleeps 1 ms, which leaves real time
    // for work that frames do not drive. The condition is asked once more at the end, so the
    // result says whether it holds, not which limit was met.
    template <class Done>
    bool step_until(Done done) {
        const auto until = std::chrono::steady_clock::now() + 20s;
        int frames = 0;
        while (!done() && std::chrono::steady_clock::now() < until) {
            step();
            if (++frames > 600) {
                std::this_thread::sleep_for(1ms);
            }
        }
        return done();
    }
    /// Steps into the match until the four watchers have bodies.
    void enter() {
        // The state is tested first, so the crowd is read only once the match is on.
        ASSERT_TRUE(step_until([&] {
            return app_.state() == AppState::Match && crowd().figures.size() == 4;
        }));
        // A body can exist before a snapshot has placed it, so ten more frames, about a sixth of a
        // second, pass before a test looks.
        steps(10);
    }

    ecs::World& world() { return app_.app().world(); }
    const CrowdEntities& crowd() { return world().resource<CrowdEntities>(); }
    session::GameSession& session() { return *app_.net().session; }
    // Gives the null entity for an id without a body, so that tests can compare it before reading
    // components.
    ecs::Entity body(std::uint16_t id) {
        const auto found = crowd().figures.find(id);
        return found != crowd().figures.end() ? found->second : ecs::Entity::null();
    }
    // The entity must have a `T`, since the pointer is dereferenced. The reference leads into the
    // world, so a value to be compared after further steps is copied first, as the hidden and
    // no-time tests do.
    template <class T>
    const T& on(ecs::Entity entity) {
        return *world().get<T>(entity);
    }
    ecs::Entity label(std::uint16_t id) {
        for (auto [entity, name] : world().query<ecs::Entity, const CrowdName&>()) {
            if (name.id == id) {
                return entity;
            }
        }
        return ecs::Entity::null();
    }
    // A missing title entity reads "(none)" and an untitled watcher reads "", so the two cannot be
    // confused in an expectation.
    std::string title_of(std::uint16_t id) {
        for (auto [title, span] : world().query<const CrowdTitle&, const ui::TextSpan&>()) {
            if (title.id == id) {
                return span.value;
            }
        }
        return "(none)";
    }
    // Requires a map that has stands; the height comes from the pack, so a moved stand needs no
    // change here.
    float elevation() {
        const std::uint8_t map = world().resource<MatchMap>().index;
        return scripted::builtin_pack()->maps[map].stands->elevation;
    }
    const scripted::RunLog& heard() { return server_.newest()->run().log(); }
    // Sends outside the scenario, stamped with the app's present time; the client can react only
    // in later steps.
    void send(protocol::ServerMessage message) {
        server_.newest()->send(message, app_.now());
    }

    // The order of these members matters. `app_` is built last because its setup callback writes
    // `clock_`; were `clock_` declared after it, the `nullptr` initialiser would wipe the pointer
    // out again. `app_` is also destroyed first, while the server its connector came from still
    // exists.
    scripted::LocalServer server_;
    ecs::ManualClock* clock_ = nullptr;
    online::test::NetApp app_;
};

TEST_F(CrowdMatch, EveryWatcherStandsInTheStandsWithANameAndTheCountSaysFour) {
    enter();
    const content::ClassEntry* first_class = content::find_class(*scripted::builtin_pack(), 0);
    ASSERT_NE(first_class, nullptr);
    // The ids skip 4, so nothing here may treat an id as an index.
    for (const std::uint16_t id : {1, 2, 3, 5}) {
        SCOPED_TRACE(id);
        const ecs::Entity b = body(id);
        ASSERT_NE(b, ecs::Entity::null());
        EXPECT_EQ(on<CrowdBody>(b).class_id, 0);
        EXPECT_EQ(on<wc3::Wc3Model>(b).path, first_class->model);
        EXPECT_EQ(on<ecs::Name>(b).value, fmt::format("crowd member {}", id));
        EXPECT_EQ(on<wc3::TeamColor>(b), wc3::TeamColor{crowd::body_team_color()});
        EXPECT_TRUE(world().get<wc3::Silent>(b) != nullptr);
        EXPECT_EQ(on<transform::Visibility>(b).mode, transform::Visibility::Mode::Inherited);
        // Nobody jumps in the stock scenario, so the height is the bare elevation with no lift
        // added.
        EXPECT_NEAR(on<transform::Transform>(b).translation.y, elevation(), 1e-4f);
    }
    const std::vector<std::pair<std::uint16_t, std::string>> names = {
        {1, "Ana"}, {2, "Dee"}, {3, "Eli"}, {5, "Gus"}};
    for (const auto& [id, name] : names) {
        const ecs::Entity l = label(id);
        ASSERT_NE(l, ecs::Entity::null()) << name;
        EXPECT_EQ(on<ui::Text>(l).value, name);
        EXPECT_EQ(on<ui::TextColor>(l).color, id == 1 ? crowd::own_name : crowd::other_name)
            << "the own label is white, the others green";
        EXPECT_EQ(title_of(id), "") << "no title: the name alone";
    }
    // The loop below would pass without checking anything if no panel existed; the flag proves
    // that it ran.
    bool counted = false;
    for (auto [panel, visibility, children] :
         world().query<const WatchCount&, const transform::Visibility&, const ecs::Children&>()) {
        EXPECT_EQ(visibility.mode, transform::Visibility::Mode::Inherited);
        EXPECT_EQ(on<ui::Text>(children[0]).value, "4 watching");
        counted = true;
    }
    EXPECT_TRUE(counted);

    // Gus walks west between snapshots; the body follows, turned to the motion.
    const glm::vec3 before = on<transform::Transform>(body(5)).translation;
    // Thirty steps are half a second, so moving more than 0.5 m means that Gus averages over 1
    // m/s.
    steps(30);
    const glm::vec3 after = on<transform::Transform>(body(5)).translation;
    EXPECT_LT(after.x, before.x - 0.5f);
    const CrowdBody& gus = on<CrowdBody>(body(5));
    ASSERT_TRUE(gus.facing);
    // West lies at both pi and -pi, and a tiny sideways motion decides the sign, hence the
    // absolute value. A limit of 3.0 allows about 8 degrees off due west.
    EXPECT_GT(std::abs(*gus.facing), 3.0f) << "facing about west";
    EXPECT_FALSE(gus.backpedal);
}

TEST_F(CrowdMatch, TheOwnBodyWalksWithTheWalkerAndTheServerHearsEachNewSnapshot) {
    enter();
    // Reports from before the walk are skipped by starting at this count.
    const std::size_t before = heard().stands.size();
    // NOTE: the headless client has no keyboard; the movement is asked for as the keys would.
    app_.intent().move = {1.0f, 0.0f};
    steps(20);
    app_.intent().move = {};
    // The jump is asked for during a single frame, which is what lets the test expect exactly one
    // report with it.
    app_.intent().jump = true;
    step();
    app_.intent().jump = false;
    steps(5);

    const LocalWalker& walker = *world().resource<Spectating>().walker;
    // The weight between the walker's last two simulated places: a `step_time` of 0 gives 1, the
    // current place, and minus one tick's length gives 0, the previous one. The body is drawn at
    // this blend, so comparing it with `position` alone would be off by part of a tick.
    const float w = 1.0f + content::ticks_per_second * walker.step_time;
    const glm::vec2 shown = glm::vec2(walker.previous.x, walker.previous.y) +
                            (glm::vec2(walker.position.x, walker.position.y) -
                             glm::vec2(walker.previous.x, walker.previous.y)) *
                                w;
    const glm::vec3 own = on<transform::Transform>(body(1)).translation;
    EXPECT_NEAR(own.x, shown.x, 1e-4f);
    // The simulation's y axis runs against the world's z axis, so 28 m north appears as z = -28.
    EXPECT_NEAR(own.z, -shown.y, 1e-4f);
    // Twenty frames at 6 m/s cover about 2 m, so 1 m leaves room to spare.
    EXPECT_GT(glm::length(shown - glm::vec2(0.0f, 28.0f)), 1.0f) << "it walked";

    const std::vector<protocol::client::Spectator>& stands = heard().stands;
    // The walk, the jump and the wait make 26 frames, about 0.43 s, in which more than ten reports
    // must have gone out.
    ASSERT_GT(stands.size(), before + 10);
    int jumps = 0;
    bool moved = false;
    for (std::size_t i = before; i < stands.size(); ++i) {
        if (i > before) {
            // A report without a tick counts as 0 and so can never pass as newer than the one
            // before it.
            EXPECT_GT(stands[i].newest_tick.value_or(0), stands[i - 1].newest_tick.value_or(0))
                << "one report for each newer snapshot";
        }
        ASSERT_TRUE(stands[i].walker);
        jumps += stands[i].jump ? 1 : 0;
        moved = moved || stands[i].walker->moving;
    }
    EXPECT_EQ(jumps, 1) << "the jump goes out once";
    EXPECT_TRUE(moved);
    const protocol::StandsWalker& last = *stands.back().walker;
    // Places travel in hundredths of a metre, so 2800 reads as 28.0. The tolerance is wide because
    // the last report was made at a snapshot, not at the frame being compared.
    EXPECT_NEAR(last.x / 100.0f, shown.x, 0.25f);
    EXPECT_NEAR(last.y / 100.0f, shown.y, 0.25f);
    EXPECT_FALSE(last.moving);
    // The expected direction takes the protocol's own conversion, so the integers can be compared
    // exactly.
    const auto [dir_x, dir_y] = protocol::clamp_move_vector(walker.facing.x, walker.facing.y);
    EXPECT_EQ(last.dir_x, dir_x);
    EXPECT_EQ(last.dir_y, dir_y);
}

class CrowdJump : public CrowdMatch {
protected:
    CrowdJump()
        : CrowdMatch([](scripted::ScenarioBuilder& b) { b.onlooker_jump(120, 3); }) {}
};

TEST_F(CrowdJump, AWatchersJumpPeaksAtOnePointOneMetresAndLands) {
    enter();
    float highest = 0.0f;
    float last = 0.0f;
    ASSERT_TRUE(step_until([&] { return on<CrowdBody>(body(3)).lift > 0.0f; }));
    // Sixty steps are a whole second and a jump lasts 0.6 s, so the loop sees the rise, the peak
    // and the landing. Frames fall within 1/120 s of the peak, which costs under 1 mm of height,
    // well inside the 0.02 m allowed.
    for (int i = 0; i < 60; ++i) {
        step();
        last = on<CrowdBody>(body(3)).lift;
        highest = std::max(highest, last);
        EXPECT_NEAR(on<transform::Transform>(body(3)).translation.y, elevation() + last, 1e-4f);
    }
    EXPECT_NEAR(highest, 1.1f, 0.02f);
    EXPECT_EQ(last, 0.0f) << "landed";
}

class CrowdHidden : public CrowdMatch {
protected:
    CrowdHidden()
        : CrowdMatch([](scripted::ScenarioBuilder& b) { b.hide_onlooker(150, 2); }) {}
};

TEST_F(CrowdHidden, AWatcherMissingFromTheSnapshotsIsHiddenWhereItWas) {
    enter();
    ASSERT_TRUE(step_until([&] {
        return on<transform::Visibility>(body(2)).mode == transform::Visibility::Mode::Hidden;
    }));
    // Copied, not referenced: the comparison needs the transform as it was ten steps ago.
    const transform::Transform frozen = on<transform::Transform>(body(2));
    steps(10);
    EXPECT_EQ(on<transform::Transform>(body(2)), frozen);
    EXPECT_EQ(on<transform::Visibility>(label(2)).mode, transform::Visibility::Mode::Hidden);
    EXPECT_EQ(on<ui::Text>(label(2)).value, "Dee") << "the label stays";
}

TEST_F(CrowdMatch, TheCrowdListDecidesBodiesClassesAndTitles) {
    enter();
    const ecs::Entity dee = body(2);
    const ecs::Entity dee_label = label(2);
    // Capturing starts before the list is sent, so the warning about the unknown class cannot slip
    // past.
    ecs::LogCapture log;
    protocol::server::Onlookers list;
    list.onlookers.push_back(protocol::Onlooker{1, "Ana", std::nullopt, 0, std::nullopt});
    list.onlookers.push_back(protocol::Onlooker{
        2, "Dee", protocol::Title{"the <b>Bold</b>", {255, 128, 0}}, 0, std::nullopt});
    // A second entry for id 2 with another name and class: the body follows this one, while the
    // label keeps the first.
    list.onlookers.push_back(protocol::Onlooker{2, "Dee Later", std::nullopt, 1, std::nullopt});
    list.onlookers.push_back(protocol::Onlooker{3, "Eli", std::nullopt, 0, std::nullopt});
    list.onlookers.push_back(protocol::Onlooker{4, "Fay", std::nullopt, 200, std::nullopt});
    list.onlookers.push_back(protocol::Onlooker{5, "Gus", std::nullopt, 0, std::nullopt});
    list.onlookers.push_back(protocol::Onlooker{6, "Hal", std::nullopt, 0, std::nullopt});
    send(list);
    ASSERT_TRUE(step_until([&] { return body(2) != dee; }));
    EXPECT_FALSE(world().is_alive(dee)) << "a changed class makes a new body";
    EXPECT_EQ(on<CrowdBody>(body(2)).class_id, 1) << "the later entry of an id wins";
    // Seven entries name six ids, and id 4 has a class the pack lacks, which leaves five bodies.
    // The count panel still says 7, as it counts entries.
    EXPECT_EQ(crowd().figures.size(), 5u) << "one body per id; none for an unknown class";
    ASSERT_NE(body(6), ecs::Entity::null());
    EXPECT_EQ(on<transform::Visibility>(body(6)).mode, transform::Visibility::Mode::Hidden)
        << "hidden until the snapshots place it";
    steps(3);
    EXPECT_EQ(label(2), dee_label) << "the label stays";
    EXPECT_EQ(on<ui::Text>(label(2)).value, "Dee") << "the label reads the id's first entry";
    EXPECT_EQ(title_of(2), " <the <b>Bold</b>>") << "plain text, no markup";
    ASSERT_NE(label(4), ecs::Entity::null()) << "an unknown class keeps its name";
    EXPECT_EQ(on<ui::Text>(label(4)).value, "Fay");
    steps(10);
    // More than ten frames have run with the bad entry in the list, so a warning repeated each
    // frame would show here.
    EXPECT_EQ(log.count("crowd member 4 is of class 200"), 1) << log.text();
    for (auto [panel, children] : world().query<const WatchCount&, const ecs::Children&>()) {
        EXPECT_EQ(on<ui::Text>(children[0]).value, "7 watching");
    }

    send(protocol::server::Onlookers{});
    steps(3);
    EXPECT_TRUE(crowd().figures.empty());
    EXPECT_EQ(label(2), ecs::Entity::null());
    for (auto [panel, visibility] :
         world().query<const WatchCount&, const transform::Visibility&>()) {
        EXPECT_EQ(visibility.mode, transform::Visibility::Mode::Hidden) << "nobody watches";
    }
}

TEST_F(CrowdMatch, AFrameOfNoTimeKeepsVelocityAndFacing) {
    enter();
    const CrowdBody moving = on<CrowdBody>(body(5));
    // Without real motion beforehand, keeping the velocity would prove nothing.
    ASSERT_GT(glm::length(moving.velocity), 0.5f);
    ASSERT_TRUE(moving.facing);
    // A velocity taken as distance over time would be 0/0 in such a frame.
    step(0ns);
    EXPECT_EQ(on<CrowdBody>(body(5)).velocity, moving.velocity);
    // The fallback of 10 lies outside the range of -pi to pi, so a lost facing fails.
    EXPECT_NEAR(on<CrowdBody>(body(5)).facing.value_or(10.0f), *moving.facing, 1e-6f);
}

}  // namespace crowd_match_test
}  // namespace
}  // namespace vornhall::play
