// The nameplates' placement and the off-screen images. Placement: ten laid-out plates over ten
// units around the camera, `place_plates` alone (per plate two hash lookups, one transform
// computed on the spot, one projection), in a steady frame (nothing moves, so nothing is
// written) and with every unit moving. Images: drawing the arrow (64²) and the ring (128²) at
// start-up.

#include <cstdint>

#include <benchmark/benchmark.h>

#include "client/play/plates/tests/plates_fixture.hpp"

namespace vornhall::play::test {
namespace {

constexpr int plate_count = 10;

void stage_ten(PlatesMatch& m) {
    for (std::uint16_t unit = 2; unit <= plate_count; ++unit) {
        m.match.add_unit(unit, {0.0f, 0.0f}, unit % 2 == 0 ? 1 : 0);
    }
    m.start();
    m.look({0.0f, 6.0f, 14.0f}, {0.0f, 0.0f, 0.0f});
    for (std::uint16_t unit = 1; unit <= plate_count; ++unit) {
        m.put(unit, {static_cast<float>(unit) - 5.5f, 0.0f, -static_cast<float>(unit % 3)});
    }
    for (int i = 0; i < 4; ++i) {
        m.frame();
    }
}

void BM_PlacePlates(benchmark::State& state) {
    const bool is_moving = state.range(0) != 0;
    PlatesMatch m;
    stage_ten(m);
    const ecs::SystemId<void> place = m.world().register_system(place_plates);
    float step = 0.0f;
    for (auto _ : state) {
        if (is_moving) {
            step = step > 1.0f ? 0.0f : step + 0.01f;
            for (const auto& [unit, entity] : m.world().resource<UnitEntities>().units) {
                m.world().get_mut<transform::Transform>(entity)->translation.x =
                    static_cast<float>(unit) - 5.5f + step;
            }
        }
        benchmark::DoNotOptimize(m.world().run_system(place));
    }
    state.SetItemsProcessed(state.iterations() * plate_count);
    state.SetLabel(is_moving ? "moving" : "steady");
}
BENCHMARK(BM_PlacePlates)->Arg(0)->Arg(1);

void BM_DrawArrowImage(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(make_arrow_image());
    }
}
BENCHMARK(BM_DrawArrowImage);

void BM_DrawRingImage(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(make_marker_ring_image());
    }
}
BENCHMARK(BM_DrawRingImage);

}  // namespace
}  // namespace vornhall::play::test
