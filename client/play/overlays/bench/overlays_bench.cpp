// The spell overlays' steady frames: 16 channel beams followed, bent to the camera and
// faded each frame (reported per beam as items), the ribbon of one 10 m beam rebuilt on its
// own, and the trails of 20 missiles in flight emitting and fading their puffs.

#include <benchmark/benchmark.h>

#include "client/play/overlays/beam_ribbon.hpp"
#include "client/play/overlays/tests/overlay_world.hpp"

namespace vornhall::play {
namespace {

using overlay::test::OverlayWorld;

void BM_BeamsFrame16(benchmark::State& state) {
    constexpr std::uint16_t beams = 16;
    OverlayWorld w;
    const content::SpellId ray =
        w.add_spell("ray", content::School::Frost, content::SpellCast::Kind::Channel);
    content::visuals::Beam look;
    look.texture = "ray.blp";
    look.width = 0.5f;
    w.looks(ray).channel =
        content::visuals::ChannelLook{content::visuals::channel_look::Beam{look}};
    w.list_textures({{"ray.blp", 128, 32}});
    w.start();
    w.add_camera({0.0f, 20.0f, 15.0f});
    std::vector<protocol::SimEvent> casts;
    for (std::uint16_t i = 0; i < beams; ++i) {
        const float x = static_cast<float>(i) - 8.0f;
        w.add_unit(static_cast<std::uint16_t>(1 + i), {x, 0.0f, -6.0f});
        w.add_unit(static_cast<std::uint16_t>(100 + i), {x * 0.5f, 0.0f, 6.0f});
        casts.emplace_back(protocol::event::CastStart{static_cast<std::uint16_t>(1 + i), ray,
                                                      static_cast<std::uint16_t>(100 + i), 300});
    }
    w.send(casts);
    w.frame();
    if (w.app.world().resource<beam::Beams>().by_unit.size() != beams) {
        state.SkipWithError("the 16 beams were not made");
        return;
    }
    for (auto _ : state) {
        w.frame();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * beams);
}
BENCHMARK(BM_BeamsFrame16)->Unit(benchmark::kMicrosecond);

void BM_BeamRibbon10m(benchmark::State& state) {
    render::Mesh mesh;
    mesh.is_dynamic = true;
    float age = 0.0f;
    for (auto _ : state) {
        age += 1.0f / 60.0f;
        beam::fill_beam_mesh(mesh,
                             beam::beam_ribbon_points({0.0f, 1.2f, 0.0f}, {10.0f, 1.2f, 3.0f},
                                                      {0.0f, 20.0f, 15.0f}, 0.5f, 4.0f, 1.0f, age));
        benchmark::DoNotOptimize(mesh.positions.data());
    }
}
BENCHMARK(BM_BeamRibbon10m)->Unit(benchmark::kMicrosecond);

void BM_TrailsFrame20Missiles(benchmark::State& state) {
    OverlayWorld w;
    w.start();
    w.step(std::chrono::nanoseconds(16'666'667));
    std::vector<ecs::Entity> missiles;
    for (int i = 0; i < 20; ++i) {
        missiles.push_back(w.app.world().spawn(
            transform::Transform::from_xyz(static_cast<float>(i), 1.0f, 0.0f),
            trails::Trail{{0.45f, 0.78f, 1.0f}, 0.0f}));
    }
    // NOTE: a second of flight first, so that as many puffs fade as are born.
    for (int i = 0; i < 60; ++i) {
        w.frame();
    }
    float z = 0.0f;
    for (auto _ : state) {
        z += 0.3f;
        for (const ecs::Entity missile : missiles) {
            w.app.world().get_mut<transform::Transform>(missile)->translation.z = z;
        }
        w.frame();
    }
    state.counters["puffs"] = static_cast<double>(w.named("trail puff").size());
}
BENCHMARK(BM_TrailsFrame20Missiles)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vornhall::play
