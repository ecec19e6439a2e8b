// The ground marks' frame with 40 ground items lying (20 traps and 20 areas of a scripted
// match, the areas with a model, a dome and a glow), once every mark is made: what a steady
// frame of the marks, throws and flights costs. And the ring image's generation (65,536
// evaluations of the ring's shade).

#include <cmath>

#include <benchmark/benchmark.h>

#include "client/play/shared/ring_look.hpp"
#include "client/play/ground/tests/ground_world.hpp"

namespace vornhall::play {
namespace {

using namespace test;

void BM_GroundMarksFrame40Items(benchmark::State& state) {
    const content::TrapId tar = trap_named("hunter.tar_trap");
    const content::AreaId zone = area_named("death_knight.anti_magic_zone");
    const ScriptedSnapshots played = scripted_snapshots([&](scripted::ScenarioBuilder& b) {
        b.at(20, [&](scripted::ScriptRun& run) {
            for (std::uint32_t i = 0; i < 40; ++i) {
                const float angle = 6.2831853f * static_cast<float>(i) / 40.0f;
                const protocol::GroundKind kind =
                    i % 2 == 0 ? protocol::GroundKind{protocol::ground::Trap{tar}}
                               : protocol::GroundKind{protocol::ground::Area{zone}};
                run.add_ground(ground_item(100 + i, kind, i % 4 < 2 ? me : foe,
                                           12.0f * std::cos(angle), 12.0f * std::sin(angle),
                                           run.server_tick()));
            }
        });
    });
    content::visuals::Visuals looks;
    content::visuals::AreaLook look;
    look.model =
        content::visuals::CheckedGroundLook{"war3.w3mod/zone.mdx", 1.0f, std::nullopt, 1.0f};
    look.light = content::visuals::Color{0.6f, 0.3f, 1.0f};
    look.dome = content::visuals::Dome{{0.65f, 0.35f, 1.0f}, 0.35f, 0.7f, std::nullopt};
    looks.areas[zone] = look;
    GroundWorld g(
        scripted::SessionState{}.playing(me).hero(me, 0, "Ana").hero(foe, 1, "Bo").build(), looks);
    g.receive(played.at(25));
    g.frame();
    if (g.marks().by_key.size() != 40) {
        state.SkipWithError("the 40 marks were not made");
        return;
    }
    for (auto _ : state) {
        g.frame(0.001);
    }
    state.counters["marks"] = static_cast<double>(g.marks().by_key.size());
}
BENCHMARK(BM_GroundMarksFrame40Items)->Unit(benchmark::kMicrosecond);

void BM_RingImage(benchmark::State& state) {
    for (auto _ : state) {
        render::Image image = make_ring_image();
        benchmark::DoNotOptimize(image.data);
    }
}
BENCHMARK(BM_RingImage)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vornhall::play
