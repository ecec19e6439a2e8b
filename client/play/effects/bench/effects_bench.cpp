// The effects chain's frame: 64 units each under three auras with a lasting effect (192 held
// effects) and eight casting glows, 200 effect models in all, and 20 missiles flying between
// them; frames of 1 ms. Reports the allocations of a steady frame too.

#include <chrono>
#include <cmath>

#include <benchmark/benchmark.h>

#include "client/play/effects/tests/effects_fixture.hpp"
#include "client/wc3/tests/allocations.hpp"

namespace vornhall::play::fx {
namespace {

constexpr int unit_count = 64;
constexpr int missile_count = 20;
constexpr int casters = 8;

/// The fixture with its units, auras, casts and missiles under way.
struct Crowd {
    test::EffectsFixture f;
    content::SpellId bolt = 0;

    // Models, looks, auras and units are in place before `start`, and the casts and launches that
    // refer to them are sent after it.
    Crowd() {
        f.model("ring.mdx", test::effect_model(300, 1000, 300));
        f.model("glow.mdx", test::effect_model(300, 1000, 300));
        f.model("bolt.mdx", test::effect_model(0, 1000, 300));
        bolt = f.add_spell(f.spell("bolt", content::School::Frost, 0.5f));
        f.looks(bolt).casting = {f.effect("glow.mdx")};
        f.looks(bolt).missile = f.missile("bolt.mdx");
        std::vector<content::AuraId> auras;
        // Three distinct auras share one model, because lasting effects are kept by unit and aura:
        // one aura listed three times would fall on a single key.
        for (int i = 0; i < 3; ++i) {
            auras.push_back(f.add_aura());
            content::visuals::AuraVisuals look;
            look.lasting = {f.effect("ring.mdx")};
            f.visuals.auras[auras.back()] = look;
        }
        for (int i = 0; i < unit_count; ++i) {
            const auto id = static_cast<std::uint16_t>(i + 1);
            // The units stand on a circle of radius 20, 360 / 64 = 5.625 degrees apart; unit 17 (i
            // = 16) is a quarter of the way round.
            const float angle = 6.2831853f * static_cast<float>(i) / unit_count;
            const glm::vec3 at{20.0f * std::cos(angle), 0.0f, 20.0f * std::sin(angle)};
            f.add_unit(id, at);
            for (const content::AuraId aura : auras) {
                f.match.unit(id).auras.push_back(protocol::UnitAura{.aura = aura, .source = 1});
            }
        }
        f.step(std::chrono::milliseconds(1));
        f.start();
        std::vector<protocol::SimEvent> events;
        for (int i = 0; i < casters; ++i) {
            events.push_back(protocol::event::CastStart{static_cast<std::uint16_t>(i + 1), bolt,
                                                        std::nullopt, 30});
        }
        for (int i = 0; i < missile_count; ++i) {
            const auto source = static_cast<std::uint16_t>(i + 1);
            // Counting down from 64 pairs unit 1 with 64 and unit 20 with 45, so no missile is
            // aimed at its own shooter.
            const auto target = static_cast<std::uint16_t>(unit_count - i);
            events.push_back(protocol::event::Event8{static_cast<std::uint32_t>(i), source, target,
                                                     bolt, std::nullopt, false});
        }
        f.send(std::move(events));
        f.frames(3);
    }
    /// Keeps the missiles young, so they fly for as long as the benchmark runs.
    void rejuvenate() {
        // Only entities with a `Missile` are reset; the ages of the aura effects and casting glows
        // run on.
        for (auto [life, flight] : f.app.world().query<EffectLife&, const Missile&>()) {
            life->age = 0.0f;
        }
    }
};

void BM_EffectsFrame(benchmark::State& state) {
    // Built before the loop, so the set-up stays outside the measured time.
    Crowd crowd;
    std::int64_t frames = 0;
    for (auto _ : state) {
        crowd.f.app.update();
        // At 1 ms a frame, 1000 frames are one second of game time between resets. Timing is
        // paused so that the reset does not count towards the frame's cost.
        if (++frames % 1000 == 0) {
            state.PauseTiming();
            crowd.rejuvenate();
            state.ResumeTiming();
        }
    }
    // Missiles carry an `EffectLife` as well, so this count includes them.
    state.counters["effects"] = static_cast<double>(
        crowd.f.app.world().query<const EffectLife&>().count());
    state.counters["missiles"] =
        static_cast<double>(crowd.f.app.world().query<const Missile&>().count());
}
BENCHMARK(BM_EffectsFrame)->Unit(benchmark::kMicrosecond);

void BM_EffectsSteadyFrameAllocations(benchmark::State& state) {
    Crowd crowd;
    // Ten more frames run uncounted, so that what they allocate does not weigh on the steady
    // average.
    crowd.f.frames(10);
    std::size_t allocated = 0;
    std::int64_t frames = 0;
    for (auto _ : state) {
        // The counter is read directly before and after `update`, which keeps allocations made by
        // `rejuvenate` or the benchmark loop out of the sum.
        const std::size_t before = wc3::testing::allocations();
        crowd.f.app.update();
        allocated += wc3::testing::allocations() - before;
        if (++frames % 1000 == 0) {
            crowd.rejuvenate();
        }
    }
    // The divisor is at least 1, so a run without frames does not divide by zero.
    state.counters["allocations/frame"] =
        static_cast<double>(allocated) / static_cast<double>(std::max<std::int64_t>(frames, 1));
}
BENCHMARK(BM_EffectsSteadyFrameAllocations)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vornhall::play::fx
