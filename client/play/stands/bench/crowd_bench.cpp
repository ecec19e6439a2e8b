// The crowd's frame costs with 60 watchers walking the stands: a frame of the whole crowd
// chain (sync, motion, animation, names and their placing, the count) while every watcher
// moves between snapshots, in the stands (every label placed) and as a fighter (the hovered
// watcher searched under the cursor), beside the same app without a crowd.

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/asset/assets.hpp"

#include "client/play/orbit/tests/camera_fixture.hpp"
#include "client/play/stands/crowd.hpp"
#include "client/play/stands/stands.hpp"
#include "client/wc3/model/records.hpp"

namespace vornhall::play {
namespace {

using test::CameraApp;

constexpr int watchers = 60;

/// A match with `count` watchers in the stands, seen by a spectator (crowd member 1) or a
/// fighter; each `step` moves the watchers along the ring and sends a snapshot.
struct CrowdScene {
    CrowdScene(int count, bool in_stands)
        : c([](ecs::App& app) {
              app.init_resource<asset::Assets<wc3::ModelAsset>>().add_plugins(CrowdPlugin{});
          }),
          count(count) {
        if (in_stands) {
            c.watch_from_stands();
        } else {
            c.play_as(100);
            c.unit(100, 0, {0.0f, 0.0f});
        }
        protocol::server::Onlookers list;
        for (int i = 0; i < count; ++i) {
            protocol::Onlooker member;
            member.crowd_id = static_cast<std::uint16_t>(i + 1);
            member.name = "Watcher " + std::to_string(i + 1);
            if (i % 3 == 0) {
                member.title = protocol::Title{"the Patient", {255, 200, 60}};
            }
            member.value = static_cast<std::uint8_t>(i % 2);
            list.onlookers.push_back(std::move(member));
        }
        c.session().match.crowd_roster = std::move(list);
        c.world().insert_resource(Stands{in_stands});
        c.input().cursor_physical = glm::vec2(640.0f, 360.0f);
        step();
        c.go(AppState::Match);
        for (int i = 0; i < 10; ++i) {
            step();
        }
    }
    void step() {
        ++ticks;
        c.next.crowd.clear();
        for (int i = 0; i < count; ++i) {
            const float angle = static_cast<float>(i) * 0.1f + static_cast<float>(ticks) * 0.01f;
            protocol::CrowdMember member;
            member.id = static_cast<std::uint16_t>(i + 1);
            member.x = static_cast<std::int16_t>(std::lround(std::cos(angle) * 2800.0f));
            member.y = static_cast<std::int16_t>(std::lround(std::sin(angle) * 2800.0f));
            member.facing = test::wire_facing({-std::sin(angle), std::cos(angle)});
            c.next.crowd.push_back(member);
        }
        c.push();
        session::GameSession& s = c.session();
        if (std::vector<session::HistoryUnit>* crowd =
                session::begin_history_entry(s.match.crowd_history, c.next.tick)) {
            for (const protocol::CrowdMember& m : c.next.crowd) {
                crowd->push_back(session::HistoryUnit{
                    m.id, session::sample_from_wire(m.x, m.y, 0, m.facing.x, m.facing.y)});
            }
        }
        c.frame();
    }

    CameraApp c;
    int count = 0;
    std::uint64_t ticks = 0;
};

void BM_CrowdFrameInTheStands(benchmark::State& state) {
    CrowdScene scene(watchers, true);
    for (auto _ : state) {
        scene.step();
    }
    state.SetItemsProcessed(state.iterations() * watchers);
}
BENCHMARK(BM_CrowdFrameInTheStands)->Unit(benchmark::kMicrosecond);

void BM_CrowdFrameAsAFighter(benchmark::State& state) {
    CrowdScene scene(watchers, false);
    for (auto _ : state) {
        scene.step();
    }
    state.SetItemsProcessed(state.iterations() * watchers);
}
BENCHMARK(BM_CrowdFrameAsAFighter)->Unit(benchmark::kMicrosecond);

void BM_FrameWithoutACrowd(benchmark::State& state) {
    CrowdScene scene(0, true);
    for (auto _ : state) {
        scene.step();
    }
}
BENCHMARK(BM_FrameWithoutACrowd)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vornhall::play
