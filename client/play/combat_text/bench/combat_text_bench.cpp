// Floating combat text per frame with 200 live texts. Stacking: the sort and lane pass over
// 200 texts spread over five units and the middle of the screen. Frame: 200 live texts over
// five units in a headless app with a world camera, laid out 60 × 24, the clock held so they
// neither age out nor end (move, stack, fade and write every text each frame).
//
//     client_bench --benchmark_filter=CombatText --benchmark_repetitions=5

#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/render/camera.hpp"
#include "engine/transform/transform.hpp"

#include "client/play/combat_text/combat_text.hpp"
#include "client/play/combat_text/tests/combat_text_fixture.hpp"
#include "client/play/shared/world_camera.hpp"

namespace vornhall::play::combat_text {
namespace {

constexpr int live_texts = 200;

std::vector<Stacked> spread_texts() {
    std::vector<Stacked> texts;
    for (int i = 0; i < live_texts; ++i) {
        const bool incoming = i % 6 == 0;
        const auto unit = static_cast<std::uint16_t>(2 + i % 5);
        texts.push_back(Stacked{ecs::Entity{static_cast<std::uint32_t>(i), 0},
                                0.005f * static_cast<float>(i % 37), incoming, unit,
                                {100.0f + 150.0f * static_cast<float>(i % 5), 300.0f},
                                {60.0f, 24.0f}, 0.0f});
    }
    return texts;
}

void CombatTextStacking(benchmark::State& state) {
    const std::vector<Stacked> start = spread_texts();
    std::vector<Stacked> texts = start;
    for (auto _ : state) {
        stack_texts(texts, 1.0f / 60.0f);
        benchmark::DoNotOptimize(crowded(texts));
        benchmark::DoNotOptimize(texts.data());
    }
}
BENCHMARK(CombatTextStacking);

void CombatTextFrame(benchmark::State& state) {
    test::TextApp t;
    t.go(AppState::Match);
    t.seat(1);
    t.world().insert_resource(ui::UiSurface{glm::vec2(1280.0f, 720.0f), 1.0f});
    t.world().insert_resource(ui::UiScale{1.0f});
    t.world().spawn(WorldCamera{}, render::Camera{},
                    transform::Transform::from_xyz(0.0f, 2.0f, 10.0f));
    UnitEntities units;
    for (std::uint16_t unit = 1; unit <= 6; ++unit) {
        units.units[unit] = t.world().spawn(
            transform::Transform::from_xyz(-5.0f + 2.0f * static_cast<float>(unit), 0.0f, 0.0f));
    }
    t.world().insert_resource(std::move(units));
    std::vector<protocol::SimEvent> hits;
    for (int i = 0; i < live_texts; ++i) {
        hits.push_back(i % 6 == 0 ? test::hit(3, 1, 10u + i)
                                  : test::hit(1, static_cast<std::uint16_t>(2 + i % 5), 10u + i));
    }
    t.send(hits);
    t.frame();
    for (ecs::Entity e : t.all()) {
        ui::ComputedNode computed;
        computed.size = {60.0f, 24.0f};
        t.world().insert(e, computed);
    }
    for (auto _ : state) {
        t.frame(0);
    }
    state.counters["texts"] = static_cast<double>(t.all().size());
}
BENCHMARK(CombatTextFrame);

}  // namespace
}  // namespace vornhall::play::combat_text
