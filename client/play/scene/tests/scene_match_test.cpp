// The scene in a whole scripted arena match, through the headless app over the socket-free
// outlet: one entity per roster unit once the roster arrives, each standing where the
// snapshots put it, and none left once the world is left.

#include <chrono>
#include <cmath>
#include <memory>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "client/online/tests/net_fixture.hpp"
#include "client/play/net_content.hpp"
#include "client/play/scene/zizor_unit.hpp"
#include "client/play/shared/shared.hpp"
#include "protocol/snapshot.hpp"
#include "session/receive.hpp"
#include "session/requests.hpp"
#include "session/session.hpp"
#include "tests/scripted_server/local_link.hpp"
#include "tests/scripted_server/scenarios.hpp"

namespace vornhall::play {
namespace {
namespace scene_match_test {

using namespace std::chrono_literals;

TEST(SceneMatch, TheRostersUnitsStandWhereTheSnapshotsPutThemUntilTheWorldIsLeft) {
    scripted::ArenaOptions options;
    options.preparation = 90;
    const std::shared_ptr<const scripted::Scenario> scenario =
        *scripted::arena_scenario(scripted::builtin_pack(), options).build();
    scripted::LocalServer server(scenario);
    online::test::NetApp app(online::test::test_account(), online::test::NetApp::default_options(),
                             false, [](ecs::App& made) {
                                 made.insert_resource(net_content(*scripted::builtin_pack()));
                             });
    app.net().connector = server.connector();
    app.go(AppState::Lobby);
    const auto step = [&] {
        app.advance(16'666'667ns);
        server.step(app.now());
        app.frame();
    };
    const auto units = [&]() -> UnitEntities& {
        return app.app().world().resource<UnitEntities>();
    };

    // Into the match: one entity per roster unit. The connection is made off the main thread,
    // so the wait is bounded in real time, not in frames.
    int frames = 0;
    const auto until = std::chrono::steady_clock::now() + 20s;
    while (units().units.empty() && std::chrono::steady_clock::now() < until) {
        step();
        if (++frames > 600) {
            std::this_thread::sleep_for(1ms);
        }
    }
    ASSERT_EQ(app.state(), AppState::Match);
    ASSERT_TRUE(app.net().session && app.net().session->match.roster);
    const std::vector<protocol::RosterEntry>& roster = app.net().session->match.roster->units;
    ASSERT_EQ(roster.size(), 5u);
    ASSERT_EQ(units().units.size(), 5u);
    for (const protocol::RosterEntry& entry : roster) {
        SCOPED_TRACE(entry.unit);
        ASSERT_TRUE(units().units.contains(entry.unit));
        const ZizorUnit* shown = app.app().world().get<ZizorUnit>(units().units.at(entry.unit));
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->is_hero, entry.class_id.has_value());
        EXPECT_EQ(shown->is_pet, entry.owner.has_value());
    }

    // A second into the preparation, with the clock synchronised, every other unit stands
    // between its places in the two snapshots around the render tick, and the player's own
    // hero where its prediction has it, on the latest snapshot's place while it stands.
    for (int i = 0; i < 60; ++i) {
        step();
    }
    const session::GameSession& live = *app.net().session;
    ASSERT_TRUE(live.clock.clock_synced);
    const double render_tick =
        session::server_tick_now(live, app.now()).second - live.interpolation_delay;
    const protocol::Snapshot* before = nullptr;
    const protocol::Snapshot* after = nullptr;
    for (std::size_t i = 0; i < live.match.snapshots.size(); ++i) {
        const protocol::Snapshot& snapshot = live.match.snapshots[i];
        if (static_cast<double>(snapshot.tick) <= render_tick) {
            before = &snapshot;
        } else if (after == nullptr) {
            after = &snapshot;
        }
    }
    ASSERT_NE(before, nullptr);
    ASSERT_NE(after, nullptr);
    const std::uint16_t own = *session::local_unit_id(live);
    for (const protocol::RosterEntry& entry : roster) {
        SCOPED_TRACE(entry.unit);
        const ecs::Entity shown = units().units.at(entry.unit);
        const transform::Transform& at = *app.app().world().get<transform::Transform>(shown);
        EXPECT_TRUE(app.app().world().get<ZizorUnit>(shown)->yaw.has_value());
        const protocol::UnitState* a = protocol::find_snapshot_unit(*before, entry.unit);
        const protocol::UnitState* b = protocol::find_snapshot_unit(
            entry.unit == own ? live.match.snapshots.back() : *after, entry.unit);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        const auto between = [](float value, std::int16_t from, std::int16_t to) {
            const float low = std::min(from, to) / 100.0f - 0.011f;
            const float high = std::max(from, to) / 100.0f + 0.011f;
            return value >= low && value <= high;
        };
        if (entry.unit == own) {
            a = b;
        }
        EXPECT_TRUE(between(at.translation.x, a->position.x, b->position.x)) << at.translation.x;
        EXPECT_TRUE(between(-at.translation.z, a->position.y, b->position.y))
            << -at.translation.z;
    }

    // Ready, fight, and out: the lobby takes the app back to the lobby with nothing left.
    session::send_ready(*app.net().session);
    std::set<ecs::Entity> seen;
    while (frames++ < 6000 && app.state() == AppState::Match) {
        for (const auto& [unit, entity] : units().units) {
            seen.insert(entity);
        }
        step();
    }
    ASSERT_EQ(app.state(), AppState::Lobby);
    EXPECT_TRUE(units().units.empty());
    for (const ecs::Entity entity : seen) {
        EXPECT_FALSE(app.app().world().is_alive(entity));
    }
    EXPECT_EQ(app.app().world().query<const ZizorUnit&>().count(), 0u);
}

}  // namespace scene_match_test
}  // namespace
}  // namespace vornhall::play
